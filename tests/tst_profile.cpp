// Private-profile files: the reading rules, writes that keep every other
// line, replacement that a kill cannot tear, and the configuration directory.

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <QTest>

#include "cleanstate.h"
#include "core/platform/errors.h"
#include "core/platform/profile.h"
#include "scriptedmessages.h"
#include "testdir.h"

namespace {

using OptionalInt = std::optional<qint32>;

/// The unprivileged user that permission cases run as under root.
constexpr uid_t kNobody = 65534;

/// The names in directory, sorted; "." and ".." left out.
QList<QByteArray> entries(const QByteArray& directory)
{
    // A directory that can't be opened gives the same empty list as an empty one, so callers
    // compare with the full list of names they expect.
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(directory.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    // readdir promises no order; sorting lets a caller compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the raw bytes of the file at path. nullopt means it could not be opened, which keeps a
// missing file apart from an empty one.
std::optional<QByteArray> contents(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray text;
    char buffer[65536];
    ssize_t n;
    // One read may return fewer bytes than asked for, so the loop runs until nothing more comes,
    // and it appends just the n bytes received because buffer has no terminator.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    ::close(fd);
    return text;
}

// Makes path hold exactly the bytes of text, with no line break added. O_TRUNC matters where data
// rows reuse one file name: nothing of a longer earlier text is left behind. The mode counts only
// when the file is created.
void put(const QByteArray& path, const QByteArray& text)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
    ::close(fd);
}

/// Runs body in a child process, as an unprivileged user when running as
/// root (root ignores permissions), in directory owned by that user.
/// Returns the child's exit code, or -1 when it did not exit normally.
int runUnprivileged(const QByteArray& directory, const std::function<int()>& body)
{
    // Without root both ids stay the caller's own, so the chown below changes nothing and the body
    // runs with the rights the test already has.
    const uid_t uid = ::geteuid() == 0 ? kNobody : ::geteuid();
    const gid_t gid = ::geteuid() == 0 ? kNobody : ::getegid();
    // Must come before the fork's change of user, while the process may still give the directory
    // away.
    if (::chown(directory.constData(), uid, gid) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        // The order is fixed: once setuid has given up root, the process may no longer change its
        // groups. Exit code 100 keeps a failed switch apart from the body's own codes. The child
        // leaves through _exit so that it does not run exit handlers or flush output buffers
        // copied from the parent.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    // A failed fork must be caught before waitpid, which would take -1 to mean any child.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// Most cases are tables: a slot named with _data fills in rows, and Qt Test runs the slot of the
// same name once for each row. Tests that list a directory to look for leftovers make a TestDir of
// their own, as files of other tests in m_dir would spoil the list.
class TestProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function, and after each row of a data-driven one.
    void cleanup() { verifyCleanState(m_messages); }

    void parseInteger_data();
    void parseInteger();
    void readString_data();
    void readString();
    void readInteger();
    void write_data();
    void write();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void readOnlyFileOrDirectoryIsNotReplaced_data();
    void readOnlyFileOrDirectoryIsNotReplaced();
    void modeAndAttributesSurviveAWrite();
    void linkedFileStaysLinked();
    void killWhileWritingLeavesOldOrNew();
    void configurationDirectory_data();
    void configurationDirectory();

private:
    // No test here scripts an answer; the object serves the check in cleanup.
    ScriptedMessages m_messages;
    // Lives as long as the test object, so the tests sharing it use different file names.
    TestDir m_dir;
};

// The rows fix the grammar: leading blanks, an optional sign, an optional 0x or $ prefix, then at
// least one digit up to the very end. Blanks are accepted in front but not behind, so " \t 12"
// gives 12 while "3 " gives nothing.
void TestProfile::parseInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<OptionalInt>("expected");
    // A refused text yields an empty optional, not 0, because "0" and "0x0" are valid numbers and
    // ReadInteger must know when to use its default.
    const OptionalInt none;
    QTest::newRow("decimal") << QByteArray("3") << OptionalInt(3);
    QTest::newRow("zero") << QByteArray("0") << OptionalInt(0);
    QTest::newRow("negative") << QByteArray("-2") << OptionalInt(-2);
    QTest::newRow("plus sign") << QByteArray("+5") << OptionalInt(5);
    QTest::newRow("leading blanks") << QByteArray(" \t 12") << OptionalInt(12);
    QTest::newRow("0x hexadecimal") << QByteArray("0x1F") << OptionalInt(31);
    QTest::newRow("0X any case") << QByteArray("0X1f") << OptionalInt(31);
    QTest::newRow("0x zero") << QByteArray("0x0") << OptionalInt(0);
    QTest::newRow("dollar hexadecimal") << QByteArray("$ff") << OptionalInt(255);
    // The sign stands before the prefix and applies to the hexadecimal number: 0x10 is 16, so the
    // result is -16. The reverse order, "$-5", is refused below.
    QTest::newRow("sign before 0x") << QByteArray("-0x10") << OptionalInt(-16);
    QTest::newRow("sign before dollar") << QByteArray("-$10") << OptionalInt(-16);
    QTest::newRow("largest") << QByteArray("2147483647") << OptionalInt(2147483647);
    // Written as a subtraction because 2147483648 does not fit in a 32-bit int, and C++ reads a
    // negative literal as a minus applied to the positive number.
    QTest::newRow("smallest") << QByteArray("-2147483648") << OptionalInt(-2147483647 - 1);
    QTest::newRow("beyond 16 bits") << QByteArray("70000") << OptionalInt(70000);
    QTest::newRow("one too large") << QByteArray("2147483648") << none;
    QTest::newRow("one too small") << QByteArray("-2147483649") << none;
    // 0x80000000 is 2147483648, one more than the largest value. It must be refused and not wrap
    // round to the smallest negative number.
    QTest::newRow("hexadecimal too large") << QByteArray("0x80000000") << none;
    // Too large even for 64 bits, so a parser that checks the range only after adding up all
    // digits in a 64-bit number would miss it.
    QTest::newRow("many digits") << QByteArray("99999999999999999999999") << none;
    QTest::newRow("letters") << QByteArray("abc") << none;
    QTest::newRow("digits then letters") << QByteArray("12abc") << none;
    QTest::newRow("trailing blank") << QByteArray("3 ") << none;
    QTest::newRow("fraction") << QByteArray("1.5") << none;
    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("sign alone") << QByteArray("-") << none;
    QTest::newRow("0x alone") << QByteArray("0x") << none;
    QTest::newRow("dollar alone") << QByteArray("$") << none;
    QTest::newRow("sign after dollar") << QByteArray("$-5") << none;
    QTest::newRow("hex digits without prefix") << QByteArray("1f") << none;
}

void TestProfile::parseInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(OptionalInt, expected);
    QCOMPARE(profile::parseInteger(text), expected);
}

void TestProfile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");
    // The same text that readString passes as the default, so a row expecting def says that the
    // key counts as not found.
    const QByteArray def = "default";
    QTest::newRow("names in any case") << QByteArray("[Hints]\nActive=1\n") << QByteArray("hINTS")
                                       << QByteArray("ACTIVE") << QByteArray("1");
    // The escapes are UTF-8 for a capital and a small a and o with diaeresis. Folding the case of
    // ASCII letters alone would not match these names.
    QTest::newRow("other letters in any case")
        << QByteArray("[\xc3\x84rger]\n\xc3\x96l=1\n") << QByteArray("\xc3\xa4rger")
        << QByteArray("\xc3\xb6l") << QByteArray("1");
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ Timer ]  \n \t Speed   =   3 \t \n") << QByteArray("Timer")
        << QByteArray("Speed") << QByteArray("3");
    // The key exists, so its empty value wins over the default.
    QTest::newRow("empty value is the empty text")
        << QByteArray("[H]\nK=\n") << QByteArray("H") << QByteArray("K") << QByteArray("");
    QTest::newRow("missing key") << QByteArray("[H]\nOther=1\n") << QByteArray("H")
                                 << QByteArray("K") << def;
    QTest::newRow("missing section")
        << QByteArray("[A]\nK=1\n") << QByteArray("H") << QByteArray("K") << def;
    // The search for a key ends at the next section header; K belongs to B here.
    QTest::newRow("key of the next section")
        << QByteArray("[H]\n[B]\nK=1\n") << QByteArray("H") << QByteArray("K") << def;
    QTest::newRow("key before every section")
        << QByteArray("K=1\n[H]\n") << QByteArray("H") << QByteArray("K") << def;
    QTest::newRow("first of two keys")
        << QByteArray("[H]\nK=1\nk=2\n") << QByteArray("H") << QByteArray("K") << QByteArray("1");
    QTest::newRow("commented key")
        << QByteArray("[H]\n;K=1\nK=2\n") << QByteArray("H") << QByteArray("K") << QByteArray("2");
    QTest::newRow("line without equals sign")
        << QByteArray("[H]\nK\n") << QByteArray("H") << QByteArray("K") << def;
    // The line is split at its first equals sign; later ones belong to the value.
    QTest::newRow("equals sign in the value")
        << QByteArray("[H]\nK=a=b\n") << QByteArray("H") << QByteArray("K") << QByteArray("a=b");
    QTest::newRow("carriage returns")
        << QByteArray("[H]\r\nK=v\r\n") << QByteArray("H") << QByteArray("K") << QByteArray("v");
    QTest::newRow("no final line break")
        << QByteArray("[H]\nK=v") << QByteArray("H") << QByteArray("K") << QByteArray("v");
    // Unless the mark is skipped, the first line does not begin with a bracket and the whole
    // section is lost.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[H]\nK=v\n") << QByteArray("H")
                                     << QByteArray("K") << QByteArray("v");
    // These bytes are not valid UTF-8. A path may contain them, so the value must come through
    // without a trip through decoded text, which would replace them.
    QTest::newRow("bytes that are no text")
        << QByteArray("[H]\nK=/tmp/caf\xe9\xff\n") << QByteArray("H") << QByteArray("K")
        << QByteArray("/tmp/caf\xe9\xff");
    const QByteArray longPath = "/" + QByteArray(600, 'd');
    QTest::newRow("long value whole") << "[H]\nK=" + longPath + "\n"
                                      << QByteArray("H") << QByteArray("K") << longPath;
    // Blanks outside the quotes are trimmed, those inside stay. Writing relies on this to keep a
    // value's outer blanks.
    QTest::newRow("double quotes dropped") << QByteArray("[H]\nK=\" a b \"\n") << QByteArray("H")
                                           << QByteArray("K") << QByteArray(" a b ");
    QTest::newRow("single quotes dropped")
        << QByteArray("[H]\nK='x'\n") << QByteArray("H") << QByteArray("K") << QByteArray("x");
    QTest::newRow("unpaired quote kept")
        << QByteArray("[H]\nK=\"x\n") << QByteArray("H") << QByteArray("K") << QByteArray("\"x");
}

