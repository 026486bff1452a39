#include "core/errorlog/tableschema.h"

#include <atomic>

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include "core/platform/errors.h"

namespace errorlog {
namespace {

// The SQL table name is fixed; the table name given by the program only
// names the file.
const QString kColumns = QStringLiteral(
    "\"File Name\",\"Date\",\"Time\",\"Set Status\",\"Date Time Error\",\"Attribute Error\","
    "\"FTSystem\",\"FTHidden\",\"FTReadOnly\",\"FTVolumeID\",\"FTDirectory\",\"FTArchive\","
    "\"FTNormal\"");
const QString kKey = QStringLiteral("(\"File Name\",\"Date\",\"Time\")");
const QString kOrder = QStringLiteral("\"File Name\",\"Date\",\"Time\"");
const QString kOrderDesc = QStringLiteral("\"File Name\" DESC,\"Date\" DESC,\"Time\" DESC");

std::atomic<int> g_connectionSerial{0};

/// Valid UTF-8 is stored as text; any other path as a blob, so it comes back
/// byte for byte.
QVariant pathParameter(const QByteArray& path)
{
    const QString text = QString::fromUtf8(path);
    if (text.toUtf8() == path)
        return text;
    return path;
}

/// Digits at [from, from + n) of s as a number, or -1.
int digits(const QString& s, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored forms are fixed, so they are read by hand: the general date
// parser costs more than the rest of a row fetch.
QDate readDate(const QString& s)
{
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-')
        return {};
    return QDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
}

QTime readTime(const QString& s)
{
    if (s.size() != 12 || s[2] != u':' || s[5] != u':' || s[8] != u'.')
        return {};
    return QTime(digits(s, 0, 2), digits(s, 3, 2), digits(s, 6, 2), digits(s, 9, 3));
}

/// Probes the file (SQLite opens lazily) and checks the layout of ZELTO_T1.
void validateLayout(const QSqlDatabase& db, const QString& path)
{
    QSqlQuery q(db);
    const auto bad = [&](const QString& why) {
        fail(QStringLiteral("Table file %1 is damaged or not an error log: %2").arg(path, why));
    };
    if (!q.exec(QStringLiteral("PRAGMA quick_check(1)")))
        bad(errorText(q.lastError()));
    if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
        bad(QStringLiteral("integrity check failed"));
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"ZELTO_T1\")")))
        bad(errorText(q.lastError()));
    int n = 0;
    while (q.next()) {
        if (n >= ErrorLogStoredFields)
            bad(QStringLiteral("too many fields"));
        const FieldDef& f = kFields[n];
        const bool key = n < 3;
        if (q.value(1).toString().compare(QLatin1String(f.name), Qt::CaseInsensitive) != 0 ||
            q.value(2).toString().compare(QLatin1String(f.sqlType), Qt::CaseInsensitive) != 0 ||
            (key && q.value(3).toInt() == 0) || q.value(5).toInt() != (key ? n + 1 : 0))
            bad(QStringLiteral("field %1 differs").arg(QLatin1String(f.name)));
        ++n;
    }
    if (n == 0)
        bad(QStringLiteral("no table ZELTO_T1"));
    if (n != ErrorLogStoredFields)
        bad(QStringLiteral("fields missing"));
    q.finish();

    // Moves go by key, so every key must read back as it is stored: "Date"
    // and "Time" as text in the stored forms and "File Name" as text, or as
    // a blob that is no valid text (a name that is, is stored as text). One
    // scan of the table; the blob names it hands back are the rare ones.
    const QString keyOk =
        QStringLiteral("(typeof(\"File Name\") IN ('text','blob') AND length(\"File Name\") > 0"
                       " AND date(\"Date\", '+0 days') IS \"Date\" AND \"Date\" >= '0001'"
                       " AND typeof(\"Time\") = 'text'"
                       " AND \"Time\" GLOB '[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]'"
                       " AND \"Time\" < '24')");
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1, \"File Name\" FROM ZELTO_T1"
                               " WHERE NOT %1 OR typeof(\"File Name\") = 'blob'")
                    .arg(keyOk)))
        bad(errorText(q.lastError()));
    while (q.next()) {
        const QByteArray name = q.value(1).toByteArray();
        if (!q.value(0).toBool() || QString::fromUtf8(name).toUtf8() == name)
            bad(QStringLiteral("a key is not in the stored form"));
    }
}

} // namespace

