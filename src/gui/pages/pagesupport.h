#pragma once

#include <QByteArray>
#include <QString>

class QFont;
class QWidget;

/// Pieces the notebook pages share for their controls and texts.
namespace pagesupport {

/// The pages' font: Arial, 11 pixels, bold.
QFont pageFont();

/// Names the control and gives it its hint (when there is one) and help context.
void setHelp(QWidget* widget, const char* name, const QString& hint, int helpContext);

/// A name for the status line and boxes: ASCII letters upper-cased, every
/// other byte as it is; the table and the lists keep names as they are.
QString upperName(const QByteArray& name);

} // namespace pagesupport
