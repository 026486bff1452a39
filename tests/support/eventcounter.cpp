#include "eventcounter.h"

EventCounter::EventCounter(QObject* watched, QEvent::Type type) : m_watched(watched), m_type(type)
{
    m_watched->installEventFilter(this);
}

EventCounter::~EventCounter()
{
    m_watched->removeEventFilter(this);
}

bool EventCounter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == m_type)
        ++count;
    return false;
}
