// The settings file: defaults, what a read applies, what a write stores and
// shifts, and every way a call can fail.

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QTest>

#include "cleanstate.h"
#include "core/platform/dosfiles.h"
#include "core/platform/profile.h"
#include "core/settings/processsettings.h"
#include "core/settings/windowsdir.h"
#include "scriptedmessages.h"
#include "testdir.h"

namespace {

// The exact text of a newly created file, with a blank line between sections; "History" is the
// placeholder for an empty slot.
const QByteArray kDefaults = "[Hints]\nActive=1\n\n[Timer]\nSpeed=2\n\n"
                             "[History]\nAccess1=History\nAccess2=History\nAccess3=History\n";

/// The main window as far as the settings go, recording what a read does.
class FakeWindow final : public SettingsWindow
{
public:
    void appendHistorySeparator() override
    {
        calls << QStringLiteral("separator");
        menu << "-";
    }
    void appendHistoryItem(const QByteArray& directory, int slot) override
    {
        // Throws before anything is recorded, so the failing slot appears in neither calls nor
        // menu. Slots count from 1, so the default of 0 never matches.
        if (slot == failAtSlot)
            throw std::bad_alloc();
        calls << QStringLiteral("item %1 %2").arg(slot).arg(QString::fromLatin1(directory));
        menu << directory;
    }
    bool showHint() const override { return hints; }
    void setShowHint(bool on) override
    {
        calls << (on ? QStringLiteral("hints on") : QStringLiteral("hints off"));
        hints = on;
    }
    void setSpeed(int speed) override
    {
        calls << QStringLiteral("speed %1").arg(speed);
        position = speed;
    }
    int speedPosition() const override { return position; }
    int fileMenuCount() const override { return int(menu.size()); }
    // QList::value gives an empty array for an index outside the menu instead of asserting.
    QByteArray fileMenuDirectory(int index) const override { return menu.value(index); }
    QByteArray stampDirectory() const override { return stamp; }

    QStringList calls;
    // Starts with one entry that is not history, so after a read of all slots index 1 is the
    // separator and indexes 2 to 4 are the directories.
    QList<QByteArray> menu = {"E&xit"};
    bool hints = true;
    int position = 2;
    QByteArray stamp = "/stamp";
    int failAtSlot = 0;
};

} // namespace

// Each test gets its own configuration directory through XDG_CONFIG_HOME, so the user's real
// settings are never touched. Tests either prepare the file with putSettings or leave it missing,
// call ProcessSettings with a FakeWindow, and then compare the logged calls, the file's text and
// the messages shown.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void windowsDirectory_data();
    void windowsDirectory();
    void missingFileGetsDefaultsInEveryMode_data();
    void missingFileGetsDefaultsInEveryMode();
    void read_data();
    void read();
    void write_data();
    void write();
    void historyShiftsThreeDeep();
    void hiddenFileCountsAsMissing();
    void noWindowsDirectory();
    void defaultsNotWritten_data();
    void defaultsNotWritten();
    void failedReadKeepsWhatItDid();
    void failedWriteKeepsWhatItWrote();

private:
    QByteArray settingsPath() const { return m_config + "/Zelto_i1.Ini"; }
    void putSettings(const QByteArray& text);
    QByteArray settings() const;

    ScriptedMessages m_messages;
    std::unique_ptr<TestDir> m_dir;
    QByteArray m_config;
    QByteArray m_oldXdg;
};

void TestSettings::init()
{
    m_dir = std::make_unique<TestDir>();
    // Only the path is set here; the directory is not made, so tests without putSettings start
    // with both the directory and the file missing.
    m_config = m_dir->path() + "/config";
    m_oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_config);
}

void TestSettings::cleanup()
{
    verifyCleanState(m_messages);
    qputenv("XDG_CONFIG_HOME", m_oldXdg);
    // Removed last, once the environment no longer points into it.
    m_dir.reset();
}

