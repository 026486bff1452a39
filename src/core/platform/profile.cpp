#include "core/platform/profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <QString>

#include "core/platform/errors.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

/// Names match without regard to case: ASCII letters always, other letters
/// when both names are valid UTF-8.
bool sameName(const QByteArray& a, const QByteArray& b)
{
    if (std::equal(a.begin(), a.end(), b.begin(), b.end(),
                   [](char x, char y) { return asciiLower(x) == asciiLower(y); }))
        return true;
    const QString wide = QString::fromUtf8(a);
    const QString other = QString::fromUtf8(b);
    return wide.toUtf8() == a && other.toUtf8() == b &&
           wide.compare(other, Qt::CaseInsensitive) == 0;
}

/// One line of the file, by its place in the text.
struct Line
{
    enum Kind
    {
        Other,
        Section,
        Key
    };
    Kind kind = Other;
    qsizetype next = 0; ///< where the following line starts
    QByteArray name;    ///< the section or the key, without blanks around it
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
    bool broken = false; ///< ends in a line break
    bool blank = false;  ///< holds nothing but blanks
};

std::vector<Line> parse(const QByteArray& text)
{
    std::vector<Line> lines;
    qsizetype pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0; // an editor's byte-order mark
    bool inSection = false;
    while (pos < text.size()) {
        Line line;
        qsizetype end = text.indexOf('\n', pos);
        line.broken = end >= 0;
        if (end < 0)
            end = text.size();
        line.next = line.broken ? end + 1 : end;
        qsizetype first = pos;
        while (first < end && isBlank(text[first]))
            ++first;
        qsizetype last = end;
        while (last > first && isBlank(text[last - 1]))
            --last;
        line.blank = first == last;
        if (first < last && text[first] == '[') {
            const qsizetype close = text.indexOf(']', first);
            if (close >= 0 && close < last) {
                line.kind = Line::Section;
                line.name = text.mid(first + 1, close - first - 1).trimmed();
                inSection = true;
            }
        } else if (inSection) {
            const qsizetype equals = text.indexOf('=', first);
            if (equals >= 0 && equals < last) {
                line.kind = Line::Key;
                line.name = text.mid(first, equals - first).trimmed();
                line.valueBegin = equals + 1;
                while (line.valueBegin < last && isBlank(text[line.valueBegin]))
                    ++line.valueBegin;
                line.valueEnd = std::max(line.valueBegin, last);
            }
        }
        lines.push_back(std::move(line));
        pos = lines.back().next;
    }
    return lines;
}

/// Where a section and a key are in the parsed lines; -1 when missing.
struct Place
{
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype lastKey = -1; ///< the section's last key line
};

Place find(const std::vector<Line>& lines, const QByteArray& section, const QByteArray& key)
{
    Place place;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const Line& line = lines[size_t(i)];
        if (line.kind == Line::Section) {
            if (place.section >= 0)
                break; // only the first section of a name counts
            if (sameName(line.name, section))
                place.section = i;
        } else if (place.section >= 0 && line.kind == Line::Key) {
            place.lastKey = i;
            if (place.key < 0 && sameName(line.name, key))
                place.key = i;
        }
    }
    return place;
}

bool isQuoted(const QByteArray& value)
{
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front();
}

/// The value as it must stand in the file to read back the same: quoted
/// when reading would otherwise drop its outer blanks or quotes.
QByteArray stored(const QByteArray& value)
{
    if (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()) || isQuoted(value)))
        return '"' + value + '"';
    return value;
}

bool hasLineBreak(const QByteArray& text)
{
    return text.contains('\n') || text.contains('\r') || text.contains('\0');
}

bool validName(const QByteArray& name)
{
    return !name.isEmpty() && !hasLineBreak(name) && !isBlank(name.front()) &&
           !isBlank(name.back());
}

/// The file's bytes; nullopt when it does not exist. InOutError when it
/// exists but cannot be read.
std::optional<QByteArray> readFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw InOutError(errno);
    }
    QByteArray text;
    int error = 0;
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            text.append(buffer, n);
        }
    }
    ::close(fd);
    if (error != 0)
        throw InOutError(error);
    return text;
}

