/*
 * Shows the error log table in a grid with bound fields, lets the user choose new attributes for
 * the files listed there, and applies them or empties the table. The controls reach the table
 * through one DataSource, while the click handlers write to the same table directly.
 * btnErrorLogSetClick walks the rows in one long call that processes events between them, so other
 * handlers can run in the middle of it. The cancel handler just sets a flag in the shared state,
 * which that loop polls, and the run tracks its row by key because the table's current row may
 * move meanwhile.
 */
#include "gui/pages/errorlogpage.h"

#include <optional>

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include "core/errorlog/errorlogtable.h"
#include "core/fileops/sleeper.h"
#include "core/platform/dispatch.h"
#include "core/platform/dosfiles.h"
#include "core/platform/messages.h"
#include "gui/controls/appearance.h"
#include "gui/controls/datasource.h"
#include "gui/controls/dbcheckbox.h"
#include "gui/controls/dbedit.h"
#include "gui/controls/dbgrid.h"
#include "gui/controls/dbnavigator.h"
#include "gui/controls/gauge.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/pagesupport.h"

using appearance::kMaroon;
using appearance::kNavy;
using appearance::setTextColour;

// The state's table pointer has to be set before the page is built: the data source takes it
// during construction, and the table's signals are connected there once.
ErrorLogPage::ErrorLogPage(MainState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("pgErrorLog"));
    buildControls();
}

ErrorLogPage::~ErrorLogPage() = default;

