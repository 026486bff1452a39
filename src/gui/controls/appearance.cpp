/*
 * Makes bold fonts, recolours a widget's text and draws a focus frame through an event filter. The
 * filter is a child of the widget it watches, so it lives as long as that widget.
 */
#include "gui/controls/appearance.h"

#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QWidget>

namespace appearance {
namespace {

/// Paints the frame after the widget's own paint event, and repaints the
/// frame's pixels alone when the focus comes or goes.
class FocusFrame final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const QRect r = widget->rect();
            // Taking the inner rectangle away leaves a ring one pixel wide, the same pixels that
            // drawRect covers below.
            widget->update(QRegion(r) - QRegion(r.adjusted(1, 1, -1, -1)));
            return false;
        }
        // Calling event() directly does not pass through the filters again; returning true then
        // keeps the widget from painting a second time over the frame.
        case QEvent::Paint: {
            // The widget paints first; the frame goes on top.
            static_cast<QObject*>(widget)->event(event);
            if (widget->hasFocus()) {
                QPainter painter(widget);
                QColor outline = widget->palette().color(QPalette::Highlight).darker(125);
                // Caps the brightness: a highlight of value 255 is 204 after darker(125) and ends
                // at 160.
                if (outline.value() > 160)
                    outline.setHsv(outline.hue(), outline.saturation(), 160);
                painter.setPen(outline);
                painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
            }
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

QFont boldFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

void showFocusFrame(QWidget* widget)
{
    widget->installEventFilter(new FocusFrame(widget));
}

} // namespace appearance
