/*
 * Draws one month as a grid around a single stored date, lets mouse and keys pick a day, and
 * mirrors the grid as a table for assistive tools. Clicks and keys end in setDay(); the setters
 * filter their input and hand over to changeTo(), which checks, stores, repaints, announces and
 * signals, in that order. Painting, hit testing and the accessible classes take their positions
 * from the same firstColumn() and cellRect(), so they agree on where a day stands. Accessible
 * cells hold a row and column and look up the day at each query.
 */
#include "gui/controls/monthcalendar.h"

#include <algorithm>

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "core/platform/clock.h"
#include "gui/controls/accessibility.h"

/// One cell of the calendar for assistive tools: a day name in row 0, a day of
/// the month (or nothing) in rows 1 to 6.
class CalendarCellAccessible final : public AccessibleCell
{
public:
    CalendarCellAccessible(MonthCalendar* calendar, int row, int column)
        : AccessibleCell(calendar), m_row(row), m_column(column)
    {
    }

    MonthCalendar* calendar() const { return static_cast<MonthCalendar*>(view()); }
    bool isValid() const override { return calendar(); }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !calendar())
            return QString();
        if (m_row == 0)
            return calendar()->dayName(m_column);
        const int day = calendar()->dayInCell(m_row, m_column);
        return day ? QString::number(day) : QString();
    }

    QRect rect() const override
    {
        if (!calendar())
            return QRect();
        const QRect cell = calendar()->cellRect(m_row, m_column);
        return QRect(calendar()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override
    {
        return m_row == 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!calendar()) {
            state.invalid = true;
            return state;
        }
        // A day name counts as day 0 here, so like an empty cell it returns with no selectable or
        // focusable state.
        const int day = m_row == 0 ? 0 : calendar()->dayInCell(m_row, m_column);
        if (day == 0)
            return state;
        state.selectable = true;
        state.focusable = true;
        if (day == calendar()->Day()) {
            state.selected = true;
            state.focused = calendar()->hasFocus();
        }
        return state;
    }

    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* table = parent();
        if (m_row == 0 || !table)
            return {};
        // Row 0 holds children 0 to 6, so a column number is also the child index of its day name.
        return {table->child(m_column)};
    }
    int columnIndex() const override { return m_column; }
    // The table's rows count weeks alone, so grid row 3 reports 2; a day name also reports 0, the
    // same as the first week.
    int rowIndex() const override { return m_row == 0 ? 0 : m_row - 1; }

private:
    int m_row;
    int m_column;
};

/// The calendar for assistive tools: a table of six weeks under a row of day
/// names, as a standard calendar reports itself, its shown day the selected
/// and focused cell.
class CalendarAccessible final : public AccessibleTable
{
public:
    static constexpr int kCells = MonthCalendar::kColumns * MonthCalendar::kRows;

    explicit CalendarAccessible(MonthCalendar* calendar)
        : AccessibleTable(calendar, QAccessible::Table)
    {
    }

    MonthCalendar* calendar() const { return static_cast<MonthCalendar*>(widget()); }

    int childCount() const override { return kCells; }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint pos = calendar()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < kCells; ++i)
            if (calendar()
                    ->cellRect(i / MonthCalendar::kColumns, i % MonthCalendar::kColumns)
                    .contains(pos))
                return child(i);
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        return calendar()->hasFocus() ? child(calendar()->dayCellIndex()) : nullptr;
    }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        // Skips the seven day names that head the child list: cellAt(0, 3) is child 10.
        return child((row + 1) * MonthCalendar::kColumns + column);
    }
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        return {child(calendar()->dayCellIndex())};
    }
    QString columnDescription(int column) const override { return calendar()->dayName(column); }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return MonthCalendar::kColumns; }
    int rowCount() const override { return MonthCalendar::kRows - 1; }
    QList<int> selectedRows() const override { return {}; }
    bool isRowSelected(int) const override { return false; }

protected:
    QAccessibleInterface* makeCell(int index) const override
    {
        // Undoes the row-by-row numbering of children: index 17 becomes row 2, column 3.
        return new CalendarCellAccessible(calendar(), index / MonthCalendar::kColumns,
                                          index % MonthCalendar::kColumns);
    }
};

