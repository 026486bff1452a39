#include "gui/controls/framepacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

qint64 g_frameNs = 0;
int g_frames = 0;
FramePacer::FramePacer(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

FramePacer::~FramePacer() = default;

bool FramePacer::eventFilter(QObject* watched, QEvent* event)
{
    // The window's paints all start from one update request (a repaint() of
    // a child included); expose events paint directly and are never held.
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_painting)
        return false;
    if (m_frame.isActive())
        return true; // painted with the others when the frame is over
    if (m_sinceLastPaint.isValid() && m_sinceLastPaint.elapsed() < kFrameMs) {
        // Held back: no new request comes until this one is answered.
        m_frame.start(int(kFrameMs - m_sinceLastPaint.elapsed()), Qt::PreciseTimer, this);
        return true;
    }
    m_sinceLastPaint.start();
    return false;
}

void FramePacer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_frame.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_frame.stop();
    m_sinceLastPaint.start();
    m_painting = true;
    QElapsedTimer t;
    t.start();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    g_frameNs += t.nsecsElapsed();
    ++g_frames;
    m_painting = false;
}
