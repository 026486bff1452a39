/*
 * Waits a given time by processing Qt events until a local one-shot timer runs out.
 */
#include "core/platform/eventwait.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace eventwait {

void pause(int ms)
{
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The timer wakes the blocking wait below when nothing else does.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(ms);
    // A single-shot timer turns inactive when it fires, which ends the loop; other events only
    // cause another round.
    while (timer.isActive())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
}

} // namespace eventwait
