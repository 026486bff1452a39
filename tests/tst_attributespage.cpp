/*
 * Drives the attributes page against real files in a temporary directory and checks the results on
 * disk, in the check boxes, in the status line, in the message log and in the error table. Each
 * test starts with a new directory, message script, fixture and page, and the page is taken down
 * before the fixture whose state it was given. A typical test lists and selects files, checks some
 * boxes, presses the set button and compares the outcome. Where a message box is expected, its
 * answer must be queued before the step that raises it.
 */
#include <memory>

#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "cleanstate.h"
#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/fileops/sleeper.h"
#include "core/platform/dosfiles.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/gauge.h"
#include "gui/pages/attributespage.h"
#include "gui/pages/mainstate.h"
#include "pagefixture.h"
#include "scriptedmessages.h"
#include "testdir.h"

namespace {

/// Every text the status line shows while a run lets events through.
class StatusRecorder final : public QObject
{
public:
    explicit StatusRecorder(QLabel* label) : m_label(label)
    {
        // An interval of 0 fires on each pass of the event loop, so the label is sampled whenever
        // the run processes events. A text replaced before the next pass goes unseen.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }
    // Looks once more, because the closing text is set after the run last let events through.
    QStringList texts()
    {
        look();
        return m_texts;
    }

private:
    void look()
    {
        // Drops a repeat only when it follows the same text directly. A text that returns after
        // another one is listed again.
        if (m_texts.isEmpty() || m_texts.last() != m_label->text())
            m_texts << m_label->text();
    }
    // Not owned. The label belongs to the page fixture and must outlive the recorder.
    QLabel* m_label;
    QTimer m_timer;
    QStringList m_texts;
};

// Expected texts go through the same decoding as Qt file names, so a byte such as 0xe9 compares
// equal whatever the locale makes of it.
QString decoded(const QByteArray& bytes)
{
    return QFile::decodeName(bytes);
}

} // namespace

class TestAttributesPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDir> m_files;
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<PageFixture> m_env;
    // This and m_table point into m_env and are valid only between init and the reset of m_env in
    // cleanup.
    QLabel* m_label7 = nullptr;
    ErrorLogTable* m_table = nullptr;
    std::unique_ptr<AttributesPage> m_page;

    FileListBox* list() const { return m_page->FileListBox2(); }
    // Counts from 0: System, Hidden, Read-Only, Archive, Normal. Index 3 is CheckBox4, Archive.
    QCheckBox* box(int i) const
    {
        return m_page->findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(i + 1));
    }
    /// Checked boxes as bits: CheckBox1 is bit 0 ... CheckBox5 bit 4.
    int boxes() const
    {
        int bits = 0;
        for (int i = 0; i < 5; ++i)
            bits |= box(i)->isChecked() ? 1 << i : 0;
        return bits;
    }
    // Checks boxes but never clears any, so it expects a page with none checked. It goes from
    // Normal downwards, because checking one of the other four unchecks Normal.
    void setBoxes(int bits)
    {
        for (int i = 4; i >= 0; --i)
            if (bits & (1 << i))
                box(i)->setChecked(true);
    }
    /// Creates the files, shows their directory and selects the given entries.
    void showFiles(const QList<QByteArray>& names, const QList<int>& selected)
    {
        // The files must exist before the directory is listed, and the list must be filled before
        // entries are selected. The numbers in selected are rows of the list, not positions in
        // names.
        for (const QByteArray& name : names)
            m_files->create(name);
        list()->setDirectory(m_files->path());
        for (int i : selected)
            list()->setSelected(i, true);
    }
    void apply()
    {
        // click() runs the whole operation before it returns, so callers can check the results
        // straight away.
        m_page->findChild<QAbstractButton*>(QStringLiteral("btnAttributesSet"))->click();
    }
    QString status() const { return m_label7->text(); }
    // A finished or abandoned run leaves both values at 0, unlike a new page, whose maximum is
    // 100.
    void checkGaugeAtRest()
    {
        QCOMPARE(m_page->ggeGauge3()->MaxValue(), 0);
        QCOMPARE(m_page->ggeGauge3()->Progress(), 0);
    }

