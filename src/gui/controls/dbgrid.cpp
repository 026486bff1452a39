/*
 * Paints a table through a small window of rows, m_rows, read by key instead of loading the whole
 * table. m_topIndex is the window's position for the scroll bar, and m_version the table content
 * the window was read from. The table's signals lead to follow, which shifts the window by a row,
 * places it anew or calls reload; the scroll bar leads to scrolledTo, which moves the window but
 * not the current row. Keys and clicks move the table's current row. Repaints are gathered by
 * schedulePaint.
 */
#include "gui/controls/dbgrid.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

#include "core/platform/dispatch.h"
#include "core/platform/errors.h"
#include "gui/controls/datasource.h"
#include "gui/controls/dbgridaccessible.h"

namespace {

constexpr int kIndicatorWidth = 12;
constexpr int kSetStatusChars = 5;
constexpr int kFileNameChars = 147;
constexpr int kFrameMs = 16;
const QColor kNavy(0x00, 0x00, 0x80);

} // namespace

DbGrid::DbGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    dbgridaccessible::install();
    setFocusPolicy(Qt::ClickFocus);
    // A bar that is always there takes the same height off the viewport at all times, so the row
    // capacity does not depend on the columns' width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_paintTimer.setSingleShot(true);
    connect(&m_paintTimer, &QTimer::timeout, this, [this] {
        showScrollPosition();
        viewport()->update();
    });
    // m_syncingScroll is set while the grid itself moves the bar or its range; without it those
    // changes would come back as a user's scrolling.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_syncingScroll)
            dispatch::run([&] { scrolledTo(v); });
    });
}

DbGrid::~DbGrid() = default;

void DbGrid::setDataSource(DataSource* source)
{
    m_source = source;
    if (ErrorLogTable* t = table()) {
        connect(t, &ErrorLogTable::recordChanged, this, [this](int field) {
            // A change within one field leaves the window's rows in place. A repaint is enough,
            // because paintEvent takes the current row's values from the table.
            if (field >= 0) {
                schedulePaint();
                return;
            }
            dispatch::run([&] { follow(); });
        });
        connect(t, &ErrorLogTable::stateChanged, this,
                [this] { dispatch::run([&] { follow(); }); });
    }
    m_version = 0;
    dispatch::run([&] { follow(); });
}

ErrorLogTable* DbGrid::table() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

int DbGrid::rowHeight() const
{
    return fontMetrics().height() + 1;
}

int DbGrid::titleHeight() const
{
    return rowHeight() + 1;
}

// The count of whole rows that fit below the titles, kept until measureAgain. With a font height
// of 16, a row takes 17 and the titles 18, so a height of 200 gives 182 / 17 = 10. It is at least
// 1, so the reads by capacity ask for a row even in a tiny grid.
int DbGrid::visibleRowCapacity() const
{
    // From the grid's own size: the viewport is laid out only once shown.
    if (m_capacity < 0)
        m_capacity = qMax(1, (maximumViewportSize().height() - titleHeight()) / rowHeight());
    return m_capacity;
}

int DbGrid::columnWidth(int column) const
{
    // A negative first width marks all three as not measured; measureAgain sets it when the font,
    // style or size changes.
    if (m_columnWidths[0] < 0) {
        const int ch = fontMetrics().averageCharWidth();
        m_columnWidths = {kIndicatorWidth,
                          qMax(kSetStatusChars * ch + 4,
                               fontMetrics().horizontalAdvance(QStringLiteral("Set Status")) + 6),
                          kFileNameChars * ch + 4};
    }
    return m_columnWidths[std::size_t(qBound(0, column, 2))];
}

void DbGrid::measureAgain()
{
    m_capacity = -1;
    m_columnWidths[0] = -1;
    // Makes updateScrollBars set the ranges again even when the row count and width are the same,
    // since the capacity may differ.
    m_rangeCount = -1;
}

QRect DbGrid::rowRect(int index) const
{
    return QRect(0, titleHeight() + index * rowHeight(), viewport()->width(), rowHeight());
}

