#include "core/errorlog/errorlogtable.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/errorlog/errorlogtable_p.h"
#include "core/errorlog/tablefile.h"
#include "core/errorlog/tableschema.h"
#include "core/platform/dosfiles.h"
#include "core/platform/errors.h"

using namespace errorlog;

ErrorLogStatements::ErrorLogStatements(const QSqlDatabase& db)
{
    const QString key = keyColumns();
    const QString byKey = key + QStringLiteral(" = (?,?,?)");
    first = prepared(db, selectSql({}, false, QStringLiteral("1")));
    last = prepared(db, selectSql({}, true, QStringLiteral("1")));
    next = prepared(db, selectSql(key + QStringLiteral(" > (?,?,?)"), false, QStringLiteral("1")));
    prior = prepared(db, selectSql(key + QStringLiteral(" < (?,?,?)"), true, QStringLiteral("1")));
    locate = prepared(db, selectSql(byKey, false, QStringLiteral("1")));
    QString columns;
    QString sets;
    for (int i = 0; i < ErrorLogStoredFields; ++i) {
        const QString comma = i ? QStringLiteral(",") : QString();
        columns += QStringLiteral("%1\"%2\"").arg(comma, QLatin1String(kFields[i].name));
        sets += QStringLiteral("%1\"%2\"=?").arg(comma, QLatin1String(kFields[i].name));
    }
    insert = prepared(db, QStringLiteral("INSERT INTO ZELTO_T1 (") + columns +
                              QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    update = prepared(db, QStringLiteral("UPDATE ZELTO_T1 SET ") + sets +
                              QStringLiteral(" WHERE ") + byKey);
    remove = prepared(db, QStringLiteral("DELETE FROM ZELTO_T1 WHERE ") + byKey);
}

void errorlog::failClosed()
{
    fail(QStringLiteral("Cannot perform this operation on a closed dataset."));
}

// --- opening, closing, creating ------------------------------------------

ErrorLogTable::ErrorLogTable(ErrorLogDatabase* database, QObject* parent)
    : QObject(parent), m_cursor(std::make_unique<Private>()), m_database(database)
{
    if (m_database)
        m_database->m_dataSets.append(this);
}

ErrorLogTable::~ErrorLogTable()
{
    Close();
    if (m_database)
        m_database->m_dataSets.removeAll(this);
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
    return findTableFile(m_database ? m_database->directoryFd() : -1,
                         m_tableName + QStringLiteral(".Db"));
}

QString ErrorLogTable::filePath() const
{
    if (!m_database)
        return m_tableName + QStringLiteral(".Db");
    if (m_database->directoryFd() < 0)
        return m_database->shownPath(fileName());
    return m_database->pathOf(fileName());
}

bool ErrorLogTable::FileExists() const
{
    const QString wanted = m_tableName + QStringLiteral(".Db");
    if (!m_database)
        return dosfiles::FileExists(QFile::encodeName(wanted));
    int dirFd = m_database->directoryFd();
    QByteArray directory = m_database->m_reachedAs;
    // Closed (a failed start-up step closes the database): the directory is
    // opened for the lookup alone.
    const int own =
        dirFd < 0 ? ::open(m_database->directory().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                  : -1;
    const auto closeOwn = qScopeGuard([own] {
        if (own >= 0)
            ::close(own);
    });
    if (dirFd < 0) {
        if (own < 0)
            return false;
        dirFd = own;
        directory = m_database->directory();
    }
    return dosfiles::FileExists(directory + '/' + findTableFile(dirFd, wanted));
}

bool ErrorLogTable::Active() const
{
    return m_cursor->state != DataSetState::Inactive;
}

DataSetState ErrorLogTable::State() const
{
    return m_cursor->state;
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
    if (!isRegularFile(m_database->directoryFd(), file))
        fail(QStringLiteral("Table %1 does not exist.").arg(shown));

    // Everything that can fail comes first; the statements go before the
    // connection they run on when one of them fails.
    TableConnection connection(m_database->connectionName() + QStringLiteral("/") +
                                   QString::number(nextConnectionSerial()),
                               m_database->pathOf(file), shown, Layout::Check);
    auto statements = std::make_unique<ErrorLogStatements>(connection.database());
    qint32 count = 0;
    {
        QSqlQuery q(connection.database());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ZELTO_T1")) || !q.next())
            fail(errorText(q.lastError()));
        count = qint32(q.value(0).toLongLong());
    }
    const auto row = fetchOne(*statements->first);

    Private& c = *m_cursor;
    c.statements = std::move(statements);
    c.connection = connection.release();
    c.count = count;
    c.state = DataSetState::Browse;
    c.modified = false;
    setCurrent(row);
    c.bof = true;
    c.eof = !row;
    stateAndRowShown();
}

void ErrorLogTable::Close()
{
    if (!Active())
        return;
    Private& c = *m_cursor;
    c.statements.reset();
    const QString name = std::exchange(c.connection, QString());
    c.state = DataSetState::Inactive;
    c.hasCurrent = false;
    c.current = {};
    c.pending = {};
    c.modified = false;
    c.bof = c.eof = true;
    c.count = 0;
    closeConnection(name);
    if (!c.disabled)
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
    const int dirFd = m_database->directoryFd();
    const QString wanted = m_tableName + QStringLiteral(".Db");
    const QByteArray target = QFile::encodeName(wanted);

    // Build the new file beside the old one first, so a failure leaves the
    // old table as it was.
    const QByteArray building =
        target + ".new-" + QByteArray::number(QCoreApplication::applicationPid());
    const auto dropBuilding = [&] {
        ::unlinkat(dirFd, building.constData(), 0);
        ::unlinkat(dirFd, (building + kJournalSuffix).constData(), 0);
    };
    dropBuilding();
    const int fd =
        ::openat(dirFd, building.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(QStringLiteral("Cannot create table file %1: %2")
                 .arg(m_database->shownPath(building), qt_error_string(errno)));
    ::close(fd);
    auto dropOnFailure = qScopeGuard(dropBuilding);
    {
        TableConnection connection(m_database->connectionName() + QStringLiteral("/create"),
                                   m_database->pathOf(building), m_database->shownPath(building),
                                   Layout::New);
        execOrFail(connection.database(), createTableSql());
    }

    if (const auto blocked = moveAside(dirFd, wanted)) {
        const QString what = blocked->journal ? QStringLiteral("Cannot move %1 aside.")
                                              : QStringLiteral("Cannot move table file %1 aside.");
        fail(what.arg(m_database->shownPath(blocked->name)));
    }
    if (::renameat(dirFd, building.constData(), dirFd, target.constData()) != 0)
        fail(QStringLiteral("Cannot create table file %1.").arg(m_database->shownPath(target)));
    dropOnFailure.dismiss();
}

// --- moves -----------------------------------------------------------------

void ErrorLogTable::First()
{
    if (!Active())
        failClosed();
    checkBrowseMode();
    const auto row = fetchOne(*m_cursor->statements->first);
    setCurrent(row);
    m_cursor->bof = true;
    m_cursor->eof = !row;
    rowFetched();
}

void ErrorLogTable::Last()
{
    if (!Active())
        failClosed();
    checkBrowseMode();
    const auto row = fetchOne(*m_cursor->statements->last);
    setCurrent(row);
    m_cursor->eof = true;
    m_cursor->bof = !row;
    rowFetched();
}

/// Moves to the neighbour that query finds from the current row; false, and
/// no move, when there is none.
bool ErrorLogTable::moveFromCurrent(QSqlQuery& query)
{
    if (!Active())
        failClosed();
    checkBrowseMode();
    if (!m_cursor->hasCurrent)
        return false;
    bindKey(query, keyOf(m_cursor->current));
    const auto row = fetchOne(query);
    if (!row)
        return false;
    setCurrent(row);
    m_cursor->bof = m_cursor->eof = false;
    rowFetched();
    return true;
}

void ErrorLogTable::Next()
{
    if (!moveFromCurrent(*m_cursor->statements->next))
        m_cursor->eof = true;
}

void ErrorLogTable::Prior()
{
    if (!moveFromCurrent(*m_cursor->statements->prior))
        m_cursor->bof = true;
}

bool ErrorLogTable::Eof() const
{
    return !Active() || m_cursor->eof;
}

bool ErrorLogTable::Bof() const
{
    return !Active() || m_cursor->bof;
}

bool ErrorLogTable::Locate(const ErrorLogKey& key)
{
    if (!Active())
        failClosed();
    checkBrowseMode();
    QSqlQuery& q = *m_cursor->statements->locate;
    bindKey(q, key);
    const auto row = fetchOne(q);
    if (!row)
        return false;
    setCurrent(row);
    m_cursor->bof = m_cursor->eof = false;
    rowFetched();
    return true;
}

std::optional<ErrorLogKey> ErrorLogTable::currentKey() const
{
    if (!Active() || !m_cursor->hasCurrent)
        return std::nullopt;
    return keyOf(m_cursor->current);
}

// --- editing -------------------------------------------------------------

void ErrorLogTable::checkBrowseMode()
{
    if (m_cursor->hasPendingRow()) {
        if (!m_cursor->disabled)
            Q_EMIT UpdateRecord();
        if (!m_cursor->hasPendingRow())
            return;
        if (m_cursor->modified)
            Post();
        else
            Cancel();
    }
}

void ErrorLogTable::setCurrent(const std::optional<ErrorLogValues>& row)
{
    m_cursor->hasCurrent = row.has_value();
    m_cursor->current = row ? *row : ErrorLogValues{};
}

void ErrorLogTable::notifyRow()
{
    if (m_cursor->disabled)
        return;
    Q_EMIT dataChanged();
    Q_EMIT recordChanged(-1);
}

/// The state changed and the current row is shown afresh (its calculated
/// fields too, when there is one).
void ErrorLogTable::stateAndRowShown()
{
    if (!m_cursor->disabled)
        Q_EMIT stateChanged();
    if (m_cursor->hasCurrent)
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
    m_cursor->pending = {};
    m_cursor->modified = false;
    m_cursor->state = DataSetState::Insert;
    Q_EMIT CalcFields();
    if (!m_cursor->disabled)
        Q_EMIT stateChanged();
    notifyRow();
}

void ErrorLogTable::Edit()
{
    if (!Active())
        failClosed();
    if (m_cursor->state != DataSetState::Browse)
        return;
    if (!m_cursor->hasCurrent) {
        Insert();
        return;
    }
    m_cursor->pending = m_cursor->current;
    m_cursor->modified = false;
    m_cursor->state = DataSetState::Edit;
    if (!m_cursor->disabled)
        Q_EMIT stateChanged();
}

void ErrorLogTable::Post()
{
    if (!m_cursor->hasPendingRow())
        return;
    if (!m_cursor->disabled)
        Q_EMIT UpdateRecord();
    for (int i = 0; i < 3; ++i) {
        if (!m_cursor->pending[i].isValid())
            fail(QStringLiteral("Field '%1' must have a value.")
                     .arg(QLatin1String(kFields[i].name)));
    }
    QSqlQuery& q = m_cursor->state == DataSetState::Insert ? *m_cursor->statements->insert
                                                           : *m_cursor->statements->update;
    for (int i = 0; i < ErrorLogStoredFields; ++i)
        q.addBindValue(fieldParameter(i, m_cursor->pending[i]));
    if (m_cursor->state == DataSetState::Edit)
        bindKey(q, keyOf(m_cursor->current));
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        if (isKeyViolation(e))
            fail(QStringLiteral("Key violation."));
        fail(QStringLiteral("Cannot write the row: %1").arg(errorText(e)));
    }
    const int affected = q.numRowsAffected();
    q.finish();
    if (m_cursor->state == DataSetState::Edit && affected == 0)
        fail(QStringLiteral("Record not found: it was removed by another program."));
    if (m_cursor->state == DataSetState::Insert)
        ++m_cursor->count;
    m_cursor->current = m_cursor->pending;
    m_cursor->hasCurrent = true;
    m_cursor->pending = {};
    m_cursor->modified = false;
    m_cursor->state = DataSetState::Browse;
    m_cursor->bof = m_cursor->eof = false;
    if (!m_cursor->disabled)
        Q_EMIT stateChanged();
    rowFetched();
}

void ErrorLogTable::Cancel()
{
    if (!m_cursor->hasPendingRow())
        return;
    m_cursor->pending = {};
    m_cursor->modified = false;
    m_cursor->state = DataSetState::Browse;
    stateAndRowShown();
}

void ErrorLogTable::Delete()
{
    if (!Active())
        failClosed();
    if (m_cursor->state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (!m_cursor->hasCurrent)
        fail(QStringLiteral("Cannot perform this operation on an empty dataset."));
    const ErrorLogKey key = keyOf(m_cursor->current);
    QSqlQuery& q = *m_cursor->statements->remove;
    bindKey(q, key);
    if (!q.exec()) {
        const QString text = errorText(q.lastError());
        q.finish();
        fail(QStringLiteral("Cannot delete the row: %1").arg(text));
    }
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected > 0)
        --m_cursor->count;
    const bool wasEditing = m_cursor->state == DataSetState::Edit;
    m_cursor->pending = {};
    m_cursor->modified = false;
    m_cursor->state = DataSetState::Browse;
    if (wasEditing && !m_cursor->disabled)
        Q_EMIT stateChanged();

    QSqlQuery& next = *m_cursor->statements->next;
    bindKey(next, key);
    auto row = fetchOne(next);
    m_cursor->eof = false;
    if (!row) {
        QSqlQuery& prior = *m_cursor->statements->prior;
        bindKey(prior, key);
        row = fetchOne(prior);
        m_cursor->eof = true;
    }
    setCurrent(row);
    m_cursor->bof = !row;
    m_cursor->eof = m_cursor->eof || !row;
    Q_EMIT AfterDelete();
    if (m_cursor->hasCurrent)
        Q_EMIT CalcFields();
    notifyRow();
}

qint32 ErrorLogTable::RecordCount() const
{
    if (!Active())
        failClosed();
    return m_cursor->count;
}

bool ErrorLogTable::IsEmpty() const
{
    return !Active() || (!m_cursor->hasCurrent && m_cursor->state != DataSetState::Insert);
}

void ErrorLogTable::EmptyTable()
{
    if (!m_database)
        fail(QStringLiteral("No database for table %1.").arg(m_tableName));
    if (Active()) {
        Cancel();
        QSqlQuery q(QSqlDatabase::database(m_cursor->connection, false));
        if (!q.exec(QStringLiteral("DELETE FROM ZELTO_T1")))
            fail(QStringLiteral("Cannot empty the table: %1").arg(errorText(q.lastError())));
        q.finish();
        m_cursor->count = 0;
        setCurrent(std::nullopt);
        m_cursor->bof = m_cursor->eof = true;
        notifyRow();
        return;
    }
    m_database->Open();
    const QByteArray file = fileName();
    const QString shown = m_database->shownPath(file);
    if (!isRegularFile(m_database->directoryFd(), file))
        fail(QStringLiteral("Table %1 does not exist.").arg(shown));
    TableConnection connection(m_database->connectionName() + QStringLiteral("/empty"),
                               m_database->pathOf(file), shown, Layout::Check);
    execOrFail(connection.database(), QStringLiteral("DELETE FROM ZELTO_T1"));
}

void ErrorLogTable::DisableControls()
{
    ++m_cursor->disabled;
}

void ErrorLogTable::EnableControls()
{
    if (m_cursor->disabled == 0)
        return;
    if (--m_cursor->disabled == 0) {
        Q_EMIT stateChanged();
        notifyRow();
    }
}

bool ErrorLogTable::ControlsDisabled() const
{
    return m_cursor->disabled > 0;
}

bool ErrorLogTable::Modified() const
{
    return m_cursor->hasPendingRow() && m_cursor->modified;
}
