// The table's fields: looked up by name without regard to case, read and
// written in the forms the program uses.

#include "core/errorlog/errorlogtable.h"

#include <QFile>

#include "core/errorlog/errorlogtable_p.h"
#include "core/errorlog/tableschema.h"

using namespace errorlog;

namespace {
// Dates are read back with Qt::ISODate, which writes this same form, so "2024-03-07" from
// fieldAsString can be given to setFieldAsString unchanged.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");
} // namespace

QString ErrorLogTable::fieldName(int index)
{
    // The bound is 14, not 13, so the calculated field at index 13 has a name too; any other index
    // gives an empty string, not an exception.
    if (index < 0 || index >= ErrorLogFieldCount)
        return {};
    return QLatin1String(kFields[index].name);
}

// A linear search that ends in fail() when nothing matches, so callers may index kFields with the
// result unchecked. It can be 13, which has no slot in the 13 stored values.
int ErrorLogTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < ErrorLogFieldCount; ++i) {
        if (name.compare(QLatin1String(kFields[i].name), Qt::CaseInsensitive) == 0)
            return i;
    }
    fail(QStringLiteral("Field '%1' not found.").arg(name));
}

ErrorLogValues ErrorLogTable::currentValues() const
{
    // A pending row hides the current one, in the same order of choice as fieldValueAt, so both
    // show the same row.
    if (m_cursor->hasPendingRow())
        return m_cursor->pending;
    if (Active() && m_cursor->hasCurrent)
        return m_cursor->current.values;
    return {};
}

const QVariant& ErrorLogTable::fieldValueAt(int index) const
{
    // Static because a reference is returned: it must outlive the call.
    static const QVariant empty;
    if (index < 0 || index >= ErrorLogStoredFields)
        return empty;
    // The reference points into the row itself, so a later setField on this field shows through
    // it; copy the value to keep it.
    if (m_cursor->hasPendingRow())
        return m_cursor->pending[std::size_t(index)];
    if (Active() && m_cursor->hasCurrent)
        return m_cursor->current.values[std::size_t(index)];
    return empty;
}

QVariant ErrorLogTable::fieldValue(const QString& name) const
{
    return fieldValueAt(fieldIndex(name));
}

bool ErrorLogTable::fieldIsNull(const QString& name) const
{
    return !fieldValue(name).isValid();
}

bool ErrorLogTable::fieldAsBoolean(const QString& name) const
{
    const int i = fieldIndex(name);
    const QVariant& v = fieldValueAt(i);
    // Tested before the kind, so an empty field of another kind also reads false and only a filled
    // one raises.
    if (!v.isValid())
        return false;
    if (kFields[i].kind != FieldKind::Boolean)
        fail(QStringLiteral("Field '%1' is not a Boolean field.")
                 .arg(QLatin1String(kFields[i].name)));
    return v.toBool();
}

QString ErrorLogTable::fieldAsString(const QString& name) const
{
    const int i = fieldIndex(name);
    const QVariant& v = fieldValueAt(i);
    if (!v.isValid())
        return {};
    switch (kFields[i].kind) {
    case FieldKind::Path:
        // Decoding may lose bytes that are not valid text; fieldAsBytes avoids this step.
        return QFile::decodeName(v.toByteArray());
    case FieldKind::Date:
        return v.toDate().toString(Qt::ISODate);
    case FieldKind::Time:
        return v.toTime().toString(Qt::ISODateWithMs);
    case FieldKind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Calculated:
        break;
    }
    return {};
}

QByteArray ErrorLogTable::fieldAsBytes(const QString& name) const
{
    const int i = fieldIndex(name);
    if (kFields[i].kind == FieldKind::Path)
        return fieldValueAt(i).toByteArray();
    return fieldAsString(name).toUtf8();
}

