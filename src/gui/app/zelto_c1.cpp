/*
 * Builds the main window, with four tabbed pages over a status line, menus and a pop-up menu, and
 * carries it from start-up to shut-down. The constructor puts the sleeper, database and table into
 * m_state, then builds the pages that get it, then the menus that need those pages. After the
 * window is shown, FormActivate() reads the settings and makes or opens the error log table.
 * Closing from the Exit items, the title bar or a failed start-up goes through requestClose(),
 * which asks, saves the settings, closes the database and ends the main loop. An event filter on
 * the whole application supplies the pop-up menu, the hint switch and F1 help for this window's
 * controls.
 */
#include "gui/app/zelto_c1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSessionManager>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/fileops/sleeper.h"
#include "core/platform/dispatch.h"
#include "core/platform/errors.h"
#include "core/platform/eventwait.h"
#include "core/platform/messages.h"
#include "core/platform/paths.h"
#include "core/settings/processsettings.h"
#include "gui/app/directoryhistory.h"
#include "gui/app/menushortcuts.h"
#include "gui/app/zelto_a1.h"
#include "gui/controls/appearance.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/framepacer.h"
#include "gui/controls/labelplace.h"
#include "gui/pages/attributespage.h"
#include "gui/pages/calendarpage.h"
#include "gui/pages/errorlogpage.h"
#include "gui/pages/filelistcommands.h"
#include "gui/pages/stamppage.h"
#include "gui/platform/helpviewer.h"

namespace {

// Both ways of making the table, for a missing file and for a damaged one, pass this name, so they
// produce the same table.
const QString kTableName = QStringLiteral("Zelto_T1");

/// The window's controls as the settings file reads and writes them.
class WindowSettings final : public SettingsWindow
{
public:
    // Holds references only, so it must not outlive the window or its history; processSettings()
    // makes one for the length of a single call.
    WindowSettings(TZelto_F1& window, DirectoryHistory& history)
        : m_window(window), m_history(history)
    {
    }

    void appendHistorySeparator() override { m_history.appendSeparator(); }
    void appendHistoryItem(const QByteArray& directory, int slot) override
    {
        m_history.appendItem(directory, slot);
    }
    bool showHint() const override { return m_window.ShowHint(); }
    void setShowHint(bool on) override { m_window.SetShowHint(on); }
    // The number is the scroll bar's position: the window's setSpeed() puts it into ScrollBar1 and
    // speedPosition() reads it back from there, so a stored speed survives a read and a write
    // unchanged.
    void setSpeed(int speed) override { m_window.setSpeed(TStampingSpeed(speed)); }
    int speedPosition() const override { return m_window.stampPage()->ScrollBar1()->value(); }
    int fileMenuCount() const override { return m_history.count(); }
    QByteArray fileMenuDirectory(int index) const override { return m_history.directoryAt(index); }
    QByteArray stampDirectory() const override
    {
        return m_window.stampPage()->FileListBox1()->directory();
    }

private:
    TZelto_F1& m_window;
    DirectoryHistory& m_history;
};

} // namespace

