#pragma once

#include <QObject>
#include <QObjectList>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QWidget>
#endif

class ScriptedMessages;

namespace cleanstate {
/// Fails the running test, naming each problem, unless messages saw no box
/// without a scripted answer and has no answer left, and no window is left;
/// then clears messages for the next test.
void verify(ScriptedMessages& messages, const QObjectList& windows);
} // namespace cleanstate

/// What every test leaves behind, checked by every suite's cleanup() once it
/// has torn down its own windows: no box shown without a scripted answer, the
/// script's queue of answers drained, no top-level window left. The script is
/// cleared for the next test, and the rest of cleanup() still runs when the
/// check fails. A suite without widgets cannot leave a window, so only the
/// GUI suites look for them.
inline void verifyCleanState(ScriptedMessages& messages)
{
    QObjectList windows;
#ifdef QT_WIDGETS_LIB
    for (QWidget* widget : QApplication::topLevelWidgets())
        windows.append(widget);
#endif
    cleanstate::verify(messages, windows);
}
