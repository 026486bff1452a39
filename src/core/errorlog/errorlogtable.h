#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariant>

#include "core/errorlog/errorlogdatabase.h"

class QSqlQuery;

enum class DataSetState
{
    Inactive,
    Browse,
    Edit,
    Insert
};

/// One key value exactly as the table stores it: text or a blob, and its
/// bytes (text need not be valid UTF-8). The table orders text before blobs,
/// each by its bytes.
struct StoredValue
{
    QByteArray bytes;
    bool blob = false;
    friend bool operator==(const StoredValue&, const StoredValue&) = default;
    friend bool operator<(const StoredValue& a, const StoredValue& b)
    {
        return a.blob != b.blob ? b.blob : a.bytes < b.bytes;
    }
};

/// Key of one row as stored: path, date and time of the failure. Moves
/// compare these stored values, so every row is found as itself whatever
/// another program wrote into it.
struct ErrorLogKey
{
    StoredValue fileName;
    StoredValue date;
    StoredValue time;
    /// The key the program stores for a row: the path as text when it is
    /// valid UTF-8 (else as a blob), date and time in their text forms.
    static ErrorLogKey of(const QByteArray& path, const QDate& date, const QTime& time);
    friend bool operator==(const ErrorLogKey&, const ErrorLogKey&) = default;
    /// Key order for the program's own stored forms.
    friend bool operator<(const ErrorLogKey& a, const ErrorLogKey& b);
};

/// The 13 stored fields in table order, then the calculated "clcNRecords".
/// Values: "File Name" QByteArray, "Date" QDate, "Time" QTime, the rest
/// bool; an invalid QVariant is an empty field.
constexpr int ErrorLogStoredFields = 13;
constexpr int ErrorLogFieldCount = 14;
using ErrorLogValues = std::array<QVariant, ErrorLogStoredFields>;

/// A row read for display (the grid's windows), not the current row.
struct ErrorLogRow
{
    ErrorLogKey key;
    ErrorLogValues values;
};

/// The error-log table ZELTO_T1 ("Zelto_T1.Db") as a data set with one
/// current row: browse, edit and insert states; first/next/prior/last;
/// post/cancel; fields looked up by name without regard to case.
/// Failures are DatabaseError exceptions, as the callers expect.
class ErrorLogTable final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ErrorLogTable)

