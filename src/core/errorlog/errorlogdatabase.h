#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class ErrorLogTable;

/// The "Error_Log" database: the directory that holds the table file, which
/// is the working directory at start-up.
class ErrorLogDatabase final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ErrorLogDatabase)

public:
    /// Connects at once (as the main window loads) on directory.
    explicit ErrorLogDatabase(const QString& directory, QObject* parent = nullptr);
    /// The same for a directory given as native bytes, which need not be
    /// valid in any encoding; "." is the working directory, reached however
    /// long its path is.
    explicit ErrorLogDatabase(const QByteArray& directory, QObject* parent = nullptr);
    ~ErrorLogDatabase() override;

    QString DatabaseName() const { return QStringLiteral("Error_Log"); }
    /// The directory as given, native bytes.
    QByteArray directory() const { return m_directory; }

    /// No effect when connected; DatabaseError when it cannot connect. The
    /// directory is held open while connected, so its files are reached
    /// whatever bytes its path holds.
    void Open();
    /// Closes every data set of the database, then the connection.
    void Close();
    void CloseDataSets();
    bool Connected() const { return m_connected; }

    /// The Qt Sql connection name, unique per object.
    QString connectionName() const { return m_connectionName; }
    /// The held directory as a path this process can use whatever the
    /// length of its own path ("/proc/self/fd/N"); only while connected.
    QByteArray reachablePath() const { return m_reachedAs; }

private:
    friend class ErrorLogTable;
    /// The held directory; -1 while not connected.
    int directoryFd() const { return m_directoryFd; }
    /// The name by which Qt Sql opens fileName of the directory through
    /// SQLite; only while connected.
    QString pathOf(const QByteArray& fileName) const;
    /// directory/fileName, for messages.
    QString shownPath(const QByteArray& fileName) const;

    QByteArray m_directory;
    int m_directoryFd = -1;
    QByteArray m_reachedAs; ///< the held directory as a path: "/proc/self/fd/N"
    QString m_connectionName;
    bool m_connected = false;
    QList<ErrorLogTable*> m_dataSets;
};
