/*
 * Runs the real main window for the benchmarks in a temporary working directory with its own
 * configuration, answering message boxes by itself so that none blocks a timing. The constructor
 * changes directory and installs the message backend before it creates and activates the window,
 * and the destructor undoes this in reverse. Boxes raised meanwhile collect in a list that a
 * benchmark can take and check. Free functions beside it create the files, compute medians and
 * name the display.
 */
#include "benchwindow.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include "core/platform/dispatch.h"
#include "core/platform/messages.h"
#include "core/platform/paths.h"
#include "gui/app/zelto_c1.h"

// Every box is answered Ok at once, whichever buttons it offers, and its text is kept.
class QuietMessages final : public msg::Backend
{
public:
    void beep() override {}
    msg::Answer box(msg::Kind, const QString& text, msg::Buttons) override
    {
        boxes << text;
        return msg::Answer::Ok;
    }
    QStringList boxes;
};

BenchWindow::BenchWindow() : m_oldCwd(paths::currentDirectory())
{
    const QByteArray work = QFile::encodeName(m_work.path());
    if (::chdir(work.constData()) != 0)
        std::perror("chdir");
    // Set before the window exists, so that settings are read from the temporary directory and not
    // from the user's own.
    qputenv("XDG_CONFIG_HOME", work + "/config");
    m_messages = std::make_unique<QuietMessages>();
    msg::setBackend(m_messages.get());

    m_window = std::make_unique<TZelto_F1>();
    m_window->adjustSize();
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        std::fprintf(stderr, "the main window was not exposed\n");
    dispatch::run([this] { m_window->FormActivate(); });
    settle();
    m_messages->boxes.clear(); // the new error log's "not found" notice
}

BenchWindow::~BenchWindow()
{
    // The window goes first, while the backend it may still call is alive. The backend is then
    // unhooked before its object is freed with the members.
    m_window.reset();
    msg::setBackend(nullptr);
    dispatch::setExceptionHandler({});
    if (!m_oldCwd.isEmpty() && ::chdir(m_oldCwd.constData()) != 0)
        std::perror("chdir");
}

// The swap empties the store, so each call returns only the boxes since the last one.
QStringList BenchWindow::takeBoxes()
{
    QStringList out;
    out.swap(m_messages->boxes);
    return out;
}

void BenchWindow::settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The loop runs for the full time even when no events are pending.
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Creates empty files numbered from 0 and stops at the first failure, leaving the earlier ones in
// place.
bool makeFiles(const QByteArray& directory, int count, const QByteArray& prefix)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray path = directory + '/' + prefix + QByteArray::number(i) + ".txt";
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(path.constData());
            return false;
        }
        ::close(fd);
    }
    return true;
}

double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    // An even count averages the middle two: 1, 2, 3, 4 gives 2.5.
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

QString displayName()
{
    const QString platform = QGuiApplication::platformName();
    const QByteArray display = qgetenv("DISPLAY");
    return platform == QLatin1String("xcb") && !display.isEmpty()
               ? platform + QLatin1Char(' ') + QString::fromLocal8Bit(display)
               : platform;
}
