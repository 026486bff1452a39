#include "core/platform/dosfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace dosfiles {
namespace {

constexpr char kXattrName[] = "user.DOSATTRIB";
constexpr quint16 kXattrBits = attrHidden | attrSystem | attrArchive;
constexpr quint16 kNeverSet = attrVolumeID | attrDirectory;
constexpr quint32 kSambaValidAttrib = 0x1; // XATTR_DOSINFO_ATTRIB

/// The file, opened once when the FAT ioctls may apply; else by name.
class Target
{
public:
    explicit Target(const QByteArray& path) : m_path(path.constData()) {}
    ~Target()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    /// stat(); on success a regular file or directory is opened for the ioctls.
    int open()
    {
        if (::stat(m_path, &m_st) != 0)
            return -errno;
        // Other kinds (devices, FIFOs) are never opened: an open can have effects.
        if (S_ISREG(m_st.st_mode) || S_ISDIR(m_st.st_mode))
            m_fd = ::open(m_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        return 0;
    }

    const struct stat& st() const { return m_st; }

    /// The FAT attribute byte; nullopt where the file system is not FAT.
    std::optional<int> fatGet() const
    {
        if (m_fd < 0)
            return std::nullopt;
        __u32 attr = 0;
        if (::ioctl(m_fd, FAT_IOCTL_GET_ATTRIBUTES, &attr) == 0)
            return int(attr & 0x3f);
        if (errno == ENOTTY || errno == ENOSYS || errno == EINVAL)
            return std::nullopt;
        return -errno;
    }

    /// Only after fatGet() has found FAT.
    int fatSet(quint16 attr) const
    {
        __u32 value = attr;
        return ::ioctl(m_fd, FAT_IOCTL_SET_ATTRIBUTES, &value) == 0 ? 0 : -errno;
    }

    ssize_t getXattr(char* buf, size_t size) const
    {
        return m_fd >= 0 ? ::fgetxattr(m_fd, kXattrName, buf, size)
                         : ::getxattr(m_path, kXattrName, buf, size);
    }
    int setXattr(const QByteArray& value) const
    {
        return m_fd >= 0
                   ? ::fsetxattr(m_fd, kXattrName, value.constData(), size_t(value.size()), 0)
                   : ::setxattr(m_path, kXattrName, value.constData(), size_t(value.size()), 0);
    }
    int removeXattr() const
    {
        return m_fd >= 0 ? ::fremovexattr(m_fd, kXattrName) : ::removexattr(m_path, kXattrName);
    }
    int chmod(mode_t mode) const
    {
        return m_fd >= 0 ? ::fchmod(m_fd, mode) : ::chmod(m_path, mode);
    }

private:
    const char* m_path;
    struct stat m_st
    {
    };
    int m_fd = -1;
};

/// The stored value: absent, or read whole (it is small; grow once if not).
struct Stored
{
    int error = 0; ///< 0, or minus errno; ENODATA and ENOTSUP read as absent
    bool present = false;
    QByteArray value;
};

Stored readStored(const Target& t)
{
    Stored s;
    char buf[256];
    ssize_t n = t.getXattr(buf, sizeof buf);
    if (n >= 0) {
        s.value = QByteArray(buf, n);
    } else if (errno == ERANGE) {
        n = t.getXattr(nullptr, 0);
        if (n > 0) {
            s.value.resize(n);
            n = t.getXattr(s.value.data(), size_t(n));
            if (n >= 0)
                s.value.truncate(n);
        }
    }
    if (n < 0) {
        if (errno == ENODATA || errno == ENOTSUP)
            return {};
        s.error = -errno;
        return s;
    }
    s.present = true;
    return s;
}

quint32 readLE32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

void writeLE32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

/// Samba's binary layout: the hex text with its NUL, version and level
/// (uint16 each, 2-aligned), then the info structure, 4-aligned.
struct SambaBlob
{
    quint16 version = 0;
    qsizetype infoAt = 0;   ///< start of the info structure
    qsizetype attribAt = 0; ///< offset of its attrib field
};

std::optional<SambaBlob> parseSamba(const QByteArray& v)
{
    const qsizetype nul = v.indexOf('\0');
    if (nul < 0)
        return std::nullopt;
    qsizetype at = (nul + 1 + 1) & ~qsizetype(1);
    if (at + 4 > v.size())
        return std::nullopt;
    SambaBlob b;
    b.version = quint16(quint8(v[at]) | quint8(v[at + 1]) << 8);
    const quint16 level = quint16(quint8(v[at + 2]) | quint8(v[at + 3]) << 8);
    if (b.version < 1 || b.version > 5 || level != b.version)
        return std::nullopt;
    b.infoAt = (at + 4 + 3) & ~qsizetype(3);
    // Version 1 starts with the attrib; the others with their valid flags.
    b.attribAt = b.infoAt + (b.version == 1 ? 0 : 4);
    if (b.attribAt + 4 > v.size())
        return std::nullopt;
    return b;
}

/// The text form "0x.." (hex digits, as Samba's %x scan), with or without a
/// trailing NUL.
std::optional<quint32> parseText(const QByteArray& v)
{
    QByteArray text = v;
    if (text.endsWith('\0'))
        text.chop(1);
    if (text.isEmpty())
        return 0u;
    if (text.contains('\0'))
        return std::nullopt;
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16); // accepts an optional 0x
    if (!ok)
        return std::nullopt;
    return value;
}

/// The attribute word the stored value holds, or minus errno when it is neither
/// form.
int storedWord(const Stored& s)
{
    if (!s.present)
        return 0;
    if (const auto text = parseText(s.value))
        return int(*text & 0xffff);
    if (const auto blob = parseSamba(s.value))
        return int(readLE32(s.value, blob->attribAt) & 0xffff);
    return -EINVAL;
}

QByteArray textForm(quint32 word)
{
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "0x%x", unsigned(word));
    return QByteArray(buf, n);
}

