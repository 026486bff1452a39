// The main window's commands: the menus' keyboard rules, page switching, the
// enabling of menu items by page, the speed commands and the hints switch.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "cleanstate.h"
#include "core/fileops/sleeper.h"
#include "gui/app/menushortcuts.h"
#include "gui/app/zelto_c1.h"
#include "gui/controls/filelistbox.h"
#include "mainwindowfixture.h"
#include "scriptedmessages.h"
#include "testdir.h"

namespace {

/// A line edit that records the keys it is given (the modifier keys of a
/// combination pressed on their own aside).
class KeyRecorder final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    // A key that reached the control shows up here as one entry. Tests compare the size to tell
    // whether the menus or the control got the key.
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest::keyClick sends the modifier as a press of its own before the combination. Without
        // this test one Ctrl+C would leave two entries, and a size of 1 could not be expected.
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift &&
            event->key() != Qt::Key_Alt)
            keys << event->keyCombination();
        // The line edit still handles the key, so it competes for Ctrl+C as an ordinary control
        // would.
        QLineEdit::keyPressEvent(event);
    }
};

/// A window with a menu "Top" › sub-menu "Sub" › item "Item" (Ctrl+C, which a
/// line edit takes for copying) and a focused line edit. The OnClicks and the
/// item record themselves in log.
struct MenuWindow
{
    // The lambdas capture this and read topClick and subClick when they run, so a test may set
    // those hooks after construction.
    MenuWindow()
    {
        top = window.menuBar()->addMenu(QStringLiteral("&Top"));
        sub = top->addMenu(QStringLiteral("&Sub"));
        item = sub->addAction(QStringLiteral("&Item"));
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
        QObject::connect(item, &QAction::triggered, &window, [this] { log << "item"; });
        shortcuts = new MenuShortcuts(&window, window.menuBar());
        // The name is logged before the hook runs, so "top" stands in the log even when the hook
        // disables the menu it belongs to.
        shortcuts->setOnClick(top, [this] {
            log << "top";
            if (topClick)
                topClick();
        });
        shortcuts->setOnClick(sub, [this] {
            log << "sub";
            if (subClick)
                subClick();
        });
        edit = new KeyRecorder(&window);
        window.setCentralWidget(edit);
    }

    // False when the window does not become active or the edit lacks the focus. Tests verify it
    // before pressing keys, since shortcuts depend on the active window.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        return QTest::qWaitForWindowActive(&window) && edit->hasFocus();
    }

    // Turns the text into a key and its modifiers, "Ctrl+C" into C with Control, and sends them
    // straight to the given widget, or to the edit when there is none.
    void press(QWidget* to = nullptr, const char* key = "Ctrl+C")
    {
        const QKeyCombination combination = QKeySequence(QLatin1String(key))[0];
        QTest::keyClick(to ? to : edit, combination.key(), combination.keyboardModifiers());
    }

    // Owns the menus, the item and the edit as their Qt parent or ancestor, so the plain pointers
    // below are not deleted here.
    QMainWindow window;
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    QAction* item = nullptr;
    KeyRecorder* edit = nullptr;
    MenuShortcuts* shortcuts = nullptr;
    // Optional second half of each OnClick, left empty by default. Tests use it to switch menus or
    // the item on and off while a key is being worked through.
    std::function<void()> topClick;
    std::function<void()> subClick;
    QStringList log;
};

} // namespace

// Two kinds of test share this class: those on the small MenuWindow, which check the keyboard
// rules alone, and those on the real main window from the fixture, which check what the commands
// do.
class TestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shortcutFollowsTheMenus_data();
    void shortcutFollowsTheMenus();
    void menuOpeningRunsItsOnClick();
    void noShortcutWhileAMenuIsOpen();
    void otherWindowsKeepTheirKeys();
    void itemAddedLaterHasItsShortcut();
    void shortcutFoundByQtFollowsTheMenusToo();

    void pageSwitching_data();
    void pageSwitching();
    void enablingFollowsThePage_data();
    void enablingFollowsThePage();
    void speedKeys_data();
    void speedKeys();
    void speedKeysAfterTheCalendarGreyedThem();
    void mediumAgainWritesWithoutChangeNotification();
    void speedChosenDuringARunChangesThePause();
    void hintsSwitch();

private:
    /// The key as the user presses it, to the control with the focus.
    static void press(TZelto_F1& window, const char* key);

    // Supplies the answers to confirmations and records their text. It outlives each test's
    // window, and cleanup hands it to the state check.
    ScriptedMessages m_messages;
    // Made anew by init and destroyed by cleanup, so no page, speed or hint setting passes through
    // the window from one test to the next.
    std::unique_ptr<MainWindowFixture> m_main;
};

