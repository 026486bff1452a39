#include "gui/controls/dbgridaccessible.h"

#include <optional>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFile>
#include <QHash>
#include <QPointer>

#include "core/errorlog/errorlogtable.h"
#include "gui/controls/dbgrid.h"

namespace dbgridaccessible {
namespace {

constexpr int kColumns = 2;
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

bool isCurrent(const DbGrid* grid, int index)
{
    ErrorLogTable* table = grid->table();
    const QList<ErrorLogRow>& rows = grid->visibleRows();
    return table && table->Active() && index >= 0 && index < rows.size() &&
           table->currentKey() == rows[index].key;
}

/// A title (row -1) or a cell of a shown row.
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CellAccessible(DbGrid* grid, int row, int column) : m_grid(grid), m_row(row), m_column(column)
    {
    }

    bool isValid() const override
    {
        return m_grid && (m_row < 0 || m_row < m_grid->visibleRows().size());
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_grid);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return QString();
        if (m_row < 0)
            return title(m_column);
        if (m_column == 0)
            return QString();
        const auto values = shownValues(m_grid, m_row);
        return values ? QFile::decodeName((*values)[kFileNameField].toByteArray()) : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect r = m_grid->cellRect(m_row, m_column);
        return QRect(m_grid->viewport()->mapToGlobal(r.topLeft()), r.size());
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
        if (isCurrent(m_grid, m_row)) {
            state.selected = true;
            state.focused = m_grid->hasFocus() && m_column == 1;
        }
        if (m_column == 0) {
            state.checkable = true;
            const auto values = shownValues(m_grid, m_row);
            state.checked = values && (*values)[kSetStatusField].toBool();
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override { return m_row >= 0 && isCurrent(m_grid, m_row); }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* grid = parent();
        if (m_row < 0 || !grid)
            return {};
        return {grid->child(m_column)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return qMax(0, m_row); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<DbGrid> m_grid;
    int m_row;
    int m_column;
};

class GridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    static QAccessibleInterface* create(const QString& className, QObject* object)
    {
        if (className != QLatin1String("DbGrid") || !object || !object->isWidgetType())
            return nullptr;
        return new GridAccessible(static_cast<DbGrid*>(object));
    }

    explicit GridAccessible(DbGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override { forgetCells(); }

    DbGrid* grid() const { return static_cast<DbGrid*>(widget()); }
    int rows() const { return int(grid()->visibleRows().size()); }

    /// Whether what the grid shows differs from what it showed when last
    /// asked.
    bool shownChanged()
    {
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
        m_shownKeys = keys;
        m_shownMarks = marks;
        m_shownCurrent = current;
        return true;
    }

    int childCount() const override { return kColumns + rows() * kColumns; }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        QAccessible::Id& id = m_cells[index];
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new CellAccessible(grid(), index / kColumns - 1, index % kColumns));
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint pos = grid()->viewport()->mapFromGlobal(QPoint(x, y));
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

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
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
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return kColumns; }
    int rowCount() const override { return rows(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        for (int row = 0; row < rows(); ++row) {
            if (isCurrent(grid(), row))
                return {row};
        }
        return {};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return isCurrent(grid(), row); }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

private:
    void forgetCells()
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    mutable QHash<int, QAccessible::Id> m_cells;
    QList<ErrorLogKey> m_shownKeys;
    QList<bool> m_shownMarks;
    std::optional<ErrorLogKey> m_shownCurrent;
};

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&GridAccessible::create);
        return true;
    }();
    Q_UNUSED(installed);
}

void shown(DbGrid* grid)
{
    if (!QAccessible::isActive())
        return;
    auto* accessible = dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(grid));
    if (accessible && accessible->shownChanged()) {
        QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace dbgridaccessible
