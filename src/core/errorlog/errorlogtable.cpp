/*
 * Walks and edits one SQLite table as a cursor with a current row, a pending row and a state:
 * Inactive, Browse, Edit or Insert. Insert and Edit start a pending row; Post writes it, and a
 * move settles it first by posting or cancelling. Moves and edits run inside an Operation, where
 * changes only set flags in the shared Private record; when the outermost Operation ends, the
 * flags become signals. Moves look for the neighbouring key, not a row number, so rows added or
 * removed by other programs do not shift the position.
 */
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

namespace {

/// Rows read at once by a step past the rows in hand.
constexpr int kBatch = 64;

// The columns come in the order of kFields. The INSERT pairs them by position with
// storedParameters, so both must loop over the same fields in the same order.
QString storedColumns()
{
    QString columns;
    for (int i = 0; i < ErrorLogStoredFields; ++i)
        columns += QStringLiteral("%1\"%2\"")
                       .arg(i ? QStringLiteral(",") : QString(), QLatin1String(kFields[i].name));
    return columns;
}

/// "coalesce(...)" for the key fields, "?" for the others.
QString storedParameters(const QString& separatorAndName)
{
    QString out;
    // A key field takes two bound values, the second used when the first is NULL; the other fields
    // take one. Code that binds a row must supply them in this order.
    const QString stored = QStringLiteral("coalesce(CAST(? AS TEXT),?)");
    for (int i = 0; i < ErrorLogStoredFields; ++i) {
        if (i)
            out += QLatin1Char(',');
        if (!separatorAndName.isEmpty())
            out += QStringLiteral("\"%1\"=").arg(QLatin1String(kFields[i].name));
        out += i < 3 ? stored : QStringLiteral("?");
    }
    return out;
}

} // namespace

ErrorLogStatements::ErrorLogStatements(const QSqlDatabase& db)
{
    // Each statement is prepared once per opening, and a move then only binds values and runs it.
    // The flag of selectSql reverses the order: "prior" takes keys below the current one in
    // descending order, so that its one row is the nearest.
    const QString one = QStringLiteral("1");
    const QString some = QStringLiteral("?");
    const auto rows = [&db](const QString& sql) { return std::make_unique<RowSelect>(db, sql); };
    first = rows(selectSql({}, false, one));
    last = rows(selectSql({}, true, one));
    next = rows(selectSql(keyCondition(">"), false, one));
    prior = rows(selectSql(keyCondition("<"), true, one));
    locate = rows(selectSql(keyCondition("="), false, one));
    insert =
        prepared(db, QStringLiteral("INSERT INTO ZELTO_T1 (") + storedColumns() +
                         QStringLiteral(") VALUES (") + storedParameters({}) + QStringLiteral(")"));
    update = prepared(db, QStringLiteral("UPDATE ZELTO_T1 SET ") +
                              storedParameters(QStringLiteral("=")) + QStringLiteral(" WHERE ") +
                              keyCondition("="));
    remove = prepared(db, QStringLiteral("DELETE FROM ZELTO_T1 WHERE ") + keyCondition("="));
    firstRows = rows(selectSql({}, false, some));
    lastRows = rows(selectSql({}, true, some));
    rowsAfter = rows(selectSql(keyCondition(">"), false, some));
    rowsFrom = rows(selectSql(keyCondition(">="), false, some));
    rowsBefore = rows(selectSql(keyCondition("<"), true, some));
    rowAtStart = rows(selectSql({}, false, QStringLiteral("1 OFFSET ?")));
    rowAtEnd = rows(selectSql({}, true, QStringLiteral("1 OFFSET ?")));
    dataVersion = prepared(db, QStringLiteral("PRAGMA data_version"));
    storedCount = prepared(db, QStringLiteral("SELECT \"Rows\" FROM ZELTO_T1_ROWS"));
}

void errorlog::failClosed()
{
    fail(QStringLiteral("Cannot perform this operation on a closed dataset."));
}

// --- operations and what the controls hear ---------------------------------

