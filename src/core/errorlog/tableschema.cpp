#include "core/errorlog/tableschema.h"

#include <atomic>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "core/platform/errors.h"
#include "core/platform/eventwait.h"

namespace errorlog {
namespace {

// The SQL table name is fixed; the table name given by the program only
// names the file. Key values are read as their stored bytes and kind, never
// through a text conversion that could change them.
const QString kReadColumns = QStringLiteral(
    "CAST(\"File Name\" AS BLOB),typeof(\"File Name\")='blob',"
    "CAST(\"Date\" AS BLOB),typeof(\"Date\")='blob',"
    "CAST(\"Time\" AS BLOB),typeof(\"Time\")='blob',"
    "\"Set Status\",\"Date Time Error\",\"Attribute Error\",\"FTSystem\",\"FTHidden\","
    "\"FTReadOnly\",\"FTVolumeID\",\"FTDirectory\",\"FTArchive\",\"FTNormal\"");
constexpr int kFirstPlainColumn = 6;
const QString kKey = QStringLiteral("(\"File Name\",\"Date\",\"Time\")");
const QString kOrder = QStringLiteral("\"File Name\",\"Date\",\"Time\"");
const QString kOrderDesc = QStringLiteral("\"File Name\" DESC,\"Date\" DESC,\"Time\" DESC");
/// A key value given as stored: the bytes as text in the first parameter,
/// or as a blob in the second (the other one NULL). Compared like the
/// stored values themselves, so the key's index is used.
const QString kStoredParameter = QStringLiteral("coalesce(CAST(? AS TEXT),?)");

// The row count is kept in the file by triggers, so every program that
// writes rows keeps it right and opening never counts a large table.
const QString kCountTable =
    QStringLiteral("CREATE TABLE ZELTO_T1_ROWS (\"Rows\" INTEGER NOT NULL)");
const QString kCountInsert =
    QStringLiteral("CREATE TRIGGER ZELTO_T1_ROWS_INSERT AFTER INSERT ON ZELTO_T1 BEGIN "
                   "UPDATE ZELTO_T1_ROWS SET \"Rows\"=\"Rows\"+1; END");
const QString kCountDelete =
    QStringLiteral("CREATE TRIGGER ZELTO_T1_ROWS_DELETE AFTER DELETE ON ZELTO_T1 BEGIN "
                   "UPDATE ZELTO_T1_ROWS SET \"Rows\"=\"Rows\"-1; END");

constexpr int kBusyTotalMs = 1000;
constexpr int kBusyStepMs = 10;

std::atomic<int> g_connectionSerial{0};
/// Set while a busy wait lets events through: a statement started by one of
/// those events fails at once instead of waiting inside the wait.
int g_waiting = 0;
bool g_damageSeen = false;

/// Digits at [from, from + n) of s as a number, or -1.
int digits(const QByteArray& s, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The stored forms are fixed, so they are read by hand: the general date
// parser costs more than the rest of a row fetch.
QDate readDate(const QByteArray& s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return {};
    return QDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
}

QTime readTime(const QByteArray& s)
{
    if (s.size() != 12 || s[2] != ':' || s[5] != ':' || s[8] != '.')
        return {};
    return QTime(digits(s, 0, 2), digits(s, 3, 2), digits(s, 6, 2), digits(s, 9, 3));
}

/// Non-null bytes, so an empty value binds as empty and never as NULL.
QByteArray bytesOf(const QVariant& v)
{
    QByteArray b = v.toByteArray();
    if (b.isNull())
        b = QByteArray("", 0);
    return b;
}

/// The bytes of a column as stored (NULL reads as empty).
QByteArray columnBytes(sqlite3_stmt* statement, int column)
{
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (!data || size <= 0)
        return QByteArray("", 0);
    return QByteArray(static_cast<const char*>(data), size);
}

/// A flag column as true or false, an empty field as invalid; values in
/// other forms read as their number would through Qt Sql.
QVariant flagOf(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, column) != 0;
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column)).toLongLong() != 0;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column)).toLongLong() != 0;
    }
    default:
        return columnBytes(statement, column).toLongLong() != 0;
    }
}

