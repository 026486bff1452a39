#pragma once

#include <optional>

#include <sys/types.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTemporaryDir>

/// A temporary directory for file tests: creates files with chosen names
/// (any bytes but '/' and NUL), contents, modification times, modes and DOS
/// attributes, and hands back their full paths as native bytes:
///   dir.create("a.txt", TestDir::File().withMode(0444).withDosAttr(0x20))
class TestDir
{
public:
    struct File
    {
        QByteArray contents;
        std::optional<QDateTime> mtime; ///< modification time (access time untouched)
        std::optional<mode_t> mode;     ///< permission bits, chmod'ed after writing
        /// DOS attributes stored as the program reads them: the read-only bit
        /// clears the write bits, the rest goes to user.DOSATTRIB as "0x%x".
        std::optional<quint16> dosAttr;
        bool immutable = false; ///< chattr +i (root only); cleared again on destruction

        File& withContents(const QByteArray& c)
        {
            contents = c;
            return *this;
        }
        File& withMtime(const QDateTime& t)
        {
            mtime = t;
            return *this;
        }
        File& withMode(mode_t m)
        {
            mode = m;
            return *this;
        }
        File& withDosAttr(quint16 a)
        {
            dosAttr = a;
            return *this;
        }
        File& withImmutable()
        {
            immutable = true;
            return *this;
        }
    };

    TestDir();
    ~TestDir();
    Q_DISABLE_COPY_MOVE(TestDir)

    bool isValid() const { return m_dir.isValid(); }
    /// The directory, without a trailing "/".
    QByteArray path() const { return m_path; }
    /// path() + "/" + name; nothing is created.
    QByteArray filePath(const QByteArray& name) const { return m_path + '/' + name; }

    /// Creates (or overwrites) the file; fails the running test and returns
    /// an empty path when a step fails.
    QByteArray create(const QByteArray& name, const File& file);
    QByteArray create(const QByteArray& name);
    /// Creates a subdirectory (mode 0755 less the umask).
    QByteArray mkdir(const QByteArray& name);

    /// The raw user.DOSATTRIB value, or nullopt when the file has none.
    static std::optional<QByteArray> dosAttrib(const QByteArray& path);
    /// The permission bits of path (07777), or -1.
    static int mode(const QByteArray& path);
    /// Sets or clears the immutable flag; false where not permitted.
    static bool setImmutable(const QByteArray& path, bool on);

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    QList<QByteArray> m_immutable;
};
