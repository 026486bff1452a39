// Stamping at the Fast speed in the real main window, as the user meets it:
// the Stamp page's list selected by its Select button, then "Stamp" pressed,
// with the status line and gauge on the display the run is given.
//
// References timed in the same run: the same number of plain blocking 1 ms
// sleeps, and one GNU touch process setting the same files' time.
//
//   bench_stamp [--runs N] [files ...]      (default: 3 runs of 2000 and 10000)

#include <cstdio>
#include <ctime>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include "benchwindow.h"
#include "core/fileops/sleeper.h"
#include "core/platform/regional.h"
#include "gui/app/zelto_c1.h"
#include "gui/controls/filelistbox.h"
#include "gui/pages/stamppage.h"

namespace {

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

/// count plain blocking sleeps of 1 ms, in ms.
double plainSleeps(int count)
{
    // The sleep is relative, so each wake-up delay adds to the total and the reference comes out
    // longer than count milliseconds.
    const timespec oneMs{0, 1000000};
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
        ::clock_nanosleep(CLOCK_MONOTONIC, 0, &oneMs, nullptr);
    return msSince(clock);
}

/// One touch process over every file, in ms; negative when it failed.
double touchAll(const QString& directory, const QStringList& names)
{
    QProcess touch;
    // Running inside the directory lets the names go without a path, which keeps the argument list
    // short; all of them must fit into one command line.
    touch.setWorkingDirectory(directory);
    QElapsedTimer clock;
    clock.start();
    touch.start(QStringLiteral("touch"), QStringList{QStringLiteral("-m"), QStringLiteral("-d"),
                                                     QStringLiteral("2026-12-21 13:05:06")} +
                                             names);
    // A process that can't start makes waitForFinished return false, so a missing tool or too long
    // an argument list also ends in -1.
    if (!touch.waitForFinished(-1) || touch.exitStatus() != QProcess::NormalExit ||
        touch.exitCode() != 0)
        return -1;
    return msSince(clock);
}

/// Per cent of one CPU that the process uses during one pause of the window.
double pauseCpuPercent(TSleeper* sleeper)
{
    // The process clock adds up the CPU time of all threads, so work moved to another thread still
    // counts.
    timespec cpu0, cpu1;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    QElapsedTimer clock;
    clock.start();
    sleeper->Pause();
    const double wallNs = double(clock.nsecsElapsed());
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    // The nanosecond part may be negative, and the seconds make up for it: from 1.9 s to 2.1 s is
    // 1e9 - 0.8e9 = 0.2e9 ns. With 2 ms of CPU in a 250 ms pause the result is 0.8 per cent.
    const double cpuNs =
        double(cpu1.tv_sec - cpu0.tv_sec) * 1e9 + double(cpu1.tv_nsec - cpu0.tv_nsec);
    return 100.0 * cpuNs / wallNs;
}

// Each vector gets one total per run, all for the same number of files, so their medians can be
// divided by one another.
struct Row
{
    std::vector<double> sleeps, pauses, walk, touch; // ms for all files
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 3;
    std::vector<int> sizes;
    const QStringList args = app.arguments().mid(1);
    // The option takes the next argument with it, so "--runs 5 500" means 5 runs of 500 files.
    // Other arguments that aren't positive numbers are passed over.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            sizes.push_back(args[i].toInt());
    }
    if (sizes.empty())
        sizes = {2000, 10000};

    // Widgets need the application object, so the window is built after app and, as a later local,
    // destroyed before it.
    BenchWindow bench;
    StampPage* page = bench.window().stampPage();
    TSleeper* sleeper = bench.window().state().Sleeper1;
    QLabel* status = bench.window().state().Label7;
    page->ScrollBar1()->setValue(3); // Fast
    // The references below assume 1 ms pauses. If the bar position gave another interval, the
    // ratio to the plain sleeps would mean nothing.
    if (sleeper->Interval() != 1) {
        std::fprintf(stderr, "the speed bar did not set Fast\n");
        return 1;
    }
    page->mskInputDate()->setText(regional::formatDate(QDate(2026, 12, 21)));
    page->mskInputTime()->setText(QStringLiteral("1:05:07 PM"));

    std::printf("bench_stamp: the main window on %s, Fast, medians of %d runs\n",
                qPrintable(displayName()), runs);
    bool allMet = true;
    for (const int files : sizes) {
        QTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path());
        if (!makeFiles(base, files))
            return 1;
        // These must be the names makeFiles gave the files: touch creates a missing file instead
        // of failing, so a mismatch would go unnoticed.
        QStringList names;
        for (int i = 0; i < files; ++i)
            names << QStringLiteral("file%1.txt").arg(i);
        page->FileListBox1()->setDirectory(base);
        bench.settle(100);

