#pragma once

#include <exception>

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
    void Timer1Timer();
    void About1Click();
    /// Every exception that escapes a handler, except the silent abort.
    void ExceptionHandler(const std::exception& e);

    /// The close operation: the exit question, the shut-down, then the quit
    /// request. Returns to its caller, which goes on; the program ends when
    /// control gets back to the main loop.
    void requestClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void buildMenus();
    void commitData(QSessionManager& manager);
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
    QAction* m_mmnSelect = nullptr;
    QAction* m_mmnDeselect = nullptr;
    QAction* m_mmnRefresh = nullptr;
    TZelto_A1* m_aboutBox = nullptr;
};
