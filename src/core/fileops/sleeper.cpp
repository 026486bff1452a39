#include "core/fileops/sleeper.h"

#include "core/platform/errors.h"

#include <QCoreApplication>
#include <QTimer>

TSleeper::TSleeper(QObject* owner) : QObject(owner), FTimer(new QTimer(this))
{
    FTimer->setTimerType(Qt::PreciseTimer);
    FTimer->setSingleShot(false);
    FTimer->setInterval(1000);
}

TSleeper::~TSleeper()
{
    delete FTimer;
    FTimer = nullptr;
}

qint32 TSleeper::GetInterval() const
{
    return FTimer ? FTimer->interval() : 0;
}

void TSleeper::SetInterval(qint32 value)
{
    if (!FTimer)
        return;
    if (value < 0 || value > 65535)
        throw RangeError();
    if (FTimer->interval() != value)
        FTimer->setInterval(value); // restarts a running pause's count
}

void TSleeper::Pause()
{
    if (!FTimer)
        return;
    if (FTimer->interval() == 0)
        return; // no tick ever comes at 0; nobody pauses with it
    FTicked = false;
    if (!m_tickConnected) {
        connect(FTimer, &QTimer::timeout, this, &TSleeper::TimerTick);
        m_tickConnected = true;
    }
    FTimer->start(); // a fresh count, also when a pause is already running
    while (!FTicked && FTimer) {
        // Blocks on the event loop until something arrives (the tick at the
        // latest) instead of spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (FTimer && FTimer->interval() == 0)
            break;
    }
    if (FTimer)
        FTimer->stop();
}

void TSleeper::TimerTick()
{
    FTicked = true;
}