// A failed check in here returns only from this helper; the calling test is marked as failed but
// runs on.
void TestSettings::putSettings(const QByteArray& text)
{
    ::mkdir(m_config.constData(), 0700);
    const int fd = ::open(settingsPath().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
    ::close(fd);
}

QByteArray TestSettings::settings() const
{
    QFile file(QFile::decodeName(settingsPath()));
    // A marker instead of an empty array keeps a file that cannot be opened apart from an empty
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

void TestSettings::windowsDirectory_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QByteArray>("expected");
    // "@" stands for the test directory, because Qt Test calls the data function before init() has
    // made that directory for the row.
    QTest::newRow("a directory") << QByteArray("@/cfg") << QByteArray("@/cfg/");
    // The result ends in exactly one slash, so the root must not become "//".
    QTest::newRow("the root") << QByteArray("/") << QByteArray("/");
    QTest::newRow("none") << QByteArray() << QByteArray();
}

void TestSettings::windowsDirectory()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, expected);
    const QByteArray oldHome = qgetenv("HOME");
    // Without HOME there is no fallback, so the row with an empty XDG_CONFIG_HOME must give an
    // empty result.
    qunsetenv("HOME");
    qputenv("XDG_CONFIG_HOME", xdg.replace("@", m_dir->path()));
    const QByteArray found = GetWindowsDir();
    // Restored before the comparison, since a failing QCOMPARE leaves the function at once.
    qputenv("HOME", oldHome);
    QCOMPARE(found, expected.replace("@", m_dir->path()));
}

void TestSettings::missingFileGetsDefaultsInEveryMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("Read") << QStringLiteral("Read");
    QTest::newRow("Write") << QStringLiteral("Write");
    // The mode is matched by case: these two spellings still create the default file, but neither
    // apply nor store anything afterwards.
    QTest::newRow("read, another case") << QStringLiteral("read");
    QTest::newRow("WRITE, another case") << QStringLiteral("WRITE");
}

void TestSettings::missingFileGetsDefaultsInEveryMode()
{
    QFETCH(QString, mode);
    FakeWindow window;
    // The opposite of the default Active=1, so a read that switched hints on would be logged, and
    // a write must turn the stored 1 into 0.
    window.hints = false;
    QVERIFY(ProcessSettings(mode, window));
    // Only a read applies them: no history, hints left alone, Medium.
    QCOMPARE(window.calls, mode == QLatin1String("Read") ? QStringList(QStringLiteral("speed 2"))
                                                         : QStringList());
    // The defaults are written first and the window's values then go over them: hints off gives
    // Active=0 and the stamp directory lands in Access1. The menu holds no history, so the other
    // two slots keep their placeholder.
    if (mode == QLatin1String("Write"))
        QCOMPARE(settings(), QByteArray("[Hints]\nActive=0\n\n[Timer]\nSpeed=2\n\n[History]\n"
                                        "Access1=/stamp\nAccess2=History\nAccess3=History\n"));
    else
        QCOMPARE(settings(), kDefaults);
    QVERIFY(m_messages.take().isEmpty());
}