/// Gives the new file what the old one had: owner (when we may), extended
/// attributes (the DOS attributes among them) and access lists. Best effort:
/// the settings themselves matter more than these.
void copyMetadata(int from, int to, const struct stat& old)
{
    if (::geteuid() == 0)
        (void)::fchown(to, old.st_uid, old.st_gid);
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t got = ::flistxattr(from, names.data(), size_t(names.size()));
    for (qsizetype pos = 0; got > 0 && pos < got;) {
        const char* name = names.constData() + pos;
        pos += qsizetype(std::strlen(name)) + 1;
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        const ssize_t read = ::fgetxattr(from, name, value.data(), size_t(value.size()));
        if (read >= 0)
            (void)::fsetxattr(to, name, value.constData(), size_t(read), 0);
    }
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

[[noreturn]] void fail(int error)
{
    throw InOutError(error);
}

/// Replaces the file at path by contents: a new file beside it, written and
/// synced, renamed over the old one, then the directory synced. A kill at any
/// moment leaves the old file or the new one; a failure leaves the old one.
void replaceFile(QByteArray path, const QByteArray& contents, bool existed)
{
    struct stat link = {};
    if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // A linked settings file (kept elsewhere by the user) stays linked.
        char* target = ::realpath(path.constData(), nullptr);
        if (!target)
            fail(errno);
        path = target;
        ::free(target);
    }
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray directory = slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);

    Descriptor old;
    struct stat oldStatus = {};
    if (existed) {
        old.reset(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (old.get() < 0 || ::fstat(old.get(), &oldStatus) != 0)
            fail(errno);
        // A file without write permission is read-only, for its owner and
        // for root alike; renaming over it would bypass that.
        if ((oldStatus.st_mode & 0222) == 0)
            fail(EACCES);
        if (::access(path.constData(), W_OK) != 0)
            fail(errno);
    }

    Descriptor dir(::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        fail(errno);
    QByteArray temporary;
    Descriptor file;
    for (int attempt = 0; file.get() < 0; ++attempt) {
        temporary =
            '.' + name + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        file.reset(::openat(dir.get(), temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (file.get() < 0 && (errno != EEXIST || attempt > 100))
            fail(errno);
    }
    const auto abandon = [&](int error) {
        file.reset();
        ::unlinkat(dir.get(), temporary.constData(), 0);
        fail(error);
    };
    if (existed) {
        if (::fchmod(file.get(), oldStatus.st_mode & 07777) != 0)
            abandon(errno);
        copyMetadata(old.get(), file.get(), oldStatus);
    }
    for (qsizetype done = 0; done < contents.size();) {
        const ssize_t n =
            ::write(file.get(), contents.constData() + done, size_t(contents.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            abandon(n < 0 ? errno : EIO);
        done += n;
    }
    if (::fsync(file.get()) != 0)
        abandon(errno);
    if (::close(file.release()) != 0)
        abandon(errno);
    if (::renameat(dir.get(), temporary.constData(), dir.get(), name.constData()) != 0)
        abandon(errno);
    (void)::fsync(dir.get()); // the rename itself is done; this only hastens it to disk
}

} // namespace

TIniFile::TIniFile(const QByteArray& fileName) : m_fileName(fileName) {}

QByteArray TIniFile::path() const
{
    if (m_fileName.contains('/'))
        return m_fileName;
    const QByteArray directory = profile::GetWindowsDirectory();
    if (directory.isEmpty())
        return {};
    return directory.endsWith('/') ? directory + m_fileName : directory + '/' + m_fileName;
}

QByteArray TIniFile::ReadString(const QByteArray& section, const QByteArray& key,
                                const QByteArray& def) const
{
    const QByteArray file = path();
    if (file.isEmpty())
        return def;
    QByteArray text;
    try {
        text = readFile(file).value_or(QByteArray());
    } catch (const InOutError&) {
        return def; // a file that cannot be read holds no keys
    }
    const std::vector<Line> lines = parse(text);
    const Place place = find(lines, section, key);
    if (place.key < 0)
        return def;
    const Line& line = lines[size_t(place.key)];
    QByteArray value = text.mid(line.valueBegin, line.valueEnd - line.valueBegin);
    return isQuoted(value) ? value.mid(1, value.size() - 2) : value;
}

qint32 TIniFile::ReadInteger(const QByteArray& section, const QByteArray& key, qint32 def) const
{
    // A marker no file can hold tells a missing key from one that is present.
    static const QByteArray missing("\n");
    const QByteArray text = ReadString(section, key, missing);
    if (text == missing)
        return def;
    return profile::parseInteger(text).value_or(def);
}

void TIniFile::WriteString(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value)
{
    if (!validName(section) || section.contains(']') || !validName(key) || key.contains('=') ||
        key.startsWith('[') || hasLineBreak(value))
        fail(EINVAL);
    const QByteArray file = path();
    if (file.isEmpty())
        fail(ENOENT);
    const std::optional<QByteArray> old = readFile(file);
    const QByteArray text = old.value_or(QByteArray());

    const qsizetype firstBreak = text.indexOf('\n');
    const QByteArray eol = firstBreak > 0 && text[firstBreak - 1] == '\r' ? "\r\n" : "\n";
    const QByteArray entry = key + '=' + stored(value);
    const std::vector<Line> lines = parse(text);
    const Place place = find(lines, section, key);

    QByteArray updated;
    if (place.key >= 0) {
        const Line& line = lines[size_t(place.key)];
        // Only the value changes: the key's spelling and spacing stay.
        updated = text.left(line.valueBegin) + stored(value) + text.mid(line.valueEnd);
    } else if (place.section >= 0) {
        const Line& after = lines[size_t(place.lastKey >= 0 ? place.lastKey : place.section)];
        const QByteArray lead = after.broken ? QByteArray() : eol;
        updated = text.left(after.next) + lead + entry + eol + text.mid(after.next);
    } else {
        updated = text;
        if (!updated.isEmpty() && !updated.endsWith('\n'))
            updated += eol;
        if (!lines.empty() && !lines.back().blank)
            updated += eol; // a blank line between sections
        updated += '[' + section + ']' + eol + entry + eol;
    }
    replaceFile(file, updated, old.has_value());
}

void TIniFile::WriteInteger(const QByteArray& section, const QByteArray& key, qint32 value)
{
    WriteString(section, key, QByteArray::number(value));
}

namespace profile {

std::optional<qint32> parseInteger(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > qint64(INT_MAX) + 1)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        return std::nullopt;
    return qint32(value);
}

QByteArray GetWindowsDirectory()
{
    QByteArray directory = qgetenv("XDG_CONFIG_HOME");
    if (!directory.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/'))
            return {};
        directory = home + (home.endsWith('/') ? ".config" : "/.config");
    }
    while (directory.size() > 1 && directory.endsWith('/'))
        directory.chop(1);
    // Created as the desktop's configuration directories are: private to
    // the user.
    for (qsizetype slash = directory.indexOf('/', 1); slash != -1;
         slash = directory.indexOf('/', slash + 1))
        ::mkdir(directory.left(slash).constData(), 0700);
    ::mkdir(directory.constData(), 0700);
    struct stat status = {};
    if (::stat(directory.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    return directory;
}

} // namespace profile
