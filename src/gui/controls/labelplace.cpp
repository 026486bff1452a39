/*
 * Puts a label inside a box whose size hints are taken once, at construction, so later texts don't
 * alter them; each resize of the box is then passed on to the label.
 */
#include "gui/controls/labelplace.h"

#include <QLabel>
#include <QResizeEvent>

LabelPlace::LabelPlace(QLabel* label, const QString& widest, QWidget* parent)
    : QWidget(parent), m_label(label), m_hint(label->sizeHint()),
      m_minimumHint(label->minimumSizeHint())
{
    if (!widest.isEmpty()) {
        const QMargins margins = label->contentsMargins();
        const int width = label->fontMetrics().horizontalAdvance(widest) + margins.left() +
                          margins.right() + 2 * label->margin();
        // Only the widths can grow; the heights stay those of the label's own hints.
        m_hint.setWidth(qMax(m_hint.width(), width));
        m_minimumHint.setWidth(qMax(m_minimumHint.width(), width));
    }
    setSizePolicy(label->sizePolicy());
    label->setParent(this);
    label->move(0, 0);
    label->setFixedSize(size());
}

LabelPlace::~LabelPlace() = default;

void LabelPlace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A label of fixed size never asks for a new layout.
    m_label->setFixedSize(event->size());
}