// Each row overwrites the same file and reads it through a new TIniFile.
void TestProfile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    const QByteArray path = m_dir.filePath("read.ini");
    put(path, file);
    QCOMPARE(TIniFile(path).ReadString(section, key, "default"), expected);
}

void TestProfile::readInteger()
{
    const QByteArray path = m_dir.filePath("integers.ini");
    // The default used below is 5, a value none of these keys holds, so a fallback can't be
    // mistaken for a number that was read.
    put(path, "[N]\nHex=0x0\nWord=abc\nEmpty=\nBig=70000\nNeg=-1\n");
    const TIniFile ini(path);
    QCOMPARE(ini.ReadInteger("N", "Hex", 5), 0);
    QCOMPARE(ini.ReadInteger("N", "Word", 5), 5);
    // An empty value is no number and gives the default, unlike in ReadString, which returns it as
    // the empty text.
    QCOMPARE(ini.ReadInteger("N", "Empty", 5), 5);
    QCOMPARE(ini.ReadInteger("N", "Big", 5), 70000);
    QCOMPARE(ini.ReadInteger("N", "Neg", 5), -1);
    QCOMPARE(ini.ReadInteger("N", "Missing", 5), 5);
    QCOMPARE(TIniFile(m_dir.filePath("none.ini")).ReadInteger("N", "Hex", 5), 5);
    // On Linux a directory can be opened for reading and fails only at the read, so this is
    // another path than the missing file above. It too must end in the default.
    QCOMPARE(TIniFile(m_dir.path()).ReadString("N", "Hex", "a directory"), "a directory");
}

