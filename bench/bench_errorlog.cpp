// Error log at 1,000 and 100,000 rows, with the grid and a check box
// following the table: moves row by row (near the start and near the end),
// scrolling by pages and by slider jumps, opening, and one logged failure.
// The per-move cost must stay flat from the small log to the large one.
//
//   bench_errorlog            (QT_QPA_PLATFORM=offscreen is fine)

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "gui/controls/datasource.h"
#include "gui/controls/dbcheckbox.h"
#include "gui/controls/dbgrid.h"

namespace {

double microseconds(int times, const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < times; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1000.0 / times;
}

void fillRaw(const QString& file, int rows)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        db.open();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO ZELTO_T1 VALUES (?,?,?,0,1,0,0,0,0,0,0,1,0)"));
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(QStringLiteral("/home/user/files/dir%1/file%2.dat")
                               .arg(i / 100, 4, 10, QLatin1Char('0'))
                               .arg(i, 6, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("2026-12-21"));
            q.addBindValue(QStringLiteral("12:00:00.000"));
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

void measure(int rows)
{
    QTemporaryDir dir;
    ErrorLogDatabase db(dir.path());
    ErrorLogTable table(&db);
    errorlog::setDiskFreeSource([](const QByteArray&) { return qint64(1) << 30; });
    CreateErrorLogTable(table, QStringLiteral("Zelto_T1"));
    table.Close();
    fillRaw(table.filePath(), rows);

    double bare = 0;
    {
        ErrorLogTable alone(&db);
        alone.setTableName(QStringLiteral("Zelto_T1"));
        alone.Open();
        alone.First();
        bare = microseconds(2000, [&] { alone.Next(); });
    }

    DataSource source(&table);
    DbGrid grid;
    grid.resize(254, 112);
    grid.setDataSource(&source);
    DbCheckBox box;
    box.setDataSource(&source);
    box.setDataField(QStringLiteral("FTArchive"));
    grid.show();

    const double open = microseconds(1, [&] {
        table.Open();
        QCoreApplication::processEvents();
    });
    const int moves = 2000;
    table.First();
    const double nextStart = microseconds(moves, [&] {
        table.Next();
        QCoreApplication::processEvents();
    });
    table.Last();
    const double priorEnd = microseconds(moves, [&] {
        table.Prior();
        QCoreApplication::processEvents();
    });
    QScrollBar* bar = grid.verticalScrollBar();
    bar->setValue(0);
    const double page = microseconds(500, [&] {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCoreApplication::processEvents();
    });
    int jump = 0;
    const double slider = microseconds(50, [&] {
        jump = (jump + 7919) % (bar->maximum() + 1);
        bar->setValue(jump);
        QCoreApplication::processEvents();
    });
    QFile f(dir.filePath(QStringLiteral("failed.dat")));
    f.open(QIODevice::WriteOnly);
    f.close();
    const double log = microseconds(1, [&] {
        LogFailure(table, QStringLiteral("StampPanel"), QFile::encodeName(dir.path()) + '/',
                   "failed.dat");
    });
    std::printf("%7d rows: open %8.0f us; next alone %5.1f us; next (start) %6.1f us; "
                "prior (end) %6.1f us; page %6.1f us; slider jump %7.1f us; LogFailure %6.0f us\n",
                rows, open, bare, nextStart, priorEnd, page, slider, log);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    for (int rows : {1000, 100000})
        measure(rows);
    return 0;
}
