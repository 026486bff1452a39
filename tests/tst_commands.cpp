// The main window's commands: the menus' keyboard rules, page switching, the
// enabling of menu items by page, the speed commands and the hints switch.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "cleanstate.h"
#include "gui/app/menushortcuts.h"
#include "scriptedmessages.h"

namespace {

/// A line edit that records the keys it is given (the modifier keys of a
/// combination pressed on their own aside).
class KeyRecorder final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift &&
            event->key() != Qt::Key_Alt)
            keys << event->keyCombination();
        QLineEdit::keyPressEvent(event);
    }
};

/// A window with a menu "Top" › sub-menu "Sub" › item "Item" (Ctrl+C, which a
/// line edit takes for copying) and a focused line edit. The OnClicks and the
/// item record themselves in log.
struct MenuWindow
{
    MenuWindow()
    {
        top = window.menuBar()->addMenu(QStringLiteral("&Top"));
        sub = top->addMenu(QStringLiteral("&Sub"));
        item = sub->addAction(QStringLiteral("&Item"));
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
        QObject::connect(item, &QAction::triggered, &window, [this] { log << "item"; });
        shortcuts = new MenuShortcuts(&window, window.menuBar());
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

    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        return QTest::qWaitForWindowActive(&window) && edit->hasFocus();
    }

    void press(QWidget* to = nullptr, const char* key = "Ctrl+C")
    {
        const QKeyCombination combination = QKeySequence(QLatin1String(key))[0];
        QTest::keyClick(to ? to : edit, combination.key(), combination.keyboardModifiers());
    }

    QMainWindow window;
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    QAction* item = nullptr;
    KeyRecorder* edit = nullptr;
    MenuShortcuts* shortcuts = nullptr;
    std::function<void()> topClick;
    std::function<void()> subClick;
    QStringList log;
};

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void shortcutFollowsTheMenus_data();
    void shortcutFollowsTheMenus();
    void menuOpeningRunsItsOnClick();
    void noShortcutWhileAMenuIsOpen();
    void otherWindowsKeepTheirKeys();
    void itemAddedLaterHasItsShortcut();

private:
    ScriptedMessages m_messages;
};

void TestCommands::cleanup()
{
    verifyCleanState(m_messages);
}

void TestCommands::shortcutFollowsTheMenus_data()
{
    QTest::addColumn<QString>("disabled"); ///< "top", "sub" or "item" before the key
    QTest::addColumn<QString>("topDoes");  ///< what the top menu's OnClick does
    QTest::addColumn<QString>("subDoes");  ///< what the sub-menu's OnClick does
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("controlGetsKey");

    const auto row = [](const char* name, const char* disabled, const char* topDoes,
                        const char* subDoes, const QStringList& log, bool controlGetsKey) {
        QTest::newRow(name) << QString::fromLatin1(disabled) << QString::fromLatin1(topDoes)
                            << QString::fromLatin1(subDoes) << log << controlGetsKey;
    };
    const QStringList all{"top", "sub", "item"};
    row("menus from the top, item last", "", "", "", all, false);
    row("top menu disabled: the control gets the key", "top", "", "", {}, true);
    row("top OnClick disables the sub-menu", "", "disable sub", "", {"top"}, false);
    row("top OnClick disables itself", "", "disable top", "", {"top"}, false);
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
    const auto enabler = [&w](const QString& what) -> std::function<void()> {
        if (what.isEmpty())
            return {};
        const bool on = what.startsWith(QLatin1String("enable"));
        if (what.endsWith(QLatin1String("top")))
            return [&w, on] { w.top->menuAction()->setEnabled(on); };
        if (what.endsWith(QLatin1String("sub")))
            return [&w, on] { w.sub->menuAction()->setEnabled(on); };
        return [&w, on] { w.item->setEnabled(on); };
    };
    if (!disabled.isEmpty())
        enabler(QStringLiteral("disable ") + disabled)();
    w.topClick = enabler(topDoes);
    w.subClick = enabler(subDoes);
    QVERIFY(w.show());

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
    w.top->popup(w.window.mapToGlobal(QPoint(0, 0)));
    QCOMPARE(w.log, QStringList{"top"});
    w.sub->popup(w.window.mapToGlobal(QPoint(10, 10)));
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
    w.log.clear();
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
    QAction* later = w.top->addAction(QStringLiteral("&Later"));
    later->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    connect(later, &QAction::triggered, &w.window, [&w] { w.log << "later"; });
    QVERIFY(w.show());
    w.press(nullptr, "Ctrl+L");
    QCOMPARE(w.log, (QStringList{"top", "later"}));
    w.window.close();
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