ErrorLogTable::Operation::Operation(ErrorLogTable& table) : m_table(table)
{
    // Operations nest, and only the outermost starts the wait anew and allows a new version check.
    // Several calls inside one Operation, as in LogFailure, thus share a single wait.
    if (m_table.m_cursor->depth++ == 0) {
        m_table.m_cursor->wait.restart();
        m_table.m_cursor->versionChecked = false;
        damageSeen(); // forget what an earlier failure left
    }
}

ErrorLogTable::Operation::~Operation()
{
    // Runs on an exception too, so changes made before a failure are still announced.
    if (--m_table.m_cursor->depth == 0)
        m_table.operationEnded();
}

void ErrorLogTable::announceState()
{
    m_cursor->stateToAnnounce = true;
}

void ErrorLogTable::announceRow(int field)
{
    int& row = m_cursor->rowToAnnounce;
    // -2 means nothing is waiting. A repeated field stays itself, and two different ones become
    // -1: field 4 twice gives 4, then field 7 gives -1.
    row = row == -2 || row == field ? field : -1;
}

void ErrorLogTable::announceCalc()
{
    m_cursor->calcToAnnounce = true;
}

void ErrorLogTable::announceDelete()
{
    m_cursor->deleteToAnnounce = true;
}

void ErrorLogTable::operationEnded()
{
    Private& c = *m_cursor;
    // The handlers these signals run may change the row again (a box that
    // follows a new row edits it): what they change is told in one more
    // round, not once per step they take.
    c.depth = 1;
    bool damaged = false;
    for (;;) {
        // The flags are taken and cleared before the first signal goes out. What a handler changes
        // sets them again for the next round, and the loop ends with a round that finds none.
        const bool state = std::exchange(c.stateToAnnounce, false);
        const bool deleted = std::exchange(c.deleteToAnnounce, false);
        const bool calc = std::exchange(c.calcToAnnounce, false);
        const int row = std::exchange(c.rowToAnnounce, -2);
        // damageSeen comes first in the expression so that it is asked in each round, even when
        // damage is already known.
        damaged = (damageSeen() && Active()) || damaged;
        if (!state && !deleted && !calc && row == -2)
            break;
        // While the controls are disabled, the state and row signals are dropped, not kept for
        // later; AfterDelete and CalcFields still go out.
        if (state && !c.disabled)
            Q_EMIT stateChanged();
        if (deleted)
            Q_EMIT AfterDelete();
        if (calc)
            Q_EMIT CalcFields();
        if (row != -2 && !c.disabled) {
            Q_EMIT dataChanged();
            Q_EMIT recordChanged(row);
        }
    }
    // The depth returns to 0 before damageFound, so that a handler which works on the table starts
    // an outermost Operation of its own.
    c.depth = 0;
    if (damaged)
        Q_EMIT damageFound();
}

/// The state changed and the current row is shown afresh (its calculated
/// fields too, when there is one).
void ErrorLogTable::stateAndRowShown()
{
    announceState();
    if (m_cursor->hasCurrent)
        announceCalc();
    announceRow();
}

void ErrorLogTable::rowFetched()
{
    announceCalc();
    announceRow();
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
    m_cursor->disabled = 1; // nobody listens any more
    Close();
    if (m_database)
        m_database->m_dataSets.removeAll(this);
}

void ErrorLogTable::setTableName(const QString& name)
{
    if (Active())
        fail(QStringLiteral("Cannot perform this operation on an open dataset."));
    // The name plus ".Db" is looked up inside the database directory, and a "/" in it would lead
    // to another one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        fail(QStringLiteral("Invalid table name '%1'.").arg(name));
    m_tableName = name;
}

QByteArray ErrorLogTable::fileName() const
{
    // The name found last goes into the next lookup and is replaced by its result, so even this
    // const method changes m_foundFile.
    m_foundFile = findTableFile(m_database ? m_database->directoryFd() : -1,
                                m_tableName + QStringLiteral(".Db"), m_foundFile);
    return m_foundFile;
}