MonthCalendar::MonthCalendar(QWidget* parent) : QFrame(parent), m_date(clk::now().date())
{
    installAccessible<MonthCalendar, CalendarAccessible>();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

MonthCalendar::~MonthCalendar() = default;

void MonthCalendar::setYear(int year)
{
    // A year above 9999 is not filtered here and makes changeTo() throw, as does moving 29
    // February 2024 to 2023.
    if (year <= 0 || year == Year())
        return;
    changeTo(year, Month(), Day());
}

void MonthCalendar::setMonth(int month)
{
    // The day is carried over unaltered, never cut to the new month's length: going from 31
    // January to month 2 throws ConvertError.
    if (month <= 0 || month == Month() || month > 12)
        return;
    changeTo(Year(), month, Day());
}

void MonthCalendar::setDay(int day)
{
    // Lets callers pass unchecked results such as Day() - 7; what gets past this test is a real
    // day of the shown month.
    if (day <= 0 || day == Day() || day > m_date.daysInMonth())
        return;
    changeTo(Year(), Month(), day);
}

void MonthCalendar::setCalendarDate(const QDate& date)
{
    // A null QDate differs from the held date and has year 0, so it goes on to the range check and
    // throws.
    if (date == m_date)
        return;
    changeTo(date.year(), date.month(), date.day());
}

void MonthCalendar::changeTo(int year, int month, int day)
{
    // Checked before anything is written, so a throw leaves the date, the picture and the
    // listeners untouched.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        throw ConvertError();
    // The date is stored first because the announcement reads it back and the changed() handlers
    // may do so.
    m_date = QDate(year, month, day);
    update();
    announceDay();
    Q_EMIT changed();
}

int MonthCalendar::dayInCell(int row, int column) const
{
    // With the 1st on a Wednesday firstColumn() is 3: row 1, column 3 gives 1, row 2, column 0
    // gives 5, and row 1, column 0 gives -2, which is returned as 0.
    const int day = (row - 1) * kColumns + column - firstColumn() + 1;
    return day >= 1 && day <= m_date.daysInMonth() ? day : 0;
}

int MonthCalendar::dayCellIndex() const
{
    // Reverses dayInCell() in child numbering: the 5th of a month starting on Wednesday is 7 + 3 +
    // 5 - 1 = 14, that is row 2, column 0.
    return kColumns + firstColumn() + Day() - 1;
}

void MonthCalendar::announceDay()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(dayCellIndex());
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(dayCellIndex());
        QAccessible::updateAccessibility(&focus);
    }
}

QString MonthCalendar::dayName(int column) const
{
    return locale().dayName(column == 0 ? 7 : column,
                            QLocale::ShortFormat); // Qt counts Sunday as 7
}

int MonthCalendar::firstColumn() const
{
    return QDate(Year(), Month(), 1).dayOfWeek() % kColumns; // Qt counts Sunday as 7
}

QRect MonthCalendar::cellRect(int row, int column) const
{
    // Spread the spare pixels over the cells, so the grid fills the control.
    const QRect area = contentsRect();
    // Edges are computed by multiplying before dividing: at width 100 column 3 runs from 42 to 57
    // and column 4 starts at 57, so rounding leaves neither gap nor overlap between cells.
    const int left = area.left() + column * area.width() / kColumns;
    const int right = area.left() + (column + 1) * area.width() / kColumns;
    const int top = area.top() + row * area.height() / kRows;
    const int bottom = area.top() + (row + 1) * area.height() / kRows;
    return QRect(left, top, right - left, bottom - top);
}

QRect MonthCalendar::dayRect(int day) const
{
    // The last case still fits six weeks: a 31-day month starting on Saturday puts the 31st at
    // index 36, row 6, column 1.
    const int index = firstColumn() + day - 1;
    return cellRect(1 + index / kColumns, index % kColumns);
}

int MonthCalendar::dayAt(const QPoint& pos) const
{
    // Tests just the month's own days, which is why the day names, empty cells and frame fall
    // through to 0.
    for (int day = 1; day <= m_date.daysInMonth(); ++day)
        if (dayRect(day).contains(pos))
            return day;
    return 0;
}

QSize MonthCalendar::cellSize() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(QStringLiteral("00"));
    for (int weekday = 1; weekday <= 7; ++weekday)
        width = std::max(
            width, metrics.horizontalAdvance(locale().dayName(weekday, QLocale::ShortFormat)));
    return QSize(width, metrics.height());
}

