/*
 * Checks the DOS attribute functions, FileExists, DiskFree and the shared directory reads against
 * real files in a temporary directory. Most tests run once for each row of a matching data
 * function: they prepare a file's mode and its raw user.DOSATTRIB value, call the function, then
 * compare the result, the mode and the stored bytes. The read-only bit comes from the mode's write
 * bits, and hidden, system and archive from the stored value, so a set may touch two places, and
 * the failure tests check that neither is left half changed. Some tests need an unprivileged user,
 * others root, a ramfs or a FAT volume, and skip when they can't have it.
 */
#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include "childtest.h"
#include "cleanstate.h"
#include "core/platform/dosfiles.h"
#include "core/platform/paths.h"
#include "scriptedmessages.h"
#include "testdir.h"

using namespace dosfiles;

namespace {

// Not valid UTF-8 on purpose: names must reach the file system byte for byte.
const QByteArray kName("f\xe9\xff name.txt");

// Appends the low bytes of v, lowest first, whatever the byte order of the machine: 0x1234 in 2
// bytes becomes 34 12. Higher bits that don't fit are dropped silently, and bytes must not exceed
// 8, or the shift would go past the width of v.
void putLE(QByteArray& b, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

/// A value as Samba writes it in its binary forms 1 to 5.
QByteArray sambaBlob(int version, quint32 attrib, quint64 createTime)
{
    // Tests use the result both as the value to store and as the exact bytes expected after a set,
    // so the same arguments must give the same bytes and only attrib may differ between the two.
    QByteArray b;
    // Only forms 1 to 3 begin with the hex text. Its length depends on attrib, "0x2" against
    // "0x20", and that can move the binary part behind it.
    if (version <= 3)
        b = "0x" + QByteArray::number(attrib, 16);
    // The NUL is written even without text, so forms 4 and 5 begin with two zero bytes: one from
    // here, one from the padding to an even size.
    b.append('\0');
    if (b.size() % 2)
        b.append('\0');
    // The version goes in twice, and the padding after it counts from the start of the value. In
    // form 3, "0x2" takes 4 bytes with its NUL, and the versions bring it to 8, with no padding.
    // "0x20" takes 6 with NUL and pad, then 10, then 12 after padding, so the rest sits 4 bytes
    // further on.
    putLE(b, quint64(version), 2);
    putLE(b, quint64(version), 2);
    while (b.size() % 4)
        b.append('\0');
    // Only forms 3 to 5 carry this mask. Forms 1 and 2 are written without it.
    const quint32 valid = 0x1 | 0x10; // attrib, create time
    switch (version) {
    case 1:
        putLE(b, attrib, 4);
        putLE(b, 0, 4);    // ea_size
        putLE(b, 1234, 8); // size
        putLE(b, 4096, 8); // alloc_size
        // The times in a form differ from one another by a small offset, so a rewrite that mixed
        // up two of them would fail the byte comparison.
        putLE(b, createTime, 8);
        putLE(b, createTime + 1, 8); // change_time
        break;
    case 2:
        putLE(b, 0, 4); // flags
        putLE(b, attrib, 4);
        putLE(b, 0, 4);
        putLE(b, 1234, 8);
        putLE(b, 4096, 8);
        putLE(b, createTime, 8);
        putLE(b, createTime + 1, 8);
        putLE(b, createTime + 2, 8); // write_time
        putLE(b, 1, 4);              // name, an empty string
        putLE(b, 0, 4);
        putLE(b, 1, 4);
        b.append('\0');
        break;
    case 3:
        putLE(b, valid, 4);
        putLE(b, attrib, 4);
        putLE(b, 0, 4);
        putLE(b, 1234, 8);
        putLE(b, 4096, 8);
        putLE(b, createTime, 8);
        putLE(b, createTime + 1, 8);
        break;
    case 4:
        putLE(b, valid, 4);
        putLE(b, attrib, 4);
        // In this form itime stands before the create time, so the create time doesn't directly
        // follow the attributes as it does in form 5.
        putLE(b, createTime + 5, 8); // itime
        putLE(b, createTime, 8);
        break;
    case 5:
        putLE(b, valid, 4);
        putLE(b, attrib, 4);
        putLE(b, createTime, 8);
        break;
    }
    return b;
}

bool setRaw(const QByteArray& path, const QByteArray& value)
{
    // Flags of 0 let the call create the value or replace one that is there. User attributes need
    // write permission on the file, so callers store the value first and take the write bits away
    // afterwards.
    return ::setxattr(path.constData(), "user.DOSATTRIB", value.constData(), size_t(value.size()),
                      0) == 0;
}

/// A mounted FAT directory: ORVANTA_FAT_DIR, else the first vfat, msdos or
/// exfat mount that takes a new file.
QByteArray fatDirectory()
{
    // A directory named here wins over the mount table and is used as given, without a check that
    // it is FAT.
    const QByteArray env = qgetenv("ORVANTA_FAT_DIR");
    if (!env.isEmpty())
        return env;
    QFile mounts(QStringLiteral("/proc/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    while (!mounts.atEnd()) {
        const QList<QByteArray> fields = mounts.readLine().split(' ');
        if (fields.size() < 4 ||
            !(fields[2] == "vfat" || fields[2] == "msdos" || fields[2] == "exfat"))
            continue;
        // The options are compared as whole entries, so "rw" inside a longer option doesn't count.
        // The mount table writes a space in a path as \040, which has to be turned back before the
        // path can be opened.
        if (fields[3].split(',').contains("rw"))
            return QByteArray(fields[1]).replace("\\040", " ");
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name plus
// _data, if there is one. A renamed test must therefore take its data function along.
class TestDosFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each row, also after a failed one, so what a row leaves behind is
    // reported against that row.
    void cleanup() { verifyCleanState(m_messages); }

    void setThenRead_data();
    void setThenRead();
    void read_data();
    void read();
    void failedSetChangesNothing_data();
    void failedSetChangesNothing();
    void sambaFormKeepsItsData_data();
    void sambaFormKeepsItsData();
    void sambaFormThatCannotGrowIsKept_data();
    void sambaFormThatCannotGrowIsKept();
    void unknownValueIsKept();
    void directory();
    void missingFile();
    void noExtendedAttributes();
    void fatVolume();
    void fileExists_data();
    void fileExists();
    void diskFree();
    void sharedReadsGiveWhatEachReadGives_data();
    void sharedReadsGiveWhatEachReadGives();

private:
    // One instance lives as long as the test object, so what it holds carries over from one test
    // to the next.
    ScriptedMessages m_messages;
};

void TestDosFiles::setThenRead_data()
{
    // An empty startStored means that no value is stored before the set. The word asked for and
    // the word read back have separate columns because bits can be dropped on the way.
    QTest::addColumn<int>("startMode");
    QTest::addColumn<std::optional<QByteArray>>("startStored");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("wordRead");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<QByteArray>("stored");

    using V = std::optional<QByteArray>;
    QTest::newRow("normal") << 0644 << V() << 022 << 0x00 << 0x00 << 0644 << QByteArray("0x0");
    QTest::newRow("archive") << 0644 << V() << 022 << 0x20 << 0x20 << 0644 << QByteArray("0x20");
    QTest::newRow("hidden system")
        << 0644 << V() << 022 << 0x06 << 0x06 << 0644 << QByteArray("0x6");
    QTest::newRow("hidden archive")
        << 0600 << V() << 022 << 0x22 << 0x22 << 0600 << QByteArray("0x22");
    QTest::newRow("read-only clears every write bit")
        << 0666 << V() << 022 << 0x01 << 0x01 << 0444 << QByteArray("0x1");
    QTest::newRow("read-only archive")
        << 0764 << V() << 022 << 0x21 << 0x21 << 0544 << QByteArray("0x21");
    // The owner gets write back, and group and others get it where they can read, less the umask:
    // with 022 only 0200 is added, so 0444 becomes 0644. In the next row, 0440 with umask 002
    // gains 0220 and becomes 0660.
    QTest::newRow("clearing read-only gives the owner write")
        << 0444 << V() << 022 << 0x20 << 0x20 << 0644 << QByteArray("0x20");
    QTest::newRow("clearing read-only follows group read, less the umask")
        << 0440 << V() << 002 << 0x00 << 0x00 << 0660 << QByteArray("0x0");
    // The umask limits only the write bits that are added. It doesn't take away the read bits for
    // group and others, so the result is 0644 and not 0600.
    QTest::newRow("clearing read-only, umask 077")
        << 0444 << V() << 077 << 0x00 << 0x00 << 0644 << QByteArray("0x0");
    QTest::newRow("writable file stays as it is")
        << 0604 << V() << 022 << 0x02 << 0x02 << 0604 << QByteArray("0x2");
    // 0x3f loses 0x08 and 0x10, which leaves 0x27. Its read-only bit also takes the mode from 0644
    // to 0444.
    QTest::newRow("volume and directory bits never set")
        << 0644 << V() << 022 << 0x3f << 0x27 << 0444 << QByteArray("0x27");
    // A read-only file refuses a new value even to its owner.
    QTest::newRow("read-only kept, nothing stored yet")
        << 0444 << V() << 022 << 0x01 << 0x01 << 0444 << QByteArray("0x1");
    QTest::newRow("read-only kept, archive added")
        << 0444 << V("0x1") << 022 << 0x21 << 0x21 << 0444 << QByteArray("0x21");
    QTest::newRow("read-only system made read-only hidden")
        << 0555 << V("0x5") << 022 << 0x03 << 0x03 << 0555 << QByteArray("0x3");
    QTest::newRow("read-only hidden kept as stored")
        << 0444 << V("0x3") << 022 << 0x03 << 0x03 << 0444 << QByteArray("0x3");
    // The owner's class decides for the owner, so in mode 0464 the owner can't write although the
    // group can. The set must still store the value and end without any write bit.
    QTest::newRow("only the group may write: made read-only")
        << 0464 << V() << 022 << 0x21 << 0x21 << 0444 << QByteArray("0x21");
    QTest::newRow("read-only Samba form keeps its data")
        << 0444 << V(sambaBlob(3, 0x21, 77)) << 022 << 0x03 << 0x03 << 0444
        << sambaBlob(3, 0x03, 77);
}

void TestDosFiles::setThenRead()
{
    // The owner's rights, not root's, decide what a file takes.
    RUN_UNPRIVILEGED();
    QFETCH(int, startMode);
    QFETCH(std::optional<QByteArray>, startStored);
    QFETCH(int, mask);
    QFETCH(int, word);
    QFETCH(int, wordRead);
    QFETCH(int, modeAfter);
    QFETCH(QByteArray, stored);

    // The order matters: the value is stored while the new file is still writable, then chmod sets
    // the exact start mode, which the umask doesn't affect.
    TestDir dir;
    const QByteArray path = dir.create(kName);
    if (startStored)
        QVERIFY(setRaw(path, *startStored));
    QCOMPARE(::chmod(path.constData(), mode_t(startMode)), 0);
    // The umask belongs to the whole process. The result is kept in rc and compared only after the
    // old mask is back, because a failing QCOMPARE returns at once and would leave the row's mask
    // in force.
    const mode_t oldMask = ::umask(mode_t(mask));
    const int rc = FileSetAttr(path, quint16(word));
    ::umask(oldMask);
    QCOMPARE(rc, 0);
    QCOMPARE(FileGetAttr(path), wordRead);
    QCOMPARE(TestDir::mode(path), modeAfter);
    QCOMPARE(TestDir::dosAttrib(path), std::optional<QByteArray>(stored));
}

void TestDosFiles::read_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<std::optional<QByteArray>>("stored");
    QTest::addColumn<int>("word");

    using V = std::optional<QByteArray>;
    QTest::newRow("no attribute: no hidden, system or archive") << 0644 << V() << 0x00;
    QTest::newRow("no write bit reads read-only, also for root") << 0555 << V() << 0x01;
    // Mode 0420 gives write to the group alone, and that is enough for the file not to read as
    // read-only.
    QTest::newRow("any write bit: not read-only") << (0400 | 0020) << V() << 0x00;
    QTest::newRow("text") << 0644 << V("0x22") << 0x22;
    // The length is passed so that the closing NUL becomes part of the value. Without it the array
    // would end before the NUL and repeat the row above.
    QTest::newRow("text with NUL") << 0644 << V(QByteArray("0x22\0", 5)) << 0x22;
    // 0x2A contains 0x08, which is dropped, so the word is 0x22. The prefix and digits are
    // accepted in upper case.
    QTest::newRow("text upper case") << 0644 << V("0X2A") << 0x22;
    QTest::newRow("text read-only bit does not override the mode") << 0644 << V("0x21") << 0x20;
    QTest::newRow("text directory bit ignored on a file") << 0644 << V("0x16") << 0x06;
    QTest::newRow("empty value") << 0644 << V("") << 0x00;
    // The stored 0x26 has no read-only bit. Mode 0444 adds it, so each form must read 0x27.
    for (int version = 1; version <= 5; ++version)
        QTest::addRow("samba binary v%d", version)
            << 0444 << V(sambaBlob(version, 0x26, 0x01d06709b35ebc00ull)) << 0x27;
    // The form itself takes 52 bytes, so the value is 452 bytes long. The bytes after the known
    // fields must not disturb the result.
    QTest::newRow("samba binary longer than a first read")
        << 0644 << V(sambaBlob(3, 0x02, 1) + QByteArray(400, 'x')) << 0x02;
    // Errors come back as a negative errno in place of the word, so callers have to test the sign
    // before they look at bits.
    QTest::newRow("damaged value") << 0644 << V("rubbish") << -EINVAL;
    QTest::newRow("binary of unknown version")
        << 0644 << V(QByteArray("\0\0\x09\0\x09\0\0\0xxxxxxxx", 16)) << -EINVAL;
}

void TestDosFiles::read()
{
    QFETCH(int, mode);
    QFETCH(std::optional<QByteArray>, stored);
    QFETCH(int, word);

    TestDir dir;
    const QByteArray path = dir.create(kName);
    if (stored)
        QVERIFY(setRaw(path, *stored));
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    QCOMPARE(FileGetAttr(path), word);
}

void TestDosFiles::failedSetChangesNothing_data()
{
    // The error column is what the set returns in the unprivileged child. The start columns also
    // serve as the expected state afterwards.
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<bool>("ownedByUser"); // else root's
    QTest::addColumn<int>("startMode");
    QTest::addColumn<std::optional<QByteArray>>("startStored");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("error");

    using V = std::optional<QByteArray>;
    // Anyone may write the value of a writable file, only its owner the mode.
    QTest::newRow("another's hidden file made read-only")
        << false << false << 0666 << V("0x2") << 0x01 << -EPERM;
    QTest::newRow("another's file made read-only, nothing stored")
        << false << false << 0666 << V() << 0x21 << -EPERM;
    QTest::newRow("another's Samba form made read-only")
        << false << false << 0666 << V(sambaBlob(3, 0x22, 77)) << 0x03 << -EPERM;
    QTest::newRow("another's read-only file made writable")
        << false << false << 0444 << V("0x1") << 0x02 << -EPERM;
    // The mode changes first and the value cannot follow: a FIFO keeps none.
    QTest::newRow("own read-only FIFO made writable and hidden")
        << true << true << 0444 << V() << 0x02 << -EPERM;
}

void TestDosFiles::failedSetChangesNothing()
{
    QFETCH(bool, fifo);
    QFETCH(bool, ownedByUser);
    QFETCH(int, startMode);
    QFETCH(std::optional<QByteArray>, startStored);
    QFETCH(int, word);
    QFETCH(int, error);
    constexpr char kPathVariable[] = "ORVANTA_TEST_ATTR_PATH";

    // This function runs in two processes. The child makes the one call under test and leaves. The
    // check has to come before the root check, which would skip the unprivileged child, and before
    // a directory is made, since the parent has already prepared the file.
    if (childtest::inChild()) {
        QCOMPARE(FileSetAttr(qgetenv(kPathVariable), quint16(word)), error);
        return;
    }
    if (!childtest::runningAsRoot())
        QSKIP("needs root to give the file to another user");

    // Root prepares the file; the set runs as the unprivileged user.
    TestDir dir;
    // The other user must be able to pass through the directory to reach the file. Otherwise the
    // set would fail for the wrong reason.
    QCOMPARE(::chmod(dir.path().constData(), 0755), 0);
    const QByteArray path = fifo ? dir.filePath("fifo") : dir.create("file.txt");
    if (fifo)
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    if (startStored)
        QVERIFY(setRaw(path, *startStored));
    // The FIFO is the child's own only if the child runs under this id. Ownership is what lets the
    // mode change succeed before the value fails.
    if (ownedByUser)
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(startMode)), 0);

    childtest::Options options;
    options.unprivileged = true;
    options.environment = {{QLatin1String(kPathVariable), QFile::decodeName(path)}};
    // Runs the child to its end before the parent looks at the file. The QVERIFY is what carries a
    // failed comparison in the child over to this process.
    QVERIFY(childtest::rerunCurrentTest(options));
    QCOMPARE(TestDir::dosAttrib(path), startStored);
    QCOMPARE(TestDir::mode(path), startMode);
}

void TestDosFiles::sambaFormKeepsItsData_data()
{
    QTest::addColumn<int>("version");
    for (int version = 1; version <= 5; ++version)
        QTest::addRow("v%d", version) << version;
}

void TestDosFiles::sambaFormKeepsItsData()
{
    QFETCH(int, version);
    const quint64 created = 0x01d06709b35ebc00ull;

    TestDir dir;
    const QByteArray path = dir.create(kName);
    // Form 3 shows the move: its binary part begins at byte 12 with "0x20", at byte 8 after the
    // set to hidden, and at 12 again once "0x24" is stored. Forms 4 and 5 have no text, so nothing
    // moves in them.
    QVERIFY(setRaw(path, sambaBlob(version, 0x20, created)));

    // The hex text changes length here, so what follows it moves.
    QCOMPARE(FileSetAttr(path, attrHidden), 0);
    QCOMPARE(TestDir::dosAttrib(path),
             std::optional<QByteArray>(sambaBlob(version, 0x02, created)));
    QCOMPARE(FileGetAttr(path), int(attrHidden));

    QCOMPARE(FileSetAttr(path, attrSystem | attrArchive), 0);
    QCOMPARE(TestDir::dosAttrib(path),
             std::optional<QByteArray>(sambaBlob(version, 0x24, created)));
}

void TestDosFiles::sambaFormThatCannotGrowIsKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("writable") << 0644;
    QTest::newRow("read-only") << 0444;
}

