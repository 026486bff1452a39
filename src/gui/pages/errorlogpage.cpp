#include "gui/pages/errorlogpage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <optional>

#include "gui/controls/appearance.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/pagesupport.h"
#include "gui/controls/datasource.h"
#include "gui/controls/dbcheckbox.h"
#include "gui/controls/dbedit.h"
#include "gui/controls/dbgrid.h"
#include "gui/controls/dbnavigator.h"
#include "gui/controls/gauge.h"
#include "core/errorlog/errorlogtable.h"
#include "core/fileops/sleeper.h"
#include "core/platform/dispatch.h"
#include "core/platform/dosfiles.h"
#include "core/platform/messages.h"

using appearance::kMaroon;
using appearance::kNavy;
using appearance::setTextColour;

ErrorLogPage::ErrorLogPage(MainState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("pgErrorLog"));
    buildControls();
}

ErrorLogPage::~ErrorLogPage() = default;

void ErrorLogPage::buildControls()
{
    setFont(pagesupport::pageFont());

    const auto label = [this](QWidget* parent, const char* name, const QString& text, QRect r) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(r);
        setTextColour(l, kNavy);
        return l;
    };
    const auto help = [](QWidget* w, int context) { w->setProperty("helpContext", context); };

    m_wwDataSource1 = new DataSource(m_state.wwTable1, this);
    m_wwDataSource1->setObjectName(QStringLiteral("wwDataSource1"));

    m_DBNavigator1 = new DbNavigator(this);
    m_DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    m_DBNavigator1->setGeometry(4, 3, 161, 22);
    help(m_DBNavigator1, 132);

    m_Label9 = label(this, "Label9", QStringLiteral("Entries:"), QRect(172, 7, 44, 14));
    m_Label10 = label(this, "Label10", QStringLiteral("0"), QRect(212, 7, 46, 14));
    m_Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_wwDBGrid1 = new DbGrid(this);
    m_wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    m_wwDBGrid1->setGeometry(4, 28, 254, 112);
    m_wwDBGrid1->setToolTip(QStringLiteral("List of files not stamped or set"));
    help(m_wwDBGrid1, 133);

    m_Panel12 = new QFrame(this);
    m_Panel12->setObjectName(QStringLiteral("Panel12"));
    m_Panel12->setFrameShape(QFrame::Panel);
    m_Panel12->setFrameShadow(QFrame::Raised);
    m_Panel12->setGeometry(4, 142, 254, 35);
    m_Panel12->setToolTip(QStringLiteral("View or change attributes"));
    help(m_Panel12, 137);

    const auto attributeBox = [&](const char* name, const char* field, int column,
                                  const char* labelName, const QString& caption,
                                  QLabel*& labelOut) {
        static const int left[] = {2, 48, 94, 154, 204};
        static const int width[] = {46, 46, 60, 50, 48};
        const int x = left[column];
        labelOut = label(m_Panel12, labelName, caption, QRect(x, 2, width[column], 14));
        labelOut->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        auto* box = new DbCheckBox(m_Panel12);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(x + (width[column] - 16) / 2, 17, 16, 16);
        box->setToolTip(QStringLiteral("View or change selected file(s) attribute(s)"));
        box->setDataSource(m_wwDataSource1);
        box->setDataField(QLatin1String(field));
        return box;
    };
    m_DBCheckBox1 =
        attributeBox("DBCheckBox1", "FTSystem", 0, "Label3", QStringLiteral("System"), m_Label3);
    m_DBCheckBox2 =
        attributeBox("DBCheckBox2", "FTHidden", 1, "Label14", QStringLiteral("Hidden"), m_Label14);
    m_DBCheckBox3 = attributeBox("DBCheckBox3", "FTReadOnly", 2, "Label16",
                                 QStringLiteral("Read-Only"), m_Label16);
    m_DBCheckBox4 = attributeBox("DBCheckBox4", "FTArchive", 3, "Label19",
                                 QStringLiteral("Archive"), m_Label19);
    m_DBCheckBox7 =
        attributeBox("DBCheckBox7", "FTNormal", 4, "Label17", QStringLiteral("Normal"), m_Label17);

    m_ggeGauge2 = new Gauge(this);
    m_ggeGauge2->setObjectName(QStringLiteral("ggeGauge2"));
    m_ggeGauge2->setGeometry(4, 180, 254, 17);
    m_ggeGauge2->setToolTip(QStringLiteral("Percentage set"));
    m_ggeGauge2->setForeColor(Qt::blue);

    m_Panel13 = new QFrame(this);
    m_Panel13->setObjectName(QStringLiteral("Panel13"));
    m_Panel13->setFrameShape(QFrame::Panel);
    m_Panel13->setFrameShadow(QFrame::Raised);
    m_Panel13->setGeometry(262, 3, 94, 131);
    m_Panel13->setToolTip(QStringLiteral("View Date and Time of error"));

    m_Label21 = label(m_Panel13, "Label21", QStringLiteral("Date of Error"), QRect(4, 2, 86, 14));
    m_DBEdit1 = new DbEdit(m_Panel13);
    m_DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    m_DBEdit1->setGeometry(4, 16, 86, 19);
    m_DBEdit1->setToolTip(QStringLiteral("Date of selected files failure"));
    m_DBEdit1->setDataSource(m_wwDataSource1);
    m_DBEdit1->setDataField(QStringLiteral("DATE"));
    help(m_DBEdit1, 134);
    m_Label21->setBuddy(m_DBEdit1);

    m_Label22 = label(m_Panel13, "Label22", QStringLiteral("Time of Error"), QRect(4, 37, 86, 14));
    m_DBEdit2 = new DbEdit(m_Panel13);
    m_DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    m_DBEdit2->setGeometry(4, 51, 86, 19);
    m_DBEdit2->setToolTip(QStringLiteral("Time of selected files failure"));
    m_DBEdit2->setDataSource(m_wwDataSource1);
    m_DBEdit2->setDataField(QStringLiteral("TIME"));
    help(m_DBEdit2, 135);
    m_Label22->setBuddy(m_DBEdit2);

    m_GroupBox1 = new QGroupBox(QStringLiteral("Error Source"), m_Panel13);
    m_GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_GroupBox1->setGeometry(3, 73, 88, 55);
    setTextColour(m_GroupBox1, kNavy);
    help(m_GroupBox1, 136);
    const auto sourceBox = [&](const char* name, const QString& caption, const char* field,
                               const char* hint, int y) {
        auto* box = new DbCheckBox(m_GroupBox1);
        box->setObjectName(QLatin1String(name));
        box->setText(caption);
        box->setGeometry(6, y, 78, 16);
        box->setReadOnly(true);
        box->setToolTip(QLatin1String(hint));
        setTextColour(box, kMaroon);
        box->setDataSource(m_wwDataSource1);
        box->setDataField(QLatin1String(field));
        return box;
    };
    m_DBCheckBox5 = sourceBox("DBCheckBox5", QStringLiteral("Stamp"), "Date Time Error",
                              "Error originated from Stamp-Panel", 17);
    m_DBCheckBox6 = sourceBox("DBCheckBox6", QStringLiteral("Attribute"), "Attribute Error",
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

    m_DBNavigator1->setDataSource(m_wwDataSource1);
    m_wwDBGrid1->setDataSource(m_wwDataSource1);

    // Handlers.
    if (ErrorLogTable* t = m_state.wwTable1) {
        connect(t, &ErrorLogTable::CalcFields, this,
                dispatch::guarded(this, &ErrorLogPage::wwTable1CalcFields));
        connect(t, &ErrorLogTable::AfterDelete, this,
                dispatch::guarded(this, &ErrorLogPage::wwTable1CalcFields));
    }
    for (DbCheckBox* box : {m_DBCheckBox1, m_DBCheckBox2, m_DBCheckBox3, m_DBCheckBox4}) {
        connect(box, &DbCheckBox::Click, this,
                [this, box] { dispatch::run([&] { DBCheckBox1Click(box); }); });
    }
    connect(m_DBCheckBox7, &DbCheckBox::Click, this,
            dispatch::guarded(this, &ErrorLogPage::DBCheckBox7Click));
    connect(m_btnErrorLogSet, &QPushButton::clicked, this,
            [this] { dispatch::run([this] { btnErrorLogSetClick(); }); });
    connect(m_btnErrorLogCancel, &QPushButton::clicked, this,
            [this] { dispatch::run([this] { btnErrorLogCancelClick(); }); });
    connect(m_btnErrorLogEmpty, &QPushButton::clicked, this,
            [this] { dispatch::run([this] { btnErrorLogEmptyClick(); }); });
    connect(m_btnErrorLogHelp, &QPushButton::clicked, this,
            [this] { Q_EMIT helpRequested(m_btnErrorLogHelp->property("helpContext").toInt()); });
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_DBEdit1, m_DBEdit2, m_DBCheckBox1, m_DBCheckBox2,
                                         m_DBCheckBox3, m_DBCheckBox4, m_DBCheckBox7})
        w->installEventFilter(this);

    // Tab order; the grid is no tab stop.
    QWidget* const order[] = {
        m_DBNavigator1,   m_DBEdit1,           m_DBEdit2,          m_DBCheckBox5,    m_DBCheckBox6,
        m_DBCheckBox1,    m_DBCheckBox2,       m_DBCheckBox3,      m_DBCheckBox4,    m_DBCheckBox7,
        m_btnErrorLogSet, m_btnErrorLogCancel, m_btnErrorLogEmpty, m_btnErrorLogHelp};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

