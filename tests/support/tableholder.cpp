/*
 * Forks a child that keeps a SQLite transaction open, with two pipes holding the processes in
 * step. The child reports in one byte whether it got the lock, then waits for a byte before
 * committing. The constructor waits for the report; release() sends the second byte and reads the
 * outcome from the exit status.
 */
#include "tableholder.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

TableHolder::TableHolder(const QByteArray& path)
{
    int down[2];
    int up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0)
        return;
    m_child = ::fork();
    if (m_child == 0) {
        ::close(down[1]);
        ::close(up[0]);
        sqlite3* db = nullptr;
        char ok = 0;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db,
                         "BEGIN EXCLUSIVE; INSERT INTO ZELTO_T1 VALUES ('/held/by/another.txt',"
                         "'2026-12-21','12:00:00.000',0,1,0,0,0,0,0,0,1,0)",
                         nullptr, nullptr, nullptr) == SQLITE_OK)
            ok = 1;
        (void)!::write(up[1], &ok, 1);
        // The wait also ends if the parent dies, because the child closed its own copy of the
        // write end.
        char go = 0;
        (void)!::read(down[0], &go, 1);
        const bool committed =
            ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        ::_exit(committed ? 0 : 1);
    }
    ::close(down[0]);
    ::close(up[1]);
    m_toChild = down[1];
    m_fromChild = up[0];
    char ok = 0;
    // With the parent's copy of the write end closed, a child that dies before reporting yields 0
    // bytes here instead of blocking.
    m_held = m_child > 0 && ::read(m_fromChild, &ok, 1) == 1 && ok == 1;
}

TableHolder::~TableHolder()
{
    release();
}

bool TableHolder::release()
{
    if (m_child <= 0)
        return false;
    const char go = 1;
    (void)!::write(m_toChild, &go, 1);
    ::close(m_toChild);
    ::close(m_fromChild);
    int status = 0;
    const bool done = ::waitpid(m_child, &status, 0) == m_child;
    // A second release(), or the destructor after one, then returns early without touching the
    // closed pipes.
    m_child = -1;
    return done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