// Qt Test calls this before each data row as well as each plain test, and does not run the test
// itself when the check here fails.
void TestCommands::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY(m_main->isValid());
}

void TestCommands::cleanup()
{
    // The window must be gone before the check, which then judges what remains after its
    // destruction.
    m_main.reset();
    verifyCleanState(m_messages);
}

void TestCommands::press(TZelto_F1& window, const char* key)
{
    const QKeyCombination combination = QKeySequence(QLatin1String(key))[0];
    // Before a control has the focus there is no focus widget; the window itself then receives the
    // key.
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(to, combination.key(), combination.keyboardModifiers());
}

void TestCommands::shortcutFollowsTheMenus_data()
{
    QTest::addColumn<QString>("disabled"); ///< "top", "sub" or "item" before the key
    QTest::addColumn<QString>("topDoes");  ///< what the top menu's OnClick does
    QTest::addColumn<QString>("subDoes");  ///< what the sub-menu's OnClick does
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("controlGetsKey");

    // The values must be streamed in the order and with the types of the columns declared above.
    const auto row = [](const char* name, const char* disabled, const char* topDoes,
                        const char* subDoes, const QStringList& log, bool controlGetsKey) {
        QTest::newRow(name) << QString::fromLatin1(disabled) << QString::fromLatin1(topDoes)
                            << QString::fromLatin1(subDoes) << log << controlGetsKey;
    };
    const QStringList all{"top", "sub", "item"};
    row("menus from the top, item last", "", "", "", all, false);
    // Only a top menu that is disabled before the key leaves it to the control. In the rows below,
    // an OnClick has already run or a later link is disabled, and the key counts as taken although
    // the item does not fire.
    row("top menu disabled: the control gets the key", "top", "", "", {}, true);
    row("top OnClick disables the sub-menu", "", "disable sub", "", {"top"}, false);
    row("top OnClick disables itself", "", "disable top", "", {"top"}, false);
    // A disabled item does not spare the OnClicks: both menus above it run first, since either may
    // change its state.
    row("item disabled", "item", "", "", {"top", "sub"}, false);
    row("sub OnClick disables the item", "", "", "disable item", {"top", "sub"}, false);
    // A sub-menu left disabled by an earlier opening (the page then in front)
    // must not block the key once its menu's OnClick has enabled it again.
    row("top OnClick enables the sub-menu again", "sub", "enable sub", "", all, false);
    row("sub OnClick enables the item again", "item", "", "enable item", all, false);
}

void TestCommands::shortcutFollowsTheMenus()
{
    QFETCH(QString, disabled);
    QFETCH(QString, topDoes);
    QFETCH(QString, subDoes);
    QFETCH(QStringList, log);
    QFETCH(bool, controlGetsKey);

    MenuWindow w;
    // Turns a text such as "disable sub" into a function: the first word gives the state, the
    // ending picks the target, and anything but "top" or "sub" means the item. An empty text gives
    // an empty function, which MenuWindow skips.
    const auto enabler = [&w](const QString& what) -> std::function<void()> {
        if (what.isEmpty())
            return {};
        const bool on = what.startsWith(QLatin1String("enable"));
        // A menu's enabled state, as its parent menu shows it, sits on its menuAction, so that is
        // what gets switched.
        if (what.endsWith(QLatin1String("top")))
            return [&w, on] { w.top->menuAction()->setEnabled(on); };
        if (what.endsWith(QLatin1String("sub")))
            return [&w, on] { w.sub->menuAction()->setEnabled(on); };
        return [&w, on] { w.item->setEnabled(on); };
    };
    // Run at once, before the window is shown: "top" becomes "disable top". The two hooks below
    // are only stored and run during the key press.
    if (!disabled.isEmpty())
        enabler(QStringLiteral("disable ") + disabled)();
    w.topClick = enabler(topDoes);
    w.subClick = enabler(subDoes);
    QVERIFY(w.show());

    // With text selected, Ctrl+C would be a real copy for the line edit, so the control has a
    // claim on the key.
    w.edit->setText(QStringLiteral("typed"));
    w.edit->selectAll();
    w.press();
    QCOMPARE(w.log, log);
    // Taken before the control: the line edit never sees Ctrl+C as a copy.
    QCOMPARE(w.edit->keys.size(), controlGetsKey ? 1 : 0);
    w.window.close();
}

