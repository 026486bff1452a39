/*
 * Presents a painted grid to assistive tools as a table, built from what the grid holds at the
 * moment of asking. The table object answers questions about structure and makes cell objects by
 * child index, titles first and then row by row. A cell keeps its own row and column and looks the
 * rest up in the grid each time, so it follows a change of rows. After a paint, shown() compares
 * the rows, check marks and current key with those noted before and announces a reset when they
 * differ.
 */
#include "gui/controls/dbgridaccessible.h"

#include <optional>

#include <QFile>

#include "core/errorlog/errorlogtable.h"
#include "gui/controls/accessibility.h"
#include "gui/controls/dbgrid.h"

namespace dbgridaccessible {
namespace {

constexpr int kColumns = 2;
// Positions within ErrorLogValues, not grid columns: column 0 shows field 3 and column 1 shows
// field 0.
constexpr int kFileNameField = 0;
constexpr int kSetStatusField = 3;

QString title(int column)
{
    return column == 0 ? QStringLiteral("Set Status") : QStringLiteral("File Name");
}

/// Shown row at index, or nothing; the current row with its pending edits,
/// as the grid paints it.
std::optional<ErrorLogValues> shownValues(const DbGrid* grid, int index)
{
    const QList<ErrorLogRow>& rows = grid->visibleRows();
    if (index < 0 || index >= rows.size())
        return std::nullopt;
    ErrorLogTable* table = grid->table();
    if (table && table->Active() && table->currentKey() == rows[index].key)
        return table->currentValues();
    return rows[index].values;
}

// Rows are matched by key, so the answer holds wherever the window stands in the table. An index
// outside the window gives false, and so does a title's -1.
bool isCurrent(const DbGrid* grid, int index)
{
    ErrorLogTable* table = grid->table();
    const QList<ErrorLogRow>& rows = grid->visibleRows();
    return table && table->Active() && index >= 0 && index < rows.size() &&
           table->currentKey() == rows[index].key;
}

/// A title (row -1) or a cell of a shown row.
class CellAccessible final : public AccessibleCell
{
public:
    CellAccessible(DbGrid* grid, int row, int column)
        : AccessibleCell(grid), m_row(row), m_column(column)
    {
    }

    DbGrid* grid() const { return static_cast<DbGrid*>(view()); }
    bool isValid() const override
    {
        // A title needs only the grid; a row cell turns invalid once the window holds too few
        // rows. With 5 rows shown, row 4 is valid and row 5 is not.
        return grid() && (m_row < 0 || m_row < grid()->visibleRows().size());
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return QString();
        if (m_row < 0)
            return title(m_column);
        // The check box has no text; its value is told by the checked state instead.
        if (m_column == 0)
            return QString();
        const auto values = shownValues(grid(), m_row);
        return values ? QFile::decodeName((*values)[kFileNameField].toByteArray()) : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect r = grid()->cellRect(m_row, m_column);
        // The grid answers in viewport coordinates and tools expect screen coordinates. Only the
        // corner needs mapping, as the size is the same in both.
        return QRect(grid()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (m_row < 0)
            return state;
        state.selectable = true;
        state.focusable = true;
        state.readOnly = true;
        if (isCurrent(grid(), m_row)) {
            state.selected = true;
            // One cell of the row carries the focus, the same one that focusChild() returns.
            state.focused = grid()->hasFocus() && m_column == 1;
        }
        if (m_column == 0) {
            state.checkable = true;
            const auto values = shownValues(grid(), m_row);
            state.checked = values && (*values)[kSetStatusField].toBool();
        }
        return state;
    }

    bool isSelected() const override { return m_row >= 0 && isCurrent(grid(), m_row); }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* table = parent();
        if (m_row < 0 || !table)
            return {};
        // The titles are the table's first children, so a column number is also the child index of
        // its title.
        return {table->child(m_column)};
    }
    int columnIndex() const override { return m_column; }
    // A title answers 0, as the first data row does, and never -1.
    int rowIndex() const override { return qMax(0, m_row); }

private:
    int m_row;
    int m_column;
};

class GridAccessible final : public AccessibleTable
{
public:
    explicit GridAccessible(DbGrid* grid) : AccessibleTable(grid, QAccessible::Table) {}

