// The table's reads for display: windows of rows by key for the grid, which
// never move the current row and never wait for a table another program
// holds (the grid keeps what it shows meanwhile).

#include "core/errorlog/errorlogtable.h"

#include <QSqlQuery>

#include "core/errorlog/errorlogtable_p.h"
#include "core/errorlog/tableschema.h"

using namespace errorlog;

namespace {

QList<ErrorLogRow> window(RowSelect& query, const std::optional<ErrorLogKey>& key, int count)
{
    if (key)
        bindKey(query, *key);
    query.addBindValue(qMax(0, count));
    return fetchRows(query, *BusyWait::none());
}

} // namespace

QList<ErrorLogRow> ErrorLogTable::rowsAfter(const std::optional<ErrorLogKey>& key, int count,
                                            bool inclusive) const
{
    if (!Active())
        failClosed();
    const ErrorLogStatements& s = *m_cursor->statements;
    RowSelect& q = !key ? *s.firstRows : inclusive ? *s.rowsFrom : *s.rowsAfter;
    return window(q, key, count);
}

QList<ErrorLogRow> ErrorLogTable::rowsBefore(const std::optional<ErrorLogKey>& key, int count) const
{
    if (!Active())
        failClosed();
    const ErrorLogStatements& s = *m_cursor->statements;
    return window(key ? *s.rowsBefore : *s.lastRows, key, count);
}

std::optional<ErrorLogRow> ErrorLogTable::rowAt(qint32 index) const
{
    if (!Active())
        failClosed();
    if (index < 0 || index >= m_cursor->count)
        return std::nullopt;
    // Skipping rows costs their number: skip from the nearer end.
    const bool fromEnd = index > m_cursor->count / 2;
    RowSelect& q = fromEnd ? *m_cursor->statements->rowAtEnd : *m_cursor->statements->rowAtStart;
    q.addBindValue(fromEnd ? m_cursor->count - 1 - index : index);
    return fetchOne(q, *BusyWait::none());
}
