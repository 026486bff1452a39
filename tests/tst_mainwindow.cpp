// The main window's frame and life: start-up with its settings, exit
// question, shut-down with the settings written, the handler for unexpected
// exceptions, and the directory history in the File menu.

#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "cleanstate.h"
#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/fileops/sleeper.h"
#include "core/platform/dispatch.h"
#include "core/platform/dosfiles.h"
#include "core/platform/errors.h"
#include "core/platform/messages.h"
#include "core/platform/paths.h"
#include "core/platform/profile.h"
#include "gui/app/zelto_c1.h"
#include "gui/controls/dbcheckbox.h"
#include "gui/controls/dbnavigator.h"
#include "gui/controls/directorylistbox.h"
#include "gui/controls/filelistbox.h"
#include "gui/pages/attributespage.h"
#include "gui/pages/errorlogpage.h"
#include "gui/pages/stamppage.h"
#include "scriptedmessages.h"
#include "tableholder.h"
#include "testdir.h"

namespace {

// The expected strings hold the box's kind, a colon and its text, with \r at the line breaks.
// Tests compare them whole, so a moved line break fails them just as a changed word does.
const QString kNotFound = QStringLiteral(
    "Warning: The Error Log table was\rnot found.\r\rThe table will be created\rfor you.");
const QString kCorrupt = QStringLiteral(
    "Warning: A problem was encountered\ropening the Error Log table.\r\r"
    "The table is either corrupt,\ror has been modified outside\rof the scope of this program\r\r"
    "The table will be re-created\rfor you.");
const QString kExit = QStringLiteral("Confirmation?: Exit ORVANTA?");
const QString kNoWindowsDirectory =
    QStringLiteral("Error: Path to the Windows\rDirectory not found.");
const QString kNotSaved = QStringLiteral(
    "Warning: Problem encountered saving\rdetails of your actions\rduring the current "
    "session.\r\rHistory and/or environment\rchanges will be abandoned.");

// A file that cannot be opened reads as "(none)", so a failed comparison tells a missing file from
// an empty one. The path comes in as bytes and is decoded just for QFile.
QByteArray readAll(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Writes through a plain descriptor so that the path is used byte for byte, even when it is no
// valid text. An older file is cut to nothing first, and its directory must already exist.
bool writeAll(const QByteArray& path, const QByteArray& text)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure. The result is kept until after the close, and close()
    // stands first in the return expression so that the descriptor is released whether or not the
    // write succeeded.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    return ::close(fd) == 0 && written;
}

/// The pixels that differ clearly (by a quarter of a colour channel or
/// more) between two pictures of one widget.
int clearlyChangedPixels(const QImage& a, const QImage& b)
{
    // Pictures of different sizes cannot be compared point by point, so the whole first picture
    // counts as changed.
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // The largest of the three channel differences decides, not their sum, and the
            // comparison adds 1 or 0. Grey 200,200,200 against 200,200,130 differs by 70 and
            // counts; 50 in all three channels at once does not.
            changed += qMax(qAbs(p.red() - q.red()),
                            qMax(qAbs(p.green() - q.green()), qAbs(p.blue() - q.blue()))) >= 64;
        }
    }
    return changed;
}

/// The captions of the File menu's items, "-" for a separator.
QStringList captions(const QMenu* menu)
{
    // The order of the menu is kept and separators take a place of their own, so an index into
    // this list is also an index into menu->actions().
    QStringList out;
    for (const QAction* item : menu->actions())
        out << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return out;
}
const QString kInUse = QStringLiteral(
    "Error: The Error Log table is in use\rby another program.\r\rTable: ZELTO_T1.\r\r"
    "The ORVANTA File Utility\rwill have to be closed.");

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each run. A slot with a partner named _data runs once for each row the partner
// adds, so these names have to stay paired.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void frame();
    void menus_data();
    void menus();
    void startupCreatesMissingTable();
    void startupOpensExistingTableSilently();
    void hiddenTableCountsAsMissing();
    void tableFileNameIgnoresCase();
    void workingDirectoryNameThatIsNoText();
    void damagedTableIsRecreatedAndKept();
    void tableInUseAtStartupIsLeftAlone();
    void tableInUseIsNotWaitedForOnceClosing();
    void damageFoundWhileRunningRecreatesTheTable();
    void unpostableRowIsCancelledByTheHandler();
    void deepWorkingDirectory();
    void creationFailureClosesWithoutAsking();
    void exitQuestion_data();
    void exitQuestion();
    void windowCloseAsksToo();
    void exceptionHandlerOutcomes();
    void editMenuFollowsPage_data();
    void editMenuFollowsPage();
    void escapePressesThePagesCancelButton();
    void everyTabStopShowsTheFocus_data();
    void everyTabStopShowsTheFocus();
    void keyboardStartsOnThePageTabs();
    void assistiveToolsSeeEachControlAsItsKind_data();
    void assistiveToolsSeeEachControlAsItsKind();

    void settingsFileAfterTheFirstRun();
    void threeRunsInThreeDirectories();
    void settingsAppliedAtStartUp_data();
    void settingsAppliedAtStartUp();
    void otherLinesOfTheSettingsFileSurviveARun();
    void settingsReadFailureClosesAfterABeep_data();
    void settingsReadFailureClosesAfterABeep();
    void settingsWriteFailureWarnsAndTheProgramEnds();
    void historyItemMovesThePageInFront_data();
    void historyItemMovesThePageInFront();
    void historyItemStandsForItsDirectoryByteForByte();
    void historyDirectoryGoneLeavesBothLists();

private:
    // Builds the window without starting the program up. Settings and table come into play with
    // activate(), which lets a test put files, answers or locks in place between the two calls.
    std::unique_ptr<TZelto_F1> makeWindow();
    void activate(TZelto_F1& window);
    // Must match the XDG_CONFIG_HOME that init() sets. The config directory is not there at first:
    // a test that wants a settings file before start-up has to make the directory itself.
    QByteArray settingsPath() const { return m_dir->path() + "/config/Zelto_i1.Ini"; }
    /// A whole run of the program in directory: start-up (the table created
    /// there when missing), then during, then the shut-down.
    void run(const QByteArray& directory, const std::function<void(TZelto_F1&)>& during = {});

    // Stands in for the user. Answers are queued before the code that opens a box, and take()
    // hands over the beeps and box texts recorded since the last take(). A text with "ended "
    // before it belongs to a box that closed at once because the program was terminating.
    ScriptedMessages m_messages;
    std::unique_ptr<TestDir> m_dir; ///< removed by bytes: some tests make names that are no text
    QString m_oldCwd;
};

// Gives the test an empty working directory, where start-up looks for its table, and a
// configuration directory beneath it, so that the settings of the user running the tests are not
// touched.
void TestMainWindow::init()
{
    m_dir = std::make_unique<TestDir>();
    QVERIFY(m_dir->isValid());
    // Has to be read before the chdir() below, since cleanup() returns to it.
    m_oldCwd = QDir::currentPath();
    QVERIFY(::chdir(m_dir->path().constData()) == 0);
    qputenv("XDG_CONFIG_HOME", m_dir->path() + "/config");
}