QString ErrorLogTable::filePath() const
{
    if (!m_database)
        return m_tableName + QStringLiteral(".Db");
    // While the database is closed there is no descriptor to go through, so the directory is shown
    // as given. The path returned below is good only in this process and while the database stays
    // connected.
    if (m_database->directoryFd() < 0)
        return m_database->shownPath(fileName());
    return QFile::decodeName(m_database->reachablePath() + '/' + fileName());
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
    // Closes only a descriptor opened by this call. The one held by the database is left alone,
    // since its tables depend on it.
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
    m_foundFile = findTableFile(dirFd, wanted, m_foundFile);
    return dosfiles::FileExists(directory + '/' + m_foundFile);
}

void ErrorLogTable::lookUpFile() const
{
    if (m_database && m_database->directoryFd() >= 0)
        fileName();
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
    Operation operation(*this);
    BusyWait& wait = m_cursor->wait;
    m_database->Open();
    const QByteArray file = fileName();
    const QString shown = m_database->shownPath(file);
    if (!isRegularFile(m_database->directoryFd(), file))
        fail(QStringLiteral("Table %1 does not exist.").arg(shown));

    // Everything that can fail comes first; the statements go before the
    // connection they run on when one of them fails. Nothing here reads
    // every row: a large table opens as fast as a small one.
    TableConnection connection(m_database->connectionName() + QStringLiteral("/") +
                                   QString::number(nextConnectionSerial()),
                               m_database->pathOf(file), shown, Layout::Check, wait);
    const QSqlDatabase db = connection.database();
    bool kept = true;
    // The stored count is used when the table has one. Otherwise the rows are counted, and
    // countRows reports through kept whether a stored count can be relied on from now on.
    std::optional<qint32> count = storedRowCount(db, wait);
    if (!count)
        count = countRows(db, wait, &kept);
    auto statements = std::make_unique<ErrorLogStatements>(db);
    const qint64 version = fetchNumber(*statements->dataVersion, wait);
    const auto row = fetchOne(*statements->first, wait);

    // The cursor is changed only from here on. A throw further up leaves the table closed, and the
    // local connection object cleans up after itself.
    Private& c = *m_cursor;
    c.statements = std::move(statements);
    c.connection = connection.release();
    c.count = *count;
    c.countKept = kept;
    c.dataVersion = version;
    ++c.contentVersion;
    c.state = DataSetState::Browse;
    c.modified = false;
    setCurrent(row);
    c.bof = true;
    // On an empty table both Bof and Eof are true; otherwise only Bof is.
    c.eof = !row;
    stateAndRowShown();
}

void ErrorLogTable::Close()
{
    if (!Active())
        return;
    Operation operation(*this);
    Private& c = *m_cursor;
    // The prepared statements must be gone before their connection is closed, because Qt cannot
    // remove a connection cleanly while queries still use it.
    c.statements.reset();
    const QString name = std::exchange(c.connection, QString());
    c.state = DataSetState::Inactive;
    setCurrent(std::nullopt);
    // A pending row is discarded here, not posted. A caller that wants to keep it must call Post
    // first.
    c.pending = {};
    c.modified = false;
    c.bof = c.eof = true;
    c.count = 0;
    ++c.contentVersion;
    closeConnection(name);
    announceState();
    announceRow();
}

