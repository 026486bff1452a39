#include "core/errorlog/errorlogtable.h"

#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/platform/clock.h"
#include "core/platform/errors.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Whether the directory holds an entry of that name (a dangling link counts).
bool entryExists(int dirFd, const QByteArray& name)
{
    struct stat st = {};
    return ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool isRegularFile(int dirFd, const QByteArray& name)
{
    struct stat st = {};
    return ::fstatat(dirFd, name.constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

/// The names of the directory's entries that are not directories, in byte
/// order.
QList<QByteArray> fileNames(int dirFd)
{
    QList<QByteArray> names;
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray n(e->d_name);
        if (n == "." || n == "..")
            continue;
        struct stat st = {};
        if (::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
            continue;
        names << n;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

enum class Kind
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
    Kind kind;
    const char* sqlType;
};

constexpr FieldDef kFields[ErrorLogFieldCount] = {
    {"File Name", Kind::Path, "TEXT"},
    {"Date", Kind::Date, "TEXT"},
    {"Time", Kind::Time, "TEXT"},
    {"Set Status", Kind::Boolean, "INTEGER"},
    {"Date Time Error", Kind::Boolean, "INTEGER"},
    {"Attribute Error", Kind::Boolean, "INTEGER"},
    {"FTSystem", Kind::Boolean, "INTEGER"},
    {"FTHidden", Kind::Boolean, "INTEGER"},
    {"FTReadOnly", Kind::Boolean, "INTEGER"},
    {"FTVolumeID", Kind::Boolean, "INTEGER"},
    {"FTDirectory", Kind::Boolean, "INTEGER"},
    {"FTArchive", Kind::Boolean, "INTEGER"},
    {"FTNormal", Kind::Boolean, "INTEGER"},
    {"clcNRecords", Kind::Calculated, ""},
};

// The SQL table name is fixed; the table name given by the program only
// names the file.
const QString kColumns = QStringLiteral(
    "\"File Name\",\"Date\",\"Time\",\"Set Status\",\"Date Time Error\",\"Attribute Error\","
    "\"FTSystem\",\"FTHidden\",\"FTReadOnly\",\"FTVolumeID\",\"FTDirectory\",\"FTArchive\","
    "\"FTNormal\"");
const QString kKey = QStringLiteral("(\"File Name\",\"Date\",\"Time\")");
const QString kOrder = QStringLiteral("\"File Name\",\"Date\",\"Time\"");
const QString kOrderDesc = QStringLiteral("\"File Name\" DESC,\"Date\" DESC,\"Time\" DESC");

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

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");

/// Valid UTF-8 is stored as text; any other path as a blob, so it comes back
/// byte for byte.
QVariant pathParameter(const QByteArray& path)
{
    const QString text = QString::fromUtf8(path);
    if (text.toUtf8() == path)
        return text;
    return path;
}

QVariant fieldParameter(int index, const QVariant& value)
{
    if (!value.isValid())
        return QVariant(QMetaType::fromType<int>());
    switch (kFields[index].kind) {
    case Kind::Path:
        return pathParameter(value.toByteArray());
    case Kind::Date:
        return value.toDate().toString(Qt::ISODate);
    case Kind::Time:
        return value.toTime().toString(Qt::ISODateWithMs);
    case Kind::Boolean:
        return value.toBool() ? 1 : 0;
    case Kind::Calculated:
        break;
    }
    return {};
}

void bindKey(QSqlQuery& q, const ErrorLogKey& key)
{
    q.addBindValue(pathParameter(key.fileName));
    q.addBindValue(key.date.toString(Qt::ISODate));
    q.addBindValue(key.time.toString(Qt::ISODateWithMs));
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

ErrorLogValues readValues(const QSqlQuery& q)
{
    ErrorLogValues v;
    for (int i = 0; i < ErrorLogStoredFields; ++i) {
        const QVariant raw = q.value(i);
        if (raw.isNull())
            continue;
        switch (kFields[i].kind) {
        case Kind::Path:
            v[i] =
                raw.typeId() == QMetaType::QByteArray ? raw.toByteArray() : raw.toString().toUtf8();
            break;
        case Kind::Date: {
            const QDate d = readDate(raw.toString());
            if (d.isValid())
                v[i] = d;
            break;
        }
        case Kind::Time: {
            const QTime t = readTime(raw.toString());
            if (t.isValid())
                v[i] = t;
            break;
        }
        case Kind::Boolean:
            v[i] = raw.toLongLong() != 0;
            break;
        case Kind::Calculated:
            break;
        }
    }
    return v;
}

ErrorLogKey keyOf(const ErrorLogValues& v)
{
    return {v[0].toByteArray(), v[1].toDate(), v[2].toTime()};
}

[[noreturn]] void fail(const QString& text)
{
    throw DatabaseError(text);
}

QString errorText(const QSqlError& e)
{
    return e.text().trimmed();
}

bool isKeyViolation(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("1555") || code == QLatin1String("2067") ||
           code == QLatin1String("19");
}

std::atomic<int> g_connectionSerial{0};

/// Opens a connection on an existing file with the program's settings;
/// shown names the file in a failure.
void openConnection(const QString& name, const QString& path, const QString& shown)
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

void closeConnection(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void execOrFail(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        fail(errorText(q.lastError()));
}

/// Probes the file (SQLite opens lazily) and checks the layout of ZELTO_T1.
void validateLayout(QSqlDatabase& db, const QString& path)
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

// --- ErrorLogDatabase ---------------------------------------------------

ErrorLogDatabase::ErrorLogDatabase(const QString& directory, QObject* parent)
    : ErrorLogDatabase(QFile::encodeName(directory), parent)
{
}

ErrorLogDatabase::ErrorLogDatabase(const QByteArray& directory, QObject* parent)
    : QObject(parent), m_directory(directory),
      m_connectionName(QStringLiteral("Error_Log-%1").arg(++g_connectionSerial))
{
    Open();
}

ErrorLogDatabase::~ErrorLogDatabase()
{
    Close();
    for (ErrorLogTable* t : std::as_const(m_dataSets))
        t->m_database = nullptr;
}

void ErrorLogDatabase::Open()
{
    if (m_connected)
        return;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw DatabaseError(QStringLiteral("The SQLite driver is not available."));
    const QString shown = QFile::decodeName(m_directory);
    const int fd = m_directory.isEmpty()
                       ? -1
                       : ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw DatabaseError(QStringLiteral("Database directory %1 not found.").arg(shown));
    // SQLite and Qt take file names as text: the table file is opened through
    // the held directory, and SQLite puts its journal beside it the same way.
    QByteArray reachedAs = "/proc/self/fd/" + QByteArray::number(fd);
    struct stat held = {};
    struct stat named = {};
    const bool viaFd = ::fstat(fd, &held) == 0 && ::stat(reachedAs.constData(), &named) == 0 &&
                       held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    if (!viaFd) {
        // Without /proc only a name that is valid text can be handed on.
        if (QFile::encodeName(shown) != m_directory) {
            ::close(fd);
            throw DatabaseError(
                QStringLiteral("Database directory %1 cannot be reached by name.").arg(shown));
        }
        reachedAs = m_directory;
    }
    m_directoryFd = fd;
    m_reachedAs = reachedAs;
    m_connected = true;
}

void ErrorLogDatabase::Close()
{
    CloseDataSets();
    m_connected = false;
    if (m_directoryFd >= 0)
        ::close(m_directoryFd);
    m_directoryFd = -1;
    m_reachedAs.clear();
}

QString ErrorLogDatabase::pathOf(const QByteArray& fileName) const
{
    return QFile::decodeName(m_reachedAs + '/' + fileName);
}

QString ErrorLogDatabase::shownPath(const QByteArray& fileName) const
{
    return QFile::decodeName(m_directory + '/' + fileName);
}

void ErrorLogDatabase::CloseDataSets()
{
    for (ErrorLogTable* t : std::as_const(m_dataSets))
        t->Close();
}

// --- ErrorLogTable ------------------------------------------------------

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
    std::unique_ptr<QSqlQuery> qFirst, qLast, qNext, qPrior, qLocate, qInsert, qUpdate, qDelete;

    void dropQueries()
    {
        qFirst.reset();
        qLast.reset();
        qNext.reset();
        qPrior.reset();
        qLocate.reset();
        qInsert.reset();
        qUpdate.reset();
        qDelete.reset();
    }
};

namespace {

std::unique_ptr<QSqlQuery> prepared(QSqlDatabase& db, const QString& sql)
{
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        fail(errorText(q->lastError()));
    return q;
}

/// Runs a prepared single-row select; the statement is reset before return
/// so no read lock outlives the call.
std::optional<ErrorLogValues> fetchOne(QSqlQuery& q)
{
    if (!q.exec()) {
        const QString text = errorText(q.lastError());
        q.finish();
        fail(text);
    }
    std::optional<ErrorLogValues> row;
    if (q.next())
        row = readValues(q);
    q.finish();
    return row;
}

} // namespace

ErrorLogTable::ErrorLogTable(ErrorLogDatabase* database, QObject* parent)
    : QObject(parent), d(new Private), m_database(database)
{
    if (m_database)
        m_database->m_dataSets.append(this);
}

ErrorLogTable::~ErrorLogTable()
{
    Close();
    if (m_database)
        m_database->m_dataSets.removeAll(this);
    delete d;
}

void ErrorLogTable::setTableName(const QString& name)
{
    if (Active())
        fail(QStringLiteral("Cannot perform this operation on an open dataset."));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        fail(QStringLiteral("Invalid table name '%1'.").arg(name));
    m_tableName = name;
}

QByteArray ErrorLogTable::fileName() const
{
    const QString wanted = m_tableName + QStringLiteral(".Db");
    const QByteArray exact = QFile::encodeName(wanted);
    const int dirFd = m_database ? m_database->m_directoryFd : -1;
    if (dirFd < 0 || entryExists(dirFd, exact))
        return exact;
    // File names of the table ignore case: "ZELTO_T1" finds "Zelto_T1.Db".
    for (const QByteArray& n : fileNames(dirFd)) {
        if (QFile::decodeName(n).compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    }
    return exact;
}

QString ErrorLogTable::filePath() const
{
    if (!m_database)
        return m_tableName + QStringLiteral(".Db");
    if (m_database->m_directoryFd < 0)
        return m_database->shownPath(fileName());
    return m_database->pathOf(fileName());
}

bool ErrorLogTable::Active() const
{
    return d->state != DataSetState::Inactive;
}

DataSetState ErrorLogTable::State() const
{
    return d->state;
}

void ErrorLogTable::Open()
{
    if (Active())
        return;
    if (!m_database)
        fail(QStringLiteral("No database for table %1.").arg(m_tableName));
    m_database->Open();
    const QByteArray file = fileName();
    const QString shown = m_database->shownPath(file);
    if (!isRegularFile(m_database->m_directoryFd, file))
        fail(QStringLiteral("Table %1 does not exist.").arg(shown));

    const QString name =
        m_database->connectionName() + QStringLiteral("/") + QString::number(++g_connectionSerial);
    openConnection(name, m_database->pathOf(file), shown);
    try {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // A rollback journal works on every file system and leaves one file
        // between writes; each posted row is durable once Post returns.
        execOrFail(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        execOrFail(db, QStringLiteral("PRAGMA synchronous=FULL"));
        validateLayout(db, shown);

        const QString byKey = kKey + QStringLiteral(" = (?,?,?)");
        d->qFirst = prepared(db, selectSql({}, false, QStringLiteral("1")));
        d->qLast = prepared(db, selectSql({}, true, QStringLiteral("1")));
        d->qNext = prepared(
            db, selectSql(kKey + QStringLiteral(" > (?,?,?)"), false, QStringLiteral("1")));
        d->qPrior =
            prepared(db, selectSql(kKey + QStringLiteral(" < (?,?,?)"), true, QStringLiteral("1")));
        d->qLocate = prepared(db, selectSql(byKey, false, QStringLiteral("1")));
        d->qInsert = prepared(db, QStringLiteral("INSERT INTO ZELTO_T1 (") + kColumns +
                                      QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        QString sets;
        for (int i = 0; i < ErrorLogStoredFields; ++i)
            sets += QStringLiteral("%1\"%2\"=?")
                        .arg(i ? QStringLiteral(",") : QString(), QLatin1String(kFields[i].name));
        d->qUpdate = prepared(db, QStringLiteral("UPDATE ZELTO_T1 SET ") + sets +
                                      QStringLiteral(" WHERE ") + byKey);
        d->qDelete = prepared(db, QStringLiteral("DELETE FROM ZELTO_T1 WHERE ") + byKey);

        QSqlQuery count(db);
        if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM ZELTO_T1")) || !count.next())
            fail(errorText(count.lastError()));
        d->count = qint32(count.value(0).toLongLong());
        count.finish();
        d->connection = name;
        d->state = DataSetState::Browse;
        d->hasCurrent = false;
        d->current = {};
        d->modified = false;
        const auto row = fetchOne(*d->qFirst);
        d->hasCurrent = row.has_value();
        if (row)
            d->current = *row;
        d->bof = true;
        d->eof = !row;
    } catch (...) {
        d->dropQueries();
        d->connection.clear();
        d->state = DataSetState::Inactive;
        d->hasCurrent = false;
        closeConnection(name);
        throw;
    }
    stateAndRowShown();
}

void ErrorLogTable::Close()
{
    if (!Active())
        return;
    d->dropQueries();
    const QString name = d->connection;
    d->connection.clear();
    d->state = DataSetState::Inactive;
    d->hasCurrent = false;
    d->current = {};
    d->pending = {};
    d->modified = false;
    d->bof = d->eof = true;
    d->count = 0;
    closeConnection(name);
    if (!d->disabled)
        Q_EMIT stateChanged();
    notifyRow();
}

void ErrorLogTable::CreateTable()
{
    if (Active())
        fail(QStringLiteral("Cannot perform this operation on an open dataset."));
    if (!m_database)
        fail(QStringLiteral("No database for table %1.").arg(m_tableName));
    m_database->Open();
    const int dirFd = m_database->m_directoryFd;
    const QString wanted = m_tableName + QStringLiteral(".Db");
    const QByteArray target = QFile::encodeName(wanted);
    const QByteArray journalSuffix = "-journal";

    // Build the new file beside the old one first, so a failure leaves the
    // old table as it was.
    const QByteArray building =
        target + ".new-" + QByteArray::number(QCoreApplication::applicationPid());
    const auto dropBuilding = [&] {
        ::unlinkat(dirFd, building.constData(), 0);
        ::unlinkat(dirFd, (building + journalSuffix).constData(), 0);
    };
    dropBuilding();
    const QString name = m_database->connectionName() + QStringLiteral("/create");
    {
        const int fd =
            ::openat(dirFd, building.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            fail(QStringLiteral("Cannot create table file %1: %2")
                     .arg(m_database->shownPath(building), qt_error_string(errno)));
        ::close(fd);
    }
    try {
        openConnection(name, m_database->pathOf(building), m_database->shownPath(building));
        QSqlDatabase db = QSqlDatabase::database(name, false);
        execOrFail(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        execOrFail(db, QStringLiteral("PRAGMA synchronous=FULL"));
        QString fields;
        for (int i = 0; i < ErrorLogStoredFields; ++i) {
            fields += QStringLiteral("\"%1\" %2%3, ")
                          .arg(QLatin1String(kFields[i].name), QLatin1String(kFields[i].sqlType),
                               i < 3 ? QStringLiteral(" NOT NULL") : QString());
        }
        execOrFail(db, QStringLiteral("CREATE TABLE ZELTO_T1 (") + fields +
                           QStringLiteral("PRIMARY KEY ") + kKey +
                           QStringLiteral(") WITHOUT ROWID"));
        db = QSqlDatabase();
        closeConnection(name);
    } catch (...) {
        closeConnection(name);
        dropBuilding();
        throw;
    }

    // Every file in the way (any letter case of the name, and journals) is
    // moved aside, never deleted: its rows stay readable there. A journal
    // goes first and keeps its place beside its file, so it can never be
    // taken for the new file's journal.
    const QString wantedJournal = wanted + QLatin1String(journalSuffix);
    QList<QByteArray> mains, journals;
    for (const QByteArray& n : fileNames(dirFd)) {
        const QString text = QFile::decodeName(n);
        if (text.compare(wanted, Qt::CaseInsensitive) == 0)
            mains << n;
        else if (text.compare(wantedJournal, Qt::CaseInsensitive) == 0)
            journals << n;
    }
    const auto baseOf = [&](const QByteArray& n) {
        return journals.contains(n) ? n.left(n.size() - journalSuffix.size()) : n;
    };
    if (!mains.isEmpty() || !journals.isEmpty()) {
        const QByteArray stamp = clk::now().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
        QByteArray suffix = ".damaged-" + stamp;
        const auto taken = [&](const QByteArray& s) {
            for (const QByteArray& n : mains + journals) {
                const QByteArray base = baseOf(n);
                if (entryExists(dirFd, base + s) || entryExists(dirFd, base + s + journalSuffix))
                    return true;
            }
            return false;
        };
        for (int i = 2; taken(suffix); ++i)
            suffix = ".damaged-" + stamp + '-' + QByteArray::number(i);
        for (const QByteArray& n : journals) {
            const QByteArray aside = baseOf(n) + suffix + journalSuffix;
            if (::renameat(dirFd, n.constData(), dirFd, aside.constData()) != 0) {
                dropBuilding();
                fail(QStringLiteral("Cannot move %1 aside.").arg(m_database->shownPath(n)));
            }
        }
        for (const QByteArray& n : mains) {
            const QByteArray aside = n + suffix;
            if (::renameat(dirFd, n.constData(), dirFd, aside.constData()) != 0) {
                dropBuilding();
                fail(QStringLiteral("Cannot move table file %1 aside.")
                         .arg(m_database->shownPath(n)));
            }
        }
    }
    if (::renameat(dirFd, building.constData(), dirFd, target.constData()) != 0) {
        dropBuilding();
        fail(QStringLiteral("Cannot create table file %1.").arg(m_database->shownPath(target)));
    }
}

// --- moves -----------------------------------------------------------------

namespace {
[[noreturn]] void failClosed()
{
    fail(QStringLiteral("Cannot perform this operation on a closed dataset."));
}
} // namespace

void ErrorLogTable::First()
{
    if (!Active())
        failClosed();
    checkBrowseMode();
    const auto row = fetchOne(*d->qFirst);
    setCurrent(row);
    d->bof = true;
    d->eof = !row;
    rowFetched();
}

void ErrorLogTable::Last()
{
    if (!Active())
        failClosed();
    checkBrowseMode();
    const auto row = fetchOne(*d->qLast);
    setCurrent(row);
    d->eof = true;
    d->bof = !row;
    rowFetched();
}

/// Moves to the neighbour that query finds from the current row; false, and
/// no move, when there is none.
bool ErrorLogTable::moveFromCurrent(QSqlQuery& query)
{
    if (!Active())
        failClosed();
    checkBrowseMode();
    if (!d->hasCurrent)
        return false;
    bindKey(query, keyOf(d->current));
    const auto row = fetchOne(query);
    if (!row)
        return false;
    setCurrent(row);
    d->bof = d->eof = false;
    rowFetched();
    return true;
}

void ErrorLogTable::Next()
{
    if (!moveFromCurrent(*d->qNext))
        d->eof = true;
}

void ErrorLogTable::Prior()
{
    if (!moveFromCurrent(*d->qPrior))
        d->bof = true;
}

bool ErrorLogTable::Eof() const
{
    return !Active() || d->eof;
}

bool ErrorLogTable::Bof() const
{
    return !Active() || d->bof;
}

bool ErrorLogTable::Locate(const ErrorLogKey& key)
{
    if (!Active())
        failClosed();
    checkBrowseMode();
    QSqlQuery& q = *d->qLocate;
    bindKey(q, key);
    const auto row = fetchOne(q);
    if (!row)
        return false;
    setCurrent(row);
    d->bof = d->eof = false;
    rowFetched();
    return true;
}

std::optional<ErrorLogKey> ErrorLogTable::currentKey() const
{
    if (!Active() || !d->hasCurrent)
        return std::nullopt;
    return keyOf(d->current);
}

// --- editing -------------------------------------------------------------

void ErrorLogTable::checkBrowseMode()
{
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert) {
        if (!d->disabled)
            Q_EMIT UpdateRecord();
        if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
            return;
        if (d->modified)
            Post();
        else
            Cancel();
    }
}

void ErrorLogTable::setCurrent(const std::optional<ErrorLogValues>& row)
{
    d->hasCurrent = row.has_value();
    d->current = row ? *row : ErrorLogValues{};
}

void ErrorLogTable::notifyRow()
{
    if (d->disabled)
        return;
    Q_EMIT dataChanged();
    Q_EMIT recordChanged(-1);
}

/// The state changed and the current row is shown afresh (its calculated
/// fields too, when there is one).
void ErrorLogTable::stateAndRowShown()
{
    if (!d->disabled)
        Q_EMIT stateChanged();
    if (d->hasCurrent)
        Q_EMIT CalcFields();
    notifyRow();
}

void ErrorLogTable::rowFetched()
{
    Q_EMIT CalcFields();
    notifyRow();
}

void ErrorLogTable::Insert()
{
    if (!Active())
        failClosed();
    checkBrowseMode();
    d->pending = {};
    d->modified = false;
    d->state = DataSetState::Insert;
    Q_EMIT CalcFields();
    if (!d->disabled)
        Q_EMIT stateChanged();
    notifyRow();
}

void ErrorLogTable::Edit()
{
    if (!Active())
        failClosed();
    if (d->state != DataSetState::Browse)
        return;
    if (!d->hasCurrent) {
        Insert();
        return;
    }
    d->pending = d->current;
    d->modified = false;
    d->state = DataSetState::Edit;
    if (!d->disabled)
        Q_EMIT stateChanged();
}

void ErrorLogTable::Post()
{
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    if (!d->disabled)
        Q_EMIT UpdateRecord();
    for (int i = 0; i < 3; ++i) {
        if (!d->pending[i].isValid())
            fail(QStringLiteral("Field '%1' must have a value.")
                     .arg(QLatin1String(kFields[i].name)));
    }
    QSqlQuery& q = d->state == DataSetState::Insert ? *d->qInsert : *d->qUpdate;
    for (int i = 0; i < ErrorLogStoredFields; ++i)
        q.addBindValue(fieldParameter(i, d->pending[i]));
    if (d->state == DataSetState::Edit)
        bindKey(q, keyOf(d->current));
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        if (isKeyViolation(e))
            fail(QStringLiteral("Key violation."));
        fail(QStringLiteral("Cannot write the row: %1").arg(errorText(e)));
    }
    const int affected = q.numRowsAffected();
    q.finish();
    if (d->state == DataSetState::Edit && affected == 0)
        fail(QStringLiteral("Record not found: it was removed by another program."));
    if (d->state == DataSetState::Insert)
        ++d->count;
    d->current = d->pending;
    d->hasCurrent = true;
    d->pending = {};
    d->modified = false;
    d->state = DataSetState::Browse;
    d->bof = d->eof = false;
    if (!d->disabled)
        Q_EMIT stateChanged();
    rowFetched();
}

void ErrorLogTable::Cancel()
{
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    d->pending = {};
    d->modified = false;
    d->state = DataSetState::Browse;
    stateAndRowShown();
}

void ErrorLogTable::Delete()
{
    if (!Active())
        failClosed();
    if (d->state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (!d->hasCurrent)
        fail(QStringLiteral("Cannot perform this operation on an empty dataset."));
    const ErrorLogKey key = keyOf(d->current);
    QSqlQuery& q = *d->qDelete;
    bindKey(q, key);
    if (!q.exec()) {
        const QString text = errorText(q.lastError());
        q.finish();
        fail(QStringLiteral("Cannot delete the row: %1").arg(text));
    }
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected > 0)
        --d->count;
    const bool wasEditing = d->state == DataSetState::Edit;
    d->pending = {};
    d->modified = false;
    d->state = DataSetState::Browse;
    if (wasEditing && !d->disabled)
        Q_EMIT stateChanged();

    QSqlQuery& next = *d->qNext;
    bindKey(next, key);
    auto row = fetchOne(next);
    d->eof = false;
    if (!row) {
        QSqlQuery& prior = *d->qPrior;
        bindKey(prior, key);
        row = fetchOne(prior);
        d->eof = true;
    }
    setCurrent(row);
    d->bof = !row;
    d->eof = d->eof || !row;
    Q_EMIT AfterDelete();
    if (d->hasCurrent)
        Q_EMIT CalcFields();
    notifyRow();
}

qint32 ErrorLogTable::RecordCount() const
{
    if (!Active())
        failClosed();
    return d->count;
}

bool ErrorLogTable::IsEmpty() const
{
    return !Active() || (!d->hasCurrent && d->state != DataSetState::Insert);
}

void ErrorLogTable::EmptyTable()
{
    if (!m_database)
        fail(QStringLiteral("No database for table %1.").arg(m_tableName));
    if (Active()) {
        Cancel();
        QSqlQuery q(QSqlDatabase::database(d->connection, false));
        if (!q.exec(QStringLiteral("DELETE FROM ZELTO_T1")))
            fail(QStringLiteral("Cannot empty the table: %1").arg(errorText(q.lastError())));
        q.finish();
        d->count = 0;
        setCurrent(std::nullopt);
        d->bof = d->eof = true;
        notifyRow();
        return;
    }
    m_database->Open();
    const QByteArray file = fileName();
    const QString shown = m_database->shownPath(file);
    if (!isRegularFile(m_database->m_directoryFd, file))
        fail(QStringLiteral("Table %1 does not exist.").arg(shown));
    const QString name = m_database->connectionName() + QStringLiteral("/empty");
    openConnection(name, m_database->pathOf(file), shown);
    try {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        execOrFail(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        execOrFail(db, QStringLiteral("PRAGMA synchronous=FULL"));
        validateLayout(db, shown);
        execOrFail(db, QStringLiteral("DELETE FROM ZELTO_T1"));
    } catch (...) {
        closeConnection(name);
        throw;
    }
    closeConnection(name);
}

void ErrorLogTable::DisableControls()
{
    ++d->disabled;
}

void ErrorLogTable::EnableControls()
{
    if (d->disabled == 0)
        return;
    if (--d->disabled == 0) {
        Q_EMIT stateChanged();
        notifyRow();
    }
}

bool ErrorLogTable::ControlsDisabled() const
{
    return d->disabled > 0;
}

bool ErrorLogTable::Modified() const
{
    return (d->state == DataSetState::Edit || d->state == DataSetState::Insert) && d->modified;
}

// --- fields --------------------------------------------------------------

QString ErrorLogTable::fieldName(int index)
{
    if (index < 0 || index >= ErrorLogFieldCount)
        return {};
    return QLatin1String(kFields[index].name);
}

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
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        return d->pending;
    if (Active() && d->hasCurrent)
        return d->current;
    return {};
}

QVariant ErrorLogTable::fieldValue(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i >= ErrorLogStoredFields)
        return {};
    return currentValues()[std::size_t(i)];
}

bool ErrorLogTable::fieldIsNull(const QString& name) const
{
    return !fieldValue(name).isValid();
}

bool ErrorLogTable::fieldAsBoolean(const QString& name) const
{
    const int i = fieldIndex(name);
    const QVariant v = fieldValue(name);
    if (!v.isValid())
        return false;
    if (kFields[i].kind != Kind::Boolean)
        fail(QStringLiteral("Field '%1' is not a Boolean field.")
                 .arg(QLatin1String(kFields[i].name)));
    return v.toBool();
}

QString ErrorLogTable::fieldAsString(const QString& name) const
{
    const int i = fieldIndex(name);
    const QVariant v = fieldValue(name);
    if (!v.isValid())
        return {};
    switch (kFields[i].kind) {
    case Kind::Path:
        return QFile::decodeName(v.toByteArray());
    case Kind::Date:
        return v.toDate().toString(Qt::ISODate);
    case Kind::Time:
        return v.toTime().toString(Qt::ISODateWithMs);
    case Kind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Calculated:
        break;
    }
    return {};
}

QByteArray ErrorLogTable::fieldAsBytes(const QString& name) const
{
    const int i = fieldIndex(name);
    if (kFields[i].kind == Kind::Path)
        return fieldValue(name).toByteArray();
    return fieldAsString(name).toUtf8();
}

void ErrorLogTable::setField(int index, const QVariant& value)
{
    if (!Active())
        failClosed();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        fail(QStringLiteral("Dataset not in edit or insert mode."));
    if (index >= ErrorLogStoredFields)
        return;
    d->pending[std::size_t(index)] = value;
    d->modified = true;
    Q_EMIT CalcFields();
    if (!d->disabled) {
        Q_EMIT dataChanged();
        Q_EMIT recordChanged(index);
    }
}

void ErrorLogTable::setFieldAsBoolean(const QString& name, bool value)
{
    const int i = fieldIndex(name);
    if (kFields[i].kind != Kind::Boolean)
        fail(QStringLiteral("Field '%1' is not a Boolean field.")
                 .arg(QLatin1String(kFields[i].name)));
    setField(i, value);
}

void ErrorLogTable::setFieldAsString(const QString& name, const QString& value)
{
    const int i = fieldIndex(name);
    const QString fieldLabel = QLatin1String(kFields[i].name);
    if (value.isEmpty()) {
        setField(i, {});
        return;
    }
    switch (kFields[i].kind) {
    case Kind::Path:
        setField(i, QFile::encodeName(value));
        return;
    case Kind::Date: {
        const QDate v = QDate::fromString(value, kDateFormat);
        if (!v.isValid())
            fail(QStringLiteral("'%1' is not a valid date.").arg(value));
        setField(i, v);
        return;
    }
    case Kind::Time: {
        QTime v = QTime::fromString(value, kTimeFormat);
        if (!v.isValid())
            v = QTime::fromString(value, QStringLiteral("HH:mm:ss"));
        if (!v.isValid())
            fail(QStringLiteral("'%1' is not a valid time.").arg(value));
        setField(i, v);
        return;
    }
    case Kind::Boolean:
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            setField(i, true);
        else if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            setField(i, false);
        else
            fail(QStringLiteral("'%1' is not a valid boolean value for field '%2'.")
                     .arg(value, fieldLabel));
        return;
    case Kind::Calculated:
        setField(i, {});
        return;
    }
}

void ErrorLogTable::setFieldAsBytes(const QString& name, const QByteArray& value)
{
    const int i = fieldIndex(name);
    if (kFields[i].kind != Kind::Path) {
        setFieldAsString(name, QString::fromUtf8(value));
        return;
    }
    setField(i, value.isEmpty() ? QVariant() : QVariant(value));
}

void ErrorLogTable::setFieldAsDate(const QString& name, const QDate& value)
{
    const int i = fieldIndex(name);
    if (kFields[i].kind != Kind::Date)
        fail(QStringLiteral("Field '%1' is not a date field.").arg(QLatin1String(kFields[i].name)));
    setField(i, value.isValid() ? QVariant(value) : QVariant());
}

void ErrorLogTable::setFieldAsTime(const QString& name, const QTime& value)
{
    const int i = fieldIndex(name);
    if (kFields[i].kind != Kind::Time)
        fail(QStringLiteral("Field '%1' is not a time field.").arg(QLatin1String(kFields[i].name)));
    // A time field keeps the time of day in whole milliseconds.
    setField(i, value.isValid()
                    ? QVariant(QTime::fromMSecsSinceStartOfDay(value.msecsSinceStartOfDay()))
                    : QVariant());
}

// --- reading for display -----------------------------------------------

namespace {
QList<ErrorLogRow> runRows(QSqlQuery& q)
{
    QList<ErrorLogRow> rows;
    if (!q.exec()) {
        const QString text = errorText(q.lastError());
        q.finish();
        fail(text);
    }
    while (q.next()) {
        ErrorLogRow r;
        r.values = readValues(q);
        r.key = keyOf(r.values);
        rows.append(std::move(r));
    }
    q.finish();
    return rows;
}
} // namespace

QList<ErrorLogRow> ErrorLogTable::rowsAfter(const std::optional<ErrorLogKey>& key, int count,
                                            bool inclusive) const
{
    if (!Active())
        failClosed();
    QSqlQuery q(QSqlDatabase::database(d->connection, false));
    q.setForwardOnly(true);
    const QString where =
        key ? kKey + (inclusive ? QStringLiteral(" >= (?,?,?)") : QStringLiteral(" > (?,?,?)"))
            : QString();
    q.prepare(selectSql(where, false, QStringLiteral("?")));
    if (key)
        bindKey(q, *key);
    q.addBindValue(qMax(0, count));
    return runRows(q);
}

QList<ErrorLogRow> ErrorLogTable::rowsBefore(const std::optional<ErrorLogKey>& key, int count) const
{
    if (!Active())
        failClosed();
    QSqlQuery q(QSqlDatabase::database(d->connection, false));
    q.setForwardOnly(true);
    q.prepare(selectSql(key ? kKey + QStringLiteral(" < (?,?,?)") : QString(), true,
                        QStringLiteral("?")));
    if (key)
        bindKey(q, *key);
    q.addBindValue(qMax(0, count));
    return runRows(q);
}

std::optional<ErrorLogRow> ErrorLogTable::rowAt(qint32 index) const
{
    if (!Active())
        failClosed();
    if (index < 0)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(d->connection, false));
    q.setForwardOnly(true);
    q.prepare(selectSql({}, false, QStringLiteral("1 OFFSET ?")));
    q.addBindValue(index);
    const auto rows = runRows(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

qint32 ErrorLogTable::rowsBeforeCount(const ErrorLogKey& key) const
{
    if (!Active())
        failClosed();
    QSqlQuery q(QSqlDatabase::database(d->connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM ZELTO_T1 WHERE ") + kKey +
              QStringLiteral(" < (?,?,?)"));
    bindKey(q, key);
    if (!q.exec() || !q.next()) {
        const QString text = errorText(q.lastError());
        q.finish();
        fail(text);
    }
    const qint32 n = qint32(q.value(0).toLongLong());
    q.finish();
    return n;
}
