/*
 * Shows one field of the table's current row as text. Setting the source or the field looks up the
 * field's index and calls follow, which recordChanged calls too; follow remembers what the text
 * was made from to avoid formatting it again.
 */
#include "gui/controls/dbedit.h"

#include "core/errorlog/errorlogtable.h"
#include "core/platform/dispatch.h"
#include "core/platform/regional.h"
#include "gui/controls/datasource.h"

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
}

DbEdit::~DbEdit() = default;

void DbEdit::setDataSource(DataSource* source)
{
    m_source = source;
    if (ErrorLogTable* t = source ? source->DataSet() : nullptr) {
        connect(t, &ErrorLogTable::recordChanged, this,
                [this](int field) { dispatch::run([&] { follow(field); }); });
    }
    setDataField(m_field);
}

void DbEdit::setDataField(const QString& field)
{
    m_field = field;
    m_fieldIndex = -1;
    // Forgets the last value, so the new field's text is made even if its value equals the old
    // field's.
    m_followed = false;
    if (m_source && m_source->DataSet() && !field.isEmpty())
        m_fieldIndex = m_source->DataSet()->fieldIndex(field);
    dispatch::run([&] { follow(-1); });
}

void DbEdit::follow(int field)
{
    if (field != -1 && field != m_fieldIndex)
        return;
    ErrorLogTable* t = m_source ? m_source->DataSet() : nullptr;
    const bool shown = t && m_fieldIndex >= 0 && t->Active();
    // The conditional yields a temporary, which the reference keeps alive to the end of the
    // method.
    const QVariant& v = shown ? t->fieldValueAt(m_fieldIndex) : QVariant();
    // Rows logged on one day show one date: the text is made only when the
    // value changes.
    if (m_followed && shown == m_shownActive && v == m_shownValue)
        return;
    m_followed = true;
    // An invalid value alone cannot tell an empty field from a closed table, so the flag is kept
    // beside it.
    m_shownActive = shown;
    m_shownValue = v;
    QString text;
    if (shown) {
        if (v.typeId() == QMetaType::QDate)
            text = regional::formatDate(v.toDate());
        else if (v.typeId() == QMetaType::QTime)
            text = regional::formatTime(v.toTime());
        else
            text = t->fieldAsString(m_field);
    }
    if (text != this->text())
        setText(text);
}
