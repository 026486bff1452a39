/*
 * Builds the Stamp page and runs its stamping. The Stamp button hands a SelectionWalk the file
 * list, the gauge and a callback, and the walk calls back for each selected file with whatever the
 * two fields hold at that moment. The walk lets events through, so the speed bar and Cancel work
 * while it runs: they reach it through the shared MainState, as Sleeper1's interval and the
 * CancelRequested flag. The date and time fields are checked by an event filter when the focus
 * leaves them, and a bad text is replaced by the current date or time before the handler is
 * aborted.
 */
#include "gui/pages/stamppage.h"

#include <utility>

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>

#include "core/fileops/setfilestamp.h"
#include "core/fileops/sleeper.h"
#include "core/platform/clock.h"
#include "core/platform/dispatch.h"
#include "core/platform/messages.h"
#include "core/platform/regional.h"
#include "gui/controls/appearance.h"
#include "gui/controls/directorylistbox.h"
#include "gui/controls/drivecombobox.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/filtercombobox.h"
#include "gui/controls/gauge.h"
#include "gui/controls/labelplace.h"
#include "gui/controls/scrollbar.h"
#include "gui/pages/filtertext.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/pagesupport.h"
#include "gui/pages/selectionwalk.h"

namespace {

using appearance::kMaroon;
using appearance::kNavy;
using appearance::setTextColour;
using pagesupport::setHelp;

const QColor kBlue(0x00, 0x00, 0xff);
/// Height of the page's one-line controls; the page has about 200 pixels.
constexpr int kRowHeight = 20;

/// The speed bar's positions 1 to 3: the caption and the pause after each file.
constexpr struct
{
    // Also measured in buildControls, to reserve the speed label's width.
    const char* caption;
    qint32 interval;
} kSpeeds[] = {{"Slow", 1000}, {"Medium", 500}, {"Fast", 1}};

/// Keeps the field's letters in upper case, typed or written by program.
class UpperCaseValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    // Accepts every text, so no keystroke is refused; the change is made through the input
    // reference, which QLineEdit takes back as its new text. A typed "10:30 pm" becomes "10:30
    // PM", and the case-sensitive AM/PM test in mskInputTimeExit depends on that.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The parent owns the label. Plain text format keeps a caption with angle brackets from being read
// as markup.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption,
                  const QColor& colour = kNavy)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    setTextColour(label, colour);
    return label;
}

// The parent owns the button. The & in a caption marks its Alt key, and these must stay different
// within the page: T, D, R, M, ? and ! are taken.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint, int helpContext)
{
    auto* button = new QPushButton(caption, parent);
    setHelp(button, name, hint, helpContext);
    button->setAutoDefault(false);
    button->setFixedHeight(kRowHeight);
    button->setMinimumWidth(56);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

// An empty hint, as Panel9 passes, leaves the frame without a tool tip.
QFrame* makeFrame(QWidget* parent, const char* name, const QString& hint)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setToolTip(hint);
    return frame;
}

/// The next control of the window's tab order that takes the focus by Tab.
QWidget* nextTabStop(QWidget* from)
{
    // The focus chain is a ring, so coming back to the starting widget means that nothing suitable
    // was found.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        // Hidden and disabled widgets stay in the chain and have to be skipped here. The focus
        // policy is tested by bit, so a StrongFocus control counts as a tab stop too.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            w->window() == from->window())
            return w;
    }
    return nullptr;
}

} // namespace

// The state is kept by reference and must outlive the page.
StampPage::StampPage(MainState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("pgStamp"));
    buildControls();
}

// The fields still exist here: QWidget's destructor deletes the child controls only after this
// body has run.
StampPage::~StampPage()
{
    // Tearing the page down moves the focus too; that is no exit to check.
    m_dateEdit->removeEventFilter(this);
    m_timeEdit->removeEventFilter(this);
}