public:
    explicit ErrorLogTable(ErrorLogDatabase* database, QObject* parent = nullptr);
    ~ErrorLogTable() override;

    /// Groups the steps of one operation on the table (such as logging a
    /// failure): a table another program holds is waited for once, about a
    /// second in all, and the controls hear of the changes once, at the end.
    /// Every operation of the table is one of its own; they nest.
    class Operation final
    {
    public:
        explicit Operation(ErrorLogTable& table);
        ~Operation();
        Q_DISABLE_COPY_MOVE(Operation)

    private:
        ErrorLogTable& m_table;
    };

    /// How the current row was last reached.
    enum class Move
    {
        Jump, ///< opened, first, last, located, posted, deleted
        Next, ///< the row after the one before
        Prior ///< the row before the one before
    };

    ErrorLogDatabase* database() const { return m_database; }

    /// "ZELTO_T1" until CreateErrorLogTable names it; only while closed.
    void setTableName(const QString& name);
    QString TableName() const { return m_tableName; }
    /// The table's file: the name with ".Db", in the database's directory,
    /// as a path this process can open (while the database is connected).
    QString filePath() const;
    /// Whether the table's file exists as a file (regular, neither hidden
    /// nor system), found as Open finds it: its name in any letter case, in
    /// the database's directory by that directory's own bytes, whether or
    /// not the database is connected.
    bool FileExists() const;
    /// Looks the table's file up now; later lookups (FileExists, Open) try
    /// the name found first, so a directory whose file is named in another
    /// letter case is not read again for them. Start-up calls it while the
    /// working directory's one read is shared (paths::SharedReads).
    void lookUpFile() const;

    // --- the operations the program performs (see each caller) ---
    void Open();  ///< no effect when open; validates the layout; ends browsing on row 1
    void Close(); ///< no effect when closed; a pending row is dropped
    bool Active() const;
    /// Closed only. Makes a new empty table file; a file in the way (any
    /// letter case, and its journal) is renamed to "<name>.damaged-<when>"
    /// beside it, never deleted.
    void CreateTable();
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    DataSetState State() const;
    qint32 RecordCount() const;
    bool IsEmpty() const;
    void EmptyTable(); ///< removes every row; open or closed
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // --- fields of the current row (or of the pending row) ---
    /// Finds the field whatever the case of the name; DatabaseError if none.
    int fieldIndex(const QString& name) const;
    QVariant fieldValue(const QString& name) const;
    /// The value of the field at index (as fieldIndex gives it) in the row
    /// in hand; empty when there is none or the field is calculated.
    const QVariant& fieldValueAt(int index) const;
    bool fieldIsNull(const QString& name) const;
    bool fieldAsBoolean(const QString& name) const; ///< an empty field reads False
    QString fieldAsString(const QString& name) const;
    QByteArray fieldAsBytes(const QString& name) const; ///< "File Name" byte-exact
    void setFieldAsBoolean(const QString& name, bool value);
    void setFieldAsString(const QString& name, const QString& value);
    void setFieldAsBytes(const QString& name, const QByteArray& value);
    void setFieldAsDate(const QString& name, const QDate& value);
    void setFieldAsTime(const QString& name, const QTime& value);

    /// The current row's key as stored; empty when there is no current row.
    std::optional<ErrorLogKey> currentKey() const;
    /// The current row as stored (not a pending change); null when none.
    /// Good until the current row next moves or changes.
    const ErrorLogRow* currentRow() const;
    /// The last move of the current row, and the row it came from.
    Move lastMove() const;
    std::optional<ErrorLogKey> previousKey() const;
    /// Changes whenever rows may have been written, by this data set or
    /// (as found at first, last or open) by another program.
    quint64 contentVersion() const;
    /// Moves to the row with that key (pending row posted first as by
    /// First); false, and no move, when there is none.
    bool Locate(const ErrorLogKey& key);

    /// The field names in the data set's order ("File Name" ... "FTNormal",
    /// "clcNRecords").
    static QString fieldName(int index);
    /// The values of the row in hand (pending row while editing/inserting);
    /// all empty when there is none.
    ErrorLogValues currentValues() const;
    /// True while a pending row has field changes.
    bool Modified() const;

    // --- reading for display, without moving the current row ---
    // These never wait for a table another program holds: a display keeps
    // what it shows then (DatabaseError).
    /// Up to count rows after key (from the first row when key is empty),
    /// in key order; the row with key itself when inclusive.
    QList<ErrorLogRow> rowsAfter(const std::optional<ErrorLogKey>& key, int count,
                                 bool inclusive = false) const;
    /// Up to count rows before key (from the last row when key is empty),
    /// nearest first.
    QList<ErrorLogRow> rowsBefore(const std::optional<ErrorLogKey>& key, int count) const;
    /// The row at 0-based position index in key order, if any (read from
    /// the nearer end of the table).
    std::optional<ErrorLogRow> rowAt(qint32 index) const;

Q_SIGNALS:
    /// The calculated-fields event: each row fetched into the current row,
    /// after each field change of a pending row.
    void CalcFields();
    void AfterDelete();
    /// The current row, its values or the state changed: data-aware
    /// controls follow (unless disabled).
    void dataChanged();
    void stateChanged();
    /// Like dataChanged, for data-aware controls: field is the index of the
    /// one field that changed in the pending row, or -1 for the whole row.
    void recordChanged(int field);
    /// Just before a pending row is written or dropped: controls holding an
    /// unwritten change write it into their field now.
    void UpdateRecord();
    /// An operation of the open table found its file damaged (a corrupt
    /// page on a read, say); sent as the operation ends.
    void damageFound();

private:
    friend class ErrorLogDatabase;
    /// Writes a pending row that has changes, drops one without.
    void checkBrowseMode();
    bool step(Move move);
    void setCurrent(const std::optional<ErrorLogRow>& row, Move move = Move::Jump);
    /// Counts the rows again when another program wrote since the last look.
    void refreshCount();
    // The controls' signals, sent once when the outermost operation ends.
    void announceState();
    void announceRow(int field = -1);
    void announceCalc();
    void announceDelete();
    void operationEnded();
    void rowFetched();
    void stateAndRowShown();
    void setField(int index, const QVariant& value);
    /// The name of the table's file in the directory: an existing one in
    /// any letter case, else the name with ".Db". Connected database only.
    QByteArray fileName() const;

    class Private;
    std::unique_ptr<Private> m_cursor; ///< state, rows and statements

    ErrorLogDatabase* m_database;
    QString m_tableName = QStringLiteral("ZELTO_T1");
    /// The name the table's file was last found by, tried before the
    /// directory is read again.
    mutable QByteArray m_foundFile;
};
