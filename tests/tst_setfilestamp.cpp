/*
 * Checks the step from a date and time to a file's modification time: packing into two DOS words,
 * turning the words back into local seconds, and stamping a file from two texts. The first two are
 * tested on values alone. The stamping tests build an entry in a temporary directory, call
 * SetFileStamp with its path in bytes, and read the times back with stat. Regional settings and
 * the clock are shared by the whole process, so they are set before each test and released after
 * it.
 */
#include <cerrno>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>

#include "childtest.h"
#include "cleanstate.h"
#include "core/fileops/setfilestamp.h"
#include "core/platform/clock.h"
#include "core/platform/regional.h"
#include "scriptedmessages.h"

namespace {

constexpr std::time_t kOldTime = 1000000000; // 2001-09-09, before every stamp here
// Differs from kOldTime, so a stamp that wrote the same time into both fields, or swapped them,
// would show up.
constexpr std::time_t kOldAccess = 1100000000;

/// A file with known access and modification times; its path in bytes.
QByteArray makeFile(const QTemporaryDir& dir, const QByteArray& name, mode_t mode = 0644)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    // Opened as 0600 whatever mode is asked for; the real mode is set through the open descriptor,
    // so neither the umask nor a mode of 0 gets in the way.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        return {};
    // futimens takes the access time first and the modification time second, each with zero
    // nanoseconds.
    struct timespec times[2] = {{kOldAccess, 0}, {kOldTime, 0}};
    ::futimens(fd, times);
    ::fchmod(fd, mode);
    ::close(fd);
    return path;
}

struct stat statOf(const QByteArray& path)
{
    // Zeroed first, so a failed stat yields time 0, which matches neither kOldTime nor kOldAccess.
    struct stat st
    {
    };
    ::stat(path.constData(), &st);
    return st;
}

// Uses the same local time zone as the stamps, so the expected seconds hold wherever the test
// runs.
std::time_t localSeconds(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

} // namespace

