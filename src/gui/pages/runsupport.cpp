/*
 * Helpers for runs over a file list: countSelected checks beforehand that there is something to
 * do, walkStep handles progress and cancelling for one entry, and postErrorLog stores a log row
 * without letting a standard exception out. The rest set up controls and build names.
 */
#include "gui/pages/runsupport.h"

#include "gui/controls/filelistbox.h"
#include "gui/controls/gauge.h"
#include "core/errorlog/errorlogtable.h"
#include "core/platform/messages.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace runsupport {

QFont pageFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

void setHelp(QWidget* w, const char* name, const QString& hint, int helpContext)
{
    w->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        w->setToolTip(hint);
    w->setProperty("helpContext", helpContext);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    // Changes a copy of the widget's current palette, so its other colours are kept.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QString upperName(const QByteArray& name)
{
    QByteArray upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return QFile::decodeName(upper);
}

QByteArray separator(const QByteArray& directory)
{
    // Goes between directory and file name: "/tmp" gives "/", while "/tmp/" gives nothing, which
    // avoids a double slash.
    return directory.endsWith('/') ? QByteArray() : QByteArray("/");
}

qint32 countSelected(FileListBox& list, const std::function<void(const QString&)>& setStatus,
                     const QString& failedStatus)
{
    // Both an empty list and one without a selection set the failed status before calling
    // msg::silentAbort(). With 3 entries of which 2 are selected, the result is 2.
    const qint32 last = list.count() - 1;
    if (last < 0) {
        msg::beep();
        msg::box(msg::Kind::Warning, QStringLiteral("Files not found."));
        setStatus(failedStatus);
        msg::silentAbort();
    }
    qint32 selected = 0;
    for (qint32 i = 0; i <= last; ++i) {
        QCoreApplication::processEvents();
        if (list.selected(i))
            ++selected;
    }
    if (selected == 0) {
        msg::beep();
        msg::box(msg::Kind::Warning, QStringLiteral("Files not selected."));
        setStatus(failedStatus);
        msg::silentAbort();
    }
    return selected;
}

void walkStep(quint8& cancelRequested, FileListBox& list, Gauge& gauge, qint32 index)
{
    // Events run first, so a Cancel click counts for this very entry. The flag is cleared before
    // Update, so a failing re-read does not leave it set.
    QCoreApplication::processEvents();
    gauge.setProgress(index);
    if (cancelRequested == 1) {
        cancelRequested = 0;
        list.Update();
        msg::silentAbort();
    }
}

void postErrorLog(ErrorLogTable& table)
{
    // If Post throws, Cancel is tried on the table; if that throws too, a beep is the only sign.
    try {
        table.Post();
    } catch (const std::exception&) {
        try {
            table.Cancel();
        } catch (const std::exception&) {
            msg::beep();
        }
    }
}

} // namespace runsupport
