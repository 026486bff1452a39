#include "gui/pages/filelistcommands.h"

#include <exception>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTabWidget>

#include "gui/pages/mainstate.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/gauge.h"
#include "gui/pages/attributespage.h"
#include "gui/pages/stamppage.h"
#include "core/platform/dispatch.h"
#include "core/platform/messages.h"

FileListCommands::FileListCommands(MainState& state, StampPage* stamp, AttributesPage* attributes,
                                   QObject* parent)
    : QObject(parent), m_state(state), m_stamp(stamp), m_attributes(attributes)
{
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
    const int page = m_state.TabbedNotebook1 ? m_state.TabbedNotebook1->currentIndex() : -1;
    if (page == pgStamp && m_stamp)
        return {m_stamp->FileListBox1(), m_stamp->ggeGauge1()};
    if (page == pgAttributes && m_attributes)
        return attributesPair();
    return {};
}

FileListCommands::Pair FileListCommands::pageInFrontOrBeep() const
{
    const Pair pair = pageInFront();
    if (!pair.list)
        msg::beep();
    return pair;
}

FileListCommands::Pair FileListCommands::attributesPair() const
{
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
    const qint32 last = pair.list->count() - 1;
    pair.gauge->setMaxValue(last);
    for (qint32 i = 0; i <= last; ++i) {
        pair.gauge->setProgress(i);
        QCoreApplication::processEvents();
        if (m_state.CancelRequested == 1) {
            m_state.CancelRequested = 0;
            pair.list->Update();
            break;
        }
        step(i);
    }
}

namespace {

/// Disables the list for a walk. Qt hands a disabled widget's focus to the
/// next control; returns that control when the list had the focus.
QWidget* disableList(FileListBox* list)
{
    const bool hadFocus = list->hasFocus();
    list->setEnabled(false);
    return hadFocus ? QApplication::focusWidget() : nullptr;
}

/// Enables the list again and gives it its focus back, unless the user has
/// moved the focus elsewhere meanwhile.
void enableList(FileListBox* list, QWidget* focusTaker)
{
    list->setEnabled(true);
    if (focusTaker && QApplication::focusWidget() == focusTaker)
        list->setFocus(Qt::OtherFocusReason);
}

} // namespace

void FileListCommands::selectAll(const Pair& pair)
{
    FileListBox* const list = pair.list;
    Gauge* const gauge = pair.gauge;
    if (list->count() == 0) {
        msg::beep();
        msg::box(msg::Kind::Warning, QStringLiteral("Files not found\rfor selection."));
    }
    QWidget* focusTaker = nullptr;
    const auto finish = [&] {
        gauge->setProgress(0);
        enableList(list, focusTaker);
    };
    try {
        focusTaker = disableList(list);
        walk(pair, [list](qint32 i) { list->setSelected(i, true); });
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void FileListCommands::deSelectAll(const Pair& pair)
{
    FileListBox* const list = pair.list;
    Gauge* const gauge = pair.gauge;
    bool found = false;
    std::exception_ptr error;
    QWidget* focusTaker = nullptr;
    try {
        focusTaker = disableList(list);
        walk(pair, [list, &found](qint32 i) {
            if (list->selected(i)) {
                found = true;
                list->setSelected(i, false);
            }
        });
    } catch (...) {
        error = std::current_exception();
    }

    gauge->setProgress(0);
    try {
        list->Update();
    } catch (...) {
        // As in any finally block, the re-read's failure is the one that goes on.
        error = std::current_exception();
    }
    // Also after a failed re-read: a list left disabled could not be used at all.
    enableList(list, focusTaker);
    if (error)
        std::rethrow_exception(error);

    if (!found) {
        msg::beep();
        msg::box(msg::Kind::Warning, QStringLiteral("Selected files not found\rfor de-selection."));
    }
}

void FileListCommands::refresh(FileListBox* list)
{
    QWidget* const focusTaker = disableList(list);
    try {
        list->Update();
    } catch (...) {
        enableList(list, focusTaker);
        throw;
    }
    enableList(list, focusTaker);
}
