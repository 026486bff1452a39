#include "core/platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>

#include "core/platform/errors.h"

namespace {

/// Sorts names without regard to ASCII case, then bytewise. Each name is
/// folded once, into one buffer and, for its first sixteen bytes, into two
/// numbers that settle most comparisons without leaving the key: folding
/// inside every comparison made a list ten times as long take fifteen times
/// as long to sort.
void sortNames(std::vector<QByteArray>& names)
{
    struct Key
    {
        quint64 head[2]; ///< the first sixteen folded bytes, the first one highest
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t index;
    };
    std::size_t total = 0;
    for (const QByteArray& name : names)
        total += std::size_t(name.size());
    constexpr std::size_t kMost = std::numeric_limits<std::uint32_t>::max();
    if (total > kMost || names.size() > kMost) {
        std::sort(names.begin(), names.end(), [](const QByteArray& a, const QByteArray& b) {
            const int c = qstricmp(a.constData(), b.constData());
            return c != 0 ? c < 0 : a < b;
        });
        return;
    }
    std::string folded(total, '\0');
    std::vector<Key> keys;
    keys.reserve(names.size());
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QByteArray& name = names[i];
        Key key{{0, 0}, at, std::uint32_t(name.size()), std::uint32_t(i)};
        int n = 0;
        for (const char c : name) {
            const char low = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
            folded[at++] = low;
            if (n < 16)
                key.head[n / 8] |= quint64(uchar(low)) << (8 * (7 - n % 8));
            ++n;
        }
        keys.push_back(key);
    }
    const std::string_view all(folded);
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        // char_traits compares as unsigned char, as the bytewise order does.
        const int c = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length));
        return c != 0 ? c < 0 : names[a.index] < names[b.index];
    });
    std::vector<QByteArray> sorted;
    sorted.reserve(names.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(names[key.index]));
    names.swap(sorted);
}

/// What an entry is, a link as what it points to (a dangling link is
/// neither).
struct Kinds
{
    bool directory = false;
    bool regular = false;
};

/// The entry's kinds when its directory entry tells them (not for links or
/// entries of unknown kind, which cost a stat).
std::optional<Kinds> kindsOf(const dirent& entry)
{
    if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN)
        return std::nullopt;
    return Kinds{entry.d_type == DT_DIR, entry.d_type == DT_REG};
}

Kinds statKinds(int dirFd, const char* name)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, 0) != 0)
        return {};
    return {S_ISDIR(st.st_mode), S_ISREG(st.st_mode)};
}

bool isKind(const Kinds& k, paths::EntryKind kind)
{
    switch (kind) {
    case paths::EntryKind::Directory:
        return k.directory;
    case paths::EntryKind::RegularFile:
        return k.regular;
    case paths::EntryKind::NotDirectory:
        return !k.directory;
    }
    return false;
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

/// Reads the open directory's entries (closing it), "." and ".." left out;
/// take says, from the name and the kinds the entry itself tells (if it
/// does), whether to keep it, and gets its kinds by stat only then.
template <class Take> void readEntries(DIR* dir, const Take& take)
{
    const int fd = ::dirfd(dir);
    for (;;) {
        errno = 0; // readdir reports its own failure only through errno
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (isDotOrDotDot(entry->d_name))
            continue;
        take(entry->d_name, kindsOf(*entry), [&] { return statKinds(fd, entry->d_name); });
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        throw InOutError(readError);
}

DIR* openDirectory(const QByteArray& directory)
{
    DIR* dir = ::opendir(directory.constData());
    if (!dir)
        throw InOutError(errno);
    return dir;
}

/// The directory a path names, for telling two paths to one apart.
struct DirectoryId
{
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const DirectoryId&, const DirectoryId&) = default;
};

/// One pass over one directory, shared while a SharedReads lives.
struct Listing
{
    DirectoryId id;
    std::vector<std::pair<QByteArray, Kinds>> entries;
    std::optional<std::vector<QByteArray>> sorted[3]; ///< by EntryKind

    const std::vector<QByteArray>& names(paths::EntryKind kind)
    {
        std::optional<std::vector<QByteArray>>& out = sorted[int(kind)];
        if (!out) {
            out.emplace();
            for (const auto& [name, kinds] : entries) {
                if (isKind(kinds, kind))
                    out->push_back(name);
            }
            sortNames(*out);
        }
        return *out;
    }
};

/// Reads the open directory (closing it) into a listing: its entries and
/// their kinds.
Listing readListing(DIR* dir)
{
    Listing listing;
    struct stat st;
    if (::fstat(::dirfd(dir), &st) == 0)
        listing.id = {st.st_dev, st.st_ino};
    readEntries(dir, [&](const char* name, std::optional<Kinds> known, const auto& stat) {
        listing.entries.emplace_back(QByteArray(name), known ? *known : stat());
    });
    return listing;
}

/// The directory open on directoryFd, as a stream of its own (closedir
/// closes the descriptor it reads, not the one given).
DIR* openDirectoryAt(int directoryFd)
{
    const int fd = ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw InOutError(errno);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        throw InOutError(error);
    }
    return dir;
}