// Each row gives the whole file before and after one write, so a change to any other byte shows
// up. An absent "before" means that there is no file yet, not an empty one.
void TestProfile::write_data()
{
    QTest::addColumn<std::optional<QByteArray>>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");
    using Text = std::optional<QByteArray>;
    QTest::newRow("creates the file") << Text() << QByteArray("Hints") << QByteArray("Active")
                                      << QByteArray("1") << QByteArray("[Hints]\nActive=1\n");
    QTest::newRow("new section after a blank line")
        << Text("[Hints]\nActive=1\n") << QByteArray("Timer") << QByteArray("Speed")
        << QByteArray("2") << QByteArray("[Hints]\nActive=1\n\n[Timer]\nSpeed=2\n");
    QTest::newRow("new section after a last line without break")
        << Text("[A]\nX=1") << QByteArray("H") << QByteArray("K") << QByteArray("v")
        << QByteArray("[A]\nX=1\n\n[H]\nK=v\n");
    // The file already ends in a blank line, so no second one is added before the new header.
    QTest::newRow("new section after a blank last line")
        << Text("; mine\n\n") << QByteArray("H") << QByteArray("K") << QByteArray("v")
        << QByteArray("; mine\n\n[H]\nK=v\n");
    // The new key goes right behind A=1, not at the end of the section's text: the blank line and
    // the comment in front of [B] stay with [B]. The section is asked for as "h" and found as [H],
    // whose spelling is kept.
    QTest::newRow("new key after the section's last key")
        << Text("[H]\nA=1\n\n; about B\n[B]\nC=2\n") << QByteArray("h") << QByteArray("K")
        << QByteArray("v") << QByteArray("[H]\nA=1\nK=v\n\n; about B\n[B]\nC=2\n");
    QTest::newRow("new key in an empty section")
        << Text("[H]\n[B]\n") << QByteArray("H") << QByteArray("K") << QByteArray("v")
        << QByteArray("[H]\nK=v\n[B]\n");
    QTest::newRow("new key after a last line without break")
        << Text("[H]\nA=1") << QByteArray("H") << QByteArray("K") << QByteArray("v")
        << QByteArray("[H]\nA=1\nK=v\n");
    // Just the value's own bytes change: "1" becomes "0" while the blanks on both sides of it
    // stay.
    QTest::newRow("value replaced, spelling and spacing kept")
        << Text(" [ HINTS ]\n  active  =  1  \n") << QByteArray("Hints") << QByteArray("Active")
        << QByteArray("0") << QByteArray(" [ HINTS ]\n  active  =  0  \n");
    QTest::newRow("empty value replaced") << Text("[H]\nK=\n") << QByteArray("H") << QByteArray("K")
                                          << QByteArray("v") << QByteArray("[H]\nK=v\n");
    // A new line takes over the line ending the file already uses.
    QTest::newRow("carriage returns kept and followed")
        << Text("[H]\r\nA=1\r\n") << QByteArray("H") << QByteArray("K") << QByteArray("v")
        << QByteArray("[H]\r\nA=1\r\nK=v\r\n");
    // Access1 stands in two sections and only the one in [History] may change. The byte-order
    // mark, the invalid byte, the control character and the odd spacing would be lost if the file
    // were decoded or rebuilt from parsed entries.
    QTest::newRow("every other line kept byte for byte")
        << Text("\xef\xbb\xbf; top \xff\n[Mine]\n  odd = spacing ; \n\x01garbage\n[History]\n"
                "Access1=/old\n[Zz]\nAccess1=/other\n")
        << QByteArray("History") << QByteArray("Access1") << QByteArray("/new")
        << QByteArray("\xef\xbb\xbf; top \xff\n[Mine]\n  odd = spacing ; \n\x01garbage\n"
                      "[History]\nAccess1=/new\n[Zz]\nAccess1=/other\n");
    QTest::newRow("bytes that are no text")
        << Text() << QByteArray("H") << QByteArray("K") << QByteArray("/tmp/caf\xe9\xff")
        << QByteArray("[H]\nK=/tmp/caf\xe9\xff\n");
    const QByteArray longPath = "/" + QByteArray(600, 'd') + "/x";
    QTest::newRow("long value whole")
        << Text() << QByteArray("H") << QByteArray("K") << longPath << "[H]\nK=" + longPath + "\n";
    // Reading trims outer blanks, so without the quotes this path would come back without its last
    // blank.
    QTest::newRow("outer blanks quoted")
        << Text() << QByteArray("H") << QByteArray("K") << QByteArray("/tmp/dir ")
        << QByteArray("[H]\nK=\"/tmp/dir \"\n");
    // Reading drops one outer pair of quotes. Written bare, 'x' would come back as x; with a
    // double pair around it, the inner quotes survive.
    QTest::newRow("outer quotes quoted") << Text() << QByteArray("H") << QByteArray("K")
                                         << QByteArray("'x'") << QByteArray("[H]\nK=\"'x'\"\n");
    QTest::newRow("empty value") << Text() << QByteArray("H") << QByteArray("K") << QByteArray()
                                 << QByteArray("[H]\nK=\n");
}

