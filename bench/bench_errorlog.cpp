// The error log as the user meets it, in the real main window on the display
// the run is given (offscreen when none), every step with its events and
// repaints:
//  - grid: Down and Up keys on the Error Log page's grid, 100,000 and
//    1,000,000 rows, near the start and near the end; goal <= 20 us per row.
//  - open: the table opened in the running window until it has painted, at
//    10,000 / 100,000 / 1,000,000 rows; goal <= 50 ms, not growing with rows.
//  - LogFailure in the running window against the sqlite3 command-line tool
//    writing the same rows one transaction each, with the same journal and
//    sync settings, in the same directory; goal >= 0.9 x the tool's rows/s.
//  - a failing file while another process holds the log (BEGIN EXCLUSIVE):
//    its cost (goal about a second at most) and the window's longest stall
//    (goal <= 250 ms).
//
//   bench_errorlog [open|grid|log|lock ...] [rows ...]
//       (default: every part; 10000 100000 1000000 rows)

#include <cstdio>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/platform/messages.h"
#include "gui/app/zelto_c1.h"
#include "gui/controls/dbgrid.h"
#include "gui/pages/errorlogpage.h"
#include "gui/pages/mainstate.h"
#include "scriptedmessages.h"
#include "tableholder.h"

namespace {

/// Lets events through until nothing is left to paint.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

/// Rows as the program logs them: each at its own time, with the
/// attributes of its file, so the boxes and edits change from row to row.
void fill(const QString& file, int rows)
{
    // Attribute words and which panel failed, in turn.
    static const int words[] = {0x20, 0, 0x21, 0x01, 0x22, 0x06, 0x20, 0x20};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("f"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        db.transaction();
        q.prepare(
            QStringLiteral("INSERT INTO ZELTO_T1 VALUES (?,'2026-12-21',?,0,?,?,?,?,?,0,0,?,?)"));
        for (int i = 0; i < rows; ++i) {
            const int word = words[i % 8];
            const bool stamp = i % 3 != 0;
            q.addBindValue(QStringLiteral("/home/user/files/dir%1/file%2.dat")
                               .arg(i / 100, 5, 10, QLatin1Char('0'))
                               .arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(QTime::fromMSecsSinceStartOfDay(8 * 3600 * 1000 + i * 10)
                               .toString(QStringLiteral("HH:mm:ss.zzz")));
            q.addBindValue(int(stamp));
            q.addBindValue(int(!stamp));
            q.addBindValue(int(bool(word & 0x04)));
            q.addBindValue(int(bool(word & 0x02)));
            q.addBindValue(int(bool(word & 0x01)));
            q.addBindValue(int(bool(word & 0x20)));
            q.addBindValue(int(word == 0));
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("f"));
}

/// The real main window in a working directory of its own, through its
/// first activation, with the Error Log page in front.
struct Window
{
    QTemporaryDir work;
    QByteArray oldCwd = QDir::currentPath().toLocal8Bit();
    std::unique_ptr<TZelto_F1> window;

    explicit Window(int rows)
    {
        QDir::setCurrent(work.path());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.path() + QStringLiteral("/config")));
        {
            ErrorLogDatabase db(QByteArray("."));
            ErrorLogTable table(&db);
            CreateErrorLogTable(table, QStringLiteral("Zelto_T1"));
        }
        fill(work.filePath(QStringLiteral("Zelto_T1.Db")), rows);
        window = std::make_unique<TZelto_F1>();
        window->show();
        window->FormActivate();
        window->state().TabbedNotebook1->setCurrentIndex(pgErrorLog);
        settle();
    }
    ~Window()
    {
        window.reset();
        QDir::setCurrent(QString::fromLocal8Bit(oldCwd));
    }
    ErrorLogTable& table() { return *window->state().wwTable1; }
    DbGrid* grid() { return window->errorLogPage()->findChild<DbGrid*>(); }
};

/// Microseconds per key press, each with its events, until what changed
/// is painted.
double perKey(DbGrid* grid, Qt::Key key, int presses)
{
    grid->setFocus();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < presses; ++i) {
        QTest::sendKeyEvent(QTest::KeyAction::Click, grid, key, QString(), Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    // The last row must be on screen before the clock stops.
    QTest::qWait(17);
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed() - 17'000'000) / 1000.0 / presses;
}

void grid(int rows)
{
    Window w(rows);
    const int presses = 3000;
    w.table().First();
    settle();
    const double start = perKey(w.grid(), Qt::Key_Down, presses);
    w.table().Last();
    settle();
    const double end = perKey(w.grid(), Qt::Key_Up, presses);
    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
        w.table().First();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < presses; ++i)
            w.table().Next();
        std::printf("  Next alone %.1f us\n", double(t.nsecsElapsed()) / 1000 / presses);
        t.restart();
        for (int i = 0; i < presses; ++i) {
            w.table().Next();
            QCoreApplication::processEvents();
        }
        std::printf("  Next + events %.1f us\n", double(t.nsecsElapsed()) / 1000 / presses);
        t.restart();
        for (int i = 0; i < presses; ++i)
            QCoreApplication::processEvents();
        std::printf("  events alone %.1f us\n", double(t.nsecsElapsed()) / 1000 / presses);
    }
    std::printf("grid, %7d rows: Down near the start %7.1f us/row, Up near the end %7.1f us/row"
                "  (goal <= 20 us/row)\n",
                rows, start, end);
}