void ErrorLogTable::setField(int index, const QVariant& value)
{
    if (!Active())
        failClosed();
    if (!m_cursor->hasPendingRow())
        fail(QStringLiteral("Dataset not in edit or insert mode."));
    // Assigning to the calculated field is ignored without error, but only once the checks above
    // have passed.
    if (index >= ErrorLogStoredFields)
        return;
    // Holds both announcements back until the value is in place and the outermost operation ends.
    Operation operation(*this);
    m_cursor->pending[std::size_t(index)] = value;
    // Set even when the value equals the old one; checkBrowseMode writes a pending row with
    // changes and drops one without.
    m_cursor->modified = true;
    announceCalc();
    announceRow(index);
}

void ErrorLogTable::setFieldAsBoolean(const QString& name, bool value)
{
    const int i = fieldIndex(name);
    if (kFields[i].kind != FieldKind::Boolean)
        fail(QStringLiteral("Field '%1' is not a Boolean field.")
                 .arg(QLatin1String(kFields[i].name)));
    // False is stored as a value, so the field is no longer null; an empty string through
    // setFieldAsString clears it.
    setField(i, value);
}

void ErrorLogTable::setFieldAsString(const QString& name, const QString& value)
{
    const int i = fieldIndex(name);
    const QString fieldLabel = QLatin1String(kFields[i].name);
    // Empty text clears a field of whatever kind, so it never reaches the parsers below, which
    // would reject it.
    if (value.isEmpty()) {
        setField(i, {});
        return;
    }
    switch (kFields[i].kind) {
    case FieldKind::Path:
        setField(i, QFile::encodeName(value));
        return;
    case FieldKind::Date: {
        const QDate v = QDate::fromString(value, kDateFormat);
        if (!v.isValid())
            fail(QStringLiteral("'%1' is not a valid date.").arg(value));
        setField(i, v);
        return;
    }
    case FieldKind::Time: {
        // Milliseconds are optional: "14:05:09" fails this format, matches the shorter one and is
        // stored as 14:05:09.000.
        QTime v = QTime::fromString(value, kTimeFormat);
        if (!v.isValid())
            v = QTime::fromString(value, QStringLiteral("HH:mm:ss"));
        if (!v.isValid())
            fail(QStringLiteral("'%1' is not a valid time.").arg(value));
        setField(i, v);
        return;
    }
    case FieldKind::Boolean:
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            setField(i, true);
        else if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            setField(i, false);
        else
            fail(QStringLiteral("'%1' is not a valid boolean value for field '%2'.")
                     .arg(value, fieldLabel));
        return;
    case FieldKind::Calculated:
        // Changes nothing, yet still raises when no row is pending.
        setField(i, {});
        return;
    }
}

void ErrorLogTable::setFieldAsBytes(const QString& name, const QByteArray& value)
{
    const int i = fieldIndex(name);
    if (kFields[i].kind != FieldKind::Path) {
        // Other kinds take their bytes as UTF-8 text, parsed and checked as there.
        setFieldAsString(name, QString::fromUtf8(value));
        return;
    }
    setField(i, value.isEmpty() ? QVariant() : QVariant(value));
}

void ErrorLogTable::setFieldAsDate(const QString& name, const QDate& value)
{
    const int i = fieldIndex(name);
    if (kFields[i].kind != FieldKind::Date)
        fail(QStringLiteral("Field '%1' is not a date field.").arg(QLatin1String(kFields[i].name)));
    // An invalid date clears the field, whereas unparsable text in setFieldAsString raises.
    setField(i, value.isValid() ? QVariant(value) : QVariant());
}

void ErrorLogTable::setFieldAsTime(const QString& name, const QTime& value)
{
    const int i = fieldIndex(name);
    if (kFields[i].kind != FieldKind::Time)
        fail(QStringLiteral("Field '%1' is not a time field.").arg(QLatin1String(kFields[i].name)));
    // A time field keeps the time of day in whole milliseconds.
    setField(i, value.isValid()
                    ? QVariant(QTime::fromMSecsSinceStartOfDay(value.msecsSinceStartOfDay()))
                    : QVariant());
}
