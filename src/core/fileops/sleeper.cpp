#include "core/fileops/sleeper.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/platform/errors.h"

TSleeper::TSleeper(QObject* owner) : QObject(owner), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setSingleShot(false);
    m_timer->setInterval(1000);
}

TSleeper::~TSleeper()
{
    delete m_timer;
    m_timer = nullptr;
}

qint32 TSleeper::GetInterval() const
{
    return m_timer ? m_timer->interval() : 0;
}

void TSleeper::SetInterval(qint32 value)
{
    if (!m_timer)
        return;
    if (value < 0 || value > 65535)
        throw RangeError();
    if (m_timer->interval() != value)
        m_timer->setInterval(value); // restarts a running pause's count
}

void TSleeper::Pause()
{
    if (!m_timer)
        return;
    if (m_timer->interval() == 0)
        return; // no tick ever comes at 0; nobody pauses with it
    m_ticked = false;
    if (!m_tickConnected) {
        connect(m_timer, &QTimer::timeout, this, &TSleeper::TimerTick);
        m_tickConnected = true;
    }
    m_timer->start(); // a fresh count, also when a pause is already running
    // A timer that does not run (no event loop in this thread, none left)
    // would never end the pause.
    if (m_timer->timerId() <= 0) // a failed start leaves no valid id
        throw Error(QStringLiteral("The pause cannot start its timer."));
    while (!m_ticked && m_timer) {
        // Blocks on the event loop until something arrives (the tick at the
        // latest) instead of spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (m_timer && m_timer->interval() == 0)
            break;
    }
    if (m_timer)
        m_timer->stop();
}

void TSleeper::TimerTick()
{
    m_ticked = true;
}
