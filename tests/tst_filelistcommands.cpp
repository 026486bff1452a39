/*
 * Drives the select-all, de-select-all and refresh commands of FileListCommands against real
 * directories, with two real list pages in a small notebook. A test fills a TestDir, points a
 * page's list at it, runs a command and then compares selection, gauge, Change signals, messages
 * and current directory. Because a command returns only when its walk is over, a Ticker hooks into
 * the walk's event processing to look at or disturb the state halfway. CancelRequested in the
 * shared MainState is the one signal that stops a walk, and the walk that obeys it also clears it.
 */
#include <functional>
#include <memory>

#include <unistd.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "cleanstate.h"
#include "core/fileops/sleeper.h"
#include "core/platform/errors.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/gauge.h"
#include "gui/pages/attributespage.h"
#include "gui/pages/filelistcommands.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/stamppage.h"
#include "listprobe.h"
#include "scriptedmessages.h"
#include "testdir.h"

namespace {

// The carriage return is part of the expected text: the tests compare the whole logged message, so
// a changed line break fails them just like a changed word.
const QString kNotFound = QStringLiteral("Warning: Files not found\rfor selection.");
const QString kNoneSelected =
    QStringLiteral("Warning: Selected files not found\rfor de-selection.");

/// Runs a step once per pass of event processing: the walks process events
/// once per entry, so tick t comes while entry t - 1 is in hand.
class Ticker final : public QObject
{
public:
    // Needs no Q_OBJECT, as it has no signals or slots and only overrides a virtual function. The
    // step may capture locals by reference as long as they are declared before the ticker and so
    // outlive it.
    explicit Ticker(std::function<void(int)> step) : m_step(std::move(step))
    {
        // Only queued here, so the first step runs at the next event processing, not during
        // construction. A command called right after therefore gets tick 1 at its first entry.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    int ticks() const { return m_ticks; }
    // Takes effect at the next event, which is then dropped without posting another. It is called
    // straight after a command so that later event processing adds no ticks to the results being
    // compared.
    void stop() { m_stopped = true; }

protected:
    void customEvent(QEvent*) override
    {
        if (m_stopped)
            return;
        // The next event is posted only after the step returns. While a step runs a command of its
        // own, no tick is pending, so the inner walk gets none and tick numbers keep matching the
        // entries of the outer walk.
        m_step(++m_ticks);
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

private:
    std::function<void(int)> m_step;
    int m_ticks = 0;
    bool m_stopped = false;
};

/// The two pages in a notebook with the commands over them.
struct Window
{
    // Holds plain pointers to the members below, so it is declared first and destroyed last.
    MainState state;
    std::unique_ptr<QTabWidget> notebook = std::make_unique<QTabWidget>();
    TSleeper sleeper;
    QLabel status;
    StampPage* stamp = nullptr;
    AttributesPage* attributes = nullptr;
    std::unique_ptr<FileListCommands> commands;

    Window()
    {
        // The pointers are filled in before the pages are built, because the page constructors
        // receive the state.
        state.Sleeper1 = &sleeper;
        state.Label7 = &status;
        state.TabbedNotebook1 = notebook.get();
        stamp = new StampPage(state);
        attributes = new AttributesPage(state);
        // Tabs must be added in the order of the pg constants, since tests pass those constants to
        // setCurrentIndex. Empty widgets stand in for Calendar and Error Log and keep Attributes
        // at its index. The first tab added becomes the current one, so a test that sets no page
        // starts on Stamp.
        notebook->addTab(stamp, QStringLiteral("&Stamp"));
        notebook->addTab(new QWidget, QStringLiteral("&Calendar"));
        notebook->addTab(new QWidget, QStringLiteral("&Error Log"));
        notebook->addTab(attributes, QStringLiteral("&Attributes"));
        commands = std::make_unique<FileListCommands>(state, stamp, attributes);
    }
    // Members would otherwise go in reverse order of declaration, which destroys the label and the
    // sleeper before the notebook. Resetting by hand takes the commands first, as they were given
    // the page pointers, then the notebook with the pages it owns, while everything state points
    // to still exists.
    ~Window()
    {
        commands.reset();
        notebook.reset();
    }

    FileListBox* list(int page) const
    {
        return page == pgStamp ? stamp->FileListBox1() : attributes->FileListBox2();
    }
    Gauge* gauge(int page) const
    {
        return page == pgStamp ? stamp->ggeGauge1() : attributes->ggeGauge3();
    }
    // The Stamp handlers serve whichever page is in front, so pageButtons = false tests that route
    // for Attributes as well. With true, Attributes goes through its own handler. For the Stamp
    // page the flag makes no difference.
    void selectAll(int page, bool pageButtons)
    {
        if (page == pgAttributes && pageButtons)
            commands->btnAttributesSelectClick();
        else
            commands->btnStampSelectClick();
    }
    void deSelectAll(int page, bool pageButtons)
    {
        if (page == pgAttributes && pageButtons)
            commands->btnAttributesDeSelectClick();
        else
            commands->btnStampDeSelectClick();
    }
};

// Creates file0 up to file(n-1), and nothing for n = 0, which gives the empty-list cases.
void makeFiles(TestDir& dir, int n)
{
    for (int i = 0; i < n; ++i)
        dir.create("file" + QByteArray::number(i));
}

// Half-open: range(0, 3) is {0, 1, 2} and range(0, 0) is empty, so range(0, k) reads as "the k
// entries before entry k".
QList<qint32> range(qint32 from, qint32 to)
{
    QList<qint32> out;
    for (qint32 i = from; i < to; ++i)
        out.append(i);
    return out;
}

} // namespace

class TestFileListCommands final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void selectAll_data();
    void selectAll();
    void selectAllCancelled_data();
    void selectAllCancelled();
    void deSelectAll_data();
    void deSelectAll();
    void refreshPicksUpNewFiles();
    void listKeepsTheFocus();
    void otherPagesOnlyBeep_data();
    void otherPagesOnlyBeep();
    void cancelPressedWhileIdleStopsNextWalk();
    void pageButtonsRunTheCommands();
    void nestedCommands();
    void listShrinkingDuringWalkEndsIt();
    void failedReReadInDeSelectAll();

private:
    std::unique_ptr<ScriptedMessages> m_messages;
    QByteArray m_startDir;
};

void TestFileListCommands::initTestCase()
{
    m_startDir = currentDirectory();
}

// Runs before every data row too, so no scripted answer or logged message is carried from one row
// into the next.
void TestFileListCommands::init()
{
    m_messages = std::make_unique<ScriptedMessages>();
}

// Setting a list's directory or re-reading it moves the whole process there, and the test's
// TestDir is gone by now. Going back to the start directory gives the next test a valid one. The
// messages are checked before they are destroyed.
void TestFileListCommands::cleanup()
{
    verifyCleanState(*m_messages);
    m_messages.reset();
    QVERIFY(::chdir(m_startDir.constData()) == 0);
}

void TestFileListCommands::selectAll_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("pageButtons");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<qint32>>("percents"); // shown while each entry is in hand