        Row row;
        for (int run = 0; run < runs; ++run) {
            // The selection is made anew before each walk, outside the timed part, and the
            // settling afterwards keeps its repaint out of the timings.
            page->btnStampSelect()->click();
            if (page->FileListBox1()->count() != files) {
                std::fprintf(stderr, "the list holds %d entries, not %d\n",
                             page->FileListBox1()->count(), files);
                return 1;
            }
            bench.settle(50);

            row.sleeps.push_back(plainSleeps(files));

            // The window's own pauses are run once per file without any stamping. Taking this time
            // from the walk leaves the cost of the files, the status line and the gauge.
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < files; ++i)
                sleeper->Pause();
            row.pauses.push_back(msSince(clock));

            // click() runs the connected slots before it returns, so the clock covers the walk
            // made inside the handler.
            clock.restart();
            page->btnStampStamp()->click();
            row.walk.push_back(msSince(clock));
            // arg() replaces both %1 marks, so 2000 files give "Files successfully stamped: 2000
            // OF 2000 ~". Any other text, or any message box, means that files were skipped or the
            // walk broke off, and its time would not be comparable.
            const QString expected =
                QStringLiteral("Files successfully stamped: %1 OF %1 ~").arg(files);
            if (status->text() != expected || !bench.takeBoxes().isEmpty()) {
                std::fprintf(stderr, "the walk ended with: %s\n", qPrintable(status->text()));
                return 1;
            }
            bench.settle(50);

            const double touch = touchAll(dir.path(), names);
            if (touch < 0) {
                std::fprintf(stderr, "touch failed\n");
                return 1;
            }
            row.touch.push_back(touch);
        }

        const double sleeps = median(row.sleeps), pauses = median(row.pauses),
                     walk = median(row.walk), touch = median(row.touch);
        // For 2000 files with 2120 ms of plain sleeps, 2130 ms of pauses and a walk of 2200 ms,
        // ratio is 1.04 and beyondUs is 70 * 1000 / 2000 = 35, so both goals are met. The ratio is
        // taken against the plain sleeps and the cost per file against the window's pauses.
        const double ratio = walk / sleeps;
        const double beyondUs = (walk - pauses) * 1000.0 / files;
        const double touchUs = touch * 1000.0 / files;
        const bool fastMet = ratio <= 1.10, beyondMet = beyondUs <= 50.0;
        allMet = allMet && fastMet && beyondMet;
        std::printf("%d files\n", files);
        std::printf("  plain blocking 1 ms sleep       %8.3f ms each (reference)\n",
                    sleeps / files);
        std::printf("  the window's pause alone        %8.3f ms each = %.2f x the plain sleep\n",
                    pauses / files, pauses / sleeps);
        std::printf("  stamping at Fast                %8.3f ms per file = %.2f x the plain "
                    "sleeps   goal <= 1.10  %s\n",
                    walk / files, ratio, fastMet ? "met" : "MISSED");
        std::printf("  cost per file beyond the pause  %8.1f us = %.1f x GNU touch (%.1f us per "
                    "file, one process)   goal <= 50 us  %s\n",
                    beyondUs, touchUs > 0 ? beyondUs / touchUs : 0.0, touchUs,
                    beyondMet ? "met" : "MISSED");
    }

    // The slow speeds: the pause waits on the event loop and costs next to no CPU.
    struct Speed
    {
        const char* name;
        int position;
    };
    for (const Speed speed : {Speed{"Medium", 2}, Speed{"Slow", 1}}) {
        // The bar must be moved before the pauses are measured, since the sleeper takes its
        // interval from it.
        page->ScrollBar1()->setValue(speed.position);
        std::vector<double> percents;
        for (int run = 0; run < runs; ++run)
            percents.push_back(pauseCpuPercent(sleeper));
        const double percent = median(percents);
        const bool met = percent <= 1.0;
        allMet = allMet && met;
        std::printf("CPU during a %s pause (%d ms)   %6.2f %%   goal <= 1.5 %% (kept)  %s\n",
                    speed.name, sleeper->Interval(), percent, met ? "met" : "MISSED");
    }
    // Missed goals give 2, while a broken set-up or a failed walk has already returned 1.
    return allMet ? 0 : 2;
}