void TestProfile::write()
{
    QFETCH(std::optional<QByteArray>, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    // A fresh directory for each row, so that the creating rows really start without a file and
    // the final listing shows nothing but this write.
    TestDir dir;
    const QByteArray path = dir.filePath("w.ini");
    if (before)
        put(path, *before);
    TIniFile ini(path);
    ini.WriteString(section, key, value);
    QCOMPARE(contents(path), std::optional<QByteArray>(after));
    // Reads through the object that wrote, which must see its own change. The value has to come
    // back as given, whatever quoting the file needed.
    QCOMPARE(ini.ReadString(section, key, "?"), value);
    QCOMPARE(entries(dir.path()), QList<QByteArray>({"w.ini"})); // nothing left beside it
}

// Each of these texts would read back as something else if it were written as it stands. The first
// would add a second line, K=b, and the key "K=1" would read as K with the value "1=v".
void TestProfile::refusedWritesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("line break in the value")
        << QByteArray("H") << QByteArray("K") << QByteArray("/tmp/a\nK=b");
    QTest::newRow("carriage return in the value")
        << QByteArray("H") << QByteArray("K") << QByteArray("a\rb");
    QTest::newRow("bracket in the section")
        << QByteArray("H]") << QByteArray("K") << QByteArray("v");
    QTest::newRow("equals sign in the key")
        << QByteArray("H") << QByteArray("K=1") << QByteArray("v");
    QTest::newRow("key that reads as a section")
        << QByteArray("H") << QByteArray("[K") << QByteArray("v");
    QTest::newRow("empty key") << QByteArray("H") << QByteArray() << QByteArray("v");
    // Reading trims names, so " K" could never be found again under that name; it would be taken
    // for K.
    QTest::newRow("blank around the key") << QByteArray("H") << QByteArray(" K") << QByteArray("v");
}

