#include "core/platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>

#include "core/platform/errors.h"

namespace {

bool lessName(const QByteArray& a, const QByteArray& b)
{
    const int c = qstricmp(a.constData(), b.constData());
    return c != 0 ? c < 0 : a < b;
}

/// Whether the entry is of that kind; only links and entries of unknown kind
/// cost a stat.
bool isKind(int dirFd, const dirent& entry, paths::EntryKind kind)
{
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        switch (kind) {
        case paths::EntryKind::Directory:
            return entry.d_type == DT_DIR;
        case paths::EntryKind::RegularFile:
            return entry.d_type == DT_REG;
        case paths::EntryKind::NotDirectory:
            return entry.d_type != DT_DIR;
        }
    }
    struct stat st;
    if (::fstatat(dirFd, entry.d_name, &st, 0) != 0)
        return kind == paths::EntryKind::NotDirectory; // a dangling link
    switch (kind) {
    case paths::EntryKind::Directory:
        return S_ISDIR(st.st_mode);
    case paths::EntryKind::RegularFile:
        return S_ISREG(st.st_mode);
    case paths::EntryKind::NotDirectory:
        return !S_ISDIR(st.st_mode);
    }
    return false;
}

} // namespace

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

QByteArray join(const QByteArray& directory, const QByteArray& name)
{
    return directory.endsWith('/') ? directory + name : directory + '/' + name;
}

QByteArray currentDirectory()
{
    char* cwd = ::getcwd(nullptr, 0);
    QByteArray out(cwd ? cwd : "");
    ::free(cwd);
    return out;
}

namespace {

std::vector<QByteArray> readOpenDirectory(DIR* dir, EntryKind kind, const NameFilter& keep)
{
    std::vector<QByteArray> names;
    const int fd = ::dirfd(dir);
    for (;;) {
        errno = 0; // readdir reports its own failure only through errno
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (!isKind(fd, *entry, kind))
            continue;
        QByteArray raw(name);
        if (keep && !keep(raw))
            continue;
        names.push_back(std::move(raw));
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        throw InOutError(readError);
    std::sort(names.begin(), names.end(), lessName);
    return names;
}

} // namespace

std::vector<QByteArray> readNames(const QByteArray& directory, EntryKind kind,
                                  const NameFilter& keep)
{
    DIR* dir = ::opendir(directory.constData());
    if (!dir)
        throw InOutError(errno);
    return readOpenDirectory(dir, kind, keep);
}

std::vector<QByteArray> readNamesAt(int directoryFd, EntryKind kind, const NameFilter& keep)
{
    // A descriptor of its own: closedir closes the one it reads.
    const int fd = ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw InOutError(errno);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        throw InOutError(error);
    }
    return readOpenDirectory(dir, kind, keep);
}

} // namespace paths