    // Three routes to the same result: Stamp, Attributes through the Stamp handler, and Attributes
    // through its own. With five entries MaxValue is 4, so entry 2 shows 2 / 4 = 50 percent. With
    // one entry MaxValue is 0 and the percentage must still be 0.
    for (const auto& [page, buttons, name] :
         {std::tuple{int(pgStamp), false, "stamp"}, std::tuple{int(pgAttributes), false, "front"},
          std::tuple{int(pgAttributes), true, "attributes"}}) {
        QTest::addRow("%s, empty", name) << page << buttons << 0 << QList<qint32>{};
        QTest::addRow("%s, one", name) << page << buttons << 1 << QList<qint32>{0};
        QTest::addRow("%s, five", name)
            << page << buttons << 5 << QList<qint32>{0, 25, 50, 75, 100};
    }
}

void TestFileListCommands::selectAll()
{
    QFETCH(int, page);
    QFETCH(bool, pageButtons);
    QFETCH(int, entries);
    QFETCH(QList<qint32>, percents);

    TestDir dir;
    makeFiles(dir, entries);
    Window w;
    w.notebook->setCurrentIndex(page);
    FileListBox* list = w.list(page);
    Gauge* gauge = w.gauge(page);
    list->setDirectory(dir.path());
    QSignalSpy change(list, &FileListBox::Change);
    // An empty list ends in a warning box, which needs an answer queued beforehand. The other rows
    // queue none because they expect no box.
    if (entries == 0)
        m_messages->answer(msg::Answer::Ok);

    QList<qint32> shown;
    bool enabledDuring = false;
    Ticker ticker([&](int) {
        // Sampled once per entry, so the length of the list also proves that the walk processed
        // events exactly once for each entry and not at all for an empty list.
        shown.append(gauge->percent());
        enabledDuring = enabledDuring || list->isEnabled();
    });
    w.selectAll(page, pageButtons);
    ticker.stop();

    const QStringList expected = entries == 0 ? QStringList{"beep", kNotFound} : QStringList{};
    QCOMPARE(m_messages->take(), expected);
    QCOMPARE(shown, percents);
    QVERIFY(!enabledDuring);
    QCOMPARE(selection(*list), range(0, entries));
    // The maximum stays as the walk set it, even -1 for an empty list, while the progress goes
    // back to 0. Percent must cope with both -1 and 0 as maximum.
    QCOMPARE(gauge->MaxValue(), entries - 1);
    QCOMPARE(gauge->Progress(), 0);
    QCOMPARE(gauge->percent(), 0);
    QVERIFY(list->isEnabled());
    QCOMPARE(change.count(), 0); // selecting by program notifies nothing
}