void TestSettings::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("calls");
    const auto calls = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* c : list)
            out << QString::fromLatin1(c);
        return out;
    };
    QTest::newRow("all three slots")
        << QByteArray("[History]\nAccess1=/a\nAccess2=/b\nAccess3=/c\n")
        << calls({"separator", "item 1 /a", "item 2 /b", "item 3 /c"});
    QTest::newRow("slot 1 only") << QByteArray("[History]\nAccess1=/a\nAccess2=History\n")
                                 << calls({"separator", "item 1 /a"});
    // The separator belongs to slot 1 alone; slot 2 by itself is added without one.
    QTest::newRow("slot 1 empty: no separator")
        << QByteArray("[History]\nAccess1=History\nAccess2=/b\n") << calls({"item 2 /b"});
    // "Error", an empty value and "History" all mean that the slot has nothing to show.
    QTest::newRow("placeholders and empty values")
        << QByteArray("[History]\nAccess1=Error\nAccess2=\nAccess3=History\n") << calls({});
    // Placeholders are compared by case, so "history" passes as a directory name.
    QTest::newRow("placeholder in another case is a directory")
        << QByteArray("[History]\nAccess1=history\n") << calls({"separator", "item 1 history"});
    QTest::newRow("hints off") << QByteArray("[Hints]\nActive=0\n") << calls({"hints off"});
    QTest::newRow("hints off in hexadecimal")
        << QByteArray("[Hints]\nActive=0x0\n") << calls({"hints off"});
    // Only a value that reads as 0 has an effect. Other numbers and text that is no number leave
    // the hints as they are, without failing the read.
    QTest::newRow("hints -1") << QByteArray("[Hints]\nActive=-1\n") << calls({});
    QTest::newRow("hints not a number") << QByteArray("[Hints]\nActive=off\n") << calls({});
    QTest::newRow("hints 2") << QByteArray("[Hints]\nActive=2\n") << calls({});
    QTest::newRow("speed slow") << QByteArray("[Timer]\nSpeed=1\n") << calls({"speed 1"});
    QTest::newRow("speed fast") << QByteArray("[Timer]\nSpeed=3\n") << calls({"speed 3"});
    // Speeds 1 to 3 are applied; anything else is passed over and the window keeps its position.
    QTest::newRow("speed 4") << QByteArray("[Timer]\nSpeed=4\n") << calls({});
    QTest::newRow("speed -2") << QByteArray("[Timer]\nSpeed=-2\n") << calls({});
    QTest::newRow("speed not a number") << QByteArray("[Timer]\nSpeed=abc\n") << calls({});
    // Even cut to 16 bits, 70000 would be 4464 and still off the scale. History and hints are
    // applied, the speed is not, and the call succeeds.
    QTest::newRow("speed beyond 16 bits, after history and hints")
        << QByteArray("[History]\nAccess1=/a\n[Hints]\nActive=0\n[Timer]\nSpeed=70000\n")
        << calls({"separator", "item 1 /a", "hints off"});
    // The order of the calls is fixed as history, hints, speed, whatever the order of the sections
    // in the file.
    QTest::newRow("everything, in order")
        << QByteArray("[Timer]\nSpeed=3\n[Hints]\nActive=0\n[History]\nAccess3=/c\n")
        << calls({"item 3 /c", "hints off", "speed 3"});
}

void TestSettings::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, calls);
    putSettings(file);
    FakeWindow window;
    QVERIFY(ProcessSettings(QStringLiteral("Read"), window));
    QCOMPARE(window.calls, calls);
    // An existing file is not filled up with defaults either, although most rows lack whole
    // sections.
    QCOMPARE(settings(), file); // a read changes nothing in the file
    QVERIFY(m_messages.take().isEmpty());
}

void TestSettings::write_data()
{
    QTest::addColumn<QList<QByteArray>>("menu"); // after "E&xit"
    QTest::addColumn<bool>("hints");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("stamp");
    QTest::addColumn<QByteArray>("expected"); // Active, Speed, Access1..3 joined by "|"
    using Menu = QList<QByteArray>;
    // The file starts with /one, /two and /three. With no history in the menu only Access1 is
    // replaced; the other slots are not cleared.
    QTest::newRow("no history items")
        << Menu() << true << 2 << QByteArray("/s") << QByteArray("1|2|/s|/two|/three");
    QTest::newRow("slot 1 only") << Menu{"-", "/a"} << true << 1 << QByteArray("/s")
                                 << QByteArray("1|1|/s|/a|/three");
    QTest::newRow("slots 1 and 2")
        << Menu{"-", "/a", "/b"} << true << 3 << QByteArray("/s") << QByteArray("1|3|/s|/a|/b");
    // The stamp directory takes slot 1, /a moves to slot 2 and /b to slot 3, so /c drops out.
    QTest::newRow("all three slots") << Menu{"-", "/a", "/b", "/c"} << false << 2
                                     << QByteArray("/s") << QByteArray("0|2|/s|/a|/b");
    // With "E&xit" the menu has two entries, which fits no layout a separator could give, so even
    // Access1 stays.
    QTest::newRow("slot 2 alone: history left")
        << Menu{"/b"} << true << 2 << QByteArray("/s") << QByteArray("1|2|/one|/two|/three");
    // Three entries, as for "-" and "/a": the directory is taken by position, so /c at index 2
    // goes to Access2 and /b at index 1 is ignored.
    QTest::newRow("slots 2 and 3 without slot 1")
        << Menu{"/b", "/c"} << true << 2 << QByteArray("/s") << QByteArray("1|2|/s|/c|/three");
    // Six entries are more than one read can add, so the history is not touched at all.
    QTest::newRow("a second read's items: history left")
        << Menu{"-", "/a", "-", "/a", "/b"} << true << 2 << QByteArray("/s")
        << QByteArray("1|2|/one|/two|/three");
    // Position 0 is no speed, so the 9 from the prepared file must survive.
    QTest::newRow("bar off the scale: speed left")
        << Menu() << true << 0 << QByteArray("/s") << QByteArray("1|9|/s|/two|/three");
    // Holds an ampersand, spaces, a byte that is not UTF-8, and 314 bytes in all, so decoding,
    // menu escaping or a short buffer would alter it. It must not contain "|", which separates the
    // expected values.
    const QByteArray odd = "/tmp/R&D caf\xe9 " + QByteArray(300, 'x');
    QTest::newRow("directories byte for byte, whole")
        << Menu{"-", odd} << true << 2 << odd << "1|2|" + odd + "|" + odd + "|/three";
}

