/*
 * Lays out a month calendar with month and year fields, spin buttons and command buttons, and
 * keeps the fields in step with the calendar. The calendar widget holds the one date: a spin click
 * or Reset writes to it, and its changed signal runs Calendar1Change, which rewrites the fields.
 * The month field is first given a number, and its own textChanged handler swaps that for the
 * month's name. Use sends the date out to a field on another page, so setDateField has to be
 * called before Use can succeed.
 */
#include "gui/pages/calendarpage.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/platform/clock.h"
#include "core/platform/dispatch.h"
#include "core/platform/messages.h"
#include "core/platform/regional.h"
#include "gui/controls/appearance.h"
#include "gui/controls/monthcalendar.h"
#include "gui/controls/spinbutton.h"
#include "gui/pages/pagesupport.h"

namespace {

using appearance::kNavy;
using pagesupport::setHelp;

/// The month names do not follow the regional settings.
const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

constexpr int kRowHeight = 20;

/// A step past either end comes round to the other: December to January,
/// 9999 to 1.
int wrapped(int value, int first, int last)
{
    // For 1 to 12, 13 gives 1 and 0 gives 12. The value jumps to the opposite end and no remainder
    // is carried over, so 15 would give 1 as well; the callers move by one step at a time.
    return value > last ? first : value < first ? last : value;
}

/// The regional short-date format with the year in all its digits: a year
/// written in two digits would read back in another century.
regional::Settings withFullYear(regional::Settings s)
{
    QString format;
    const QString& from = s.shortDateFormat;
    for (qsizetype i = 0; i < from.size();) {
        // A run of y in either case becomes one yyyy: dd/MM/yy turns into dd/MM/yyyy, and a format
        // that already has yyyy comes out unchanged.
        if (from.at(i).toLower() == QLatin1Char('y')) {
            // The whole run is consumed here; otherwise each y would add four letters of its own
            // and yy would come out as eight.
            while (i < from.size() && from.at(i).toLower() == QLatin1Char('y'))
                ++i;
            format += QLatin1String("yyyy");
        } else {
            format += from.at(i++);
        }
    }
    s.shortDateFormat = format;
    return s;
}

/// Arrow pictures for a spin button's half: one arrow steps by month, two
/// stacked arrows by year.
QIcon arrowGlyph(bool up, int arrows)
{
    const int width = arrows == 1 ? 9 : 7;
    const int arrowHeight = arrows == 1 ? 5 : 4;
    // The last term is the one-pixel gap between stacked arrows: one arrow gives 9 by 5, two give
    // 7 by 4 + 4 + 1 = 9.
    QPixmap pixmap(width, arrowHeight * arrows + (arrows - 1));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int i = 0; i < arrows; ++i) {
        const int top = i * (arrowHeight + 1);
        // Both widths are odd, so width / 2 is the exact middle column, 4 of 0 to 8 or 3 of 0 to
        // 6. The second of two arrows has top = 5 and covers rows 5 to 8.
        const QPoint tip(width / 2, up ? top : top + arrowHeight - 1);
        const int base = up ? top + arrowHeight - 1 : top;
        const QPoint triangle[3] = {tip, QPoint(0, base), QPoint(width - 1, base)};
        painter.drawPolygon(triangle, 3);
    }
    return QIcon(pixmap);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    appearance::setTextColour(label, kNavy);
    return label;
}

QLineEdit* makeField(QWidget* parent, const char* name, const QString& hint, int helpContext,
                     int width)
{
    auto* field = new QLineEdit(parent);
    setHelp(field, name, hint, helpContext);
    // Read-only blocks typing alone; setText still works and still raises textChanged, which the
    // month field depends on.
    field->setReadOnly(true);
    field->setFixedSize(width, kRowHeight);
    return field;
}

SpinButton* makeSpin(QWidget* parent, const char* name, const QString& hint, int helpContext,
                     int arrows)
{
    auto* spin = new SpinButton(parent);
    setHelp(spin, name, hint, helpContext);
    spin->setUpGlyph(arrowGlyph(true, arrows));
    spin->setDownGlyph(arrowGlyph(false, arrows));
    spin->setFixedSize(16, kRowHeight + 2);
    return spin;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint, int helpContext, QStyle::StandardPixmap glyph)
{
    auto* button = new QPushButton(caption, parent);
    setHelp(button, name, hint, helpContext);
    button->setAutoDefault(false);
    button->setFixedHeight(kRowHeight + 2);
    button->setMinimumWidth(64);
    button->setIcon(button->style()->standardIcon(glyph));
    button->setIconSize(QSize(12, 12));
    return button;
}

} // namespace

