#pragma once

// The error log's SQL side, shared by the table's own files: the fields and
// their stored forms, the statements, and opening a table file with the
// program's settings.

#include <memory>
#include <optional>

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "core/errorlog/errorlogtable.h"

class QSqlError;
class QSqlQuery;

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

/// The key columns as a row value: ("File Name","Date","Time").
QString keyColumns();
/// A select of the stored fields in key order (descending when asked), with
/// an optional condition and limit.
QString selectSql(const QString& where, bool descending, const QString& limit);
/// The statement that makes the empty table.
QString createTableSql();

/// A field's value as it is bound: the stored form, NULL for an empty field.
QVariant fieldParameter(int index, const QVariant& value);
/// Binds the key's three values in order.
void bindKey(QSqlQuery& query, const ErrorLogKey& key);
/// The stored fields of the query's row; a value not in its stored form
/// reads as empty.
ErrorLogValues readValues(const QSqlQuery& query);
ErrorLogKey keyOf(const ErrorLogValues& values);

/// Throws the DatabaseError the callers expect.
[[noreturn]] void fail(const QString& text);
QString errorText(const QSqlError& error);
bool isKeyViolation(const QSqlError& error);

/// A forward-only statement on db, prepared; DatabaseError when it cannot be.
std::unique_ptr<QSqlQuery> prepared(const QSqlDatabase& db, const QString& sql);
/// Runs a prepared single-row select. The statement is reset before return,
/// so no read lock outlives the call.
std::optional<ErrorLogValues> fetchOne(QSqlQuery& query);
/// Runs a prepared select and reads all its rows; reset as fetchOne.
QList<ErrorLogRow> fetchRows(QSqlQuery& query);
void execOrFail(const QSqlDatabase& db, const QString& sql);

/// A number for a unique connection name.
int nextConnectionSerial();

/// What opening a table file checks.
enum class Layout
{
    Check, ///< probe the file and check that it holds the error-log table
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
    TableConnection(const QString& name, const QString& path, const QString& shown, Layout layout);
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
