/*
 * Asks QStorageInfo afresh on each call and converts between its QString paths and native bytes
 * through QFile. Volumes that are invalid or not ready are left out of the list.
 */
#include "core/platform/volumes.h"

#include <QFile>
#include <QStorageInfo>

namespace volumes {

std::vector<Volume> mounted()
{
    std::vector<Volume> out;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            out.push_back({QFile::encodeName(volume.rootPath()), volume.name()});
    }
    return out;
}

QByteArray rootOf(const QByteArray& directory)
{
    const QStorageInfo volume(QFile::decodeName(directory));
    return volume.isValid() ? QFile::encodeName(volume.rootPath()) : QByteArray();
}

} // namespace volumes
