#include "core/platform/paths.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

#include <QList>

#include "core/platform/errors.h"

namespace {

bool lessName(const QByteArray& a, const QByteArray& b)
{
    const int c = qstricmp(a.constData(), b.constData());
    return c != 0 ? c < 0 : a < b;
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

std::vector<QByteArray> readNames(const QByteArray& directory, EntryKind kind,
                                  const std::function<bool(const QByteArray&)>& keep)
{
    DIR* dir = ::opendir(directory.constData());
    if (!dir)
        throw InOutError(errno);
    const unsigned char wanted = kind == EntryKind::Directory ? DT_DIR : DT_REG;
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
        bool wantedKind = entry->d_type == wanted;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            wantedKind = ::fstatat(fd, name, &st, 0) == 0 &&
                         (kind == EntryKind::Directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
        }
        if (!wantedKind)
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

} // namespace paths