/// The row the statement stands on (columns of selectSql): its key as
/// stored and its fields; a value not in its stored form reads as empty.
ErrorLogRow readRow(sqlite3_stmt* statement)
{
    ErrorLogRow r;
    r.key.fileName = {columnBytes(statement, 0), sqlite3_column_int(statement, 1) != 0};
    r.key.date = {columnBytes(statement, 2), sqlite3_column_int(statement, 3) != 0};
    r.key.time = {columnBytes(statement, 4), sqlite3_column_int(statement, 5) != 0};
    r.values[0] = r.key.fileName.bytes;
    if (const QDate d = readDate(r.key.date.bytes); d.isValid())
        r.values[1] = d;
    if (const QTime t = readTime(r.key.time.bytes); t.isValid())
        r.values[2] = t;
    for (int i = 3; i < ErrorLogStoredFields; ++i)
        r.values[std::size_t(i)] = flagOf(statement, kFirstPlainColumn + i - 3);
    return r;
}

/// A failure SQLite reported on db, as Qt Sql reports one.
QSqlError sqliteError(sqlite3* db, int code)
{
    return QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(db)),
                     QSqlError::StatementError,
                     QString::number(db ? sqlite3_extended_errcode(db) : code));
}

/// Checks the layout of ZELTO_T1: fields, their order, types and the key.
/// Reading the schema also proves the file is a database at all.
void validateLayout(const QSqlDatabase& db, const QString& path, BusyWait& wait)
{
    const auto bad = [&](const QString& why) {
        throw TableDamagedError(
            QStringLiteral("Table file %1 is damaged or not an error log: %2").arg(path, why));
    };
    const auto q = prepared(db, QStringLiteral("PRAGMA table_info(\"ZELTO_T1\")"));
    execute(*q, wait);
    int n = 0;
    while (q->next()) {
        if (n >= ErrorLogStoredFields)
            bad(QStringLiteral("too many fields"));
        const FieldDef& f = kFields[n];
        const bool key = n < 3;
        if (q->value(1).toString().compare(QLatin1String(f.name), Qt::CaseInsensitive) != 0 ||
            q->value(2).toString().compare(QLatin1String(f.sqlType), Qt::CaseInsensitive) != 0 ||
            (key && q->value(3).toInt() == 0) || q->value(5).toInt() != (key ? n + 1 : 0))
            bad(QStringLiteral("field %1 differs").arg(QLatin1String(f.name)));
        ++n;
    }
    q->finish();
    if (n == 0)
        bad(QStringLiteral("no table ZELTO_T1"));
    if (n != ErrorLogStoredFields)
        bad(QStringLiteral("fields missing"));
}

} // namespace

QString keyCondition(const char* op)
{
    return kKey + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" (") + kStoredParameter +
           QLatin1Char(',') + kStoredParameter + QLatin1Char(',') + kStoredParameter +
           QLatin1Char(')');
}

QString selectSql(const QString& where, bool descending, const QString& limit)
{
    QString sql = QStringLiteral("SELECT ") + kReadColumns + QStringLiteral(" FROM ZELTO_T1");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + (descending ? kOrderDesc : kOrder);
    if (!limit.isEmpty())
        sql += QStringLiteral(" LIMIT ") + limit;
    return sql;
}

QStringList createTableSql()
{
    QString fields;
    for (int i = 0; i < ErrorLogStoredFields; ++i) {
        fields += QStringLiteral("\"%1\" %2%3, ")
                      .arg(QLatin1String(kFields[i].name), QLatin1String(kFields[i].sqlType),
                           i < 3 ? QStringLiteral(" NOT NULL") : QString());
    }
    return {QStringLiteral("CREATE TABLE ZELTO_T1 (") + fields + QStringLiteral("PRIMARY KEY ") +
                kKey + QStringLiteral(") WITHOUT ROWID"),
            kCountTable, QStringLiteral("INSERT INTO ZELTO_T1_ROWS VALUES (0)"), kCountInsert,
            kCountDelete};
}