void TestCommands::menuOpeningRunsItsOnClick()
{
    MenuWindow w;
    QVERIFY(w.show());
    // The log is compared straight after popup, with no event loop in between, so the OnClick must
    // run within the call that opens the menu.
    w.top->popup(w.window.mapToGlobal(QPoint(0, 0)));
    QCOMPARE(w.log, QStringList{"top"});
    w.sub->popup(w.window.mapToGlobal(QPoint(10, 10)));
    // Opening the sub-menu adds "sub" alone; the OnClick of the menu above it does not run a
    // second time.
    QCOMPARE(w.log, (QStringList{"top", "sub"}));
    w.sub->hide();
    w.top->hide();
    w.window.close();
}

void TestCommands::noShortcutWhileAMenuIsOpen()
{
    MenuWindow w;
    QVERIFY(w.show());
    w.top->popup(w.window.mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(w.top));
    // Opening the menu has logged "top" already. Clearing that leaves only what the key itself
    // would cause.
    w.log.clear();
    // Sent to the open menu, as a popup takes the keyboard while it is shown. The menu must
    // neither run the item nor close.
    w.press(w.top);
    QVERIFY(w.log.isEmpty());
    QVERIFY(w.top->isVisible());
    w.top->hide();
    w.window.close();
}

void TestCommands::otherWindowsKeepTheirKeys()
{
    MenuWindow w;
    QVERIFY(w.show());
    // Without a parent this line edit is a window of its own, so the key pressed in it lies
    // outside the menu window's reach.
    KeyRecorder other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.press(&other);
    QVERIFY(w.log.isEmpty());
    QCOMPARE(other.keys.size(), 1);
    other.close();
    w.window.close();
}

void TestCommands::itemAddedLaterHasItsShortcut()
{
    MenuWindow w;
    // Added after MenuShortcuts was constructed, so a list of shortcuts gathered once at that time
    // would miss it. It sits directly in the top menu, hence no "sub" in the log.
    QAction* later = w.top->addAction(QStringLiteral("&Later"));
    later->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    connect(later, &QAction::triggered, &w.window, [&w] { w.log << "later"; });
    QVERIFY(w.show());
    w.press(nullptr, "Ctrl+L");
    QCOMPARE(w.log, (QStringList{"top", "later"}));
    w.window.close();
}

void TestCommands::shortcutFoundByQtFollowsTheMenusToo()
{
    // As when Qt matches the key on another keyboard layout and sends the
    // item its shortcut event itself.
    MenuWindow w;
    QVERIFY(w.show());
    // Goes straight to the item without any key press. The OnClicks from the top down must still
    // run ahead of the item.
    QShortcutEvent event(w.item->shortcut(), 0);
    QApplication::sendEvent(w.item, &event);
    QCOMPARE(w.log, (QStringList{"top", "sub", "item"}));

    w.log.clear();
    // Now the top menu's OnClick disables the sub-menu. The walk ends there and the item must not
    // fire, just as with a pressed key.
    w.topClick = [&w] { w.sub->menuAction()->setEnabled(false); };
    QApplication::sendEvent(w.item, &event);
    QCOMPARE(w.log, QStringList{"top"});
    w.window.close();
}

void TestCommands::pageSwitching_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("page");
    // Each of the four pages appears twice, once for its "mmn" action and once for its "pop"
    // action, so both ways of switching are checked alike.
    const struct
    {
        const char* item;
        PageIndex page;
    } rows[] = {{"mmnStamp", pgStamp},       {"mmnCalendar", pgCalendar},
                {"mmnErrorLog", pgErrorLog}, {"mmnAttributes", pgAttributes},
                {"popStamp", pgStamp},       {"popCalendar", pgCalendar},
                {"popErrorLog", pgErrorLog}, {"popAttributes", pgAttributes}};
    for (const auto& row : rows)
        QTest::newRow(row.item) << QString::fromLatin1(row.item) << int(row.page);
}

void TestCommands::pageSwitching()
{
    QFETCH(QString, item);
    QFETCH(int, page);
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    QTabWidget* notebook = window->state().TabbedNotebook1;
    // From another page, so the move shows; nothing else changes.
    notebook->setCurrentIndex(page == pgErrorLog ? pgAttributes : pgErrorLog);
    // Read after the preparatory page change, so the later comparison covers the command alone.
    const QString status = window->state().Label7->text();
    window->findChild<QAction*>(item)->trigger();
    QCOMPARE(notebook->currentIndex(), page);
    QCOMPARE(window->state().Label7->text(), status);
    QVERIFY(m_messages.log().isEmpty());
}

void TestCommands::enablingFollowsThePage_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Stamp") << int(pgStamp);
    QTest::newRow("Calendar") << int(pgCalendar);
    QTest::newRow("Error Log") << int(pgErrorLog);
    QTest::newRow("Attributes") << int(pgAttributes);
}