void TestDosFiles::sambaFormThatCannotGrowIsKept()
{
    QFETCH(int, mode);
    TestDir dir;
    const QByteArray path = dir.create(kName);
    // The largest value this file system keeps: the longer hex text of the
    // new attributes no longer fits.
    QByteArray value;
    // The step of 4 is also the growth that the later set needs: "0x2" becomes "0x26" and the
    // binary part moves from byte 8 to 12. The next larger candidate, already refused, had just
    // that length. If the very first candidate is taken, nothing larger was tried, and the set may
    // succeed.
    for (int pad = 8192; pad > 0; pad -= 4) {
        const QByteArray candidate = sambaBlob(3, 0x2, 1) + QByteArray(pad, 'x');
        if (setRaw(path, candidate)) {
            value = candidate;
            break;
        }
    }
    if (value.isEmpty())
        QSKIP("this file system keeps no extended attributes");
    QVERIFY(::chmod(path.constData(), mode_t(mode)) == 0);
    const int before = FileGetAttr(path);
    // The read-only bit is masked out because it follows the row's mode: before is 0x02 for 0644
    // and 0x03 for 0444.
    QCOMPARE(before & ~attrReadOnly, int(attrHidden));

    // The failure is the file's, and nothing else changes.
    const int rc = FileSetAttr(path, attrHidden | attrSystem | attrArchive);
    if (rc == 0)
        QSKIP("this file system takes the longer value");
    QCOMPARE(rc, -ENOSPC);
    // 65536 bytes is the largest attribute value Linux allows, so the read can't fail for lack of
    // room. The check of n has to come before truncate, as n is -1 on error.
    QByteArray kept(65536, '\0');
    const ssize_t n = ::getxattr(path.constData(), "user.DOSATTRIB", kept.data(), kept.size());
    QVERIFY(n > 0);
    kept.truncate(n);
    QCOMPARE(kept, value);
    struct stat st = {};
    QVERIFY(::stat(path.constData(), &st) == 0);
    // The mask removes the file type and leaves the permission bits, which is the part chmod set.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(FileGetAttr(path), before);
}

