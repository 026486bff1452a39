#pragma once

// SQLite reaches the table's files through the held directory
// ("/proc/self/fd/N/<name>"). Its own file layer would resolve that name to
// the directory's full path, which fails beyond 512 bytes, so the names of
// held directories are given to a file layer that keeps them as they are.

#include <QByteArray>
#include <QString>

namespace errorlog {

/// The name under which Qt Sql opens file through SQLite: a "file:" name
/// for that file layer when path lies in a held directory, else path.
QString sqliteName(const QByteArray& path);

} // namespace errorlog
