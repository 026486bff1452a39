#include "core/errorlog/heldvfs.h"

#include <cstring>
#include <mutex>
#include <string>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QUrl>

namespace errorlog {
namespace {

constexpr char kVfsName[] = "orvanta-held";
constexpr char kHeldPrefix[] = "/proc/self/fd/";

sqlite3_vfs g_vfs;
sqlite3_vfs* g_base = nullptr;

/// A name in a held directory stays as it is, so the journal goes beside it
/// by the same short name; a table file that is a link is followed as the
/// base layer does, so every program finds the journal beside the real file.
int fullPathname(sqlite3_vfs*, const char* path, int size, char* out)
{
    std::string name = path;
    for (int links = 0; links < 40 && name.rfind(kHeldPrefix, 0) == 0; ++links) {
        struct stat st = {};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            if (name.size() + 1 > std::size_t(size))
                return SQLITE_CANTOPEN;
            std::memcpy(out, name.c_str(), name.size() + 1);
            return SQLITE_OK;
        }
        char target[4096];
        const ssize_t n = ::readlink(name.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return SQLITE_CANTOPEN;
        target[n] = 0;
        if (target[0] == '/')
            name = target;
        else
            name = name.substr(0, name.rfind('/') + 1) + target;
    }
    if (name.rfind(kHeldPrefix, 0) == 0)
        return SQLITE_CANTOPEN;
    return g_base->xFullPathname(g_base, name.c_str(), size, out);
}

bool registerVfs()
{
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base)
        return false;
    g_base = base;
    g_vfs = *base;
    g_vfs.pNext = nullptr;
    g_vfs.zName = kVfsName;
    g_vfs.xFullPathname = fullPathname;
    return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
}

} // namespace

QString sqliteName(const QByteArray& path)
{
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] { registered = registerVfs(); });
    if (!registered || !path.startsWith(kHeldPrefix))
        return QFile::decodeName(path);
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) +
           QStringLiteral("?vfs=") + QLatin1String(kVfsName);
}

} // namespace errorlog
