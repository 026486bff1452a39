#pragma once

#include <exception>

#include <QList>
#include <QMainWindow>

#include "gui/pages/mainstate.h"

class QAction;
class QCloseEvent;
class QFrame;
class QMenu;
class QScrollArea;
class QSessionManager;
class QTimer;
class StampPage;
class CalendarPage;
class ErrorLogPage;
class AttributesPage;
class FileListCommands;
class TZelto_A1;
class HelpViewer;
class MenuShortcuts;
class DirectoryHistory;

/// The main window: frame, notebook, menus, status line, and the life of the
/// program from the first activation to the exit question and shut-down.
class TZelto_F1 final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZelto_F1)

public:
    /// Builds the window; the error-log database connects on the current
    /// directory while it loads (a failure there escapes as an exception).
    explicit TZelto_F1(QWidget* parent = nullptr);
    ~TZelto_F1() override;

    MainState& state() { return m_state; }
    StampPage* stampPage() const { return m_stamp; }
    CalendarPage* calendarPage() const { return m_calendar; }
    ErrorLogPage* errorLogPage() const { return m_errorLog; }
    AttributesPage* attributesPage() const { return m_attributes; }
    FileListCommands* fileListCommands() const { return m_commands; }
    QMenu* PopupMenu1() const { return m_popup; }
    QMenu* File1() const { return m_file1; }
    DirectoryHistory* directoryHistory() const { return m_history; }
    /// The about box that Help › About shows; the application owns it.
    void setAboutBox(TZelto_A1* box) { m_aboutBox = box; }

    // Handlers, as bound to the window's events and menu items.
    void FormCreate();
    void FormActivate();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void Exit1Click();
    void Exit2Click();
    void Edit3Click();
    void Panel5Click();
    void Options1Click();
    void PopupMenu1Popup();
    void mmnStampClick();
    void mmnCalendarClick();
    void mmnErrorLogClick();
    void mmnAttributesClick();
    void popStampClick();
    void popCalendarClick();
    void popErrorLogClick();
    void popAttributesClick();
    void mmnSlowClick();
    void mmnMediumClick();
    void mmnFastClick();
    /// Options › "&Toggle Hints": asks, then turns the hint switch over.
    void btnStampHintClick();
    /// Help › "&Contents": the help file's contents.
    void Contents1Click();
    void Timer1Timer();
    void About1Click();
    /// Every exception that escapes a handler, except the silent abort.
    void ExceptionHandler(const std::exception& e);

    /// The close operation: the exit question, the shut-down, then the quit
    /// request. Returns to its caller, which goes on; the program ends when
    /// control gets back to the main loop.
    void requestClose();

    /// The window's hint switch: while it is off, no control of the window
    /// shows its tool tip. On as the window is made.
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool on);
    /// Sets the speed in its three places, in this order: the speed label's
    /// caption, the speed bar's position (its change handler runs when the
    /// position changes), Sleeper1's interval.
    void setSpeed(TStampingSpeed speed);
    /// Opens the help file (the name the application was given at start-up)
    /// at the context in the help window.
    void openHelp(int context);
    /// The help window; null until help was first asked for.
    HelpViewer* helpViewer() const { return m_help; }
    MenuShortcuts* menuShortcuts() const { return m_shortcuts; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void buildMenus();
    /// Opens the database and the table, waiting a few seconds for a table
    /// another program holds (the window keeps painting); TableBusyError
    /// when it stays busy.
    void openTable();
    /// The table's re-creation after the "corrupt" warning, at start-up or
    /// when damage shows while the program runs; closes the program when it
    /// fails.
    void recreateDamagedTable();
    void tableDamaged();
    void commitData(QSessionManager& manager);
    /// ProcessSettings on this window's controls.
    bool processSettings(const QString& mode);
    void showPage(PageIndex page);
    void speedCommand(TStampingSpeed speed);
    /// F1 on the widget with the focus: its help context, or its nearest
    /// enclosing control's; false when none on the way up has one.
    bool helpKey(QWidget* focused);
    QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                     const QKeySequence& shortcut = {});

    MainState m_state;
    QScrollArea* m_scrollBox = nullptr;
    QFrame* m_statusStrip = nullptr;
    QTimer* m_timer1 = nullptr;
    StampPage* m_stamp = nullptr;
    CalendarPage* m_calendar = nullptr;
    ErrorLogPage* m_errorLog = nullptr;
    AttributesPage* m_attributes = nullptr;
    FileListCommands* m_commands = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_file1 = nullptr;
    DirectoryHistory* m_history = nullptr;
    QAction* m_mmnSelect = nullptr;
    QAction* m_mmnDeselect = nullptr;
    QAction* m_mmnRefresh = nullptr;
    TZelto_A1* m_aboutBox = nullptr;
    QList<QAction*> m_panelItems; ///< by page
    QList<QAction*> m_popupItems; ///< by page
    QMenu* m_mmnSpeed = nullptr;
    MenuShortcuts* m_shortcuts = nullptr;
    HelpViewer* m_help = nullptr;
    bool m_showHint = true;
    bool m_repairing = false;
};