/// The binary value with only its attrib changed; its hex text is rewritten
/// as Samba writes it, and the rest (creation time and all) moves along.
QByteArray updatedSamba(const QByteArray& v, const SambaBlob& blob, quint32 word)
{
    QByteArray info = v.mid(blob.infoAt);
    writeLE32(info, blob.attribAt - blob.infoAt, word);
    bool hexShown = blob.version <= 2;
    if (blob.version >= 3) {
        quint32 valid = readLE32(info, 0) | kSambaValidAttrib;
        writeLE32(info, 0, valid);
        hexShown = blob.version == 3;
    }
    QByteArray out = hexShown ? textForm(word) : QByteArray();
    out.append('\0');
    if (out.size() % 2)
        out.append('\0');
    const char head[4] = {char(blob.version & 0xff), char(blob.version >> 8),
                          char(blob.version & 0xff), char(blob.version >> 8)};
    out.append(head, 4);
    while (out.size() % 4)
        out.append('\0');
    out.append(info);
    return out;
}

/// Permission bits for the read-only attribute, as Wine maps them.
mode_t readOnlyMode(mode_t mode, bool readOnly, mode_t mask)
{
    if (readOnly)
        return mode & ~mode_t(0222);
    return mode | ((0600 | ((mode & 044) >> 1)) & ~mask);
}