void TestProfile::refusedWritesChangeNothing()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    const QByteArray path = m_dir.filePath("refused.ini");
    // K already has a value here, so a write that went ahead in spite of the refusal would show as
    // a changed line.
    put(path, "[H]\nK=old\n");
    TIniFile ini(path);
    QVERIFY_THROWS_EXCEPTION(InOutError, ini.WriteString(section, key, value));
    QCOMPARE(contents(path), std::optional<QByteArray>("[H]\nK=old\n"));
}

// Replacing a file by rename needs write permission on the directory alone. The first and last
// rows therefore hold only if the file's own permission is looked at as well; in the second row
// the directory is the obstacle.
void TestProfile::readOnlyFileOrDirectoryIsNotReplaced_data()
{
    QTest::addColumn<mode_t>("fileMode");
    QTest::addColumn<mode_t>("directoryMode");
    QTest::addColumn<bool>("foreignFile");
    QTest::newRow("read-only file") << mode_t(0444) << mode_t(0755) << false;
    QTest::newRow("read-only directory") << mode_t(0644) << mode_t(0555) << false;
    QTest::newRow("another user's file") << mode_t(0644) << mode_t(0755) << true;
}

void TestProfile::readOnlyFileOrDirectoryIsNotReplaced()
{
    QFETCH(mode_t, fileMode);
    QFETCH(mode_t, directoryMode);
    QFETCH(bool, foreignFile);
    if (foreignFile && ::geteuid() != 0)
        QSKIP("making another user's file needs root");
    TestDir dir;
    // The child runs as another user under root and has to pass through this directory to reach
    // config, which takes search permission for others.
    QCOMPARE(::chmod(dir.path().constData(), 0711), 0);
    const QByteArray config = dir.mkdir("config");
    const QByteArray path = config + "/s.ini";
    put(path, "[H]\nK=old\n");
    QCOMPARE(::chmod(path.constData(), fileMode), 0);
    // The child owns the directory, and the file unless it is another user's
    // (root's), which a rename in that directory could otherwise replace.
    if (::geteuid() == 0 && !foreignFile)
        QCOMPARE(::chown(path.constData(), kNobody, kNobody), 0);
    // The child reports by exit code: 0 when the write was refused, 1 when it went through, 2 when
    // the directory's mode could not be set. Its exceptions and variables never reach the parent.
    const int code = runUnprivileged(config, [&] {
        if (::chmod(config.constData(), directoryMode) != 0)
            return 2;
        try {
            TIniFile(path).WriteString("H", "K", "new");
            return 1;
        } catch (const InOutError&) {
            return 0;
        }
    });
    ::chmod(config.constData(), 0755);
    // The checks come after the directory's mode is restored, because a failed check leaves the
    // function at once and would otherwise leave a directory that its owner can't empty.
    QCOMPARE(code, 0);
    QCOMPARE(contents(path), std::optional<QByteArray>("[H]\nK=old\n"));
    QCOMPARE(entries(config), QList<QByteArray>({"s.ini"}));
    // Without write permission a file is read-only for root too.
    if (fileMode == 0444)
        QVERIFY_THROWS_EXCEPTION(InOutError, TIniFile(path).WriteString("H", "K", "new"));
}