bool ErrorLogPage::eventFilter(QObject* watched, QEvent* event)
{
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
        {m_DBEdit1, &ErrorLogPage::DBEdit1Enter, &ErrorLogPage::DBEdit1Exit},
        {m_DBEdit2, &ErrorLogPage::DBEdit2Enter, &ErrorLogPage::DBEdit2Exit},
        {m_DBCheckBox1, &ErrorLogPage::DBCheckBox1Enter, &ErrorLogPage::DBCheckBox1Exit},
        {m_DBCheckBox2, &ErrorLogPage::DBCheckBox2Enter, &ErrorLogPage::DBCheckBox2Exit},
        {m_DBCheckBox3, &ErrorLogPage::DBCheckBox3Enter, &ErrorLogPage::DBCheckBox3Exit},
        {m_DBCheckBox4, &ErrorLogPage::DBCheckBox4Enter, &ErrorLogPage::DBCheckBox4Exit},
        {m_DBCheckBox7, &ErrorLogPage::DBCheckBox7Enter, &ErrorLogPage::DBCheckBox7Exit},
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

void ErrorLogPage::setCaptionColour(QLabel* label, bool focused)
{
    setTextColour(label, focused ? kMaroon : kNavy);
}

void ErrorLogPage::DBEdit1Enter()
{
    setCaptionColour(m_Label21, true);
}
void ErrorLogPage::DBEdit1Exit()
{
    setCaptionColour(m_Label21, false);
}
void ErrorLogPage::DBEdit2Enter()
{
    setCaptionColour(m_Label22, true);
}
void ErrorLogPage::DBEdit2Exit()
{
    setCaptionColour(m_Label22, false);
}
void ErrorLogPage::DBCheckBox1Enter()
{
    setCaptionColour(m_Label3, true);
}
void ErrorLogPage::DBCheckBox1Exit()
{
    setCaptionColour(m_Label3, false);
}
void ErrorLogPage::DBCheckBox2Enter()
{
    setCaptionColour(m_Label14, true);
}
void ErrorLogPage::DBCheckBox2Exit()
{
    setCaptionColour(m_Label14, false);
}
void ErrorLogPage::DBCheckBox3Enter()
{
    setCaptionColour(m_Label16, true);
}
void ErrorLogPage::DBCheckBox3Exit()
{
    setCaptionColour(m_Label16, false);
}
void ErrorLogPage::DBCheckBox4Enter()
{
    setCaptionColour(m_Label19, true);
}
void ErrorLogPage::DBCheckBox4Exit()
{
    setCaptionColour(m_Label19, false);
}
void ErrorLogPage::DBCheckBox7Enter()
{
    setCaptionColour(m_Label17, true);
}
void ErrorLogPage::DBCheckBox7Exit()
{
    setCaptionColour(m_Label17, false);
}

void ErrorLogPage::btnErrorLogCancelClick()
{
    m_state.CancelRequested = 1;
}

void ErrorLogPage::wwTable1CalcFields()
{
    try {
        const qint32 n = m_state.wwTable1->RecordCount();
        m_Label10->setText(n == 0 ? QStringLiteral("0") : QString::number(n));
    } catch (...) {
        m_Label10->setText(QStringLiteral("Error"));
    }
}

void ErrorLogPage::DBCheckBox1Click(DbCheckBox* sender)
{
    if (!sender->Checked())
        return;
    ErrorLogTable* t = m_state.wwTable1;
    try {
        t->Edit();
        t->setFieldAsBoolean(QStringLiteral("ftNormal"), false);
        m_DBCheckBox7->SetChecked(false);
    } catch (...) {
        try {
            t->Cancel();
        } catch (...) {
            msg::beep();
        }
    }
}

void ErrorLogPage::DBCheckBox7Click()
{
    if (!m_DBCheckBox7->Checked())
        return;
    ErrorLogTable* t = m_state.wwTable1;
    try {
        t->Edit();
        t->setFieldAsBoolean(QStringLiteral("ftSystem"), false);
        t->setFieldAsBoolean(QStringLiteral("ftHidden"), false);
        t->setFieldAsBoolean(QStringLiteral("ftReadOnly"), false);
        t->setFieldAsBoolean(QStringLiteral("ftArchive"), false);
        m_DBCheckBox1->SetChecked(false);
        m_DBCheckBox2->SetChecked(false);
        m_DBCheckBox3->SetChecked(false);
        m_DBCheckBox4->SetChecked(false);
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
    while (row) {
        if (t.currentKey() == row || t.Locate(*row))
            return true;
        const QList<ErrorLogRow> next = t.rowsAfter(row, 1);
        if (next.isEmpty())
            row.reset();
        else
            row = next.first().key;
    }
    return false;
}

} // namespace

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

    const auto resetGauge = qScopeGuard([this] {
        m_ggeGauge2->setMaxValue(0);
        m_ggeGauge2->setProgress(0);
    });

    m_ggeGauge2->setMaxValue(n);
    t.First();
    qint32 rowCounter = 0;
    qint32 setCounter = 0;
    // The run keeps its own place by key, so a move of the current row while
    // messages are processed never makes it work on another row.
    std::optional<ErrorLogKey> row = t.Eof() ? std::nullopt : t.currentKey();
    const QString total = QString::number(n);
    while (row) {
        QCoreApplication::processEvents();
        m_ggeGauge2->setProgress(rowCounter + 1);
        if (m_state.CancelRequested == 1) {
            m_state.CancelRequested = 0;
            break;
        }
        if (!seatRun(t, row))
            break;
        quint16 attr = dosfiles::attrNormal;
        if (t.fieldAsBoolean(QStringLiteral("ftSystem")))
            attr |= dosfiles::attrSystem;
        if (t.fieldAsBoolean(QStringLiteral("ftHidden")))
            attr |= dosfiles::attrHidden;
        if (t.fieldAsBoolean(QStringLiteral("ftReadOnly")))
            attr |= dosfiles::attrReadOnly;
        if (t.fieldAsBoolean(QStringLiteral("ftArchive")))
            attr |= dosfiles::attrArchive;
        const QByteArray path = t.fieldAsBytes(QStringLiteral("File Name"));
        const QString shown = pagesupport::upperName(path);

        if (dosfiles::FileSetAttr(path, attr) != 0) {
            msg::beep();
            m_state.Label7->setText(QString::number(setCounter + 1) + QStringLiteral(" OF ") +
                                    total + QStringLiteral("; Unable to open: ") + shown +
                                    QStringLiteral(" ~"));
            m_state.Sleeper1->Pause();
            const QString text = QStringLiteral("Failed to set new attributes.\r\rFile: ") + shown;
            if (t.Eof()) {
                msg::box(msg::Kind::Warning, text);
                break;
            }
            if (msg::box(msg::Kind::Warning, text + QStringLiteral("\rContinue?"),
                         msg::Buttons::OkCancel) != msg::Answer::Ok)
                break;
        } else {
            m_state.Label7->setText(QString::number(setCounter + 1) + QStringLiteral(" OF ") +
                                    total + QStringLiteral("; successfully set: ") + shown +
                                    QStringLiteral(" ~"));
            m_state.Sleeper1->Pause();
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
                t.Cancel();
                msg::beep();
                msg::box(
                    msg::Kind::Warning,
                    QStringLiteral("Failed to set \"Set?\"\rfield to true.\r\rNote: Although...\r"
                                   "      Attribute change\r      was successfull!"));
                break;
            }
        }
        if (t.currentKey() == row || t.Locate(*row)) {
            t.Next();
            row = t.Eof() ? std::nullopt : t.currentKey();
        } else {
            // The row went away meanwhile: the one after it is next.
            const QList<ErrorLogRow> next = t.rowsAfter(row, 1);
            row = next.isEmpty() ? std::nullopt : std::optional<ErrorLogKey>(next.first().key);
        }
        ++rowCounter;
    }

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
        m_Label10->setText(QStringLiteral("0"));
        msg::silentAbort();
    }
    bool emptied = true;
    bool failed = false;
    try {
        t.DisableControls();
        t.Close();
        t.EmptyTable();
    } catch (...) {
        emptied = false;
        failed = true;
    }
    try {
        t.Open();
    } catch (...) {
        failed = true;
    }
    // The disabling nests: left out once, the controls would stop following
    // the table for good.
    try {
        t.EnableControls();
        if (emptied && t.Active())
            m_Label10->setText(QStringLiteral("0"));
    } catch (...) {
        failed = true;
    }
    if (failed) {
        msg::beep();
        msg::box(msg::Kind::Error, QStringLiteral("Unable to empty table.") + tableText);
        msg::silentAbort();
    }
}
