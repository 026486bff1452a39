#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>

class ErrorLogTable;
class FileListBox;
class Gauge;
class QFont;
class QWidget;

/// Pieces the Stamp and Attributes pages share for their controls and their
/// walks over the selected files.
namespace runsupport {

/// Caption colours: navy at rest, maroon for the control in hand.
inline const QColor kNavy(0x00, 0x00, 0x80);
inline const QColor kMaroon(0x80, 0x00, 0x00);

/// The pages' font: Arial, 11 pixels, bold.
QFont pageFont();

/// Names the control and gives it its hint (when there is one) and help context.
void setHelp(QWidget* w, const char* name, const QString& hint, int helpContext);

/// The colour of a label's caption.
void setTextColour(QWidget* widget, const QColor& colour);

/// A list name for the status line and boxes: ASCII letters upper-cased,
/// every other byte as it is.
QString upperName(const QByteArray& name);

/// What goes between the list's directory and a name: nothing after the root.
QByteArray separator(const QByteArray& directory);

/// Counts the selected entries of the list, letting events through. An empty
/// list or one with nothing selected ends the run silently after a warning,
/// with failedStatus on the status line.
qint32 countSelected(FileListBox& list, const std::function<void(const QString&)>& setStatus,
                     const QString& failedStatus);

/// One step of a walk over the list: lets events through and moves the gauge
/// to index; a cancel request is taken back, the list re-read and the run
/// ended silently.
void walkStep(quint8& cancelRequested, FileListBox& list, Gauge& gauge, qint32 index);

/// Ends a walk's error-log work: posts the table's pending row; if that fails
/// the row is cancelled, and if that fails too there is a beep.
void postErrorLog(ErrorLogTable& table);

} // namespace runsupport
