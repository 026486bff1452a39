#pragma once

#include <functional>

#include <QWidget>

class QAbstractButton;
class QLineEdit;
class MonthCalendar;
class SpinButton;
struct MainState;

/// The Calendar page: a month calendar with its month name and year above it,
/// spin buttons that move it by month and by year, and buttons that hand the
/// shown date to the Stamp page's date field or go back to today.
class CalendarPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarPage)

public:
    explicit CalendarPage(MainState& state, QWidget* parent = nullptr);
    ~CalendarPage() override;

    /// The Stamp page's date field, which Use writes (bound by the main window).
    void setDateField(QLineEdit* dateField);

    /// The month and year fields start on the calendar's date (the main
    /// window's creation).
    void SetInitialTexts();

    // Handlers, connected by the page itself.
    /// The month and year fields follow the calendar.
    void Calendar1Change();
    /// Whatever text the month field gets, it shows the calendar's month name.
    void fldCalendarMonthChange();
    /// Next month; December goes to January of the same year.
    void sbtCalendarMonthDownClick();
    /// Previous month; January goes to December of the same year.
    void sbtCalendarMonthUpClick();
    /// Next year; 9999 goes to 1.
    void sbtCalendarYearDownClick();
    /// Previous year; 1 goes to 9999.
    void sbtCalendarYearUpClick();
    /// The shown date, with all of its year, into the Stamp page's date field.
    void btnCalendarUseClick();
    /// The calendar back to today.
    void btnCalendarResetClick();

    MonthCalendar* Calendar1() const { return m_calendar; }
    QLineEdit* fldCalendarMonth() const { return m_month; }
    QLineEdit* fldCalendarYear() const { return m_year; }
    SpinButton* sbtCalendarMonth() const { return m_monthSpin; }
    SpinButton* sbtCalendarYear() const { return m_yearSpin; }
    QAbstractButton* btnCalendarUse() const { return m_use; }
    QAbstractButton* btnCalendarReset() const { return m_reset; }
    QAbstractButton* btnCalendarHelp() const { return m_help; }

private:
    void buildControls();
    /// Tries the write; while it fails, the day backs off by one and the
    /// write is tried again, letting events through before each try.
    void spinStep(const std::function<void()>& write);

    MainState& m_state;
    QLineEdit* m_dateField = nullptr;
    MonthCalendar* m_calendar = nullptr;
    QLineEdit* m_month = nullptr;
    QLineEdit* m_year = nullptr;
    SpinButton* m_monthSpin = nullptr;
    SpinButton* m_yearSpin = nullptr;
    QAbstractButton* m_use = nullptr;
    QAbstractButton* m_reset = nullptr;
    QAbstractButton* m_help = nullptr;
};
