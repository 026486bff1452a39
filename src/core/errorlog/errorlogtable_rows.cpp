// The table's reads for display: windows of rows by key for the grid, which
// never move the current row.

#include "core/errorlog/errorlogtable.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/errorlog/errorlogtable_p.h"
#include "core/errorlog/tableschema.h"

using namespace errorlog;

namespace {

/// Up to count rows on one side of key (comparison: " > (?,?,?)" and the
/// like), nearest first; from the first or last row when key is empty.
QList<ErrorLogRow> rowsBeside(const QString& connection, const std::optional<ErrorLogKey>& key,
                              const QString& comparison, bool descending, int count)
{
    const QString where = key ? keyColumns() + comparison : QString();
    const auto q = prepared(QSqlDatabase::database(connection, false),
                            selectSql(where, descending, QStringLiteral("?")));
    if (key)
        bindKey(*q, *key);
    q->addBindValue(qMax(0, count));
    return fetchRows(*q);
}

} // namespace

QList<ErrorLogRow> ErrorLogTable::rowsAfter(const std::optional<ErrorLogKey>& key, int count,
                                            bool inclusive) const
{
    if (!Active())
        failClosed();
    return rowsBeside(m_cursor->connection, key,
                      inclusive ? QStringLiteral(" >= (?,?,?)") : QStringLiteral(" > (?,?,?)"),
                      false, count);
}

QList<ErrorLogRow> ErrorLogTable::rowsBefore(const std::optional<ErrorLogKey>& key, int count) const
{
    if (!Active())
        failClosed();
    return rowsBeside(m_cursor->connection, key, QStringLiteral(" < (?,?,?)"), true, count);
}

std::optional<ErrorLogRow> ErrorLogTable::rowAt(qint32 index) const
{
    if (!Active())
        failClosed();
    if (index < 0)
        return std::nullopt;
    const auto q = prepared(QSqlDatabase::database(m_cursor->connection, false),
                            selectSql({}, false, QStringLiteral("1 OFFSET ?")));
    q->addBindValue(index);
    const QList<ErrorLogRow> rows = fetchRows(*q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

qint32 ErrorLogTable::rowsBeforeCount(const ErrorLogKey& key) const
{
    if (!Active())
        failClosed();
    const auto q = prepared(QSqlDatabase::database(m_cursor->connection, false),
                            QStringLiteral("SELECT COUNT(*) FROM ZELTO_T1 WHERE ") + keyColumns() +
                                QStringLiteral(" < (?,?,?)"));
    bindKey(*q, key);
    if (!q->exec() || !q->next()) {
        const QString text = errorText(q->lastError());
        q->finish();
        fail(text);
    }
    const qint32 n = qint32(q->value(0).toLongLong());
    q->finish();
    return n;
}