// Item states are worked out when a menu opens, so the test opens each menu before it looks at
// that menu's items.
void TestCommands::enablingFollowsThePage()
{
    QFETCH(int, page);
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    window->state().TabbedNotebook1->setCurrentIndex(page);
    const auto item = [&window](const char* name) {
        return window->findChild<QAction*>(QLatin1String(name));
    };
    // Each menu as the user opens it.
    const auto open = [&window](const char* name) {
        auto* menu = name ? window->findChild<QMenu*>(QLatin1String(name)) : window->PopupMenu1();
        menu->popup(window->mapToGlobal(QPoint(20, 20)));
        menu->hide();
    };

    open("Edit3");
    // The three list commands make sense only on the Stamp and Attributes pages and must be
    // disabled on the other two.
    const bool fileList = page == pgStamp || page == pgAttributes;
    for (const char* name : {"mmnSelect", "mmnDeselect", "mmnRefresh"})
        QCOMPARE(item(name)->isEnabled(), fileList);

    open("Panel5");
    // The names stand in page order because the index i is compared with the page number: the item
    // of the page in front is disabled, the other three are enabled.
    const char* panel[] = {"mmnStamp", "mmnCalendar", "mmnErrorLog", "mmnAttributes"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(item(panel[i])->isEnabled(), i != page);

    open("Options1");
    QCOMPARE(window->findChild<QMenu*>(QStringLiteral("mmnSpeed"))->menuAction()->isEnabled(),
             page != pgCalendar);
    QVERIFY(item("mmnHints")->isEnabled());

    open(nullptr);
    const char* popup[] = {"popStamp", "popCalendar", "popErrorLog", "popAttributes"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(item(popup[i])->isEnabled(), i != page);
    QVERIFY(item("Exit2")->isEnabled());
    window->hide();
}

void TestCommands::speedKeys_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("from"); ///< the speed before the key
    QTest::addColumn<int>("to");   ///< the speed after it
    const struct
    {
        const char* name;
        PageIndex page;
    } pages[] = {{"Stamp", pgStamp},
                 {"Calendar", pgCalendar},
                 {"Error Log", pgErrorLog},
                 {"Attributes", pgAttributes}};
    // Each key starts from a speed other than its own, so that its effect can be seen; Ctrl+M
    // therefore starts from Fast.
    const struct
    {
        const char* key;
        TStampingSpeed from;
        TStampingSpeed to;
    } keys[] = {{"Ctrl+S", speedMedium, speedSlow},
                {"Ctrl+M", speedFast, speedMedium},
                {"Ctrl+F", speedMedium, speedFast}};
    // Gives twelve rows. On the Calendar page the expected speed is the starting one: "Calendar
    // Ctrl+S" stays at Medium, while "Stamp Ctrl+S" goes from Medium to Slow.
    for (const auto& p : pages)
        for (const auto& k : keys)
            QTest::addRow("%s %s", p.name, k.key)
                << int(p.page) << QString::fromLatin1(k.key) << int(k.from)
                << int(p.page == pgCalendar ? k.from : k.to);
}

void TestCommands::speedKeys()
{
    QFETCH(int, page);
    QFETCH(QString, key);
    QFETCH(int, from);
    QFETCH(int, to);
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    // Set before the spy exists, so that this change is not counted.
    window->setSpeed(TStampingSpeed(from));
    window->state().TabbedNotebook1->setCurrentIndex(page);
    auto* bar = window->findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    QSignalSpy changes(bar, &QScrollBar::valueChanged);

    press(*window, key.toLatin1().constData());
    const SpeedLevel& level = speedLevel(TStampingSpeed(to));
    // The scroll bar's value is the number of the speed; caption and pause must agree with it
    // through the same SpeedLevel.
    QCOMPARE(bar->value(), to);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblStampingSpeed"))->text(),
             QLatin1String(level.caption));
    QCOMPARE(window->state().Sleeper1->Interval(), level.interval);
    // QScrollBar emits valueChanged only when the value differs, so a refused key gives none and
    // an accepted one gives exactly one.
    QCOMPARE(changes.size(), from == to ? 0 : 1);
    window->hide();
}

