/*
 * Backs the shared cell and table classes with Qt's accessibility registry. The table keeps just
 * an id for each cell it has handed out: child makes and registers a cell on first request,
 * indexOfChild searches those ids, and forgetCells deletes the cells together.
 */
#include "gui/controls/accessibility.h"

#include <QWindow>

QWindow* AccessibleCell::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleCell::parent() const
{
    return QAccessible::queryAccessibleInterface(m_view);
}

void* AccessibleCell::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
}

AccessibleTable::~AccessibleTable()
{
    forgetCells();
}

QAccessibleInterface* AccessibleTable::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // The reference points into the hash, where a missing entry starts as 0, so the id assigned
    // below is stored for the next call.
    QAccessible::Id& id = m_cells[index];
    if (!id)
        id = QAccessible::registerAccessibleInterface(makeCell(index));
    return QAccessible::accessibleInterface(id);
}

// A cell that child has not made yet has no entry and gives -1.
int AccessibleTable::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

void* AccessibleTable::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void AccessibleTable::forgetCells()
{
    for (QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}
