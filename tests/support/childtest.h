#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

/// Runs the test function that is running (with its data row) again in a
/// child process of the same test executable, where the outcome depends on
/// what a process cannot change about itself: its user, or the environment
/// it was started with. The child runs the same body; inChild() tells it
/// apart.
namespace childtest {

struct Options
{
    /// Variables set in the child, after every LANG, LANGUAGE and LC_* of
    /// the parent has been dropped when clearLocale is true.
    QMap<QString, QString> environment;
    bool clearLocale = false;
    /// The child runs as an unprivileged user (uid and gid 65534), with its
    /// working directory, HOME, TMPDIR and XDG_CONFIG_HOME in a fresh
    /// directory that this user owns. Only root can ask for it.
    bool unprivileged = false;
};

/// True inside a child started by rerunCurrentTest().
bool inChild();
/// True when this process runs as root.
bool runningAsRoot();

/// Runs the current test function and data row in a child as options say;
/// true when the child passed. On failure the child's output goes to the
/// test log, so the child's own failure message shows.
bool rerunCurrentTest(const Options& options);
/// rerunCurrentTest() as the unprivileged user, in a directory of its own.
bool rerunUnprivileged();

} // namespace childtest

/// As root, runs the rest of the test function in a child process as an
/// unprivileged user in a directory of its own, and ends the function here
/// with the child's result; as any other user the function simply goes on.
/// CI runs as root, where every permission check passes: a test whose
/// outcome depends on permissions starts with this.
#define RUN_UNPRIVILEGED()                                                                         \
    do {                                                                                           \
        if (childtest::runningAsRoot()) {                                                          \
            QVERIFY2(childtest::rerunUnprivileged(),                                               \
                     "failed as an unprivileged user (child output above)");                       \
            return;                                                                                \
        }                                                                                          \
    } while (false)
