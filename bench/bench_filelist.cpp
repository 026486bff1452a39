// The Stamp page's file list in the real main window, on the display the run
// is given: re-reading a directory of 10,000 and of 100,000 files (Refresh,
// until the list is painted) beside `ls -1` of the same directory timed in the
// same run; select all and de-select all per entry; and the memory that the
// 100,000 names take.
//
//   bench_filelist [--runs N] [--quick]     (--quick: 1,000 and 10,000 files)

#include <cstdio>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "benchwindow.h"
#include "gui/app/zelto_c1.h"
#include "gui/controls/filelistbox.h"
#include "gui/pages/stamppage.h"

namespace {

// Dividing nanoseconds keeps the fractions that elapsed(), which counts whole milliseconds, would
// drop.
double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

/// Resident memory of the process, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The wanted line looks like "VmRSS:   51200 kB". Cutting the six characters of the label and
    // the blanks leaves the number as the first word, and 51200 / 1024 gives 50.0 MB. If no such
    // line turns up, the result is 0, as for a file that can't be opened.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

/// Notes that a widget has painted.
class PaintWatch final : public QObject
{
public:
    // The QObject destructor takes the filter off again, so a watch may be a local variable that
    // dies before the widget.
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A filter sees the event before the widget does, so the flag rises just ahead of the
        // drawing. In untilPainted the processEvents call that delivers the event returns only
        // after the drawing, which is therefore timed too.
        if (event->type() == QEvent::Paint)
            painted = true;
        // Returning false passes the event on; true would swallow it and the widget would never
        // draw.
        return false;
    }
};