TZelto_F1::TZelto_F1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Zelto_F1"));
    setWindowTitle(QStringLiteral("ORVANTA Date/Time Stamper"));
    setToolTip(QStringLiteral("Veltrane"));
    setFont(appearance::boldFont(QFont().defaultFamily(), 11));

    // Non-visual components first: the pages bind to them.
    m_state.Sleeper1 = new TSleeper(this);
    m_state.Sleeper1->setObjectName(QStringLiteral("Sleeper1"));
    // A starting value only: setSpeed() replaces it with the interval of the chosen speed level.
    m_state.Sleeper1->SetInterval(500);
    // The working directory itself, held open: neither a decoded name nor
    // a path too long to use can lead anywhere else.
    m_state.Database1 = new ErrorLogDatabase(QByteArray("."), this);
    m_state.Database1->setObjectName(QStringLiteral("Database1"));
    m_state.wwTable1 = new ErrorLogTable(m_state.Database1, this);
    m_state.wwTable1->setObjectName(QStringLiteral("wwTable1"));
    // Queued, so the repair starts from the event loop after the read that found the damage has
    // returned. A direct call would close the table underneath that read.
    connect(m_state.wwTable1, &ErrorLogTable::damageFound, this,
            dispatch::guarded(this, &TZelto_F1::tableDamaged), Qt::QueuedConnection);

    {
        // The pages' file and directory lists and the table's file all start
        // in the working directory: it is read once for them.
        const paths::SharedReads once;
        buildFrame();
        m_state.wwTable1->lookUpFile();
    }
    // Comes after buildFrame(), since the menu items are bound to m_commands and the directory
    // history takes the stamp and attributes pages.
    buildMenus();
    // The status line and gauges change for every file of a long run.
    new FramePacer(this);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, dispatch::guarded(this, &TZelto_F1::Timer1Timer));
    m_timer1->start();

    // The session manager takes its answer while this signal is being delivered, so the connection
    // is a direct one and commitData() must settle everything before it returns.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager& manager) { commitData(manager); });
    // On the application, the filter sees the events of every object, other windows' included,
    // which is why eventFilter() compares widget->window() with this. Qt asks the filter installed
    // last first, so this one looks at a key before the filter that MenuShortcuts installed in
    // buildMenus().
    qApp->installEventFilter(this);

    // Last, because it fills in texts on pages that must exist by now. An exception thrown before
    // this point leaves the constructor and is reported by ProgramMain().
    FormCreate();
}

TZelto_F1::~TZelto_F1()
{
    // Taken off while the object is still whole: the child widgets are destroyed after this body
    // and can still send events through the application.
    qApp->removeEventFilter(this);
}

// Builds the pages and the status line in dependency order. m_state.TabbedNotebook1 is set before
// the pages are made, but m_state.Label7 only after them, so a page's constructor must not use the
// status line.
void TZelto_F1::buildFrame()
{
    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    // It holds the pages and is never a Tab stop of its own.
    m_scrollBox->setFocusPolicy(Qt::NoFocus);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->setWidgetResizable(true);
    // The size is fixed and both scroll bars are off, so tabs, page and status line have to fit
    // into 364 x 266; whatever is larger cannot be scrolled into view.
    m_scrollBox->setFixedSize(364, 266);
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* client = new QWidget;
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* notebook = new QTabWidget(client);
    notebook->setObjectName(QStringLiteral("TabbedNotebook1"));
    notebook->setToolTip(QStringLiteral("VELTRANE"));
    notebook->setDocumentMode(false);
    notebook->setUsesScrollButtons(false);
    notebook->tabBar()->setFont(appearance::boldFont(QStringLiteral("Sans Serif"), 11));
    appearance::setTextColour(notebook->tabBar(), appearance::kNavy);
    m_state.TabbedNotebook1 = notebook;

    m_stamp = new StampPage(m_state, notebook);
    m_calendar = new CalendarPage(m_state, notebook);
    // The calendar is handed a field of the stamp page, so the stamp page has to be made first.
    m_calendar->setDateField(m_stamp->mskInputDate());
    m_errorLog = new ErrorLogPage(m_state, notebook);
    m_attributes = new AttributesPage(m_state, notebook);
    // The tabs must be added in the order of the PageIndex values: showPage() passes such a value
    // as a tab index, and the menu handlers compare currentIndex() with them.
    notebook->addTab(m_stamp, QStringLiteral("&Stamp"));
    notebook->addTab(m_calendar, QStringLiteral("&Calendar"));
    notebook->addTab(m_errorLog, QStringLiteral("Error &Log"));
    notebook->addTab(m_attributes, QStringLiteral("&Attributes"));
    m_stamp->setProperty("helpContext", 101);
    m_errorLog->setProperty("helpContext", 131);
    m_attributes->setProperty("helpContext", 140);
    notebook->setCurrentIndex(pgStamp);
    column->addWidget(notebook, 1);

    m_statusStrip = new QFrame(client);
    m_statusStrip->setObjectName(QStringLiteral("Panel17"));
    m_statusStrip->setFixedHeight(12);
    m_statusStrip->setFrameShape(QFrame::NoFrame);
    m_statusStrip->setAutoFillBackground(true);
    QPalette strip = m_statusStrip->palette();
    strip.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    m_statusStrip->setPalette(strip);
    auto* stripLayout = new QHBoxLayout(m_statusStrip);
    stripLayout->setContentsMargins(2, 0, 2, 0);
    auto* label7 = new QLabel(QStringLiteral("System Messages"), m_statusStrip);
    label7->setObjectName(QStringLiteral("Label7"));
    label7->setToolTip(QStringLiteral("Program Messages"));
    label7->setFont(appearance::boldFont(QStringLiteral("Arial"), 11));
    label7->setTextFormat(Qt::PlainText);
    // Ignored across, so a long message does not ask a layout for more width.
    label7->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    appearance::setTextColour(label7, Qt::red);
    // Opaque over the strip, and at a fixed place: a new text repaints the
    // line alone.
    label7->setAutoFillBackground(true);
    stripLayout->addWidget(new LabelPlace(label7, {}, m_statusStrip));
    m_state.Label7 = label7;
    column->addWidget(m_statusStrip);

    // The scroll area takes ownership of client, which was made without a parent. Its layout is
    // already filled, so the area sees its real size from the start.
    m_scrollBox->setWidget(client);
    setCentralWidget(m_scrollBox);

    m_commands = new FileListCommands(m_state, m_stamp, m_attributes, this);

    // The button sits on the attributes page, but its click is handled by the error log page, so
    // both must exist here.
    connect(m_attributes->cancelButton(), &QAbstractButton::clicked, m_errorLog,
            dispatch::guarded(m_errorLog, &ErrorLogPage::btnErrorLogCancelClick));

    // The "Help&!" buttons have no handler: each opens its own context.
    const QList<QAbstractButton*> helpButtons{
        m_stamp->btnStampHelp(), m_calendar->btnCalendarHelp(), m_errorLog->btnErrorLogHelp(),
        m_attributes->btnAttributesHelp()};
    for (QAbstractButton* button : helpButtons)
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { dispatch::run([&] { openHelp(help::contextOf(button)); }); });
}