// Creates the controls, lays them out, chains the tab order and connects the signals last, so no
// handler can run before every member it uses is set.
void StampPage::buildControls()
{
    // Comes first because the children inherit this font, and the speed label's width is measured
    // with it further down.
    setFont(pagesupport::pageFont());

    m_directoryList = new DirectoryListBox(this);
    setHelp(m_directoryList, "DirectoryListBox1", QStringLiteral("Directory selection"), 102);

    m_driveBox = new DriveComboBox(this);
    setHelp(m_driveBox, "DriveComboBox1", QStringLiteral("Drive selection"), 103);

    m_fileList = new FileListBox(this);
    setHelp(m_fileList, "FileListBox1", QStringLiteral("File selection"), 104);

    m_filterBox = new FilterComboBox(this);
    setHelp(m_filterBox, "FilterComboBox1", QStringLiteral("Select type of files to be viewed"),
            105);
    for (QComboBox* box :
         {static_cast<QComboBox*>(m_driveBox), static_cast<QComboBox*>(m_filterBox)}) {
        // Without this a long drive or filter entry would widen its box and squeeze the other
        // columns; now the width asked for rests on four characters and the icon.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(4);
        box->setFixedHeight(kRowHeight);
    }
    m_directoryList->setMinimumSize(60, 60);
    m_fileList->setMinimumSize(60, 60);
    // No label stands by the lists: their hints name them for assistive tools.
    m_directoryList->setAccessibleName(m_directoryList->toolTip());
    m_fileList->setAccessibleName(m_fileList->toolTip());

    // The lists are chained: the drive box is given the directory list, and the directory list the
    // file list. The filter box is tied to the same file list.
    m_driveBox->setDirList(m_directoryList);
    m_directoryList->setFileList(m_fileList);
    m_filterBox->setFilter(kFilterText);
    m_filterBox->setFileList(m_fileList);

    // Speed panel.
    QFrame* panel4 = makeFrame(this, "Panel4", QStringLiteral("Select Stamping speed"));
    QLabel* label15 = makeLabel(panel4, "Label15", QStringLiteral("Stamping Speed: "));
    m_speedLabel = makeLabel(panel4, "lblStampingSpeed", QStringLiteral("Medium"), kMaroon);
    m_speedLabel->setAlignment(Qt::AlignCenter);
    // As wide as its widest caption, so a new caption moves nothing on the page.
    {
        const QFontMetrics metrics(m_speedLabel->font());
        int widest = 0;
        for (const auto& speed : kSpeeds)
            widest = qMax(widest, metrics.horizontalAdvance(QLatin1String(speed.caption)));
        // The margin counts twice, once for each side of the text.
        m_speedLabel->setMinimumWidth(widest + 2 * m_speedLabel->margin());
    }
    m_speedLabel->setToolTip(QStringLiteral("Speed of file stamping"));
    m_scrollBar = new ScrollBar(Qt::Horizontal, panel4);
    setHelp(m_scrollBar, "ScrollBar1", QStringLiteral("Select Stamping speed"), 106);
    // The positions are the numbers ScrollBar1Change casts to TStampingSpeed, so the range has to
    // match speedSlow to speedFast.
    m_scrollBar->setRange(1, 3);
    m_scrollBar->setSingleStep(1);
    // A click in the trough moves one speed, like an arrow; Qt's default page step of 10 would
    // jump straight to an end.
    m_scrollBar->setPageStep(1);
    // Set before valueChanged is connected, so ScrollBar1Change does not run for it and Sleeper1
    // keeps the interval it has. The label is created with "Medium" to agree with position 2.
    m_scrollBar->setValue(2);
    // A scroll bar takes no focus by default; without this neither Tab nor Enter from the filter
    // box would stop at it.
    m_scrollBar->setFocusPolicy(Qt::StrongFocus);
    m_scrollBar->setFixedHeight(13);
    // Labels name their controls for assistive tools; they add no mnemonic.
    label15->setBuddy(m_scrollBar);
    {
        auto* grid = new QGridLayout(panel4);
        grid->setContentsMargins(3, 2, 3, 2);
        grid->setSpacing(1);
        grid->addWidget(label15, 0, 0);
        grid->addWidget(m_speedLabel, 0, 1);
        grid->addWidget(m_scrollBar, 1, 0, 1, 2);
    }

    // Date and time to stamp.
    QFrame* bevel4 = makeFrame(this, "Bevel4", QStringLiteral("Date and Time to be Stamped"));
    QLabel* label1 = makeLabel(bevel4, "Label1", QStringLiteral("Date To Stamp"));
    QLabel* label2 = makeLabel(bevel4, "Label2", QStringLiteral("Time To Stamp"));
    m_dateEdit = new QLineEdit(bevel4);
    setHelp(m_dateEdit, "mskInputDate", QStringLiteral("Date to be Stamped"), 116);
    m_timeEdit = new QLineEdit(bevel4);
    setHelp(m_timeEdit, "mskInputTime", QStringLiteral("Time to be Stamped"), 117);
    for (QLineEdit* edit : {m_dateEdit, m_timeEdit}) {
        // Each field gets a validator of its own, owned by that field.
        edit->setValidator(new UpperCaseValidator(edit));
        edit->setMaxLength(32767);
        // Sends the field's key presses and focus changes through eventFilter, which moves on at
        // Enter and starts the exit checks.
        edit->installEventFilter(this);
        edit->setFixedHeight(kRowHeight - 1);
        edit->setMinimumWidth(60);
    }
    label1->setBuddy(m_dateEdit);
    label2->setBuddy(m_timeEdit);
    {
        auto* grid = new QGridLayout(bevel4);
        grid->setContentsMargins(3, 2, 3, 2);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(1);
        grid->addWidget(label1, 0, 0);
        grid->addWidget(m_dateEdit, 0, 1);
        grid->addWidget(label2, 1, 0);
        grid->addWidget(m_timeEdit, 1, 1);
    }

    // Buttons.
    m_select = makeButton(this, "btnStampSelect", QStringLiteral("Selec&t"),
                          QStringLiteral("Select all files"), 112);
    m_deSelect = makeButton(this, "btnStampDeSelect", QStringLiteral("&de-select"),
                            QStringLiteral("De-select all files"), 113);
    m_refresh = makeButton(this, "btnStampRefresh", QStringLiteral("&Refresh"),
                           QStringLiteral("Update file list"), 114);
    m_stamp = makeButton(this, "btnStampStamp", QStringLiteral("Sta&mp"),
                         QStringLiteral("Stamp selected files"), 107);
    m_cancel = makeButton(this, "btnStampCancel", QStringLiteral("Cancel&?"),
                          QStringLiteral("Cancel Stamping"), 108);
    m_help = makeButton(this, "btnStampHelp", QStringLiteral("Help&!"),
                        QStringLiteral("Overview of Stamp-Panel"), 101);
    // The same small pictures as the Attributes page's buttons; the style
    // greys them while a button is disabled.
    const std::pair<QAbstractButton*, QStyle::StandardPixmap> glyphs[] = {
        {m_select, QStyle::SP_DialogYesButton},    {m_deSelect, QStyle::SP_DialogNoButton},
        {m_refresh, QStyle::SP_BrowserReload},     {m_stamp, QStyle::SP_DialogApplyButton},
        {m_cancel, QStyle::SP_DialogCancelButton}, {m_help, QStyle::SP_DialogHelpButton}};
    for (const auto& [button, glyph] : glyphs) {
        button->setIcon(style()->standardIcon(glyph));
        button->setIconSize(QSize(12, 12));
    }

    // Progress and clock.
    QFrame* panel9 = makeFrame(this, "Panel9", QString());
    m_gauge = new Gauge(panel9);
    m_gauge->setObjectName(QStringLiteral("ggeGauge1"));
    m_gauge->setToolTip(QStringLiteral("Percentage Stamped"));
    m_gauge->setForeColor(kBlue);
    m_gauge->setFixedHeight(kRowHeight - 4);
    {
        auto* box = new QHBoxLayout(panel9);
        box->setContentsMargins(2, 2, 2, 2);
        box->addWidget(m_gauge);
    }
    QFrame* bevel5 = makeFrame(this, "Bevel5", QStringLiteral("Display of current Date and Time"));
    m_timerDate = makeLabel(bevel5, "lblTimerDate", QString());
    m_timerDate->setToolTip(QStringLiteral("Current Date"));
    m_timerDate->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_timerTime = makeLabel(bevel5, "lblTimerTime", QString());
    m_timerTime->setToolTip(QStringLiteral("Current Time"));
    m_timerTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        auto* box = new QHBoxLayout(bevel5);
        box->setContentsMargins(3, 1, 3, 1);
        // The clock's texts change every second; their places stay.
        box->addWidget(
            new LabelPlace(m_timerDate, regional::formatDate(QDate(2000, 12, 28)), bevel5), 1);
        // The sample has two digits in each part under either clock, since 22 hours reads as 10 PM
        // in 12-hour form.
        box->addWidget(new LabelPlace(m_timerTime, regional::formatTime(QTime(22, 58, 58)), bevel5),
                       1);
    }

    // Layout: drive and directory, filter and files, the fields below them;
    // at the right the buttons, speed, gauge and clock.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    grid->addWidget(m_driveBox, 0, 0);
    grid->addWidget(m_directoryList, 1, 0);
    grid->addWidget(m_filterBox, 0, 1);
    grid->addWidget(m_fileList, 1, 1);
    grid->addWidget(bevel4, 2, 0, 1, 2);
    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    // Filled row by row in pairs: Stamp has index 3, so it lands in row 3 / 2 = 1 and column 3 % 2
    // = 1, to the right of Refresh.
    QAbstractButton* const order[] = {m_select, m_deSelect, m_refresh, m_stamp, m_cancel, m_help};
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(order[i], i / 2, i % 2);
    right->addLayout(buttons);
    right->addWidget(panel4);
    right->addWidget(panel9);
    right->addStretch(1);
    right->addWidget(bevel5);
    grid->addLayout(right, 0, 2, 3, 1);
    // Spare height goes to the row of the two lists; the fields and the drive and filter boxes
    // keep theirs.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 5);
    grid->setColumnStretch(2, 5);

    // Each call places its second control right after its first, so the calls must run in chain
    // order. Enter in a field follows the same chain through nextTabStop: from the date to the
    // time, then to Select.
    QWidget::setTabOrder(m_directoryList, m_driveBox);
    QWidget::setTabOrder(m_driveBox, m_fileList);
    QWidget::setTabOrder(m_fileList, m_filterBox);
    QWidget::setTabOrder(m_filterBox, m_scrollBar);
    QWidget::setTabOrder(m_scrollBar, m_dateEdit);
    QWidget::setTabOrder(m_dateEdit, m_timeEdit);
    QWidget::setTabOrder(m_timeEdit, m_select);
    QWidget::setTabOrder(m_select, m_deSelect);
    QWidget::setTabOrder(m_deSelect, m_refresh);
    QWidget::setTabOrder(m_refresh, m_stamp);
    QWidget::setTabOrder(m_stamp, m_cancel);
    QWidget::setTabOrder(m_cancel, m_help);

    // Handlers are connected through dispatch::guarded because a walk can end in msg::silentAbort
    // rather than by a plain return. Select, De-select, Refresh and Help get no handler here; the
    // class offers them through its accessors.
    connect(m_stamp, &QAbstractButton::clicked, this,
            dispatch::guarded(this, &StampPage::btnStampStampClick));
    connect(m_cancel, &QAbstractButton::clicked, this,
            dispatch::guarded(this, &StampPage::btnStampCancelClick));
    connect(m_scrollBar, &QScrollBar::valueChanged, this,
            dispatch::guarded(this, &StampPage::ScrollBar1Change));
    // Esc clicks Cancel while this page is in front (a hidden page's
    // shortcut does not fire).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The key works whichever control of the window has the focus.
    escape->setContext(Qt::WindowShortcut);
    // Going through click() rather than the handler means that Esc does nothing while the Cancel
    // button is disabled.
    connect(escape, &QShortcut::activated, m_cancel, &QAbstractButton::click);
}