void TestCommands::speedKeysAfterTheCalendarGreyedThem()
{
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    QTabWidget* notebook = window->state().TabbedNotebook1;
    notebook->setCurrentIndex(pgCalendar);
    press(*window, "Ctrl+F"); // greys the speed menu and does nothing
    QCOMPARE(window->state().Sleeper1->Interval(), 500);
    notebook->setCurrentIndex(pgStamp);
    // The speed menu is still disabled from the key on the Calendar page. The key must work all
    // the same, because the enabling is renewed on the way to the item.
    press(*window, "Ctrl+F");
    QCOMPARE(window->state().Sleeper1->Interval(), 1);
    QCOMPARE(window->findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->value(), 3);

    // The command tests the page itself, whatever the menu's state.
    notebook->setCurrentIndex(pgCalendar);
    window->findChild<QAction*>(QStringLiteral("mmnSlow"))->trigger();
    QCOMPARE(window->state().Sleeper1->Interval(), 1);
    window->hide();
}

void TestCommands::mediumAgainWritesWithoutChangeNotification()
{
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    auto* bar = window->findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    auto* label = window->findChild<QLabel*>(QStringLiteral("lblStampingSpeed"));
    QCOMPARE(bar->value(), 2);
    // Wrong values are planted in the label and the sleeper, so that a command which skips its
    // work at an unchanged speed is found out.
    label->setText(QStringLiteral("stale"));
    window->state().Sleeper1->SetInterval(77);
    QSignalSpy changes(bar, &QScrollBar::valueChanged);
    window->findChild<QAction*>(QStringLiteral("mmnMedium"))->trigger();
    QCOMPARE(label->text(), QStringLiteral("Medium"));
    QCOMPARE(window->state().Sleeper1->Interval(), 500);
    // The bar already holds 2 and sends no valueChanged. The command therefore has to write the
    // caption and the pause itself and cannot leave that to the signal.
    QCOMPARE(changes.size(), 0);
    window->hide();
}

void TestCommands::speedChosenDuringARunChangesThePause()
{
    TestDir files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        files.create(name);
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    window->findChild<QAction*>(QStringLiteral("mmnSlow"))->trigger();
    auto* list = window->findChild<FileListBox*>(QStringLiteral("FileListBox1"));
    list->setDirectory(files.path());
    QCOMPARE(list->count(), 3);
    for (int i = 0; i < 3; ++i)
        list->setSelected(i, true);

    // Three files at Slow pause three seconds; Fast chosen in the first
    // pause ends that pause and the others at once.
    QTimer::singleShot(50, window, [&window] { press(*window, "Ctrl+F"); });
    QElapsedTimer run;
    run.start();
    window->findChild<QAbstractButton*>(QStringLiteral("btnStampStamp"))->click();
    // The bound lies below the one second of a single Slow pause, so the test fails if the new
    // speed takes effect only from the next file on.
    QVERIFY2(run.elapsed() < 900, qPrintable(QString::number(run.elapsed())));
    // Cutting a pause short must not drop a file: all three still count as stamped.
    QCOMPARE(window->state().Label7->text(),
             QStringLiteral("Files successfully stamped: 3 OF 3 ~"));
    QCOMPARE(window->state().Sleeper1->Interval(), 1);
    window->hide();
}

void TestCommands::hintsSwitch()
{
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    auto* button = window->findChild<QWidget*>(QStringLiteral("btnStampStamp"));
    // Clears an earlier tip, then sends the tooltip event directly instead of waiting for the
    // mouse to rest. A tip counts only if it shows the button's own text.
    const auto hover = [button] {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return true;
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &event);
        return QToolTip::isVisible() && QToolTip::text() == button->toolTip();
    };
    QVERIFY(window->ShowHint());
    QVERIFY(hover());

    // The answer has to be in place before the key, since the confirmation comes up while the key
    // is being handled. Cancel leaves the hints on.
    m_messages.answer(msg::Answer::Cancel);
    press(*window, "Ctrl+T");
    QCOMPARE(m_messages.take(), QStringList{"Confirmation?: Toggle Hints off?"});
    QVERIFY(window->ShowHint());

    m_messages.answer(msg::Answer::Ok);
    window->findChild<QAction*>(QStringLiteral("mmnHints"))->trigger();
    QCOMPARE(m_messages.take(), QStringList{"Confirmation?: Toggle Hints off?"});
    QVERIFY(!window->ShowHint());
    QVERIFY(!hover());
    // Switching hints off suppresses the display only; the text stays with the button, ready for
    // when they come back.
    QCOMPARE(button->toolTip(), QStringLiteral("Stamp selected files"));

    m_messages.answer(msg::Answer::Ok);
    press(*window, "Ctrl+T");
    QCOMPARE(m_messages.take(), QStringList{"Confirmation?: Toggle Hints on?"});
    QVERIFY(window->ShowHint());
    QVERIFY(hover());
    QToolTip::hideText();
    window->hide();
}

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in a source file and not in a header.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
