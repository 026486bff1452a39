/*
 * Drives an ErrorLogPage built on a real error log table in a scratch directory and checks its
 * controls, its messages and what it does to files on disk. Each test starts from init(), usually
 * logs failures through fill(), presses a button or moves the table, then compares file
 * attributes, table rows, status lines and the scripted message log. An Apply run lets events
 * through while it works, so a zero-interval timer records its status lines and can call a test's
 * hook in mid-run. Clock, free disk space and message answers are supplied by the tests, and
 * answers must be queued before the action that asks for them.
 */
#include <functional>
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "childtest.h"
#include "cleanstate.h"
#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/fileops/sleeper.h"
#include "core/platform/clock.h"
#include "core/platform/dosfiles.h"
#include "core/platform/errors.h"
#include "gui/controls/datasource.h"
#include "gui/controls/dbcheckbox.h"
#include "gui/controls/dbedit.h"
#include "gui/controls/dbgrid.h"
#include "gui/controls/dbnavigator.h"
#include "gui/controls/gauge.h"
#include "gui/pages/errorlogpage.h"
#include "gui/pages/mainstate.h"
#include "scriptedmessages.h"
#include "testdir.h"

namespace {

/// What a row of the log wants for its file.
struct Wanted
{
    // A bare file name; fill() puts the scratch directory in front of it.
    QByteArray name;
    quint16 flags = 0; ///< the four attribute bits
    // With false, the file is deleted once its row is logged, leaving a row that names a missing
    // file.
    bool exists = true;
};

// The page shows paths in capitals, so expected texts are raised to upper case as bytes, before
// they are decoded to a QString.
QByteArray upper(const QByteArray& s)
{
    return s.toUpper();
}

} // namespace

// Qt Test calls init() before and cleanup() after every test and every data row, so no rows, files
// or status lines carry over. The helpers share the table's single current row: fill() and marks()
// both move it and leave it on the first row, which later checks may depend on.
class TestErrorLogPage : public QObject
{
    Q_OBJECT

private:
    // Holds the sample files and the table's own file, so it has to outlive the window that owns
    // the database objects.
    std::unique_ptr<TestDir> m_dir;
    std::unique_ptr<ScriptedMessages> m_messages;
    // Parent of the page, the table, the database and the timer; deleting it deletes them too.
    std::unique_ptr<QWidget> m_window;
    // Handed to the page in init(). Its pointers refer to children of m_window, and its
    // CancelRequested is the flag that the Cancel button raises and a run lowers.
    MainState m_state;
    // Owned by m_window, like m_table, so both are valid only from init() until cleanup() resets
    // the window.
    ErrorLogPage* m_page = nullptr;
    ErrorLogTable* m_table = nullptr;
    // The time the clock source reports. It stands still unless a test advances it, which makes
    // the date and time in a row's key predictable.
    QDateTime m_now;
    /// Status lines and gauge readings, recorded while a run lets events through.
    QStringList m_lines;
    // Entry i is the gauge position seen when line i of m_lines was recorded.
    QList<int> m_progress;
    // Called with each newly recorded line, from inside the run when the timer sees it there.
    // Tests use it to press buttons or change rows while Apply is still working.
    std::function<void(const QString&)> m_onLine;
    QTimer* m_recorder = nullptr;

    QByteArray dirSlash() const { return m_dir->path() + '/'; }

    /// Logs one failure row per entry, then writes the wanted flags into it.
    void fill(const QList<Wanted>& rows)
    {
        // The file is created with no attributes while the row receives the wanted ones, so a
        // later change on disk can only come from Apply. A failed QVERIFY here returns from fill()
        // alone and the calling test carries on, already marked as failed.
        for (const Wanted& w : rows) {
            TestDir::File f;
            f.dosAttr = quint16(0);
            QVERIFY(!m_dir->create(w.name, f).isEmpty());
            // Gives each row its own time: the first is logged at 12:00:00.010, the second at
            // 12:00:00.020.
            m_now = m_now.addMSecs(10);
            QVERIFY(LogFailure(*m_table, QStringLiteral("AttributesPanel"), dirSlash(), w.name));
            // Rebuilds the key of the row just logged: full path, date, and time cut to hundredths
            // of a second. Integer division drops the last digit, so .017 would become .010, while
            // the steps of 10 ms used here pass unchanged.
            QVERIFY(m_table->Locate(ErrorLogKey::of(
                m_dir->filePath(w.name), m_now.date(),
                QTime::fromMSecsSinceStartOfDay(m_now.time().msecsSinceStartOfDay() / 10 * 10))));
            m_table->Edit();
            m_table->setFieldAsBoolean(QStringLiteral("FTSystem"), w.flags & dosfiles::attrSystem);
            m_table->setFieldAsBoolean(QStringLiteral("FTHidden"), w.flags & dosfiles::attrHidden);
            m_table->setFieldAsBoolean(QStringLiteral("FTReadOnly"),
                                       w.flags & dosfiles::attrReadOnly);
            m_table->setFieldAsBoolean(QStringLiteral("FTArchive"),
                                       w.flags & dosfiles::attrArchive);
            // Normal stands for none of the four bits, so it is true exactly when flags is 0.
            m_table->setFieldAsBoolean(QStringLiteral("FTNormal"), w.flags == 0);
            m_table->Post();
            if (!w.exists)
                QVERIFY(QFile::remove(QFile::decodeName(m_dir->filePath(w.name))));
        }
        // Logging leaves the table on the newest row; tests count on starting from the first.
        m_table->First();
    }

    /// "Set Status" by file name, in key order.
    QMap<QByteArray, bool> marks()
    {
        // Keyed by the part after the last slash, so expectations need no directory. A QMap is
        // ordered by key, so the comparison does not depend on the order in which rows are read.
        QMap<QByteArray, bool> out;
        for (m_table->First(); !m_table->Eof(); m_table->Next()) {
            const QByteArray p = m_table->fieldAsBytes(QStringLiteral("File Name"));
            out[p.mid(p.lastIndexOf('/') + 1)] =
                m_table->fieldAsBoolean(QStringLiteral("Set Status"));
        }
        // Puts the table on a known row again, since the loop has run past the end.
        m_table->First();
        return out;
    }