private Q_SLOTS:
    void init();
    void cleanup();

    void controls();
    void exclusion_data();
    void exclusion();
    void clickLoadsAttributes_data();
    void clickLoadsAttributes();
    void ctrlClickOutKeepsBoxes();
    void applyHiddenArchive();
    void applyNormalClearsAll_data();
    void applyNormalClearsAll();
    void progressAndFailedFile();
    void deletedFile_data();
    void deletedFile();
    void nothingToDo_data();
    void nothingToDo();
    void cancelBeforeRun();
};

void TestAttributesPage::init()
{
    m_files = std::make_unique<TestDir>();
    m_messages = std::make_unique<ScriptedMessages>();
    m_env = std::make_unique<PageFixture>();
    m_label7 = &m_env->status;
    m_table = m_env->table.get();
    // Made before the page, so that a run can write failure rows. A failure here skips the test
    // itself.
    QVERIFY(m_env->createTable());
    m_page = std::make_unique<AttributesPage>(m_env->state, nullptr);
}

void TestAttributesPage::cleanup()
{
    // The page goes first, since it was built on the state inside m_env.
    m_page.reset();
    // Leaves any test directory before m_files removes it.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    m_env.reset();
    // Needs the messages object, so it comes before the reset. Messages that a test didn't take
    // show up here.
    verifyCleanState(*m_messages);
    m_messages.reset();
    m_files.reset();
}

void TestAttributesPage::controls()
{
    // The page fits the main window's page area (360 x 227).
    QVERIFY(m_page->childrenRect().right() < 360);
    QVERIFY(m_page->childrenRect().bottom() < 227);
    QCOMPARE(m_page->cancelButton()->objectName(), QStringLiteral("btnAttributesCancel"));
    QCOMPARE(m_page->btnAttributesDeSelect()->text(), QStringLiteral("&de-select"));
    QCOMPARE(m_page->ggeGauge3()->ForeColor(), QColor(Qt::blue));
    QCOMPARE(m_page->ggeGauge3()->MaxValue(), 100);
    QCOMPARE(list()->toolTip(), QStringLiteral("File selection"));
    QCOMPARE(list()->property("helpContext").toInt(), 104);

    // Focus colours of the caption labels.
    m_page->show();
    // Keyboard focus needs a window on screen, so the page is shown before the colours are tested.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    auto* label = m_page->findChild<QLabel*>(QStringLiteral("Label29"));
    QCOMPARE(label->text(), QStringLiteral("Read-Only"));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
    // Label29 is the caption of this box. It turns from dark blue to dark red while the box has
    // the focus, and moving to the next box must turn it back.
    box(2)->setFocus();
    QTRY_COMPARE(label->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00));
    box(3)->setFocus();
    QTRY_COMPARE(label->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
}

// Read the bits from the right: CheckBox1, System, is the lowest and Normal the highest. 0b01111
// is therefore all four attributes without Normal, and checking Normal must leave 0b10000.
void TestAttributesPage::exclusion_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("boxIndex");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<int>("expected");

    QTest::newRow("Normal unchecks the four") << 0b01111 << 4 << true << false << 0b10000;
    QTest::newRow("System unchecks Normal") << 0b10000 << 0 << true << false << 0b00001;
    QTest::newRow("Hidden unchecks Normal") << 0b10000 << 1 << true << false << 0b00010;
    QTest::newRow("Read-Only unchecks Normal") << 0b10000 << 2 << true << false << 0b00100;
    QTest::newRow("Archive unchecks Normal") << 0b10000 << 3 << true << false << 0b01000;
    QTest::newRow("unchecking changes no other") << 0b01011 << 1 << false << false << 0b01001;
    QTest::newRow("unchecking Normal changes no other") << 0b10000 << 4 << false << false << 0;
    QTest::newRow("user's click on Normal") << 0b00101 << 4 << true << true << 0b10000;
    QTest::newRow("user's click on Archive") << 0b10000 << 3 << true << true << 0b01000;
}