QVariant fieldParameter(int index, const QVariant& value)
{
    if (!value.isValid())
        return QVariant(QMetaType::fromType<int>());
    switch (kFields[index].kind) {
    case FieldKind::Path: {
        const StoredValue s = storedKeyPart(index, value);
        return s.blob ? QVariant(s.bytes) : QVariant(QString::fromUtf8(s.bytes));
    }
    case FieldKind::Date:
        return value.toDate().toString(Qt::ISODate);
    case FieldKind::Time:
        return value.toTime().toString(Qt::ISODateWithMs);
    case FieldKind::Boolean:
        return value.toBool() ? 1 : 0;
    case FieldKind::Calculated:
        break;
    }
    return {};
}

StoredValue storedKeyPart(int index, const QVariant& value)
{
    switch (kFields[index].kind) {
    case FieldKind::Path: {
        // Valid UTF-8 is stored as text; any other path as a blob.
        const QByteArray path = bytesOf(value);
        return {path, QString::fromUtf8(path).toUtf8() != path};
    }
    case FieldKind::Date:
        return {value.toDate().toString(Qt::ISODate).toLatin1(), false};
    case FieldKind::Time:
        return {value.toTime().toString(Qt::ISODateWithMs).toLatin1(), false};
    default:
        return {};
    }
}

void bindStored(QSqlQuery& query, const StoredValue& value)
{
    const QByteArray bytes = value.bytes.isNull() ? QByteArray("", 0) : value.bytes;
    query.addBindValue(value.blob ? QVariant() : QVariant(bytes));
    query.addBindValue(value.blob ? QVariant(bytes) : QVariant());
}

void bindKey(QSqlQuery& query, const ErrorLogKey& key)
{
    bindStored(query, key.fileName);
    bindStored(query, key.date);
    bindStored(query, key.time);
}

void fail(const QString& text)
{
    throw DatabaseError(text);
}

void failWith(const QSqlError& error, const QString& text)
{
    if (isBusy(error))
        throw TableBusyError(text);
    if (isDamaged(error)) {
        g_damageSeen = true;
        throw TableDamagedError(text);
    }
    throw DatabaseError(text);
}

QString errorText(const QSqlError& error)
{
    return error.text().trimmed();
}

bool isKeyViolation(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("1555") || code == QLatin1String("2067") ||
           code == QLatin1String("19");
}

bool isBusy(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6; // SQLITE_BUSY, SQLITE_LOCKED
}

bool damageSeen()
{
    return std::exchange(g_damageSeen, false);
}

bool isDamaged(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 11 || code == 26; // SQLITE_CORRUPT, SQLITE_NOTADB
}

void BusyWait::restart()
{
    m_since.invalidate();
    m_exhausted = false;
}

bool BusyWait::again()
{
    if (m_never || m_exhausted || g_waiting > 0)
        return false;
    if (!m_since.isValid())
        m_since.start();
    if (m_since.elapsed() >= kBusyTotalMs || !QCoreApplication::instance()) {
        m_exhausted = true;
        return false;
    }
    // SQLite itself waited a few milliseconds before saying busy; the step
    // lets paints and timers through, and keeps user input for later.
    ++g_waiting;
    const auto done = qScopeGuard([] { --g_waiting; });
    eventwait::pause(kBusyStepMs);
    return true;
}

BusyWait* BusyWait::none()
{
    static BusyWait never = [] {
        BusyWait w;
        w.m_never = true;
        return w;
    }();
    return &never;
}

std::unique_ptr<QSqlQuery> prepared(const QSqlDatabase& db, const QString& sql)
{
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        failWith(q->lastError(), errorText(q->lastError()));
    return q;
}

RowSelect::RowSelect(const QSqlDatabase& db, const QString& sql)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3* const*>(handle.constData());
    if (!m_db)
        fail(QStringLiteral("The error log's connection is not open."));
    const QByteArray text = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        const QSqlError e = sqliteError(m_db, rc);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        failWith(e, errorText(e));
    }
}

RowSelect::~RowSelect()
{
    sqlite3_finalize(m_statement);
}

