#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

namespace paths {

/// An absolute directory path with ".", ".." and repeated "/" resolved; a relative
/// directory is taken from base. Ends in "/" only at the root.
QByteArray cleanDirectory(const QByteArray& directory, const QByteArray& base);

/// The kind of entry a directory read lists; a link counts as what it points to.
enum class EntryKind
{
    Directory,
    RegularFile
};

/// The names of a directory's entries of one kind ("." and ".." left out)
/// that keep accepts (all when it is empty), sorted without regard to case,
/// then bytewise. InOutError when the directory cannot be opened or read.
std::vector<QByteArray> readNames(const QByteArray& directory, EntryKind kind,
                                  const std::function<bool(const QByteArray&)>& keep = {});

} // namespace paths
