#include "gui/controls/monthcalendar.h"

#include "platform/clock.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

MonthCalendar::MonthCalendar(QWidget* parent) : QFrame(parent), m_date(clk::now().date())
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    describeForAccessibility();
}

MonthCalendar::~MonthCalendar() = default;

void MonthCalendar::setYear(int year)
{
    if (year <= 0 || year == Year())
        return;
    changeTo(year, Month(), Day());
}

void MonthCalendar::setMonth(int month)
{
    if (month <= 0 || month == Month() || month > 12)
        return;
    changeTo(Year(), month, Day());
}

void MonthCalendar::setDay(int day)
{
    if (day <= 0 || day == Day() || day > m_date.daysInMonth())
        return;
    changeTo(Year(), Month(), day);
}

void MonthCalendar::setCalendarDate(const QDate& date)
{
    if (date == m_date)
        return;
    changeTo(date.year(), date.month(), date.day());
}

void MonthCalendar::changeTo(int year, int month, int day)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        throw ConvertError();
    m_date = QDate(year, month, day);
    describeForAccessibility();
    update();
    Q_EMIT changed();
}

void MonthCalendar::describeForAccessibility()
{
    setAccessibleDescription(locale().toString(m_date, QLocale::LongFormat));
}

int MonthCalendar::firstColumn() const
{
    return QDate(Year(), Month(), 1).dayOfWeek() % kColumns; // Qt counts Sunday as 7
}

QRect MonthCalendar::cellRect(int row, int column) const
{
    // Spread the spare pixels over the cells, so the grid fills the control.
    const QRect area = contentsRect();
    const int left = area.left() + column * area.width() / kColumns;
    const int right = area.left() + (column + 1) * area.width() / kColumns;
    const int top = area.top() + row * area.height() / kRows;
    const int bottom = area.top() + (row + 1) * area.height() / kRows;
    return QRect(left, top, right - left, bottom - top);
}

QRect MonthCalendar::dayRect(int day) const
{
    const int index = firstColumn() + day - 1;
    return cellRect(1 + index / kColumns, index % kColumns);
}

int MonthCalendar::dayAt(const QPoint& pos) const
{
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
    for (int column = 0; column < kColumns; ++column) {
        const int weekday = column == 0 ? 7 : column;
        painter.drawText(cellRect(0, column), Qt::AlignCenter,
                         locale().dayName(weekday, QLocale::ShortFormat));
    }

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
            painter.setPen(pal.color(QPalette::Text));
            painter.drawText(cell, Qt::AlignCenter, QString::number(day));
        }
    }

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
    event->accept();
}

void MonthCalendar::focusInEvent(QFocusEvent* event)
{
    update();
    QFrame::focusInEvent(event);
}

void MonthCalendar::focusOutEvent(QFocusEvent* event)
{
    update();
    QFrame::focusOutEvent(event);
}

void MonthCalendar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) {
        updateGeometry();
        describeForAccessibility();
        update();
    }
    QFrame::changeEvent(event);
}
