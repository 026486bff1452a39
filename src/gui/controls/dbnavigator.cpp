/*
 * Drives a data set through a row of tool buttons and keeps them enabled to match its state. A
 * click, or Space on the marked button, goes through BtnClick(), which runs press() under the
 * dispatcher and then refreshes the buttons; the table's change signals refresh them too. The
 * button number indexes the definitions, the button array and the wanted states, so all three must
 * keep the order of the enum. The widget itself holds the keyboard focus, and m_focused is the
 * button that then looks pressed.
 */
#include "gui/controls/dbnavigator.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include "core/errorlog/errorlogtable.h"
#include "core/platform/dispatch.h"
#include "core/platform/messages.h"
#include "gui/controls/appearance.h"
#include "gui/controls/datasource.h"

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    // The pressed look of the button in hand does not show on a disabled one.
    appearance::showFocusFrame(this);
    struct Def
    {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
    };
    static const Def defs[ButtonCount] = {
        {"nbFirst", QStyle::SP_MediaSkipBackward, "First record"},
        {"nbPrior", QStyle::SP_MediaSeekBackward, "Prior record"},
        {"nbNext", QStyle::SP_MediaSeekForward, "Next record"},
        {"nbLast", QStyle::SP_MediaSkipForward, "Last record"},
        {"nbDelete", QStyle::SP_TrashIcon, "Delete record"},
        {"nbPost", QStyle::SP_DialogApplyButton, "Post edit"},
        {"nbCancel", QStyle::SP_DialogCancelButton, "Cancel edit"},
    };
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(defs[i].name));
        b->setIcon(style()->standardIcon(defs[i].icon));
        b->setToolTip(QLatin1String(defs[i].hint));
        b->setAccessibleName(QLatin1String(defs[i].hint));
        // With no focus of their own, the buttons leave the arrow keys and Space to the
        // navigator's keyPressEvent().
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        // The number is captured by value, since the loop variable is gone when the click comes.
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(Button(i)); });
        m_buttons[std::size_t(i)] = b;
    }
    // No source is set yet, so this disables all the buttons.
    updateButtons();
}

DbNavigator::~DbNavigator() = default;

void DbNavigator::setDataSource(DataSource* source)
{
    m_source = source;
    if (ErrorLogTable* t = source ? source->DataSet() : nullptr) {
        connect(t, &ErrorLogTable::recordChanged, this, [this] { updateButtons(); });
        connect(t, &ErrorLogTable::stateChanged, this, [this] { updateButtons(); });
    }
    updateButtons();
}

void DbNavigator::BtnClick(Button b)
{
    if (!button(b)->isEnabled())
        return;
    dispatch::run([&] { press(b); });
    // Failures end in the exception handler, so this line is reached after them too and the
    // buttons show the state they left.
    updateButtons();
}

void DbNavigator::press(Button b)
{
    ErrorLogTable* t = m_source ? m_source->DataSet() : nullptr;
    if (!t)
        return;
    switch (b) {
    case nbFirst:
        t->First();
        break;
    case nbPrior:
        t->Prior();
        break;
    case nbNext:
        t->Next();
        break;
    case nbLast:
        t->Last();
        break;
    case nbDelete:
        if (msg::box(msg::Kind::Confirmation, QStringLiteral("Delete record?"),
                     msg::Buttons::OkCancel) == msg::Answer::Ok)
            t->Delete();
        break;
    case nbPost:
        t->Post();
        break;
    case nbCancel:
        t->Cancel();
        break;
    case ButtonCount:
        break;
    }
}

void DbNavigator::updateButtons()
{
    ErrorLogTable* t = m_source ? m_source->DataSet() : nullptr;
    const bool active = t && t->Active();
    const bool editing =
        active && (t->State() == DataSetState::Edit || t->State() == DataSetState::Insert);
    // An inactive table counts as empty, so IsEmpty() is not asked of it.
    const bool empty = !active || t->IsEmpty();
    const bool upOk = active && !t->Bof() && !empty;
    const bool downOk = active && !t->Eof() && !empty;
    // An edit enables the moves even at the ends: on the first row First and Prior are off while
    // browsing, but on while that row is edited.
    const bool up = upOk || editing;
    const bool down = downOk || editing;
    const bool wanted[ButtonCount] = {up, up, down, down, active && !empty, editing, editing};
    // Every move asks; a button's state changes far more rarely.
    for (int i = 0; i < ButtonCount; ++i) {
        QToolButton* b = m_buttons[std::size_t(i)];
        // WA_ForceDisabled holds the button's own setting, whereas isEnabled() also turns false
        // with a disabled parent. It equals the wanted value exactly when the setting is the
        // opposite, and only then is there something to change.
        if (b->testAttribute(Qt::WA_ForceDisabled) == wanted[i])
            b->setEnabled(wanted[i]);
    }
}

void DbNavigator::layoutButtons()
{
    // A pixel all round stays free for the focus frame.
    const QRect area = rect().adjusted(1, 1, -1, -1);
    const int w = area.width() / ButtonCount;
    for (int i = 0; i < ButtonCount; ++i) {
        const int x = area.left() + i * w;
        // The last button takes what the division leaves: an area 100 wide gives six buttons of 14
        // and a last one of 16. QRect's right() lies one pixel inside the edge, hence the 1.
        const int right = i == ButtonCount - 1 ? area.right() + 1 : x + w;
        m_buttons[std::size_t(i)]->setGeometry(x, area.top(), right - x, area.height());
    }
}

void DbNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void DbNavigator::keyPressEvent(QKeyEvent* event)
{
    const auto mark = [this](int i) {
        m_buttons[std::size_t(m_focused)]->setDown(false);
        // Wraps at both ends: Left from button 0 gives (-1 + 7) % 7 = 6. Without the added count
        // the remainder would be negative and index outside the array.
        m_focused = (i + ButtonCount) % ButtonCount;
        m_buttons[std::size_t(m_focused)]->setDown(hasFocus());
    };
    switch (event->key()) {
    case Qt::Key_Left:
        mark(m_focused - 1);
        break;
    case Qt::Key_Right:
        mark(m_focused + 1);
        break;
    case Qt::Key_Space:
        if (m_buttons[std::size_t(m_focused)]->isEnabled())
            BtnClick(Button(m_focused));
        break;
    default:
        // The base class leaves the event ignored so that the parent can have it; returning here
        // skips the accept() below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DbNavigator::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // setDown() changes the look and emits no clicked(), so taking the focus presses nothing.
    m_buttons[std::size_t(m_focused)]->setDown(true);
}

void DbNavigator::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_buttons[std::size_t(m_focused)]->setDown(false);
}