// The terminating flag and the exception handler are set through free functions and outlast a
// window, so they are put back here; otherwise the next test would begin with the state this one
// left. The messages are checked first, while the test's leftovers are still there to be seen.
void TestMainWindow::cleanup()
{
    verifyCleanState(m_messages);
    msg::resetTerminating();
    dispatch::setExceptionHandler({});
    // The process leaves the test directory before m_dir.reset() removes it, so the next test does
    // not start in a directory that no longer exists.
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

std::unique_ptr<TZelto_F1> TestMainWindow::makeWindow()
{
    return std::make_unique<TZelto_F1>();
}

void TestMainWindow::activate(TZelto_F1& window)
{
    // Goes through dispatch::run so that an exception thrown during start-up reaches the installed
    // handler and becomes a beep or a box, instead of flying out into the test function.
    dispatch::run([&] { window.FormActivate(); });
}

void TestMainWindow::frame()
{
    auto window = makeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("ORVANTA Date/Time Stamper"));
    QCOMPARE(window->centralWidget()->size(), QSize(364, 266));
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal smallest and largest sizes are what makes the window fixed; the missing maximize
    // button alone would not stop a drag at the frame.
    QCOMPARE(window->minimumSize(), window->maximumSize());

    QTabWidget* notebook = window->state().TabbedNotebook1;
    QCOMPARE(notebook->currentIndex(), int(pgStamp));
    const QStringList captions = {QStringLiteral("&Stamp"), QStringLiteral("&Calendar"),
                                  QStringLiteral("Error &Log"), QStringLiteral("&Attributes")};
    // Entry i here and in captions belongs to tab i, so a change in the order of the pages needs
    // both lists changed together.
    const QList<int> contexts = {101, 123, 131, 140};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(notebook->tabText(i), captions[i]);
        QCOMPARE(notebook->widget(i)->property("helpContext").toInt(), contexts[i]);
    }
    QCOMPARE(window->state().Label7->text(), QStringLiteral("System Messages"));
    QCOMPARE(window->state().Label7->toolTip(), QStringLiteral("Program Messages"));
    // QCOMPARE wants the same type on both sides, hence the quint8 around the number for these
    // one-byte flags.
    QCOMPARE(window->state().CancelRequested, quint8(0));
    QCOMPARE(window->state().Closing, quint8(0));
}

void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    // Columns are the action's object name, its caption with the "&" of the access key, and its
    // shortcut in Qt's portable spelling. An empty third column demands that the action has no
    // shortcut.
    const char* rows[][3] = {
        {"Exit1", "E&xit", ""},
        {"mmnSelect", "&Select All Files", ""},
        {"mmnDeselect", "&De-Select All Files", ""},
        {"mmnRefresh", "&Refresh File Display", ""},
        {"mmnStamp", "&Stamp", ""},
        {"mmnCalendar", "&Calendar", ""},
        {"mmnErrorLog", "&Error Log", ""},
        {"mmnAttributes", "&Attributes", ""},
        {"mmnHints", "&Toggle Hints", "Ctrl+T"},
        {"mmnSlow", "Slo&w", "Ctrl+S"},
        {"mmnMedium", "&Medium", "Ctrl+M"},
        {"mmnFast", "&Fast", "Ctrl+F"},
        {"Contents1", "&Contents", "Ctrl+C"},
        {"About2", "&About...", ""},
        {"popStamp", "Stamp-Panel", ""},
        {"popCalendar", "Calendar-Panel", ""},
        {"popErrorLog", "Error Log-Panel", ""},
        {"popAttributes", "Attributes-Panel", ""},
        {"Exit2", "E&xit", ""},
    };
    // The object name serves twice, as the name of the data row and as its first value, so a
    // failure report names the action directly.
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                              << QString::fromLatin1(row[2]);
}

void TestMainWindow::menus()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    // No activate() here: the actions must be complete as soon as the window is constructed,
    // before a table or a settings file is looked at.
    auto window = makeWindow();
    auto* action = window->findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut().toString(), shortcut);
}

void TestMainWindow::startupCreatesMissingTable()
{
    auto window = makeWindow();
    // The box opens inside activate(), so its answer has to be queued beforehand.
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    QCOMPARE(m_messages.take(), QStringList({QStringLiteral("beep"), kNotFound}));
    QVERIFY(QFile::exists(QStringLiteral("Zelto_T1.Db")));
    QVERIFY(window->state().wwTable1->Active());
    QCOMPARE(window->state().wwTable1->RecordCount(), 0);
    QVERIFY(!msg::isTerminating());
}

void TestMainWindow::startupOpensExistingTableSilently()
{
    {
        auto first = makeWindow();
        m_messages.answer(msg::Answer::Ok);
        activate(*first);
        m_messages.take();
        // Calling FormClose() directly runs the shut-down without the exit question, so no further
        // answer is needed. The block then destroys the first window before the second one opens
        // the same table.
        first->FormClose();
    }
    auto window = makeWindow();
    activate(*window);
    // Nothing was queued for this start-up either: a table that is found and opens must bring
    // neither a beep nor a box.
    QVERIFY(m_messages.take().isEmpty());
    QVERIFY(window->state().wwTable1->Active());
}

void TestMainWindow::hiddenTableCountsAsMissing()
{
    {
        auto first = makeWindow();
        m_messages.answer(msg::Answer::Ok);
        activate(*first);
        first->FormClose();
    }
    m_messages.take();
    // FileSetAttr gives 0 for success. The table is still on disk after this, intact and under its
    // own name; the hidden attribute alone must lead start-up to the not-found box.
    QCOMPARE(dosfiles::FileSetAttr("Zelto_T1.Db", dosfiles::attrHidden), 0);
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    QCOMPARE(m_messages.take(), QStringList({QStringLiteral("beep"), kNotFound}));
    QVERIFY(window->state().wwTable1->Active());
    QVERIFY(dosfiles::FileExists("Zelto_T1.Db"));
}

void TestMainWindow::tableFileNameIgnoresCase()
{
    {
        auto first = makeWindow();
        m_messages.answer(msg::Answer::Ok);
        activate(*first);
        first->FormClose();
    }
    m_messages.take();
    // Just the case of the name changes, which on a case-sensitive file system makes it another
    // name. An exact lookup of Zelto_T1.Db would miss it and create a second table.
    QVERIFY(QFile::rename(QStringLiteral("Zelto_T1.Db"), QStringLiteral("zelto_t1.db")));
    auto window = makeWindow();
    activate(*window);
    QVERIFY(m_messages.take().isEmpty()); // found and opened, not re-created
    QVERIFY(window->state().wwTable1->Active());
    // One file and no more proves that no new table was made beside the old one. QDir::Files
    // leaves directories such as config out of the list.
    QCOMPARE(QDir().entryList(QDir::Files), QStringList(QStringLiteral("zelto_t1.db")));
}

