#pragma once

#include <QColor>
#include <QString>

class QFont;
class QWidget;

/// The colours and fonts the program's windows share.
namespace appearance {

/// Captions at rest.
inline const QColor kNavy(0x00, 0x00, 0x80);
/// The caption of the control in hand.
inline const QColor kMaroon(0x80, 0x00, 0x00);

/// A bold font of that family and pixel size.
QFont boldFont(const QString& family, int pixels);

/// The colour of a widget's text: its window text (labels, check boxes, group
/// box titles) and its button text (tab captions).
void setTextColour(QWidget* widget, const QColor& colour);

/// Frames the widget along its outer edge while it has the focus, in the
/// outline that the style gives a focused line edit or combo box: for the
/// controls whose own look shows no focus (lists, whose current entry may
/// be highlighted or missing, scroll bars, button rows). The frame is drawn
/// over the widget's own painting, not over its children.
void showFocusFrame(QWidget* widget);

} // namespace appearance
