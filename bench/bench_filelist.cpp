// File list at 10,000 and 100,000 entries: re-read, reading every selected
// flag, and select/de-select walks that let events through per entry. The
// per-entry cost must stay flat from the small list to the large one.
//
//   bench_filelist [--quick]    (QT_QPA_PLATFORM=offscreen is fine)

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/fileops/sleeper.h"
#include "core/platform/messages.h"
#include "gui/controls/filelistbox.h"
#include "gui/pages/attributespage.h"
#include "gui/pages/filelistcommands.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/stamppage.h"

namespace {

struct Sample
{
    qint32 entries = 0;
    double reRead = 0, update = 0, flags = 0, select = 0, deSelect = 0, selectAll = 0,
           deSelectAll = 0; // microseconds per entry
};

double perEntry(qint32 n, const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1000.0 / n;
}

Sample measure(qint32 n)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path());
    for (qint32 i = 0; i < n; ++i) {
        const QByteArray name =
            path + "/file" + QByteArray::number(i).rightJustified(6, '0') + ".dat";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            ::close(fd);
    }

    FileListBox list;
    list.resize(240, 400);
    list.show();
    QCoreApplication::processEvents();

    Sample s;
    s.entries = n;
    s.reRead = perEntry(n, [&] {
        list.setDirectory(path);
        QCoreApplication::processEvents(); // includes the first paint
    });
    s.update = perEntry(n, [&] {
        list.Update();
        QCoreApplication::processEvents();
    });
    volatile qint32 selected = 0;
    s.flags = perEntry(n, [&] {
        for (qint32 i = 0; i < list.count(); ++i)
            selected = selected + (list.selected(i) ? 1 : 0);
    });
    s.select = perEntry(n, [&] {
        for (qint32 i = 0; i < list.count(); ++i) {
            QCoreApplication::processEvents();
            list.setSelected(i, true);
        }
    });
    s.deSelect = perEntry(n, [&] {
        for (qint32 i = 0; i < list.count(); ++i) {
            QCoreApplication::processEvents();
            if (list.selected(i))
                list.setSelected(i, false);
        }
    });

    // The commands over the Stamp page's list, as the user runs them.
    MainState state;
    TSleeper sleeper;
    QLabel status;
    QTabWidget notebook;
    state.Sleeper1 = &sleeper;
    state.Label7 = &status;
    state.TabbedNotebook1 = &notebook;
    auto* stamp = new StampPage(state);
    notebook.addTab(stamp, QStringLiteral("&Stamp"));
    notebook.addTab(new QWidget, QStringLiteral("&Calendar"));
    notebook.addTab(new QWidget, QStringLiteral("&Error Log"));
    notebook.addTab(new AttributesPage(state), QStringLiteral("&Attributes"));
    FileListCommands commands(state, stamp, nullptr);
    notebook.resize(700, 500);
    notebook.show();
    stamp->FileListBox1()->setDirectory(path);
    QCoreApplication::processEvents();
    s.selectAll = perEntry(n, [&] { commands.btnStampSelectClick(); });
    s.deSelectAll = perEntry(n, [&] { commands.btnStampDeSelectClick(); });
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const qint32 small = quick ? 1000 : 10000;
    const qint32 large = quick ? 10000 : 100000;

    const Sample a = measure(small);
    const Sample b = measure(large);
    std::printf("%-28s %12s %12s %8s\n", "us per entry", qPrintable(QString::number(small)),
                qPrintable(QString::number(large)), "ratio");
    const auto row = [](const char* what, double x, double y) {
        std::printf("%-28s %12.3f %12.3f %8.2f\n", what, x, y, x > 0 ? y / x : 0.0);
    };
    row("re-read (incl. first paint)", a.reRead, b.reRead);
    row("second re-read", a.update, b.update);
    row("read every selected flag", a.flags, b.flags);
    row("select walk + events", a.select, b.select);
    row("de-select walk + events", a.deSelect, b.deSelect);
    row("select all command", a.selectAll, b.selectAll);
    row("de-select all command", a.deSelectAll, b.deSelectAll);
    return 0;
}