void TestProfile::modeAndAttributesSurviveAWrite()
{
    const QByteArray path = m_dir.filePath("kept.ini");
    put(path, "[H]\nK=old\n");
    // Differs from the 0644 that put asks for, so a replacement file made with usual permissions
    // would be noticed.
    QCOMPARE(::chmod(path.constData(), 0640), 0);
    // The attribute belongs to the file and not to its name, so a new file put in its place has it
    // only if it is copied. The length 4 leaves out the terminator.
    QCOMPARE(::setxattr(path.constData(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    TIniFile(path).WriteString("H", "K", "new");
    QCOMPARE(TestDir::mode(path), 0640);
    QCOMPARE(TestDir::dosAttrib(path), std::optional<QByteArray>("0x22"));
    QCOMPARE(contents(path), std::optional<QByteArray>("[H]\nK=new\n"));
}

// A rename onto the link's own path would put a plain file in place of the link and leave the real
// file old. The target lies in another directory, so the write has to follow the link.
void TestProfile::linkedFileStaysLinked()
{
    TestDir dir;
    const QByteArray target = dir.mkdir("elsewhere") + "/real.ini";
    put(target, "[H]\nK=old\n");
    const QByteArray link = dir.filePath("s.ini");
    QCOMPARE(::symlink(target.constData(), link.constData()), 0);
    TIniFile(link).WriteString("H", "K", "new");
    struct stat status = {};
    // lstat looks at the link itself; stat would follow it and report the target.
    QCOMPARE(::lstat(link.constData(), &status), 0);
    QVERIFY(S_ISLNK(status.st_mode));
    QCOMPARE(contents(target), std::optional<QByteArray>("[H]\nK=new\n"));
}

void TestProfile::killWhileWritingLeavesOldOrNew()
{
    TestDir dir;
    const QByteArray path = dir.filePath("s.ini");
    // Large values, so that a kill lands inside a write most of the time.
    const QByteArray a(4 << 20, 'a');
    // The values differ in length and letter, 4194304 times a against 3145728 times b, so a mixed
    // or shortened file equals neither expected text.
    const QByteArray b(3 << 20, 'b');
    // What WriteString makes of the "; mine" line below: a blank line, the new section and the
    // key. The file must already equal textA when the first round starts, since a kill may come
    // before any write has finished.
    const QByteArray textA = "; mine\n\n[H]\nK=" + a + "\n";
    const QByteArray textB = "; mine\n\n[H]\nK=" + b + "\n";
    put(path, "; mine\n");
    TIniFile(path).WriteString("H", "K", a);

    // Counts rounds that left a temporary file. Without one, the comparisons below would prove
    // nothing about an interrupted write.
    int tornLeftovers = 0;
    // At least 20 kills; under a loaded machine more, until one has come mid-write.
    for (int round = 0; round < 20 || (tornLeftovers == 0 && round < 400); ++round) {
        // The child sends one byte when it is about to write, so the delay before the kill is not
        // used up by its start.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            TIniFile ini(path);
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1)
                ::_exit(1);
            // Runs until it is killed. The values alternate so that each write really changes the
            // file; an exception ends the child with a normal exit, which the parent rejects.
            for (;;) {
                try {
                    ini.WriteString("H", "K", b);
                    ini.WriteString("H", "K", a);
                } catch (...) {
                    ::_exit(1);
                }
            }
        }
        ::close(ready[1]);
        char go = 0;
        // The parent has closed its own copy of the write end, so a child that dies before sending
        // its byte makes read return 0 instead of blocking for ever.
        const bool started = ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);
        // The wait is random, from 1 ms to just under 31 ms, so that the kills fall at different
        // points of the writes.
        if (started)
            ::usleep(useconds_t(1000 + QRandomGenerator::global()->bounded(30000)));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child that ended by itself, because a write or the pipe failed, has exited normally
        // and fails the test here.
        QVERIFY(WIFSIGNALED(status));
        const std::optional<QByteArray> now = contents(path);
        QVERIFY(now == textA || now == textB);
        // A temporary file cut short by the kill: the kill came mid-write.
        for (const QByteArray& name : entries(dir.path())) {
            // Removed at once, so that a leftover is counted in its own round and not again in
            // later ones.
            if (name != "s.ini") {
                ++tornLeftovers;
                QCOMPARE(::unlink(dir.filePath(name).constData()), 0);
            }
        }
    }
    QVERIFY2(tornLeftovers > 0, "no kill came while a write was under way");
}