class TestSetFileStamp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        regional::setSettings(regional::Settings());
        // A fixed day keeps results that depend on the current date, such as the reading of a
        // short year, the same on every run.
        clk::setSource([] { return QDateTime(QDate(2026, 12, 21), QTime(10, 0)); });
    }
    void cleanup()
    {
        regional::setSettings(std::nullopt);
        clk::setSource({});
        verifyCleanState(m_messages);
    }

    void pack_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("dateWord");
        QTest::addColumn<int>("timeWord");
        QTest::newRow("first day") << QDate(1980, 1, 1) << QTime(0, 0, 0) << 0x0021 << 0x0000;
        // The date word is (2026-1980)<<9 | 12<<5 | 21 = 0x5C00 + 0x180 + 0x15 = 0x5D95. The time
        // word is 13<<11 | 5<<5 | 7/2 = 0x6800 + 0xA0 + 3 = 0x68A3; seconds are kept in twos, so 7
        // and 6 pack alike.
        QTest::newRow("odd second moves down")
            << QDate(2026, 12, 21) << QTime(13, 5, 7) << 0x5D95 << 0x68A3;
        QTest::newRow("even second") << QDate(2026, 12, 21) << QTime(13, 5, 6) << 0x5D95 << 0x68A3;
        // The date word has its top bit set (119<<9 = 0xEE00), so a signed 16-bit word would turn
        // negative and fail the comparison.
        QTest::newRow("last day") << QDate(2099, 12, 31) << QTime(23, 59, 59) << 0xEF9F << 0xBF7D;
        QTest::newRow("1979 is zero") << QDate(1979, 12, 31) << QTime(23, 59, 59) << 0 << 0;
        QTest::newRow("2100 is zero") << QDate(2100, 1, 1) << QTime(0, 0, 0) << 0 << 0;
        // Seven bits of year would reach 2107, yet the accepted range ends with 2099.
        QTest::newRow("2107 is zero too") << QDate(2107, 12, 31) << QTime(12, 0, 0) << 0 << 0;
    }
    void pack()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(int, dateWord);
        QFETCH(int, timeWord);
        const DosDateTime words = PackDosDateTime(date, time);
        QCOMPARE(int(words.date), dateWord);
        QCOMPARE(int(words.time), timeWord);
    }

    void wordsToLocalTime_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("expected");
        // Winter and summer dates together cover both UTC offsets where the local zone has
        // daylight saving time.
        QTest::newRow("winter") << QDate(2026, 12, 21) << QTime(13, 5, 7)
                                << QDateTime(QDate(2026, 12, 21), QTime(13, 5, 6));
        QTest::newRow("summer") << QDate(2026, 6, 1) << QTime(23, 59, 58)
                                << QDateTime(QDate(2026, 6, 1), QTime(23, 59, 58));
        // A date out of range packs to two zero words, whose month and day are 0; these must come
        // back as the first of January 1980 at midnight.
        QTest::newRow("zero words")
            << QDate(1979, 1, 1) << QTime(8, 0, 0) << QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0));
    }
    void wordsToLocalTime()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QDateTime, expected);
        QCOMPARE(qint64(DosDateTimeToTime(PackDosDateTime(date, time))),
                 expected.toSecsSinceEpoch());
    }

    void stamp_data()
    {
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QDateTime>("expected"); // invalid: the time stays
        QTest::newRow("odd second moves down")
            << "12/21/2026"
            << "1:05:07 PM" << true << QDateTime(QDate(2026, 12, 21), QTime(13, 5, 6));
        QTest::newRow("summer time")
            << "6/1/2026"
            << "11:00:00 PM" << true << QDateTime(QDate(2026, 6, 1), QTime(23, 0, 0));
        QTest::newRow("two-digit year")
            << "12/21/26"
            << "12:00:00 AM" << true << QDateTime(QDate(2026, 12, 21), QTime(0, 0));
        // With the clock in 2026, year 80 must become 1980 and not 2080, while 26 above becomes
        // 2026.
        QTest::newRow("two-digit year 80")
            << "3/4/80"
            << "0:00" << true << QDateTime(QDate(1980, 3, 4), QTime(0, 0));
        QTest::newRow("1979 cannot be stamped") << "12/31/1979"
                                                << "10:00" << false << QDateTime();
        QTest::newRow("2100 cannot be stamped") << "1/1/2100"
                                                << "10:00" << false << QDateTime();
        QTest::newRow("bad date") << "2/30/2026"
                                  << "10:00" << false << QDateTime();
        // An hour of 13 together with PM is refused, not read as 1 PM.
        QTest::newRow("bad time") << "12/21/2026"
                                  << "13:00 PM" << false << QDateTime();
        QTest::newRow("empty texts") << ""
                                     << "" << false << QDateTime();
    }
    void stamp()
    {
        QFETCH(QString, dateText);
        QFETCH(QString, timeText);
        QFETCH(bool, result);
        QFETCH(QDateTime, expected);
        QTemporaryDir dir;
        const QByteArray path = makeFile(dir, "file.txt");
        QCOMPARE(SetFileStamp(path, dateText, timeText), result);
        const struct stat st = statOf(path);
        // A refused text must leave the file as makeFile set it, so the old time is expected
        // whenever the row has no valid date.
        QCOMPARE(qint64(st.st_mtim.tv_sec),
                 expected.isValid() ? expected.toSecsSinceEpoch() : qint64(kOldTime));
        QCOMPARE(st.st_mtim.tv_nsec, 0L);
        // Holds for accepted and refused rows alike: stamping must carry the old access time over.
        QCOMPARE(qint64(st.st_atim.tv_sec), qint64(kOldAccess));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("create");
        QTest::newRow("read-only") << QByteArray("ro.txt") << 0444 << true;
        QTest::newRow("no bits at all") << QByteArray("none.txt") << 0 << true;
        // The mode column has no effect in rows that do not create a file.
        QTest::newRow("missing") << QByteArray("gone.txt") << 0644 << false;
        QTest::newRow("directory") << QByteArray("sub") << 0755 << false;
    }
    void failures()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, mode);
        QFETCH(bool, create);
        QTemporaryDir dir;
        const QByteArray path =
            create ? makeFile(dir, name, mode_t(mode)) : QFile::encodeName(dir.path()) + '/' + name;
        if (name == "sub")
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
        // As root, which may open any file for writing, and as a user, whom
        // the kernel refuses.
        if (childtest::runningAsRoot())
            QVERIFY(childtest::rerunUnprivileged());
        // Root could open the 0444 and 0 files for writing, so the refusal cannot rest on a
        // failing open alone.
        QVERIFY(!SetFileStamp(path, QStringLiteral("12/21/2026"), QStringLiteral("10:00")));
        if (create)
            QCOMPARE(qint64(statOf(path).st_mtim.tv_sec), qint64(kOldTime));
    }

    void nonFileIsNeverOpened()
    {
        // Opening a FIFO or a device has effects of its own (a terminal may
        // become the controlling one): such an entry fails without an open.
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path()) + "/pipe";
        QCOMPARE(::mkfifo(path.constData(), 0666), 0);
        // Non-blocking, so reading an empty event queue returns at once with EAGAIN instead of
        // hanging the test.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, path.constData(), IN_OPEN) >= 0);
        char events[512];

        QVERIFY(!SetFileStamp(path, QStringLiteral("12/21/2026"), QStringLiteral("10:00")));
        QCOMPARE(::read(watch, events, sizeof events), ssize_t(-1));
        QCOMPARE(errno, EAGAIN);

        // The watch does see an open.
        ::close(::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        // Proves that the silence above meant no open. O_RDWR lets the FIFO be opened on Linux
        // without waiting for a peer.
        QVERIFY(::read(watch, events, sizeof events) > 0);
        ::close(watch);
    }

    void nameStampedByItsBytes()
    {
        QTemporaryDir dir;
        // Going through QString could replace these bytes and lead to another name, so the path
        // stays a QByteArray all the way.
        const QByteArray name("caf\xe9 \xff.txt"); // not UTF-8
        const QByteArray path = makeFile(dir, name);
        QVERIFY(!path.isEmpty());
        QVERIFY(SetFileStamp(path, QStringLiteral("12/21/2026"), QStringLiteral("10:00:00 AM")));
        QCOMPARE(qint64(statOf(path).st_mtim.tv_sec),
                 qint64(localSeconds(QDate(2026, 12, 21), QTime(10, 0))));
        ::unlink(path.constData()); // QTemporaryDir cannot remove a name it cannot decode
    }

private:
    ScriptedMessages m_messages;
};

QTEST_GUILESS_MAIN(TestSetFileStamp)
#include "tst_setfilestamp.moc"
