/*
 * Qt tests that drive the calendar page by mouse, keyboard, direct writes and accessibility calls,
 * and check the date shown, the month and year fields and the messages raised. Around each test,
 * init() builds a fresh page with a fixed clock, scripted message answers and fake repeat timers,
 * and cleanup() takes them down again. A handler on the calendar's changed signal logs dates into
 * m_shown and the fields' text into m_fields, so tests can check intermediate steps as well as the
 * end result. A test that expects a message box queues its answer first, then takes the log.
 */
#include <memory>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "cleanstate.h"
#include "core/platform/clock.h"
#include "core/platform/dispatch.h"
#include "core/platform/regional.h"
#include "gui/app/zelto_c1.h"
#include "gui/controls/monthcalendar.h"
#include "gui/controls/spinbutton.h"
#include "gui/pages/calendarpage.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/stamppage.h"
#include "scriptedmessages.h"

namespace {

const QDate kToday(2026, 6, 15);

/// Stands in for the spin buttons' repeat timer: records every start and
/// fires when the test says so.
class FakeRepeatTimer final : public SpinButton::RepeatTimer
{
public:
    // No time passes here. The delay is only logged, so a test can compare the whole sequence of
    // waits; the list is never cleared and covers the timer's whole life.
    void start(int ms) override
    {
        starts << ms;
        running = true;
    }
    void stop() override { running = false; }
    /// What the real timer does when its time is up.
    void expire()
    {
        QVERIFY(running);
        // Cleared before the callback, because the callback may call start() to arm the next
        // repeat. Clearing it afterwards would wipe that out, and the next expire() would fail its
        // check.
        running = false;
        timeout();
    }

    QList<int> starts;
    bool running = false;
};

// A quarter of the way down stays clear of the dividing line: at a height of 40 this gives y = 10
// and lowerHalf() gives 30, with the middle at 20.
QPoint upperHalf(QWidget* w)
{
    return QPoint(w->width() / 2, w->height() / 4);
}

QPoint lowerHalf(QWidget* w)
{
    return QPoint(w->width() / 2, w->height() * 3 / 4);
}

} // namespace

using DateList = QList<QDate>;

class TestCalendarPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptedMessages> m_messages;
    // Lives as long as the test object. init() does not renew it, so whatever one test leaves in
    // it is still there for the next.
    MainState m_state;
    std::unique_ptr<QLineEdit> m_dateField;
    std::unique_ptr<CalendarPage> m_page;
    // Borrowed pointers to timers handed over to the spin buttons in init(). They are usable only
    // while m_page lives, and are stale between cleanup() and the next init().
    FakeRepeatTimer* m_monthTimer = nullptr;
    FakeRepeatTimer* m_yearTimer = nullptr;
    /// Every date the calendar has shown, with the fields as they stood.
    DateList m_shown;
    // Runs parallel to m_shown: each entry is the text of both fields at the moment the date of
    // the same index was reported.
    QStringList m_fields;

    MonthCalendar* calendar() const { return m_page->Calendar1(); }

    QString fields() const
    {
        return m_page->fldCalendarMonth()->text() + QLatin1Char(' ') +
               m_page->fldCalendarYear()->text();
    }

    // Keyboard focus and QApplication::focusWidget() depend on an active window, so tests that
    // rely on them call this first. Tests that send events straight to one widget do without it.
    void showActive()
    {
        m_page->show();
        QApplication::setActiveWindow(m_page.get());
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    }

    /// Shows date and forgets how it got there.
    void showDate(const QDate& date)
    {
        // The logs are cleared after the write, since the write itself can report a change that
        // would otherwise stand as the first entry.
        calendar()->setCalendarDate(date);
        m_shown.clear();
        m_fields.clear();
    }

