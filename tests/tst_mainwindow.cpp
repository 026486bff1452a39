// The main window's frame and life: start-up, exit question, shut-down and
// the handler for unexpected exceptions.

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "cleanstate.h"
#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/platform/dispatch.h"
#include "core/platform/dosfiles.h"
#include "core/platform/errors.h"
#include "core/platform/messages.h"
#include "gui/app/zelto_c1.h"
#include "scriptedmessages.h"

namespace {

const QString kNotFound = QStringLiteral(
    "Warning: The Error Log table was\rnot found.\r\rThe table will be created\rfor you.");
const QString kCorrupt = QStringLiteral(
    "Warning: A problem was encountered\ropening the Error Log table.\r\r"
    "The table is either corrupt,\ror has been modified outside\rof the scope of this program\r\r"
    "The table will be re-created\rfor you.");
const QString kExit = QStringLiteral("Confirmation?: Exit ORVANTA?");

} // namespace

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
    void creationFailureClosesWithoutAsking();
    void exitQuestion_data();
    void exitQuestion();
    void windowCloseAsksToo();
    void exceptionHandlerOutcomes();
    void editMenuFollowsPage_data();
    void editMenuFollowsPage();
    void escapePressesThePagesCancelButton();

private:
    std::unique_ptr<TZelto_F1> makeWindow();
    void activate(TZelto_F1& window);

    ScriptedMessages m_messages;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
};

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/config")));
}

void TestMainWindow::cleanup()
{
    verifyCleanState(m_messages);
    msg::resetTerminating();
    dispatch::setExceptionHandler({});
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

std::unique_ptr<TZelto_F1> TestMainWindow::makeWindow()
{
    return std::make_unique<TZelto_F1>();
}

void TestMainWindow::activate(TZelto_F1& window)
{
    dispatch::run([&] { window.FormActivate(); });
}

void TestMainWindow::frame()
{
    auto window = makeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("ORVANTA Date/Time Stamper"));
    QCOMPARE(window->centralWidget()->size(), QSize(364, 266));
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->minimumSize(), window->maximumSize());

    QTabWidget* notebook = window->state().TabbedNotebook1;
    QCOMPARE(notebook->currentIndex(), int(pgStamp));
    const QStringList captions = {QStringLiteral("&Stamp"), QStringLiteral("&Calendar"),
                                  QStringLiteral("Error &Log"), QStringLiteral("&Attributes")};
    const QList<int> contexts = {101, 123, 131, 140};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(notebook->tabText(i), captions[i]);
        QCOMPARE(notebook->widget(i)->property("helpContext").toInt(), contexts[i]);
    }
    QCOMPARE(window->state().Label7->text(), QStringLiteral("System Messages"));
    QCOMPARE(window->state().Label7->toolTip(), QStringLiteral("Program Messages"));
    QCOMPARE(window->state().CancelRequested, quint8(0));
    QCOMPARE(window->state().Closing, quint8(0));
}

void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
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
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                              << QString::fromLatin1(row[2]);
}

void TestMainWindow::menus()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    auto window = makeWindow();
    auto* action = window->findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut().toString(), shortcut);
}

void TestMainWindow::startupCreatesMissingTable()
{
    auto window = makeWindow();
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
        first->FormClose();
    }
    auto window = makeWindow();
    activate(*window);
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
    QVERIFY(QFile::rename(QStringLiteral("Zelto_T1.Db"), QStringLiteral("zelto_t1.db")));
    auto window = makeWindow();
    activate(*window);
    QVERIFY(m_messages.take().isEmpty()); // found and opened, not re-created
    QVERIFY(window->state().wwTable1->Active());
    QCOMPARE(QDir().entryList(QDir::Files), QStringList(QStringLiteral("zelto_t1.db")));
}

void TestMainWindow::workingDirectoryNameThatIsNoText()
{
    const QByteArray name = QFile::encodeName(m_dir->path()) + "/caf\xe9";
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
    const QStringList files = QDir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : files) {
        if (name == QStringLiteral("Zelto_T1.Db"))
            continue;
        QFile file(name);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == garbage)
            kept = name.startsWith(QStringLiteral("Zelto_T1.Db"));
    }
    QVERIFY2(kept, qPrintable(files.join(QLatin1Char(' '))));
}

void TestMainWindow::creationFailureClosesWithoutAsking()
{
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
    errorlog::setDiskFreeSource({});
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
    m_messages.answerAfter(msg::Answer::Ok, [] { throw std::runtime_error("display failed"); });
    m_messages.answer(msg::Answer::Ok);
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
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    MainState& state = window->state();

    state.TabbedNotebook1->setCurrentIndex(pgErrorLog);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                    Qt::Key_Escape);
    QCOMPARE(state.CancelRequested, quint8(0));
    QVERIFY(m_messages.take().isEmpty());

    state.TabbedNotebook1->setCurrentIndex(pgStamp);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                    Qt::Key_Escape);
    QCOMPARE(state.CancelRequested, quint8(1));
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

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