// The clock is read once for both fields. Two readings around midnight could pair the old date
// with a time from the new day.
void StampPage::SetInitialTexts()
{
    const QDateTime now = clk::now();
    m_dateEdit->setText(regional::formatDate(now.date()));
    m_timeEdit->setText(regional::formatTime(now.time()));
}

// Writes only the labels, so the running clock never disturbs what the user has typed in the
// fields to be stamped.
void StampPage::Timer1Timer()
{
    m_timerDate->setText(regional::formatDate(clk::now().date()));
    m_timerTime->setText(regional::formatTime(clk::now().time()));
}

// Takes effect during a walk as well, since the walk lets events through and pauses on this same
// Sleeper1.
void StampPage::ScrollBar1Change()
{
    const int position = m_scrollBar->value();
    // Checked before the cast, so speedLevel is asked only for positions between speedSlow and
    // speedFast.
    if (position < speedSlow || position > speedFast)
        return;
    const SpeedLevel& level = speedLevel(TStampingSpeed(position));
    m_speedLabel->setText(QLatin1String(level.caption));
    m_state.Sleeper1->SetInterval(level.interval);
}

// Only raises the flag; nothing is interrupted here. SelectionWalk::run looks at it before each
// entry of its second pass, so a file already in hand is finished first, then the flag is cleared,
// the list re-read and the walk aborted.
void StampPage::btnStampCancelClick()
{
    m_state.CancelRequested = 1;
}

