#pragma once

// The table's private part, shared by the table's own files.

#include <memory>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>

#include "core/errorlog/errorlogtable.h"
#include "core/errorlog/tableschema.h"

/// The statements of an open table, prepared once as it opens.
struct ErrorLogStatements
{
    /// Prepares every statement on db; DatabaseError when one cannot be.
    explicit ErrorLogStatements(const QSqlDatabase& db);

    std::unique_ptr<errorlog::RowSelect> first, last, next, prior, locate;
    std::unique_ptr<QSqlQuery> insert, update, remove;
    // The grid's windows.
    std::unique_ptr<errorlog::RowSelect> firstRows, lastRows, rowsAfter, rowsFrom, rowsBefore,
        rowAtStart, rowAtEnd;
    std::unique_ptr<QSqlQuery> dataVersion, storedCount;
};

/// The cursor: state, current and pending row, position, row count.
class ErrorLogTable::Private
{
public:
    QString connection; ///< empty while closed
    DataSetState state = DataSetState::Inactive;
    bool hasCurrent = false;
    ErrorLogRow current;
    ErrorLogValues pending;
    bool modified = false;
    bool bof = true;
    bool eof = true;
    qint32 count = 0;
    bool countKept = false;  ///< the file keeps the count (else counted)
    qint64 dataVersion = -1; ///< SQLite's, when last looked at
    quint64 contentVersion = 1;
    /// Rows read ahead of the current row and those left behind it, nearest
    /// first, so steps through the table read a batch at a time. Good while
    /// no row was added or removed and for a short while (rows another
    /// program writes show within that time, or at first, last and open).
    QList<ErrorLogRow> ahead;
    QList<ErrorLogRow> behind;
    QElapsedTimer bufferAge;
    Move lastMove = Move::Jump;
    std::optional<ErrorLogKey> previousKey;
    int disabled = 0;
    std::unique_ptr<ErrorLogStatements> statements; ///< while open

    // One operation at a time: its wait and what it will announce.
    int depth = 0;
    errorlog::BusyWait wait;
    bool versionChecked = false; ///< once per operation
    bool stateToAnnounce = false;
    bool deleteToAnnounce = false;
    bool calcToAnnounce = false;
    int rowToAnnounce = -2; ///< -2 none, -1 the whole row, else one field

    void dropBuffers()
    {
        ahead.clear();
        behind.clear();
        bufferAge.invalidate();
    }
    bool buffersGood() const { return bufferAge.isValid() && bufferAge.elapsed() < 1000; }

    bool hasPendingRow() const
    {
        return state == DataSetState::Edit || state == DataSetState::Insert;
    }
};

namespace errorlog {
/// The failure of an operation that needs an open table.
[[noreturn]] void failClosed();
} // namespace errorlog