void TestMainWindow::workingDirectoryNameThatIsNoText()
{
    // The byte E9 standing alone is not valid UTF-8, so this name does not survive a trip through
    // QString. For that reason the directory is made, entered and checked with system calls on
    // bytes.
    const QByteArray name = m_dir->path() + "/caf\xe9";
    QVERIFY(::mkdir(name.constData(), 0700) == 0);
    QVERIFY(::chdir(name.constData()) == 0);
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    QCOMPARE(m_messages.take(), QStringList({QStringLiteral("beep"), kNotFound}));
    QVERIFY(window->state().wwTable1->Active());
    QVERIFY(::access((name + "/Zelto_T1.Db").constData(), F_OK) == 0);
}

void TestMainWindow::damagedTableIsRecreatedAndKept()
{
    // The text lacks the header of an SQLite file, so the table exists but cannot be opened as a
    // database. That leads to the box about a corrupt table, not to the one about a missing table.
    const QByteArray garbage = "this is not a database, but somebody's rows may be in it\n";
    {
        QFile file(QStringLiteral("Zelto_T1.Db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    QCOMPARE(m_messages.take(), QStringList({QStringLiteral("beep"), kCorrupt}));
    QVERIFY(window->state().wwTable1->Active());
    QCOMPARE(window->state().wwTable1->RecordCount(), 0);
    QVERIFY(!msg::isTerminating());

    // The old bytes are still on disk beside the new table.
    bool kept = false;
    // Hidden entries are listed as well, so that the saved copy is found even if its name or
    // attribute hides it.
    const QStringList files = QDir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : files) {
        if (name == QStringLiteral("Zelto_T1.Db"))
            continue;
        QFile file(name);
        // A copy counts when its bytes equal the garbage and its name begins with the table's
        // name. The table itself is skipped above, since by now it is the new, empty database.
        if (file.open(QIODevice::ReadOnly) && file.readAll() == garbage)
            kept = name.startsWith(QStringLiteral("Zelto_T1.Db"));
    }
    QVERIFY2(kept, qPrintable(files.join(QLatin1Char(' '))));
}

void TestMainWindow::tableInUseAtStartupIsLeftAlone()
{
    {
        auto first = makeWindow();
        m_messages.answer(msg::Answer::Ok);
        activate(*first);
        m_messages.take();
    }
    // Plays another program that has the table locked. held() is checked first, because without
    // the lock the start-up below would simply succeed and the test would prove nothing.
    TableHolder other(QByteArrayLiteral("Zelto_T1.Db"));
    QVERIFY(other.held());
    auto window = makeWindow();
    int ticks = 0;
    QTimer painter;
    connect(&painter, &QTimer::timeout, this, [&] { ++ticks; });
    // At one tick in 100 ms, the ten ticks demanded below mean that start-up waited for about a
    // second or longer and let timer events through meanwhile. A wait that blocked the event loop
    // would leave ticks at 0.
    painter.start(100);
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    // The window went on with its timers while it waited for the table.
    QVERIFY(ticks >= 10);
    QCOMPARE(m_messages.take(), QStringList({QStringLiteral("beep"), kInUse}));
    QCOMPARE(window->state().Closing, quint8(1));
    // The close places its quit request in the event queue. Closing is therefore set at once,
    // while isTerminating() turns true after the events have run.
    QCoreApplication::processEvents();
    QVERIFY(msg::isTerminating());
    QVERIFY(!window->state().wwTable1->Active());
    // Nothing was moved: the other program's journal is still beside its file.
    QCOMPARE(QDir().entryList({QStringLiteral("Zelto_T1*")}, QDir::Files),
             (QStringList{QStringLiteral("Zelto_T1.Db"), QStringLiteral("Zelto_T1.Db-journal")}));
    QVERIFY(other.release());
}

void TestMainWindow::tableInUseIsNotWaitedForOnceClosing()
{
    // A complete earlier run leaves a good table and a settings file behind, so the lock and the
    // missing configuration directory are what goes wrong below.
    run(m_dir->path());
    TableHolder other(QByteArrayLiteral("Zelto_T1.Db"));
    QVERIFY(other.held());
    // No configuration directory: the settings read fails and asks for the
    // close before the table is opened.
    const QByteArray home = qgetenv("HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    // Brings HOME back even when a failed check leaves the function early. XDG_CONFIG_HOME needs
    // no such care, since init() sets it anew before the next test.
    const auto restore = qScopeGuard([&] { qputenv("HOME", home); });
    auto window = makeWindow();
    // Three answers serve the boxes for the failed read, the failed write and the unsaved history.
    // The quit request is taken up after them, so the later boxes end by themselves and use no
    // answer.
    for (int box = 0; box < 3; ++box)
        m_messages.answer(msg::Answer::Ok);
    // Processor time of the whole process, in milliseconds: 1 s and 250000000 ns give 1250. Set
    // beside the elapsed time it tells a sleeping wait from a busy one, which would use about as
    // much processor time as it lasts.
    const auto cpuMs = [] {
        timespec t = {};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = cpuMs();
    activate(*window);
    const qint64 cpu = cpuMs() - cpuBefore;
    // The program is ending: the table is tried, not waited for for
    // seconds, and the wait that there is sleeps.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(cpu < 1000, qPrintable(QStringLiteral("%1 ms of CPU").arg(cpu)));
    // The order shows the path taken: the read fails, the close it asks for fails to write, and
    // then the table is found in use. That last failure asks for the close again, whose write
    // fails a second time, now with boxes that end at once.
    QCOMPARE(m_messages.take(),
             QStringList({kNoWindowsDirectory, QStringLiteral("beep"), kNoWindowsDirectory,
                          QStringLiteral("beep"), kNotSaved, QStringLiteral("beep"),
                          QStringLiteral("ended ") + kInUse,
                          QStringLiteral("ended ") + kNoWindowsDirectory, QStringLiteral("beep"),
                          QStringLiteral("ended ") + kNotSaved}));
    QVERIFY(msg::isTerminating());
    QVERIFY(!window->state().wwTable1->Active());
    QVERIFY(other.release());
}

void TestMainWindow::damageFoundWhileRunningRecreatesTheTable()
{
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    m_messages.take();
    ErrorLogTable* table = window->state().wwTable1;
    // The window's own table is closed while a second connection fills the file, so neither gets
    // in the way of the other.
    table->Close();
    {
        // The database and query objects live in a block of their own because Qt wants them gone
        // before removeDatabase() drops the connection by its name.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(QStringLiteral("Zelto_T1.Db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // One transaction around the 3000 inserts spares a commit, with its write to disk, for
        // each row.
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        // Numbers are padded to six digits, from /f/000000 to /f/002999, so that the order of the
        // names as text is also their order as numbers. The many rows make the file large enough
        // to be damaged in its middle.
        for (int i = 0; i < 3000; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO ZELTO_T1 VALUES ('/f/%1','2026-12-21',"
                                          "'12:00:00.000',0,1,0,0,0,0,0,0,1,0)")
                               .arg(i, 6, 10, QLatin1Char('0'))));
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    // Opened while the file is still good. The damage has to be met later, during reading, because
    // damage met on opening would take the start-up's path instead.
    table->Open();
    {
        QFile f(QStringLiteral("Zelto_T1.Db"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        // Overwrites from the middle up to 4096 bytes before the end, so the file keeps its
        // length. With 409600 bytes, writing begins at 204800 and covers 200704 bytes, ending at
        // 405504. A file of 8192 bytes or less would leave nothing to write.
        QVERIFY(f.seek(size / 2));
        f.write(QByteArray(int(size / 2 - 4096), '\x5a'));
        // SQLite keeps its file change counter at this offset of the header. A changed value tells
        // the open connection that its cached pages are out of date, so it reads the damaged ones
        // from the file.
        QVERIFY(f.seek(24));
        f.write("\x7f\x7f\x7f\x7f");
    }
    m_messages.answer(msg::Answer::Ok);
    // The loop is expected to end by an exception, when Next() meets a damaged page, and
    // dispatch::run passes that to the handler. If the damage went unnoticed, the loop would reach
    // Eof() quietly and the comparison of messages would fail.
    dispatch::run([&] {
        while (!table->Eof())
            table->Next();
    });
    // Runs what may still be queued before the messages are taken and the new table is looked at.
    QCoreApplication::processEvents();
    QCOMPARE(m_messages.take(),
             QStringList({QStringLiteral("beep"), QStringLiteral("beep"), kCorrupt}));
    QVERIFY(table->Active());
    QCOMPARE(table->RecordCount(), 0);
    // Exactly one file set aside: the damaged table is kept, and the re-creation took place once.
    QCOMPARE(QDir().entryList({QStringLiteral("Zelto_T1.Db.damaged-*")}, QDir::Files).size(), 1);
}

void TestMainWindow::unpostableRowIsCancelledByTheHandler()
{
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    m_messages.take();
    // A box checked on an empty log begins a row that cannot be posted.
    ErrorLogPage* page = window->errorLogPage();
    page->DBCheckBox3()->click();
    QCOMPARE(window->state().wwTable1->State(), DataSetState::Insert);
    m_messages.answer(msg::Answer::Ok);
    // This call is not wrapped in dispatch::run, so the beep and the warning have to arise within
    // BtnClick() itself; an exception that got out would end up in the test.
    page->DBNavigator1()->BtnClick(DbNavigator::nbPost);
    QCOMPARE(m_messages.take(),
             QStringList({QStringLiteral("beep"),
                          QStringLiteral("Warning: Invalid attempt to\rmodify Error Log Table.")}));
    // Browse state together with a count of 0 shows that the row was dropped, neither left pending
    // nor stored.
    QCOMPARE(window->state().wwTable1->State(), DataSetState::Browse);
    QCOMPARE(window->state().wwTable1->RecordCount(), 0);
}

void TestMainWindow::deepWorkingDirectory()
{
    // Far beyond the longest path the system takes: the directory is only
    // reached through ".".
    const QByteArray level(200, 'd');
    int depth = 0;
    // Set up before the descent and driven by depth, so a descent that stops half-way is undone by
    // just as many levels. The table goes first because rmdir() takes an empty directory only, and
    // each level is left before it is removed.
    const auto climbOut = qScopeGuard([&] {
        ::unlink("Zelto_T1.Db");
        for (; depth > 0; --depth) {
            QVERIFY(::chdir("..") == 0);
            ::rmdir(level.constData());
        }
    });
    // depth grows after both calls have succeeded, so it equals the number of levels entered
    // whenever the guard above runs.
    for (; depth < 22; ++depth) {
        QVERIFY(::mkdir(level.constData(), 0700) == 0);
        QVERIFY(::chdir(level.constData()) == 0);
    }
    {
        auto window = makeWindow();
        m_messages.answer(msg::Answer::Ok);
        activate(*window);
        QCOMPARE(m_messages.take(), QStringList({QStringLiteral("beep"), kNotFound}));
        ErrorLogTable* table = window->state().wwTable1;
        QVERIFY(table->Active());
        QVERIFY(!m_dir->create("failed.txt").isEmpty());
        // The failed file lies in the test directory at the top, whose path is short enough to be
        // written out, while the table that takes the row lies at the bottom, out of reach of an
        // absolute path.
        QVERIFY(
            LogFailure(*table, QStringLiteral("StampPanel"), m_dir->path() + '/', "failed.txt"));
        QCOMPARE(table->RecordCount(), 1);
    }
    QVERIFY(::access("Zelto_T1.Db", F_OK) == 0);
}

void TestMainWindow::creationFailureClosesWithoutAsking()
{
    // Replaces the query for free space by one that reports 4095 bytes for whatever path it is
    // given. The same figure has to come back at the end of the expected text.
    errorlog::setDiskFreeSource([](const QByteArray&) { return qint64(4095); });
    const QString space =
        QStringLiteral("Error: A problem was encountered\rcreating an essential component.\r\r"
                       "Available disk space is\rinsufficient.\r\rAvailable Space: 4095.");
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok); // not found
    m_messages.answer(msg::Answer::Ok); // too little space
    m_messages.answer(msg::Answer::Ok); // will have to be closed: the close follows
    // The next box's own loop takes the quit request that the close placed:
    // it ends with Cancel, and every later box ends at once.
    m_messages.answerAfter(msg::Answer::Ok, [] { QCoreApplication::processEvents(); });
    activate(*window);
    // The real source is put back before the first check, since a failed check returns from the
    // function and would leave the replacement to later tests.
    errorlog::setDiskFreeSource({});
    // Two rounds can be read here, one after the not-found box and one after the box about a
    // corrupt table; each reports the space and then its own failure. The quit request is taken
    // during the corrupt box, so the boxes of the second round carry "ended ".
    QCOMPARE(m_messages.take(),
             QStringList({QStringLiteral("beep"), kNotFound, space, QStringLiteral("beep"),
                          QStringLiteral("Error: A problem was encountered\rre-creating the Error "
                                         "Log table.\r\rThe ORVANTA File Utility\rwill have to be "
                                         "closed."),
                          QStringLiteral("beep"), kCorrupt, QStringLiteral("ended ") + space,
                          QStringLiteral("beep"),
                          QStringLiteral("ended Error: A problem was encountered\rre-creating the "
                                         "Error Log table.\r\rYou will have to re-run the setup\r"
                                         "program.\r\rThe ORVANTA File Utility\rwill have to be "
                                         "closed.")}));
    QVERIFY(msg::isTerminating());
    QCOMPARE(window->state().Closing, quint8(1));
    QVERIFY(!QFile::exists(QStringLiteral("Zelto_T1.Db")));
}

void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK ends the program") << true;
    QTest::newRow("Cancel keeps it running") << false;
}

void TestMainWindow::exitQuestion()
{
    QFETCH(bool, confirm);
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    m_messages.take();

    m_messages.answer(confirm ? msg::Answer::Ok : msg::Answer::Cancel);
    window->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
    QCOMPARE(m_messages.take(), QStringList({QStringLiteral("beep"), kExit}));
    // Table and database are closed within the trigger itself, before it returns, whereas the
    // terminating flag needs the events run below. With Cancel, both must still be open.
    QCOMPARE(window->state().wwTable1->Active(), !confirm);
    QCOMPARE(window->state().Database1->Connected(), !confirm);
    QCoreApplication::processEvents();
    QCOMPARE(msg::isTerminating(), confirm);
}

void TestMainWindow::windowCloseAsksToo()
{
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    m_messages.take();

    m_messages.answer(msg::Answer::Cancel);
    QCloseEvent event;
    // sendEvent() delivers at once, so the event can be asked straight away whether the window
    // accepted it. Even a confirmed close goes through the program's own shut-down and not through
    // Qt closing the window.
    QCoreApplication::sendEvent(window.get(), &event);
    QVERIFY(!event.isAccepted()); // the window stays until the main loop ends
    QCOMPARE(m_messages.take(), QStringList({QStringLiteral("beep"), kExit}));
    QVERIFY(window->state().wwTable1->Active());

    // After a start-up failure the program closes itself without asking.
    window->state().Closing = 1;
    window->requestClose();
    QVERIFY(m_messages.take().isEmpty());
    QVERIFY(!window->state().wwTable1->Active());
    QCoreApplication::processEvents();
    QVERIFY(msg::isTerminating());
}

void TestMainWindow::exceptionHandlerOutcomes()
{
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    m_messages.take();
    ErrorLogTable& table = *window->state().wwTable1;

    // Browsing: the beep alone.
    dispatch::run([] { throw RangeError(); });
    QCOMPARE(m_messages.take(), QStringList(QStringLiteral("beep")));

    // A row pending: it is cancelled and the warning shows.
    table.Insert();
    m_messages.answer(msg::Answer::Ok);
    dispatch::run([] { throw RangeError(); });
    QCOMPARE(m_messages.take(),
             QStringList({QStringLiteral("beep"),
                          QStringLiteral("Warning: Invalid attempt to\rmodify Error Log Table.")}));
    QCOMPARE(table.State(), DataSetState::Browse);

    // The handling itself fails: the first exception's message and ".".
    table.Insert();
    // The callback throws while the warning box is open, so the handler fails in the middle of its
    // work. The second answer is for the plain error box that must follow.
    m_messages.answerAfter(msg::Answer::Ok, [] { throw std::runtime_error("display failed"); });
    m_messages.answer(msg::Answer::Ok);
    // The 3 is there to be recognised: the last box has to show "(3)" from this exception, and not
    // "display failed" from the one thrown during handling.
    dispatch::run([] { throw ListIndexError(3); });
    QCOMPARE(m_messages.take(),
             QStringList({QStringLiteral("beep"),
                          QStringLiteral("Warning: Invalid attempt to\rmodify Error Log Table."),
                          QStringLiteral("Error: List index out of bounds (3).")}));

    // The silent abort: not even a beep.
    dispatch::run([] { msg::silentAbort(); });
    QVERIFY(m_messages.take().isEmpty());
}

void TestMainWindow::editMenuFollowsPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Stamp") << int(pgStamp) << true;
    QTest::newRow("Calendar") << int(pgCalendar) << false;
    QTest::newRow("Error Log") << int(pgErrorLog) << false;
    QTest::newRow("Attributes") << int(pgAttributes) << true;
}

void TestMainWindow::editMenuFollowsPage()
{
    QFETCH(int, page);
    QFETCH(bool, enabled);
    auto window = makeWindow();
    window->state().TabbedNotebook1->setCurrentIndex(page);
    auto* edit = window->findChild<QMenu*>(QStringLiteral("Edit3"));
    QVERIFY(edit);
    // Qt sends this signal just before a menu opens. Raising it by hand runs the update of the
    // items without a popup on the screen.
    Q_EMIT edit->aboutToShow();
    for (const char* name : {"mmnSelect", "mmnDeselect", "mmnRefresh"})
        QCOMPARE(window->findChild<QAction*>(QLatin1String(name))->isEnabled(), enabled);
}

void TestMainWindow::escapePressesThePagesCancelButton()
{
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    m_messages.take();
    window->show();
    window->activateWindow();
    // Keys are tied to the active window and the widget with the focus, so the test waits for the
    // window system to activate the window before it sends Escape.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    MainState& state = window->state();

    state.TabbedNotebook1->setCurrentIndex(pgErrorLog);
    // After a change of page there may be no widget with the focus; the key then goes to the
    // window itself, so that no null pointer is passed on.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                    Qt::Key_Escape);
    QCOMPARE(state.CancelRequested, quint8(0));
    QVERIFY(m_messages.take().isEmpty());

    state.TabbedNotebook1->setCurrentIndex(pgStamp);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                    Qt::Key_Escape);
    QCOMPARE(state.CancelRequested, quint8(1));
    // Reset by hand so that the last check of this function can show that Escape on the Attributes
    // page leaves the flag alone.
    state.CancelRequested = 0;

    // On the Attributes page Esc runs de-select all, which finds nothing.
    state.TabbedNotebook1->setCurrentIndex(pgAttributes);
    m_messages.answer(msg::Answer::Ok);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                    Qt::Key_Escape);
    QCOMPARE(m_messages.take(),
             QStringList({QStringLiteral("beep"),
                          QStringLiteral("Warning: Selected files not found\rfor de-selection.")}));
    QCOMPARE(state.CancelRequested, quint8(0));
    window->hide();
}

void TestMainWindow::everyTabStopShowsTheFocus_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Stamp") << int(pgStamp);
    QTest::newRow("Calendar") << int(pgCalendar);
    QTest::newRow("Error Log") << int(pgErrorLog);
    QTest::newRow("Attributes") << int(pgAttributes);
}