// Runs after the focus has already moved, so it does not hold the user in the field; it makes sure
// that no unreadable date stays behind.
void StampPage::mskInputDateExit()
{
    if (regional::readDate(m_dateEdit->text()))
        return;
    msg::beep();
    msg::box(msg::Kind::Warning, QStringLiteral("Invalid Date."));
    // Has to come before silentAbort, which ends the handler.
    m_dateEdit->setText(regional::formatDate(clk::now().date()));
    msg::silentAbort();
}

// Makes two checks in turn: the text must read as a time and, under a 12-hour clock, must also end
// in AM or PM. There a text such as 10:30:00 is refused even if readTime takes it, because it does
// not say which half of the day is meant.
void StampPage::mskInputTimeExit()
{
    const QString text = m_timeEdit->text();
    if (!regional::readTime(text)) {
        msg::beep();
        msg::box(msg::Kind::Warning, QStringLiteral("Invalid Time."));
        m_timeEdit->setText(regional::formatTime(clk::now().time()));
        // The code below counts on this not returning; otherwise a text already refused could go
        // on to the AM/PM check and bring up a second box.
        msg::silentAbort();
    }
    // Under a 24-hour clock the field's own texts carry no designator.
    if (regional::settings().twentyFourHour || text.endsWith(QLatin1String("AM")) ||
        text.endsWith(QLatin1String("PM")))
        return;
    msg::beep();
    msg::box(msg::Kind::Warning,
             QStringLiteral("Please enter Time\ras follows:\r\r\"HH:MM:SS [AM|PM]\"."));
    m_timeEdit->setText(regional::formatTime(clk::now().time()));
    msg::silentAbort();
}

