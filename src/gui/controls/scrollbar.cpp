/*
 * Turns plain arrow keys into single slider steps through triggerAction(), ahead of the base
 * class, which still gets other keys and any arrow held with Ctrl, Alt or Meta.
 */
#include "gui/controls/scrollbar.h"

#include <QKeyEvent>

#include "gui/controls/appearance.h"

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    appearance::showFocusFrame(this);
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Right:
        // The step follows the layout direction: in a right-to-left layout Right subtracts and
        // Left adds.
        action = isRightToLeft() ? SliderSingleStepSub : SliderSingleStepAdd;
        break;
    case Qt::Key_Left:
        action = isRightToLeft() ? SliderSingleStepAdd : SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = SliderSingleStepAdd;
        break;
    case Qt::Key_Up:
        action = SliderSingleStepSub;
        break;
    default:
        QScrollBar::keyPressEvent(event);
        return;
    }
    triggerAction(action);
    event->accept();
}