void TestMainWindow::everyTabStopShowsTheFocus()
{
    QFETCH(int, page);
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    m_messages.take();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTabWidget* notebook = window->state().TabbedNotebook1;
    notebook->setCurrentIndex(page);
    // Styles draw most focus frames only once the keyboard has moved the focus.
    notebook->tabBar()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(notebook->tabBar(), Qt::Key_Tab);

    // Round the window once by Tab: each stop must look different while it
    // holds the focus than once the focus has moved on.
    QWidget* const first = QApplication::focusWidget();
    QVERIFY(first);
    QStringList stops;
    QWidget* stop = first;
    do {
        // A limit for a round that never comes back to its first stop. Without it such a fault
        // would hang the run; with it the message lists the stops passed so far.
        QVERIFY2(stops.size() < 60, qPrintable(stops.join(QLatin1String(", "))));
        // Taken before the key is sent, for afterwards the focus is elsewhere. The second picture
        // of the same widget is taken below, once it has lost the focus.
        const QImage focused = stop->grab().toImage();
        QTest::keyClick(stop, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        // A null focus or an unchanged one means that Tab is stuck, and the loop could not go on
        // from there.
        QVERIFY(next && next != stop);
        const QString name = stop->objectName().isEmpty()
                                 ? QString::fromLatin1(stop->metaObject()->className())
                                 : stop->objectName();
        stops << name;
        // Tab may stop at the tab bar or at a control within the page in front. A control of a
        // hidden page or of the surrounding window fails here under its name.
        QVERIFY2(stop == notebook->tabBar() || notebook->currentWidget()->isAncestorOf(stop),
                 qPrintable(QStringLiteral("%1 is a Tab stop off the page").arg(name)));
        // At least 24 clearly changed pixels are demanded, so a few stray points do not pass for a
        // visible focus mark.
        QVERIFY2(clearlyChangedPixels(focused, stop->grab().toImage()) >= 24,
                 qPrintable(QStringLiteral("no focus shown on %1 (stops: %2)")
                                .arg(name, stops.join(QLatin1String(", ")))));
        stop = next;
    } while (stop != first);
    QVERIFY(m_messages.take().isEmpty());
    window->hide();
}

void TestMainWindow::keyboardStartsOnThePageTabs()
{
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    m_messages.take();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    // The first key of a keyboard user reaches a control that acts on it,
    // not the frame around the notebook.
    QTabWidget* notebook = window->state().TabbedNotebook1;
    // The test sets no focus itself: the window has to place it on the tab bar on its own. Right
    // then moves from Stamp to Calendar, and Tab enters the page at its first field.
    QCOMPARE(QApplication::focusWidget(), notebook->tabBar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(notebook->currentIndex(), int(pgCalendar));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("fldCalendarMonth"));
    window->hide();
}

void TestMainWindow::assistiveToolsSeeEachControlAsItsKind_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name"); // its label's, as a buddy gives it
    const auto row = [](const char* control, QAccessible::Role role, const char* name) {
        // The role travels as an int because the column is declared as int, and the test compares
        // it as int too. An empty name means that the control must report none.
        QTest::newRow(control) << QString::fromLatin1(control) << int(role)
                               << QString::fromLatin1(name);
    };
    row("mskInputDate", QAccessible::EditableText, "Date To Stamp");
    row("mskInputTime", QAccessible::EditableText, "Time To Stamp");
    row("ScrollBar1", QAccessible::ScrollBar, "Stamping Speed: ");
    row("DirectoryListBox1", QAccessible::List, "Directory selection");
    row("FileListBox1", QAccessible::List, "File selection");
    row("DirectoryListBox2", QAccessible::List, "Directory selection");
    row("FileListBox2", QAccessible::List, "File selection");
    row("ggeGauge1", QAccessible::ProgressBar, "");
    row("ggeGauge2", QAccessible::ProgressBar, "");
    row("ggeGauge3", QAccessible::ProgressBar, "");
    row("wwDBGrid1", QAccessible::Table, "");
    row("DBCheckBox1", QAccessible::CheckBox, "System");
    row("DBCheckBox2", QAccessible::CheckBox, "Hidden");
    row("DBCheckBox3", QAccessible::CheckBox, "Read-Only");
    row("DBCheckBox4", QAccessible::CheckBox, "Archive");
    row("DBCheckBox7", QAccessible::CheckBox, "Normal");
    row("CheckBox1", QAccessible::CheckBox, "System");
    row("CheckBox5", QAccessible::CheckBox, "Normal");
}