// The menu owns the returned action. A shortcut given here is found by MenuShortcuts only when the
// menu hangs under the menu bar, and only when it is a single key; the pop-up menu is outside that
// search.
QAction* TZelto_F1::addItem(QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void TZelto_F1::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Made before the menus, because each setOnClick() below needs it. Items added later are still
    // found, as a change of a menu makes it gather the keys again.
    m_shortcuts = new MenuShortcuts(this, bar);
    const auto bind = [this](QAction* item, void (TZelto_F1::*handler)()) {
        connect(item, &QAction::triggered, this, dispatch::guarded(this, handler));
    };

    m_file1 = bar->addMenu(QStringLiteral("&File"));
    m_file1->setObjectName(QStringLiteral("File1"));
    bind(addItem(m_file1, "Exit1", QStringLiteral("E&xit")), &TZelto_F1::Exit1Click);
    // Has to exist before the first processSettings(), which binds a reference to it.
    m_history = new DirectoryHistory(m_state, m_file1, m_stamp, m_attributes, this);
    m_shortcuts->setOnClick(m_file1, m_history, &DirectoryHistory::File1Click);

    QMenu* edit3 = bar->addMenu(QStringLiteral("&Edit"));
    edit3->setObjectName(QStringLiteral("Edit3"));
    m_shortcuts->setOnClick(edit3, this, &TZelto_F1::Edit3Click);
    m_mmnSelect = addItem(edit3, "mmnSelect", QStringLiteral("&Select All Files"));
    m_mmnDeselect = addItem(edit3, "mmnDeselect", QStringLiteral("&De-Select All Files"));
    m_mmnRefresh = addItem(edit3, "mmnRefresh", QStringLiteral("&Refresh File Display"));
    connect(m_mmnSelect, &QAction::triggered, m_commands,
            dispatch::guarded(m_commands, &FileListCommands::btnStampSelectClick));
    connect(m_mmnDeselect, &QAction::triggered, m_commands,
            dispatch::guarded(m_commands, &FileListCommands::btnStampDeSelectClick));
    connect(m_mmnRefresh, &QAction::triggered, m_commands,
            dispatch::guarded(m_commands, &FileListCommands::btnStampRefreshClick));

    QMenu* panel5 = bar->addMenu(QStringLiteral("&Panel"));
    panel5->setObjectName(QStringLiteral("Panel5"));
    m_shortcuts->setOnClick(panel5, this, &TZelto_F1::Panel5Click);
    // Indexed by PageIndex, so the items stand in the order of the tabs. Panel5Click() relies on
    // the same match when it disables the item of the page in front.
    m_panelItems = {addItem(panel5, "mmnStamp", QStringLiteral("&Stamp")),
                    addItem(panel5, "mmnCalendar", QStringLiteral("&Calendar")),
                    addItem(panel5, "mmnErrorLog", QStringLiteral("&Error Log")),
                    addItem(panel5, "mmnAttributes", QStringLiteral("&Attributes"))};
    bind(m_panelItems[pgStamp], &TZelto_F1::mmnStampClick);
    bind(m_panelItems[pgCalendar], &TZelto_F1::mmnCalendarClick);
    bind(m_panelItems[pgErrorLog], &TZelto_F1::mmnErrorLogClick);
    bind(m_panelItems[pgAttributes], &TZelto_F1::mmnAttributesClick);

    QMenu* options1 = bar->addMenu(QStringLiteral("&Options"));
    options1->setObjectName(QStringLiteral("Options1"));
    m_shortcuts->setOnClick(options1, this, &TZelto_F1::Options1Click);
    bind(addItem(options1, "mmnHints", QStringLiteral("&Toggle Hints"),
                 QKeySequence(QStringLiteral("Ctrl+T"))),
         &TZelto_F1::btnStampHintClick);
    // A submenu that Options1Click() switches off on the calendar page. Ctrl+S pressed there first
    // runs that handler, which disables this menu; MenuShortcuts then stops at the disabled level,
    // so the key is used up but Slow is not triggered.
    m_mmnSpeed = options1->addMenu(QStringLiteral("&Alter Stamping Speed"));
    m_mmnSpeed->setObjectName(QStringLiteral("mmnSpeed"));
    bind(addItem(m_mmnSpeed, "mmnSlow", QStringLiteral("Slo&w"),
                 QKeySequence(QStringLiteral("Ctrl+S"))),
         &TZelto_F1::mmnSlowClick);
    bind(addItem(m_mmnSpeed, "mmnMedium", QStringLiteral("&Medium"),
                 QKeySequence(QStringLiteral("Ctrl+M"))),
         &TZelto_F1::mmnMediumClick);
    bind(addItem(m_mmnSpeed, "mmnFast", QStringLiteral("&Fast"),
                 QKeySequence(QStringLiteral("Ctrl+F"))),
         &TZelto_F1::mmnFastClick);

    QMenu* help1 = bar->addMenu(QStringLiteral("&Help"));
    help1->setObjectName(QStringLiteral("Help1"));
    // As a menu shortcut, Ctrl+C is taken before the focused control sees it: in a text field of
    // this window it opens the help contents and does not copy.
    bind(addItem(help1, "Contents1", QStringLiteral("&Contents"),
                 QKeySequence(QStringLiteral("Ctrl+C"))),
         &TZelto_F1::Contents1Click);
    help1->addSeparator()->setObjectName(QStringLiteral("N1"));
    bind(addItem(help1, "About2", QStringLiteral("&About...")), &TZelto_F1::About1Click);

    // Not under the menu bar, so it has no OnClick and is prepared through aboutToShow instead.
    // Its parent is the window, so MenuShortcuts counts it as one of the window's menus and holds
    // the shortcuts back while it is open.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    connect(m_popup, &QMenu::aboutToShow, this,
            dispatch::guarded(this, &TZelto_F1::PopupMenu1Popup));
    // In PageIndex order too, for PopupMenu1Popup().
    m_popupItems = {addItem(m_popup, "popStamp", QStringLiteral("Stamp-Panel")),
                    addItem(m_popup, "popCalendar", QStringLiteral("Calendar-Panel")),
                    addItem(m_popup, "popErrorLog", QStringLiteral("Error Log-Panel")),
                    addItem(m_popup, "popAttributes", QStringLiteral("Attributes-Panel"))};
    bind(m_popupItems[pgStamp], &TZelto_F1::popStampClick);
    bind(m_popupItems[pgCalendar], &TZelto_F1::popCalendarClick);
    bind(m_popupItems[pgErrorLog], &TZelto_F1::popErrorLogClick);
    bind(m_popupItems[pgAttributes], &TZelto_F1::popAttributesClick);
    m_popup->addSeparator()->setObjectName(QStringLiteral("N3"));
    bind(addItem(m_popup, "Exit2", QStringLiteral("E&xit")), &TZelto_F1::Exit2Click);
}