QString keyColumns()
{
    return kKey;
}

QString selectSql(const QString& where, bool descending, const QString& limit)
{
    QString sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM ZELTO_T1");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + (descending ? kOrderDesc : kOrder);
    if (!limit.isEmpty())
        sql += QStringLiteral(" LIMIT ") + limit;
    return sql;
}

QString createTableSql()
{
    QString fields;
    for (int i = 0; i < ErrorLogStoredFields; ++i) {
        fields += QStringLiteral("\"%1\" %2%3, ")
                      .arg(QLatin1String(kFields[i].name), QLatin1String(kFields[i].sqlType),
                           i < 3 ? QStringLiteral(" NOT NULL") : QString());
    }
    return QStringLiteral("CREATE TABLE ZELTO_T1 (") + fields + QStringLiteral("PRIMARY KEY ") +
           kKey + QStringLiteral(") WITHOUT ROWID");
}

QVariant fieldParameter(int index, const QVariant& value)
{
    if (!value.isValid())
        return QVariant(QMetaType::fromType<int>());
    switch (kFields[index].kind) {
    case FieldKind::Path:
        return pathParameter(value.toByteArray());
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

void bindKey(QSqlQuery& query, const ErrorLogKey& key)
{
    query.addBindValue(pathParameter(key.fileName));
    query.addBindValue(key.date.toString(Qt::ISODate));
    query.addBindValue(key.time.toString(Qt::ISODateWithMs));
}

ErrorLogValues readValues(const QSqlQuery& query)
{
    ErrorLogValues v;
    for (int i = 0; i < ErrorLogStoredFields; ++i) {
        const QVariant raw = query.value(i);
        if (raw.isNull())
            continue;
        switch (kFields[i].kind) {
        case FieldKind::Path:
            v[i] =
                raw.typeId() == QMetaType::QByteArray ? raw.toByteArray() : raw.toString().toUtf8();
            break;
        case FieldKind::Date: {
            const QDate d = readDate(raw.toString());
            if (d.isValid())
                v[i] = d;
            break;
        }
        case FieldKind::Time: {
            const QTime t = readTime(raw.toString());
            if (t.isValid())
                v[i] = t;
            break;
        }
        case FieldKind::Boolean:
            v[i] = raw.toLongLong() != 0;
            break;
        case FieldKind::Calculated:
            break;
        }
    }
    return v;
}

ErrorLogKey keyOf(const ErrorLogValues& values)
{
    return {values[0].toByteArray(), values[1].toDate(), values[2].toTime()};
}

void fail(const QString& text)
{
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

std::unique_ptr<QSqlQuery> prepared(const QSqlDatabase& db, const QString& sql)
{
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        fail(errorText(q->lastError()));
    return q;
}

std::optional<ErrorLogValues> fetchOne(QSqlQuery& query)
{
    if (!query.exec()) {
        const QString text = errorText(query.lastError());
        query.finish();
        fail(text);
    }
    std::optional<ErrorLogValues> row;
    if (query.next())
        row = readValues(query);
    query.finish();
    return row;
}

QList<ErrorLogRow> fetchRows(QSqlQuery& query)
{
    if (!query.exec()) {
        const QString text = errorText(query.lastError());
        query.finish();
        fail(text);
    }
    QList<ErrorLogRow> rows;
    while (query.next()) {
        ErrorLogRow r;
        r.values = readValues(query);
        r.key = keyOf(r.values);
        rows.append(std::move(r));
    }
    query.finish();
    return rows;
}

void execOrFail(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        fail(errorText(q.lastError()));
}

int nextConnectionSerial()
{
    return ++g_connectionSerial;
}

TableConnection::TableConnection(const QString& name, const QString& path, const QString& shown,
                                 Layout layout)
    : m_name(name)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A second instance holding the file must not freeze the window for long.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        if (!db.open()) {
            const QString text = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            fail(QStringLiteral("Cannot open table file %1: %2").arg(shown, text));
        }
    }
    auto closeAgain = qScopeGuard([&] { closeConnection(name); });
    {
        const QSqlDatabase db = database();
        // A rollback journal works on every file system and leaves one file
        // between writes; each posted row is durable once Post returns.
        execOrFail(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        execOrFail(db, QStringLiteral("PRAGMA synchronous=FULL"));
        if (layout == Layout::Check)
            validateLayout(db, shown);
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