void TestMainWindow::assistiveToolsSeeEachControlAsItsKind()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    auto window = makeWindow();
    auto* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    // The interface belongs to Qt, which keeps it for the widget, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // A progress bar also has to offer its figures, not just its role. Before any work has begun
    // they are 0 out of 100.
    if (role == QAccessible::ProgressBar) {
        QAccessibleValueInterface* value = accessible->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 100);
    }
}

// A failed check in here leaves run() but not the test that called it; Qt Test has then already
// recorded the failure. The same holds for checks inside the during callback, which leave the
// callback alone.
void TestMainWindow::run(const QByteArray& directory, const std::function<void(TZelto_F1&)>& during)
{
    QCOMPARE(::chdir(directory.constData()), 0);
    // Asked after the chdir(), as the name is relative, and before start-up, which would create
    // the table. The answer decides both whether a box needs a reply and which messages are
    // expected.
    const bool tableThere = QFile::exists(QStringLiteral("Zelto_T1.Db"));
    auto window = makeWindow();
    if (!tableThere)
        m_messages.answer(msg::Answer::Ok);
    activate(*window);
    QCOMPARE(m_messages.take(),
             tableThere ? QStringList() : QStringList({QStringLiteral("beep"), kNotFound}));
    if (during)
        during(*window);
    // The shut-down without the exit question. It writes the settings and puts the directory into
    // the history, so tests read the settings file after run() has returned.
    window->FormClose();
}