void TestSettings::write()
{
    QFETCH(QList<QByteArray>, menu);
    QFETCH(bool, hints);
    QFETCH(int, position);
    QFETCH(QByteArray, stamp);
    QFETCH(QByteArray, expected);
    // Speed=9 is a value the write never stores, so a speed left alone can be told from a stored
    // one. The comment line and [Other] are there to show that foreign content survives.
    putSettings("; kept\n[Hints]\nActive=1\n[Timer]\nSpeed=9\n[History]\n"
                "Access1=/one\nAccess2=/two\nAccess3=/three\n[Other]\nX=1\n");
    FakeWindow window;
    window.menu << menu;
    window.hints = hints;
    window.position = position;
    window.stamp = stamp;
    QVERIFY(ProcessSettings(QStringLiteral("Write"), window));
    const TIniFile ini(settingsPath());
    // "?" is the fallback for a missing key and equals no expected value, so a lost key fails the
    // comparison.
    const QList<QByteArray> values = {
        ini.ReadString("Hints", "Active", "?"), ini.ReadString("Timer", "Speed", "?"),
        ini.ReadString("History", "Access1", "?"), ini.ReadString("History", "Access2", "?"),
        ini.ReadString("History", "Access3", "?")};
    QCOMPARE(values, expected.split('|'));
    QVERIFY(settings().startsWith("; kept\n[Hints]\n"));
    QVERIFY(settings().endsWith("[Other]\nX=1\n"));
    QVERIFY(m_messages.take().isEmpty());
}

void TestSettings::historyShiftsThreeDeep()
{
    // Each run reads the history into its menu and, at its close, stores
    // the Stamp page's directory in front of it.
    QList<QByteArray> seen;
    // /d2 comes twice to show that duplicates are kept: the third run stores it in front of
    // itself, giving /d2 /d2 /d1.
    for (const char* stamp : {"/d1", "/d2", "/d2", "/d3", "/d4"}) {
        // A new window for each run, because a second read into the same menu would append its
        // items again and the write would then leave the history alone.
        FakeWindow window;
        QVERIFY(ProcessSettings(QStringLiteral("Read"), window));
        // Skips "E&xit", so the first run, which finds only placeholders, gives an empty text.
        seen << window.menu.mid(1).join(' ');
        window.stamp = stamp;
        QVERIFY(ProcessSettings(QStringLiteral("Write"), window));
    }
    seen << TIniFile(settingsPath()).ReadString("History", "Access1", "?") + " " +
                TIniFile(settingsPath()).ReadString("History", "Access2", "?") + " " +
                TIniFile(settingsPath()).ReadString("History", "Access3", "?");
    QCOMPARE(seen, QList<QByteArray>({"", "- /d1", "- /d2 /d1", "- /d2 /d2 /d1", "- /d3 /d2 /d2",
                                      "/d4 /d3 /d2"}));
}

void TestSettings::hiddenFileCountsAsMissing()
{
    putSettings("[Hints]\nActive=0\n[Mine]\nX=1\n");
    // The hidden attribute alone makes the lookup miss the file, although it can still be opened
    // and written.
    QCOMPARE(dosfiles::FileSetAttr(settingsPath(), dosfiles::attrHidden), 0);
    FakeWindow window;
    QVERIFY(ProcessSettings(QStringLiteral("Read"), window));
    // The defaults went over "Active=0" first.
    QCOMPARE(window.calls, QStringList(QStringLiteral("speed 2")));
    // Defaults are written key by key into the existing text: Active turns from 0 to 1, [Mine]
    // stays, and the two absent sections are appended, each after a blank line.
    QCOMPARE(settings(), QByteArray("[Hints]\nActive=1\n[Mine]\nX=1\n\n[Timer]\nSpeed=2\n\n"
                                    "[History]\nAccess1=History\nAccess2=History\n"
                                    "Access3=History\n"));
    QCOMPARE(dosfiles::FileGetAttr(settingsPath()), int(dosfiles::attrHidden));
}