void TZelto_F1::About1Click()
{
    // The box belongs to ProgramMain(), which sets this pointer to null before destroying it.
    // exec() returns only when the box is closed.
    if (m_aboutBox)
        m_aboutBox->exec(); // its result is of no use here
}

void TZelto_F1::FormCreate()
{
    m_calendar->SetInitialTexts();
    m_stamp->SetInitialTexts();
    m_state.CancelRequested = 0;
    m_state.Closing = 0;
    // From here on, exceptions reported by the dispatcher come to this window. The handler
    // captures this, so it is valid only as long as the window lives.
    dispatch::setExceptionHandler([this](const std::exception& e) { ExceptionHandler(e); });
}

// Called once by ProgramMain(), after the window is shown and before the main loop starts. The
// order is settings, then a missing table, then opening it. requestClose() returns to this method,
// so the steps below a failed one still run.
void TZelto_F1::FormActivate()
{
    // Lets the window paint before a message box or the wait for the table holds things up.
    QCoreApplication::processEvents();

    if (!processSettings(QStringLiteral("Read"))) {
        msg::beep();
        // Set before requestClose(), so that FormCloseQuery() lets the close through without
        // asking.
        m_state.Closing = 1;
        requestClose();
    }

    // The table's own lookup, which ignores the case of the file name as
    // the table does when it opens, also once a failed step has closed it.
    if (!m_state.wwTable1->FileExists()) {
        msg::beep();
        msg::box(msg::Kind::Warning, QStringLiteral("The Error Log table was\rnot found.\r\r"
                                                    "The table will be created\rfor you."));
        if (!CreateErrorLogTable(*m_state.wwTable1, kTableName)) {
            msg::beep();
            msg::box(
                msg::Kind::Error,
                QStringLiteral("A problem was encountered\rre-creating the Error Log table.\r\r"
                               "The ORVANTA File Utility\rwill have to be closed."));
            m_state.Closing = 1;
            requestClose();
        }
    }

    // Three outcomes are told apart: opened, in use, and everything else. Only TableBusyError sets
    // busy; any other std::exception counts as damage and leads to recreateDamagedTable(), which
    // must not happen to a table another program is using.
    bool opened = true;
    bool busy = false;
    try {
        openTable();
    } catch (const TableBusyError&) {
        busy = true;
    } catch (const std::exception&) {
        opened = false; // the reason is not shown: the warning covers every cause
    }
    if (busy) {
        // In use is not damaged: nothing is moved or lost, and the program
        // closes as when the table cannot be made.
        msg::beep();
        msg::box(msg::Kind::Error,
                 QStringLiteral("The Error Log table is in use\rby another program.\r\rTable: ") +
                     m_state.wwTable1->TableName() +
                     QStringLiteral(".\r\rThe ORVANTA File Utility\rwill have to be closed."));
        m_state.Closing = 1;
        requestClose();
    } else if (!opened) {
        recreateDamagedTable();
    }
}

