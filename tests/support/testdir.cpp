/*
 * Makes files with exact byte names and attributes in a temporary directory and deletes the tree
 * at the end. create() applies the attributes in an order that keeps each step possible, with the
 * immutable flag last. When a step fails, create() and mkdir() fail the running test and return an
 * empty path. Files made immutable are remembered, since they must be unlocked before removal.
 */
#include "testdir.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <ftw.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QTest>

namespace {

void fail(const QByteArray& what, const QByteArray& path)
{
    QTest::qFail(qPrintable(QStringLiteral("TestDir: %1 %2: %3")
                                .arg(QString::fromLatin1(what), QFile::decodeName(path),
                                     QString::fromLocal8Bit(std::strerror(errno)))),
                 __FILE__, __LINE__);
}

int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    // FTW_DEPTH reports a directory as FTW_DP after its contents, so it should be empty by now.
    // The result is 0 even if a removal fails, which keeps the walk going.
    if (type == FTW_DP)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

} // namespace

TestDir::TestDir() : m_path(QFile::encodeName(m_dir.path()))
{
    // QDir cannot remove names that are not UTF-8; the tree goes by bytes.
    m_dir.setAutoRemove(false);
}

TestDir::~TestDir()
{
    // An immutable file cannot be unlinked, so the flags go before the walk.
    for (const QByteArray& path : std::as_const(m_immutable))
        setImmutable(path, false);
    // FTW_PHYS makes the walk treat symbolic links as entries instead of following them out of the
    // tree, and FTW_MOUNT keeps it on one file system.
    if (isValid())
        ::nftw(m_path.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

QByteArray TestDir::create(const QByteArray& name, const File& file)
{
    const QByteArray path = filePath(name);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fail("create", path);
        return {};
    }
    const bool written = ::write(fd, file.contents.constData(), size_t(file.contents.size())) ==
                         file.contents.size();
    ::close(fd);
    if (!written) {
        fail("write", path);
        return {};
    }

    if (file.dosAttr) {
        // The attribute holds hexadecimal text: a value of 33 is stored as "0x21".
        const QByteArray text = "0x" + QByteArray::number(*file.dosAttr, 16);
        if (::setxattr(path.constData(), "user.DOSATTRIB", text.constData(), size_t(text.size()),
                       0) != 0) {
            fail("setxattr", path);
            return {};
        }
    }
    // Follows setxattr(), which needs write permission for user attributes. Bit 0x01 strips every
    // write bit, so the default 0644 becomes 0444 and a given 0600 becomes 0400. Unlike the mode
    // passed to open(), chmod() ignores the umask.
    if (file.mode || (file.dosAttr && (*file.dosAttr & 0x01))) {
        mode_t m = file.mode.value_or(0644);
        if (file.dosAttr && (*file.dosAttr & 0x01))
            m &= ~mode_t(0222);
        if (::chmod(path.constData(), m) != 0) {
            fail("chmod", path);
            return {};
        }
    }
    // Set after the contents, because writing would renew the modification time. The access time
    // is left as it is.
    if (file.mtime) {
        const qint64 ms = file.mtime->toMSecsSinceEpoch();
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        // For example, 1500 ms becomes 1 s and 500000000 ns.
        times[1].tv_sec = time_t(ms / 1000);
        times[1].tv_nsec = long(ms % 1000) * 1000000L;
        if (::utimensat(AT_FDCWD, path.constData(), times, 0) != 0) {
            fail("utimensat", path);
            return {};
        }
    }
    // An immutable file refuses new contents, modes and times, so this step has to be last.
    if (file.immutable) {
        if (!setImmutable(path, true)) {
            fail("chattr +i", path);
            return {};
        }
        m_immutable << path;
    }
    return path;
}

QByteArray TestDir::create(const QByteArray& name)
{
    return create(name, File{});
}

QByteArray TestDir::mkdir(const QByteArray& name)
{
    const QByteArray path = filePath(name);
    if (::mkdir(path.constData(), 0755) != 0) {
        fail("mkdir", path);
        return {};
    }
    return path;
}

std::optional<QByteArray> TestDir::dosAttrib(const QByteArray& path)
{
    char buf[512];
    // A value longer than the buffer makes the call fail, and so gives nullopt just as a missing
    // attribute does.
    const ssize_t n = ::getxattr(path.constData(), "user.DOSATTRIB", buf, sizeof buf);
    if (n < 0)
        return std::nullopt;
    return QByteArray(buf, n);
}

int TestDir::mode(const QByteArray& path)
{
    struct stat st
    {
    };
    if (::stat(path.constData(), &st) != 0)
        return -1;
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644 gives
    // 0644.
    return int(st.st_mode & 07777);
}

bool TestDir::setImmutable(const QByteArray& path, bool on)
{
    // Read access is enough for the flag calls, and an immutable file refuses to open for writing.
    // O_NONBLOCK avoids waiting on a FIFO.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The flags are written back as a whole, so the others are carried over from the read
        // above.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