void ErrorLogPage::buildControls()
{
    setFont(pagesupport::pageFont());

    // Positions are fixed pixel rectangles within the parent, so a control that grows or moves
    // needs its neighbours adjusted by hand.
    const auto label = [this](QWidget* parent, const char* name, const QString& text, QRect r) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(r);
        setTextColour(l, kNavy);
        return l;
    };
    // The topic number is stored as a dynamic property, so whatever reads it has to use exactly
    // this name.
    const auto help = [](QWidget* w, int context) { w->setProperty("helpContext", context); };

    m_wwDataSource1 = new DataSource(m_state.wwTable1, this);
    m_wwDataSource1->setObjectName(QStringLiteral("wwDataSource1"));

    m_dbNavigator1 = new DbNavigator(this);
    m_dbNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    m_dbNavigator1->setGeometry(4, 3, 161, 22);
    help(m_dbNavigator1, 132);

    m_label9 = label(this, "Label9", QStringLiteral("Entries:"), QRect(172, 7, 44, 14));
    m_label10 = label(this, "Label10", QStringLiteral("0"), QRect(212, 7, 46, 14));
    m_label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_wwDbGrid1 = new DbGrid(this);
    m_wwDbGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    m_wwDbGrid1->setGeometry(4, 28, 254, 112);
    m_wwDbGrid1->setToolTip(QStringLiteral("List of files not stamped or set"));
    help(m_wwDbGrid1, 133);

    m_panel12 = new QFrame(this);
    m_panel12->setObjectName(QStringLiteral("Panel12"));
    m_panel12->setFrameShape(QFrame::Panel);
    m_panel12->setFrameShadow(QFrame::Raised);
    m_panel12->setGeometry(4, 142, 254, 35);
    m_panel12->setToolTip(QStringLiteral("View or change attributes"));
    help(m_panel12, 137);

    // Builds one column of the panel, a caption with its bound box centred below. The caption is
    // handed out through labelOut because the focus handlers recolour it later.
    const auto attributeBox = [&](const char* name, const char* field, int column,
                                  const char* labelName, const QString& caption,
                                  QLabel*& labelOut) {
        // Each column starts where the one before it ends, 48 + 46 = 94 for instance, so changing
        // a width means shifting every later left edge.
        static const int left[] = {2, 48, 94, 154, 204};
        static const int width[] = {46, 46, 60, 50, 48};
        const int x = left[column];
        labelOut = label(m_panel12, labelName, caption, QRect(x, 2, width[column], 14));
        labelOut->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        auto* box = new DbCheckBox(m_panel12);
        box->setObjectName(QLatin1String(name));
        // The width left over by the 16-pixel box is split evenly: column 2 starts at 94 and is 60
        // wide, so its box stands at 94 + 22 = 116.
        box->setGeometry(x + (width[column] - 16) / 2, 17, 16, 16);
        box->setToolTip(QStringLiteral("View or change selected file(s) attribute(s)"));
        box->setDataSource(m_wwDataSource1);
        box->setDataField(QLatin1String(field));
        // The label names the box for assistive tools; it adds no mnemonic.
        labelOut->setBuddy(box);
        return box;
    };
    m_dbCheckBox1 =
        attributeBox("DBCheckBox1", "FTSystem", 0, "Label3", QStringLiteral("System"), m_label3);
    m_dbCheckBox2 =
        attributeBox("DBCheckBox2", "FTHidden", 1, "Label14", QStringLiteral("Hidden"), m_label14);
    m_dbCheckBox3 = attributeBox("DBCheckBox3", "FTReadOnly", 2, "Label16",
                                 QStringLiteral("Read-Only"), m_label16);
    m_dbCheckBox4 = attributeBox("DBCheckBox4", "FTArchive", 3, "Label19",
                                 QStringLiteral("Archive"), m_label19);
    m_dbCheckBox7 =
        attributeBox("DBCheckBox7", "FTNormal", 4, "Label17", QStringLiteral("Normal"), m_label17);

    m_ggeGauge2 = new Gauge(this);
    m_ggeGauge2->setObjectName(QStringLiteral("ggeGauge2"));
    m_ggeGauge2->setGeometry(4, 180, 254, 17);
    m_ggeGauge2->setToolTip(QStringLiteral("Percentage set"));
    m_ggeGauge2->setForeColor(Qt::blue);

    m_panel13 = new QFrame(this);
    m_panel13->setObjectName(QStringLiteral("Panel13"));
    m_panel13->setFrameShape(QFrame::Panel);
    m_panel13->setFrameShadow(QFrame::Raised);
    m_panel13->setGeometry(262, 3, 94, 131);
    m_panel13->setToolTip(QStringLiteral("View Date and Time of error"));

    m_label21 = label(m_panel13, "Label21", QStringLiteral("Date of Error"), QRect(4, 2, 86, 14));
    m_dbEdit1 = new DbEdit(m_panel13);
    m_dbEdit1->setObjectName(QStringLiteral("DBEdit1"));
    m_dbEdit1->setGeometry(4, 16, 86, 19);
    m_dbEdit1->setToolTip(QStringLiteral("Date of selected files failure"));
    m_dbEdit1->setDataSource(m_wwDataSource1);
    m_dbEdit1->setDataField(QStringLiteral("DATE"));
    help(m_dbEdit1, 134);
    m_label21->setBuddy(m_dbEdit1);

    m_label22 = label(m_panel13, "Label22", QStringLiteral("Time of Error"), QRect(4, 37, 86, 14));
    m_dbEdit2 = new DbEdit(m_panel13);
    m_dbEdit2->setObjectName(QStringLiteral("DBEdit2"));
    m_dbEdit2->setGeometry(4, 51, 86, 19);
    m_dbEdit2->setToolTip(QStringLiteral("Time of selected files failure"));
    m_dbEdit2->setDataSource(m_wwDataSource1);
    m_dbEdit2->setDataField(QStringLiteral("TIME"));
    help(m_dbEdit2, 135);
    m_label22->setBuddy(m_dbEdit2);

    m_groupBox1 = new QGroupBox(QStringLiteral("Error Source"), m_panel13);
    m_groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_groupBox1->setGeometry(3, 73, 88, 55);
    setTextColour(m_groupBox1, kNavy);
    help(m_groupBox1, 136);
    const auto sourceBox = [&](const char* name, const QString& caption, const char* field,
                               const char* hint, int y) {
        auto* box = new DbCheckBox(m_groupBox1);
        box->setObjectName(QLatin1String(name));
        box->setText(caption);
        box->setGeometry(6, y, 78, 16);
        // These two boxes report where the row's error came from; unlike the attribute boxes they
        // are not for changing the row.
        box->setReadOnly(true);
        box->setToolTip(QLatin1String(hint));
        setTextColour(box, kMaroon);
        box->setDataSource(m_wwDataSource1);
        box->setDataField(QLatin1String(field));
        return box;
    };
    m_dbCheckBox5 = sourceBox("DBCheckBox5", QStringLiteral("Stamp"), "Date Time Error",
                              "Error originated from Stamp-Panel", 17);
    m_dbCheckBox6 = sourceBox("DBCheckBox6", QStringLiteral("Attribute"), "Attribute Error",
                              "Error originated from Attributes-Panel", 35);

    const auto button = [&](const char* name, const QString& caption, const char* hint, int context,
                            QRect r) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        b->setToolTip(QLatin1String(hint));
        b->setAutoDefault(false);
        help(b, context);
        return b;
    };
    m_btnErrorLogSet = button("btnErrorLogSet", QStringLiteral("Appl&y"), "Set new attributes", 138,
                              QRect(262, 137, 46, 28));
    m_btnErrorLogCancel = button("btnErrorLogCancel", QStringLiteral("Cancel&?"),
                                 "Cancel setting attributes", 108, QRect(310, 137, 46, 28));
    m_btnErrorLogEmpty = button("btnErrorLogEmpty", QStringLiteral("E&mpty"),
                                "Empy the Error Log table", 139, QRect(262, 168, 46, 28));
    m_btnErrorLogHelp = button("btnErrorLogHelp", QStringLiteral("Help&!"),
                               "Overview of Error Log-Panel", 131, QRect(310, 168, 46, 28));

    m_dbNavigator1->setDataSource(m_wwDataSource1);
    m_wwDbGrid1->setDataSource(m_wwDataSource1);

    // Handlers.
    if (ErrorLogTable* t = m_state.wwTable1) {
        // Both signals lead to the same handler, so the entry count is refreshed after a deletion
        // as well.
        connect(t, &ErrorLogTable::CalcFields, this,
                dispatch::guarded(this, &ErrorLogPage::wwTable1CalcFields));
        connect(t, &ErrorLogTable::AfterDelete, this,
                dispatch::guarded(this, &ErrorLogPage::wwTable1CalcFields));
    }
    // The four attribute boxes share one handler and pass themselves along; Normal has its own,
    // because it clears the other four.
    for (DbCheckBox* box : {m_dbCheckBox1, m_dbCheckBox2, m_dbCheckBox3, m_dbCheckBox4}) {
        connect(box, &DbCheckBox::Click, this,
                [this, box] { dispatch::run([&] { DBCheckBox1Click(box); }); });
    }
    connect(m_dbCheckBox7, &DbCheckBox::Click, this,
            dispatch::guarded(this, &ErrorLogPage::DBCheckBox7Click));
    connect(m_btnErrorLogSet, &QPushButton::clicked, this,
            [this] { dispatch::run([this] { btnErrorLogSetClick(); }); });
    connect(m_btnErrorLogCancel, &QPushButton::clicked, this,
            [this] { dispatch::run([this] { btnErrorLogCancelClick(); }); });
    connect(m_btnErrorLogEmpty, &QPushButton::clicked, this,
            [this] { dispatch::run([this] { btnErrorLogEmptyClick(); }); });
    // These seven have a separate caption whose colour follows the focus. A control added here
    // also needs an entry in the table in eventFilter, or its focus events pass without effect.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_dbEdit1, m_dbEdit2, m_dbCheckBox1, m_dbCheckBox2,
                                         m_dbCheckBox3, m_dbCheckBox4, m_dbCheckBox7})
        w->installEventFilter(this);

    // Tab order; the grid is no tab stop.
    QWidget* const order[] = {
        m_dbNavigator1,   m_dbEdit1,           m_dbEdit2,          m_dbCheckBox5,    m_dbCheckBox6,
        m_dbCheckBox1,    m_dbCheckBox2,       m_dbCheckBox3,      m_dbCheckBox4,    m_dbCheckBox7,
        m_btnErrorLogSet, m_btnErrorLogCancel, m_btnErrorLogEmpty, m_btnErrorLogHelp};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Turns focus events of the watched controls into calls of their Enter and Exit handlers. The