QSize MonthCalendar::sizeHint() const
{
    // The hints share cellSize() and differ in padding: 12 by 6 pixels here, 4 by 2 in
    // minimumSizeHint().
    const QSize cell = cellSize() + QSize(12, 6);
    return QSize(cell.width() * kColumns, cell.height() * kRows) +
           QSize(2 * frameWidth(), 2 * frameWidth());
}

QSize MonthCalendar::minimumSizeHint() const
{
    const QSize cell = cellSize() + QSize(4, 2);
    return QSize(cell.width() * kColumns, cell.height() * kRows) +
           QSize(2 * frameWidth(), 2 * frameWidth());
}

void MonthCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const QRect area = contentsRect();
    painter.fillRect(area, pal.color(QPalette::Base));

    // Day names on the buttons' colour, Sunday first.
    const QRect header = cellRect(0, 0).united(cellRect(0, kColumns - 1));
    painter.fillRect(header, pal.color(QPalette::Button));
    painter.setPen(pal.color(QPalette::ButtonText));
    for (int column = 0; column < kColumns; ++column)
        painter.drawText(cellRect(0, column), Qt::AlignCenter, dayName(column));

    // Grid lines between the cells.
    painter.setPen(pal.color(QPalette::Midlight));
    for (int column = 1; column < kColumns; ++column) {
        const int x = cellRect(0, column).left();
        painter.drawLine(x, area.top(), x, area.bottom());
    }
    for (int row = 1; row < kRows; ++row) {
        const int y = cellRect(row, 0).top();
        painter.drawLine(area.left(), y, area.right(), y);
    }

    const int days = m_date.daysInMonth();
    for (int day = 1; day <= days; ++day) {
        const QRect cell = dayRect(day);
        if (day == Day()) {
            // The grid lines run along a cell's left and top pixels, so the fill starts one pixel
            // in to keep them visible.
            const QRect inner = cell.adjusted(1, 1, 0, 0);
            painter.fillRect(inner, pal.color(QPalette::Highlight));
            painter.setPen(pal.color(QPalette::HighlightedText));
            painter.drawText(cell, Qt::AlignCenter, QString::number(day));
            if (hasFocus()) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.rect = inner.adjusted(1, 1, -1, -1);
                focus.backgroundColor = pal.color(QPalette::Highlight);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
            }
        } else {
            // Set again for each plain day, because the highlighted day leaves its own pen behind.
            painter.setPen(pal.color(QPalette::Text));
            painter.drawText(cell, Qt::AlignCenter, QString::number(day));
        }
    }

    // Drawn after the fills, and by hand, since this override replaces the painting QFrame would
    // do.
    drawFrame(&painter);
    if (hasFocus()) {
        painter.setPen(pal.color(QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void MonthCalendar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    if (const int day = dayAt(event->position().toPoint()))
        setDay(day);
    event->accept();
}

void MonthCalendar::keyPressEvent(QKeyEvent* event)
{
    // The keys move the day within the shown month; a move past either end
    // of the month is a write that the calendar ignores.
    if (event->modifiers() & ~(Qt::KeypadModifier)) {
        // The keypad flag alone is let through so the keypad's arrows work; with Shift, Ctrl or
        // Alt the key is left to the base class.
        QFrame::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        setDay(Day() - 1);
        break;
    case Qt::Key_Right:
        setDay(Day() + 1);
        break;
    case Qt::Key_Up:
        setDay(Day() - kColumns);
        break;
    case Qt::Key_Down:
        setDay(Day() + kColumns);
        break;
    case Qt::Key_Home:
        setDay(1);
        break;
    case Qt::Key_End:
        setDay(m_date.daysInMonth());
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    // Reached even when setDay() ignored the move, so Up on the 3rd does not travel on to a parent
    // widget.
    event->accept();
}

void MonthCalendar::focusInEvent(QFocusEvent* event)
{
    update();
    QFrame::focusInEvent(event);
    announceDay();
}

void MonthCalendar::focusOutEvent(QFocusEvent* event)
{
    update();
    QFrame::focusOutEvent(event);
}

void MonthCalendar::changeEvent(QEvent* event)
{
    // Both alter the widths that cellSize() measures, so the layout must ask for the hints again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) {
        updateGeometry();
        update();
    }
    QFrame::changeEvent(event);
}