void open(int rows)
{
    Window w(rows);
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        w.table().Close();
        settle();
        QElapsedTimer t;
        t.start();
        w.table().Open();
        QCoreApplication::processEvents();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("open, %7d rows: %7.2f ms (median of 5, until painted; goal <= 50 ms, flat)\n",
                rows, ms[2]);
}

void logFailure()
{
    Window w(1000);
    const int n = 200;
    const QByteArray dir = QFile::encodeName(w.work.path()) + '/';
    QList<QByteArray> names;
    for (int i = 0; i < n; ++i) {
        names << "failed" + QByteArray::number(i) + ".dat";
        QFile f(QFile::decodeName(dir + names.last()));
        f.open(QIODevice::WriteOnly);
    }
    settle();
    int written = 0;
    QElapsedTimer t;
    t.start();
    for (const QByteArray& name : std::as_const(names)) {
        written += LogFailure(w.table(), QStringLiteral("StampPanel"), dir, name);
        QCoreApplication::processEvents();
    }
    const qint64 ours = t.nsecsElapsed();

    // The same rows by the command-line tool, one transaction each, into a
    // copy of the same table file beside it.
    const QString copy = w.work.filePath(QStringLiteral("cli.db"));
    QFile::copy(w.work.filePath(QStringLiteral("Zelto_T1.Db")), copy);
    QByteArray script = "PRAGMA journal_mode=DELETE;\nPRAGMA synchronous=FULL;\n";
    for (int i = 0; i < n; ++i)
        script += "INSERT INTO ZELTO_T1 VALUES ('" + dir + "CLI" + QByteArray::number(i) +
                  ".DAT','2026-12-21','12:00:00.000',0,1,0,0,0,0,0,0,1,0);\n";
    QByteArray empty = "PRAGMA journal_mode=DELETE;\nPRAGMA synchronous=FULL;\n";
    const auto runCli = [&](const QByteArray& input) {
        QProcess cli;
        QElapsedTimer c;
        c.start();
        cli.start(QStringLiteral("sqlite3"), {copy});
        cli.write(input);
        cli.closeWriteChannel();
        cli.waitForFinished(-1);
        return c.nsecsElapsed();
    };
    runCli(empty);
    const qint64 cliStart = runCli(empty);
    const qint64 cli = runCli(script) - cliStart;
    const double oursPerRow = double(ours) / n / 1e3;
    const double cliPerRow = double(cli) / n / 1e3;
    std::printf("LogFailure in the window: %7.0f us/row (%d of %d written); sqlite3 tool: %7.0f "
                "us/row; ratio of rows/s %.2f  (goal >= 0.90)\n",
                oursPerRow, written, n, cliPerRow, cliPerRow / oursPerRow);
}

void underLock()
{
    Window w(1000);
    QFile failed(w.work.filePath(QStringLiteral("failed.dat")));
    failed.open(QIODevice::WriteOnly);
    failed.close();
    const QByteArray dir = QFile::encodeName(w.work.path()) + '/';
    TableHolder other(QFile::encodeName(w.work.filePath(QStringLiteral("Zelto_T1.Db"))));
    // The window's longest stall: the widest gap between ticks of a 5 ms timer.
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, gap.restart()); });
    tick.start(5);
    gap.start();
    QElapsedTimer t;
    t.start();
    const bool written = LogFailure(w.table(), QStringLiteral("StampPanel"), dir, "failed.dat");
    QCoreApplication::processEvents();
    const double cost = double(t.nsecsElapsed()) / 1e6;
    longest = qMax(longest, gap.elapsed());
    tick.stop();
    other.release();
    std::printf("failing file under another process's lock: %s, %.0f ms (goal about 1000 ms at "
                "most); longest stall %lld ms (goal <= 250 ms)\n",
                written ? "logged" : "not logged", cost, longest);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ScriptedMessages messages;
    errorlog::setDiskFreeSource([](const QByteArray&) { return qint64(1) << 30; });
    // Parts by name (open, grid, log, lock), then row counts; all by default.
    QStringList parts;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.front().isDigit())
            sizes.push_back(std::max(1, arg.toInt()));
        else
            parts << arg;
    }
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};
    const auto wanted = [&](const char* part) {
        return parts.isEmpty() || parts.contains(QLatin1String(part));
    };
    std::printf("display: %s\n", qPrintable(QGuiApplication::platformName()));
    if (wanted("open")) {
        for (int rows : sizes)
            open(rows);
    }
    if (wanted("grid")) {
        for (int rows : sizes) {
            if (rows >= 100000 || !parts.isEmpty())
                grid(rows);
        }
    }
    if (wanted("log"))
        logFailure();
    if (wanted("lock"))
        underLock();
    return 0;
}