    // Reads the attributes from disk, not from the row. The bits are 1 for read-only, 2 for
    // hidden, 4 for system and 0x20 for archive.
    int attrOf(const QByteArray& name) { return dosfiles::FileGetAttr(m_dir->filePath(name)); }

    // Runs on every timer tick, so an unchanged label is skipped, and two equal lines in a row
    // count as one. The line is stored before the hook is called: if the hook lets events through,
    // the next tick finds the same text and does not call the hook again.
    void record()
    {
        const QString text = m_state.Label7->text();
        if (!text.isEmpty() && (m_lines.isEmpty() || m_lines.last() != text)) {
            m_lines << text;
            m_progress << m_page->ggeGauge2()->Progress();
            if (m_onLine)
                m_onLine(text);
        }
    }

    void apply()
    {
        // click() returns only when the run is over. The timer has recorded the lines shown during
        // pauses, and the extra record() catches the summary, which may be set after the last of
        // them.
        m_page->btnErrorLogSet()->click();
        record();
    }

    QString shown(const QByteArray& name)
    {
        return QFile::decodeName(upper(m_dir->filePath(name)));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TestDir>();
        QVERIFY(m_dir->isValid());
        // Drops any earlier object first. Assigning directly would construct the new one while the
        // old one still existed, and only then destroy the old.
        m_messages.reset();
        m_messages = std::make_unique<ScriptedMessages>();
        m_now = QDateTime(QDate(2026, 12, 21), QTime(12, 0));
        // The lambda reads m_now at each call, so advancing m_now is enough to move the clock.
        clk::setSource([this] { return m_now; });
        // A fixed figure of 2^30 keeps the results independent of the real disk.
        errorlog::setDiskFreeSource([](const QByteArray&) { return qint64(1) << 30; });

        m_window = std::make_unique<QWidget>();
        m_state = MainState{};
        m_state.Sleeper1 = new TSleeper(m_window.get());
        // Keeps the pause between files as short as possible while events still get through.
        m_state.Sleeper1->SetInterval(1);
        m_state.Label7 = new QLabel(m_window.get());
        m_state.Database1 = new ErrorLogDatabase(QFile::decodeName(m_dir->path()), m_window.get());
        m_state.wwTable1 = m_table = new ErrorLogTable(m_state.Database1, m_window.get());
        m_page = new ErrorLogPage(m_state, m_window.get());
        // The same 360 by 200 area that controlsAsLaidOut() requires every listed control to fit
        // into.
        m_page->setGeometry(0, 0, 360, 200);
        // Created after the page, so the page is first built on a table that is not there yet and
        // has to follow when it appears.
        QVERIFY(CreateErrorLogTable(*m_table, QStringLiteral("Zelto_T1")));

        m_lines.clear();
        m_progress.clear();
        // Removes the previous test's hook, which may refer to that test's local variables.
        m_onLine = nullptr;
        m_recorder = new QTimer(m_window.get());
        // An interval of 0 fires whenever the event loop has nothing else to do, so even a short
        // pause is enough to see a new status line.
        m_recorder->setInterval(0);
        connect(m_recorder, &QTimer::timeout, this, [this] { record(); });
        m_recorder->start();
    }

    void cleanup()
    {
        // The window goes first, while the directory, the clock and the messages that its children
        // may use still exist. The message object stays until verifyCleanState() has looked at it,
        // and the directory goes last.
        m_window.reset();
        errorlog::setDiskFreeSource({});
        clk::setSource({});
        verifyCleanState(*m_messages);
        m_messages.reset();
        m_dir.reset();
    }