void RowSelect::bindStored(const StoredValue& value)
{
    // As the program's other statements bind a key value: the bytes as a
    // blob in one parameter (the statement casts it), NULL in the other.
    const int bytes = m_nextParameter + (value.blob ? 1 : 0);
    sqlite3_bind_null(m_statement, m_nextParameter + (value.blob ? 0 : 1));
    if (value.bytes.isEmpty())
        sqlite3_bind_zeroblob(m_statement, bytes, 0);
    else
        sqlite3_bind_blob(m_statement, bytes, value.bytes.constData(), int(value.bytes.size()),
                          SQLITE_TRANSIENT);
    m_nextParameter += 2;
}

void RowSelect::addBindValue(qint64 value)
{
    sqlite3_bind_int64(m_statement, m_nextParameter++, value);
}

QList<ErrorLogRow> RowSelect::rows(BusyWait& wait, int limit)
{
    m_nextParameter = 1;
    const auto reset = qScopeGuard([this] { sqlite3_reset(m_statement); });
    for (;;) {
        if (g_waiting > 0 && &wait != BusyWait::none())
            throw TableBusyError(QStringLiteral("The error log is busy."));
        QList<ErrorLogRow> out;
        int rc = SQLITE_DONE;
        while ((limit < 0 || out.size() < limit) && (rc = sqlite3_step(m_statement)) == SQLITE_ROW)
            out.append(readRow(m_statement));
        // A damaged page may show only as a read stops.
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            return out;
        const QSqlError e = sqliteError(m_db, rc);
        sqlite3_reset(m_statement);
        if (!isBusy(e) || !wait.again())
            failWith(e, errorText(e));
    }
}

void bindKey(RowSelect& select, const ErrorLogKey& key)
{
    select.bindStored(key.fileName);
    select.bindStored(key.date);
    select.bindStored(key.time);
}

std::optional<ErrorLogRow> fetchOne(RowSelect& select, BusyWait& wait)
{
    QList<ErrorLogRow> rows = select.rows(wait, 1);
    if (rows.isEmpty())
        return std::nullopt;
    return std::move(rows.first());
}

QList<ErrorLogRow> fetchRows(RowSelect& select, BusyWait& wait)
{
    return select.rows(wait);
}

QSqlError run(QSqlQuery& query, BusyWait& wait)
{
    for (;;) {
        if (g_waiting > 0 && &wait != BusyWait::none())
            throw TableBusyError(QStringLiteral("The error log is busy."));
        if (query.exec())
            return {};
        const QSqlError e = query.lastError();
        query.finish();
        if (!isBusy(e) || !wait.again())
            return e;
    }
}

void execute(QSqlQuery& query, BusyWait& wait)
{
    const QSqlError e = run(query, wait);
    if (e.isValid())
        failWith(e, errorText(e));
}

qint64 fetchNumber(QSqlQuery& query, BusyWait& wait)
{
    execute(query, wait);
    const bool ok = query.next();
    const qint64 n = ok ? query.value(0).toLongLong() : 0;
    const QSqlError e = query.lastError();
    query.finish();
    if (!ok)
        failWith(e, errorText(e));
    return n;
}

void execOrFail(const QSqlDatabase& db, const QString& sql, BusyWait& wait)
{
    const auto q = prepared(db, sql);
    execute(*q, wait);
    q->finish();
}

void writeTransaction(const QSqlDatabase& db, const QStringList& statements, BusyWait& wait)
{
    // Taking the write lock first means no other writer can come between,
    // and a busy table is found before anything is done.
    execOrFail(db, QStringLiteral("BEGIN IMMEDIATE"), wait);
    auto rollback = qScopeGuard([&] {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    });
    for (const QString& s : statements)
        execOrFail(db, s, wait);
    execOrFail(db, QStringLiteral("COMMIT"), wait);
    rollback.dismiss();
}

std::optional<qint32> storedRowCount(const QSqlDatabase& db, BusyWait& wait)
{
    const auto q = prepared(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name IN "
                                               "('ZELTO_T1_ROWS','ZELTO_T1_ROWS_INSERT',"
                                               "'ZELTO_T1_ROWS_DELETE')"));
    execute(*q, wait);
    int found = 0;
    while (q->next()) {
        const QString sql = q->value(1).toString();
        if (sql == kCountTable || sql == kCountInsert || sql == kCountDelete)
            ++found;
    }
    q->finish();
    if (found != 3)
        return std::nullopt;
    const auto rows = prepared(db, QStringLiteral("SELECT \"Rows\", count(*) OVER () FROM "
                                                  "ZELTO_T1_ROWS"));
    execute(*rows, wait);
    std::optional<qint32> n;
    if (rows->next() && rows->value(1).toLongLong() == 1) {
        const qint64 v = rows->value(0).toLongLong();
        if (v >= 0 && v <= std::numeric_limits<qint32>::max())
            n = qint32(v);
    }
    rows->finish();
    return n;
}