// Tries at least once, then again after each pause of 50 ms until 5 seconds have passed, so about
// a hundred tries at most. Only a busy table is tried again; any other exception leaves at once.
// When the database opens but the table is busy, the next round calls Open() on the database
// again.
void TZelto_F1::openTable()
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            m_state.Database1->Open();
            m_state.wwTable1->Open();
            return;
        } catch (const TableBusyError&) {
            // A program that is closing anyway does not wait for the table.
            if (waited.elapsed() >= 5000 || msg::isTerminating())
                throw;
        }
        // Paints and timers go on meanwhile; the user's input waits for the
        // table to open.
        eventwait::pause(50);
    }
}

// Shared by start-up and by damage found later. It expects a table that is not open, and it does
// not open the new one itself: the table stays as CreateErrorLogTable() leaves it. When that
// fails, the program closes without a question.
void TZelto_F1::recreateDamagedTable()
{
    msg::beep();
    msg::box(msg::Kind::Warning,
             QStringLiteral("A problem was encountered\ropening the Error Log table.\r\r"
                            "The table is either corrupt,\ror has been modified outside\r"
                            "of the scope of this program\r\rThe table will be re-created\r"
                            "for you."));
    if (!CreateErrorLogTable(*m_state.wwTable1, kTableName)) {
        msg::beep();
        msg::box(msg::Kind::Error,
                 QStringLiteral("A problem was encountered\rre-creating the Error Log table.\r\r"
                                "You will have to re-run the setup\rprogram.\r\r"
                                "The ORVANTA File Utility\rwill have to be closed."));
        m_state.Closing = 1;
        requestClose();
    }
}

