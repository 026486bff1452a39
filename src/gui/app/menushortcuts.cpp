#include "gui/app/menushortcuts.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "core/platform/dispatch.h"

MenuShortcuts::MenuShortcuts(QWidget* window, QMenuBar* bar)
    : QObject(window), m_window(window), m_bar(bar)
{
    // Keys go to the focused control, not to the window, so the whole
    // application's keys are looked at; those of other windows pass.
    qApp->installEventFilter(this);
}

MenuShortcuts::~MenuShortcuts()
{
    qApp->removeEventFilter(this);
}

void MenuShortcuts::setOnClick(QMenu* menu, std::function<void()> handler)
{
    if (!m_onClick.contains(menu)) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            if (const auto handler = m_onClick.value(menu))
                dispatch::run(handler);
        });
        connect(menu, &QObject::destroyed, this, [this, menu] { m_onClick.remove(menu); });
    }
    m_onClick.insert(menu, std::move(handler));
}

bool MenuShortcuts::search(const QList<QAction*>& actions,
                           const std::function<bool(const QAction*)>& isItem, Path& path)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        if (QMenu* menu = action->menu()) {
            path.menus << menu;
            if (search(menu->actions(), isItem, path))
                return true;
            path.menus.removeLast();
        } else if (isItem(action)) {
            path.item = action;
            return true;
        }
    }
    return false;
}

MenuShortcuts::Path MenuShortcuts::find(const std::function<bool(const QAction*)>& isItem) const
{
    Path path;
    if (!m_bar || !search(m_bar->actions(), isItem, path))
        return {};
    return path;
}

bool MenuShortcuts::ownsMenu(const QWidget* widget) const
{
    if (!qobject_cast<const QMenu*>(widget))
        return false;
    // A menu's parent is the menu above it, up to the window.
    while (qobject_cast<const QMenu*>(widget))
        widget = widget->parentWidget();
    return widget && widget->window() == m_window;
}

bool MenuShortcuts::isShortcutKey(QKeyCombination key) const
{
    if (!m_keysKnown) {
        m_keys.clear();
        find([this](const QAction* item) {
            for (const QKeySequence& s : item->shortcuts()) {
                if (s.count() == 1)
                    m_keys.insert(s[0].toCombined());
            }
            return false;
        });
        m_keysKnown = true;
    }
    return m_keys.contains(key.toCombined());
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ActionAdded || type == QEvent::ActionChanged ||
        type == QEvent::ActionRemoved) {
        // An item or menu came, changed or went: its keys are gathered anew.
        if (watched == m_bar || qobject_cast<QMenu*>(watched))
            m_keysKnown = false;
        return false;
    }
    if (type == QEvent::Shortcut) {
        // Qt's own shortcut handling found an item of these menus (a key it
        // matched on another keyboard layout): the item acts only by the rules.
        auto* action = qobject_cast<QAction*>(watched);
        const Path path =
            action ? find([action](const QAction* item) { return item == action; }) : Path();
        if (!path.item)
            return false;
        if (!ownsMenu(QApplication::activePopupWidget()))
            press(path);
        return true;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const QKeyCombination key(keyEvent->modifiers() & ~Qt::KeypadModifier,
                              Qt::Key(keyEvent->key()));
    // Most keys are no item's: they pass without a look through the menus.
    if (!isShortcutKey(key))
        return false;
    const Path path = find([key](const QAction* item) {
        const QList<QKeySequence> shortcuts = item->shortcuts();
        return std::any_of(shortcuts.cbegin(), shortcuts.cend(),
                           [key](const QKeySequence& s) { return s.count() == 1 && s[0] == key; });
    });
    if (!path.item)
        return false;
    if (ownsMenu(widget)) {
        // While a menu is open its keys are the menu's own: no shortcut acts.
        event->accept();
        return true;
    }
    if (widget->window() != m_window)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken here, so neither the control nor Qt's own shortcut handling
        // acts on it; the key press that follows comes here first.
        event->accept();
        return true;
    }
    return press(path);
}

bool MenuShortcuts::press(const Path& path)
{
    // Enabled states are read at each step, after the OnClicks above have
    // set them for the page in front, as the user would find them on
    // opening the menus.
    const auto enabled = [&path](qsizetype depth) {
        for (qsizetype i = 0; i < depth; ++i) {
            const QMenu* menu = path.menus[i];
            if (!menu || !menu->isEnabled() || !menu->menuAction()->isEnabled())
                return false;
        }
        return true;
    };
    if (path.menus.isEmpty() ? !path.item->isEnabled() : !enabled(1))
        return false;
    dispatch::run([&] {
        for (qsizetype i = 0; i < path.menus.size(); ++i) {
            if (!enabled(i + 1))
                return;
            if (const auto handler = m_onClick.value(path.menus[i]))
                handler();
        }
        if (enabled(path.menus.size()) && path.item && path.item->isEnabled())
            path.item->trigger();
    });
    return true;
}