// Column 0 here is the first one after the indicator, hence columnWidth(column + 1). A negative
// index asks for the title cell.
QRect DbGrid::cellRect(int index, int column) const
{
    const int left =
        -horizontalScrollBar()->value() + columnWidth(0) + (column == 0 ? 0 : columnWidth(1));
    if (index < 0)
        return QRect(left, 0, columnWidth(column + 1), titleHeight());
    return QRect(left, titleHeight() + index * rowHeight(), columnWidth(column + 1), rowHeight());
}

// Keeps paints at least kFrameMs apart. If the last one began 5 ms ago, the timer runs for the
// remaining 11 ms, and further calls until then add nothing. Before the first paint the wait
// counts as over.
void DbGrid::schedulePaint()
{
    if (m_paintTimer.isActive())
        return;
    const qint64 since = m_lastPaint.isValid() ? m_lastPaint.elapsed() : kFrameMs;
    if (since >= kFrameMs) {
        showScrollPosition();
        viewport()->update();
    } else
        m_paintTimer.start(int(kFrameMs - since));
}

int DbGrid::indexOf(const ErrorLogKey& key) const
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[i].key == key)
            return i;
    }
    return -1;
}

// Brings the window in line with the table's current row. A row already in the window needs no
// reading, and new content or an empty window goes to reload.
void DbGrid::follow()
{
    ErrorLogTable* t = table();
    if (!t || !t->Active() || m_version != t->contentVersion() || m_rows.isEmpty()) {
        reload();
        return;
    }
    const ErrorLogRow* current = t->currentRow();
    if (current && indexOf(current->key) < 0) {
        // A step past either edge scrolls by one row, from what the table
        // already holds.
        const int cap = visibleRowCapacity();
        const std::optional<ErrorLogKey> from = t->previousKey();
        // With 10 rows that fit and the window at top index 4, a step from the last row appends
        // the new one, drops the first and makes the top index 5. A window that is not yet full
        // just grows.
        if (t->lastMove() == ErrorLogTable::Move::Next && from == m_rows.last().key) {
            m_rows.append(*current);
            if (m_rows.size() > cap) {
                m_rows.removeFirst();
                ++m_topIndex;
            }
        } else if (t->lastMove() == ErrorLogTable::Move::Prior && from == m_rows.first().key) {
            m_rows.prepend(*current);
            m_topIndex = qMax(0, m_topIndex - 1);
            if (m_rows.size() > cap)
                m_rows.removeLast();
        } else {
            placeCurrent();
        }
        updateScrollBars();
    }
    if (current && (t->Bof() || t->Eof()))
        pinPositionAtEnds();
    schedulePaint();
}

// Reads the window again from its old top row, so the view stays put when the content changes,
// then makes sure the current row is in it. Without an active table the window is emptied.
void DbGrid::reload()
{
    ErrorLogTable* t = table();
    if (!t || !t->Active()) {
        m_rows.clear();
        m_version = 0;
        m_topIndex = 0;
        updateScrollBars();
        schedulePaint();
        return;
    }
    // Taken before the reads: if the content changes during them, the stored version no longer
    // matches and the next follow reloads.
    const quint64 version = t->contentVersion();
    const int cap = visibleRowCapacity();
    try {
        QList<ErrorLogRow> rows;
        if (!m_rows.isEmpty())
            rows = t->rowsAfter(m_rows.first().key, cap, true);
        if (rows.isEmpty()) {
            rows = t->rowsAfter(std::nullopt, cap);
            m_topIndex = 0;
        } else if (rows.size() < cap) {
            // Near the end: show as many rows as fit, ending on the last one.
            const QList<ErrorLogRow> before =
                t->rowsBefore(rows.first().key, cap - int(rows.size()));
            // The rows before come nearest first, so prepending them in turn keeps the order. With
            // room for 10 and 6 rows left from the old top, 4 are added; in a table of 50 the top
            // index becomes 40.
            for (const ErrorLogRow& r : before)
                rows.prepend(r);
            m_topIndex = qMax(0, t->RecordCount() - int(rows.size()));
        }
        m_rows = rows;
        m_version = version;
        placeCurrent();
        pinPositionAtEnds();
    } catch (const DatabaseError&) {
        // A table another program holds, or a failed read: the window keeps
        // what it shows and is read again at the next change.
        m_version = 0;
    }
    updateScrollBars();
    schedulePaint();
}

