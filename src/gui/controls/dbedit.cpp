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
    if (m_source && m_source->DataSet() && !field.isEmpty())
        m_fieldIndex = m_source->DataSet()->fieldIndex(field);
    dispatch::run([&] { follow(-1); });
}

void DbEdit::follow(int field)
{
    if (field != -1 && field != m_fieldIndex)
        return;
    ErrorLogTable* t = m_source ? m_source->DataSet() : nullptr;
    QString text;
    if (t && m_fieldIndex >= 0 && t->Active()) {
        const QVariant v = t->fieldValue(m_field);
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