void TZelto_F1::tableDamaged()
{
    // Damage a read found while the program runs takes the way it takes at
    // start-up: the file is moved aside and a new table begun.
    if (m_repairing || !m_state.wwTable1->Active())
        return;
    // Guards against a second damageFound delivered while a message box of this repair is open,
    // which would start another repair inside the first. The scope guard below clears the flag on
    // an exception as well.
    m_repairing = true;
    const auto done = qScopeGuard([this] { m_repairing = false; });
    // Closed first, since the file is about to be replaced.
    m_state.wwTable1->Close();
    recreateDamagedTable();
}

// Only ever turns canClose to false, so the caller must pass it in as true. With Closing at 1 the
// program has already decided to end and no question is asked.
void TZelto_F1::FormCloseQuery(bool& canClose)
{
    if (m_state.Closing == 1)
        return;
    msg::beep();
    if (msg::box(msg::Kind::Confirmation, QStringLiteral("Exit ORVANTA?"),
                 msg::Buttons::OkCancel) != msg::Answer::Ok)
        canClose = false;
}

// Neither failure stops the close: each is reported and the program goes on to end. The settings
// are written first, while the controls and the history they are taken from still exist.
void TZelto_F1::FormClose()
{
    if (!processSettings(QStringLiteral("Write"))) {
        msg::beep();
        msg::box(msg::Kind::Warning,
                 QStringLiteral("Problem encountered saving\rdetails of your actions\r"
                                "during the current session.\r\rHistory and/or environment\r"
                                "changes will be abandoned."));
    }
    try {
        // The tables are closed before the database they belong to.
        m_state.Database1->CloseDataSets();
        m_state.Database1->Close();
    } catch (const std::exception&) {
        msg::box(msg::Kind::Error, QStringLiteral("Data-Sets have not been\ropened, or have been\r"
                                                  "prematurely closed."));
    }
}

bool TZelto_F1::processSettings(const QString& mode)
{
    WindowSettings settings(*this, *m_history);
    return ProcessSettings(mode, settings);
}

// The one road out of the program. A refused question leaves everything as it was; otherwise the
// settings are saved and the database closed before the main loop is asked to end, because
// ProgramMain() only destroys the windows after that.
void TZelto_F1::requestClose()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    FormClose();
    msg::requestQuit();
}

void TZelto_F1::Exit1Click()
{
    requestClose();
}

void TZelto_F1::Exit2Click()
{
    requestClose();
}