    void controlsAsLaidOut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("help");
        QTest::addColumn<QString>("caption");
        // The row name doubles as the object name to look up. The caption defaults to empty, which
        // is right for controls that have no text of their own.
        const auto row = [](const char* n, const char* hint, int help, const char* caption = "") {
            QTest::newRow(n) << QString::fromLatin1(n) << QString::fromLatin1(hint) << help
                             << QString::fromLatin1(caption);
        };
        row("DBNavigator1", "", 132);
        row("Label9", "", 0, "Entries:");
        row("Label10", "", 0, "0");
        row("wwDBGrid1", "List of files not stamped or set", 133);
        row("ggeGauge2", "Percentage set", 0);
        row("Panel13", "View Date and Time of error", 0);
        row("Label21", "", 0, "Date of Error");
        row("DBEdit1", "Date of selected files failure", 134);
        row("Label22", "", 0, "Time of Error");
        row("DBEdit2", "Time of selected files failure", 135);
        row("GroupBox1", "", 136, "Error Source");
        row("DBCheckBox5", "Error originated from Stamp-Panel", 0, "Stamp");
        row("DBCheckBox6", "Error originated from Attributes-Panel", 0, "Attribute");
        row("Panel12", "View or change attributes", 137);
        row("Label3", "", 0, "System");
        row("Label14", "", 0, "Hidden");
        row("Label16", "", 0, "Read-Only");
        row("Label19", "", 0, "Archive");
        row("Label17", "", 0, "Normal");
        for (const char* box :
             {"DBCheckBox1", "DBCheckBox2", "DBCheckBox3", "DBCheckBox4", "DBCheckBox7"})
            row(box, "View or change selected file(s) attribute(s)", 0);
        row("btnErrorLogSet", "Set new attributes", 138, "Appl&y");
        row("btnErrorLogCancel", "Cancel setting attributes", 108, "Cancel&?");
        row("btnErrorLogEmpty", "Empy the Error Log table", 139, "E&mpty");
        row("btnErrorLogHelp", "Overview of Error Log-Panel", 131, "Help&!");
    }
    // Labels, buttons and group boxes are compared by their text; other widgets leave it empty and
    // must have an empty caption in the table. Texts must match exactly, including the ampersand
    // that marks a shortcut letter.
    void controlsAsLaidOut()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(int, help);
        QFETCH(QString, caption);
        auto* w = m_page->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->toolTip(), hint);
        // A property that was never set converts to 0, so a row with help 0 also accepts a control
        // without a help context.
        QCOMPARE(w->property("helpContext").toInt(), help);
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        QCOMPARE(text, caption);
        QCOMPARE(w->font().family(), QStringLiteral("Arial"));
        // Qt returns -1 here for a font sized in points, so this also requires the size to be
        // given in pixels.
        QCOMPARE(w->font().pixelSize(), 11);
        QVERIFY(w->font().bold());
        // Controls sit inside panels, so their position is mapped to the page before checking that
        // the whole rectangle lies within it.
        const QRect onPage(w->mapTo(m_page, QPoint(0, 0)), w->size());
        QVERIFY2(QRect(0, 0, 360, 200).contains(onPage), qPrintable(name));
    }

    void tabOrderAndNavigatorHints()
    {
        QStringList order;
        QWidget* w = m_page->DBNavigator1();
        for (int i = 0; i < 14; ++i, w = w->nextInFocusChain()) {
            // The focus chain is a ring through all widgets of the window, so those that Tab does
            // not stop at, or that lie outside the page, are skipped. If the page had fewer than
            // 14 stops, the walk would come round again and the repeated names would fail the
            // comparison.
            while (!(w->focusPolicy() & Qt::TabFocus) || !m_page->isAncestorOf(w))
                w = w->nextInFocusChain();
            order << w->objectName();
        }
        QCOMPARE(order, (QStringList{"DBNavigator1", "DBEdit1", "DBEdit2", "DBCheckBox5",
                                     "DBCheckBox6", "DBCheckBox1", "DBCheckBox2", "DBCheckBox3",
                                     "DBCheckBox4", "DBCheckBox7", "btnErrorLogSet",
                                     "btnErrorLogCancel", "btnErrorLogEmpty", "btnErrorLogHelp"}));
        QStringList hints;
        for (int b = 0; b < DbNavigator::ButtonCount; ++b)
            hints << m_page->DBNavigator1()->button(DbNavigator::Button(b))->toolTip();
        QCOMPARE(hints, (QStringList{"First record", "Prior record", "Next record", "Last record",
                                     "Delete record", "Post edit", "Cancel edit"}));
        // With AutoEdit on, clicking an attribute box puts the table into edit state by itself;
        // normalAgainstTheFour() relies on it.
        QVERIFY(m_page->wwDataSource1()->AutoEdit());
    }

    void applySetsTheFileItsRowNames()
    {
        // A name another program stored as text that is no valid UTF-8, and
        // the file that name would become if decoded on the way.
        const QByteArray odd = "f\xff.txt";
        // The bytes EF BF BD are the UTF-8 form of the replacement character, which is what
        // decoding turns the invalid byte FF into. Both files exist, so setting the wrong one
        // would show.
        const QByteArray decoded = "f\xef\xbf\xbd.txt";
        TestDir::File plain;
        plain.dosAttr = quint16(0);
        QVERIFY(!m_dir->create(odd, plain).isEmpty());
        QVERIFY(!m_dir->create(decoded, plain).isEmpty());
        {
            // A second connection plays the other program. The inner block ends the lives of the
            // query and the database handle before removeDatabase(), which Qt requires to be
            // called with no handle still in use.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(QFile::decodeName(m_dir->filePath("Zelto_T1.Db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // A QByteArray is bound as a blob. The cast stores the same bytes as text, without any
            // check that they are valid UTF-8.
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO ZELTO_T1 VALUES (CAST(? AS TEXT),"
                                             "'2026-12-21','12:00:00.000',0,0,1,0,0,1,0,0,0,0)")));
            q.addBindValue(m_dir->filePath(odd));
            QVERIFY(q.exec());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // The count follows what another program wrote when the table goes
        // to its last row.
        m_table->Last();
        QCOMPARE(m_table->RecordCount(), 1);
        apply();
        QCOMPARE(attrOf(odd), int(dosfiles::attrReadOnly));
        // The lookalike keeps its 0, so the name went from the table to the file system as raw
        // bytes.
        QCOMPARE(attrOf(decoded), 0);
        QCOMPARE(m_lines.last(), QStringLiteral("Files successfully set: 1 OF 1 ~"));
        QVERIFY(m_table->fieldAsBoolean(QStringLiteral("Set Status")));
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath(odd));
    }

    void applySetsEveryRow()
    {
        fill({{"a.txt", quint16(dosfiles::attrSystem | dosfiles::attrArchive)},
              {"b.txt", 0},
              {"c.txt", dosfiles::attrReadOnly}});
        // Starts from the last row to show that a run covers the log from its first row wherever
        // the table stands.
        m_page->DBNavigator1()->BtnClick(DbNavigator::nbLast);
        apply();
        // System 4 plus archive 32 makes 36.
        QCOMPARE(attrOf("a.txt"), 36);
        QCOMPARE(attrOf("b.txt"), 0);
        QCOMPARE(attrOf("c.txt"), 1);
        QCOMPARE(m_lines, (QStringList{"1 OF 3; successfully set: " + shown("a.txt") + " ~",
                                       "2 OF 3; successfully set: " + shown("b.txt") + " ~",
                                       "3 OF 3; successfully set: " + shown("c.txt") + " ~",
                                       "Files successfully set: 3 OF 3 ~"}));
        // Only the three readings taken with the per-file lines are compared; a fourth belongs to
        // the summary.
        QCOMPARE(m_progress.mid(0, 3), (QList<int>{1, 2, 3}));
        // After a run the gauge is cleared to a maximum of 0, unlike the 100 it has before any
        // run, as applyAndEmptyOnEmptyLog() shows.
        QCOMPARE(m_page->ggeGauge2()->MaxValue(), 0);
        QCOMPARE(m_page->ggeGauge2()->Progress(), 0);
        QCOMPARE(marks(),
                 (QMap<QByteArray, bool>{{"a.txt", true}, {"b.txt", true}, {"c.txt", true}}));
        QCOMPARE(m_messages->take(), QStringList());
        // The path in the table stays as logged.
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath("a.txt"));
    }

    void gridIsATableForAssistiveTools()
    {
        // As a standard table view: titled columns, a cell per field of each
        // row shown, the current row selected, "Set Status" checked or not.
        fill({{"a.txt", 0}, {"b.txt", 0}});
        // Both rows want no attributes and the files have none, yet each still counts as set, so
        // both marks are checked below.
        apply();
        m_messages->take();
        // Makes row 1 the current one, which is the row that has to be reported as selected.
        m_table->Last();
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(m_page->wwDBGrid1());
        QVERIFY(grid);
        QCOMPARE(grid->role(), QAccessible::Table);
        QAccessibleTableInterface* table = grid->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->rowCount(), 2);
        // Children 0 and 1 are the two column headers, in column order.
        QCOMPARE(grid->child(0)->role(), QAccessible::ColumnHeader);
        QCOMPARE(grid->child(0)->text(QAccessible::Name), QStringLiteral("Set Status"));
        QCOMPARE(grid->child(1)->text(QAccessible::Name), QStringLiteral("File Name"));
        for (int row = 0; row < 2; ++row) {
            QAccessibleInterface* mark = table->cellAt(row, 0);
            QAccessibleInterface* name = table->cellAt(row, 1);
            QCOMPARE(name->role(), QAccessible::Cell);
            QCOMPARE(name->text(QAccessible::Name),
                     QFile::decodeName(m_dir->filePath(row == 0 ? "a.txt" : "b.txt")));
            QVERIFY(mark->state().checkable);
            QVERIFY(mark->state().checked);
            QCOMPARE(name->state().selected, row == 1);
            // The cell must lead back to the very header object that the grid lists as its second
            // child.
            QCOMPARE(name->tableCellInterface()->columnHeaderCells().value(0), grid->child(1));
        }
        QCOMPARE(table->selectedRows(), QList<int>{1});
    }

    void applyToReadOnlyFilesAsTheirOwner()
    {
        // A file that is read-only already refuses a new attribute value even
        // to its owner; root never sees that.
        RUN_UNPRIVILEGED();
        fill({{"keep.txt", dosfiles::attrReadOnly},
              {"add.txt", quint16(dosfiles::attrReadOnly | dosfiles::attrArchive)},
              {"clear.txt", 0}});
        // Makes the files read-only on disk before the run. The three then cover keeping the
        // value, adding archive to it (1 + 32 = 33) and clearing it to 0. FileSetAttr returns 0 on
        // success.
        for (const QByteArray name : {"keep.txt", "add.txt", "clear.txt"})
            QCOMPARE(dosfiles::FileSetAttr(m_dir->filePath(name), dosfiles::attrReadOnly), 0);
        apply();
        QCOMPARE(attrOf("keep.txt"), int(dosfiles::attrReadOnly));
        QCOMPARE(attrOf("add.txt"), int(dosfiles::attrReadOnly | dosfiles::attrArchive));
        QCOMPARE(attrOf("clear.txt"), 0);
        QCOMPARE(m_lines.last(), QStringLiteral("Files successfully set: 3 OF 3 ~"));
        QCOMPARE(m_messages->take(), QStringList());
    }

    void applyWithGoneFiles_data()
    {
        QTest::addColumn<QList<msg::Answer>>("answers");
        QTest::addColumn<QString>("summary");
        // Tells whether the run got as far as c.txt, the one file that still exists.
        QTest::addColumn<bool>("cMarked");
        // Two failures need two answers, one each for a.txt and b.txt. Cancel at the first ends
        // the run, so that case queues only one.
        QTest::newRow("continue") << QList<msg::Answer>{msg::Answer::Ok, msg::Answer::Ok}
                                  << QStringLiteral("Files successfully set: 1 OF 3 ~") << true;
        QTest::newRow("cancel") << QList<msg::Answer>{msg::Answer::Cancel}
                                << QStringLiteral("Files successfully set: NONE ~") << false;
    }
    void applyWithGoneFiles()
    {
        QFETCH(QList<msg::Answer>, answers);
        QFETCH(QString, summary);
        QFETCH(bool, cMarked);
        fill({{"a.txt", 0, false}, {"b.txt", 0, false}, {"c.txt", dosfiles::attrArchive}});
        // Clears the mark of c.txt, so that finding it set afterwards proves this run set it.
        m_table->Last();
        m_table->Edit();
        m_table->setFieldAsBoolean(QStringLiteral("Set Status"), false);
        m_table->Post();
        // b was marked by an earlier run: a failure now leaves the mark.
        m_table->Prior();
        m_table->Edit();
        m_table->setFieldAsBoolean(QStringLiteral("Set Status"), true);
        m_table->Post();
        for (msg::Answer a : answers)
            m_messages->answer(a);
        apply();
        QStringList expected;
        // Each failure gives a beep and then a question naming the file, with the path in
        // capitals.
        const auto failed = [&](const char* n) {
            expected << QStringLiteral("beep")
                     << "Warning?: Failed to set new attributes.\r\rFile: " + shown(n) +
                            "\rContinue?";
        };
        failed("a.txt");
        if (answers.size() > 1)
            failed("b.txt");
        // A run that ends with no file set adds a final beep to its summary.
        if (!cMarked)
            expected << QStringLiteral("beep");
        QCOMPARE(m_messages->take(), expected);
        QCOMPARE(m_lines.first(), "1 OF 3; Unable to open: " + shown("a.txt") + " ~");
        QCOMPARE(m_lines.last(), summary);
        if (cMarked) {
            // The number stays at 1 for b.txt because the failure on a.txt did not advance it; it
            // moves on with files set, not with rows visited.
            QCOMPARE(m_lines.at(1), "1 OF 3; Unable to open: " + shown("b.txt") + " ~");
            QCOMPARE(attrOf("c.txt"), 0x20);
        }
        // b.txt keeps its earlier mark in both cases, whether its file was tried and failed or
        // never reached.
        QCOMPARE(marks(),
                 (QMap<QByteArray, bool>{{"a.txt", false}, {"b.txt", true}, {"c.txt", cMarked}}));
    }

    void applyCancelled_data()
    {
        QTest::addColumn<bool>("beforeRun");
        QTest::newRow("cancel pressed while no run") << true;
        QTest::newRow("cancel pressed during the first pause") << false;
    }
    void applyCancelled()
    {
        QFETCH(bool, beforeRun);
        fill({{"a.txt", dosfiles::attrHidden}, {"b.txt", dosfiles::attrHidden}});
        if (beforeRun)
            m_page->btnErrorLogCancel()->click();
        else
            m_onLine = [this](const QString& line) {
                if (line.startsWith(QLatin1String("1 OF")))
                    m_page->btnErrorLogCancel()->click();
            };
        apply();
        // The run takes the request back, so it cannot stop the next one.
        QCOMPARE(m_state.CancelRequested, quint8(0));
        // A Cancel pressed beforehand stops the run before its first file, and a.txt keeps 0.
        // Pressed during the first pause, it comes after a.txt has received hidden, 2, and only
        // b.txt is left alone.
        QCOMPARE(attrOf("a.txt"), beforeRun ? 0 : 2);
        QCOMPARE(attrOf("b.txt"), 0);
        QCOMPARE(m_lines.last(), beforeRun ? QStringLiteral("Files successfully set: NONE ~")
                                           : QStringLiteral("Files successfully set: 1 OF 2 ~"));
        QCOMPARE(m_messages->take(), beforeRun ? QStringList{"beep"} : QStringList());
        QCOMPARE(marks(), (QMap<QByteArray, bool>{{"a.txt", !beforeRun}, {"b.txt", false}}));
    }

    void runKeepsItsRows_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("navigator last") << QStringLiteral("last");
        QTest::newRow("navigator last, row edited") << QStringLiteral("first-edit");
        QTest::newRow("failure logged meanwhile") << QStringLiteral("log");
        QTest::newRow("next row deleted") << QStringLiteral("delete");
    }
    // A run works through the rows that were there when it began, even if the table is moved or
    // changed during a pause. The hook acts once, just after b.txt has been set; c.txt and d.txt
    // must still be visited, unless their row is gone.
    void runKeepsItsRows()
    {
        QFETCH(QString, move);
        fill({{"b.txt", dosfiles::attrHidden},
              {"c.txt", 0, false},
              {"d.txt", dosfiles::attrReadOnly}});
        TestDir::File f;
        f.dosAttr = quint16(0);
        // This file has no row at first. In the "log" case it gets one during the run, and its
        // name sorts ahead of b.txt.
        QVERIFY(!m_dir->create("a.txt", f).isEmpty());
        m_onLine = [&](const QString& line) {
            if (!line.startsWith(QLatin1String("1 OF 3; successfully set")))
                return;
            if (move == QLatin1String("last")) {
                m_page->DBNavigator1()->BtnClick(DbNavigator::nbLast);
            } else if (move == QLatin1String("first-edit")) {
                m_page->DBNavigator1()->BtnClick(DbNavigator::nbLast);
                // Clicking Normal on d.txt's row clears its read-only flag before the run gets
                // there. The run must use the edited values, so d.txt ends with 0 instead of 1.
                m_page->DBCheckBox7()->click();
            } else if (move == QLatin1String("log")) {
                m_now = m_now.addMSecs(10);
                QVERIFY(LogFailure(*m_table, QStringLiteral("StampPanel"), dirSlash(), "a.txt"));
            } else {
                // From b.txt, the next row is c.txt; the queued answer confirms its deletion.
                m_page->DBNavigator1()->BtnClick(DbNavigator::nbNext);
                m_messages->answer(msg::Answer::Ok);
                m_page->DBNavigator1()->BtnClick(DbNavigator::nbDelete);
            }
        };
        // With its row deleted, c.txt is never tried, so there is no question to answer.
        if (move != QLatin1String("delete"))
            m_messages->answer(msg::Answer::Ok); // c.txt is gone: Continue?
        apply();
        QStringList expected;
        if (move == QLatin1String("delete"))
            expected << QStringLiteral("Confirmation?: Delete record?");
        else
            expected << QStringLiteral("beep")
                     << "Warning?: Failed to set new attributes.\r\rFile: " + shown("c.txt") +
                            "\rContinue?";
        QCOMPARE(m_messages->take(), expected);
        QCOMPARE(attrOf("b.txt"), 2);
        QCOMPARE(attrOf("d.txt"), move == QLatin1String("first-edit") ? 0 : 1);
        // A row logged during the run is not part of it: a.txt keeps 0 and its mark stays unset.
        QCOMPARE(attrOf("a.txt"), 0);
        QMap<QByteArray, bool> want{{"b.txt", true}, {"d.txt", true}};
        if (move != QLatin1String("delete"))
            want["c.txt"] = false;
        if (move == QLatin1String("log"))
            want["a.txt"] = false;
        QCOMPARE(marks(), want);
        // The total stays at 3, the count at the start, even when a row was added or deleted on
        // the way.
        QCOMPARE(m_lines.last(), QStringLiteral("Files successfully set: 2 OF 3 ~"));
    }

    void applyAndEmptyOnEmptyLog()
    {
        m_state.Label7->setText(QStringLiteral("before"));
        // Three boxes will open: Apply's notice, Empty's question and Empty's notice. The beeps
        // appear in the log but take no answer.
        for (int i = 0; i < 3; ++i)
            m_messages->answer(msg::Answer::Ok);
        apply();
        m_page->btnErrorLogEmpty()->click();
        QCOMPARE(m_messages->take(),
                 (QStringList{"beep", "Information: Error Log table\ris empty.\r\rTable: Zelto_T1.",
                              "Confirmation?: Empty Error Log Table?", "beep",
                              "Information: Table is already empty.\r\rTable: Zelto_T1."}));
        // On an empty log no run begins, so the status line and the gauge keep what they had.
        QCOMPARE(m_state.Label7->text(), QStringLiteral("before"));
        QCOMPARE(m_page->ggeGauge2()->MaxValue(), 100);
        QCOMPARE(m_page->Label10()->text(), QStringLiteral("0"));
    }

    void emptyTheLog_data()
    {
        QTest::addColumn<msg::Answer>("answer");
        QTest::addColumn<QString>("count");
        QTest::newRow("OK") << msg::Answer::Ok << QStringLiteral("0");
        QTest::newRow("Cancel") << msg::Answer::Cancel << QStringLiteral("2");
    }
    // Whatever the answer, the table must end open with its controls enabled, and the label, the
    // table and the grid must agree on the count.
    void emptyTheLog()
    {
        QFETCH(msg::Answer, answer);
        QFETCH(QString, count);
        fill({{"a.txt", 0}, {"b.txt", 0}});
        QCOMPARE(m_page->Label10()->text(), QStringLiteral("2"));
        m_messages->answer(answer);
        m_page->btnErrorLogEmpty()->click();
        QCOMPARE(m_messages->take(), QStringList{"Confirmation?: Empty Error Log Table?"});
        QCOMPARE(m_page->Label10()->text(), count);
        QCOMPARE(QString::number(m_table->RecordCount()), count);
        QVERIFY(m_table->Active());
        QVERIFY(!m_table->ControlsDisabled());
        QCOMPARE(m_page->wwDBGrid1()->visibleRows().size(), count.toInt());
    }

    void emptyingThatFailsKeepsTheRows()
    {
        fill({{"a.txt", 0}, {"b.txt", 0}});
        // A table file that cannot be written (immutable, since root writes
        // through modes).
        const QByteArray file = QFile::encodeName(m_table->filePath());
        // Where the immutable flag cannot be set, the file is made read-only instead, which is
        // enough for a user other than root.
        const bool immutable = TestDir::setImmutable(file, true);
        if (!immutable)
            QVERIFY(QFile::setPermissions(m_table->filePath(), QFile::ReadOwner));
        m_messages->answer(msg::Answer::Ok);
        m_messages->answer(msg::Answer::Ok);
        m_page->btnErrorLogEmpty()->click();
        // Lifted before the comparisons, because a failed one leaves the function at once and the
        // file would stay undeletable for the clean-up.
        if (immutable)
            TestDir::setImmutable(file, false);
        QCOMPARE(m_messages->take(),
                 (QStringList{"Confirmation?: Empty Error Log Table?", "beep",
                              "Error: Unable to empty table.\r\rTable: Zelto_T1."}));
        QVERIFY(m_table->Active());
        QVERIFY(!m_table->ControlsDisabled());
        QCOMPARE(m_table->RecordCount(), 2);
        QCOMPARE(m_page->Label10()->text(), QStringLiteral("2"));
        QCOMPARE(m_page->wwDBGrid1()->visibleRows().size(), 2);
    }

    void emptyingThatCannotReopenLeavesTheControlsFollowing()
    {
        fill({{"a.txt", dosfiles::attrSystem}, {"b.txt", 0}});
        const QString file = QFile::decodeName(m_dir->filePath("Zelto_T1.Db"));
        const QString away = file + QStringLiteral(".away");
        // With its file moved away, the table can be neither emptied nor opened again, so it ends
        // up closed.
        QVERIFY(QFile::rename(file, away));
        m_messages->answer(msg::Answer::Ok);
        m_messages->answer(msg::Answer::Ok);
        m_page->btnErrorLogEmpty()->click();
        QCOMPARE(m_messages->take(),
                 (QStringList{"Confirmation?: Empty Error Log Table?", "beep",
                              "Error: Unable to empty table.\r\rTable: Zelto_T1."}));
        QVERIFY(!m_table->Active());
        // Disabling of controls has to be undone on this path too. Otherwise the page would not
        // follow the table when it is opened again below.
        QVERIFY(!m_table->ControlsDisabled());
        // A half-checked box means there is no current row to show.
        QCOMPARE(m_page->DBCheckBox1()->checkState(), Qt::PartiallyChecked);

        QVERIFY(QFile::rename(away, file));
        m_table->Open();
        QCOMPARE(m_page->wwDBGrid1()->visibleRows().size(), 2);
        // Opening puts the table on a.txt, which has System set; the next row, b.txt, has not.
        QVERIFY(m_page->DBCheckBox1()->Checked());
        m_page->DBNavigator1()->BtnClick(DbNavigator::nbNext);
        QVERIFY(!m_page->DBCheckBox1()->Checked());
        QCOMPARE(m_page->wwDBGrid1()->visibleRows().size(), 2);
    }

    void markFailsWhenItsRowCannotBeFoundAgain()
    {
        fill({{"a.txt", dosfiles::attrHidden}, {"b.txt", dosfiles::attrHidden}});
        // While a's file has just been set, a row with b's key is begun:
        // going back to a's row must write it first, which fails.
        m_onLine = [this](const QString& line) {
            if (!line.startsWith(QLatin1String("1 OF 2; successfully set")))
                return;
            m_table->Last();
            // The first three values are the key fields: file name, date and time. Using all three
            // of b's makes the new row a duplicate that cannot be posted.
            const ErrorLogValues b = m_table->currentValues();
            m_table->Insert();
            m_table->setFieldAsBytes(QStringLiteral("File Name"), b[0].toByteArray());
            m_table->setFieldAsDate(QStringLiteral("Date"), b[1].toDate());
            m_table->setFieldAsTime(QStringLiteral("Time"), b[2].toTime());
        };
        m_messages->answer(msg::Answer::Ok);
        apply();
        QCOMPARE(m_messages->take(),
                 (QStringList{"beep", "Warning: Failed to set \"Set?\"\rfield to true.\r\r"
                                      "Note: Although...\r      Attribute change\r      was "
                                      "successfull!"}));
        QCOMPARE(m_lines.last(), QStringLiteral("Files successfully set: 1 OF 2 ~"));
        QCOMPARE(attrOf("a.txt"), 2);
        // The failed mark ends the run, so b.txt is never set, though a.txt counts in the summary
        // as its attributes did change.
        QCOMPARE(attrOf("b.txt"), 0);
        // The half-made row has been dropped: the table is back in browse state with its two
        // original rows.
        QCOMPARE(m_table->State(), DataSetState::Browse);
        QCOMPARE(m_table->RecordCount(), 2);
        QCOMPARE(marks(), (QMap<QByteArray, bool>{{"a.txt", false}, {"b.txt", false}}));
    }

    void normalAgainstTheFour_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("normalAfter");
        QTest::newRow("System clears Normal")
            << "DBCheckBox1" << 0 << int(dosfiles::attrSystem) << false;
        QTest::newRow("Archive clears Normal")
            << "DBCheckBox4" << 0 << int(dosfiles::attrArchive) << false;
        // 0x27 is all four bits together: 4 + 2 + 1 + 0x20.
        QTest::newRow("Normal clears the four") << "DBCheckBox7" << 0x27 << 0 << true;
        // Starts with hidden and read-only, 3, and leaves read-only, 1. Normal stays off because
        // one of the four is still on.
        QTest::newRow("unchecking Hidden changes nothing else")
            << "DBCheckBox2" << int(dosfiles::attrHidden | dosfiles::attrReadOnly)
            << int(dosfiles::attrReadOnly) << false;
    }
    // Checks the rule that Normal and the other four exclude each other, in the stored row as well
    // as in the boxes. An initial value of 0 makes fill() set Normal, so the first two cases start
    // with it on.
    void normalAgainstTheFour()
    {
        QFETCH(QString, box);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, normalAfter);
        fill({{"a.txt", quint16(before)}});
        auto* b = m_page->findChild<DbCheckBox*>(box);
        b->click();
        QCOMPARE(m_table->State(), DataSetState::Edit);
        m_table->Post(); // writes the clicked box's own change
        // Gathers the four stored fields into one number, to compare with the expected attribute
        // value.
        int flags = 0;
        const std::pair<const char*, int> fields[] = {
            {"FTSystem", 4}, {"FTHidden", 2}, {"FTReadOnly", 1}, {"FTArchive", 0x20}};
        for (const auto& [name, bit] : fields) {
            if (m_table->fieldAsBoolean(QLatin1String(name)))
                flags |= bit;
        }
        QCOMPARE(flags, after);
        QCOMPARE(m_table->fieldAsBoolean(QStringLiteral("FTNormal")), normalAfter);
        QCOMPARE(m_page->DBCheckBox7()->Checked(), normalAfter);
        QCOMPARE(m_page->DBCheckBox1()->Checked(), bool(after & dosfiles::attrSystem));
    }

    void boxesFollowTheCurrentRow()
    {
        // The log is still empty here, so the boxes have no row to show.
        QCOMPARE(m_page->DBCheckBox1()->checkState(), Qt::PartiallyChecked);
        fill({{"a.txt", dosfiles::attrSystem}, {"b.txt", 0}});
        QVERIFY(m_page->DBCheckBox1()->Checked());
        QVERIFY(!m_page->DBCheckBox7()->Checked());
        // fill() logs its failures under "AttributesPanel", which checks this box and leaves the
        // Stamp one unchecked.
        QVERIFY(m_page->DBCheckBox6()->Checked());
        QVERIFY(!m_page->DBCheckBox5()->Checked());
        // The row was logged at 12:00:00.010; the hundredths are not displayed.
        QCOMPARE(m_page->DBEdit2()->text(), QStringLiteral("12:00:00 pm"));
        m_page->DBNavigator1()->BtnClick(DbNavigator::nbNext);
        QVERIFY(!m_page->DBCheckBox1()->Checked());
        QVERIFY(m_page->DBCheckBox7()->Checked());
        // Read-only boxes ignore the user.
        m_page->DBCheckBox5()->click();
        QVERIFY(!m_page->DBCheckBox5()->Checked());
        m_page->DBNavigator1()->BtnClick(DbNavigator::nbCancel);
        m_table->Close();
        QCOMPARE(m_page->DBCheckBox1()->checkState(), Qt::PartiallyChecked);
    }

    void boxOnEmptyLogBeginsARowThatCannotBePosted()
    {
        // With no row to edit, the click begins a new one. It lacks a file name, so it cannot be
        // stored and does not count as a record.
        m_page->DBCheckBox3()->click();
        QCOMPARE(m_table->State(), DataSetState::Insert);
        QVERIFY(m_page->DBCheckBox3()->Checked());
        QCOMPARE(m_table->RecordCount(), 0);
        // Posting it fails into the main window's handler (tst_mainwindow).
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->Post());
        // A failed Post keeps the row open, so nothing entered is lost until it is cancelled.
        QCOMPARE(m_table->State(), DataSetState::Insert);
        m_messages->answer(msg::Answer::Ok);
        // Apply goes by stored rows and reports the log as empty despite the row being entered.
        apply();
        QCOMPARE(
            m_messages->take(),
            (QStringList{"beep", "Information: Error Log table\ris empty.\r\rTable: Zelto_T1."}));
        m_page->DBNavigator1()->BtnClick(DbNavigator::nbCancel);
        QCOMPARE(m_table->State(), DataSetState::Browse);
        QCOMPARE(m_page->DBCheckBox3()->checkState(), Qt::PartiallyChecked);
        QCOMPARE(m_page->Label10()->text(), QStringLiteral("0"));
    }

    void countFollowsDeletes()
    {
        fill({{"a.txt", 0}, {"b.txt", 0}});
        // Each step is an answer and the count it leaves: Cancel keeps both rows, then two OKs
        // bring it to 1 and 0.
        const std::pair<msg::Answer, const char*> steps[] = {
            {msg::Answer::Cancel, "2"}, {msg::Answer::Ok, "1"}, {msg::Answer::Ok, "0"}};
        for (const auto& [answer, count] : steps) {
            m_messages->answer(answer);
            m_page->DBNavigator1()->button(DbNavigator::nbDelete)->click();
            QCOMPARE(m_page->Label10()->text(), QLatin1String(count));
        }
        QCOMPARE(m_messages->take(), (QStringList(3, "Confirmation?: Delete record?")));
        QCOMPARE(m_table->RecordCount(), 0);
        // With no row left there is nothing to delete, so the button is disabled.
        QVERIFY(!m_page->DBNavigator1()->button(DbNavigator::nbDelete)->isEnabled());
    }

    void gridFollowsAndMovesTheCurrentRow()
    {
        QList<Wanted> rows;
        for (int i = 0; i < 60; ++i)
            rows.append({QByteArray("f") + QByteArray::number(100 + i), 0});
        fill(rows);
        DbGrid* grid = m_page->wwDBGrid1();
        const int cap = grid->visibleRowCapacity();
        // The grid must be unable to show all the rows, or there would be nothing to scroll. The
        // value 40 used below also needs a capacity of at most 20, since a scroll bar limits
        // values to its maximum of 60 - cap.
        QVERIFY(cap > 2 && cap < 60);
        QCOMPARE(grid->visibleRows().size(), cap);
        m_page->DBNavigator1()->BtnClick(DbNavigator::nbLast);
        QCOMPARE(grid->visibleRows().last().key, *m_table->currentKey());
        QCOMPARE(grid->visibleRows().size(), cap);
        // After going to the last row, the grid shows the final cap rows; clicking the top one
        // makes it current without scrolling.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->rowRect(0).center());
        QCOMPARE(*m_table->currentKey(), grid->visibleRows().first().key);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->visibleRows().first().key, *m_table->currentKey());
        // If cap were 8, the grid would show f152 to f159 and the click would choose f152. Up then
        // moves to f151, number 160 - 8 - 1, and scrolls it in at the top.
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")),
                 m_dir->filePath("f" + QByteArray::number(160 - cap - 1)));

        // Scrolling shows other rows and leaves the current row alone.
        const ErrorLogKey current = *m_table->currentKey();
        QScrollBar* bar = grid->verticalScrollBar();
        QCOMPARE(bar->maximum(), 60 - cap);
        // The steps cover a jump, one row down, two rows up, a full page down, a distant jump and
        // a return to the start. The scroll value is the index of the top row.
        for (const int value : {10, 11, 9, 9 + cap, 40, 0}) {
            bar->setValue(value);
            QCOMPARE(grid->visibleRows().first().key.fileName.bytes,
                     m_dir->filePath("f" + QByteArray::number(100 + value)));
        }
        QCOMPARE(*m_table->currentKey(), current);
    }

    void shortcutsPressTheButtons()
    {
        m_window->show();
        // Shortcuts and keyboard focus work only in an active window, so the test waits until it
        // is one.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const auto press = [this](Qt::Key key) {
            // Sent to the window, not to a widget, so the key passes through Qt's shortcut
            // handling as a real one would.
            QTest::keyClick(m_window->windowHandle(), key, Qt::AltModifier);
        };
        // A mnemonic presses its button after the button's short animation.
        m_messages->answer(msg::Answer::Ok);
        press(Qt::Key_Y);
        // Counts the log so far: a beep and the notice that the log is empty make 2, and the
        // question from Empty makes 3.
        QTRY_COMPARE(m_messages->log().size(), 2);
        m_messages->answer(msg::Answer::Cancel);
        press(Qt::Key_M);
        QTRY_COMPARE(m_messages->log().size(), 3);
        press(Qt::Key_Question);
        // No run is active to take the request back, so the flag stays at 1.
        QTRY_COMPARE(m_state.CancelRequested, quint8(1));
        QCOMPARE(m_messages->take(),
                 (QStringList{"beep", "Information: Error Log table\ris empty.\r\rTable: Zelto_T1.",
                              "Confirmation?: Empty Error Log Table?"}));
    }

    void captionColoursFollowFocus()
    {
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The colour is read from the label's palette, so nothing needs to be painted.
        const auto colour = [](QLabel* l) { return l->palette().color(QPalette::WindowText); };
        const QColor navy(0x00, 0x00, 0x80), maroon(0x80, 0x00, 0x00);
        QCOMPARE(colour(m_page->Label21()), navy);
        // A caption turns maroon while its control has the focus and returns to navy when the
        // focus moves on. Focus changes are given time to arrive, hence the retrying comparisons.
        m_page->DBEdit1()->setFocus();
        QTRY_COMPARE(colour(m_page->Label21()), maroon);
        m_page->DBEdit2()->setFocus();
        QTRY_COMPARE(colour(m_page->Label22()), maroon);
        QCOMPARE(colour(m_page->Label21()), navy);
        m_page->DBCheckBox7()->setFocus();
        QTRY_COMPARE(colour(m_page->Label17()), maroon);
        QCOMPARE(colour(m_page->Label22()), navy);
    }
};

// Supplies main() with the application object that widgets need. The .moc file has to be included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestErrorLogPage)
#include "tst_errorlogpage.moc"