void TestMainWindow::settingsFileAfterTheFirstRun()
{
    run(m_dir->path(), [](TZelto_F1& window) {
        // The defaults: no history, hints on, Medium.
        QCOMPARE(captions(window.File1()), QStringList(QStringLiteral("E&xit")));
        QVERIFY(window.ShowHint());
        QCOMPARE(window.stampPage()->lblStampingSpeed()->text(), QStringLiteral("Medium"));
        QCOMPARE(window.stampPage()->ScrollBar1()->value(), 2);
        QCOMPARE(window.state().Sleeper1->Interval(), 500);
    });
    // A first run fills the two unused places with the word History. Such a place is no directory
    // and makes no menu item, as the next runs show.
    QCOMPARE(readAll(settingsPath()),
             "[Hints]\nActive=1\n\n[Timer]\nSpeed=2\n\n[History]\nAccess1=" + m_dir->path() +
                 "\nAccess2=History\nAccess3=History\n");
}

void TestMainWindow::threeRunsInThreeDirectories()
{
    const QByteArray base = m_dir->path();
    for (const char* name : {"/one", "/two", "/three"}) {
        QCOMPARE(::mkdir((base + name).constData(), 0755), 0);
        run(base + name);
    }
    // The fourth run finds three directories in the history, the latest first. Its own directory
    // is not among them yet, because that is entered at the close.
    run(base, [&](TZelto_F1& window) {
        QCOMPARE(captions(window.File1()),
                 QStringList({QStringLiteral("E&xit"), QStringLiteral("-"),
                              QFile::decodeName(base + "/three"), QFile::decodeName(base + "/two"),
                              QFile::decodeName(base + "/one")}));
        // Exit and the separator take indexes 0 and 1, so slot 1 is found at index 2 and slot 3 at
        // index 4. The Tag holds the number of the slot.
        for (int slot = 1; slot <= 3; ++slot)
            QCOMPARE(window.File1()->actions().at(slot + 1)->property("Tag").toInt(), slot);
    });
    // At the close the entries move down by one place: base becomes Access1, /three and /two
    // follow, and /one, which was third, drops out.
    QCOMPARE(readAll(settingsPath()),
             "[Hints]\nActive=1\n\n[Timer]\nSpeed=2\n\n[History]\nAccess1=" + base +
                 "\nAccess2=" + base + "/three\nAccess3=" + base + "/two\n");
}