// Covers the first, a middle and the last of five entries, so that a cancel is seen before any
// work, halfway and when only one entry is left.
void TestFileListCommands::selectAllCancelled_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("stamp, first entry") << int(pgStamp) << 0;
    QTest::newRow("stamp, middle entry") << int(pgStamp) << 2;
    QTest::newRow("attributes, last entry") << int(pgAttributes) << 4;
}

void TestFileListCommands::selectAllCancelled()
{
    QFETCH(int, page);
    QFETCH(int, cancelAt);

    TestDir dir;
    makeFiles(dir, 5);
    Window w;
    w.notebook->setCurrentIndex(page);
    FileListBox* list = w.list(page);
    list->setDirectory(dir.path());
    QSignalSpy change(list, &FileListBox::Change);

    QList<qint32> before;
    Ticker ticker([&](int tick) {
        // Entry cancelAt is in hand at tick cancelAt + 1. For cancelAt = 2 the flag is set at tick
        // 3, when entries 0 and 1 are selected, so before is {0, 1}.
        if (tick == cancelAt + 1) {
            before = selection(*list);
            w.state.CancelRequested = 1;
        }
    });
    w.selectAll(page, false);
    ticker.stop();

    QCOMPARE(before, range(0, cancelAt)); // entry k itself is never touched
    QCOMPARE(ticker.ticks(), cancelAt + 1);
    QCOMPARE(w.state.CancelRequested, quint8(0));
    // A cancelled walk re-reads the list, which drops the partial selection and sends the single
    // Change counted below. Selecting alone sends none.
    QCOMPARE(selection(*list), QList<qint32>{});
    QCOMPARE(change.count(), 1);
    QCOMPARE(m_messages->take(), QStringList{});
    QCOMPARE(w.gauge(page)->percent(), 0);
    QVERIFY(list->isEnabled());
}

void TestFileListCommands::deSelectAll_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<qint32>>("selected");
    QTest::addColumn<int>("cancelAt"); // -1: no cancel
    QTest::addColumn<bool>("warning");
    QTest::addColumn<int>("reReads");

    // The warning depends on whether the walk met a selected entry before it ended, not on what
    // was selected at the start. With entry 3 selected and a cancel at 2 it is never met, so the
    // warning comes; with entry 1 selected and a cancel at 3 it does not. A cancel re-reads once
    // and the normal end once more, hence 2.
    QTest::newRow("empty list") << int(pgStamp) << 0 << QList<qint32>{} << -1 << true << 1;
    QTest::newRow("nothing selected") << int(pgStamp) << 4 << QList<qint32>{} << -1 << true << 1;
    QTest::newRow("with selection") << int(pgStamp) << 4 << QList<qint32>{1, 3} << -1 << false << 1;
    QTest::newRow("attributes, with selection")
        << int(pgAttributes) << 4 << QList<qint32>{0} << -1 << false << 1;
    QTest::newRow("cancel before the selected entry")
        << int(pgStamp) << 5 << QList<qint32>{3} << 2 << true << 2;
    QTest::newRow("cancel after the selected entry")
        << int(pgStamp) << 5 << QList<qint32>{1} << 3 << false << 2;
    QTest::newRow("cancel at the first entry")
        << int(pgAttributes) << 3 << QList<qint32>{0} << 0 << true << 2;
}