// Runs before the Edit menu opens. The three commands work on a file list, so they are enabled
// only on the stamp and attributes pages.
void TZelto_F1::Edit3Click()
{
    const int page = m_state.TabbedNotebook1->currentIndex();
    const bool onFileList = page == pgStamp || page == pgAttributes;
    m_mmnSelect->setEnabled(onFileList);
    m_mmnDeselect->setEnabled(onFileList);
    m_mmnRefresh->setEnabled(onFileList);
}

// The page in front cannot be chosen again: with tab 2 current, item 2 is disabled and items 0, 1
// and 3 are enabled.
void TZelto_F1::Panel5Click()
{
    const int page = m_state.TabbedNotebook1->currentIndex();
    for (int i = 0; i < m_panelItems.size(); ++i)
        m_panelItems[i]->setEnabled(i != page);
}

void TZelto_F1::Options1Click()
{
    // The action is the submenu's entry in the Options menu, so disabling it greys the entry and
    // also blocks the shortcuts below it.
    m_mmnSpeed->menuAction()->setEnabled(m_state.TabbedNotebook1->currentIndex() != pgCalendar);
}

void TZelto_F1::PopupMenu1Popup()
{
    const int page = m_state.TabbedNotebook1->currentIndex();
    for (int i = 0; i < m_popupItems.size(); ++i)
        m_popupItems[i]->setEnabled(i != page);
}

void TZelto_F1::showPage(PageIndex page)
{
    m_state.TabbedNotebook1->setCurrentIndex(page);
}

void TZelto_F1::mmnStampClick()
{
    showPage(pgStamp);
}

void TZelto_F1::mmnCalendarClick()
{
    showPage(pgCalendar);
}

void TZelto_F1::mmnErrorLogClick()
{
    showPage(pgErrorLog);
}

void TZelto_F1::mmnAttributesClick()
{
    showPage(pgAttributes);
}

void TZelto_F1::popStampClick()
{
    showPage(pgStamp);
}

void TZelto_F1::popCalendarClick()
{
    showPage(pgCalendar);
}

void TZelto_F1::popErrorLogClick()
{
    showPage(pgErrorLog);
}

void TZelto_F1::popAttributesClick()
{
    showPage(pgAttributes);
}

// Keeps the caption, the scroll bar and the sleeper in step. Change the speed through here: the
// settings are saved from the scroll bar, while the actual pause comes from Sleeper1.
void TZelto_F1::setSpeed(TStampingSpeed speed)
{
    const SpeedLevel& level = speedLevel(speed);
    m_stamp->lblStampingSpeed()->setText(QLatin1String(level.caption));
    m_stamp->ScrollBar1()->setValue(speed);
    m_state.Sleeper1->SetInterval(level.interval);
}

// The menu's way to setSpeed(), refused on the calendar page. The settings call setSpeed()
// directly, so a stored speed is applied whatever page is in front.
void TZelto_F1::speedCommand(TStampingSpeed speed)
{
    // A shortcut reaches the command whatever page is in front.
    if (m_state.TabbedNotebook1->currentIndex() == pgCalendar)
        return;
    setSpeed(speed);
}

void TZelto_F1::mmnSlowClick()
{
    speedCommand(speedSlow);
}

void TZelto_F1::mmnMediumClick()
{
    speedCommand(speedMedium);
}

void TZelto_F1::mmnFastClick()
{
    speedCommand(speedFast);
}

void TZelto_F1::btnStampHintClick()
{
    const QString question =
        m_showHint ? QStringLiteral("Toggle Hints off?") : QStringLiteral("Toggle Hints on?");
    if (msg::box(msg::Kind::Confirmation, question, msg::Buttons::OkCancel) == msg::Answer::Ok)
        SetShowHint(!m_showHint);
}

void TZelto_F1::SetShowHint(bool on)
{
    m_showHint = on;
    // The event filter stops only tips that are about to appear; one already on the screen has to
    // be taken down here.
    if (!on)
        QToolTip::hideText();
}

void TZelto_F1::Contents1Click()
{
    openHelp(100);
}