void TestMainWindow::settingsAppliedAtStartUp_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("interval");
    QTest::newRow("hints off") << QByteArray("[Hints]\nActive=0\n") << false
                               << QStringLiteral("Medium") << 2 << 500;
    QTest::newRow("hints off in hexadecimal")
        << QByteArray("[Hints]\nActive=0x0\n") << false << QStringLiteral("Medium") << 2 << 500;
    QTest::newRow("Fast") << QByteArray("[Timer]\nSpeed=3\n") << true << QStringLiteral("Fast") << 3
                          << 1;
    QTest::newRow("Slow") << QByteArray("[Timer]\nSpeed=1\n") << true << QStringLiteral("Slow") << 1
                          << 1000;
    // A speed outside 1 to 3 is not cut to the nearest end. 70000, and 4 just past the top, both
    // give Medium at position 2 with an interval of 500, just as text that is no number does.
    QTest::newRow("speed too large for the bar")
        << QByteArray("[Timer]\nSpeed=70000\n") << true << QStringLiteral("Medium") << 2 << 500;
    QTest::newRow("speed 4") << QByteArray("[Timer]\nSpeed=4\n") << true << QStringLiteral("Medium")
                             << 2 << 500;
    QTest::newRow("speed no number")
        << QByteArray("[Timer]\nSpeed=abc\n") << true << QStringLiteral("Medium") << 2 << 500;
}

void TestMainWindow::settingsAppliedAtStartUp()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, hints);
    QFETCH(QString, speed);
    QFETCH(int, position);
    QFETCH(int, interval);
    // The settings directory does not exist yet, and writeAll() creates a file but no directory.
    QVERIFY(QDir().mkdir(QStringLiteral("config")));
    QVERIFY(writeAll(settingsPath(), file));
    auto window = makeWindow();
    m_messages.answer(msg::Answer::Ok);
    activate(*window);
    QCOMPARE(m_messages.take(), QStringList({QStringLiteral("beep"), kNotFound}));
    QVERIFY(!msg::isTerminating());
    QCOMPARE(window->state().Closing, quint8(0)); // the program runs
    QCOMPARE(window->ShowHint(), hints);
    // A control asked for its hint shows it only while hints are on.
    window->show();
    QWidget* bar = window->stampPage()->ScrollBar1();
    // The event Qt would send after the mouse has rested on the control. Sending it directly saves
    // the waiting time, and the tooltip's state can be read in the next line.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(bar, &help);
    QCOMPARE(QToolTip::isVisible(), hints);
    // The tooltip is a window shared by the whole application, so it is put away before the next
    // data row asks whether one is visible.
    QToolTip::hideText();
    window->hide();
    QCOMPARE(window->stampPage()->lblStampingSpeed()->text(), speed);
    QCOMPARE(window->stampPage()->ScrollBar1()->value(), position);
    QCOMPARE(window->state().Sleeper1->Interval(), interval);
}

void TestMainWindow::otherLinesOfTheSettingsFileSurviveARun()
{
    // Section and key are spelt in another case and with blanks around them, and lines end in
    // \r\n. The run has to find them as they are, without adding a second [Hints], and keep the
    // lines that are not its own.
    const QByteArray mine = "; my notes\r\n[Other Program]\r\nkey = value\r\n\r\n"
                            "  [ hints ]  \r\n  active =  1   ; on\r\n";
    QVERIFY(QDir().mkdir(QStringLiteral("config")));
    QVERIFY(writeAll(settingsPath(), mine));
    run(m_dir->path());
    // "1   ; on" is no number, so hints stayed on; the file existed, so no
    // defaults were written, and a history that had no items gets Access1
    // alone.
    QCOMPARE(readAll(settingsPath()),
             "; my notes\r\n[Other Program]\r\nkey = value\r\n\r\n  [ hints ]  \r\n"
             "  active =  1\r\n\r\n[Timer]\r\nSpeed=2\r\n\r\n[History]\r\nAccess1=" +
                 m_dir->path() + "\r\n");
}

void TestMainWindow::settingsReadFailureClosesAfterABeep_data()
{
    QTest::addColumn<QByteArray>("directory");
    QTest::addColumn<QByteArray>("tableFile");
    QTest::newRow("table file in lower case") << QByteArray() << QByteArray("zelto_t1.db");
    QTest::newRow("directory name that is no text")
        << QByteArray("/caf\xe9") << QByteArray("Zelto_T1.Db");
}

void TestMainWindow::settingsReadFailureClosesAfterABeep()
{
    QFETCH(QByteArray, directory);
    QFETCH(QByteArray, tableFile);
    const QByteArray here = m_dir->path() + directory;
    if (!directory.isEmpty())
        QCOMPARE(::mkdir(here.constData(), 0700), 0);
    // Steps out of the directory and empties it before rmdir(), which refuses one that still has
    // files. With an empty directory value the test directory itself is used, and cleanup()
    // removes that.
    const auto removeHere = qScopeGuard([&] {
        ::chdir(m_dir->path().constData());
        if (!directory.isEmpty()) {
            ::unlink((here + "/a.txt").constData());
            ::unlink((here + "/" + tableFile).constData());
            ::rmdir(here.constData());
        }
    });
    run(here);
    QVERIFY(writeAll(here + "/a.txt", "a"));
    {
        // Writes a row without a window, through a database object of its own. Both objects are
        // gone at the end of the block, so the file is closed before it is renamed.
        ErrorLogDatabase db(here);
        ErrorLogTable table(&db);
        table.Open();
        QVERIFY(LogFailure(table, QStringLiteral("StampPanel"), here + "/", "a.txt"));
    }
    // In the second data row the old and the new name are the same, and rename() then succeeds
    // without doing anything.
    QCOMPARE(::rename((here + "/Zelto_T1.Db").constData(), (here + "/" + tableFile).constData()),
             0);

    // No configuration directory: the read fails, and so does the write
    // of the close it brings.
    const QByteArray home = qgetenv("HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    auto window = makeWindow();
    for (int box = 0; box < 3; ++box)
        m_messages.answer(msg::Answer::Ok);
    activate(*window);
    // Restored right after start-up and ahead of the checks, so that a failing one cannot leave
    // later tests without HOME.
    qputenv("HOME", home);
    QCOMPARE(m_messages.take(),
             QStringList({kNoWindowsDirectory, QStringLiteral("beep"), kNoWindowsDirectory,
                          QStringLiteral("beep"), kNotSaved}));
    QCOMPARE(window->state().Closing, quint8(1));
    // The log was found after the close and opened again, its row kept;
    // nothing was moved aside.
    QVERIFY(window->state().wwTable1->Active());
    QCOMPARE(window->state().wwTable1->RecordCount(), 1);
    QCOMPARE(paths::readNames(here, paths::EntryKind::RegularFile),
             std::vector<QByteArray>({"a.txt", tableFile}));
    QCoreApplication::processEvents();
    QVERIFY(msg::isTerminating());
}

void TestMainWindow::settingsWriteFailureWarnsAndTheProgramEnds()
{
    run(m_dir->path());
    const QByteArray before = readAll(settingsPath());
    // Reading stays possible, so start-up is silent, while the write at the close has to fail. The
    // file's content was taken above to prove later that it was not changed.
    QCOMPARE(::chmod(settingsPath().constData(), 0444), 0);
    auto window = makeWindow();
    activate(*window);
    // The first answer confirms the exit question and the second closes the warning. The program
    // must end all the same, with its database disconnected.
    m_messages.answer(msg::Answer::Ok);
    m_messages.answer(msg::Answer::Ok);
    window->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
    QCOMPARE(m_messages.take(),
             QStringList({QStringLiteral("beep"), kExit, QStringLiteral("beep"), kNotSaved}));
    QVERIFY(!window->state().Database1->Connected());
    QCoreApplication::processEvents();
    QVERIFY(msg::isTerminating());
    QCOMPARE(readAll(settingsPath()), before);
}

void TestMainWindow::historyItemMovesThePageInFront_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("stampListMoves");
    QTest::newRow("Stamp") << int(pgStamp) << true << true;
    QTest::newRow("Calendar") << int(pgCalendar) << false << false;
    QTest::newRow("Error Log") << int(pgErrorLog) << false << false;
    QTest::newRow("Attributes") << int(pgAttributes) << true << false;
}