void TestFileListCommands::deSelectAll()
{
    QFETCH(int, page);
    QFETCH(int, entries);
    QFETCH(QList<qint32>, selected);
    QFETCH(int, cancelAt);
    QFETCH(bool, warning);
    QFETCH(int, reReads);

    TestDir dir;
    makeFiles(dir, entries);
    Window w;
    w.notebook->setCurrentIndex(page);
    FileListBox* list = w.list(page);
    list->setDirectory(dir.path());
    for (qint32 i : selected)
        list->setSelected(i, true);
    // Created after the list was filled, so the list does not know it yet. It shows up only if the
    // command really reads the directory again instead of just clearing the selection.
    dir.create("added later");
    QSignalSpy change(list, &FileListBox::Change);
    if (warning)
        m_messages->answer(msg::Answer::Ok);

    Ticker ticker([&](int tick) {
        // Ticks start at 1, so cancelAt = -1 compares with 0 and never sets the flag.
        if (tick == cancelAt + 1)
            w.state.CancelRequested = 1;
    });
    w.deSelectAll(page, true);
    ticker.stop();

    const QStringList expected = warning ? QStringList{"beep", kNoneSelected} : QStringList{};
    QCOMPARE(m_messages->take(), expected);
    QCOMPARE(change.count(), reReads);
    QCOMPARE(w.state.CancelRequested, quint8(0));
    QCOMPARE(list->count(), entries + 1); // re-read from the directory as it is now
    QCOMPARE(selection(*list), QList<qint32>{});
    // Still based on the count at the start of the walk. With 4 entries it is 3, although the
    // re-read list now holds 5.
    QCOMPARE(w.gauge(page)->MaxValue(), entries - 1);
    QCOMPARE(w.gauge(page)->Progress(), 0);
    QVERIFY(list->isEnabled());
    QCOMPARE(currentDirectory(), dir.path());
}

void TestFileListCommands::listKeepsTheFocus()
{
    // Disabling the list for a walk hands its focus on; it comes back after,
    // so the next key does not land on (say) the System check box.
    TestDir dir;
    makeFiles(dir, 3);
    Window w;
    w.notebook->setCurrentIndex(pgAttributes);
    w.notebook->show();
    QApplication::setActiveWindow(w.notebook.get());
    // A widget has keyboard focus only in the active window, so hasFocus would be false below
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(w.notebook.get()));
    FileListBox* list = w.list(pgAttributes);
    list->setDirectory(dir.path());
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    w.commands->btnAttributesSelectClick();
    QVERIFY(list->hasFocus());
    // Makes sure the de-select walk finds something, since an empty result would raise a warning
    // box for which no answer is queued.
    list->setSelected(0, true);
    w.commands->btnAttributesDeSelectClick();
    QVERIFY(list->hasFocus());
    w.commands->btnAttributesRefreshClick();
    QVERIFY(list->hasFocus());
    QCOMPARE(m_messages->take(), QStringList{});
    w.notebook->hide();
}

void TestFileListCommands::refreshPicksUpNewFiles()
{
    TestDir dir;
    makeFiles(dir, 2);
    Window w;
    // Both pages use the same directory, so the second round starts with the file added in the
    // first: the counts go from 2 to 3, then from 3 to 4.
    for (int page : {int(pgStamp), int(pgAttributes)}) {
        w.notebook->setCurrentIndex(page);
        FileListBox* list = w.list(page);
        list->setDirectory(dir.path());
        list->setSelected(1, true);
        // An arbitrary mark that a walk would reset to 0, which shows that refresh does not touch
        // the gauge.
        w.gauge(page)->setProgress(7);
        dir.create("new" + QByteArray::number(page));
        // Leaves the list's directory, so the new file is found only if refresh goes by the
        // directory stored in the list and not by the current one. The command makes that
        // directory current again.
        QVERIFY(::chdir("/") == 0);

        const qint32 before = list->count();
        if (page == pgStamp)
            w.commands->btnStampRefreshClick();
        else
            w.commands->btnAttributesRefreshClick();
        QCOMPARE(list->count(), before + 1);
        QCOMPARE(selection(*list), QList<qint32>{});
        QCOMPARE(currentDirectory(), dir.path());
        QCOMPARE(w.gauge(page)->Progress(), 7); // refresh leaves the gauge alone
        QVERIFY(list->isEnabled());
    }
    QCOMPARE(m_messages->take(), QStringList{});
}

