/*
 * Starts the running test executable again for one test function, waits for it and turns its exit
 * into a bool. A marker variable in the child's environment is what inChild() looks for, so the
 * shared test body can take another path there. A body that calls rerunCurrentTest() without
 * unprivileged must check inChild() first, or each child would start another.
 */
#include "childtest.h"

#include <grp.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace childtest {
namespace {

constexpr char kChildVariable[] = "ORVANTA_TEST_CHILD";
constexpr uid_t kUnprivilegedUid = 65534;
constexpr gid_t kUnprivilegedGid = 65534;
/// The exit status of a child that could not give up root.
constexpr int kDropFailed = 125;

bool isLocaleVariable(const QString& name)
{
    return name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
           name.startsWith(QLatin1String("LC_"));
}

} // namespace

bool inChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

bool rerunCurrentTest(const Options& options)
{
    if (options.unprivileged && !runningAsRoot()) {
        qWarning("childtest: only root can start an unprivileged child");
        return false;
    }

    // Qt Test selects a single data row as function:tag, so function opens with row empty gives
    // "opens:empty". Without a tag the function name stands alone.
    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        testCase += QLatin1Char(':') + QString::fromUtf8(tag);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (options.clearLocale) {
        // keys() returns a list of its own, so env can lose entries during the loop.
        for (const QString& name : env.keys()) {
            if (isLocaleVariable(name))
                env.remove(name);
        }
    }
    // Inserted after the purge, so a locale variable asked for here survives clearLocale.
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
        env.insert(it.key(), it.value());
    // Set after the caller's variables, so none of them can replace the marker.
    env.insert(QLatin1String(kChildVariable), QStringLiteral("1"));

    QTemporaryDir home;
    QProcess child;
    if (options.unprivileged) {
        // QTemporaryDir gives access to its owner alone, here root, so the directory must change
        // hands before the child can use it.
        if (!home.isValid() || ::chown(QFile::encodeName(home.path()).constData(), kUnprivilegedUid,
                                       kUnprivilegedGid) != 0) {
            qWarning("childtest: cannot make a directory for the unprivileged user");
            return false;
        }
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("TMPDIR"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        child.setWorkingDirectory(home.path());
        // The order matters: groups and gid change while the process is still root, because
        // setuid() gives up the right to change them. The final setuid(0) has to fail; if it
        // succeeded, root could be regained, and the child exits with kDropFailed before exec.
        child.setChildProcessModifier([] {
            // Between fork and exec: async-signal-safe calls only.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedGid) != 0 ||
                ::setuid(kUnprivilegedUid) != 0 || ::setuid(0) == 0)
                ::_exit(kDropFailed);
        });
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {testCase});
    if (!child.waitForStarted(30000)) {
        qWarning("childtest: cannot start %s: %s", qPrintable(child.program()),
                 qPrintable(child.errorString()));
        return false;
    }
    child.waitForFinished(-1);
    const QByteArray output = child.readAll();
    // A crashed child has no meaningful exit code, so a normal exit is required as well as code 0.
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passed) {
        if (child.exitCode() == kDropFailed)
            qWarning("childtest: the child could not give up root");
        qWarning("childtest: %s in a child process:\n%s", qPrintable(testCase), output.constData());
    }
    return passed;
}

bool rerunUnprivileged()
{
    Options options;
    options.unprivileged = true;
    return rerunCurrentTest(options);
}

} // namespace childtest