// Moves the window when the current row is outside it. A current row above the window becomes its
// top row; true asks for the row of the key itself as well as those after it.
void DbGrid::placeCurrent()
{
    ErrorLogTable* t = table();
    const std::optional<ErrorLogKey> cur = t ? t->currentKey() : std::nullopt;
    if (!cur || m_rows.isEmpty() || indexOf(*cur) >= 0)
        return;
    const int cap = visibleRowCapacity();
    if (*cur < m_rows.first().key) {
        m_rows = t->rowsAfter(cur, cap, true);
    } else {
        // Below the window: the current row becomes the bottom row.
        QList<ErrorLogRow> rows = t->rowsBefore(cur, cap - 1);
        // These rows come nearest first and are turned round to table order. With room for 10,
        // they are up to 9 rows, and the current one is added last.
        std::reverse(rows.begin(), rows.end());
        rows += t->rowsAfter(cur, 1, true);
        m_rows = rows;
    }
    pinPositionAtEnds();
}

// Corrects m_topIndex where the position can be known for certain: 0 when no row comes before the
// window, and the row count less the window's size when none comes after it. With 100 rows and 10
// shown at the end that is 90. Elsewhere the index is just kept within these bounds.
void DbGrid::pinPositionAtEnds()
{
    ErrorLogTable* t = table();
    if (!t || !t->Active() || m_rows.isEmpty())
        return;
    const qint32 count = t->RecordCount();
    const int cap = visibleRowCapacity();
    if (count <= cap || t->rowsBefore(m_rows.first().key, 1).isEmpty())
        m_topIndex = 0;
    else if (t->rowsAfter(m_rows.last().key, 1).isEmpty())
        m_topIndex = qMax(0, count - int(m_rows.size()));
    m_topIndex = qBound(0, m_topIndex, qMax(0, count - int(m_rows.size())));
}

void DbGrid::updateScrollBars()
{
    // The bar's new place is painted with the rows, once per frame.
    m_scrollPending = true;
    schedulePaint();
    ErrorLogTable* t = table();
    const int cap = visibleRowCapacity();
    const qint32 count = t && t->Active() ? t->RecordCount() : 0;
    const int width = viewport()->width();
    // A step through the rows changes neither.
    if (count == m_rangeCount && width == m_rangeWidth)
        return;
    m_rangeCount = count;
    m_rangeWidth = width;
    // A smaller range can pull the bar's value down and emit valueChanged, which must not reach
    // scrolledTo.
    m_syncingScroll = true;
    QScrollBar* v = verticalScrollBar();
    // The highest value is the top index of the last full page: 90 for 100 rows with 10 that fit.
    v->setRange(0, qMax(0, count - cap));
    v->setPageStep(cap);
    const int total = columnWidth(0) + columnWidth(1) + columnWidth(2);
    horizontalScrollBar()->setRange(0, qMax(0, total - width));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 4);
    m_syncingScroll = false;
}

void DbGrid::showScrollPosition()
{
    if (!m_scrollPending)
        return;
    m_scrollPending = false;
    QScrollBar* v = verticalScrollBar();
    // While the user holds the slider, it is not moved under the hand.
    if (v->isSliderDown() || v->value() == m_topIndex)
        return;
    m_syncingScroll = true;
    v->setValue(m_topIndex);
    m_syncingScroll = false;
}

