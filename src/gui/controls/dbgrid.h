#pragma once

#include <optional>

#include <QAbstractScrollArea>
#include <QList>
#include <QTimer>

#include "core/errorlog/errorlogtable.h"

class DataSource;

/// A read-only grid over the data set: a row indicator, then the "Set
/// Status" column drawn as a check box and the "File Name" column. It reads
/// only the rows it shows, by key, so a large table scrolls smoothly; a click
/// or a cursor key moves the data set's current row.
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    ErrorLogTable* table() const;
    void reload();
    void placeCurrent();
    void updateScrollBars();
    void scrolledTo(int value);
    void moveBy(int rows);
    int columnWidth(int column) const;

    DataSource* m_source = nullptr;
    std::optional<ErrorLogKey> m_top;
    QList<ErrorLogRow> m_rows;
    bool m_syncingScroll = false;
    qint32 m_topIndex = 0; ///< the top row's position as last known
    QTimer m_positionTimer;
};