void TestFileListCommands::otherPagesOnlyBeep_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("command");
    for (int page : {int(pgCalendar), int(pgErrorLog)}) {
        for (int command = 0; command < 3; ++command)
            QTest::addRow("page %d, command %d", page, command) << page << command;
    }
}

void TestFileListCommands::otherPagesOnlyBeep()
{
    QFETCH(int, page);
    QFETCH(int, command);
    TestDir dir;
    makeFiles(dir, 3);
    Window w;
    // Both lists get a selected entry first, so a command acting on either of them would change
    // the selection, the gauge's untouched maximum of 100 or the Change count.
    for (int p : {int(pgStamp), int(pgAttributes)}) {
        w.list(p)->setDirectory(dir.path());
        w.list(p)->setSelected(1, true);
    }
    w.notebook->setCurrentIndex(page);
    QSignalSpy change1(w.list(pgStamp), &FileListBox::Change);
    QSignalSpy change2(w.list(pgAttributes), &FileListBox::Change);

    switch (command) {
    case 0:
        w.commands->btnStampSelectClick();
        break;
    case 1:
        w.commands->btnStampDeSelectClick();
        break;
    default:
        w.commands->btnStampRefreshClick();
    }
    QCOMPARE(m_messages->take(), QStringList{"beep"});
    for (int p : {int(pgStamp), int(pgAttributes)}) {
        QCOMPARE(selection(*w.list(p)), QList<qint32>{1});
        QCOMPARE(w.gauge(p)->MaxValue(), 100);
    }
    QCOMPARE(change1.count() + change2.count(), 0);
}

// The Cancel button only sets the flag, and starting a walk does not clear it. A press with
// nothing running is therefore kept and ends the next walk at its first entry, with the usual
// re-read and no message.
void TestFileListCommands::cancelPressedWhileIdleStopsNextWalk()
{
    TestDir dir;
    makeFiles(dir, 3);
    Window w;
    FileListBox* list = w.list(pgStamp);
    list->setDirectory(dir.path());
    w.stamp->btnStampCancel()->click();
    QCOMPARE(w.state.CancelRequested, quint8(1));
    QSignalSpy change(list, &FileListBox::Change);

    Ticker ticker([](int) {});
    w.commands->btnStampSelectClick();
    ticker.stop();
    QCOMPARE(ticker.ticks(), 1); // stopped at its first entry
    QCOMPARE(w.state.CancelRequested, quint8(0));
    QCOMPARE(selection(*list), QList<qint32>{});
    QCOMPARE(change.count(), 1);
    QCOMPARE(m_messages->take(), QStringList{});
}

void TestFileListCommands::pageButtonsRunTheCommands()
{
    TestDir dir;
    makeFiles(dir, 3);
    Window w;
    w.notebook->setCurrentIndex(pgStamp);
    w.list(pgStamp)->setDirectory(dir.path());
    // Both lists show the same three files, so the checks below can tell which list a button acted
    // on by its selection alone.
    w.list(pgAttributes)->setDirectory(dir.path());

    w.stamp->btnStampSelect()->click();
    QCOMPARE(selection(*w.list(pgStamp)), range(0, 3));
    // The Attributes page's buttons act on its own list whatever page is in front.
    w.attributes->btnAttributesSelect()->click();
    QCOMPARE(selection(*w.list(pgAttributes)), range(0, 3));
    w.attributes->btnAttributesDeSelect()->click();
    QCOMPARE(selection(*w.list(pgAttributes)), QList<qint32>{});
    QCOMPARE(selection(*w.list(pgStamp)), range(0, 3));
    w.stamp->btnStampRefresh()->click();
    QCOMPARE(selection(*w.list(pgStamp)), QList<qint32>{});
    w.attributes->btnAttributesRefresh()->click();
    QCOMPARE(m_messages->take(), QStringList{});
    m_messages->answer(msg::Answer::Ok);
    w.stamp->btnStampDeSelect()->click(); // nothing left selected
    QCOMPARE(m_messages->take(), (QStringList{"beep", kNoneSelected}));
}