void TZelto_F1::openHelp(int context)
{
    // Made at the first call for help and kept as the window's child, so later calls reuse the
    // same viewer.
    if (!m_help)
        m_help = new HelpViewer(this);
    m_help->showContext(qApp->property("helpFile").toString(), context);
}

// Returns true when help was opened and the key is used up, false when F1 should go on to the
// control.
bool TZelto_F1::helpKey(QWidget* focused)
{
    // A drop-down list (a box's) stands for its box; an open menu has no
    // help of its own, nor has any other window.
    QWidget* control = focused;
    // Climbs from a pop-up window to the widget it belongs to until it reaches this window. For a
    // focused drop-down list the step goes from the list's window to its box, whose window is this
    // one, and the loop ends. A dialog is no pop-up, so it returns false.
    while (control && control->window() != this) {
        QWidget* popup = control->window();
        if (qobject_cast<QMenu*>(popup) || popup->windowType() != Qt::Popup)
            return false;
        control = popup->parentWidget();
    }
    const int context = help::contextOf(control);
    // Context 0 means that no help is assigned, so no viewer is opened.
    if (context == 0)
        return false;
    openHelp(context);
    return true;
}

void TZelto_F1::Timer1Timer()
{
    m_stamp->Timer1Timer();
}

void TZelto_F1::ExceptionHandler(const std::exception& e)
{
    // The program's own errors carry their text as a QString; any other exception has only what(),
    // read in the local 8-bit encoding.
    const auto* error = dynamic_cast<const Error*>(&e);
    const QString message = error ? error->message() : QString::fromLocal8Bit(e.what());
    msg::beep();
    try {
        // An exception can strike in the middle of changing a record. The unfinished edit or
        // insert is cancelled, so the table is not left in that state for the next command.
        const DataSetState state = m_state.wwTable1->State();
        if (state == DataSetState::Edit || state == DataSetState::Insert) {
            m_state.wwTable1->Cancel();
            msg::box(msg::Kind::Warning,
                     QStringLiteral("Invalid attempt to\rmodify Error Log Table."));
        }
    } catch (...) {
        msg::box(msg::Kind::Error, message + QLatin1Char('.'));
    }
}

void TZelto_F1::closeEvent(QCloseEvent* event)
{
    // The window stays up until the main loop ends; the close operation
    // decides whether that happens.
    event->ignore();
    // Run through the dispatcher, as Qt does not support exceptions leaving an event handler.
    dispatch::run([this] { requestClose(); });
}

// Returning true ends an event here, before the control it was meant for sees it; the remaining
// events go on to the base class.
bool TZelto_F1::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::ContextMenu:
        // The window's pop-up menu opens over every control of the window.
        if (widget && widget->window() == this && !qobject_cast<QMenu*>(widget)) {
            // popup() returns at once, unlike exec(), so the filter does not hold up the event
            // while the menu is open.
            m_popup->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        break;
    case QEvent::ToolTip:
        // Hints off: no control of the window shows its tool tip.
        if (!m_showHint && widget && widget->window() == this)
            return true;
        break;
    case QEvent::KeyPress: {
        // No control of the window takes F1, so it is help wherever it is
        // pressed without Shift, Ctrl or Alt.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (widget && key->key() == Qt::Key_F1 &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Stays false if helpKey() throws, and F1 then passes on to the control.
            bool taken = false;
            dispatch::run([&] { taken = helpKey(widget); });
            return taken;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// When the session manager allows no interaction, the window raises no objection and the session
// goes on ending. Otherwise the question is asked, release() gives the interaction back once it is
// answered, and a refusal cancels the shut-down. The settings are not written here.
void TZelto_F1::commitData(QSessionManager& manager)
{
    // The desktop session is ending: the same question as a close, without
    // the shut-down, which the session's end makes moot.
    if (!manager.allowsInteraction())
        return;
    bool canClose = true;
    dispatch::run([&] { FormCloseQuery(canClose); });
    manager.release();
    if (!canClose)
        manager.cancel();
}