void TestDosFiles::unknownValueIsKept()
{
    TestDir dir;
    const QByteArray path = dir.create(kName);
    const QByteArray odd("\0\0\x09\0\x09\0\0\0payload!", 16);
    QVERIFY(setRaw(path, odd));
    // A value that can't be understood is refused and not replaced by plain text, so data written
    // by another program isn't lost.
    QCOMPARE(FileSetAttr(path, attrArchive), -EINVAL);
    QCOMPARE(TestDir::dosAttrib(path), std::optional<QByteArray>(odd));
    QCOMPARE(TestDir::mode(path), 0644);
}

void TestDosFiles::directory()
{
    TestDir dir;
    const QByteArray path = dir.mkdir(kName);
    QCOMPARE(FileGetAttr(path), int(attrDirectory));
    // Of 0x1a only the hidden bit is stored, as "0x2". The directory bit in the word read back
    // comes from the file type, which gives 0x12.
    QCOMPARE(FileSetAttr(path, attrDirectory | attrVolumeID | attrHidden), 0);
    QCOMPARE(TestDir::dosAttrib(path), std::optional<QByteArray>("0x2"));
    QCOMPARE(FileGetAttr(path), int(attrDirectory | attrHidden));
}

void TestDosFiles::missingFile()
{
    TestDir dir;
    const QByteArray path = dir.filePath(kName);
    QCOMPARE(FileGetAttr(path), -ENOENT);
    // The set reports the missing file and must not create it. The next line covers a path whose
    // parent directory is missing too, with the same error.
    QCOMPARE(FileSetAttr(path, attrArchive), -ENOENT);
    QCOMPARE(FileGetAttr(dir.filePath("none/" + kName)), -ENOENT);
    QVERIFY(!QFile::exists(QFile::decodeName(path)));
}