/// Runs press and lets events through until list has painted; in ms.
double untilPainted(FileListBox* list, const std::function<void()>& press)
{
    // The viewport is watched because a scrolling list draws its entries there. The watch must
    // exist before press runs, or a paint made inside press would be missed.
    PaintWatch watch(list->viewport());
    QElapsedTimer clock;
    clock.start();
    press();
    // The wait gives up after 10 seconds, so a list that never paints yields about 10000 ms and
    // not an error value.
    while (!watch.painted && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return msSince(clock);
}

/// `ls -1` of directory, its output thrown away; in ms, negative on failure.
double lsOnce(const QString& directory)
{
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    // The time includes starting the process, so the reference is the whole command as a user
    // would run it.
    ls.start(QStringLiteral("ls"), {QStringLiteral("-1"), directory});
    if (!ls.waitForFinished(-1) || ls.exitStatus() != QProcess::NormalExit || ls.exitCode() != 0)
        return -1;
    return msSince(clock);
}

// The medians start at 0, and a measurement that stops early leaves them so. main takes a reRead
// or ls of 0 or less as a failure.
struct Sample
{
    int files = 0;
    double reRead = 0, ls = 0, selectAll = 0, deSelectAll = 0; // ms, medians
    double memory = 0;                                         // MB for the first read
};

// Fills a fresh directory, reads it once for the memory figure, then times ls, refresh, select and
// de-select in each run. The directory is deleted on return, so the list has to be pointed at a
// new one before it is used again.
Sample measure(BenchWindow& bench, int files, int runs)
{
    StampPage* page = bench.window().stampPage();
    FileListBox* list = page->FileListBox1();
    QTemporaryDir dir;
    Sample s;
    s.files = files;
    if (!makeFiles(QFile::encodeName(dir.path()), files))
        return s;

    // Memory is taken around the first read of this directory, before the repeated runs can add
    // allocations of their own.
    const double before = residentMb();
    untilPainted(list, [&] { list->setDirectory(QFile::encodeName(dir.path())); });
    s.memory = residentMb() - before;
    // A list with missing or extra entries would make the per-entry figures meaningless, so the
    // medians stay 0 and main exits with 1.
    if (list->count() != files) {
        std::fprintf(stderr, "the list holds %d entries, not %d\n", list->count(), files);
        return s;
    }

    std::vector<double> reRead, ls, selectAll, deSelectAll;
    // Each run times ls next to the refresh, so a change in the machine's load touches both.
    // Select comes before de-select so that the latter has selected entries to clear. The pauses
    // let leftover repaints finish before the next clock starts.
    for (int run = 0; run < runs; ++run) {
        bench.settle(50);
        ls.push_back(lsOnce(dir.path()));
        bench.settle(50);
        reRead.push_back(untilPainted(list, [&] { page->btnStampRefresh()->click(); }));
        bench.settle(50);
        selectAll.push_back(untilPainted(list, [&] { page->btnStampSelect()->click(); }));
        bench.settle(50);
        deSelectAll.push_back(untilPainted(list, [&] { page->btnStampDeSelect()->click(); }));
    }
    s.reRead = median(reRead);
    s.ls = median(ls);
    s.selectAll = median(selectAll);
    s.deSelectAll = median(deSelectAll);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    const int runsAt = int(args.indexOf(QStringLiteral("--runs")));
    // Index 0 is the program's own name and -1 means the option is absent, so only a later
    // position with a value after it counts. A value that isn't a number becomes 0 and is raised
    // to 1 run.
    const int runs = runsAt > 0 && runsAt + 1 < args.size() ? qMax(1, args[runsAt + 1].toInt()) : 5;
    const int small = quick ? 1000 : 10000;
    const int large = quick ? 10000 : 100000;

    BenchWindow bench;
    std::printf("bench_filelist: the Stamp page's list in the main window on %s, medians of %d "
                "runs\n",
                qPrintable(displayName()), runs);
    const Sample a = measure(bench, small, runs);
    const Sample b = measure(bench, large, runs);
    if (a.reRead <= 0 || b.reRead <= 0 || a.ls <= 0 || b.ls <= 0)
        return 1;

    bool allMet = true;
    // Besides giving the word to print, each call lowers allMet for good once a goal is missed, so
    // it may be called only for figures that count towards the exit code.
    const auto verdict = [&allMet](bool met) {
        allMet = allMet && met;
        return met ? "met" : "MISSED";
    };
    // Only the large list is held to the ratio goal; the small one prints its ratio with an empty
    // verdict. At 60 ms against 120 ms for ls the ratio is 0.50, which meets it.
    for (const Sample& s : {a, b}) {
        const double ratio = s.reRead / s.ls;
        std::printf("re-read of a %d-file list   %8.1f ms = %.2f x ls -1 (%.1f ms)   goal <= 0.6  "
                    "%s\n",
                    s.files, s.reRead, ratio, s.ls, s.files == large ? verdict(ratio <= 0.6) : "");
    }
    // Both size pairs differ by a factor of 10, so linear cost gives about 10: 6 ms growing to 63
    // ms is 10.5 and passes, while quadratic cost would be near 100.
    const double growth = b.reRead / a.reRead;
    std::printf("10x the files                  %.1f x the time   goal <= 11  %s\n", growth,
                verdict(growth <= 11.0));
    for (const Sample& s : {a, b}) {
        // Milliseconds become microseconds per entry: 80 ms over 10,000 entries is 8.0, just
        // within the goal.
        const double select = s.selectAll * 1000.0 / s.files;
        const double deSelect = s.deSelectAll * 1000.0 / s.files;
        std::printf("select all, %d entries       %6.2f us per entry   goal <= 8 (kept)  %s\n",
                    s.files, select, verdict(select <= 8.0));
        std::printf("de-select all, %d entries    %6.2f us per entry   goal <= 8 (kept)  %s\n",
                    s.files, deSelect, verdict(deSelect <= 8.0));
    }
    std::printf("memory for the %d names      %+.1f MB   goal <= 23 MB (kept)  %s\n", large,
                b.memory, verdict(b.memory <= 23.0));
    // 0 means every goal was met and 2 that one was missed; 1 is kept for a measurement that
    // failed.
    return allMet ? 0 : 2;
}
