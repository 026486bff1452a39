/*
 * Runs the select-all, de-select-all and refresh commands for the file lists of two pages. A click
 * first resolves to a Pair of list and gauge, either from the page in front or straight from the
 * Attributes page, and a null list ends the command there. Otherwise a ListInUse guard disables
 * the list, walk applies a step to its entries while events keep flowing, and the guard restores
 * gauge, list and focus on every way out. The shared CancelRequested flag links the Cancel buttons
 * to the walk.
 */
#include "gui/pages/filelistcommands.h"

#include <exception>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTabWidget>

#include "core/platform/dispatch.h"
#include "core/platform/messages.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/gauge.h"
#include "gui/pages/attributespage.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/stamppage.h"

FileListCommands::FileListCommands(MainState& state, StampPage* stamp, AttributesPage* attributes,
                                   QObject* parent)
    : QObject(parent), m_state(state), m_stamp(stamp), m_attributes(attributes)
{
    // A null button is skipped. Passing this as the connection's context makes Qt drop the
    // connection when this object is destroyed.
    const auto bind = [this](QAbstractButton* button, void (FileListCommands::*handler)()) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, dispatch::guarded(this, handler));
    };
    if (m_stamp) {
        bind(m_stamp->btnStampSelect(), &FileListCommands::btnStampSelectClick);
        bind(m_stamp->btnStampDeSelect(), &FileListCommands::btnStampDeSelectClick);
        bind(m_stamp->btnStampRefresh(), &FileListCommands::btnStampRefreshClick);
    }
    if (m_attributes) {
        bind(m_attributes->btnAttributesSelect(), &FileListCommands::btnAttributesSelectClick);
        bind(m_attributes->btnAttributesDeSelect(), &FileListCommands::btnAttributesDeSelectClick);
        bind(m_attributes->btnAttributesRefresh(), &FileListCommands::btnAttributesRefreshClick);
    }
}

FileListCommands::Pair FileListCommands::pageInFront() const
{
    // Without a notebook the index is -1, which matches no page, so the result is the empty Pair.
    const int page = m_state.TabbedNotebook1 ? m_state.TabbedNotebook1->currentIndex() : -1;
    if (page == pgStamp && m_stamp)
        return {m_stamp->FileListBox1(), m_stamp->ggeGauge1()};
    if (page == pgAttributes && m_attributes)
        return attributesPair();
    return {};
}

FileListCommands::Pair FileListCommands::pageInFrontOrBeep() const
{
    // The beep does not stop the caller: the empty Pair is still returned, so each handler must
    // test list before using it.
    const Pair pair = pageInFront();
    if (!pair.list)
        msg::beep();
    return pair;
}

FileListCommands::Pair FileListCommands::attributesPair() const
{
    // Does not look at which page is in front. A missing page gives a null list, and the
    // Attributes handlers then return without a beep.
    if (!m_attributes)
        return {};
    return {m_attributes->FileListBox2(), m_attributes->ggeGauge3()};
}

void FileListCommands::btnStampSelectClick()
{
    const Pair pair = pageInFrontOrBeep();
    if (pair.list)
        selectAll(pair);
}

void FileListCommands::btnStampDeSelectClick()
{
    const Pair pair = pageInFrontOrBeep();
    if (pair.list)
        deSelectAll(pair);
}

void FileListCommands::btnStampRefreshClick()
{
    const Pair pair = pageInFrontOrBeep();
    if (pair.list)
        refresh(pair.list);
}

void FileListCommands::btnAttributesSelectClick()
{
    const Pair pair = attributesPair();
    if (pair.list)
        selectAll(pair);
}

void FileListCommands::btnAttributesDeSelectClick()
{
    const Pair pair = attributesPair();
    if (pair.list)
        deSelectAll(pair);
}

void FileListCommands::btnAttributesRefreshClick()
{
    const Pair pair = attributesPair();
    if (pair.list)
        refresh(pair.list);
}

void FileListCommands::walk(const Pair& pair, const std::function<void(qint32)>& step)
{
    // The count is read once, before events are let through. With 5 entries the gauge's maximum is
    // 4 and it moves from 0 to 4; with an empty list last is -1 and the loop never runs.
    const qint32 last = pair.list->count() - 1;
    pair.gauge->setMaxValue(last);
    for (qint32 i = 0; i <= last; ++i) {
        pair.gauge->setProgress(i);
        // Events must run before the flag is tested, so that a Cancel click is seen before the
        // current entry is changed. If it arrives at entry 2, step has run for 0 and 1 only.
        QCoreApplication::processEvents();
        if (m_state.CancelRequested == 1) {
            // Reset here so that the same request does not also stop the next loop that tests the
            // flag. The walk then ends normally, without an exception, and the caller carries on
            // after it.
            m_state.CancelRequested = 0;
            pair.list->Update();
            break;
        }
        step(i);
    }
}