void TestAttributesPage::exclusion()
{
    QFETCH(int, start);
    QFETCH(int, boxIndex);
    QFETCH(bool, checked);
    QFETCH(bool, byMouse);
    QFETCH(int, expected);

    setBoxes(start);
    // Makes sure the exclusion rule didn't already alter the starting state while it was being set
    // up.
    QCOMPARE(boxes(), start);
    if (byMouse) {
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        // A click toggles the box, so the checked column plays no part here. The mouse rows start
        // with the box unchecked.
        QTest::mouseClick(box(boxIndex), Qt::LeftButton, {}, box(boxIndex)->rect().center());
    } else {
        box(boxIndex)->setChecked(checked);
    }
    QCOMPARE(boxes(), expected);
}

// The word holds read-only as 0x01, hidden as 0x02, system as 0x04 and archive as 0x20. So 0x21
// checks boxes 2 and 3, which is 0b01100, and a word of 0 checks Normal.
void TestAttributesPage::clickLoadsAttributes_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("expected");

    // Each starts with "Normal" checked.
    QTest::newRow("read-only and archive") << 0x21 << false << 0b01100;
    QTest::newRow("word 0: Normal only") << 0x00 << false << 0b10000;
    QTest::newRow("system hidden") << 0x06 << false << 0b00011;
    QTest::newRow("all four") << 0x27 << false << 0b01111;
    QTest::newRow("unreadable: boxes keep their state") << 0x20 << true << 0b10000;
}

