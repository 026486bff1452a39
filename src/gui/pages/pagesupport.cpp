/*
 * Gives page controls their shared font, object name, hint and help context, and prepares file
 * names for display.
 */
#include "gui/pages/pagesupport.h"

#include <QFile>
#include <QFont>
#include <QVariant>
#include <QWidget>

#include "gui/controls/appearance.h"

namespace pagesupport {

QFont pageFont()
{
    return appearance::boldFont(QStringLiteral("Arial"), 11);
}

void setHelp(QWidget* widget, const char* name, const QString& hint, int helpContext)
{
    widget->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    widget->setProperty("helpContext", helpContext);
}

QString upperName(const QByteArray& name)
{
    // Works on a copy, so the caller's name stays unchanged. Bytes of multi-byte UTF-8 characters
    // lie outside a to z.
    QByteArray upper = name;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return QFile::decodeName(upper);
}

} // namespace pagesupport