struct SharedState
{
    std::vector<Listing> listings;
    /// A directory read ahead on a thread of its own, with its files and
    /// directories sorted; empty when its read failed (read again then, to
    /// report the failure).
    std::thread reader;
    std::optional<Listing> ahead;

    void readAhead(const QByteArray& directory)
    {
        reader = std::thread([this, directory] {
            try {
                Listing listing = readListing(openDirectory(directory));
                listing.names(paths::EntryKind::RegularFile);
                listing.names(paths::EntryKind::Directory);
                ahead = std::move(listing);
            } catch (const InOutError&) {
            }
        });
    }
    void takeAhead()
    {
        if (!reader.joinable())
            return;
        reader.join();
        if (ahead)
            listings.push_back(std::move(*ahead));
        ahead.reset();
    }
};

SharedState* g_shared = nullptr;

/// The names of one kind that keep accepts, from the shared listing of the
/// directory id names (read by open() when there is none yet).
template <class Open>
std::vector<QByteArray> sharedNames(const DirectoryId& id, const Open& open, paths::EntryKind kind,
                                    const paths::NameFilter& keep)
{
    g_shared->takeAhead();
    auto it = std::find_if(g_shared->listings.begin(), g_shared->listings.end(),
                           [&](const Listing& l) { return l.id == id; });
    if (it == g_shared->listings.end()) {
        g_shared->listings.push_back(readListing(open()));
        it = g_shared->listings.end() - 1;
    }
    if (!keep)
        return it->names(kind);
    // A few names kept from many (the table's file): sorting them alone is
    // cheaper than sorting all.
    std::vector<QByteArray> names;
    if (const auto& sorted = it->sorted[int(kind)]) {
        names.reserve(sorted->size());
        for (const QByteArray& name : *sorted) {
            if (keep(name))
                names.push_back(name);
        }
        return names;
    }
    for (const auto& [name, kinds] : it->entries) {
        if (isKind(kinds, kind) && keep(name))
            names.push_back(name);
    }
    sortNames(names);
    return names;
}

DirectoryId idOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino};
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
    readEntries(dir, [&](const char* name, std::optional<Kinds> known, const auto& stat) {
        // What the entry tells costs nothing; the name test comes before any
        // stat, so a directory that tells no kinds costs a stat only for the
        // names kept.
        if (known && !isKind(*known, kind))
            return;
        QByteArray raw(name);
        if (keep && !keep(raw))
            return;
        if (!known && !isKind(stat(), kind))
            return;
        names.push_back(std::move(raw));
    });
    sortNames(names);
    return names;
}

} // namespace

std::vector<QByteArray> readNames(const QByteArray& directory, EntryKind kind,
                                  const NameFilter& keep)
{
    if (g_shared) {
        struct stat st;
        if (::stat(directory.constData(), &st) != 0)
            throw InOutError(errno);
        return sharedNames(
            idOf(st), [&] { return openDirectory(directory); }, kind, keep);
    }
    return readOpenDirectory(openDirectory(directory), kind, keep);
}

std::vector<QByteArray> readNamesAt(int directoryFd, EntryKind kind, const NameFilter& keep)
{
    if (g_shared) {
        struct stat st;
        if (::fstat(directoryFd, &st) != 0)
            throw InOutError(errno);
        return sharedNames(
            idOf(st), [&] { return openDirectoryAt(directoryFd); }, kind, keep);
    }
    return readOpenDirectory(openDirectoryAt(directoryFd), kind, keep);
}

SharedReads::SharedReads() : m_owner(g_shared == nullptr)
{
    if (m_owner)
        g_shared = new SharedState;
}

SharedReads::SharedReads(const QByteArray& readAhead) : SharedReads()
{
    if (m_owner)
        g_shared->readAhead(readAhead);
}

SharedReads::~SharedReads()
{
    if (m_owner) {
        if (g_shared->reader.joinable())
            g_shared->reader.join();
        delete g_shared;
        g_shared = nullptr;
    }
}

} // namespace paths
