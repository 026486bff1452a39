/*
 * Draws a progress bar with its percentage and reports its value to assistive tools. The range and
 * progress setters store their value and call refresh, which compares the percentage and bar
 * length with the ones last shown and asks for a repaint only on a difference. paintEvent draws
 * from those two stored values, so they must be renewed before it runs, after a resize too.
 */
#include "gui/controls/gauge.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "gui/controls/accessibility.h"

namespace {

/// The gauge for assistive tools, as a progress bar reports itself: its
/// progress between minimum and maximum, and the percentage as its value text.
class GaugeAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit GaugeAccessible(Gauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    Gauge* gauge() const { return static_cast<Gauge*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QStringLiteral("%1%").arg(gauge()->percent());
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller gets a bare void pointer, so the cast must first select the value interface
        // base.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return gauge()->Progress(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override
    {
        return qMax(gauge()->MinValue(), gauge()->MaxValue());
    }
    QVariant minimumValue() const override { return gauge()->MinValue(); }
    QVariant minimumStepSize() const override { return 0; }
};

} // namespace

Gauge::Gauge(QWidget* parent) : QWidget(parent)
{
    installAccessible<Gauge, GaugeAccessible>();
    // Qt skips erasing the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_shownPercent = percent();
    m_shownBar = barLength();
}

Gauge::~Gauge() = default;

void Gauge::setMinValue(qint32 value)
{
    m_min = value;
    refresh();
}

void Gauge::setMaxValue(qint32 value)
{
    m_max = value;
    refresh();
}

void Gauge::setProgress(qint32 value)
{
    // Set the range first: with the maximum at 100, a progress of 150 is dropped, not kept for a
    // later maximum.
    if (value < m_min || value > m_max)
        return;
    m_progress = value;
    refresh();
}

void Gauge::setForeColor(const QColor& colour)
{
    if (colour == m_foreColor)
        return;
    m_foreColor = colour;
    update();
}

qint32 Gauge::percent() const
{
    // 64 bits, since the span of two 32-bit values and the product with 100 can overflow 32. With
    // 0 to 3, a progress of 2 gives 200 / 3 = 66.
    const qint64 span = qint64(m_max) - m_min;
    if (span == 0)
        return 0;
    return qint32((qint64(m_progress) - m_min) * 100 / span);
}

int Gauge::barLength() const
{
    const int inner = qMax(0, width() - 2);
    const qint64 span = qint64(m_max) - m_min;
    if (span <= 0)
        return 0;
    // A changed range can leave the old progress outside it; the bound keeps the bar inside the
    // frame. At width 152, 50 of 100 gives 50 * 150 / 100 = 75 pixels.
    const qint64 done = qBound<qint64>(0, qint64(m_progress) - m_min, span);
    return int(done * inner / span);
}

void Gauge::refresh()
{
    const qint32 shown = percent();
    const int bar = barLength();
    // With a maximum of 10000 and 150 inner pixels, going from 100 to 101 keeps 1% and 1 pixel, so
    // nothing is repainted or announced.
    if (shown == m_shownPercent && bar == m_shownBar)
        return;
    m_shownPercent = shown;
    m_shownBar = bar;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_progress);
        QAccessible::updateAccessibility(&event);
    }
}

void Gauge::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_shownBar = barLength();
}

QSize Gauge::sizeHint() const
{
    return {150, fontMetrics().height() + 6};
}

QSize Gauge::minimumSizeHint() const
{
    return {40, fontMetrics().height() + 4};
}

void Gauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect();
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    painter.fillRect(frame, palette().color(QPalette::Window).darker(130));
    painter.fillRect(inner, palette().color(QPalette::Base));

    const QString text = QStringLiteral("%1%").arg(m_shownPercent);
    const QRect done(inner.left(), inner.top(), m_shownBar, inner.height());
    painter.fillRect(done, m_foreColor);
    // The percentage reads in the background colour over the filled part and
    // in the text colour over the rest.
    painter.setClipRect(inner.adjusted(m_shownBar, 0, 0, 0));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(inner, Qt::AlignCenter, text);
    if (m_shownBar > 0) {
        painter.setClipRect(done);
        painter.setPen(palette().color(QPalette::Base));
        painter.drawText(inner, Qt::AlignCenter, text);
    }
}