void TestDosFiles::noExtendedAttributes()
{
    // ramfs keeps no user extended attributes; mounting it needs root.
    TestDir dir;
    const QByteArray mountPoint = dir.mkdir("ramfs");
    if (::mount("none", mountPoint.constData(), "ramfs", 0, nullptr) != 0)
        QSKIP("cannot mount a ramfs here (needs root): no file system without extended attributes");
    // Unmounts on each way out, including a failed comparison. It is declared after dir and so is
    // destroyed first, which takes the mount away before the temporary directory goes. MNT_DETACH
    // works even while something still uses the mount.
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};

    const QByteArray path = mountPoint + '/' + kName;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    QCOMPARE(FileGetAttr(path), 0);
    // Read-only alone needs just the mode, so it works without extended attributes, and so does
    // clearing it.
    QCOMPARE(FileSetAttr(path, attrReadOnly), 0);
    QCOMPARE(FileGetAttr(path), int(attrReadOnly));
    QCOMPARE(FileSetAttr(path, attrNormal), 0);
    QCOMPARE(FileGetAttr(path), 0);
    // Only the owner's write bit is checked, since the other bits depend on the umask the test was
    // started with.
    QVERIFY(TestDir::mode(path) & 0200);

    // A bit the file system cannot keep fails, and the mode stays as it was.
    QCOMPARE(FileSetAttr(path, attrHidden | attrReadOnly), -ENOTSUP);
    QCOMPARE(FileSetAttr(path, attrArchive), -ENOTSUP);
    QCOMPARE(FileGetAttr(path), 0);
    QVERIFY(TestDir::mode(path) & 0200);
}