void TestAttributesPage::clickLoadsAttributes()
{
    QFETCH(int, word);
    QFETCH(bool, deleted);
    QFETCH(int, expected);

    // Takes row 0, so that the file under test is in row 1 and the click has to read the right
    // entry.
    m_files->create("a.txt");
    const QByteArray path = m_files->create("b.txt", TestDir::File().withDosAttr(quint16(word)));
    showFiles({}, {});
    // Normal starts checked, so a load has to clear it, while a failed load leaves it as it was.
    setBoxes(0b10000);
    if (deleted) {
        // Removed after the listing: the row is still there to click, but its attributes can no
        // longer be read.
        QCOMPARE(::unlink(path.constData()), 0);
        m_messages->answer(msg::Answer::Ok);
    }

    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    const QRect row = list()->visualRect(list()->model()->index(1, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, row.center());
    QVERIFY(list()->selected(1));
    QCOMPARE(boxes(), expected);
    if (deleted)
        QCOMPARE(
            m_messages->take(),
            QStringList({QStringLiteral("beep"),
                         QStringLiteral("Error: Problem encountered acquiring\rattributes "
                                        "statistics used to\rupdate attributes check-boxes.")}));
    else
        QCOMPARE(m_messages->take(), QStringList());
}

void TestAttributesPage::ctrlClickOutKeepsBoxes()
{
    m_files->create("a.txt", TestDir::File().withDosAttr(0x21));
    showFiles({}, {});
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    const QPoint row = list()->visualRect(list()->model()->index(0, 0)).center();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(boxes(), 0b01100);
    // A Ctrl-click takes the row out of the selection. With nothing selected, the boxes keep the
    // values of the file loaded last.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, row);
    QVERIFY(!list()->selected(0));
    QCOMPARE(boxes(), 0b01100);
    QCOMPARE(m_messages->take(), QStringList());
}

void TestAttributesPage::applyHiddenArchive()
{
    showFiles({"a.txt", "b.txt", "c.txt"}, {0, 2});
    box(1)->setChecked(true);
    box(3)->setChecked(true);
    apply();

    using V = std::optional<QByteArray>;
    // Hidden 0x02 plus archive 0x20 gives 0x22. The file in between wasn't selected and must get
    // no attribute at all.
    QCOMPARE(TestDir::dosAttrib(m_files->filePath("a.txt")), V("0x22"));
    QCOMPARE(TestDir::dosAttrib(m_files->filePath("b.txt")), V());
    QCOMPARE(TestDir::dosAttrib(m_files->filePath("c.txt")), V("0x22"));
    QCOMPARE(status(), QStringLiteral("Files successfully set: 2 OF 2 ~"));
    QCOMPARE(m_messages->take(), QStringList());
    QCOMPARE(m_table->RecordCount(), 0);
    checkGaugeAtRest();
    // The run writes no box and keeps the selection.
    QCOMPARE(boxes(), 0b01010);
    QVERIFY(list()->selected(0) && !list()->selected(1) && list()->selected(2));
}

void TestAttributesPage::applyNormalClearsAll_data()
{
    QTest::addColumn<int>("checked");
    QTest::newRow("Normal checked") << 0b10000;
    QTest::newRow("no box checked") << 0;
}

void TestAttributesPage::applyNormalClearsAll()
{
    QFETCH(int, checked);
    // 0x27 includes the read-only bit, so the file starts without write permission and the run has
    // to bring it back as well.
    const QByteArray path = m_files->create("a.txt", TestDir::File().withDosAttr(0x27));
    showFiles({}, {0});
    // Selecting a row from code doesn't load the boxes, so in the second row they stay empty. An
    // empty set of boxes must write the word 0, just as Normal does.
    setBoxes(checked);
    apply();

    QCOMPARE(dosfiles::FileGetAttr(path), 0);
    QVERIFY(TestDir::mode(path) & 0200);
    QCOMPARE(status(), QStringLiteral("Files successfully set: 1 OF 1 ~"));
    QCOMPARE(m_messages->take(), QStringList());
}

void TestAttributesPage::progressAndFailedFile()
{
    // f6 is immutable: no attribute can be set on it, even by root, while
    // its attributes still read (so its failure row is written).
    const QByteArray last("f9 caf\xe9.txt"); // not UTF-8: names stay bytes
    QList<QByteArray> names;
    for (int i = 1; i <= 8; ++i)
        names << "f" + QByteArray::number(i) + ".txt";
    names << last;
    {
        // Tries the immutable flag in a directory of its own and clears it at once, so the probe
        // can be deleted. Where the flag isn't permitted, the test is skipped.
        TestDir probe;
        if (!TestDir::setImmutable(probe.create("probe"), true))
            QSKIP("cannot make a file immutable here (needs root on a file system with chattr +i)");
        TestDir::setImmutable(probe.filePath("probe"), false);
    }
    for (const QByteArray& name : names)
        m_files->create(name, name == "f6.txt" ? TestDir::File().withImmutable() : TestDir::File());
    // Rows count from 0, so these are f4, f6 and f9.
    showFiles({}, {3, 5, 8});
    // Confirms both the sort order the row numbers rely on and that the name came through byte for
    // byte.
    QCOMPARE(list()->item(8), last);
    box(3)->setChecked(true);

    // Set up before the run, which changes the label several times before apply() returns.
    StatusRecorder recorder(m_label7);
    apply();
    // The success lines count the files set so far, 1 and then 2. The failure line gives the
    // file's place in the list, row 5 plus one. Names are shown in upper case, but only for ASCII
    // letters: the byte 0xe9 stays as it is.
    QCOMPARE(recorder.texts(), QStringList({QStringLiteral("Gathering File Information ~"),
                                            QStringLiteral("1 OF 3; successfully set: F4.TXT ~"),
                                            QStringLiteral("6 OF 3; Unable to open: F6.TXT ~"),
                                            QStringLiteral("2 OF 3; successfully set: ") +
                                                decoded("F9 CAF\xe9.TXT") + QStringLiteral(" ~"),
                                            QStringLiteral("Files successfully set: 2 OF 3 ~")}));
    // A failure that could be recorded in the table costs one beep and no question, and the run
    // carries on with f9.
    QCOMPARE(m_messages->take(), QStringList({QStringLiteral("beep")}));
    QCOMPARE(TestDir::dosAttrib(m_files->filePath(last)), std::optional<QByteArray>("0x20"));
    QCOMPARE(TestDir::dosAttrib(m_files->filePath("f6.txt")), std::optional<QByteArray>());

    QCOMPARE(m_table->RecordCount(), 1);
    m_table->First();
    QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_files->filePath("f6.txt"));
    QVERIFY(m_table->fieldAsBoolean(QStringLiteral("Attribute Error")));
    QVERIFY(!m_table->fieldAsBoolean(QStringLiteral("Date Time Error")));
    checkGaugeAtRest();
}

