/*
 * Runs a two-part button whose halves step up or down and repeat while held. Mouse and keyboard
 * both go through press(), which records the held half and who holds it, fires once and arms the
 * one-shot timer; repeat() then re-arms it for as long as the hold lasts. m_held is the state that
 * drives the rest: it decides whether a timeout counts, which half looks down and whether a new
 * press is taken. Losing the focus, being hidden or being disabled ends a hold through release(),
 * as letting go does.
 */
#include "gui/controls/spinbutton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include "gui/controls/accessibility.h"

namespace {

class QtRepeatTimer final : public SpinButton::RepeatTimer
{
public:
    QtRepeatTimer()
    {
        m_timer.setSingleShot(true);
        // The empty check matters because calling an empty std::function throws; with m_timer as
        // context the connection ends with the timer.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (timeout)
                timeout();
        });
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

/// The button for assistive tools: a spin button whose Increase and Decrease
/// press the upper and the lower half, as the Up and Down keys do.
class SpinButtonAccessible final : public QAccessibleWidget
{
public:
    explicit SpinButtonAccessible(SpinButton* button)
        : QAccessibleWidget(button, QAccessible::SpinBox)
    {
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }

    void doAction(const QString& name) override
    {
        auto* button = static_cast<SpinButton*>(widget());
        // Fires without entering the held state, so one action is one step, with no repeat and no
        // release to wait for.
        if (name == increaseAction())
            button->fire(SpinButton::Half::Up);
        else if (name == decreaseAction())
            button->fire(SpinButton::Half::Down);
        else
            QAccessibleWidget::doAction(name);
    }
};

SpinButton::SpinButton(QWidget* parent) : QWidget(parent)
{
    installAccessible<SpinButton, SpinButtonAccessible>();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setRepeatTimer(std::make_unique<QtRepeatTimer>());
}

SpinButton::~SpinButton() = default;

void SpinButton::setUpGlyph(const QIcon& glyph)
{
    m_upGlyph = glyph;
    update();
}

void SpinButton::setDownGlyph(const QIcon& glyph)
{
    m_downGlyph = glyph;
    update();
}

void SpinButton::setRepeatTimer(std::unique_ptr<RepeatTimer> timer)
{
    // The old timer is silenced before it goes, and the new one must not be null: its timeout is
    // set at once.
    if (m_timer)
        m_timer->stop();
    m_timer = std::move(timer);
    m_timer->timeout = [this] { repeat(); };
}

QSize SpinButton::sizeHint() const
{
    return QSize(16, 22);
}

QSize SpinButton::minimumSizeHint() const
{
    return QSize(10, 12);
}

QRect SpinButton::halfRect(Half half) const
{
    // An odd height gives the spare row to the lower half: 23 splits into 11 and 12. halfAt()
    // divides the same way, so picture and hit test match.
    const int middle = height() / 2;
    return half == Half::Up ? QRect(0, 0, width(), middle)
                            : QRect(0, middle, width(), height() - middle);
}

SpinButton::Half SpinButton::halfAt(const QPoint& pos) const
{
    if (!rect().contains(pos))
        return Half::None;
    return pos.y() < height() / 2 ? Half::Up : Half::Down;
}

void SpinButton::press(Half half, HeldBy by)
{
    // The hold is recorded before firing so that a handler which opens a box, and so takes the
    // focus away, can clear it; the timer then stays off.
    m_held = half;
    m_heldBy = by;
    m_over = true;
    update();
    fire(half);
    // The click's handler may have let a release through meanwhile.
    if (m_held == half)
        m_timer->start(kFirstRepeatMs);
}

void SpinButton::release()
{
    if (m_held == Half::None)
        return;
    m_timer->stop();
    m_held = Half::None;
    update();
}

void SpinButton::repeat()
{
    if (m_held == Half::None)
        return;
    const Half half = m_held;
    // Armed before firing: a release inside the handler then stops it, where the reverse order
    // would start it again after the release.
    m_timer->start(kRepeatMs);
    // Dragged off the half, the button waits for the pointer to come back.
    if (m_over)
        fire(half);
}

void SpinButton::fire(Half half)
{
    if (half == Half::Up)
        Q_EMIT upClick();
    else
        Q_EMIT downClick();
}

void SpinButton::mousePressEvent(QMouseEvent* event)
{
    const Half half = halfAt(event->position().toPoint());
    // While one half is held, a further press is passed on, so a key and the mouse cannot hold at
    // once.
    if (event->button() != Qt::LeftButton || half == Half::None || m_held != Half::None) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    press(half, HeldBy::Mouse);
}

void SpinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_held == Half::None || m_heldBy != HeldBy::Mouse) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Moves outside the widget count as Half::None and so as off the half; a repaint is asked for
    // only when that crossing changes the look.
    const bool over = halfAt(event->position().toPoint()) == m_held;
    if (over != m_over) {
        m_over = over;
        update(halfRect(m_held));
    }
}

void SpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_heldBy == HeldBy::Mouse)
        release();
    else
        QWidget::mouseReleaseEvent(event);
}

void SpinButton::keyPressEvent(QKeyEvent* event)
{
    const Half half = event->key() == Qt::Key_Up     ? Half::Up
                      : event->key() == Qt::Key_Down ? Half::Down
                                                     : Half::None;
    if (half == Half::None || (event->modifiers() & ~Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The keyboard's own repeat is not counted: the button keeps its pace.
    if (event->isAutoRepeat() || m_held != Half::None)
        return;
    press(half, HeldBy::Key);
}

void SpinButton::keyReleaseEvent(QKeyEvent* event)
{
    // Only the key of the held half ends the hold: with Up held, letting go of Down changes
    // nothing.
    const bool heldKey = m_held != Half::None && m_heldBy == HeldBy::Key &&
                         event->key() == (m_held == Half::Up ? Qt::Key_Up : Qt::Key_Down);
    if (!heldKey) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Auto-repeat also sends releases while the key is still down; obeying them would end the hold
    // at the first one.
    if (!event->isAutoRepeat())
        release();
}

void SpinButton::focusOutEvent(QFocusEvent* event)
{
    // A box or another window taking the focus ends a press: its release
    // would go elsewhere.
    release();
    update();
    QWidget::focusOutEvent(event);
}

void SpinButton::hideEvent(QHideEvent* event)
{
    release();
    QWidget::hideEvent(event);
}

void SpinButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        release();
    QWidget::changeEvent(event);
}

void SpinButton::paintHalf(QPainter& painter, Half half)
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = halfRect(half);
    // paintEvent() outlines the whole control for the focus, so the halves are drawn without it.
    option.state &= ~QStyle::State_HasFocus;
    const bool down = m_held == half && m_over;
    option.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    const QIcon& glyph = half == Half::Up ? m_upGlyph : m_downGlyph;
    QRect inner = option.rect.adjusted(1, 1, -1, -1);
    if (down)
        inner.translate(1, 1);
    if (!glyph.isNull()) {
        glyph.paint(&painter, inner, Qt::AlignCenter,
                    isEnabled() ? QIcon::Normal : QIcon::Disabled);
        return;
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = inner;
    style()->drawPrimitive(half == Half::Up ? QStyle::PE_IndicatorArrowUp
                                            : QStyle::PE_IndicatorArrowDown,
                           &arrow, &painter, this);
}

void SpinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintHalf(painter, Half::Up);
    paintHalf(painter, Half::Down);
    if (hasFocus()) {
        // The style's dotted focus rectangle is lost on so small a control.
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
