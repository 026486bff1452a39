/*
 * Exercises the file, directory, drive and filter lists and the percentage gauge with real
 * directories and simulated mouse and key input. The list tests fill a TestDir, point a control at
 * it and compare names, selection and the number of Click and Change signals. The controls are
 * also tested as a chain: the drive box sets the directory list, which sets the file list, while
 * the filter box sets the file list's mask. Reading a directory also moves the process's working
 * directory, which all tests share, so it is recorded once at the start and restored after each
 * test.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QDir>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QStyle>
#include <QTest>

#include "childtest.h"
#include "cleanstate.h"
#include "core/platform/errors.h"
#include "eventcounter.h"
#include "gui/controls/directorylistbox.h"
#include "gui/controls/drivecombobox.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/filtercombobox.h"
#include "gui/controls/gauge.h"
#include "listprobe.h"
#include "scriptedmessages.h"
#include "testdir.h"

namespace {

// Collects the entries in list order as raw bytes, not as shown text, so that comparisons also
// hold for names that are not valid UTF-8.
QList<QByteArray> names(const FileListBox& list)
{
    QList<QByteArray> out;
    for (qint32 i = 0; i < list.count(); ++i)
        out.append(list.item(i));
    return out;
}

} // namespace

// Each test builds its own controls and directories as locals. What lasts from test to test is the
// start directory, the message script and the process's working directory.
class TestControls final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void masks_data();
    void masks();
    void listsFilesOfEveryAttributeOnly();
    void listOrder_data();
    void listOrder();
    void maskFiltersTheList();
    void reReadDropsSelectionAndNotifiesOnce();
    void reReadFailureLeavesTheList();
    void refusedDirectoryKeepsTheWorkingDirectory_data();
    void refusedDirectoryKeepsTheWorkingDirectory();
    void indexOutsideTheList_data();
    void indexOutsideTheList();
    void nonUtf8NamesStayByteExact();
    void userSelection_data();
    void userSelection();
    void selectionByProgramIsSilent();
    void changeFollowsClickOnAnotherEntry();
    void disabledListTakesNoInput();
    void rowsAsTightAsANameAndItsPicture();
    void assistiveToolsSeeTheSelectedEntries();

    void gaugePercent_data();
    void gaugePercent();
    void gaugeRepaintsOnlyOnVisibleChange();
    void gaugeTextReadsOverTheBar_data();
    void gaugeTextReadsOverTheBar();

    void directoryListDrivesFileList();
    void directoryListRejectsUnreadableDirectory();
    void driveBoxMovesToVolumeRoot();
    void filterBoxSetsMask();

private:
    // Kept as bytes, since it goes back to chdir unchanged.
    QByteArray m_startDir;
    ScriptedMessages m_messages;
};

// Runs once, before any control has had the chance to move the working directory.
void TestControls::initTestCase()
{
    m_startDir = currentDirectory();
}

void TestControls::cleanup()
{
    verifyCleanState(m_messages);
    // The test's last working directory may be inside a TestDir that no longer exists by now, and
    // the next test must not start from there.
    QVERIFY(::chdir(m_startDir.constData()) == 0);
}

void TestControls::masks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("matches");

    // "*.*" takes every name, even one without a dot, where a purely literal reading of the mask
    // would demand one.
    QTest::newRow("all, name without dot") << "README"
                                           << "*.*" << true;
    QTest::newRow("all, name with dots") << "a.b.c"
                                         << "*.*" << true;
    QTest::newRow("star alone") << "x.txt"
                                << "*" << true;
    QTest::newRow("extension, other case") << "NOTES.TXT"
                                           << "*.txt" << true;
    QTest::newRow("extension differs") << "notes.txt.bak"
                                       << "*.txt" << false;
    // The question mark stands for exactly one character: "1" fills it here, and the next row has
    // nothing between "a" and the dot, so it fails.
    QTest::newRow("question mark takes one") << "a1.pas"
                                             << "a?.pas" << true;
    QTest::newRow("question mark needs one") << "a.pas"
                                             << "a?.pas" << false;
    // Patterns are separated by semicolons and one match is enough. Blanks around a pattern do not
    // belong to it, as a later row shows.
    QTest::newRow("second of several") << "unit.dcu"
                                       << "*.pas;*.dcu" << true;
    QTest::newRow("none of several") << "unit.res"
                                     << "*.pas;*.dcu" << false;
    QTest::newRow("blanks around patterns") << "form.dfm"
                                            << "*.pas ; *.dfm" << true;
    // A mask ending in a dot means names without an extension, so "MAKEFILE" matches although it
    // contains no dot.
    QTest::newRow("trailing dot, no extension") << "MAKEFILE"
                                                << "*." << true;
    QTest::newRow("trailing dot, extension") << "make.bat"
                                             << "*." << false;
    // The first star takes nothing and the second takes "cb", which leaves "d.c" for the literal
    // end. The next row has "e" in place of "d", so no split of the name can work.
    QTest::newRow("stars backtrack") << "abcbd.c"
                                     << "a*b*d.c" << true;
    QTest::newRow("stars backtrack, no match") << "abcbe.c"
                                               << "a*b*d.c" << false;
    QTest::newRow("exact name") << "Zelto.Ini"
                                << "zelto.ini" << true;
    // Masks ignore case beyond ASCII too, unlike the sort order, which folds ASCII letters only
    // (see listOrder_data).
    QTest::newRow("non-ASCII case")
        << QString::fromUtf8("ÉTÉ.TXT") << QString::fromUtf8("été.*") << true;
    QTest::newRow("empty mask takes all") << "x"
                                          << "" << true;
}

void TestControls::masks()
{
    QFETCH(QString, name);
    QFETCH(QString, mask);
    QFETCH(bool, matches);
    // Called on the class, without a list or any files, so these rows check the pattern rules
    // alone.
    QCOMPARE(FileListBox::matchesMask(name, mask), matches);
}

void TestControls::listsFilesOfEveryAttributeOnly()
{
    TestDir dir;
    dir.create("normal.txt");
    dir.create("readonly.txt", TestDir::File().withMode(0444));
    // None of the attributes set here keeps a file out of the list, nor does read-only mode or a
    // leading dot.
    dir.create("hidden.sys", TestDir::File().withDosAttr(0x02));
    dir.create("system.sys", TestDir::File().withDosAttr(0x04));
    dir.create("archive.dat", TestDir::File().withDosAttr(0x20));
    dir.create(".dotfile");
    dir.mkdir("subdir");
    // The targets are relative to the link's own directory. A link is judged by what it points to:
    // the one to a file is listed, the one to a directory and the dangling one are not.
    QVERIFY(::symlink("normal.txt", dir.filePath("link-to-file").constData()) == 0);
    QVERIFY(::symlink("subdir", dir.filePath("link-to-dir").constData()) == 0);
    QVERIFY(::symlink("missing", dir.filePath("dangling").constData()) == 0);
    QVERIFY(::mkfifo(dir.filePath("fifo").constData(), 0600) == 0);

    FileListBox list;
    list.setDirectory(dir.path());
    // Sorted without regard to case; directories, dangling links and fifos left out.
    const QList<QByteArray> expected{".dotfile",   "archive.dat",  "hidden.sys", "link-to-file",
                                     "normal.txt", "readonly.txt", "system.sys"};
    QCOMPARE(names(list), expected);
    QCOMPARE(list.itemText(4), QStringLiteral("normal.txt"));
}

void TestControls::listOrder_data()
{
    QTest::addColumn<QList<QByteArray>>("order");
    // Without regard to ASCII case; names that differ only in case in byte order.
    QTest::newRow("case alone") << QList<QByteArray>{"A", "a", "B", "b"};
    // The dot sorts before letters, so "a.txt" comes ahead of "ab", and a name that is the
    // beginning of another comes first whatever the case.
    QTest::newRow("a name before its longer names")
        << QList<QByteArray>{"a", "a.txt", "ab", "AB.txt"};
    // "_" lies between the upper and the lower case letters.
    QTest::newRow("letters compared as lower case") << QList<QByteArray>{"_x", "yak", "Zed"};
    // The names differ first in their second byte, 0x84 against 0xA4, and that decides before "z"
    // and "a" are reached. Octal escapes end after three digits, whereas a hex escape would
    // swallow the "a" that follows.
    QTest::newRow("other letters keep their bytes") // Äz before äa
        << QList<QByteArray>{"b", "\303\204z", "\303\244a"};
    // The names are alike for seventeen characters once case is ignored, so a comparison that
    // stops after a fixed prefix would get them wrong. The first two are equal throughout when
    // folded, and byte order puts "S" ahead of "s".
    QTest::newRow("long names alike at the start") << QList<QByteArray>{
        "SIXTEEN-AND-MORE-a", "sixteen-and-more-A", "sixteen-and-more-b", "Sixteen-and-more-B.txt"};
    // No numeric sorting: "file10.txt" precedes "file2.txt" because "1" is below "2", and
    // "file1.txt" leads because the dot is below "0".
    QTest::newRow("digits as characters")
        << QList<QByteArray>{"file1.txt", "file10.txt", "file100.txt", "file2.txt"};
}

void TestControls::listOrder()
{
    QFETCH(QList<QByteArray>, order);
    TestDir dir;
    // Created from last to first, so that a list left in order of creation would not pass.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        dir.create(*it);
    FileListBox list;
    list.setDirectory(dir.path());
    QCOMPARE(names(list), order);
}

void TestControls::maskFiltersTheList()
{
    TestDir dir;
    dir.create("a.PAS");
    dir.create("b.dcu");
    dir.create("c.txt");
    FileListBox list;
    list.setDirectory(dir.path());
    // Attached after the first read, so it counts only what the mask changes cause.
    QSignalSpy change(&list, &FileListBox::Change);
    // The case of each pattern is the opposite of its file's extension, so both entries also
    // depend on matching without regard to case.
    list.setMask("*.pas;*.DCU");
    QCOMPARE(names(list), (QList<QByteArray>{"a.PAS", "b.dcu"}));
    QCOMPARE(change.count(), 1);
    list.setMask("*.pas;*.DCU"); // the same mask reads nothing again
    QCOMPARE(change.count(), 1);
}

void TestControls::reReadDropsSelectionAndNotifiesOnce()
{
    TestDir dir;
    dir.create("one");
    dir.create("two");
    FileListBox list;
    list.setDirectory(dir.path());
    // Moves away from the listed directory, so the check at the end proves that Update itself goes
    // back there.
    QVERIFY(::chdir("/") == 0);
    list.setSelected(0, true);
    list.setSelected(1, true);
    // Not in the list until the re-read: the count goes from 2 to 3.
    dir.create("three");

    QSignalSpy click(&list, &FileListBox::Click);
    qint32 countAtChange = -1;
    // Stores the count at the moment of the signal. A Change sent before the list was filled would
    // leave a number other than 3 here.
    connect(&list, &FileListBox::Change, this, [&] { countAtChange = list.count(); });
    QSignalSpy change(&list, &FileListBox::Change);
    list.Update();

    QCOMPARE(change.count(), 1);
    // Dropping two selected entries is not a user action, so no Click goes out.
    QCOMPARE(click.count(), 0);
    QCOMPARE(countAtChange, 3); // the notification comes after the list is filled
    QCOMPARE(selection(list), QList<qint32>{});
    QCOMPARE(currentDirectory(), dir.path());
    QCOMPARE(list.directory(), dir.path());
}

// A read that fails must act as if it had not been tried: entries, selection and directory stay,
// no Change is sent, and the caller gets an InOutError.
void TestControls::reReadFailureLeavesTheList()
{
    TestDir dir;
    const QByteArray sub = dir.mkdir("gone");
    QVERIFY(!dir.create("gone/kept").isEmpty());
    FileListBox list;
    list.setDirectory(sub);
    list.setSelected(0, true);
    // Leaves the directory that is about to be removed. The file has to go first, as rmdir takes
    // only an empty directory.
    QVERIFY(::chdir("/") == 0);
    QVERIFY(::unlink((sub + "/kept").constData()) == 0);
    QVERIFY(::rmdir(sub.constData()) == 0);

    QSignalSpy change(&list, &FileListBox::Change);
    QVERIFY_THROWS_EXCEPTION(InOutError, list.Update());
    QCOMPARE(names(list), QList<QByteArray>{"kept"});
    QVERIFY(list.selected(0));
    QCOMPARE(change.count(), 0);

    QVERIFY_THROWS_EXCEPTION(InOutError, list.setDirectory(dir.path() + "/never"));
    // The old directory is still reported, although it no longer exists on disk, because the list
    // goes on showing its entries.
    QCOMPARE(list.directory(), sub);
    QCOMPARE(names(list), QList<QByteArray>{"kept"});
}

void TestControls::refusedDirectoryKeepsTheWorkingDirectory_data()
{
    QTest::addColumn<int>("mode");
    // The two modes fail at different steps: with 0100 the directory can be entered but not
    // listed, with 0400 its names can be read but it cannot be entered. Whichever step comes
    // first, the other must be undone or never reached.
    QTest::newRow("search but no read") << 0100;
    QTest::newRow("read but no search") << 0400;
}

void TestControls::refusedDirectoryKeepsTheWorkingDirectory()
{
    // Root passes every permission check.
    RUN_UNPRIVILEGED();
    QFETCH(int, mode);
    TestDir dir;
    QVERIFY(!dir.create("top.txt").isEmpty());
    const QByteArray sub = dir.mkdir("refused");
    QVERIFY(!dir.create("refused/inner.txt").isEmpty());
    FileListBox files;
    DirectoryListBox dirs;
    dirs.setFileList(&files);
    dirs.setDirectory(dir.path());
    QCOMPARE(currentDirectory(), dir.path());
    QCOMPARE(::chmod(sub.constData(), mode_t(mode)), 0);
    // Restores access however the test ends, including a failed check that returns early. Declared
    // after dir, it runs before dir is destroyed.
    const auto reopen = qScopeGuard([&] { ::chmod(sub.constData(), 0755); });

    QVERIFY_THROWS_EXCEPTION(InOutError, files.setDirectory(sub));
    QCOMPARE(files.directory(), dir.path());
    QCOMPARE(currentDirectory(), dir.path());
    // The same refusal through the directory list: neither control may move ahead of the other, so
    // both still name the old directory.
    QVERIFY_THROWS_EXCEPTION(InOutError, dirs.setDirectory(sub));
    QCOMPARE(dirs.directory(), dir.path());
    QCOMPARE(files.directory(), dir.path());
    QCOMPARE(names(files), QList<QByteArray>{"top.txt"});
    QCOMPARE(currentDirectory(), dir.path());
}

void TestControls::indexOutsideTheList_data()
{
    QTest::addColumn<qint32>("index");
    QTest::newRow("below") << qint32(-1);
    // Two files give the valid indexes 0 and 1, so 2 is the first one past the end.
    QTest::newRow("at count") << qint32(2);
    QTest::newRow("far beyond") << qint32(70000);
}

void TestControls::indexOutsideTheList()
{
    QFETCH(qint32, index);
    TestDir dir;
    dir.create("a");
    dir.create("b");
    FileListBox list;
    list.setDirectory(dir.path());
    QVERIFY_THROWS_EXCEPTION(ListIndexError, list.selected(index));
    QVERIFY_THROWS_EXCEPTION(ListIndexError, list.setSelected(index, true));
    QVERIFY_THROWS_EXCEPTION(ListIndexError, list.item(index));
    QVERIFY_THROWS_EXCEPTION(ListIndexError, list.itemText(index));
    // For setItemIndex only the indexes past the end are required to throw; the test makes no
    // claim about -1 there.
    if (index != -1)
        QVERIFY_THROWS_EXCEPTION(ListIndexError, list.setItemIndex(index));
    // None of the refused calls may leave an entry selected.
    QCOMPARE(selection(list), QList<qint32>{});
}

void TestControls::nonUtf8NamesStayByteExact()
{
    TestDir dir;
    // The byte 0xff occurs in no valid UTF-8 text, so this name cannot be turned into a string and
    // back without loss.
    const QByteArray raw("caf\xe9\xff.txt");
    dir.create(raw, TestDir::File().withContents("data"));
    FileListBox list;
    list.setDirectory(dir.path());
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.item(0), raw);
    QVERIFY(list.itemText(0).startsWith(u"caf"));
    const QByteArray path = list.directory() + '/' + list.item(0);
    // Opening the file proves that directory() and item() together give a usable path, byte for
    // byte.
    const int fd = ::open(path.constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    ::close(fd);
    // The shown text alone would not find the file again.
    QVERIFY(QFile::encodeName(list.itemText(0)) != raw);
}

void TestControls::userSelection_data()
{
    // Steps: "cN" click, "kN" Ctrl+click, "sN" Shift+click, "ksN" Ctrl+Shift+click,
    // "down"/"up"/"end"/"home" keys, a "+" prefix holds Shift, a "^" prefix Ctrl,
    // "space", "^space".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<qint32>>("selected");
    QTest::addColumn<qint32>("current");
    // Counts Click signals, which is not always the number of steps: moving the focus with Ctrl
    // and an arrow sends none.
    QTest::addColumn<int>("clicks");

    QTest::newRow("click selects one") << QStringList{"c2", "c4"} << QList<qint32>{4} << 4 << 2;
    // Ctrl+click toggles one entry and makes it current either way: the last step deselects 1, yet
    // 1 is the current entry.
    QTest::newRow("ctrl toggles") << QStringList{"c1", "k3", "k1"} << QList<qint32>{3} << 1 << 3;
    QTest::newRow("shift selects range")
        << QStringList{"c2", "s5"} << QList<qint32>{2, 3, 4, 5} << 5 << 2;
    // The plain click on 3 clears 0 and 7 and becomes the anchor, so Shift+click on 1 selects 1 to
    // 3.
    QTest::newRow("shift range replaces")
        << QStringList{"c0", "k7", "c3", "s1"} << QList<qint32>{1, 2, 3} << 1 << 4;
    // Ctrl+click on 2 sets the anchor; Ctrl+Shift+click on 4 then adds 2 to 4 and keeps 7, which
    // Shift alone would have dropped.
    QTest::newRow("ctrl shift adds range")
        << QStringList{"c7", "k2", "ks4"} << QList<qint32>{2, 3, 4, 7} << 4 << 3;
    QTest::newRow("arrows move selection")
        << QStringList{"c2", "down", "down"} << QList<qint32>{4} << 4 << 3;
    QTest::newRow("shift arrows extend")
        << QStringList{"c5", "+up", "+up"} << QList<qint32>{3, 4, 5} << 3 << 3;
    // Two moves take the focus from 1 to 3 without touching the selection, then Ctrl+Space adds 3.
    // Only the first click and the space are counted, hence 2.
    QTest::newRow("ctrl arrows move focus only")
        << QStringList{"c1", "^down", "^down", "^space"} << QList<qint32>{1, 3} << 3 << 2;
    QTest::newRow("space selects")
        << QStringList{"c1", "^down", "space"} << QList<qint32>{1, 2} << 2 << 2;
    QTest::newRow("end and home") << QStringList{"end", "+home"}
                                  << QList<qint32>{0, 1, 2, 3, 4, 5, 6, 7} << 0 << 2;
    // An arrow key that has nowhere to go still counts as a Click.
    QTest::newRow("up at the top stays") << QStringList{"c0", "up"} << QList<qint32>{0} << 0 << 2;
}

void TestControls::userSelection()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<qint32>, selected);
    QFETCH(qint32, current);
    QFETCH(int, clicks);

    TestDir dir;
    // Files "a" to "h" sort in that order, so the number in a step is the row in the list.
    for (char c = 'a'; c < 'a' + 8; ++c)
        dir.create(QByteArray(1, c));
    FileListBox list;
    // The clicks go to positions in the viewport, so the list is made tall enough to show its
    // eight rows.
    list.resize(200, 400);
    list.setDirectory(dir.path());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy click(&list, &FileListBox::Click);

    for (const QString& step : steps) {
        // Gives the centre of the row named in the step, after skipping the prefix letters: "ks4"
        // with a skip of 2 means row 4.
        const auto row = [&](int skip) {
            return list.visualRect(list.model()->index(step.mid(skip).toInt(), 0)).center();
        };
        // Has to come before the test for "k", which would also accept "ks4". The digit tests keep
        // words such as "space" from being taken for a Shift+click.
        if (step.startsWith(u"ks"))
            QTest::mouseClick(list.viewport(), Qt::LeftButton,
                              Qt::ControlModifier | Qt::ShiftModifier, row(2));
        else if (step[0] == u'c' && step[1].isDigit())
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row(1));
        else if (step[0] == u'k')
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, row(1));
        else if (step[0] == u's' && step[1].isDigit())
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, row(1));
        else {
            // A leading "+" or "^" becomes the modifier and is cut off: "+up" is Shift with the up
            // key. A word that is not one of the four named keys is sent as Space.
            Qt::KeyboardModifiers mods;
            QString key = step;
            if (key.startsWith(u'+')) {
                mods = Qt::ShiftModifier;
                key.remove(0, 1);
            } else if (key.startsWith(u'^')) {
                mods = Qt::ControlModifier;
                key.remove(0, 1);
            }
            const Qt::Key code = key == u"down"   ? Qt::Key_Down
                                 : key == u"up"   ? Qt::Key_Up
                                 : key == u"end"  ? Qt::Key_End
                                 : key == u"home" ? Qt::Key_Home
                                                  : Qt::Key_Space;
            QTest::keyClick(&list, code, mods);
        }
    }
    QCOMPARE(selection(list), selected);
    QCOMPARE(list.ItemIndex(), current);
    QCOMPARE(click.count(), clicks);
}

// Click and Change stand for user actions and re-reads, so code that selects entries must not set
// off the handlers attached to them.
void TestControls::selectionByProgramIsSilent()
{
    TestDir dir;
    dir.create("a");
    dir.create("b");
    FileListBox list;
    list.setDirectory(dir.path());
    QSignalSpy click(&list, &FileListBox::Click);
    QSignalSpy change(&list, &FileListBox::Change);
    list.setSelected(1, true);
    list.setSelected(0, true);
    list.setSelected(1, false);
    // Moves the current entry only: 1 becomes current but stays unselected, and 0 stays selected.
    list.setItemIndex(1);
    QCOMPARE(selection(list), QList<qint32>{0});
    QCOMPARE(list.ItemIndex(), 1);
    QCOMPARE(click.count() + change.count(), 0);
}

void TestControls::changeFollowsClickOnAnotherEntry()
{
    TestDir dir;
    for (const char* name : {"a", "b", "c"})
        dir.create(name);
    FileListBox list;
    list.resize(200, 200);
    list.setDirectory(dir.path());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Both signals write into one list, so their relative order is checked as well as their
    // number.
    QStringList events;
    connect(&list, &FileListBox::Click, this, [&] { events << QStringLiteral("click"); });
    connect(&list, &FileListBox::Change, this, [&] { events << QStringLiteral("change"); });
    const auto at = [&](int r) { return list.visualRect(list.model()->index(r, 0)).center(); };

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at(0)); // the entry of the last re-read
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at(2));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, at(2));
    list.Update();
    // The first click hits the entry that is already current and gives no change, the second
    // reaches a new one and gives both, the third toggles the same entry, and the re-read sends a
    // change without a click.
    QCOMPARE(events, (QStringList{"click", "click", "change", "click", "change"}));
}

void TestControls::disabledListTakesNoInput()
{
    TestDir dir;
    dir.create("a");
    dir.create("b");
    FileListBox list;
    list.setDirectory(dir.path());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Disabled only after it is shown, so the row positions are real and the click would hit entry
    // "b".
    list.setEnabled(false);
    QSignalSpy click(&list, &FileListBox::Click);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(1, 0)).center());
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(selection(list), QList<qint32>{});
    QCOMPARE(click.count(), 0);
}

void TestControls::assistiveToolsSeeTheSelectedEntries()
{
    // As a standard list view: items named by their entries, selected
    // entries in the selected state (no description stands in for it).
    TestDir dir;
    for (const char* name : {"a", "b", "c"})
        dir.create(name);
    FileListBox list;
    list.setDirectory(dir.path());
    list.setSelected(0, true);
    list.setSelected(2, true);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&list);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::List);
    const auto items = [&] {
        QStringList out;
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface* item = accessible->child(i);
            // Name, selection mark and description are joined, so an unexpected description would
            // break the comparison just as a wrong state would.
            out << item->text(QAccessible::Name) + (item->state().selected ? "+" : "") +
                       item->text(QAccessible::Description);
            if (item->role() != QAccessible::ListItem)
                out << QStringLiteral("(not an item)");
        }
        return out;
    };
    QCOMPARE(items(), (QStringList{"a+", "b", "c+"}));
    QAccessibleTableInterface* table = accessible->tableInterface();
    QVERIFY(table);
    // The table view of the same list must agree with the item states: rows 0 and 2.
    QCOMPARE(table->selectedRows(), (QList<int>{0, 2}));

    // A re-read: the new entries, none selected.
    dir.create("d");
    // The interfaces obtained before the re-read are used again afterwards, as a screen reader
    // would hold on to them, and must report the new entries.
    list.Update();
    QCOMPARE(items(), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(table->selectedRowCount(), 0);
}

void TestControls::rowsAsTightAsANameAndItsPicture()
{
    TestDir dir;
    for (const QByteArray name : {"a.txt", "b.txt", "c.txt"})
        dir.create(name);
    dir.mkdir("sub");
    FileListBox files;
    DirectoryListBox dirs;
    dirs.setFileList(&files);
    dirs.setDirectory(dir.path());
    const int small = files.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &files);
    // The casts give both lists a common pointer type, which the braced list needs.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(&files), static_cast<QAbstractItemView*>(&dirs)}) {
        const int row = view->sizeHintForRow(0);
        // The row may exceed the taller of text and icon by four pixels at most: with a text
        // height of 15 and icons of 16, up to 20.
        QVERIFY2(row <= qMax(view->fontMetrics().height(), small) + 4,
                 qPrintable(QStringLiteral("%1: rows of %2 pixels")
                                .arg(QString::fromLatin1(view->metaObject()->className()))
                                .arg(row)));
    }
}

void TestControls::gaugePercent_data()
{
    QTest::addColumn<qint32>("minimum");
    QTest::addColumn<qint32>("maximum");
    QTest::addColumn<QList<qint32>>("writes");
    QTest::addColumn<qint32>("progress");
    QTest::addColumn<qint32>("percent");

    QTest::newRow("as created") << 0 << 100 << QList<qint32>{} << 0 << 0;
    QTest::newRow("half") << 0 << 10 << QList<qint32>{5} << 5 << 50;
    // Two thirds are 66.67 per cent, and the fraction is cut off, not rounded up.
    QTest::newRow("truncated") << 0 << 3 << QList<qint32>{2} << 2 << 66;
    QTest::newRow("full") << 0 << 7 << QList<qint32>{7} << 7 << 100;
    // An empty range gives 0 per cent and must not lead to a division by zero.
    QTest::newRow("max equals min") << 0 << 0 << QList<qint32>{0} << 0 << 0;
    // With the maximum below the minimum no value lies in range, so both writes are dropped and
    // the progress stays 0.
    QTest::newRow("max below min, progress ignored") << 0 << -1 << QList<qint32>{0, 5} << 0 << 0;
    // A value out of range is dropped, not clamped: after 4 and 11 the gauge still stands at 4,
    // not at 10.
    QTest::newRow("above max ignored") << 0 << 10 << QList<qint32>{4, 11} << 4 << 40;
    QTest::newRow("below min ignored") << 0 << 10 << QList<qint32>{4, -1} << 4 << 40;
    // Measured from the minimum: 5 of 10 steps are 50 per cent, where 15 of 20 would give 75.
    QTest::newRow("with a minimum") << 10 << 20 << QList<qint32>{15} << 15 << 50;
    QTest::newRow("large span") << 0 << 99999 << QList<qint32>{99998} << 99998 << 99;
    // The progress times 100 no longer fits in 32 bits, so the percentage has to be worked out in
    // a wider type.
    QTest::newRow("extremes") << 0 << 2147483647 << QList<qint32>{2147483647} << 2147483647 << 100;
}

void TestControls::gaugePercent()
{
    QFETCH(qint32, minimum);
    QFETCH(qint32, maximum);
    QFETCH(QList<qint32>, writes);
    QFETCH(qint32, progress);
    QFETCH(qint32, percent);

    Gauge gauge;
    QCOMPARE(gauge.MaxValue(), 100);
    // The range is set before any progress, since each write is judged against the limits in force
    // at that moment.
    gauge.setMinValue(minimum);
    gauge.setMaxValue(maximum);
    QCOMPARE(gauge.MaxValue(), maximum);
    for (qint32 value : writes)
        gauge.setProgress(value);
    QCOMPARE(gauge.Progress(), progress);
    QCOMPARE(gauge.percent(), percent);
}

void TestControls::gaugeRepaintsOnlyOnVisibleChange()
{
    Gauge gauge;
    gauge.resize(102, 20); // 100 pixels of bar
    // With 100 pixels and 100 per cent for 10000 steps, one pixel and one per cent both take 100
    // steps, so the values 0 to 99 change nothing that can be seen.
    gauge.setMaxValue(10000);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    EventCounter paints(&gauge, QEvent::Paint);

    for (qint32 i = 0; i < 100; ++i) // below one per cent and one pixel
        gauge.setProgress(i);
    // Lets a repaint that was asked for arrive before the count is read; otherwise a needless one
    // would go unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);

    gauge.setProgress(100);
    // The repaint comes through the event loop some time after setProgress, so the check waits for
    // it.
    QTRY_COMPARE(paints.count, 1);
    QCOMPARE(gauge.percent(), 1);
}

void TestControls::gaugeTextReadsOverTheBar_data()
{
    QTest::addColumn<QColor>("bar");
    QTest::addColumn<int>("progress");
    QTest::newRow("blue, full") << QColor(Qt::blue) << 100;
    QTest::newRow("blue, half") << QColor(Qt::blue) << 50;
    // Over a white background this bar is 63 + 31 + 0 = 94 away from it, beyond the limit of 60
    // used below, so the bar itself is not mistaken for text.
    QTest::newRow("light bar, full") << QColor(0xc0, 0xe0, 0xff) << 100;
}

void TestControls::gaugeTextReadsOverTheBar()
{
    // Over the filled part the percentage takes the gauge's background
    // colour, over the rest its text colour, as a percentage gauge draws it.
    QFETCH(QColor, bar);
    QFETCH(int, progress);
    Gauge gauge;
    gauge.resize(102, 20);
    gauge.setForeColor(bar);
    gauge.setProgress(progress);
    const QImage image = gauge.grab().toImage();
    const QColor back = gauge.palette().color(QPalette::Base);
    const QColor text = gauge.palette().color(QPalette::Text);
    // At 50 the bar covers columns 1 to 50 and barEnd is 51. At 100 it is 101, past the last
    // column looked at, so no rest remains.
    const int barEnd = 1 + progress; // one pixel per per cent after the frame
    // Adds up the differences of the three channels, from 0 for equal colours to 765 for black
    // against white. Limits instead of equality allow for the blended edges of the letters.
    const auto distance = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    int textOverBar = 0;
    int textOverRest = 0;
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (x < barEnd) {
                // Holds for every pixel of the filled part: nothing there may come near the normal
                // text colour.
                QVERIFY2(distance(pixel, text) >= 150,
                         qPrintable(QStringLiteral("text colour at %1,%2").arg(x).arg(y)));
                textOverBar += distance(pixel, back) < 60;
            } else {
                textOverRest += distance(pixel, back) >= 60; // nothing but text is drawn there
            }
        }
    }
    QVERIFY(textOverBar > 10);
    // Both sides are true at 50, where part of the text lies beyond the bar, and both are false at
    // 100, where there is no rest to hold any.
    QCOMPARE(textOverRest > 10, progress < 100);
}

void TestControls::directoryListDrivesFileList()
{
    TestDir dir;
    dir.mkdir("b-sub");
    dir.mkdir("A-sub");
    dir.create("b-sub/inner.txt");
    dir.create("top.txt");

    FileListBox files;
    DirectoryListBox dirs;
    dirs.setFileList(&files);
    dirs.setDirectory(dir.path());
    QCOMPARE(files.directory(), dir.path());
    QCOMPARE(names(files), QList<QByteArray>{"top.txt"});

    // The path from the root, then the subdirectories.
    const int depth = int(dir.path().count('/'));
    QCOMPARE(dirs.count(), depth + 1 + 2);
    QCOMPARE(dirs.entryDirectory(0), QByteArray("/"));
    QCOMPARE(dirs.entryDirectory(depth), dir.path());
    QCOMPARE(dirs.entryDirectory(depth + 1), dir.path() + "/A-sub");
    QCOMPARE(dirs.entryDirectory(depth + 2), dir.path() + "/b-sub");
    QCOMPARE(dirs.currentRow(), depth);

    // Enter opens the entry in hand.
    dirs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dirs));
    dirs.setCurrentRow(depth + 2);
    // Attached after the row was chosen, so it counts what Enter does: one re-read of the file
    // list, not one for each control.
    QSignalSpy change(&files, &FileListBox::Change);
    QTest::keyClick(&dirs, Qt::Key_Return);
    QCOMPARE(dirs.directory(), dir.path() + "/b-sub");
    QCOMPARE(files.directory(), dir.path() + "/b-sub");
    QCOMPARE(names(files), QList<QByteArray>{"inner.txt"});
    QCOMPARE(change.count(), 1);
    QCOMPARE(currentDirectory(), dir.path() + "/b-sub");

    // Up to the root: the directory ends in "/" only there.
    dirs.setDirectory("/");
    QCOMPARE(dirs.directory(), QByteArray("/"));
    QCOMPARE(files.directory(), QByteArray("/"));
    QCOMPARE(dirs.entryDirectory(0), QByteArray("/"));
    QCOMPARE(dirs.currentRow(), 0);
}

// The failure reaches the caller as an exception, and the pair stays together: the directory list
// keeps its path and entries, and the file list is not moved.
void TestControls::directoryListRejectsUnreadableDirectory()
{
    TestDir dir;
    FileListBox files;
    DirectoryListBox dirs;
    dirs.setFileList(&files);
    dirs.setDirectory(dir.path());
    const int entries = dirs.count();
    QVERIFY_THROWS_EXCEPTION(InOutError, dirs.setDirectory(dir.path() + "/missing"));
    QCOMPARE(dirs.directory(), dir.path());
    QCOMPARE(dirs.count(), entries);
    QCOMPARE(files.directory(), dir.path());
}

void TestControls::driveBoxMovesToVolumeRoot()
{
    TestDir dir;
    FileListBox files;
    DirectoryListBox dirs;
    DriveComboBox drives;
    dirs.setFileList(&files);
    drives.setDirList(&dirs);
    dirs.setDirectory(dir.path());
    QVERIFY(drives.count() > 0);

    // Asks Qt for the root of the volume that holds the test directory, so the test does not
    // depend on how the machine is partitioned.
    const QByteArray root =
        QFile::encodeName(QStorageInfo(QFile::decodeName(dir.path())).rootPath());
    // The box keeps each root path as item data in bytes; the text shown begins with that path and
    // may go on after it.
    QVERIFY(drives.findData(root) >= 0);
    // One call has to pass through the whole chain, from the drive box to the directory list and
    // on to the file list.
    drives.setDrive(root);
    QCOMPARE(drives.drive(), root);
    QCOMPARE(dirs.directory(), root);
    QCOMPARE(files.directory(), root);
    QVERIFY(drives.currentText().startsWith(QFile::decodeName(root)));
}

void TestControls::filterBoxSetsMask()
{
    TestDir dir;
    dir.create("a.txt");
    dir.create("b.pas");
    FileListBox files;
    files.setDirectory(dir.path());
    FilterComboBox filter;
    // Text and mask alternate between the bars, so six parts make three rows. The first row is
    // chosen to begin with, and its "*.*" lets both files through.
    filter.setFilter("All files (*.*)|*.*|Text (*.txt)|*.txt|Pascal|*.pas");
    filter.setFileList(&files);
    QCOMPARE(filter.count(), 3);
    QCOMPARE(filter.currentIndex(), 0);
    QCOMPARE(filter.currentText(), QStringLiteral("All files (*.*)"));
    QCOMPARE(files.count(), 2);

    filter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&filter));
    QSignalSpy change(&files, &FileListBox::Change);
    // On a closed combo box the down key moves to the next row at once, without opening the list.
    QTest::keyClick(&filter, Qt::Key_Down); // the user chooses the next row
    QCOMPARE(filter.currentIndex(), 1);
    QCOMPARE(files.mask(), QStringLiteral("*.txt"));
    QCOMPARE(names(files), QList<QByteArray>{"a.txt"});
    // The new mask must cause exactly one re-read of the file list.
    QCOMPARE(change.count(), 1);
}

// Widgets, styles and accessibility need the QApplication that this main creates. The moc output
// follows because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
