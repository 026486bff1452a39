/*
 * Gathers everything a test left behind into a single failure message, then resets the script. It
 * is meant to run after a suite has destroyed its own windows, since each window passed in counts
 * as a problem.
 */
#include "cleanstate.h"

#include <QStringList>
#include <QTest>

#include "scriptedmessages.h"

namespace cleanstate {

void verify(ScriptedMessages& messages, const QObjectList& windows)
{
    QStringList problems;
    if (messages.unansweredBox())
        problems << QStringLiteral("a box was shown without a scripted answer");
    if (messages.pendingAnswers() > 0)
        problems << QStringLiteral("%1 scripted answer(s) left").arg(messages.pendingAnswers());
    for (const QObject* window : windows) {
        problems << QStringLiteral("a top-level window is left: %1 \"%2\"")
                        .arg(QLatin1String(window->metaObject()->className()),
                             window->objectName());
    }
    if (!problems.isEmpty()) {
        // The log only gives context to a problem already found; recorded boxes alone do not fail
        // a test.
        if (!messages.log().isEmpty())
            problems << QStringLiteral("boxes and beeps since the last look:\n  ") +
                            messages.log().join(QStringLiteral("\n  "));
        // qFail() records the failure and returns, so clear() below is reached either way.
        QTest::qFail(
            qPrintable(QStringLiteral("not clean: ") + problems.join(QStringLiteral("; "))),
            __FILE__, __LINE__);
    }
    messages.clear();
}

} // namespace cleanstate