void TestProfile::configurationDirectory_data()
{
    // An absent value means that the variable is unset, which is tested apart from one that is set
    // but empty.
    QTest::addColumn<std::optional<QByteArray>>("xdg");
    QTest::addColumn<std::optional<QByteArray>>("home");
    QTest::addColumn<QByteArray>("expected"); // "@" stands for the test's directory
    using Env = std::optional<QByteArray>;
    // Neither xdg nor cfg exists beforehand, so both levels have to be created.
    QTest::newRow("XDG_CONFIG_HOME")
        << Env("@/xdg/cfg") << Env("@/home") << QByteArray("@/xdg/cfg");
    QTest::newRow("trailing slashes") << Env("@/xdg//") << Env() << QByteArray("@/xdg");
    // A relative path is treated as if the variable were not set, and the search goes on with
    // HOME. A relative HOME leaves nothing to fall back on and gives the empty result.
    QTest::newRow("relative XDG_CONFIG_HOME")
        << Env("cfg") << Env("@/home") << QByteArray("@/home/.config");
    QTest::newRow("empty XDG_CONFIG_HOME")
        << Env("") << Env("@/home") << QByteArray("@/home/.config");
    QTest::newRow("HOME alone") << Env() << Env("@/home/") << QByteArray("@/home/.config");
    QTest::newRow("relative HOME") << Env() << Env("home") << QByteArray();
    QTest::newRow("neither") << Env() << Env() << QByteArray();
    // The path names the file that the test creates first. No directory can be made there, and the
    // answer is empty, not the unusable path.
    QTest::newRow("a file in the way") << Env("@/file") << Env() << QByteArray();
}

void TestProfile::configurationDirectory()
{
    QFETCH(std::optional<QByteArray>, xdg);
    QFETCH(std::optional<QByteArray>, home);
    QFETCH(QByteArray, expected);
    TestDir dir;
    dir.create("file");
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    // Fills in the test's directory on a copy, as the path is known only at run time and the row's
    // value is const.
    const auto set = [&](const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, QByteArray(*value).replace("@", dir.path()));
        else
            qunsetenv(name);
    };
    set("XDG_CONFIG_HOME", xdg);
    set("HOME", home);
    const QByteArray found = profile::GetWindowsDirectory();
    // The environment belongs to the whole process, so it is put back before the checks, any of
    // which may leave the function early.
    qputenv("XDG_CONFIG_HOME", oldXdg);
    qputenv("HOME", oldHome);

    expected.replace("@", dir.path());
    QCOMPARE(found, expected);
    if (!found.isEmpty()) {
        struct stat status = {};
        QCOMPARE(::stat(found.constData(), &status), 0);
        QVERIFY(S_ISDIR(status.st_mode));
        // The mask drops the file type bits and leaves the permissions.
        QCOMPARE(status.st_mode & 0777, mode_t(0700)); // made private, as it was missing
    }
}

// Starts a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
