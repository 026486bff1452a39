// Start-up as the user meets it: the program's own start (ProgramMain: the
// splash window, the main window and the about box, the first activation
// with the settings read and the error log opened) in a process of its own,
// from the process's start until the main window has painted with the table
// open, on the display the run is given (offscreen when none). Timed in a
// working directory of 100,000 files against the same start in an empty
// directory, in the same run; goal <= 1.3 x the empty directory.
//
//   bench_startup [files] [runs]     (default 100000 files, 7 runs each)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "gui/app/programmain.h"
#include "gui/app/zelto_c1.h"

namespace {

qint64 nowNs()
{
    timespec t = {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

/// In the program's process: waits for the main window's first paint with
/// the error log open and the main loop running, then reports the moment
/// on the pipe and ends the process.
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(int fd) : m_fd(fd)
    {
        qApp->installEventFilter(this);
        poll();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && qobject_cast<TZelto_F1*>(widget->window()))
                m_painted = true;
        }
        return false;
    }
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // The first activation runs before the main loop; the main loop
        // runs once it has returned, the table opened.
        if (QThread::currentThread()->loopLevel() > 0 && m_painted)
            report();
        poll();
        return true;
    }

private:
    void poll()
    {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }
    void report()
    {
        TZelto_F1* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<TZelto_F1*>(w))
                window = main;
        }
        const qint64 at = window && window->state().wwTable1->Active() ? nowNs() : -1;
        if (::write(m_fd, &at, sizeof at) != sizeof at)
            std::_Exit(3);
        std::_Exit(0);
    }

    int m_fd;
    bool m_painted = false;
};

int g_reportFd = -1;

void installProbe()
{
    new FirstPaint(g_reportFd);
}

/// One start of the program in directory; milliseconds until the first
/// paint with the table open, or -1.
double startOnce(const QByteArray& self, const QByteArray& directory)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const qint64 start = nowNs();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::chdir(directory.constData()) != 0)
            std::_Exit(2);
        const QByteArray fd = QByteArray::number(pipeFds[1]);
        ::execl(self.constData(), self.constData(), "--child", fd.constData(),
                static_cast<char*>(nullptr));
        std::_Exit(2);
    }
    ::close(pipeFds[1]);
    qint64 at = -1;
    const bool got = ::read(pipeFds[0], &at, sizeof at) == sizeof at;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return got && at > 0 ? double(at - start) / 1e6 : -1;
}

/// A working directory with the error log in it (so no box asks anything)
/// and files plain files, and a configuration directory of its own.
bool prepare(const QByteArray& self, const QByteArray& directory, int files)
{
    for (int i = 0; i < files; ++i) {
        const QByteArray name =
            directory + "/file" + QByteArray::number(i).rightJustified(6, '0') + ".dat";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(directory.constData()) != 0)
            std::_Exit(2);
        ::execl(self.constData(), self.constData(), "--prepare", static_cast<char*>(nullptr));
        std::_Exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        g_reportFd = std::atoi(argv[2]);
        qAddPreRoutine(installProbe);
        int childArgc = 1;
        return ProgramMain(childArgc, argv);
    }
    if (argc >= 2 && qstrcmp(argv[1], "--prepare") == 0) {
        QCoreApplication app(argc, argv);
        ErrorLogDatabase db(QByteArray("."));
        ErrorLogTable table(&db);
        return CreateErrorLogTable(table, QStringLiteral("Zelto_T1")) ? 0 : 1;
    }

    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    char selfPath[4096];
    const ssize_t n = ::readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
    if (n <= 0)
        return 1;
    const QByteArray self(selfPath, int(n));

    QTemporaryDir root;
    const QByteArray base = QFile::encodeName(root.path());
    const QByteArray empty = base + "/empty";
    const QByteArray full = base + "/full";
    ::mkdir(empty.constData(), 0755);
    ::mkdir(full.constData(), 0755);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    if (!prepare(self, empty, 0) || !prepare(self, full, files)) {
        std::printf("could not prepare the directories\n");
        return 1;
    }
    std::printf("display: %s\n", qgetenv("QT_QPA_PLATFORM").isEmpty()
                                     ? (qgetenv("DISPLAY").isEmpty() ? "none" : "xcb")
                                     : qgetenv("QT_QPA_PLATFORM").constData());
    // A first start of each warms the disk cache and the font cache.
    startOnce(self, empty);
    startOnce(self, full);
    std::vector<double> inEmpty, inFull;
    for (int i = 0; i < runs; ++i) {
        inEmpty.push_back(startOnce(self, empty));
        inFull.push_back(startOnce(self, full));
    }
    const double e = median(inEmpty), f = median(inFull);
    std::printf("start-up until painted with the log open: empty directory %.0f ms, %d files "
                "%.0f ms; ratio %.2f  (median of %d; goal <= 1.30)\n",
                e, files, f, f / e, runs);
    return 0;
}
