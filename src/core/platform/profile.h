#pragma once

#include <optional>

#include <QByteArray>

/// A private-profile (INI) file: "[section]" lines, each followed by its
/// "key=value" lines. Sections and keys are found without regard to case,
/// blanks around names and values do not count, and every other line
/// (comments, unknown sections, odd spacing) is kept as it stands. Values
/// are bytes, kept byte-exact, whatever their encoding or length.
///
/// Every call reads the file afresh; every write replaces the whole file
/// atomically (a temporary file beside it, synced, then renamed over it), so
/// the file on disk is always either the old one or the new one.
class TIniFile final
{
public:
    /// Records the name; touches no disk. A name without "/" names the file
    /// of that name in the Windows directory.
    explicit TIniFile(const QByteArray& fileName);

    /// The name as given.
    QByteArray FileName() const { return m_fileName; }

    /// The key's value, or def when the section or the key is missing (a
    /// key present with an empty value gives the empty text). A value
    /// enclosed in a pair of double or single quotes is read without them.
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& def) const;
    /// The value as a whole number (see parseInteger), or def when the key
    /// is missing or its value is no such number.
    qint32 ReadInteger(const QByteArray& section, const QByteArray& key, qint32 def) const;

    /// Creates the file, the section and the key as needed. InOutError when
    /// the file cannot be read or replaced (a read-only file or directory, a
    /// full disk, a line break in a name or value); the file then stays as
    /// it was.
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    /// Writes the value's decimal text.
    void WriteInteger(const QByteArray& section, const QByteArray& key, qint32 value);

    /// The file's full name: FileName() itself, or the Windows directory
    /// and the name when it has no "/". Empty when there is no Windows
    /// directory.
    QByteArray path() const;

private:
    QByteArray m_fileName;
};

namespace profile {

/// A whole number as private-profile files hold it: leading blanks, an
/// optional sign, then decimal digits, or hexadecimal digits after "0x"
/// (any case) or "$"; nothing may follow, and the value must fit 32 bits.
std::optional<qint32> parseInteger(const QByteArray& text);

/// The user's configuration directory, which stands for the Windows
/// directory: $XDG_CONFIG_HOME when set and absolute, else $HOME/.config,
/// created when missing. Native bytes, ending in "/" only at "/"; empty when
/// neither variable gives an absolute directory or it cannot be created.
QByteArray GetWindowsDirectory();

} // namespace profile