CalendarPage::CalendarPage(MainState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setHelp(this, "pgCalendar", QString(), 123);
    buildControls();
}

CalendarPage::~CalendarPage() = default;

// The pointer is kept without ownership, so the field must live as long as Use can be clicked.
// Null is accepted and makes Use show its warning.
void CalendarPage::setDateField(QLineEdit* dateField)
{
    m_dateField = dateField;
}

// Creates the widgets first, then lays them out and sets the tab order. The signals are connected
// last, when every member the handlers use has been set.
void CalendarPage::buildControls()
{
    setFont(pagesupport::pageFont());

    QLabel* label4 = makeLabel(this, "Label4", QStringLiteral("Month"));
    m_month =
        makeField(this, "fldCalendarMonth", QStringLiteral("Month currently displayed"), 124, 96);
    m_monthSpin =
        makeSpin(this, "sbtCalendarMonth", QStringLiteral("Change Month displayed"), 126, 1);
    QLabel* label8 = makeLabel(this, "Label8", QStringLiteral("Year"));
    m_year =
        makeField(this, "fldCalendarYear", QStringLiteral("Year currently displayed"), 125, 56);
    m_yearSpin = makeSpin(this, "sbtCalendarYear", QStringLiteral("Change Year displayed"), 127, 2);
    // Assistive tools name each field and its spin button after the label;
    // the labels carry no mnemonic.
    label4->setBuddy(m_month);
    label8->setBuddy(m_year);
    m_monthSpin->setAccessibleName(label4->text());
    m_yearSpin->setAccessibleName(label8->text());

    m_calendar = new MonthCalendar(this);
    setHelp(m_calendar, "Calendar1", QStringLiteral("Calendar for reference"), 128);
    m_calendar->setAccessibleName(QStringLiteral("Calendar"));

    auto* panel6 = new QFrame(this);
    panel6->setObjectName(QStringLiteral("Panel6"));
    panel6->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_use = makeButton(panel6, "btnCalendarUse", QStringLiteral("&Use"),
                       QStringLiteral("Use selected date for stamping"), 129,
                       QStyle::SP_DialogApplyButton);
    m_reset =
        makeButton(panel6, "btnCalendarReset", QStringLiteral("&Reset"),
                   QStringLiteral("Set Calendar to current date"), 130, QStyle::SP_BrowserReload);
    m_help =
        makeButton(panel6, "btnCalendarHelp", QStringLiteral("Help&!"),
                   QStringLiteral("Overview of Calendar-Panel"), 123, QStyle::SP_DialogHelpButton);

    // Month at the left of the top strip, year at its right; the calendar
    // fills the middle; the buttons stand at the right of the bottom strip.
    auto* top = new QGridLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setHorizontalSpacing(2);
    top->setVerticalSpacing(1);
    top->addWidget(label4, 0, 0);
    top->addWidget(m_month, 1, 0);
    top->addWidget(m_monthSpin, 1, 1);
    // Column 2 is empty and takes the spare width, which pushes the two groups apart.
    top->setColumnStretch(2, 1);
    top->addWidget(label8, 0, 3);
    top->addWidget(m_year, 1, 3);
    top->addWidget(m_yearSpin, 1, 4);

    auto* strip = new QHBoxLayout(panel6);
    strip->setContentsMargins(3, 3, 3, 3);
    strip->setSpacing(3);
    strip->addStretch(1);
    strip->addWidget(m_use);
    strip->addWidget(m_reset);
    strip->addWidget(m_help);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addLayout(top);
    column->addWidget(m_calendar, 1);
    column->addWidget(panel6);

    // Each call puts its second widget right after its first, so the calls form a chain; a new
    // control has to be linked in between its two neighbours.
    QWidget::setTabOrder(m_month, m_monthSpin);
    QWidget::setTabOrder(m_monthSpin, m_year);
    QWidget::setTabOrder(m_year, m_yearSpin);
    QWidget::setTabOrder(m_yearSpin, m_calendar);
    QWidget::setTabOrder(m_calendar, m_use);
    QWidget::setTabOrder(m_use, m_reset);
    QWidget::setTabOrder(m_reset, m_help);

    using dispatch::guarded;
    connect(m_calendar, &MonthCalendar::changed, this,
            guarded(this, &CalendarPage::Calendar1Change));
    connect(m_month, &QLineEdit::textChanged, this,
            [this](const QString&) { dispatch::run([this] { fldCalendarMonthChange(); }); });
    connect(m_monthSpin, &SpinButton::downClick, this,
            guarded(this, &CalendarPage::sbtCalendarMonthDownClick));
    connect(m_monthSpin, &SpinButton::upClick, this,
            guarded(this, &CalendarPage::sbtCalendarMonthUpClick));
    connect(m_yearSpin, &SpinButton::downClick, this,
            guarded(this, &CalendarPage::sbtCalendarYearDownClick));
    connect(m_yearSpin, &SpinButton::upClick, this,
            guarded(this, &CalendarPage::sbtCalendarYearUpClick));
    connect(m_use, &QAbstractButton::clicked, this,
            guarded(this, &CalendarPage::btnCalendarUseClick));
    connect(m_reset, &QAbstractButton::clicked, this,
            guarded(this, &CalendarPage::btnCalendarResetClick));
}

