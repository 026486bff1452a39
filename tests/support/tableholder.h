#pragma once

#include <sys/types.h>

#include <QByteArray>

/// Another program holding the error log: a child process that opens the
/// table file, takes SQLite's exclusive lock (BEGIN EXCLUSIVE) and adds one
/// row, until release() lets it commit.
class TableHolder final
{
public:
    explicit TableHolder(const QByteArray& path);
    ~TableHolder();
    TableHolder(const TableHolder&) = delete;
    TableHolder& operator=(const TableHolder&) = delete;

    /// Whether the child holds the lock now.
    bool held() const { return m_held; }
    /// Lets the child commit; true when its commit succeeded.
    bool release();

private:
    pid_t m_child = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    bool m_held = false;
};
