#pragma once

#include <QByteArray>

namespace paths {

/// An absolute directory path with ".", ".." and repeated "/" resolved; a relative
/// directory is taken from base. Ends in "/" only at the root.
QByteArray cleanDirectory(const QByteArray& directory, const QByteArray& base);

} // namespace paths
