#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

/// What our own painted controls share in reporting themselves to assistive
/// tools as the standard control of their kind does.

/// Has every Widget report itself through Interface (constructed with the
/// widget); installs the factory once, whatever the number of calls.
template <class Widget, class Interface> void installAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className != QLatin1String(Widget::staticMetaObject.className()) || !object ||
                    !object->isWidgetType())
                    return nullptr;
                return new Interface(static_cast<Widget*>(object));
            });
        return true;
    }();
    Q_UNUSED(installed);
}

/// Lists and tables: cells that are no objects of their own and read what
/// they show from their widget, in a table whose rows alone are selected.

/// A cell of view: no children; its table is the view's interface.
class AccessibleCell : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    explicit AccessibleCell(QWidget* view) : m_view(view) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override;

    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

protected:
    QWidget* view() const { return m_view; }

private:
    QPointer<QWidget> m_view;
};

/// A view whose children are cells made on first use and dropped together
/// when what it shows is new. Columns are never selected on their own, and
/// tools select nothing.
class AccessibleTable : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    AccessibleTable(QWidget* view, QAccessible::Role role) : QAccessibleWidget(view, role) {}
    ~AccessibleTable() override;

    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

protected:
    /// The cell at child index, made anew (owned by the caller).
    virtual QAccessibleInterface* makeCell(int index) const = 0;
    /// Drops every cell made so far.
    void forgetCells();

private:
    mutable QHash<int, QAccessible::Id> m_cells;
};