/// The process umask without changing it for other threads, if the kernel
/// tells; else the brief umask() round trip.
mode_t currentUmask()
{
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned mask = 0;
        bool found = false;
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                found = true;
                break;
            }
        }
        std::fclose(f);
        if (found)
            return mode_t(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

int FileGetAttr(const QByteArray& path)
{
    Target t(path);
    if (const int rc = t.open(); rc < 0)
        return rc;
    if (const auto fat = t.fatGet())
        return *fat;

    int word = 0;
    if (!(t.st().st_mode & 0222))
        word |= attrReadOnly;
    if (S_ISDIR(t.st().st_mode))
        word |= attrDirectory;
    const Stored s = readStored(t);
    if (s.error < 0)
        return s.error;
    const int stored = storedWord(s);
    if (stored < 0)
        return stored;
    return word | (stored & kXattrBits);
}

int FileSetAttr(const QByteArray& path, quint16 attr)
{
    attr &= ~kNeverSet;
    Target t(path);
    if (const int rc = t.open(); rc < 0)
        return rc;
    if (const auto fat = t.fatGet())
        return *fat < 0 ? *fat : t.fatSet(attr);

    const Stored s = readStored(t);
    if (s.error < 0)
        return s.error;
    QByteArray value;
    if (s.present && !parseText(s.value)) {
        const auto blob = parseSamba(s.value);
        if (!blob)
            return -EINVAL; // a form we do not know is kept, not overwritten
        value = updatedSamba(s.value, *blob, attr);
    } else {
        value = textForm(attr);
    }

    const mode_t oldMode = t.st().st_mode & 07777;
    const bool readOnly = attr & attrReadOnly;
    mode_t newMode = oldMode;
    if (readOnly)
        newMode = readOnlyMode(oldMode, true, 0);
    else if (!(oldMode & 0222))
        newMode = readOnlyMode(oldMode, false, currentUmask());

    auto setMode = [&](mode_t mode) -> int {
        if (mode == oldMode || t.chmod(mode) == 0)
            return 0;
        return -errno;
    };
    // Nothing to write when the stored value already says it all.
    if (s.present && value == s.value)
        return setMode(newMode);

    bool written = false;
    auto writeValue = [&]() -> int {
        if (t.setXattr(value) == 0) {
            written = true;
            return 0;
        }
        const int err = errno;
        if ((err == ENOTSUP || err == EPERM) && !(attr & kXattrBits) && !s.present)
            return 0; // nothing to keep where the file system keeps no attributes
        return -err;
    };
    if (!readOnly) {
        // The value goes last: the owner may write it only while the file is writable.
        if (const int rc = setMode(newMode); rc < 0)
            return rc;
        if (const int rc = writeValue(); rc < 0) {
            if (newMode != oldMode)
                t.chmod(oldMode);
            return rc;
        }
        return 0;
    }
    // A file that is read-only already refuses the write even to its owner:
    // the owner's write bit is lent for it, and the mode put back whatever
    // the write gave.
    int rc = writeValue();
    bool lent = false;
    if (rc == -EACCES && !(oldMode & S_IWUSR) && t.chmod(oldMode | S_IWUSR) == 0) {
        lent = true;
        rc = writeValue();
    }
    if (rc == 0 && (lent || newMode != oldMode) && t.chmod(newMode) != 0)
        rc = -errno;
    if (rc < 0) {
        // A set that fails changes nothing: the old value goes back while the
        // file is still writable (only its owner may change the mode), then
        // the lent bit.
        if (written && s.present)
            t.setXattr(s.value);
        else if (written)
            t.removeXattr();
        if (lent)
            t.chmod(oldMode);
    }
    return rc;
}

bool FileExists(const QByteArray& path)
{
    Target t(path);
    if (t.open() < 0 || !S_ISREG(t.st().st_mode))
        return false;
    int word = 0;
    if (const auto fat = t.fatGet())
        word = *fat;
    else
        word = storedWord(readStored(t));
    // An attribute that cannot be read hides nothing.
    return word < 0 || !(word & (attrHidden | attrSystem));
}

qint64 DiskFree(const QByteArray& path)
{
    QByteArray dir = path.isEmpty() ? QByteArray(".") : path;
    struct stat st
    {
    };
    if (::stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        const qsizetype slash = dir.lastIndexOf('/');
        dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : dir.left(slash);
    }
    struct statvfs vfs
    {
    };
    if (::statvfs(dir.constData(), &vfs) != 0)
        return -1;
    const unsigned long unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    return qint64(vfs.f_bavail) * qint64(unit);
}

} // namespace dosfiles
