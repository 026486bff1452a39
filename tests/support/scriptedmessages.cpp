/*
 * Installs itself as the message backend for its lifetime, so boxes are answered from a queue
 * instead of waiting for a user. Calls are logged as text that tests can compare. Nested instances
 * must be destroyed in reverse order, because each puts back the backend it found.
 */
#include "scriptedmessages.h"

#include <QTest>

ScriptedMessages::ScriptedMessages() : m_previous(msg::backend())
{
    msg::setBackend(this);
}

ScriptedMessages::~ScriptedMessages()
{
    msg::setBackend(m_previous);
}

QStringList ScriptedMessages::take()
{
    QStringList out;
    // The swap also empties m_log, so the next take() returns only newer lines.
    out.swap(m_log);
    return out;
}

void ScriptedMessages::clear()
{
    m_answers.clear();
    m_log.clear();
    m_unanswered = false;
}

void ScriptedMessages::beep()
{
    m_log << QStringLiteral("beep");
}

QString ScriptedMessages::describe(msg::Kind kind, const QString& text, msg::Buttons buttons)
{
    QString name;
    switch (kind) {
    case msg::Kind::Warning:
        name = QStringLiteral("Warning");
        break;
    case msg::Kind::Error:
        name = QStringLiteral("Error");
        break;
    case msg::Kind::Information:
        name = QStringLiteral("Information");
        break;
    case msg::Kind::Confirmation:
        name = QStringLiteral("Confirmation");
        break;
    }
    if (buttons == msg::Buttons::OkCancel)
        name += QLatin1Char('?');
    return name + QStringLiteral(": ") + text;
}

msg::Answer ScriptedMessages::box(msg::Kind kind, const QString& text, msg::Buttons buttons)
{
    m_log << describe(kind, text, buttons);
    if (m_answers.isEmpty()) {
        // The flag stays set until clear(), so cleanstate::verify() can still report the box after
        // this failure.
        m_unanswered = true;
        QTest::qFail(qPrintable(QStringLiteral("box without a scripted answer: ") +
                                describe(kind, text, buttons)),
                     __FILE__, __LINE__);
        return msg::Answer::Cancel;
    }
    // Taken off the queue before its action runs, so a box raised by that action gets the
    // following answer, not this one again.
    Scripted next = m_answers.dequeue();
    if (next.action)
        next.action();
    return next.answer;
}

void ScriptedMessages::boxEndedAtOnce(msg::Kind kind, const QString& text, msg::Buttons buttons)
{
    m_log << QStringLiteral("ended ") + describe(kind, text, buttons);
}