// Moves the window to the bar's new value. With room for 10 and top index 40, a value of 43 reads
// 3 rows after the top and takes the last one's key as the new top. A value of 90 is further than
// two pages, so the row is looked up by position. If no row is found, the window stays.
void DbGrid::scrolledTo(int value)
{
    ErrorLogTable* t = table();
    if (!t || !t->Active())
        return;
    const int cap = visibleRowCapacity();
    const int delta = value - m_topIndex;
    // Steps and pages move by key from the top row; only a jump of the
    // slider looks the row up by its position.
    std::optional<ErrorLogKey> top;
    int moved = delta;
    const std::optional<ErrorLogKey> from =
        m_rows.isEmpty() ? std::nullopt : std::optional<ErrorLogKey>(m_rows.first().key);
    try {
        if (from && delta > 0 && delta <= 2 * cap) {
            const QList<ErrorLogRow> rows = t->rowsAfter(from, delta);
            if (!rows.isEmpty())
                top = rows.last().key;
            // Counts the rows really found, so the index does not run ahead of the window when
            // fewer were left than asked for.
            moved = int(rows.size());
        } else if (from && delta < 0 && -delta <= 2 * cap) {
            const QList<ErrorLogRow> rows = t->rowsBefore(from, -delta);
            if (!rows.isEmpty())
                top = rows.last().key;
            moved = -int(rows.size());
        } else if (delta != 0) {
            if (const auto row = t->rowAt(value))
                top = row->key;
        }
        if (top) {
            m_rows = t->rowsAfter(top, cap, true);
            m_topIndex = qMax(0, m_topIndex + moved);
            if (delta != moved && !(from && qAbs(delta) <= 2 * cap))
                m_topIndex = value;
            pinPositionAtEnds();
        }
    } catch (const DatabaseError&) {
        m_version = 0;
    }
    // Puts the bar back where the window really is, after a short or failed read or a correction
    // at the ends.
    if (m_topIndex != value) {
        m_syncingScroll = true;
        verticalScrollBar()->setValue(m_topIndex);
        m_syncingScroll = false;
    }
    schedulePaint();
}

// Called by Qt when either bar moves. No pixels are shifted, as paintEvent works out the places
// anew from the horizontal bar's value and m_rows.
void DbGrid::scrollContentsBy(int, int)
{
    schedulePaint();
}

void DbGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Must come before reload, which reads as many rows as the capacity says.
    measureAgain();
    dispatch::run([&] { reload(); });
}

void DbGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measureAgain();
        dispatch::run([&] { reload(); });
    }
}

// Draws titles, rows and grid lines from m_rows, reading no further rows from the table. Starting
// m_lastPaint here gives schedulePaint the time of the last frame.
void DbGrid::paintEvent(QPaintEvent*)
{
    m_lastPaint.start();
    dbgridaccessible::shown(this);
    QPainter p(viewport());
    const int dx = -horizontalScrollBar()->value();
    const int rh = rowHeight();
    const int th = titleHeight();
    const int w0 = columnWidth(0), w1 = columnWidth(1), w2 = columnWidth(2);
    const QColor lines = palette().color(QPalette::Mid);
    ErrorLogTable* t = table();
    const std::optional<ErrorLogKey> cur = t ? t->currentKey() : std::nullopt;
    const DataSetState state = t ? t->State() : DataSetState::Inactive;

    // Titles: left-aligned, navy, on the button face.
    p.fillRect(QRect(0, 0, viewport()->width(), th), palette().color(QPalette::Button));
    p.setPen(kNavy);
    p.drawText(QRect(dx + w0 + 3, 0, w1 - 4, th), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Set Status"));
    p.drawText(QRect(dx + w0 + w1 + 3, 0, w2 - 4, th), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("File Name"));

    // A row being inserted shows as a row of its own above the current one.
    QList<ErrorLogRow> rows = m_rows;
    // The new row takes the current row's index: with that row at 4, the new one is drawn at 4 and
    // the current one moves to 5. If the current row is not in the window, the new one goes on
    // top.
    int pendingAt = -1;
    if (state == DataSetState::Insert) {
        pendingAt = 0;
        for (int i = 0; cur && i < int(rows.size()); ++i) {
            if (rows[i].key == *cur)
                pendingAt = i;
        }
        rows.insert(pendingAt, ErrorLogRow{});
    }
    // Allows one row beyond the capacity, so the added row does not push out the last one of a
    // full window.
    const int shown = qMin(int(rows.size()), visibleRowCapacity() + 1);
    for (int i = 0; i < shown; ++i) {
        const ErrorLogRow& r = rows[i];
        const bool isCurrent =
            state == DataSetState::Insert ? i == pendingAt : (cur && r.key == *cur);
        // The current row's values come from the table, so a pending change shows although m_rows
        // still holds the old ones.
        const ErrorLogValues v = isCurrent && t ? t->currentValues() : r.values;
        const int y = th + i * rh;
        if (isCurrent) {
            // Row indicator: a triangle while browsing, a bar while editing,
            // a star while inserting.
            p.setPen(Qt::black);
            p.setBrush(Qt::black);
            const int cy = y + rh / 2;
            if (state == DataSetState::Browse) {
                const QPoint tri[3] = {{3, cy - 4}, {3, cy + 4}, {8, cy}};
                p.drawPolygon(tri, 3);
            } else {
                p.drawText(QRect(0, y, w0, rh), Qt::AlignCenter,
                           state == DataSetState::Insert ? QStringLiteral("*")
                                                         : QStringLiteral("I"));
            }
            p.setBrush(Qt::NoBrush);
        }
        QStyleOptionButton box;
        box.initFrom(this);
        const int bs = qMin(rh - 2, 13);
        box.rect = QRect(dx + w0 + (w1 - bs) / 2, y + (rh - bs) / 2, bs, bs);
        // An empty value is drawn unticked here, whereas DbCheckBox shows it greyed.
        box.state = QStyle::State_Enabled |
                    (v[3].isValid() && v[3].toBool() ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(dx + w0 + w1 + 3, y, w2 - 4, rh), Qt::AlignLeft | Qt::AlignVCenter,
                   QFile::decodeName(v[0].toByteArray()));
        p.setPen(lines);
        p.drawLine(0, y + rh - 1, viewport()->width(), y + rh - 1);
    }
    p.setPen(lines);
    p.drawLine(0, th - 1, viewport()->width(), th - 1);
    const int bottom = th + shown * rh;
    p.drawLine(w0 - 1, 0, w0 - 1, bottom);
    p.drawLine(dx + w0 + w1 - 1, 0, dx + w0 + w1 - 1, bottom);
    p.drawLine(dx + w0 + w1 + w2 - 1, 0, dx + w0 + w1 + w2 - 1, bottom);
}

void DbGrid::mousePressEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mousePressEvent(event);
    const int y = event->position().toPoint().y() - titleHeight();
    // Tested before the division, which rounds towards zero: -5 / 17 is 0 and would pick the first
    // row for a click on the titles.
    if (y < 0)
        return;
    const int index = y / rowHeight();
    if (index >= int(m_rows.size()))
        return;
    // A copy, since moving the table's current row can lead to follow and change m_rows.
    const ErrorLogKey key = m_rows[index].key;
    dispatch::run([&] {
        if (ErrorLogTable* t = table(); t && t->Active())
            t->Locate(key);
    });
}