private Q_SLOTS:
    void init()
    {
        m_messages = std::make_unique<ScriptedMessages>();
        // Default settings instead of the machine's own keep the expected date texts the same
        // everywhere. The clock is also fixed before the page is built, because the page starts on
        // the clock's date.
        regional::setSettings(regional::Settings());
        clk::setSource([] { return QDateTime(kToday, QTime(10, 0)); });
        m_dateField = std::make_unique<QLineEdit>();
        // No test expects this text as a result, so a check of the field after Use cannot pass on
        // leftover content.
        m_dateField->setText(QStringLiteral("1/2/03"));
        m_page = std::make_unique<CalendarPage>(m_state);
        m_page->setDateField(m_dateField.get());
        m_page->SetInitialTexts();
        auto monthTimer = std::make_unique<FakeRepeatTimer>();
        auto yearTimer = std::make_unique<FakeRepeatTimer>();
        // The raw pointers are taken before the moves below, which leave the local owners null.
        m_monthTimer = monthTimer.get();
        m_yearTimer = yearTimer.get();
        m_page->sbtCalendarMonth()->setRepeatTimer(std::move(monthTimer));
        m_page->sbtCalendarYear()->setRepeatTimer(std::move(yearTimer));
        // The logs outlive the page, so entries from the previous test are dropped here.
        m_shown.clear();
        m_fields.clear();
        // Queued after the page's own handler, so the fields have followed.
        connect(calendar(), &MonthCalendar::changed, this, [this] {
            m_shown << calendar()->CalendarDate();
            m_fields << fields();
        });
    }

    void cleanup()
    {
        // The page goes first because it was given a pointer to the date field, and the message
        // script goes last because verifyCleanState() is still handed it. Qt Test calls this after
        // each data row, failed or not, so one test's clock and settings do not reach the next.
        m_page.reset();
        m_dateField.reset();
        clk::setSource({});
        regional::setSettings(std::nullopt);
        dispatch::setExceptionHandler({});
        verifyCleanState(*m_messages);
        m_messages.reset();
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("helpContext");
        QTest::newRow("page") << "pgCalendar"
                              << ""
                              << "" << 123;
        QTest::newRow("month field") << "fldCalendarMonth"
                                     << ""
                                     << "Month currently displayed" << 124;
        QTest::newRow("year field") << "fldCalendarYear"
                                    << ""
                                    << "Year currently displayed" << 125;
        QTest::newRow("month spin") << "sbtCalendarMonth"
                                    << ""
                                    << "Change Month displayed" << 126;
        QTest::newRow("year spin") << "sbtCalendarYear"
                                   << ""
                                   << "Change Year displayed" << 127;
        QTest::newRow("calendar") << "Calendar1"
                                  << ""
                                  << "Calendar for reference" << 128;
        QTest::newRow("use") << "btnCalendarUse"
                             << "&Use"
                             << "Use selected date for stamping" << 129;
        QTest::newRow("reset") << "btnCalendarReset"
                               << "&Reset"
                               << "Set Calendar to current date" << 130;
        QTest::newRow("help") << "btnCalendarHelp"
                              << "Help&!"
                              << "Overview of Calendar-Panel" << 123;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(int, helpContext);
        // findChild() searches descendants only, so the row for the page itself is matched by
        // object name instead.
        QWidget* w =
            name == m_page->objectName() ? m_page.get() : m_page->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->toolTip(), hint);
        // A missing property converts to 0, which no row expects, so an unset help context fails
        // here.
        QCOMPARE(w->property("helpContext").toInt(), helpContext);
        // qobject_cast gives null for a widget of another kind, so the caption is compared for
        // buttons only, and the read-only state for line edits only.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            QCOMPARE(button->text(), caption);
        if (auto* field = qobject_cast<QLineEdit*>(w))
            QVERIFY(field->isReadOnly());
        // QFont::family() returns the family asked for, not the one font matching found, so this
        // also holds on machines without that font.
        QCOMPARE(w->font().family(), QStringLiteral("Arial"));
        QVERIFY(w->font().bold());
    }

    void startsOnTodaysMonthNameAndYear()
    {
        QCOMPARE(calendar()->CalendarDate(), kToday);
        QCOMPARE(fields(), QStringLiteral("June 2026"));
    }

    void monthFieldShowsTheNameWhateverIsWritten()
    {
        // setText() works even on a read-only field, so being read-only would not protect the
        // name; the page has to put it back itself.
        QSignalSpy changes(m_page->fldCalendarMonth(), &QLineEdit::textChanged);
        m_page->fldCalendarMonth()->setText(QStringLiteral("Oktober"));
        QCOMPARE(m_page->fldCalendarMonth()->text(), QStringLiteral("June"));
        // The text written, then the name; the name written again fires nothing.
        QCOMPARE(changes.size(), 2);
    }

    // Two kinds of refusal are told apart. A day below 1 or beyond the month, a month outside 1 to
    // 12 and the year 0 are dropped quietly. A value that gets past this but forms no date raises:
    // month 4 on 31 January would give 31 April.
    void writesFollowTheCalendarsRules_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<char>("part");
        QTest::addColumn<int>("value");
        QTest::addColumn<QDate>("expected"); ///< invalid: the write raises
        const QDate jan31(1996, 1, 31);
        QTest::newRow("day") << jan31 << 'd' << 5 << QDate(1996, 1, 5);
        QTest::newRow("day 0 ignored") << jan31 << 'd' << 0 << jan31;
        QTest::newRow("day below 0 ignored") << jan31 << 'd' << -3 << jan31;
        QTest::newRow("same day ignored") << jan31 << 'd' << 31 << jan31;
        QTest::newRow("day beyond the month ignored")
            << QDate(1996, 2, 10) << 'd' << 30 << QDate(1996, 2, 10);
        QTest::newRow("month") << jan31 << 'm' << 3 << QDate(1996, 3, 31);
        QTest::newRow("month 13 ignored") << jan31 << 'm' << 13 << jan31;
        QTest::newRow("month 0 ignored") << jan31 << 'm' << 0 << jan31;
        QTest::newRow("month without the day raises") << jan31 << 'm' << 4 << QDate();
        QTest::newRow("year") << jan31 << 'y' << 1 << QDate(1, 1, 31);
        QTest::newRow("year 9999") << jan31 << 'y' << 9999 << QDate(9999, 1, 31);
        QTest::newRow("year 0 ignored") << jan31 << 'y' << 0 << jan31;
        // Only the low end of the year is dropped quietly. Above 9999 the date cannot be encoded,
        // so the write raises.
        QTest::newRow("year 10000 raises") << jan31 << 'y' << 10000 << QDate();
        // 1900 divides by 100 but not by 400, so it has no 29 February.
        QTest::newRow("29 February into a common year raises")
            << QDate(1996, 2, 29) << 'y' << 1900 << QDate();
    }
    void writesFollowTheCalendarsRules()
    {
        QFETCH(QDate, from);
        QFETCH(char, part);
        QFETCH(int, value);
        QFETCH(QDate, expected);
        showDate(from);
        QString error;
        // error stays empty unless the write throws, which lets the checks below tell a raise from
        // a write that was quietly ignored.
        try {
            if (part == 'd')
                calendar()->setDay(value);
            else if (part == 'm')
                calendar()->setMonth(value);
            else
                calendar()->setYear(value);
        } catch (const ConvertError& e) {
            error = e.message();
        }
        // A write that raises must leave the old date in place and report no change.
        if (!expected.isValid()) {
            QCOMPARE(error, QStringLiteral("Invalid argument to date encode"));
            QCOMPARE(calendar()->CalendarDate(), from);
            QCOMPARE(m_shown, DateList());
            return;
        }
        QCOMPARE(error, QString());
        QCOMPARE(calendar()->CalendarDate(), expected);
        // Ignored writes and writes of the current value report nothing; day 5 on 31 January
        // reports exactly one date.
        QCOMPARE(m_shown, expected == from ? DateList() : DateList{expected});
    }

    // A step can lead to a month that lacks the current day, where writing the month would raise.
    // The expected lists show the way round it: the day goes down one at a time until it fits the
    // target, and only then does the month or year change. 31 January 1995 passes through 30, 29
    // and 28 before it becomes 28 February.
    void spinSteps_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<bool>("yearSpin");
        QTest::addColumn<bool>("lowerHalf");
        QTest::addColumn<DateList>("shown"); ///< every date on the way, the last one kept
        QTest::addColumn<QString>("fields");
        QTest::newRow("31 January 1996, next month: back to 29 February")
            << QDate(1996, 1, 31) << false << true
            << DateList{{1996, 1, 30}, {1996, 1, 29}, {1996, 2, 29}} << "February 1996";
        QTest::newRow("31 January 1995, next month: back to 28 February")
            << QDate(1995, 1, 31) << false << true
            << DateList{{1995, 1, 30}, {1995, 1, 29}, {1995, 1, 28}, {1995, 2, 28}}
            << "February 1995";
        // Month and year turn separately: passing December wraps to January without carrying into
        // the year.
        QTest::newRow("December, next month: January of the same year")
            << QDate(1995, 12, 31) << false << true << DateList{{1995, 1, 31}} << "January 1995";
        QTest::newRow("January, previous month: December of the same year")
            << QDate(1995, 1, 1) << false << false << DateList{{1995, 12, 1}} << "December 1995";
        QTest::newRow("31 March, previous month: back to 29 February")
            << QDate(2000, 3, 31) << false << false
            << DateList{{2000, 3, 30}, {2000, 3, 29}, {2000, 2, 29}} << "February 2000";
        QTest::newRow("29 February, next year: 28 February")
            << QDate(1996, 2, 29) << true << true << DateList{{1996, 2, 28}, {1997, 2, 28}}
            << "February 1997";
        QTest::newRow("29 February, previous year: 28 February")
            << QDate(1996, 2, 29) << true << false << DateList{{1996, 2, 28}, {1995, 2, 28}}
            << "February 1995";
        // The year wraps between 9999 and 1 with no year 0 on the way, and the field shows it
        // without padding.
        QTest::newRow("9999, next year: 1")
            << QDate(9999, 7, 9) << true << true << DateList{{1, 7, 9}} << "July 1";
        QTest::newRow("1, previous year: 9999")
            << QDate(1, 7, 9) << true << false << DateList{{9999, 7, 9}} << "July 9999";
    }
    void spinSteps()
    {
        QFETCH(QDate, from);
        QFETCH(bool, yearSpin);
        QFETCH(bool, lowerHalf);
        QFETCH(DateList, shown);
        QFETCH(QString, fields);
        showDate(from);
        SpinButton* spin = yearSpin ? m_page->sbtCalendarYear() : m_page->sbtCalendarMonth();
        // The local variables hide the function lowerHalf() and the member fields(), so :: and
        // this-> are needed to reach them.
        const QPoint at = lowerHalf ? ::lowerHalf(spin) : upperHalf(spin);
        // The step comes with the press. The fake timer does not expire before the release, so the
        // whole list of dates belongs to one single step.
        QTest::mousePress(spin, Qt::LeftButton, {}, at);
        QTest::mouseRelease(spin, Qt::LeftButton, {}, at);
        QCOMPARE(m_shown, shown);
        QCOMPARE(this->fields(), fields);
        // The fields followed every date on the way.
        QCOMPARE(m_fields.size(), shown.size());
        QCOMPARE(m_fields.constLast(), fields);
    }

    void spinRepeatsWhileHeld()
    {
        SpinButton* spin = m_page->sbtCalendarMonth();
        QSignalSpy up(spin, &SpinButton::upClick);
        QSignalSpy down(spin, &SpinButton::downClick);

        // The press counts as the first click and arms a wait of 400; each expiry adds a click and
        // arms a wait of 100. Four clicks therefore take three expiries.
        QTest::mousePress(spin, Qt::LeftButton, {}, upperHalf(spin));
        QCOMPARE(up.size(), 1);
        QCOMPARE(m_monthTimer->starts, (QList<int>{400}));
        m_monthTimer->expire();
        QCOMPARE(up.size(), 2);
        m_monthTimer->expire();
        m_monthTimer->expire();
        QCOMPARE(up.size(), 4);
        QCOMPARE(m_monthTimer->starts, (QList<int>{400, 100, 100, 100}));

        // Off the half it waits; back on it, it goes on.
        QTest::mouseMove(spin, QPoint(spin->width() / 2, spin->height() + 20));
        m_monthTimer->expire();
        QCOMPARE(up.size(), 4);
        QTest::mouseMove(spin, upperHalf(spin));
        m_monthTimer->expire();
        QCOMPARE(up.size(), 5);

        QTest::mouseRelease(spin, Qt::LeftButton, {}, upperHalf(spin));
        QVERIFY(!m_monthTimer->running);
        QCOMPARE(up.size(), 5);
        QCOMPARE(down.size(), 0);
        // Five clicks on the upper half each take off one month, from June back to January. The
        // day stays 15 because each month on the way has one.
        QCOMPARE(calendar()->CalendarDate(), QDate(2026, 1, 15));
    }

    void arrowKeysPressTheHalves()
    {
        showActive();
        SpinButton* spin = m_page->sbtCalendarYear();
        spin->setFocus(Qt::TabFocusReason);
        // Down stands for the lower half, which moves the year forward; Up stands for the upper
        // half and moves it back.
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(calendar()->Year(), 2027);
        QVERIFY(!m_yearTimer->running);

        // Held: the keyboard's own repeats do not count; the button's pace does.
        QTest::keyPress(spin, Qt::Key_Up);
        QCOMPARE(calendar()->Year(), 2026);
        // Built by hand because the last argument marks the event as an auto-repeat, which
        // keyPress() does not do.
        QKeyEvent autoRepeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(spin, &autoRepeat);
        QCOMPARE(calendar()->Year(), 2026);
        m_yearTimer->expire();
        QCOMPARE(calendar()->Year(), 2025);
        // One wait of 400 for each of the two real presses and one of 100 after the expiry. The
        // auto-repeat event armed nothing.
        QCOMPARE(m_yearTimer->starts, (QList<int>{400, 400, 100}));
        QTest::keyRelease(spin, Qt::Key_Up);
        QVERIFY(!m_yearTimer->running);
    }

    void dayCells()
    {
        // March 2025 begins on a Saturday and needs all six weeks.
        showDate(QDate(2025, 3, 10));
        m_page->resize(360, 220);
        const QRect first = calendar()->dayRect(1);
        const QRect second = calendar()->dayRect(2);
        QVERIFY(second.left() < first.left()); // Sunday stands at the left of the next week
        QVERIFY(second.top() > first.top());
        QVERIFY(calendar()->contentsRect().contains(calendar()->dayRect(31)));
        // dayAt() has to undo dayRect() for each day of the month; where there is no day it gives
        // 0.
        for (int day = 1; day <= 31; ++day)
            QCOMPARE(calendar()->dayAt(calendar()->dayRect(day).center()), day);
        // The cell before the first and the header row are empty.
        QCOMPARE(calendar()->dayAt(first.center() - QPoint(first.width(), 0)), 0);
        QCOMPARE(calendar()->dayAt(first.center() - QPoint(0, first.height())), 0);
    }

    void clickPicksADay()
    {
        showDate(QDate(2025, 3, 10));
        m_page->resize(360, 220);
        QTest::mouseClick(calendar(), Qt::LeftButton, {}, calendar()->dayRect(21).center());
        // The extra parentheses keep the preprocessor from splitting the braces at their commas
        // into separate macro arguments.
        QCOMPARE(m_shown, (DateList{{2025, 3, 21}}));
        QCOMPARE(fields(), QStringLiteral("March 2025"));

        // An empty cell and the day names change nothing.
        const QRect first = calendar()->dayRect(1);
        // Three cells left of Saturday the 1st is a Wednesday in February, and the cell right of
        // Monday the 31st is a Tuesday in April. Neighbouring months are not shown, so such a
        // click cannot leave the month.
        QTest::mouseClick(calendar(), Qt::LeftButton, {},
                          first.center() - QPoint(3 * first.width(), 0));
        QTest::mouseClick(calendar(), Qt::LeftButton, {},
                          calendar()->dayRect(31).center() + QPoint(first.width(), 0));
        QTest::mouseClick(calendar(), Qt::LeftButton, {},
                          first.center() - QPoint(0, first.height()));
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(calendar()->CalendarDate(), QDate(2025, 3, 21));
    }

    // April 2026 has 30 days. A key whose target lies outside the month does nothing, rather than
    // stopping at the nearest day: Up from 5 would reach -2 and stays at 5, Down from 26 would
    // reach 33 and stays at 26.
    void keysMoveTheDayWithinTheMonth_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("left") << 10 << int(Qt::Key_Left) << 9;
        QTest::newRow("right") << 10 << int(Qt::Key_Right) << 11;
        QTest::newRow("up a week") << 10 << int(Qt::Key_Up) << 3;
        QTest::newRow("down a week") << 10 << int(Qt::Key_Down) << 17;
        QTest::newRow("home") << 10 << int(Qt::Key_Home) << 1;
        QTest::newRow("end") << 10 << int(Qt::Key_End) << 30;
        QTest::newRow("left of the first stays") << 1 << int(Qt::Key_Left) << 1;
        QTest::newRow("right of the last stays") << 30 << int(Qt::Key_Right) << 30;
        QTest::newRow("up from the first week stays") << 5 << int(Qt::Key_Up) << 5;
        QTest::newRow("down from the last week stays") << 26 << int(Qt::Key_Down) << 26;
    }
    void keysMoveTheDayWithinTheMonth()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, expected);
        showDate(QDate(2026, 4, from));
        QTest::keyClick(calendar(), Qt::Key(key));
        QCOMPARE(calendar()->CalendarDate(), QDate(2026, 4, expected));
        QCOMPARE(m_shown.size(), expected == from ? 0 : 1);
    }

    void assistiveToolsSeeAStandardCalendar()
    {
        // The calendar: a table of six weeks under the day names, its shown
        // day the selected cell.
        showDate(QDate(2025, 3, 10));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(calendar());
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Description), QStringLiteral("Calendar for reference"));
        QAccessibleTableInterface* grid = table->tableInterface();
        QVERIFY(grid);
        // The day names are reached as column headers and do not count as a row, so row 0 is the
        // week of the 1st.
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(grid->columnCount(), 7);
        QCOMPARE(grid->cellAt(0, 0)->text(QAccessible::Name), QString()); // before the 1st
        QCOMPARE(grid->cellAt(0, 6)->text(QAccessible::Name), QStringLiteral("1"));
        const QList<QAccessibleInterface*> selected = grid->selectedCells();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0]->text(QAccessible::Name), QStringLiteral("10"));
        QVERIFY(selected[0]->state().selected);
        QCOMPARE(selected[0]->tableCellInterface()->columnHeaderCells().value(0)->text(
                     QAccessible::Name),
                 QStringLiteral("Mon"));

        // The fields and spin buttons carry their labels' names; the spin
        // buttons' Increase and Decrease press their halves.
        QCOMPARE(QAccessible::queryAccessibleInterface(m_page->fldCalendarYear())
                     ->text(QAccessible::Name),
                 QStringLiteral("Year"));
        QAccessibleInterface* spin =
            QAccessible::queryAccessibleInterface(m_page->sbtCalendarYear());
        QCOMPARE(spin->role(), QAccessible::SpinBox);
        QCOMPARE(spin->text(QAccessible::Name), QStringLiteral("Year"));
        // The actions follow the halves, not the number: Decrease presses the lower half and takes
        // 2025 to 2026, Increase presses the upper half and takes it back.
        spin->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(calendar()->CalendarDate(), QDate(2026, 3, 10));
        spin->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(calendar()->CalendarDate(), QDate(2025, 3, 10));
    }

    // The locale sets order, separators and padding, while the year has four digits in each row.
    // Cut to 50, the year 1850 would lose its century; the year 50 is written 0050 so that reading
    // it back gives the same year.
    void useWritesTheFullYear_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("m/d/yy") << "C" << QDate(1850, 7, 9) << "7/9/1850";
        QTest::newRow("en_US") << "en_US" << QDate(2026, 7, 9) << "7/9/2026";
        QTest::newRow("de_DE") << "de_DE" << QDate(1850, 7, 9) << "09.07.1850";
        QTest::newRow("en_GB") << "en_GB" << QDate(1996, 2, 29) << "29/02/1996";
        QTest::newRow("ko_KR year first") << "ko_KR" << QDate(2026, 7, 9) << "2026.7.9";
        QTest::newRow("a year below 100") << "C" << QDate(50, 7, 9) << "7/9/0050";
    }
    void useWritesTheFullYear()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        QFETCH(QString, text);
        regional::setSettings(regional::fromLocale(QLocale(locale)));
        showDate(date);
        // click() runs the handler before it returns, so the answer to the box is queued
        // beforehand and the log can be read straight after.
        m_messages->answer(msg::Answer::Ok);
        m_page->btnCalendarUse()->click();
        QCOMPARE(m_messages->take(), QStringList{"Information: Date Set: \r" + text + "."});
        QCOMPARE(m_dateField->text(), text);
        // What the Stamp page reads back is the date chosen.
        QCOMPARE(regional::readDate(text), std::optional<QDate>(date));
    }

    void resetGoesBackToToday()
    {
        showDate(QDate(2026, 3, 31));
        m_page->btnCalendarReset()->click();
        // Exactly one entry, because Reset sets the whole date at once. Changing only the month
        // would fail, as June has no 31st.
        QCOMPARE(m_shown, DateList{kToday});
        QCOMPARE(fields(), QStringLiteral("June 2026"));
        QCOMPARE(m_messages->take(), QStringList());

        // Today shown already: the beep and the box, nothing else.
        m_messages->answer(msg::Answer::Ok);
        m_page->btnCalendarReset()->click();
        QCOMPARE(
            m_messages->take(),
            (QStringList{"beep",
                         "Information: Date displayed is already\rconsistent with todays date."}));
        QCOMPARE(m_shown, DateList{kToday});
    }

    void keyboardOnly()
    {
        showActive();
        m_page->fldCalendarMonth()->setFocus(Qt::TabFocusReason);
        // The round starts on the month field, which therefore comes last here: Tab wraps around,
        // and no other widget takes a stop in between.
        const QWidget* const order[] = {m_page->sbtCalendarMonth(), m_page->fldCalendarYear(),
                                        m_page->sbtCalendarYear(),  calendar(),
                                        m_page->btnCalendarUse(),   m_page->btnCalendarReset(),
                                        m_page->btnCalendarHelp(),  m_page->fldCalendarMonth()};
        for (const QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }

        // A mnemonic presses its button after the button's short animation.
        m_messages->answer(msg::Answer::Ok);
        QTest::keyClick(m_page->windowHandle(), Qt::Key_R, Qt::AltModifier);
        // The two entries are the beep and the box. Waiting for both keeps take() from emptying
        // the log too early.
        QTRY_COMPARE(m_messages->log().size(), 2); // today is shown already
        m_messages->take();
        m_messages->answer(msg::Answer::Ok);
        QTest::keyClick(m_page->windowHandle(), Qt::Key_U, Qt::AltModifier);
        QTRY_COMPARE(m_messages->log().size(), 1);
        QCOMPARE(m_messages->take(), QStringList{"Information: Date Set: \r6/15/2026."});
        QCOMPARE(m_dateField->text(), QStringLiteral("6/15/2026"));
    }

    void inTheMainWindow()
    {
        // The window keeps its error log in the working directory.
        QTemporaryDir dir;
        // The working directory belongs to the whole process, so it is switched only while the
        // window is constructed. dir is declared before window and so outlives it, even when a
        // check below returns early.
        const QString oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        auto window = std::make_unique<TZelto_F1>();
        QDir::setCurrent(oldCwd);
        CalendarPage* page = window->calendarPage();
        QTabWidget* notebook = window->state().TabbedNotebook1;
        QLineEdit* stampDate = window->stampPage()->mskInputDate();

        // Created on today: the month's name and the year, and the Stamp
        // page's date field on today too.
        QCOMPARE(notebook->widget(pgCalendar), page);
        QCOMPARE(page->fldCalendarMonth()->text(), QStringLiteral("June"));
        QCOMPARE(page->fldCalendarYear()->text(), QStringLiteral("2026"));
        // The year has two digits here and four once Use has written the field, so the checks
        // below can tell the two texts apart.
        QCOMPARE(stampDate->text(), QStringLiteral("6/15/26"));

        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        notebook->setCurrentIndex(pgCalendar);
        page->fldCalendarMonth()->setFocus(Qt::TabFocusReason);
        // Four Tabs lead from the month field over the month spin, the year field and the year
        // spin to the calendar.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->Calendar1());
        // Up takes 15 June back a week to the 8th and Right moves on to the 9th, the date Use
        // writes below.
        QTest::keyClick(page->Calendar1(), Qt::Key_Up);
        QTest::keyClick(page->Calendar1(), Qt::Key_Right);

        // Use writes the Stamp page's date field and leaves this page in front.
        m_messages->answer(msg::Answer::Ok);
        QTest::keyClick(window->windowHandle(), Qt::Key_U, Qt::AltModifier);
        QTRY_COMPARE(m_messages->log().size(), 1);
        QCOMPARE(m_messages->take(), QStringList{"Information: Date Set: \r6/9/2026."});
        QCOMPARE(stampDate->text(), QStringLiteral("6/9/2026"));
        QCOMPARE(notebook->currentIndex(), int(pgCalendar));

        // Esc clicks nothing here; Reset goes back to today.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(window->state().CancelRequested, quint8(0));
        // No answer is queued, because the calendar shows 9 June: Reset then changes the date
        // without a beep or a box, and the Stamp page keeps the date Use gave it.
        QTest::keyClick(window->windowHandle(), Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(page->Calendar1()->CalendarDate(), kToday);
        QCOMPARE(m_messages->take(), QStringList());
        QCOMPARE(stampDate->text(), QStringLiteral("6/9/2026"));
        window.reset();
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots as tests,
// calling init() and cleanup() around them. The Q_OBJECT class is defined in a source file, so
// moc's output has to be included after it.
QTEST_MAIN(TestCalendarPage)
#include "tst_calendarpage.moc"
