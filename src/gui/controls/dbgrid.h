#pragma once

#include <array>
#include <optional>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include "core/errorlog/errorlogtable.h"

class DataSource;

/// A read-only grid over the data set: a row indicator, then the "Set
/// Status" column drawn as a check box and the "File Name" column. It keeps
/// the window of rows it shows and reads rows by key only when the current
/// row leaves it or rows change, so moves cost the same in a large table as
/// in a small one; it paints at most once per screen frame. A click or a
/// cursor key moves the data set's current row.
class DbGrid final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DbGrid)

public:
    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setDataSource(DataSource* source);

    /// The rows shown, top first (for tests and accessibility).
    const QList<ErrorLogRow>& visibleRows() const { return m_rows; }
    int visibleRowCapacity() const;
    int rowHeight() const;
    int titleHeight() const;
    /// Viewport rectangle of the shown row at index (0 = top).
    QRect rowRect(int index) const;
    /// Viewport rectangle of a cell of the shown row at index, or of the
    /// title for index -1: column 0 is "Set Status", 1 "File Name".
    QRect cellRect(int index, int column) const;
    /// The data set shown, if any.
    ErrorLogTable* table() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    /// The current row moved or the rows changed: the window follows.
    void follow();
    /// Reads the window again from its top row, then puts the current row
    /// in it.
    void reload();
    void placeCurrent();
    /// Whether the window's first row is the table's first, and its last
    /// the last: where the top row's position is known exactly.
    void pinPositionAtEnds();
    int indexOf(const ErrorLogKey& key) const;
    void updateScrollBars();
    void scrolledTo(int value);
    void moveBy(int rows);
    int columnWidth(int column) const;
    /// The size or font changed: capacity, widths and ranges anew.
    void measureAgain();
    /// Asks for a paint, at most one per screen frame.
    void schedulePaint();
    /// Puts the scroll bar at the top row's position, when that changed.
    void showScrollPosition();

    DataSource* m_source = nullptr;
    QList<ErrorLogRow> m_rows;
    quint64 m_version = 0; ///< the table's content version m_rows were read at
    bool m_syncingScroll = false;
    /// The top row's position: exact at either end of the table, kept by
    /// the moves in between.
    qint32 m_topIndex = 0;
    bool m_scrollPending = false;
    // Measured once per size and font.
    mutable int m_capacity = -1;
    mutable std::array<int, 3> m_columnWidths = {-1, -1, -1};
    /// What the scroll bars' ranges were set for.
    qint32 m_rangeCount = -1;
    int m_rangeWidth = -1;
    QTimer m_paintTimer;
    QElapsedTimer m_lastPaint;
};
