/*
 * Ties a check box to one field of the table's current row. Values come in through follow on the
 * table's signals. A user's click goes through nextCheckState, which changes the box and marks it,
 * and writeField stores the change later, when focus leaves or the table emits UpdateRecord.
 */
#include "gui/controls/dbcheckbox.h"

#include <QFocusEvent>

#include "core/errorlog/errorlogtable.h"
#include "core/platform/dispatch.h"
#include "gui/controls/datasource.h"

DbCheckBox::DbCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setTristate(true);
    setCheckState(Qt::PartiallyChecked);
}

DbCheckBox::~DbCheckBox() = default;

void DbCheckBox::setDataSource(DataSource* source)
{
    m_source = source;
    if (ErrorLogTable* t = source ? source->DataSet() : nullptr) {
        connect(t, &ErrorLogTable::recordChanged, this,
                [this](int field) { dispatch::run([&] { follow(field); }); });
        connect(t, &ErrorLogTable::UpdateRecord, this, [this] { writeField(); });
    }
    setDataField(m_field);
}

void DbCheckBox::setDataField(const QString& field)
{
    m_field = field;
    m_fieldIndex = -1;
    if (m_source && m_source->DataSet() && !field.isEmpty())
        m_fieldIndex = m_source->DataSet()->fieldIndex(field);
    dispatch::run([&] { follow(-1); });
}

void DbCheckBox::SetChecked(bool on)
{
    applyState(on ? Qt::Checked : Qt::Unchecked);
}

void DbCheckBox::applyState(Qt::CheckState state)
{
    if (checkState() == state)
        return;
    setCheckState(state);
    Q_EMIT Click();
}

// Here -1 stands for the whole row: it drops the pending mark and also reaches a box without a
// field, which turns grey. With m_fieldIndex 3, a change of field 2 is ignored.
void DbCheckBox::follow(int field)
{
    if (field != -1 && field != m_fieldIndex)
        return;
    if (field == -1)
        m_modified = false;
    ErrorLogTable* t = m_source ? m_source->DataSet() : nullptr;
    Qt::CheckState state = Qt::PartiallyChecked;
    if (t && m_fieldIndex >= 0 && t->Active() && !t->IsEmpty()) {
        const QVariant& v = t->fieldValueAt(m_fieldIndex);
        if (v.isValid())
            state = v.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    applyState(state);
}

// Replaces Qt's own cycle through three states, so a click cannot bring back the grey one. The box
// stays as it is unless the data source reports a pending row.
void DbCheckBox::nextCheckState()
{
    if (m_readOnly || !m_source)
        return;
    dispatch::run([&] {
        if (!m_source->Edit())
            return;
        // A greyed box becomes checked, as an unchecked one does.
        applyState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        m_modified = true;
    });
}

void DbCheckBox::writeField()
{
    if (!m_modified)
        return;
    // Cleared before the write, so whichever trigger comes second, focus loss or UpdateRecord,
    // finds nothing left to store.
    m_modified = false;
    ErrorLogTable* t = m_source ? m_source->DataSet() : nullptr;
    if (!t || m_fieldIndex < 0)
        return;
    const DataSetState s = t->State();
    if (s != DataSetState::Edit && s != DataSetState::Insert)
        return;
    const bool on = Checked();
    dispatch::run([&] { t->setFieldAsBoolean(m_field, on); });
}

void DbCheckBox::focusOutEvent(QFocusEvent* event)
{
    writeField();
    QCheckBox::focusOutEvent(event);
}