void TestAttributesPage::deletedFile_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("OK goes on") << true;
    QTest::newRow("Cancel stops, summary still shown") << false;
}

void TestAttributesPage::deletedFile()
{
    QFETCH(bool, goOn);
    showFiles({"a.txt", "b.txt"}, {0, 1});
    // With the file gone, setting its attributes fails and its row can't be written to the error
    // table either, which is what brings up the question.
    QCOMPARE(::unlink(m_files->filePath("a.txt").constData()), 0);
    box(1)->setChecked(true);

    QString statusAtBox;
    // The callback runs while the question is up and catches the status text behind it, which the
    // summary later replaces.
    m_messages->answerAfter(goOn ? msg::Answer::Ok : msg::Answer::Cancel,
                            [&] { statusAtBox = status(); });
    apply();

    // One beep for the failed file and one with the question. Answering Cancel adds a third. The
    // directory keeps its case in the text, while the file name is in upper case.
    QStringList expected = {
        QStringLiteral("beep"), QStringLiteral("beep"),
        QStringLiteral("Warning?: Failed to update\rError Log table.\r\rFile: ") +
            decoded(m_files->path()) + QStringLiteral("/A.TXT.\r\rContinue?")};
    if (!goOn)
        expected << QStringLiteral("beep");
    QCOMPARE(m_messages->take(), expected);
    QCOMPARE(statusAtBox, QStringLiteral("1 OF 2; Unable to open: A.TXT ~"));
    QCOMPARE(m_table->RecordCount(), 0);
    // Shows whether the run reached the second file: hidden alone is 0x2 after OK, and nothing is
    // written after Cancel.
    QCOMPARE(TestDir::dosAttrib(m_files->filePath("b.txt")),
             goOn ? std::optional<QByteArray>("0x2") : std::nullopt);
    QCOMPARE(status(), goOn ? QStringLiteral("Files successfully set: 1 OF 2 ~")
                            : QStringLiteral("Files successfully set: NONE ~"));
    checkGaugeAtRest();
}

void TestAttributesPage::nothingToDo_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty list") << QList<QByteArray>()
                                << QStringLiteral("Warning: Files not found.");
    QTest::newRow("nothing selected")
        << QList<QByteArray>({"a.txt", "b.txt"}) << QStringLiteral("Warning: Files not selected.");
}

void TestAttributesPage::nothingToDo()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QString, warning);
    showFiles(names, {});
    // With a box checked, the lack of files or of a selection is the one thing that can stop the
    // run.
    box(3)->setChecked(true);
    m_messages->answer(msg::Answer::Ok);
    apply();

    QCOMPARE(m_messages->take(), QStringList({QStringLiteral("beep"), warning}));
    QCOMPARE(status(), QStringLiteral("Last attribute change attempt failed ~"));
    for (const QByteArray& name : names)
        QCOMPARE(TestDir::dosAttrib(m_files->filePath(name)), std::optional<QByteArray>());
    checkGaugeAtRest();
}

void TestAttributesPage::cancelBeforeRun()
{
    showFiles({"a.txt", "b.txt"}, {0, 1});
    box(1)->setChecked(true);
    // Raised before the run starts. The run has to notice it before the first file and set it back
    // to 0, or the next run would be cancelled too.
    m_env->state.CancelRequested = 1;
    apply();

    QCOMPARE(m_env->state.CancelRequested, quint8(0));
    // No summary follows a run cancelled this early, so the first status text stays.
    QCOMPARE(status(), QStringLiteral("Gathering File Information ~"));
    QCOMPARE(TestDir::dosAttrib(m_files->filePath("a.txt")), std::optional<QByteArray>());
    // The list is read again after the cancel, which drops the selection. A completed run keeps
    // it.
    QVERIFY(!list()->selected(0) && !list()->selected(1));
    QCOMPARE(boxes(), 0); // the re-read cleared them
    QCOMPARE(m_messages->take(), QStringList());
    checkGaugeAtRest();
}

QTEST_MAIN(TestAttributesPage)
#include "tst_attributespage.moc"
