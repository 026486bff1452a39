/*
 * Holds a directory open by descriptor and gives its tables a path that leads through it. Open
 * sets the descriptor, the path and the connected flag together, after the last check that can
 * throw. Close closes the tables first, because their files are reached through the descriptor,
 * and then resets all three. No SQL connection is made here.
 */
#include "core/errorlog/errorlogdatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSqlDatabase>

#include "core/errorlog/errorlogtable.h"
#include "core/errorlog/heldvfs.h"
#include "core/errorlog/tableschema.h"
#include "core/platform/errors.h"

ErrorLogDatabase::ErrorLogDatabase(const QString& directory, QObject* parent)
    : ErrorLogDatabase(QFile::encodeName(directory), parent)
{
}

ErrorLogDatabase::ErrorLogDatabase(const QByteArray& directory, QObject* parent)
    : QObject(parent), m_directory(directory),
      m_connectionName(QStringLiteral("Error_Log-%1").arg(errorlog::nextConnectionSerial()))
{
    Open();
}

ErrorLogDatabase::~ErrorLogDatabase()
{
    Close();
    // A table may outlive its database. With the pointer cleared, its destructor does not reach
    // into the destroyed list.
    for (ErrorLogTable* t : std::as_const(m_dataSets))
        t->m_database = nullptr;
}

void ErrorLogDatabase::Open()
{
    if (m_connected)
        return;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw DatabaseError(QStringLiteral("The SQLite driver is not available."));
    const QString shown = QFile::decodeName(m_directory);
    // O_DIRECTORY refuses a plain file, and O_CLOEXEC keeps the descriptor out of programs started
    // later.
    const int fd = m_directory.isEmpty()
                       ? -1
                       : ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw DatabaseError(QStringLiteral("Database directory %1 not found.").arg(shown));
    // SQLite and Qt take file names as text: the table file is opened through
    // the held directory, and SQLite puts its journal beside it the same way.
    QByteArray reachedAs = "/proc/self/fd/" + QByteArray::number(fd);
    struct stat held = {};
    struct stat named = {};
    // Device and inode must both match, which proves that the /proc path leads to the directory
    // just opened.
    const bool viaFd = ::fstat(fd, &held) == 0 && ::stat(reachedAs.constData(), &named) == 0 &&
                       held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    if (!viaFd) {
        // Without /proc only a name that is valid text can be handed on.
        if (QFile::encodeName(shown) != m_directory) {
            ::close(fd);
            throw DatabaseError(
                QStringLiteral("Database directory %1 cannot be reached by name.").arg(shown));
        }
        reachedAs = m_directory;
    }
    m_directoryFd = fd;
    m_reachedAs = reachedAs;
    m_connected = true;
}

void ErrorLogDatabase::Close()
{
    CloseDataSets();
    m_connected = false;
    if (m_directoryFd >= 0)
        ::close(m_directoryFd);
    // With -1 stored, a second Close does not close a descriptor number that may by then belong to
    // something else.
    m_directoryFd = -1;
    m_reachedAs.clear();
}

QString ErrorLogDatabase::pathOf(const QByteArray& fileName) const
{
    return errorlog::sqliteName(m_reachedAs + '/' + fileName);
}

QString ErrorLogDatabase::shownPath(const QByteArray& fileName) const
{
    return QFile::decodeName(m_directory + '/' + fileName);
}

void ErrorLogDatabase::CloseDataSets()
{
    for (ErrorLogTable* t : std::as_const(m_dataSets))
        t->Close();
}