// Traced over six entries: the refresh at entry 2 drops 0 and 1, the outer walk then selects 2 and
// 3, and the inner de-select at entry 4 re-reads and drops those. It also uses up the cancel, so
// the outer walk goes on and leaves 4 and 5 selected.
void TestFileListCommands::nestedCommands()
{
    TestDir dir;
    makeFiles(dir, 6);
    Window w;
    w.notebook->setCurrentIndex(pgStamp);
    FileListBox* list = w.list(pgStamp);
    list->setDirectory(dir.path());

    // At entry 2 a refresh runs inside the walk and enables the list again;
    // at entry 4 a de-select all obeys a cancel, which the outer walk then
    // no longer sees.
    bool enabledAfterRefresh = false;
    // For the inner de-select: it is cancelled at its first entry, has met nothing selected by
    // then and so shows the warning.
    m_messages->answer(msg::Answer::Ok);
    Ticker* ticker = nullptr;
    Ticker outer([&](int tick) {
        if (tick == 3) {
            w.commands->btnStampRefreshClick();
            enabledAfterRefresh = list->isEnabled();
        } else if (tick == 5) {
            ticker->stop();
            w.state.CancelRequested = 1;
            w.commands->btnStampDeSelectClick();
        }
    });
    // Set after construction but still in time, as the step first runs when the command below
    // processes events.
    ticker = &outer;
    w.commands->btnStampSelectClick();

    QVERIFY(enabledAfterRefresh);
    QCOMPARE(w.state.CancelRequested, quint8(0));
    QCOMPARE(selection(*list), QList<qint32>({4, 5}));
    QCOMPARE(m_messages->take(), (QStringList{"beep", kNoneSelected}));
    QVERIFY(list->isEnabled());
}

// The walk keeps to the count it started with. At entry 1 the refresh leaves only file0, so index
// 1 no longer exists and the list throws. The exception must reach the caller, yet the list is
// enabled and the progress reset on the way out.
void TestFileListCommands::listShrinkingDuringWalkEndsIt()
{
    TestDir dir;
    makeFiles(dir, 5);
    Window w;
    w.notebook->setCurrentIndex(pgAttributes);
    FileListBox* list = w.list(pgAttributes);
    list->setDirectory(dir.path());

    Ticker ticker([&](int tick) {
        if (tick == 2) {
            for (int i = 1; i < 5; ++i)
                QVERIFY(::unlink(dir.filePath("file" + QByteArray::number(i)).constData()) == 0);
            w.commands->btnAttributesRefreshClick();
        }
    });
    QVERIFY_THROWS_EXCEPTION(ListIndexError, w.commands->btnStampSelectClick());
    ticker.stop();
    QVERIFY(list->isEnabled());
    QCOMPARE(w.gauge(pgAttributes)->Progress(), 0);
    QCOMPARE(w.gauge(pgAttributes)->MaxValue(), 4);
}

void TestFileListCommands::failedReReadInDeSelectAll()
{
    TestDir dir;
    const QByteArray sub = dir.mkdir("sub");
    dir.create("sub/a");
    Window w;
    FileListBox* list = w.list(pgAttributes);
    list->setDirectory(sub);
    list->setSelected(0, true);
    // Steps out of the directory that is about to be removed, so the process is not left in a
    // deleted one.
    QVERIFY(::chdir("/") == 0);
    QVERIFY(::unlink((sub + "/a").constData()) == 0);
    QVERIFY(::rmdir(sub.constData()) == 0);

    // The walk itself works on entries in memory; it is the re-read of the removed directory that
    // fails. Both commands must pass the error on and still enable the list.
    QVERIFY_THROWS_EXCEPTION(InOutError, w.commands->btnAttributesDeSelectClick());
    QCOMPARE(m_messages->take(), QStringList{}); // the warning needs an error-free block
    QVERIFY(list->isEnabled());
    QCOMPARE(w.gauge(pgAttributes)->Progress(), 0);

    QVERIFY_THROWS_EXCEPTION(InOutError, w.commands->btnAttributesRefreshClick());
    QVERIFY(list->isEnabled());
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below.
QTEST_MAIN(TestFileListCommands)
#include "tst_filelistcommands.moc"