namespace {

/// A list disabled while a command works on it, and the command's final
/// steps: the gauge (when there is one) to 0, the list re-read (when asked),
/// the list enabled again. Qt hands a disabled widget's focus to the next
/// control; the list gets it back unless the user has moved it meanwhile.
/// The final steps run when this goes, or at finish(), which lets a failed
/// re-read go on once the list is enabled again. After an earlier failure
/// the re-read's own is dropped: the earlier one goes on.
class ListInUse final
{
public:
    enum class ReRead
    {
        No,
        Yes
    };

    ListInUse(FileListBox& list, Gauge* gauge, ReRead reRead)
        : m_list(list), m_gauge(gauge), m_reRead(reRead == ReRead::Yes)
    {
        // Focus must be read before disabling, because disabling moves it away. The widget that
        // holds focus afterwards is the one it went to; null means the list had no focus or nobody
        // took it.
        const bool hadFocus = list.hasFocus();
        list.setEnabled(false);
        m_focusTaker = hadFocus ? QApplication::focusWidget() : nullptr;
    }
    ~ListInUse()
    {
        // Passes false because a destructor may run while another exception is unwinding, and
        // letting one escape from it would terminate the program.
        if (!m_finished)
            finalSteps(false);
    }
    Q_DISABLE_COPY_MOVE(ListInUse)

    void finish()
    {
        // Set before the final steps, since they may rethrow; the destructor that then runs must
        // not repeat them.
        m_finished = true;
        finalSteps(true);
    }

private:
    void finalSteps(bool passOnFailure)
    {
        if (m_gauge)
            m_gauge->setProgress(0);
        std::exception_ptr failure;
        if (m_reRead) {
            // The failure is held back rather than passed on at once, so that the enabling and the
            // focus steps below still happen.
            try {
                m_list.Update();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Also after a failed re-read: a list left disabled could not be used at all.
        m_list.setEnabled(true);
        // Comes after setEnabled because a disabled widget cannot take focus. The remembered
        // pointer is only compared, never followed.
        if (m_focusTaker && QApplication::focusWidget() == m_focusTaker)
            m_list.setFocus(Qt::OtherFocusReason);
        if (failure && passOnFailure)
            std::rethrow_exception(failure);
    }

    FileListBox& m_list;
    Gauge* m_gauge;
    bool m_reRead;
    QWidget* m_focusTaker = nullptr;
    bool m_finished = false;
};

} // namespace

void FileListCommands::selectAll(const Pair& pair)
{
    FileListBox* const list = pair.list;
    // An empty list gets the warning but no early return; the walk that follows then has no
    // entries to step through.
    if (list->count() == 0) {
        msg::beep();
        msg::box(msg::Kind::Warning, QStringLiteral("Files not found\rfor selection."));
    }
    // No re-read is asked for, as a re-read could lose the selection just made; a cancelled walk
    // re-reads the list itself.
    const ListInUse inUse(*list, pair.gauge, ListInUse::ReRead::No);
    walk(pair, [list](qint32 i) { list->setSelected(i, true); });
}

void FileListCommands::deSelectAll(const Pair& pair)
{
    FileListBox* const list = pair.list;
    bool found = false;
    {
        // The inner scope ends the guard before the message box below, so the list is enabled and
        // the gauge is back at 0 while the box is shown. If the re-read in finish() fails, its
        // exception skips the box.
        ListInUse inUse(*list, pair.gauge, ListInUse::ReRead::Yes);
        walk(pair, [list, &found](qint32 i) {
            if (list->selected(i)) {
                found = true;
                list->setSelected(i, false);
            }
        });
        inUse.finish();
    }
    if (!found) {
        msg::beep();
        msg::box(msg::Kind::Warning, QStringLiteral("Selected files not found\rfor de-selection."));
    }
}

void FileListCommands::refresh(FileListBox* list)
{
    // There is no gauge to reset here. If Update throws, the guard still enables the list and the
    // exception goes on to the caller.
    const ListInUse inUse(*list, nullptr, ListInUse::ReRead::No);
    list->Update();
}
