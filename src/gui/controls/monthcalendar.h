#pragma once

#include <QDate>
#include <QFrame>

#include "core/platform/errors.h"

/// A date that cannot be formed from its year, month and day.
class ConvertError : public Error
{
public:
    ConvertError() : Error(QStringLiteral("Invalid argument to date encode")) {}
};

/// A month calendar: a header row of day names, then six weeks beginning on
/// Sunday. The shown day is highlighted; the cells before the first and after
/// the last day of the month are empty. Holds one date in the years 1 to 9999,
/// today's when created.
///
/// A write of Year, Month or Day is ignored when the value is 0 or below, the
/// current value, a month above 12 or a day beyond the shown month; otherwise
/// it raises ConvertError and keeps the date when the new date is not valid.
/// Every change of the date repaints and emits changed().
class MonthCalendar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MonthCalendar)

public:
    explicit MonthCalendar(QWidget* parent = nullptr);
    ~MonthCalendar() override;

    int Year() const { return m_date.year(); }
    void setYear(int year);
    int Month() const { return m_date.month(); }
    void setMonth(int month);
    int Day() const { return m_date.day(); }
    void setDay(int day);
    QDate CalendarDate() const { return m_date; }
    /// Raises ConvertError for a date outside the years 1 to 9999.
    void setCalendarDate(const QDate& date);

    /// The day in the cell under pos, or 0 for a header or empty cell.
    int dayAt(const QPoint& pos) const;
    /// Where the cell of day stands (day within the shown month).
    QRect dayRect(int day) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class CalendarAccessible;
    friend class CalendarCellAccessible;

    static constexpr int kColumns = 7;
    static constexpr int kRows = 7; ///< the day names and six weeks

    void changeTo(int year, int month, int day);
    /// Tells assistive tools that the shown day's cell is the current one.
    void announceDay();
    /// The shown day's cell, counted across the rows from the day names' row.
    int dayCellIndex() const;
    /// The day in the cell at row (1 to 6) and column, or 0 when it is empty.
    int dayInCell(int row, int column) const;
    QString dayName(int column) const;
    /// Column of the month's first day, 0 being Sunday.
    int firstColumn() const;
    QRect cellRect(int row, int column) const;
    QSize cellSize() const;

    QDate m_date;
};