    DbGrid* grid() const { return static_cast<DbGrid*>(widget()); }
    int rows() const { return int(grid()->visibleRows().size()); }

    /// Whether what the grid shows differs from what it showed when last
    /// asked.
    bool shownChanged()
    {
        // The first call compares with an empty snapshot, so it reports a change as soon as a row
        // is shown.
        QList<ErrorLogKey> keys;
        QList<bool> marks;
        for (int i = 0; i < rows(); ++i) {
            keys << grid()->visibleRows()[i].key;
            const auto values = shownValues(grid(), i);
            marks << (values && (*values)[kSetStatusField].toBool());
        }
        ErrorLogTable* table = grid()->table();
        const std::optional<ErrorLogKey> current =
            table && table->Active() ? table->currentKey() : std::nullopt;
        if (keys == m_shownKeys && marks == m_shownMarks && current == m_shownCurrent)
            return false;
        // Asking has a side effect: after a change, a second call with nothing new in between
        // returns false.
        m_shownKeys = keys;
        m_shownMarks = marks;
        m_shownCurrent = current;
        return true;
    }

    // With 4 rows shown there are 2 titles and 4 * 2 cells, 10 children in all.
    int childCount() const override { return kColumns + rows() * kColumns; }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint pos = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        // Row -1 stands for the titles, as cellRect() takes it. Adding 1 to the row makes the
        // title of column 1 child 1 and the first cell of row 0 child 2.
        for (int row = -1; row < rows(); ++row) {
            for (int column = 0; column < kColumns; ++column) {
                if (grid()->cellRect(row, column).contains(pos))
                    return child((row + 1) * kColumns + column);
            }
        }
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!grid()->hasFocus())
            return nullptr;
        const QList<int> current = selectedRows();
        return current.isEmpty() ? nullptr : cellAt(current.first(), 1);
    }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Row 0 is the first data row here, so titles cannot be reached through this function.
        if (row < 0 || row >= rows() || column < 0 || column >= kColumns)
            return nullptr;
        return child((row + 1) * kColumns + column);
    }
    int selectedCellCount() const override { return int(selectedRows().size()) * kColumns; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows()) {
            for (int column = 0; column < kColumns; ++column)
                cells << cellAt(row, column);
        }
        return cells;
    }
    QString columnDescription(int column) const override { return title(column); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return kColumns; }
    int rowCount() const override { return rows(); }
    QList<int> selectedRows() const override
    {
        for (int row = 0; row < rows(); ++row) {
            if (isCurrent(grid(), row))
                return {row};
        }
        return {};
    }
    bool isRowSelected(int row) const override { return isCurrent(grid(), row); }

protected:
    QAccessibleInterface* makeCell(int index) const override
    {
        // Undoes the child numbering: index 1 gives row -1, column 1, and index 5 gives row 5 / 2
        // - 1 = 1, column 1.
        return new CellAccessible(grid(), index / kColumns - 1, index % kColumns);
    }

private:
    QList<ErrorLogKey> m_shownKeys;
    QList<bool> m_shownMarks;
    std::optional<ErrorLogKey> m_shownCurrent;
};

} // namespace

void install()
{
    installAccessible<DbGrid, GridAccessible>();
}

void shown(DbGrid* grid)
{
    if (!QAccessible::isActive())
        return;
    // The cast gives null, and nothing is sent, when the grid's interface is of another type.
    auto* accessible = dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(grid));
    if (accessible && accessible->shownChanged()) {
        // A reset tells tools to drop all they have cached of the table, so the single differences
        // need not be worked out.
        QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace dbgridaccessible