void TestDosFiles::fatVolume()
{
    const QByteArray fat = fatDirectory();
    if (fat.isEmpty())
        QSKIP("no FAT volume: none in /proc/mounts and ORVANTA_FAT_DIR unset. To run it (root, "
              "kernel with vfat): dd if=/dev/zero of=/tmp/fat.img bs=1M count=8 && mkfs.vfat "
              "/tmp/fat.img && mkdir -p /tmp/fat && mount -o loop /tmp/fat.img /tmp/fat && "
              "ORVANTA_FAT_DIR=/tmp/fat ctest -R tst_dosfiles");
    const QByteArray path = fat + "/orvanta-attr-test.txt";
    QFile f(QFile::decodeName(path));
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
    f.close();
    // The volume outlives the test, so the file must go even when a comparison returns early. The
    // attributes are cleared before the removal, because the file may be read-only or hidden at
    // that point.
    struct Remove
    {
        QByteArray at;
        ~Remove()
        {
            dosfiles::FileSetAttr(at, 0);
            QFile::remove(QFile::decodeName(at));
        }
    } remove{path};

    // The words switch read-only on, off, on and off again, so each set has to undo part of the
    // one before it. The whole word must come back each time.
    for (const quint16 word : {quint16(0x27), quint16(0x02), quint16(0x21), quint16(0x00)}) {
        QCOMPARE(FileSetAttr(path, word), 0);
        QCOMPARE(FileGetAttr(path), int(word));
    }
    QCOMPARE(FileSetAttr(path, attrHidden), 0);
    QVERIFY(!FileExists(path));
    // Only the directory bit is compared, as the directory may carry other attributes of its own.
    QCOMPARE(FileGetAttr(fat) & attrDirectory, int(attrDirectory));
}

