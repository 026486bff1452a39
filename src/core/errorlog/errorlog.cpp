/*
 * Creates the error log table and appends rows to it, turning exceptions from the table calls into
 * a false result. Creation checks the free space, then closes, names, creates and reopens the
 * table in that order. Logging starts a new row, fills its fields while it is pending and lets a
 * move to the first row store it. The free-space source is one variable shared by the whole
 * process.
 */
#include "core/errorlog/errorlog.h"

#include <QFile>

#include "core/errorlog/errorlogtable.h"
#include "core/platform/clock.h"
#include "core/platform/dosfiles.h"
#include "core/platform/errors.h"
#include "core/platform/messages.h"

namespace errorlog {
namespace {
DiskFreeSource g_diskFree;
}

void setDiskFreeSource(DiskFreeSource source)
{
    g_diskFree = std::move(source);
}

} // namespace errorlog

bool CreateErrorLogTable(ErrorLogTable& table, const QString& tableName)
{
    bool result = true;
    ErrorLogDatabase* database = table.database();
    // A database that cannot be opened is passed over here: the free space is then read for ".",
    // and CreateTable below tries the open again and makes the result false.
    if (database && !database->Connected()) {
        try {
            database->Open();
        } catch (const DatabaseError&) {
        }
    }
    // Asked through the held directory: its own path may be too long to use.
    const QByteArray directory =
        database && database->Connected() ? database->reachablePath() : QByteArray(".");
    const qint64 free =
        errorlog::g_diskFree ? errorlog::g_diskFree(directory) : dosfiles::DiskFree(directory);
    // An unreadable figure (-1) is no proof of a full disk: the creation
    // itself then tells.
    if (free >= 0 && free < 4096) {
        msg::box(msg::Kind::Error,
                 QStringLiteral("A problem was encountered\rcreating an essential component.\r\r"
                                "Available disk space is\rinsufficient.\r\rAvailable Space: ") +
                     QString::number(free) + QStringLiteral("."));
        return false;
    }
    try {
        table.Close();
        table.setTableName(tableName);
        table.CreateTable();
    } catch (...) {
        result = false;
    }
    // Tried even when the creation failed, so that a table still in place is usable again; the
    // result stays false.
    try {
        table.Open();
    } catch (...) {
        result = false;
    }
    return result;
}

bool LogFailure(ErrorLogTable& table, const QString& source, const QByteArray& directory,
                const QByteArray& fileName)
{
    bool result = true;
    // One operation: one wait for a busy table, one refresh of the controls.
    const ErrorLogTable::Operation operation(table);
    try {
        const QByteArray path = directory + fileName;
        const int attr = dosfiles::FileGetAttr(path);
        if (attr < 0)
            throw DatabaseError(QStringLiteral("Cannot read the attributes of the file."));
        table.First();
        table.Insert();
        table.setFieldAsBytes(QStringLiteral("File Name"), path);
        // The time of day to the hundredth of a second, kept in milliseconds.
        const QDateTime now = clk::now();
        // The integer division cuts and does not round: 45296789 ms (12:34:56.789) becomes
        // 45296780.
        const int ms = now.time().msecsSinceStartOfDay() / 10 * 10;
        table.setFieldAsDate(QStringLiteral("Date"), now.date());
        table.setFieldAsTime(QStringLiteral("Time"), QTime::fromMSecsSinceStartOfDay(ms));
        table.setFieldAsBoolean(QStringLiteral("Set Status"), false);
        table.setFieldAsBoolean(QStringLiteral("FTVolumeID"), false);
        table.setFieldAsBoolean(QStringLiteral("FTDirectory"), false);
        if (source == QLatin1String("StampPanel")) {
            table.setFieldAsBoolean(QStringLiteral("Date Time Error"), true);
            table.setFieldAsBoolean(QStringLiteral("Attribute Error"), false);
        } else {
            table.setFieldAsBoolean(QStringLiteral("Attribute Error"), true);
            table.setFieldAsBoolean(QStringLiteral("Date Time Error"), false);
        }
        table.setFieldAsBoolean(QStringLiteral("FTSystem"), attr & dosfiles::attrSystem);
        table.setFieldAsBoolean(QStringLiteral("FTHidden"), attr & dosfiles::attrHidden);
        table.setFieldAsBoolean(QStringLiteral("FTReadOnly"), attr & dosfiles::attrReadOnly);
        table.setFieldAsBoolean(QStringLiteral("FTArchive"), attr & dosfiles::attrArchive);
        // Compared as a whole, not masked like the four above: true only when attr is exactly
        // attrNormal.
        table.setFieldAsBoolean(QStringLiteral("FTNormal"), attr == dosfiles::attrNormal);
        // First settles the pending row through checkBrowseMode before it moves, so a modified row
        // is written here and a failed write still lands in the catch below.
        table.First();
    } catch (...) {
        result = false;
        // Drops the half-filled row, so that a later move does not post it.
        try {
            table.Cancel();
            table.First();
        } catch (...) {
            msg::beep();
        }
    }
    return result;
}
