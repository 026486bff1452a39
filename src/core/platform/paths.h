#pragma once

#include <functional>
#include <vector>

#include <QByteArray>

namespace paths {

/// An absolute directory path with ".", ".." and repeated "/" resolved; a relative
/// directory is taken from base. Ends in "/" only at the root.
QByteArray cleanDirectory(const QByteArray& directory, const QByteArray& base);

/// directory and name with one "/" between them: none is added after the root.
QByteArray join(const QByteArray& directory, const QByteArray& name);

/// The process's working directory as native bytes; empty when it cannot be read.
QByteArray currentDirectory();

/// The kind of entry a directory read lists; a link counts as what it points to
/// (a dangling link is no directory).
enum class EntryKind
{
    Directory,
    RegularFile,
    NotDirectory
};

using NameFilter = std::function<bool(const QByteArray&)>;

/// The names of a directory's entries of one kind ("." and ".." left out)
/// that keep accepts (all when it is empty), sorted without regard to case,
/// then bytewise. InOutError when the directory cannot be opened or read.
std::vector<QByteArray> readNames(const QByteArray& directory, EntryKind kind,
                                  const NameFilter& keep = {});
/// The same for the directory open on directoryFd (which stays open).
std::vector<QByteArray> readNamesAt(int directoryFd, EntryKind kind, const NameFilter& keep = {});

/// While one lives, readNames and readNamesAt of one directory (by any path
/// or descriptor) read its entries once and sort each kind once, however
/// many ask: the main window's lists and the table's lookup read the working
/// directory as the window is built. Reads after it ends see the directory
/// afresh, so it must not outlive a change the program makes there. One
/// thread; an inner one adds nothing.
class SharedReads final
{
public:
    SharedReads();
    /// The same, reading directory ahead on a thread of its own meanwhile
    /// (its lists are then ready when asked for; a failed read is read
    /// again when asked, to report it).
    explicit SharedReads(const QByteArray& readAhead);
    ~SharedReads();
    SharedReads(const SharedReads&) = delete;
    SharedReads& operator=(const SharedReads&) = delete;

private:
    bool m_owner;
};

} // namespace paths