void TestDosFiles::fileExists_data()
{
    // Negative values can't clash with an attribute word, so one column covers all the cases.
    QTest::addColumn<int>("what"); // -1 missing, -2 directory, else the attribute word
    QTest::addColumn<bool>("exists");
    QTest::newRow("plain") << 0x00 << true;
    QTest::newRow("archive") << 0x20 << true;
    QTest::newRow("read-only") << 0x01 << true;
    QTest::newRow("hidden") << 0x02 << false;
    QTest::newRow("system") << 0x04 << false;
    QTest::newRow("hidden system archive") << 0x26 << false;
    QTest::newRow("directory") << -2 << false;
    QTest::newRow("missing") << -1 << false;
}

void TestDosFiles::fileExists()
{
    QFETCH(int, what);
    QFETCH(bool, exists);
    TestDir dir;
    QByteArray path = dir.filePath(kName);
    // For -1 neither branch runs and the path stays missing. A word of 0 still creates a file.
    if (what == -2)
        dir.mkdir(kName);
    else if (what >= 0)
        dir.create(kName, TestDir::File().withDosAttr(quint16(what)));
    QCOMPARE(FileExists(path), exists);
}

void TestDosFiles::diskFree()
{
    TestDir dir;
    const QByteArray file = dir.create(kName);
    struct statvfs vfs
    {
    };
    QCOMPARE(::statvfs(dir.path().constData(), &vfs), 0);
    // f_bavail counts the blocks open to ordinary users, without those reserved for root, and its
    // unit is f_frsize, not f_bsize.
    const qint64 expected = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    const qint64 slack = 64ll << 20; // other processes write to the same disk
    // The directory, a file in it and a name not yet there must all give the same figure, so free
    // space can be asked for before a file is created. If the parent is missing as well, the
    // answer is -1, as checked below.
    for (const QByteArray& path : {dir.path(), file, dir.filePath("not yet there")}) {
        const qint64 free = DiskFree(path);
        QVERIFY2(qAbs(free - expected) < slack, path.constData());
    }
    QCOMPARE(DiskFree("/no such directory/file"), qint64(-1));
}

