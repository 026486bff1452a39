#pragma once

// Where the error-log table's file lies in its directory, and moving files in
// the way of a new one aside. The directory is reached by a held descriptor,
// so its path may hold any bytes.

#include <optional>

#include <QByteArray>
#include <QString>

namespace errorlog {

/// Whether the directory holds an entry of that name (a dangling link counts).
bool entryExists(int dirFd, const QByteArray& name);
/// Whether the name is a regular file, or a link to one.
bool isRegularFile(int dirFd, const QByteArray& name);

/// Whether the name is a directory, or a link to one.
bool isDirectory(int dirFd, const QByteArray& name);

/// The entry that holds the table file wanted: wanted itself when present,
/// else tryFirst (the name found before) when it is still there and matches,
/// else the first entry that is no directory and whose name matches wanted
/// whatever the letter case (one read of the directory), else wanted.
QByteArray findTableFile(int dirFd, const QString& wanted, const QByteArray& tryFirst = {});

/// An entry that could not be moved aside.
struct Blocked
{
    QByteArray name;
    bool journal = false;
};

/// Moves every entry in the way of the table file wanted (its name in any
/// letter case, and their journals) aside as "<name>.damaged-<when>", never
/// deleting one: its rows stay readable there. A journal goes first and
/// keeps its place beside its file, so it can never be taken for a new
/// file's journal. Returns the first entry that could not be moved.
std::optional<Blocked> moveAside(int dirFd, const QString& wanted);

/// The first entry in the way of the table file wanted (its name in any
/// letter case, or their journals) that another program holds a lock on.
std::optional<QByteArray> fileInUse(int dirFd, const QString& wanted);

/// The suffix of a table file's rollback journal.
inline constexpr char kJournalSuffix[] = "-journal";

} // namespace errorlog
