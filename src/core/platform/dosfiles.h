#pragma once

#include <QByteArray>
#include <QtGlobal>

/// DOS file services on POSIX. Paths are native bytes, byte-exact (no cut,
/// no character-set conversion); a relative path names a file in the current
/// directory.
namespace dosfiles {

constexpr quint16 attrReadOnly = 0x01;
constexpr quint16 attrHidden = 0x02;
constexpr quint16 attrSystem = 0x04;
constexpr quint16 attrVolumeID = 0x08;
constexpr quint16 attrDirectory = 0x10;
constexpr quint16 attrArchive = 0x20;
constexpr quint16 attrNormal = 0x00;

/// The attribute word of the file at path (0 or more), or a negative error
/// (minus errno) when it cannot be read.
int FileGetAttr(const QByteArray& path);

/// Replaces the file's attributes with attr: 0 on success, else a negative
/// error (minus errno; -ENOTSUP where the file system cannot keep a bit).
int FileSetAttr(const QByteArray& path, quint16 attr);

/// True for a regular file that has neither the hidden nor the system bit.
bool FileExists(const QByteArray& path);

/// Free bytes of the volume holding path, or -1 when it cannot be read.
qint64 DiskFree(const QByteArray& path);

} // namespace dosfiles