// In March the month field gets 3 here, and fldCalendarMonthChange turns it into March. The year
// stays as the number written.
void CalendarPage::SetInitialTexts()
{
    m_month->setText(QString::number(m_calendar->Month()));
    m_year->setText(QString::number(m_calendar->Year()));
}

void CalendarPage::Calendar1Change()
{
    m_month->setText(QString::number(m_calendar->Month()));
    m_year->setText(QString::number(m_calendar->Year()));
}

void CalendarPage::fldCalendarMonthChange()
{
    // Month() has to lie in 1 to 12, as January is index 0. The text that was just set plays no
    // part.
    const QString name = QLatin1String(kMonthNames[m_calendar->Month() - 1]);
    // Setting the name raises textChanged again and re-enters this handler; on that second pass
    // the texts are equal, which ends the recursion.
    if (m_month->text() != name)
        m_month->setText(name);
}

// Each write works out its target from the calendar when it runs, so a repeated try starts from
// what is shown at that moment. Going from 31 January to February 2023, the days 31, 30 and 29
// fail and 28 is accepted. Later steps do not bring the 31 back.
void CalendarPage::spinStep(const std::function<void()>& write)
{
    while (true) {
        QCoreApplication::processEvents();
        try {
            write();
            return;
        } catch (const std::exception&) {
            // The shown day does not exist in the target month or year.
        }
        // Day 1 exists in each month, so a failure there has another cause, and the step ends
        // quietly without the change.
        if (m_calendar->Day() <= 1)
            return; // no shorter month to back off into
        // This write stands outside the try, so an exception from it leaves spinStep.
        m_calendar->setDay(m_calendar->Day() - 1);
    }
}

// Down is the forward direction here and up the backward one; the year buttons work the same way.
void CalendarPage::sbtCalendarMonthDownClick()
{
    spinStep([this] { m_calendar->setMonth(wrapped(m_calendar->Month() + 1, 1, 12)); });
}

void CalendarPage::sbtCalendarMonthUpClick()
{
    spinStep([this] { m_calendar->setMonth(wrapped(m_calendar->Month() - 1, 1, 12)); });
}

// From 29 February 2024 the write fails for 2025 and succeeds once the day has backed off to 28.
void CalendarPage::sbtCalendarYearDownClick()
{
    spinStep([this] { m_calendar->setYear(wrapped(m_calendar->Year() + 1, 1, 9999)); });
}

void CalendarPage::sbtCalendarYearUpClick()
{
    spinStep([this] { m_calendar->setYear(wrapped(m_calendar->Year() - 1, 1, 9999)); });
}

// A date that QDate rejects and an unset target field give the same warning, and nothing is
// written in either case.
void CalendarPage::btnCalendarUseClick()
{
    const QDate date(m_calendar->Year(), m_calendar->Month(), m_calendar->Day());
    if (!date.isValid() || !m_dateField) {
        msg::beep();
        msg::box(msg::Kind::Warning, QStringLiteral("Unable to use\rselected Date"));
        return;
    }
    // Under a format of dd/MM/yy, 5 March 2031 is written as 05/03/2031 and not as 05/03/31.
    const QString text = regional::formatDate(date, withFullYear(regional::settings()));
    m_dateField->setText(text);
    msg::box(msg::Kind::Information, QStringLiteral("Date Set: \r") + text + QLatin1Char('.'));
}

void CalendarPage::btnCalendarResetClick()
{
    // Read once, so the comparison and the write use the same day even if midnight passes in
    // between.
    const QDate today = clk::now().date();
    if (m_calendar->CalendarDate() == today) {
        msg::beep();
        msg::box(msg::Kind::Information,
                 QStringLiteral("Date displayed is already\rconsistent with todays date."));
        return;
    }
    // The fields are not touched here; they follow through the calendar's changed signal.
    m_calendar->setCalendarDate(today);
}
