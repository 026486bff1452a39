#pragma once

// The table's private part, shared by the table's own files.

#include <memory>

#include <QSqlQuery>
#include <QString>

#include "core/errorlog/errorlogtable.h"

/// The statements of an open table, prepared once as it opens.
struct ErrorLogStatements
{
    /// Prepares every statement on db; DatabaseError when one cannot be.
    explicit ErrorLogStatements(const QSqlDatabase& db);

    std::unique_ptr<QSqlQuery> first, last, next, prior, locate, insert, update, remove;
};

/// The cursor: state, current and pending row, position, row count.
class ErrorLogTable::Private
{
public:
    QString connection; ///< empty while closed
    DataSetState state = DataSetState::Inactive;
    bool hasCurrent = false;
    ErrorLogValues current;
    ErrorLogValues pending;
    bool modified = false;
    bool bof = true;
    bool eof = true;
    qint32 count = 0;
    int disabled = 0;
    std::unique_ptr<ErrorLogStatements> statements; ///< while open

    bool hasPendingRow() const
    {
        return state == DataSetState::Edit || state == DataSetState::Insert;
    }
};

namespace errorlog {
/// The failure of an operation that needs an open table.
[[noreturn]] void failClosed();
} // namespace errorlog
