#pragma once

#include <functional>

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include "core/platform/messages.h"

/// The message seam for tests: answers boxes from a queue and records every
/// beep and box in order, as lines such as
///   "beep"
///   "Warning: Files not found."             (OK box)
///   "Confirmation?: Exit ORVANTA?"          (OK+Cancel box, '?' marks it)
///   "ended Error: ..."                      (a box the terminating state ended)
/// Texts keep their "\r". A box with no answer queued records the box, fails
/// the running test and answers Cancel.
class ScriptedMessages final : public msg::Backend
{
public:
    ScriptedMessages();
    ~ScriptedMessages() override;

    /// Queues the answer for the next box shown.
    void answer(msg::Answer a) { m_answers.enqueue({a, {}}); }
    /// Queues an answer that first runs action (inside the box's "modal loop").
    void answerAfter(msg::Answer a, std::function<void()> action)
    {
        m_answers.enqueue({a, std::move(action)});
    }

    /// Everything recorded since the last take(), then forgets it.
    QStringList take();
    const QStringList& log() const { return m_log; }
    int pendingAnswers() const { return int(m_answers.size()); }
    bool unansweredBox() const { return m_unanswered; }
    void clear();

    void beep() override;
    msg::Answer box(msg::Kind kind, const QString& text, msg::Buttons buttons) override;
    void boxEndedAtOnce(msg::Kind kind, const QString& text, msg::Buttons buttons) override;

    static QString describe(msg::Kind kind, const QString& text, msg::Buttons buttons);

private:
    struct Scripted
    {
        msg::Answer answer;
        std::function<void()> action;
    };
    QQueue<Scripted> m_answers;
    QStringList m_log;
    bool m_unanswered = false;
    msg::Backend* m_previous = nullptr;
};