void TestDosFiles::sharedReadsGiveWhatEachReadGives_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("filtered");
    QTest::newRow("directories") << int(paths::EntryKind::Directory) << false;
    QTest::newRow("files") << int(paths::EntryKind::RegularFile) << false;
    QTest::newRow("no directories") << int(paths::EntryKind::NotDirectory) << false;
    QTest::newRow("files, some names") << int(paths::EntryKind::RegularFile) << true;
}

void TestDosFiles::sharedReadsGiveWhatEachReadGives()
{
    QFETCH(int, kind);
    QFETCH(bool, filtered);
    const auto entryKind = paths::EntryKind(kind);
    TestDir dir;
    // The names differ in case and ending, and the links point to a file, to a directory and to
    // nothing. Relative link targets are resolved from the directory that holds the link. The test
    // doesn't state how a link is classed, only that each way of reading agrees.
    for (const char* name : {"b.txt", "A.txt", "a.txt", "c.dat"})
        dir.create(name);
    QCOMPARE(::mkdir(dir.filePath("Sub").constData(), 0755), 0);
    QCOMPARE(::symlink("b.txt", dir.filePath("to file").constData()), 0);
    QCOMPARE(::symlink("Sub", dir.filePath("to directory").constData()), 0);
    QCOMPARE(::symlink("gone", dir.filePath("dangling").constData()), 0);
    const paths::NameFilter keep =
        filtered ? paths::NameFilter([](const QByteArray& n) { return !n.endsWith(".dat"); })
                 : paths::NameFilter();

    // Read before a SharedReads exists, this list is the reference for the shared reads below.
    const std::vector<QByteArray> alone = paths::readNames(dir.path(), entryKind, keep);
    const int fd = ::open(dir.path().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    {
        // By path, by descriptor, read ahead: one read, the same names.
        const paths::SharedReads shared(dir.path());
        QCOMPARE(paths::readNamesAt(fd, entryKind, keep), alone);
        // Reaches the same directory by another spelling of its path, which must give the same
        // names.
        QCOMPARE(paths::readNames(dir.path() + "/Sub/..", entryKind, keep), alone);
        // Created while the shared read is still alive, so names kept beyond the end of this block
        // would miss it. The braces end the object's life before the next read.
        dir.create("d.txt");
    }
    // Once it ends, the directory is read afresh.
    const std::vector<QByteArray> after = paths::readNames(dir.path(), entryKind, keep);
    // The new regular file counts for both other kinds, and its name passes the filter, which
    // drops only names ending in ".dat". A list of directories must keep its size.
    const bool seesNewFile = entryKind != paths::EntryKind::Directory;
    QCOMPARE(after.size(), alone.size() + (seesNewFile ? 1 : 0));
}

// Supplies main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDosFiles)
#include "tst_dosfiles.moc"