qint32 countRows(const QSqlDatabase& db, BusyWait& wait, bool* kept)
{
    const auto count = [&] {
        const auto q = prepared(db, QStringLiteral("SELECT count(*) FROM ZELTO_T1"));
        return qint32(qMin<qint64>(fetchNumber(*q, wait), std::numeric_limits<qint32>::max()));
    };
    *kept = false;
    try {
        writeTransaction(db,
                         {QStringLiteral("DROP TRIGGER IF EXISTS ZELTO_T1_ROWS_INSERT"),
                          QStringLiteral("DROP TRIGGER IF EXISTS ZELTO_T1_ROWS_DELETE"),
                          QStringLiteral("DROP TABLE IF EXISTS ZELTO_T1_ROWS"), kCountTable,
                          QStringLiteral("INSERT INTO ZELTO_T1_ROWS SELECT count(*) FROM ZELTO_T1"),
                          kCountInsert, kCountDelete},
                         wait);
        if (const auto n = storedRowCount(db, wait)) {
            *kept = true;
            return *n;
        }
    } catch (const TableDamagedError&) {
        throw;
    } catch (const DatabaseError&) {
        // A file this program may not write, or one busy now: counted
        // whenever the count is needed.
    }
    return count();
}

QStringList emptyTableSql(bool countKept)
{
    if (!countKept)
        return {QStringLiteral("DELETE FROM ZELTO_T1")};
    // Without its delete trigger SQLite empties the table at once instead
    // of row by row.
    return {QStringLiteral("DROP TRIGGER ZELTO_T1_ROWS_DELETE"),
            QStringLiteral("DELETE FROM ZELTO_T1"),
            QStringLiteral("UPDATE ZELTO_T1_ROWS SET \"Rows\"=0"), kCountDelete};
}

int nextConnectionSerial()
{
    return ++g_connectionSerial;
}

TableConnection::TableConnection(const QString& name, const QString& path, const QString& shown,
                                 Layout layout, BusyWait& wait)
    : m_name(name)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // SQLite waits only a moment itself; BusyWait waits on in steps that
        // keep the window painted.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=20");
        if (path.startsWith(QLatin1String("file:")))
            options += QStringLiteral(";QSQLITE_OPEN_URI");
        db.setConnectOptions(options);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            failWith(e, QStringLiteral("Cannot open table file %1: %2").arg(shown, errorText(e)));
        }
    }
    auto closeAgain = qScopeGuard([&] { closeConnection(name); });
    {
        const QSqlDatabase db = database();
        // A rollback journal works on every file system and leaves one file
        // between writes; each posted row is durable once Post returns.
        execOrFail(db, QStringLiteral("PRAGMA journal_mode=DELETE"), wait);
        execOrFail(db, QStringLiteral("PRAGMA synchronous=FULL"), wait);
        if (layout == Layout::Check)
            validateLayout(db, shown, wait);
    }
    closeAgain.dismiss();
}

TableConnection::~TableConnection()
{
    if (!m_name.isEmpty())
        closeConnection(m_name);
}

QSqlDatabase TableConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QString TableConnection::release()
{
    return std::exchange(m_name, QString());
}

void closeConnection(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace errorlog

ErrorLogKey ErrorLogKey::of(const QByteArray& path, const QDate& date, const QTime& time)
{
    using errorlog::storedKeyPart;
    return {storedKeyPart(0, path), storedKeyPart(1, date), storedKeyPart(2, time)};
}

bool operator<(const ErrorLogKey& a, const ErrorLogKey& b)
{
    if (!(a.fileName == b.fileName))
        return a.fileName < b.fileName;
    if (!(a.date == b.date))
        return a.date < b.date;
    return a.time < b.time;
}