// Steps row by row and stops at the first or last row, so a page key near an end goes as far as it
// can.
void DbGrid::moveBy(int rows)
{
    ErrorLogTable* t = table();
    if (!t || !t->Active())
        return;
    for (int i = 0; i < qAbs(rows); ++i) {
        if (rows > 0) {
            t->Next();
            if (t->Eof())
                break;
        } else {
            t->Prior();
            if (t->Bof())
                break;
        }
    }
}

void DbGrid::keyPressEvent(QKeyEvent* event)
{
    ErrorLogTable* t = table();
    const int page = visibleRowCapacity();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    bool handled = true;
    dispatch::run([&] {
        switch (event->key()) {
        case Qt::Key_Up:
            moveBy(-1);
            break;
        case Qt::Key_Down:
            moveBy(1);
            break;
        case Qt::Key_PageUp:
            moveBy(-page);
            break;
        case Qt::Key_PageDown:
            moveBy(page);
            break;
        case Qt::Key_Home:
            // Without Ctrl, or without an active table, Home and End scroll sideways and leave the
            // current row alone.
            if (ctrl && t && t->Active())
                t->First();
            else
                horizontalScrollBar()->setValue(0);
            break;
        case Qt::Key_End:
            if (ctrl && t && t->Active())
                t->Last();
            else
                horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
            break;
        case Qt::Key_Left:
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Qt::Key_Right:
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Qt::Key_Escape:
            if (t)
                t->Cancel();
            break;
        default:
            // Only keys not listed above go on to the base class.
            handled = false;
        }
    });
    if (handled)
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

// The base class passes the wheel to the scroll bars, so the window moves through scrolledTo and
// the current row stays.
void DbGrid::wheelEvent(QWheelEvent* event)
{
    QAbstractScrollArea::wheelEvent(event);
}
