#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

/// The mounted volumes, in place of the drives of DOS.
namespace volumes {

struct Volume
{
    QByteArray root; ///< its root path, native bytes
    QString name;    ///< its label; may be empty
};

/// The volumes that are mounted and ready, in the system's order.
std::vector<Volume> mounted();

/// The root of the volume holding the directory; empty when it cannot be read.
QByteArray rootOf(const QByteArray& directory);

} // namespace volumes
