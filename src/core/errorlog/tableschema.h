#pragma once

// The error log's SQL side, shared by the table's own files: the fields and
// their stored forms, the statements, waiting for a table another program
// holds, and opening a table file with the program's settings.

#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/errorlog/errorlogtable.h"

class QSqlError;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

namespace errorlog {

enum class FieldKind
{
    Path,
    Date,
    Time,
    Boolean,
    Calculated
};

struct FieldDef
{
    const char* name;
    FieldKind kind;
    const char* sqlType;
};

/// The data set's fields in table order; the first three are the key.
inline constexpr FieldDef kFields[ErrorLogFieldCount] = {
    {"File Name", FieldKind::Path, "TEXT"},
    {"Date", FieldKind::Date, "TEXT"},
    {"Time", FieldKind::Time, "TEXT"},
    {"Set Status", FieldKind::Boolean, "INTEGER"},
    {"Date Time Error", FieldKind::Boolean, "INTEGER"},
    {"Attribute Error", FieldKind::Boolean, "INTEGER"},
    {"FTSystem", FieldKind::Boolean, "INTEGER"},
    {"FTHidden", FieldKind::Boolean, "INTEGER"},
    {"FTReadOnly", FieldKind::Boolean, "INTEGER"},
    {"FTVolumeID", FieldKind::Boolean, "INTEGER"},
    {"FTDirectory", FieldKind::Boolean, "INTEGER"},
    {"FTArchive", FieldKind::Boolean, "INTEGER"},
    {"FTNormal", FieldKind::Boolean, "INTEGER"},
    {"clcNRecords", FieldKind::Calculated, ""},
};

/// The key columns compared with a key given as parameters (see bindKey):
/// op is "=", ">", ">=" or "<".
QString keyCondition(const char* op);
/// A select of a row's stored key and fields in key order (descending when
/// asked), with an optional condition and limit.
QString selectSql(const QString& where, bool descending, const QString& limit);
/// The statements that make the empty table with its row count.
QStringList createTableSql();

/// A field's value as it is bound: the stored form, NULL for an empty field.
QVariant fieldParameter(int index, const QVariant& value);
/// The stored form the program gives key field index (0..2) for value.
StoredValue storedKeyPart(int index, const QVariant& value);
/// Binds one key value as stored (two parameters).
void bindStored(QSqlQuery& query, const StoredValue& value);
/// Binds the key's three values in order (six parameters).
void bindKey(QSqlQuery& query, const ErrorLogKey& key);

/// Throws the DatabaseError the callers expect: TableBusyError for a busy
/// or locked table, TableDamagedError for a damaged file.
[[noreturn]] void fail(const QString& text);
[[noreturn]] void failWith(const QSqlError& error, const QString& text);
QString errorText(const QSqlError& error);
bool isKeyViolation(const QSqlError& error);
/// Another connection holds the table (SQLite's busy and locked results).
bool isBusy(const QSqlError& error);
/// The file is damaged or no database at all.
bool isDamaged(const QSqlError& error);
/// Whether a damaged file was reported since the last call.
bool damageSeen();

/// Waiting for a table another program holds: the steps of one operation
/// share about a second in all, spent in short steps that let events other
/// than the user's input through, so the window keeps painting.
class BusyWait final
{
public:
    /// A new operation: the full time again.
    void restart();
    /// After a busy result: false when the time is up (or while events are
    /// let through by a wait already running); else waits one short step.
    bool again();
    /// The wait that never waits: for reads that only refresh a display.
    static BusyWait* none();

private:
    QElapsedTimer m_since;
    bool m_exhausted = false;
    bool m_never = false;
};

/// A forward-only statement on db, prepared; DatabaseError when it cannot be.
std::unique_ptr<QSqlQuery> prepared(const QSqlDatabase& db, const QString& sql);

/// A select of rows (selectSql) prepared once on the connection and read
/// straight from SQLite: steps through the table and the grid's windows read
/// many rows, and reading them through Qt Sql's values costs several times
/// what SQLite itself takes. Parameters are bound in order, as with
/// QSqlQuery::addBindValue; the statement must go before its connection.
class RowSelect final
{
public:
    /// DatabaseError when the statement cannot be prepared.
    RowSelect(const QSqlDatabase& db, const QString& sql);
    ~RowSelect();
    Q_DISABLE_COPY_MOVE(RowSelect)

    /// Binds one key value as stored (two parameters).
    void bindStored(const StoredValue& value);
    void addBindValue(qint64 value);
    /// Runs the select, trying again while the table is busy and wait
    /// allows, and reads up to limit rows; the statement is reset before
    /// return, so no read lock outlives the call. DatabaseError on failure.
    QList<ErrorLogRow> rows(BusyWait& wait, int limit = -1);

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    int m_nextParameter = 1;
};

void bindKey(RowSelect& select, const ErrorLogKey& key);
std::optional<ErrorLogRow> fetchOne(RowSelect& select, BusyWait& wait);
QList<ErrorLogRow> fetchRows(RowSelect& select, BusyWait& wait);
/// Runs a prepared statement, trying again while the table is busy and wait
/// allows; the error when it fails (the statement then finished), else an
/// invalid one and the caller reads and finishes it.
QSqlError run(QSqlQuery& query, BusyWait& wait);
/// The same; DatabaseError on failure.
void execute(QSqlQuery& query, BusyWait& wait);
/// A prepared single-value select (a count, a version). The statement is
/// reset before return, so no read lock outlives the call.
qint64 fetchNumber(QSqlQuery& query, BusyWait& wait);
/// Runs one statement given as text.
void execOrFail(const QSqlDatabase& db, const QString& sql, BusyWait& wait);
/// Runs the statements as one write transaction, all or nothing.
void writeTransaction(const QSqlDatabase& db, const QStringList& statements, BusyWait& wait);

/// The row count the file keeps up to date, when it keeps one.
std::optional<qint32> storedRowCount(const QSqlDatabase& db, BusyWait& wait);
/// Counts the rows, and makes the file keep the count from now on where it
/// can (a file that cannot be written is counted on each need).
qint32 countRows(const QSqlDatabase& db, BusyWait& wait, bool* kept);
/// The statements that empty the table and its kept count.
QStringList emptyTableSql(bool countKept);

/// A number for a unique connection name.
int nextConnectionSerial();

/// What opening a table file checks.
enum class Layout
{
    Check, ///< check that the file holds the error-log table
    New    ///< a file just made, still empty
};

/// A Qt Sql connection on one table file with the rollback journal and full
/// sync, closed and removed when this object goes unless released. Holders
/// of its database or of queries on it must go first.
class TableConnection final
{
public:
    /// Opens path under the connection name; shown names the file in a
    /// failure. DatabaseError on any failure, with nothing left open.
    TableConnection(const QString& name, const QString& path, const QString& shown, Layout layout,
                    BusyWait& wait);
    ~TableConnection();
    Q_DISABLE_COPY_MOVE(TableConnection)

    QSqlDatabase database() const;
    /// Keeps the connection open beyond this object and hands back its name
    /// for closeConnection().
    QString release();

private:
    QString m_name; ///< empty once released
};

/// Closes and removes the named connection; none by that name is no error.
void closeConnection(const QString& name);

} // namespace errorlog
