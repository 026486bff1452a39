/*
 * Routes beeps and modal boxes to one installed backend and keeps the terminating flag that
 * overrides their answers. A quit request travels as a posted event, so the flag is set only when
 * event processing delivers it to the receiver. The backend pointer and the flag are plain globals
 * without locking.
 */
#include "core/platform/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace msg {
namespace {

Backend* g_backend = nullptr;
bool g_terminating = false;

/// Receives the posted quit request; its delivery is the moment the program
/// starts terminating.
class QuitReceiver final : public QObject
{
public:
    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    bool event(QEvent* e) override
    {
        if (e->type() != eventType())
            return QObject::event(e);
        // Set before the open boxes end, so that box() finds it when the backend call returns and
        // answers Cancel.
        g_terminating = true;
        if (g_backend)
            g_backend->endOpenBoxes();
        QCoreApplication::exit(0);
        return true;
    }
};

QuitReceiver* receiver()
{
    static QPointer<QuitReceiver> r;
    // The QPointer turns null when the receiver is deleted along with the application object, so a
    // later call builds a new one.
    if (!r) {
        r = new QuitReceiver;
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, r.data(),
                             [] { delete r.data(); });
    }
    return r;
}

} // namespace

void setBackend(Backend* backend)
{
    g_backend = backend;
}

Backend* backend()
{
    return g_backend;
}

void beep()
{
    if (g_backend)
        g_backend->beep();
}

Answer box(Kind kind, const QString& text, Buttons buttons)
{
    if (g_terminating) {
        if (g_backend)
            g_backend->boxEndedAtOnce(kind, text, buttons);
        return Answer::Cancel;
    }
    if (!g_backend)
        return Answer::Cancel;
    const Answer answer = g_backend->box(kind, text, buttons);
    // A box that the quit request ended answers Cancel whatever was pressed.
    return g_terminating ? Answer::Cancel : answer;
}

QString displayText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void silentAbort()
{
    throw SilentAbort{};
}

void requestQuit()
{
    QCoreApplication::postEvent(receiver(), new QEvent(QuitReceiver::eventType()));
}

bool isTerminating()
{
    return g_terminating;
}

void resetTerminating()
{
    // A request still queued would set the flag again on delivery, so it is removed as well.
    QCoreApplication::removePostedEvents(receiver(), QuitReceiver::eventType());
    g_terminating = false;
}

} // namespace msg
