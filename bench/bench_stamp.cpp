// Stamping cost per file at the Fast speed, beside GNU touch on the same
// files. Run: QT_QPA_PLATFORM=offscreen bench_stamp [files]
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/fileops/setfilestamp.h"
#include "core/fileops/sleeper.h"
#include "core/platform/regional.h"
#include "gui/controls/filelistbox.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/stamppage.h"
#include "scriptedmessages.h"

namespace {

double usPerFile(qint64 ns, int files)
{
    return files > 0 ? double(ns) / 1000.0 / files : 0.0;
}

bool runTouch(const QStringList& args)
{
    QProcess touch;
    touch.start(QStringLiteral("touch"), args);
    return touch.waitForFinished(-1) && touch.exitStatus() == QProcess::NormalExit &&
           touch.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    regional::setSettings(regional::Settings());

    QTemporaryDir dir;
    QTemporaryDir work;
    const QByteArray base = QFile::encodeName(dir.path());
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QByteArray path = base + "/file" + QByteArray::number(i) + ".txt";
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror("create");
            return 1;
        }
        ::close(fd);
        paths << QFile::decodeName(path);
    }

    ScriptedMessages messages;
    TSleeper sleeper;
    sleeper.SetInterval(1);
    QLabel label7;
    ErrorLogDatabase db(work.path());
    ErrorLogTable table(&db);
    if (!CreateErrorLogTable(table, QStringLiteral("Zelto_T1")))
        return 1;
    MainState state;
    state.Sleeper1 = &sleeper;
    state.Label7 = &label7;
    state.Database1 = &db;
    state.wwTable1 = &table;
    StampPage page(state);
    page.mskInputDate()->setText(QStringLiteral("12/21/2026"));
    page.mskInputTime()->setText(QStringLiteral("1:05:07 PM"));
    page.FileListBox1()->setDirectory(base);
    for (qint32 i = 0; i < page.FileListBox1()->count(); ++i)
        page.FileListBox1()->setSelected(i, true);

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < files; ++i)
        sleeper.Pause();
    const qint64 pauses = clock.nsecsElapsed();

    clock.restart();
    page.btnStampStamp()->click();
    const qint64 walk = clock.nsecsElapsed();
    if (label7.text() != QStringLiteral("Files successfully stamped: %1 OF %1 ~").arg(files)) {
        std::fprintf(stderr, "walk ended with: %s\n", qPrintable(label7.text()));
        return 1;
    }

    const QString dateText = page.mskInputDate()->text();
    const QString timeText = page.mskInputTime()->text();
    clock.restart();
    for (const QString& p : std::as_const(paths)) {
        if (!SetFileStamp(QFile::encodeName(p), dateText, timeText))
            return 1;
    }
    const qint64 direct = clock.nsecsElapsed();

    const QStringList touchDate = {QStringLiteral("-m"), QStringLiteral("-d"),
                                   QStringLiteral("2026-12-21 13:05:06")};
    clock.restart();
    if (!runTouch(touchDate + paths))
        return 1;
    const qint64 touchAll = clock.nsecsElapsed();
    const int spawned = std::min(files, 200);
    clock.restart();
    for (int i = 0; i < spawned; ++i) {
        if (!runTouch(touchDate + QStringList{paths[i]}))
            return 1;
    }
    const qint64 touchEach = clock.nsecsElapsed();

    std::printf("files: %d, Fast (1 ms pause per file)\n", files);
    std::printf("  %d pauses alone:             %9.1f us/file\n", files, usPerFile(pauses, files));
    std::printf("  walk (stamp, status, gauge): %9.1f us/file\n", usPerFile(walk, files));
    std::printf("  walk beyond the pauses:      %9.1f us/file\n", usPerFile(walk - pauses, files));
    std::printf("  SetFileStamp alone:          %9.1f us/file\n", usPerFile(direct, files));
    std::printf("  touch -m -d, one run:        %9.1f us/file\n", usPerFile(touchAll, files));
    std::printf("  touch -m -d, one per file:   %9.1f us/file (%d files)\n",
                usPerFile(touchEach, spawned), spawned);
    return 0;
}
