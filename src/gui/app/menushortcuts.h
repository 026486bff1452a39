#pragma once

#include <functional>

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

/// The keyboard rules of a window's menus. A menu's OnClick runs just before
/// the menu opens. A menu item's shortcut (QAction::shortcut, a single key)
/// is taken before the focused control, and acts as if the user opened the
/// menus down to the item: the OnClick of each menu above it runs from the
/// top, each only while it and the menus above it are enabled, then the
/// item is triggered when it and all its menus are enabled. A shortcut whose
/// top menu is disabled is not taken, and the key goes on to the control.
/// Every item under the menu bar counts, also one added later; nothing acts
/// while a menu is open, and keys of other windows are left alone. A key
/// that Qt itself matches to an item (say Ctrl+C typed on another keyboard
/// layout) takes the same road.
class MenuShortcuts final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuShortcuts)

public:
    /// Takes the shortcuts of every item under bar for window's keys.
    MenuShortcuts(QWidget* window, QMenuBar* bar);
    ~MenuShortcuts() override;

    /// Makes handler the menu's OnClick (run through the dispatcher).
    void setOnClick(QMenu* menu, std::function<void()> handler);
    template <class Obj> void setOnClick(QMenu* menu, Obj* obj, void (Obj::*handler)())
    {
        setOnClick(menu, [obj, handler] { (obj->*handler)(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The menus from the top down to the item with the shortcut key, then
    /// the item; empty when no item has it.
    struct Path
    {
        QList<QPointer<QMenu>> menus;
        QPointer<QAction> item;
    };
    Path find(const std::function<bool(const QAction*)>& isItem) const;
    static bool search(const QList<QAction*>& actions,
                       const std::function<bool(const QAction*)>& isItem, Path& path);
    bool ownsMenu(const QWidget* widget) const;
    /// Whether some item under the bar has key as its shortcut.
    bool isShortcutKey(QKeyCombination key) const;
    /// Runs the shortcut's OnClicks; false when it is not taken.
    bool press(const Path& path);

    QWidget* m_window;
    QMenuBar* m_bar;
    QHash<const QMenu*, std::function<void()>> m_onClick;
    /// The items' shortcut keys, gathered again after a change of the menus.
    mutable QSet<int> m_keys;
    mutable bool m_keysKnown = false;
};
