/*
 * Resolves a directory path by its text alone, without asking the file system, so symbolic links
 * are not followed.
 */
#include "controls/paths.h"

#include <QList>

namespace paths {

QByteArray cleanDirectory(const QByteArray& directory, const QByteArray& base)
{
    QByteArray path = directory;
    if (!path.startsWith('/'))
        path = base + '/' + path;
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // At the root ".." is dropped, so "/../a" gives "/a".
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    QByteArray out;
    for (const QByteArray& part : parts)
        out += '/' + part;
    return out.isEmpty() ? QByteArrayLiteral("/") : out;
}

} // namespace paths
