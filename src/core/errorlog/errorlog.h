#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

class ErrorLogTable;

/// (Re)creates the table given by name ("Zelto_T1") in table's database and
/// reopens it. Needs 4096 free bytes (else an error box and False). A table
/// file in the way is moved aside, never destroyed. True when created and open.
bool CreateErrorLogTable(ErrorLogTable& table, const QString& tableName);

/// Appends one failure row for directory + fileName (directory ends in "/"):
/// source "StampPanel" marks a date/time failure, any other an attribute
/// failure. Written whole or not at all; True when written. Shows nothing.
bool LogFailure(ErrorLogTable& table, const QString& source, const QByteArray& directory,
                const QByteArray& fileName);

namespace errorlog {
/// Where CreateErrorLogTable reads the free bytes of the table's directory
/// (dosfiles::DiskFree unless replaced); tests replace it, an empty function
/// restores it.
using DiskFreeSource = std::function<qint64(const QByteArray& path)>;
void setDiskFreeSource(DiskFreeSource source);
} // namespace errorlog