void TestSettings::noWindowsDirectory()
{
    const QByteArray oldHome = qgetenv("HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    // The answer is set up before the call, which shows its message while it runs.
    m_messages.answer(msg::Answer::Ok);
    FakeWindow window;
    const bool done = ProcessSettings(QStringLiteral("Read"), window);
    // HOME is put back before any check can leave the function; cleanup() restores
    // XDG_CONFIG_HOME.
    qputenv("HOME", oldHome);
    QVERIFY(!done);
    QCOMPARE(m_messages.take(),
             QStringList(QStringLiteral("Error: Path to the Windows\rDirectory not found.")));
}

void TestSettings::defaultsNotWritten_data()
{
    QTest::addColumn<bool>("directoryInTheWay");
    QTest::newRow("a directory of the file's name") << true;
    QTest::newRow("a hidden read-only file") << false;
}

void TestSettings::defaultsNotWritten()
{
    QFETCH(bool, directoryInTheWay);
    if (directoryInTheWay) {
        QCOMPARE(::mkdir(m_config.constData(), 0700), 0);
        QCOMPARE(::mkdir(settingsPath().constData(), 0700), 0);
    } else {
        // Being hidden sends the call down the path that writes defaults, and being read-only
        // makes that write fail. Had the file been read instead, Active=0 would have logged "hints
        // off".
        putSettings("[Hints]\nActive=0\n");
        QCOMPARE(
            dosfiles::FileSetAttr(settingsPath(), dosfiles::attrHidden | dosfiles::attrReadOnly),
            0);
    }
    m_messages.answer(msg::Answer::Ok);
    FakeWindow window;
    QVERIFY(!ProcessSettings(QStringLiteral("Read"), window));
    QCOMPARE(m_messages.take(), QStringList(QStringLiteral("Error: A problem was encountered\r"
                                                           "writing to the ORVANTA\r"
                                                           "initialization file")));
    // When the defaults cannot be stored the read stops there; nothing is applied to the window.
    QVERIFY(window.calls.isEmpty());
    if (!directoryInTheWay)
        QCOMPARE(settings(), QByteArray("[Hints]\nActive=0\n"));
}

void TestSettings::failedReadKeepsWhatItDid()
{
    putSettings("[History]\nAccess1=/a\nAccess2=/b\n[Hints]\nActive=0\n");
    FakeWindow window;
    window.failAtSlot = 2;
    QVERIFY(!ProcessSettings(QStringLiteral("Read"), window));
    // The exception becomes a false result without undoing slot 1. Hints come after the history,
    // so Active=0 is not reached.
    QCOMPARE(window.calls, QStringList({QStringLiteral("separator"), QStringLiteral("item 1 /a")}));
    QVERIFY(m_messages.take().isEmpty()); // the caller reacts, not the call
}

void TestSettings::failedWriteKeepsWhatItWrote()
{
    // A line break in the Stamp page's directory cannot be stored: the
    // writes before it stand, the Access1 write and those after it do not.
    putSettings("[Hints]\nActive=1\n[Timer]\nSpeed=2\n[History]\n"
                "Access1=/one\nAccess2=/two\nAccess3=/three\n");
    FakeWindow window;
    window.menu << "-"
                << "/a"
                << "/b";
    window.hints = false;
    // The window offers "-", /a and /b, so the history would be shifted in full if this directory
    // could be stored.
    window.stamp = "/tmp/two\nlines";
    QVERIFY(!ProcessSettings(QStringLiteral("Write"), window));
    // Access2 and Access3 already hold the shifted /a and /b, which shows that they are written
    // before Access1. Nothing is rolled back, so /one stays in slot 1 while /two and /three are
    // gone. Speed was 2 before as well, so it tells nothing about the order.
    QCOMPARE(settings(), QByteArray("[Hints]\nActive=0\n[Timer]\nSpeed=2\n[History]\n"
                                    "Access1=/one\nAccess2=/a\nAccess3=/b\n"));
    QVERIFY(m_messages.take().isEmpty());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