// event is only observed and goes on to the base class in every case, so the control still does
// its own focus work.
bool ErrorLogPage::eventFilter(QObject* watched, QEvent* event)
{
    // All events of the watched controls come through here, so the type is tested before the table
    // is built.
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut)
        return QWidget::eventFilter(watched, event);
    using Handler = void (ErrorLogPage::*)();
    struct Entry
    {
        QObject* control;
        Handler enter;
        Handler exit;
    };
    const Entry entries[] = {
        {m_dbEdit1, &ErrorLogPage::DBEdit1Enter, &ErrorLogPage::DBEdit1Exit},
        {m_dbEdit2, &ErrorLogPage::DBEdit2Enter, &ErrorLogPage::DBEdit2Exit},
        {m_dbCheckBox1, &ErrorLogPage::DBCheckBox1Enter, &ErrorLogPage::DBCheckBox1Exit},
        {m_dbCheckBox2, &ErrorLogPage::DBCheckBox2Enter, &ErrorLogPage::DBCheckBox2Exit},
        {m_dbCheckBox3, &ErrorLogPage::DBCheckBox3Enter, &ErrorLogPage::DBCheckBox3Exit},
        {m_dbCheckBox4, &ErrorLogPage::DBCheckBox4Enter, &ErrorLogPage::DBCheckBox4Exit},
        {m_dbCheckBox7, &ErrorLogPage::DBCheckBox7Enter, &ErrorLogPage::DBCheckBox7Exit},
    };
    for (const Entry& e : entries) {
        if (e.control == watched) {
            const Handler h = type == QEvent::FocusIn ? e.enter : e.exit;
            dispatch::run([&] { (this->*h)(); });
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Navy is also the colour the captions are built with, so losing the focus restores the starting
// look.
void ErrorLogPage::setCaptionColour(QLabel* label, bool focused)
{
    setTextColour(label, focused ? kMaroon : kNavy);
}

// The Enter and Exit pairs from here on differ only in the caption they recolour. The numbers of
// boxes and labels do not run in parallel: box 4 belongs to label 19 and box 7 to label 17.
void ErrorLogPage::DBEdit1Enter()
{
    setCaptionColour(m_label21, true);
}
void ErrorLogPage::DBEdit1Exit()
{
    setCaptionColour(m_label21, false);
}
void ErrorLogPage::DBEdit2Enter()
{
    setCaptionColour(m_label22, true);
}
void ErrorLogPage::DBEdit2Exit()
{
    setCaptionColour(m_label22, false);
}
void ErrorLogPage::DBCheckBox1Enter()
{
    setCaptionColour(m_label3, true);
}
void ErrorLogPage::DBCheckBox1Exit()
{
    setCaptionColour(m_label3, false);
}
void ErrorLogPage::DBCheckBox2Enter()
{
    setCaptionColour(m_label14, true);
}
void ErrorLogPage::DBCheckBox2Exit()
{
    setCaptionColour(m_label14, false);
}
void ErrorLogPage::DBCheckBox3Enter()
{
    setCaptionColour(m_label16, true);
}
void ErrorLogPage::DBCheckBox3Exit()
{
    setCaptionColour(m_label16, false);
}
void ErrorLogPage::DBCheckBox4Enter()
{
    setCaptionColour(m_label19, true);
}
void ErrorLogPage::DBCheckBox4Exit()
{
    setCaptionColour(m_label19, false);
}
void ErrorLogPage::DBCheckBox7Enter()
{
    setCaptionColour(m_label17, true);
}
void ErrorLogPage::DBCheckBox7Exit()
{
    setCaptionColour(m_label17, false);
}

// Stops nothing by itself: the loop in btnErrorLogSetClick tests the flag at the start of each
// turn, so the row in hand is finished first.
void ErrorLogPage::btnErrorLogCancelClick()
{
    m_state.CancelRequested = 1;
}

// A failed count is shown as the word Error in place of the number and is not passed on to the
// caller.
void ErrorLogPage::wwTable1CalcFields()
{
    try {
        const qint32 n = m_state.wwTable1->RecordCount();
        m_label10->setText(n == 0 ? QStringLiteral("0") : QString::number(n));
    } catch (...) {
        m_label10->setText(QStringLiteral("Error"));
    }
}

// Each of these four attributes excludes Normal, but they do not exclude one another. An unchecked
// box returns at once, so the clearing done by DBCheckBox7Click cannot bounce back through this
// handler.
void ErrorLogPage::DBCheckBox1Click(DbCheckBox* sender)
{
    if (!sender->Checked())
        return;
    ErrorLogTable* t = m_state.wwTable1;
    try {
        // The row is put into edit state before the field is written. The change is not posted in
        // this handler.
        t->Edit();
        t->setFieldAsBoolean(QStringLiteral("ftNormal"), false);
        m_dbCheckBox7->SetChecked(false);
    } catch (...) {
        try {
            // Gives up the half-made change. If that fails too, a beep is the only sign and the
            // exception ends here.
            t->Cancel();
        } catch (...) {
            msg::beep();
        }
    }
}

// Checking Normal clears the other four, both in the row and on screen. Unchecking it changes
// nothing else, so all five boxes may be clear at once.
void ErrorLogPage::DBCheckBox7Click()
{
    if (!m_dbCheckBox7->Checked())
        return;
    ErrorLogTable* t = m_state.wwTable1;
    try {
        t->Edit();
        // All four fields are written before the first box is changed, so a failing field write
        // leaves the boxes alone and goes straight to Cancel.
        t->setFieldAsBoolean(QStringLiteral("ftSystem"), false);
        t->setFieldAsBoolean(QStringLiteral("ftHidden"), false);
        t->setFieldAsBoolean(QStringLiteral("ftReadOnly"), false);
        t->setFieldAsBoolean(QStringLiteral("ftArchive"), false);
        m_dbCheckBox1->SetChecked(false);
        m_dbCheckBox2->SetChecked(false);
        m_dbCheckBox3->SetChecked(false);
        m_dbCheckBox4->SetChecked(false);
    } catch (...) {
        try {
            t->Cancel();
        } catch (...) {
            msg::beep();
        }
    }
}

namespace {

/// Makes the run's own row the table's current row again after anything
/// that may have moved it (other handlers run while messages are processed).
/// A row removed meanwhile gives way to the next one in key order; false
/// when none is left.
bool seatRun(ErrorLogTable& t, std::optional<ErrorLogKey>& row)
{
    // Each turn either finds the row or moves on to a later key, so the loop ends even when
    // several rows in succession are gone.
    while (row) {
        // The current key is compared first, which spares a Locate when the table already stands
        // on the row.
        if (t.currentKey() == row || t.Locate(*row))
            return true;
        // With keys A, B and C and B deleted, this yields C. It is just a key at this point, so
        // the next turn has to make it the current row.
        const QList<ErrorLogRow> next = t.rowsAfter(row, 1);
        if (next.isEmpty())
            row.reset();
        else
            row = next.first().key;
    }
    return false;
}

} // namespace

// Applies the attributes stored in each row to the file the row names, marks the rows that
// succeeded and closes with a summary. A file that cannot be set ends the run only if the user
// declines to go on, while a failure to mark a row ends it at once. rowCounter drives the gauge
// over all rows handled; setCounter counts successes alone.
void ErrorLogPage::btnErrorLogSetClick()
{
    ErrorLogTable& t = *m_state.wwTable1;
    const qint32 n = t.RecordCount();
    if (n == 0) {
        msg::beep();
        msg::box(msg::Kind::Information, QStringLiteral("Error Log table\ris empty.\r\rTable: ") +
                                             t.TableName() + QStringLiteral("."));
        msg::silentAbort();
    }

    // From here on the gauge is cleared on every way out, by a break or by an exception.
    const auto resetGauge = qScopeGuard([this] {
        m_ggeGauge2->setMaxValue(0);
        m_ggeGauge2->setProgress(0);
    });

    // The count is taken once, so the gauge's range and the total in the messages keep the
    // starting number even if rows come or go during the run.
    m_ggeGauge2->setMaxValue(n);
    // The run starts at the first row wherever the user left the grid, so the key has to be read
    // after this call.
    t.First();
    qint32 rowCounter = 0;
    qint32 setCounter = 0;
    // The run keeps its own place by key, so a move of the current row while
    // messages are processed never makes it work on another row.
    std::optional<ErrorLogKey> row = t.Eof() ? std::nullopt : t.currentKey();
    const QString total = QString::number(n);
    while (row) {
        // Lets repaints and the cancel click through. Handlers that run here may move or delete
        // rows, which is why the fields are read only after seatRun has put the run's row back.
        QCoreApplication::processEvents();
        m_ggeGauge2->setProgress(rowCounter + 1);
        if (m_state.CancelRequested == 1) {
            // The flag is cleared as it is used up; left at 1, it would end the next run on its
            // first row.
            m_state.CancelRequested = 0;
            break;
        }
        if (!seatRun(t, row))
            break;
        // The flags are added onto attrNormal, so a row with System and Archive gives attrNormal |
        // attrSystem | attrArchive. The field ftNormal is not read: when the other four are clear,
        // attrNormal alone remains.
        quint16 attr = dosfiles::attrNormal;
        if (t.fieldAsBoolean(QStringLiteral("ftSystem")))
            attr |= dosfiles::attrSystem;
        if (t.fieldAsBoolean(QStringLiteral("ftHidden")))
            attr |= dosfiles::attrHidden;
        if (t.fieldAsBoolean(QStringLiteral("ftReadOnly")))
            attr |= dosfiles::attrReadOnly;
        if (t.fieldAsBoolean(QStringLiteral("ftArchive")))
            attr |= dosfiles::attrArchive;
        // The stored bytes go to the file call as they are; the upper-case form is for the
        // messages alone.
        const QByteArray path = t.fieldAsBytes(QStringLiteral("File Name"));
        const QString shown = pagesupport::upperName(path);

        if (dosfiles::FileSetAttr(path, attr) != 0) {
            msg::beep();
            // The number is one more than the successes so far, not the row's position. With one
            // of 5 files set, a failure reads 2 OF 5, and if the next file succeeds, its message
            // reads 2 OF 5 as well.
            m_state.Label7->setText(QString::number(setCounter + 1) + QStringLiteral(" OF ") +
                                    total + QStringLiteral("; Unable to open: ") + shown +
                                    QStringLiteral(" ~"));
            m_state.Sleeper1->Pause();
            const QString text = QStringLiteral("Failed to set new attributes.\r\rFile: ") + shown;
            if (t.Eof()) {
                msg::box(msg::Kind::Warning, text);
                break;
            }
            // Declining leads to the closing summary, so the files already set are still reported.
            if (msg::box(msg::Kind::Warning, text + QStringLiteral("\rContinue?"),
                         msg::Buttons::OkCancel) != msg::Answer::Ok)
                break;
        } else {
            m_state.Label7->setText(QString::number(setCounter + 1) + QStringLiteral(" OF ") +
                                    total + QStringLiteral("; successfully set: ") + shown +
                                    QStringLiteral(" ~"));
            m_state.Sleeper1->Pause();
            // Counted before the row is marked, so a file that was set counts even if the mark
            // then fails.
            ++setCounter;
            // Only the row whose file was just set is marked; one removed
            // meanwhile is not replaced by another. Finding the row again may
            // post a change made meanwhile, so it fails like the mark itself.
            try {
                if (t.currentKey() == row || t.Locate(*row)) {
                    t.Edit();
                    t.setFieldAsBoolean(QStringLiteral("Set Status"), true);
                }
            } catch (...) {
                // Gives up the unfinished edit of the row; the file keeps its new attributes.
                t.Cancel();
                msg::beep();
                msg::box(
                    msg::Kind::Warning,
                    QStringLiteral("Failed to set \"Set?\"\rfield to true.\r\rNote: Although...\r"
                                   "      Attribute change\r      was successfull!"));
                break;
            }
        }
        // Next steps from the table's current row, so the run's own row has to be current first;
        // otherwise rows could be skipped or handled twice.
        if (t.currentKey() == row || t.Locate(*row)) {
            t.Next();
            row = t.Eof() ? std::nullopt : t.currentKey();
        } else {
            // The row went away meanwhile: the one after it is next.
            const QList<ErrorLogRow> next = t.rowsAfter(row, 1);
            // An empty result ends the loop; otherwise seatRun makes this key the current row in
            // the next turn.
            row = next.isEmpty() ? std::nullopt : std::optional<ErrorLogKey>(next.first().key);
        }
        ++rowCounter;
    }

    // Reached after a full pass and after every break, so a cancelled run gets its summary too.
    t.First();
    if (setCounter == 0) {
        msg::beep();
        m_state.Label7->setText(QStringLiteral("Files successfully set: NONE ~"));
    } else {
        m_state.Label7->setText(QStringLiteral("Files successfully set: ") +
                                QString::number(setCounter) + QStringLiteral(" OF ") + total +
                                QStringLiteral(" ~"));
    }
}

// Once confirmed, the work is split into separately guarded steps, so that reopening the table and
// enabling the controls are tried even when an earlier step failed.
void ErrorLogPage::btnErrorLogEmptyClick()
{
    if (msg::box(msg::Kind::Confirmation, QStringLiteral("Empty Error Log Table?"),
                 msg::Buttons::OkCancel) != msg::Answer::Ok)
        return;
    ErrorLogTable& t = *m_state.wwTable1;
    const QString tableText = QStringLiteral("\r\rTable: ") + t.TableName() + QStringLiteral(".");
    if (t.RecordCount() == 0) {
        msg::beep();
        msg::box(msg::Kind::Information, QStringLiteral("Table is already empty.") + tableText);
        // Corrects a label that no longer matches the table, such as one left at Error.
        m_label10->setText(QStringLiteral("0"));
        msg::silentAbort();
    }
    // Two flags are needed because a table that was emptied but could not be reopened counts as
    // both emptied and failed.
    bool emptied = true;
    bool failed = false;
    try {
        // Disabled before the table closes, so the controls do not follow it through its closed
        // state.
        t.DisableControls();
        t.Close();
        t.EmptyTable();
    } catch (...) {
        emptied = false;
        failed = true;
    }
    try {
        // Tried after a failed emptying as well; otherwise the page could be left on a closed
        // table.
        t.Open();
    } catch (...) {
        failed = true;
    }
    // The disabling nests: left out once, the controls would stop following
    // the table for good.
    try {
        t.EnableControls();
        // If emptying failed but the table opened again, its rows may still be there and a 0 would
        // be wrong, so both conditions are tested.
        if (emptied && t.Active())
            m_label10->setText(QStringLiteral("0"));
    } catch (...) {
        failed = true;
    }
    // Reported once however many steps failed, and only after reopening and enabling have been
    // tried, so the message does not hold them up.
    if (failed) {
        msg::beep();
        msg::box(msg::Kind::Error, QStringLiteral("Unable to empty table.") + tableText);
        msg::silentAbort();
    }
}