void TestMainWindow::historyItemMovesThePageInFront()
{
    QFETCH(int, page);
    QFETCH(bool, enabled);
    QFETCH(bool, stampListMoves);
    const QByteArray base = m_dir->path();
    QCOMPARE(::mkdir((base + "/old").constData(), 0755), 0);
    // Two runs in one directory put it into the history twice, for repeats are not merged. The
    // menu then has Exit, a separator and two equal items, the 4 actions expected below.
    run(base + "/old");
    run(base + "/old");
    run(base, [&](TZelto_F1& window) {
        QMenu* file1 = window.File1();
        QCOMPARE(file1->actions().size(), 4);
        window.state().TabbedNotebook1->setCurrentIndex(page);
        Q_EMIT file1->aboutToShow();
        QVERIFY(file1->actions().at(0)->isEnabled());
        for (int i = 2; i < 4; ++i)
            QCOMPARE(file1->actions().at(i)->isEnabled(), enabled);
        // Leaves the callback only. run() still closes the window, and the check of Access1 after
        // it applies to these pages as well.
        if (!enabled)
            return;

        FileListBox* stampList = window.stampPage()->FileListBox1();
        FileListBox* attributesList = window.attributesPage()->FileListBox2();
        file1->actions().at(2)->trigger();
        QVERIFY(m_messages.take().isEmpty());
        const QByteArray moved = base + "/old";
        // The item moves the lists of the page in front and leaves the other page where it was.
        // With Stamp in front the stamp lists go to old and the attribute lists stay at base; with
        // Attributes in front it is the reverse.
        QCOMPARE(stampList->directory(), stampListMoves ? moved : base);
        QCOMPARE(window.stampPage()->DirectoryListBox1()->directory(),
                 stampListMoves ? moved : base);
        QCOMPARE(attributesList->directory(), stampListMoves ? base : moved);
        QCOMPARE(window.attributesPage()->DirectoryListBox2()->directory(),
                 stampListMoves ? base : moved);
        // Choosing an item does not change the history.
        QCOMPARE(captions(file1),
                 QStringList({QStringLiteral("E&xit"), QStringLiteral("-"),
                              QFile::decodeName(moved), QFile::decodeName(moved)}));
    });
    // The Stamp page's directory at the close goes first, whichever moved.
    QCOMPARE(TIniFile(settingsPath()).ReadString("History", "Access1", "?"),
             stampListMoves ? base + "/old" : base);
}

void TestMainWindow::historyItemStandsForItsDirectoryByteForByte()
{
    const QByteArray base = m_dir->path();
    // A name with "&" that is no text, in a path longer than 255 bytes.
    const QByteArray parent = base + "/R&D caf\xe9 ";
    // 240 letters stay below the 255 bytes allowed for a single name, while the whole path with
    // its parent goes beyond 255.
    const QByteArray odd = parent + "/" + QByteArray(240, 'x');
    QCOMPARE(::mkdir(parent.constData(), 0755), 0);
    QCOMPARE(::mkdir(odd.constData(), 0755), 0);
    const auto removeOdd = qScopeGuard([&] {
        ::unlink((odd + "/Zelto_T1.Db").constData());
        ::rmdir(odd.constData());
        ::rmdir(parent.constData());
    });
    run(odd);
    run(base, [&](TZelto_F1& window) {
        QAction* item = window.File1()->actions().at(2);
        // A single "&" in a menu caption marks an access key, so it is doubled to appear as
        // itself. The caption is for reading: the E9 byte is lost in decoding, so the directory
        // chosen below cannot be derived from it.
        QCOMPARE(item->text(),
                 QFile::decodeName(odd).replace(QStringLiteral("&"), QStringLiteral("&&")));
        item->trigger();
        QCOMPARE(window.stampPage()->FileListBox1()->directory(), odd);
    });
    const TIniFile ini(settingsPath());
    // Choosing the item moved the Stamp page to odd, so the close enters odd first and the entry
    // from the earlier run moves down to Access2. Both must have come through the file with their
    // bytes unchanged.
    QCOMPARE(ini.ReadString("History", "Access1", "?"), odd);
    QCOMPARE(ini.ReadString("History", "Access2", "?"), odd);
}

void TestMainWindow::historyDirectoryGoneLeavesBothLists()
{
    const QByteArray base = m_dir->path();
    QCOMPARE(::mkdir((base + "/gone").constData(), 0755), 0);
    run(base + "/gone");
    // run() left the process inside gone, so it steps out before the directory is emptied and
    // removed. The history still names it.
    QCOMPARE(::chdir(base.constData()), 0);
    QCOMPARE(::unlink((base + "/gone/Zelto_T1.Db").constData()), 0);
    QCOMPARE(::rmdir((base + "/gone").constData()), 0);
    run(base, [&](TZelto_F1& window) {
        window.File1()->actions().at(2)->trigger();
        // A single beep and no box: the failed move is reported through the handler, the lists
        // stay at base together, and the program goes on.
        QCOMPARE(m_messages.take(), QStringList(QStringLiteral("beep")));
        QCOMPARE(window.stampPage()->FileListBox1()->directory(), base);
        QCOMPARE(window.stampPage()->DirectoryListBox1()->directory(), base);
        QVERIFY(!msg::isTerminating());
    });
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