// Works in four steps: refuse when the file is in use, build the new table under a temporary name,
// move the old file aside, rename the new one into place. The table stays closed afterwards, and
// the caller opens it.
void ErrorLogTable::CreateTable()
{
    if (Active())
        fail(QStringLiteral("Cannot perform this operation on an open dataset."));
    if (!m_database)
        fail(QStringLiteral("No database for table %1.").arg(m_tableName));
    Operation operation(*this);
    m_database->Open();
    const int dirFd = m_database->directoryFd();
    const QString wanted = m_tableName + QStringLiteral(".Db");
    const QByteArray target = QFile::encodeName(wanted);

    // A table another program is using is never moved aside.
    if (const auto busy = fileInUse(dirFd, wanted))
        throw TableBusyError(QStringLiteral("Table file %1 is in use by another program.")
                                 .arg(m_database->shownPath(*busy)));

    // Build the new file beside the old one first, so a failure leaves the
    // old table as it was.
    const QByteArray building =
        target + ".new-" + QByteArray::number(QCoreApplication::applicationPid());
    const auto dropBuilding = [&] {
        ::unlinkat(dirFd, building.constData(), 0);
        ::unlinkat(dirFd, (building + kJournalSuffix).constData(), 0);
    };
    // A file left under this name by an earlier process with the same id would make the O_EXCL
    // creation below fail.
    dropBuilding();
    const int fd =
        ::openat(dirFd, building.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(QStringLiteral("Cannot create table file %1: %2")
                 .arg(m_database->shownPath(building), qt_error_string(errno)));
    ::close(fd);
    auto dropOnFailure = qScopeGuard(dropBuilding);
    {
        // The braces end this connection before the file is renamed, so SQLite has closed the file
        // and finished with its journal by then.
        TableConnection connection(m_database->connectionName() + QStringLiteral("/create"),
                                   m_database->pathOf(building), m_database->shownPath(building),
                                   Layout::New, m_cursor->wait);
        writeTransaction(connection.database(), createTableSql(), m_cursor->wait);
    }

    if (const auto blocked = moveAside(dirFd, wanted)) {
        const QString what = blocked->journal ? QStringLiteral("Cannot move %1 aside.")
                                              : QStringLiteral("Cannot move table file %1 aside.");
        fail(what.arg(m_database->shownPath(blocked->name)));
    }
    if (::renameat(dirFd, building.constData(), dirFd, target.constData()) != 0)
        fail(QStringLiteral("Cannot create table file %1.").arg(m_database->shownPath(target)));
    // The temporary name no longer exists after the rename, so there is nothing left to remove.
    dropOnFailure.dismiss();
}

// --- moves -----------------------------------------------------------------

void ErrorLogTable::refreshCount()
{
    Private& c = *m_cursor;
    // Asked once per outermost Operation, however many moves are made inside it.
    if (std::exchange(c.versionChecked, true))
        return;
    // SQLite changes data_version when another connection commits, not for writes made through
    // this one. Own inserts and deletes therefore need no recount; Post and Delete adjust the
    // count themselves.
    const qint64 version = fetchNumber(*c.statements->dataVersion, c.wait);
    if (version == c.dataVersion)
        return;
    // Another program wrote rows: its count, and its rows for the displays.
    const QSqlDatabase db = QSqlDatabase::database(c.connection, false);
    std::optional<qint32> count;
    if (c.countKept)
        count = storedRowCount(db, c.wait);
    if (!count)
        count = countRows(db, c.wait, &c.countKept);
    c.count = *count;
    c.dataVersion = version;
    ++c.contentVersion;
    c.dropBuffers();
}

void ErrorLogTable::First()
{
    if (!Active())
        failClosed();
    Operation operation(*this);
    // The pending row is settled before the move. When posting it fails, the exception leaves the
    // cursor on its row with the edit still pending.
    checkBrowseMode();
    refreshCount();
    const auto row = fetchOne(*m_cursor->statements->first, m_cursor->wait);
    setCurrent(row);
    m_cursor->bof = true;
    m_cursor->eof = !row;
    rowFetched();
}

void ErrorLogTable::Last()
{
    if (!Active())
        failClosed();
    Operation operation(*this);
    checkBrowseMode();
    refreshCount();
    const auto row = fetchOne(*m_cursor->statements->last, m_cursor->wait);
    setCurrent(row);
    m_cursor->eof = true;
    // Last mirrors First: Eof is set at once, and Bof only when the table is empty.
    m_cursor->bof = !row;
    rowFetched();
}

/// Moves one row forward or back from the current row, from the rows read
/// ahead when they are good, else reading the next batch; false, and no
/// move, when there is none.
bool ErrorLogTable::step(Move move)
{
    if (!Active())
        failClosed();
    Operation operation(*this);
    checkBrowseMode();
    Private& c = *m_cursor;
    if (!c.hasCurrent)
        return false;
    const bool forward = move == Move::Next;
    QList<ErrorLogRow>& onward = forward ? c.ahead : c.behind;
    QList<ErrorLogRow>& back = forward ? c.behind : c.ahead;
    if (!c.buffersGood())
        c.dropBuffers();
    // The database is read only when no row is in hand in this direction. From row 1 of a large
    // table, Next reads rows 2 to 65 and takes row 2; the following 63 steps need no query.
    if (onward.isEmpty()) {
        RowSelect& q = forward ? *c.statements->rowsAfter : *c.statements->rowsBefore;
        bindKey(q, c.current.key);
        q.addBindValue(kBatch);
        onward = fetchRows(q, c.wait);
        if (!c.bufferAge.isValid())
            c.bufferAge.start();
        if (onward.isEmpty())
            return false;
    }
    const ErrorLogRow row = onward.takeFirst();
    // The row being left goes to the front of the other list, so turning round costs no read. At
    // 65 rows the farthest one is dropped.
    back.prepend(c.current);
    if (back.size() > kBatch)
        back.removeLast();
    setCurrent(row, move);
    c.bof = c.eof = false;
    rowFetched();
    return true;
}

void ErrorLogTable::Next()
{
    // Eof becomes true only when a step finds no further row, and the last row stays current. A
    // loop that runs until Eof therefore sees the last row too.
    if (!step(Move::Next))
        m_cursor->eof = true;
}

void ErrorLogTable::Prior()
{
    if (!step(Move::Prior))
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
    Operation operation(*this);
    checkBrowseMode();
    RowSelect& q = *m_cursor->statements->locate;
    bindKey(q, key);
    const auto row = fetchOne(q, m_cursor->wait);
    // A miss leaves the current row, the flags and the rows read ahead as they were, but a pending
    // row has already been posted or cancelled.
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
    return m_cursor->current.key;
}

const ErrorLogRow* ErrorLogTable::currentRow() const
{
    if (!Active() || !m_cursor->hasCurrent)
        return nullptr;
    // Points into the cursor, where the next move overwrites it, so a caller that needs the row
    // for longer must copy it. During an insert this is still the row that was current before, not
    // the pending one.
    return &m_cursor->current;
}

ErrorLogTable::Move ErrorLogTable::lastMove() const
{
    return m_cursor->lastMove;
}

std::optional<ErrorLogKey> ErrorLogTable::previousKey() const
{
    return m_cursor->previousKey;
}

quint64 ErrorLogTable::contentVersion() const
{
    return m_cursor->contentVersion;
}

// --- editing -------------------------------------------------------------

void ErrorLogTable::checkBrowseMode()
{
    // UpdateRecord lets the listeners hand in what they hold. A handler may itself post or cancel,
    // so the pending row is looked for again before it is settled. An unmodified row is cancelled
    // and never written.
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

void ErrorLogTable::setCurrent(const std::optional<ErrorLogRow>& row, Move move)
{
    Private& c = *m_cursor;
    // The rows read ahead border on the current row, which holds only for single steps. After a
    // jump they would lead on from the wrong place.
    if (move == Move::Jump)
        c.dropBuffers();
    // Taken before current is overwritten below, and empty when there was no current row.
    c.previousKey = c.hasCurrent ? std::optional<ErrorLogKey>(c.current.key) : std::nullopt;
    c.lastMove = move;
    c.hasCurrent = row.has_value();
    c.current = row ? *row : ErrorLogRow{};
}

void ErrorLogTable::Insert()
{
    if (!Active())
        failClosed();
    Operation operation(*this);
    checkBrowseMode();
    // Only the pending row starts empty. The current row is kept, so that Cancel can show it
    // again.
    m_cursor->pending = {};
    m_cursor->modified = false;
    m_cursor->state = DataSetState::Insert;
    announceCalc();
    announceState();
    announceRow();
}

void ErrorLogTable::Edit()
{
    if (!Active())
        failClosed();
    // A second Edit, or one during an insert, must not overwrite the values already entered.
    if (m_cursor->state != DataSetState::Browse)
        return;
    // With no row to edit, Edit turns into Insert, so the caller may end up in the Insert state.
    if (!m_cursor->hasCurrent) {
        Insert();
        return;
    }
    Operation operation(*this);
    // The edit works on a copy. Post needs the untouched original to see what changed and to find
    // the stored row by its old key.
    m_cursor->pending = m_cursor->current.values;
    m_cursor->modified = false;
    m_cursor->state = DataSetState::Edit;
    announceState();
}

void ErrorLogTable::Post()
{
    if (!m_cursor->hasPendingRow())
        return;
    Operation operation(*this);
    Private& c = *m_cursor;
    if (!c.disabled)
        Q_EMIT UpdateRecord();
    // A handler of UpdateRecord may have posted or cancelled the row already, and then nothing is
    // left to write.
    if (!c.hasPendingRow())
        return;
    const bool inserting = c.state == DataSetState::Insert;
    // A key field keeps its stored form unless it was changed, so a row
    // another program wrote in other forms can still be edited.
    const auto changed = [&](int i) {
        return inserting || c.pending[std::size_t(i)] != c.current.values[std::size_t(i)];
    };
    // An edit starts from the stored key, an insert from an empty one. When only the time was
    // edited, the file name and date keep their stored form and just the third part is built anew.
    ErrorLogKey key = inserting ? ErrorLogKey{} : c.current.key;
    StoredValue* parts[3] = {&key.fileName, &key.date, &key.time};
    for (int i = 0; i < 3; ++i) {
        if (!changed(i))
            continue;
        if (!c.pending[std::size_t(i)].isValid())
            fail(QStringLiteral("Field '%1' must have a value.")
                     .arg(QLatin1String(kFields[i].name)));
        *parts[i] = storedKeyPart(i, c.pending[std::size_t(i)]);
    }

    // An edit that changed nothing has nothing to write.
    if (inserting || c.pending != c.current.values) {
        QSqlQuery& q = inserting ? *c.statements->insert : *c.statements->update;
        // The binding order follows the SQL text: the new key, the fields from index 3 on, then
        // for an update the old key for its WHERE clause.
        bindKey(q, key);
        for (int i = 3; i < ErrorLogStoredFields; ++i)
            q.addBindValue(fieldParameter(i, c.pending[std::size_t(i)]));
        if (!inserting)
            bindKey(q, c.current.key);
        const QSqlError e = run(q, c.wait);
        // A failure throws while the state and the pending values are untouched, so the caller can
        // correct the row and post again, or cancel.
        if (e.isValid()) {
            if (isKeyViolation(e))
                fail(QStringLiteral("Key violation."));
            failWith(e, QStringLiteral("Cannot write the row: %1").arg(errorText(e)));
        }
        const int affected = q.numRowsAffected();
        q.finish();
        // An update that meets no row gives no SQL error, so the number of affected rows is what
        // shows that the row is gone.
        if (!inserting && affected == 0)
            fail(QStringLiteral("Record not found: it was removed by another program."));
        if (inserting)
            ++c.count;
        ++c.contentVersion;
    }
    // An edit in place keeps the rows read ahead: no other row moved.
    if (inserting || !(key == c.current.key))
        setCurrent(ErrorLogRow{key, c.pending});
    else
        c.current.values = c.pending;
    c.pending = {};
    c.modified = false;
    c.state = DataSetState::Browse;
    c.bof = c.eof = false;
    announceState();
    rowFetched();
}

void ErrorLogTable::Cancel()
{
    if (!m_cursor->hasPendingRow())
        return;
    Operation operation(*this);
    // Neither Insert nor Edit touched the current row, so dropping the pending values is enough to
    // return to what was shown before.
    m_cursor->pending = {};
    m_cursor->modified = false;
    m_cursor->state = DataSetState::Browse;
    stateAndRowShown();
}

void ErrorLogTable::Delete()
{
    if (!Active())
        failClosed();
    // A new row that was not posted exists only in memory, so deleting it just means cancelling
    // it.
    if (m_cursor->state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (!m_cursor->hasCurrent)
        fail(QStringLiteral("Cannot perform this operation on an empty dataset."));
    Operation operation(*this);
    Private& c = *m_cursor;
    // A copy, because the key is still needed to find the neighbours after the row is gone.
    const ErrorLogKey key = c.current.key;
    QSqlQuery& q = *c.statements->remove;
    bindKey(q, key);
    const QSqlError e = run(q, c.wait);
    if (e.isValid())
        failWith(e, QStringLiteral("Cannot delete the row: %1").arg(errorText(e)));
    const int affected = q.numRowsAffected();
    q.finish();
    // When another program removed the row first, nothing is affected. That is no error: the count
    // stays and the cursor moves on as usual.
    if (affected > 0)
        --c.count;
    ++c.contentVersion;
    const bool wasEditing = c.state == DataSetState::Edit;
    c.pending = {};
    c.modified = false;
    c.state = DataSetState::Browse;
    if (wasEditing)
        announceState();

    // The following row becomes current, or the one before when there is none. With rows A, B and
    // C, deleting B shows C; deleting C shows B with Eof true.
    RowSelect& next = *c.statements->next;
    bindKey(next, key);
    auto row = fetchOne(next, c.wait);
    c.eof = false;
    if (!row) {
        RowSelect& prior = *c.statements->prior;
        bindKey(prior, key);
        row = fetchOne(prior, c.wait);
        c.eof = true;
    }
    setCurrent(row);
    c.bof = !row;
    // When neither neighbour exists the table is empty, and both flags are true.
    c.eof = c.eof || !row;
    announceDelete();
    if (c.hasCurrent)
        announceCalc();
    announceRow();
}

qint32 ErrorLogTable::RecordCount() const
{
    if (!Active())
        failClosed();
    return m_cursor->count;
}

bool ErrorLogTable::IsEmpty() const
{
    // A new row that is still pending makes an empty table count as not empty.
    return !Active() || (!m_cursor->hasCurrent && m_cursor->state != DataSetState::Insert);
}

void ErrorLogTable::EmptyTable()
{
    if (!m_database)
        fail(QStringLiteral("No database for table %1.").arg(m_tableName));
    Operation operation(*this);
    Private& c = *m_cursor;
    if (Active()) {
        // Drops the pending row, so that no later move posts it into the emptied table.
        Cancel();
        writeTransaction(QSqlDatabase::database(c.connection, false), emptyTableSql(c.countKept),
                         c.wait);
        c.count = 0;
        ++c.contentVersion;
        setCurrent(std::nullopt);
        c.bof = c.eof = true;
        announceRow();
        return;
    }
    // A closed table is emptied through a connection that lasts only for this call, and the table
    // stays closed.
    m_database->Open();
    const QByteArray file = fileName();
    const QString shown = m_database->shownPath(file);
    if (!isRegularFile(m_database->directoryFd(), file))
        fail(QStringLiteral("Table %1 does not exist.").arg(shown));
    TableConnection connection(m_database->connectionName() + QStringLiteral("/empty"),
                               m_database->pathOf(file), shown, Layout::Check, c.wait);
    // The SQL differs with whether the table has a stored row count, which for a closed table must
    // be found out first.
    const bool kept = storedRowCount(connection.database(), c.wait).has_value();
    writeTransaction(connection.database(), emptyTableSql(kept), c.wait);
}

void ErrorLogTable::DisableControls()
{
    // Calls nest: after two calls, the controls hear again only at the second EnableControls.
    ++m_cursor->disabled;
}

void ErrorLogTable::EnableControls()
{
    // A surplus call is ignored, so the counter does not fall below zero.
    if (m_cursor->disabled == 0)
        return;
    if (--m_cursor->disabled == 0) {
        // Signals held back in the meantime were dropped, so the state and the row are announced
        // once to bring the displays up to date.
        Operation operation(*this);
        announceState();
        announceRow();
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
