#include "core/errorlog/tablefile.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QList>

#include "core/platform/clock.h"
#include "core/platform/errors.h"
#include "core/platform/paths.h"

namespace errorlog {
namespace {

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

/// Whether name is wanted whatever the letter case. Most names are plain
/// ASCII, and such a name is wanted only at the same length: a directory of
/// many files is looked through without decoding each name.
bool isNameLike(const QByteArray& name, const QString& wanted, const QByteArray& wantedBytes)
{
    if (isAscii(name))
        return isAscii(wantedBytes)
                   ? name.size() == wantedBytes.size() &&
                         qstricmp(name.constData(), wantedBytes.constData()) == 0
                   : QString::fromLatin1(name).compare(wanted, Qt::CaseInsensitive) == 0;
    return QFile::decodeName(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

/// The directory's entries that are no directories, and whose names are
/// wanted whatever the letter case; none when the directory cannot be read.
std::vector<QByteArray> namesLike(int dirFd, const QString& wanted)
{
    const QByteArray wantedBytes = QFile::encodeName(wanted);
    try {
        return paths::readNamesAt(dirFd, paths::EntryKind::NotDirectory, [&](const QByteArray& n) {
            return isNameLike(n, wanted, wantedBytes);
        });
    } catch (const InOutError&) {
        return {};
    }
}

/// Whether another process holds one of SQLite's locks on the file: the
/// byte range at 1 GiB that its POSIX locking uses, documented with the file
/// format. The probe only asks, so it changes nothing.
bool lockedByOther(int dirFd, const QByteArray& name)
{
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;
    lock.l_len = 512;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

std::optional<QByteArray> fileInUse(int dirFd, const QString& wanted)
{
    for (const QByteArray& n : namesLike(dirFd, wanted)) {
        if (lockedByOther(dirFd, n))
            return n;
    }
    return std::nullopt;
}

bool entryExists(int dirFd, const QByteArray& name)
{
    struct stat st = {};
    return ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool isDirectory(int dirFd, const QByteArray& name)
{
    struct stat st = {};
    return ::fstatat(dirFd, name.constData(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(int dirFd, const QByteArray& name)
{
    struct stat st = {};
    return ::fstatat(dirFd, name.constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

QByteArray findTableFile(int dirFd, const QString& wanted, const QByteArray& tryFirst)
{
    const QByteArray exact = QFile::encodeName(wanted);
    if (dirFd < 0 || entryExists(dirFd, exact))
        return exact;
    if (!tryFirst.isEmpty() && tryFirst != exact && isNameLike(tryFirst, wanted, exact) &&
        entryExists(dirFd, tryFirst) && !isDirectory(dirFd, tryFirst))
        return tryFirst;
    // File names of the table ignore case: "ZELTO_T1" finds "Zelto_T1.Db".
    const std::vector<QByteArray> names = namesLike(dirFd, wanted);
    return names.empty() ? exact : names.front();
}

std::optional<Blocked> moveAside(int dirFd, const QString& wanted)
{
    const QByteArray journalSuffix = kJournalSuffix;
    const std::vector<QByteArray> mains = namesLike(dirFd, wanted);
    const std::vector<QByteArray> journals =
        namesLike(dirFd, wanted + QLatin1String(kJournalSuffix));
    if (mains.empty() && journals.empty())
        return std::nullopt;

    const auto isJournal = [&](const QByteArray& n) {
        return std::find(journals.begin(), journals.end(), n) != journals.end();
    };
    const auto baseOf = [&](const QByteArray& n) {
        return isJournal(n) ? n.left(n.size() - journalSuffix.size()) : n;
    };
    QList<QByteArray> all(mains.begin(), mains.end());
    all.append(QList<QByteArray>(journals.begin(), journals.end()));

    const QByteArray stamp = clk::now().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    QByteArray suffix = ".damaged-" + stamp;
    const auto taken = [&](const QByteArray& s) {
        for (const QByteArray& n : std::as_const(all)) {
            const QByteArray base = baseOf(n);
            if (entryExists(dirFd, base + s) || entryExists(dirFd, base + s + journalSuffix))
                return true;
        }
        return false;
    };
    for (int i = 2; taken(suffix); ++i)
        suffix = ".damaged-" + stamp + '-' + QByteArray::number(i);

    for (const QByteArray& n : journals) {
        const QByteArray aside = baseOf(n) + suffix + journalSuffix;
        if (::renameat(dirFd, n.constData(), dirFd, aside.constData()) != 0)
            return Blocked{n, true};
    }
    for (const QByteArray& n : mains) {
        const QByteArray aside = n + suffix;
        if (::renameat(dirFd, n.constData(), dirFd, aside.constData()) != 0)
            return Blocked{n, false};
    }
    return std::nullopt;
}

} // namespace errorlog