// Receives the events of both fields before they do. Enter is swallowed; everything else, FocusOut
// included, is passed on after the check so that the field still does its own work.
bool StampPage::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || (edit != m_dateEdit && edit != m_timeEdit))
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter goes on to the next field; the field itself never sees it.
            if (QWidget* next = nextTabStop(edit))
                next->setFocus(Qt::TabFocusReason);
            // Swallowed even when there is no next stop, in which case the focus stays where it
            // is.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of the window leaves the field: a
        // box or another window taking the focus does not, so the check's
        // own box cannot set off another check; nor does Alt alone putting
        // the menu bar in keyboard mode.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason && m_checking == nullptr) {
            // Set before the check because its message box handles events while it is open, and
            // the focus changes that causes come back into this filter. One marker serves both
            // fields, so a check of one also holds off a check of the other.
            m_checking = edit;
            dispatch::run([this, edit] {
                if (edit == m_dateEdit)
                    mskInputDateExit();
                else
                    mskInputTimeExit();
            });
            // Reached after a failed check only because dispatch::run returns here in spite of the
            // silentAbort inside it. If the marker stayed set, no later exit would be checked.
            m_checking = nullptr;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Supplies the page's texts and its change; counting, gauge, pauses, error log and cancelling are
// the walk's work.
void StampPage::btnStampStampClick()
{
    // Holds only fixed texts in the member order of SelectionWalk, so one copy serves every click.
    // With 5 files selected, the second success reads "2 OF 5; successfully stamped: A.TXT ~". The
    // final false leaves the gauge and the error log's pending row untouched when the list is
    // empty or nothing is selected, because the final steps begin only after those checks.
    static const SelectionWalk walk{
        QStringLiteral("Last file stamping attempt failed ~"),
        QStringLiteral("; successfully stamped: "),
        QStringLiteral("StampPanel"),
        QStringLiteral("Failed to update Error Log\rtable.\r\rFile: "),
        QStringLiteral("Files successfully stamped: "),
        /*finalStepsCoverChecks=*/false,
    };
    // The date and time are read for every file: the user may change them
    // during a pause.
    walk.run(m_state, *m_fileList, *m_gauge, [this](const QByteArray& path) {
        // False makes the walk beep, show the file as unable to open and record it in the error
        // log; the walk then goes on unless logging fails too and the user answers Cancel.
        return SetFileStamp(path, m_dateEdit->text(), m_timeEdit->text());
    });
}
