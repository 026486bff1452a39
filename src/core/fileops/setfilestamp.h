#pragma once

#include <ctime>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

/// The DOS date and time words of a FAT directory entry.
struct DosDateTime
{
    quint16 date = 0; ///< year - 1980 (bits 15-9), month (8-5), day (4-0)
    quint16 time = 0; ///< hour (bits 15-11), minute (10-5), second / 2 (4-0)

    friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

/// True for a date the words can hold: a valid one of the years 1980..2099.
bool DosDateTimeHolds(const QDate& date);

/// Packs date and time; an odd second becomes the even second below. A year
/// outside 1980..2099 gives both words 0.
DosDateTime PackDosDateTime(const QDate& date, const QTime& time);

/// The local time the words stand for; the all-zero words mean
/// 1980-01-01 00:00:00.
std::time_t DosDateTimeToTime(DosDateTime words);

/// Sets the modification time of the file at path (native bytes, used as
/// they are) from the date and time texts read in the regional formats. The
/// file must be a regular file that opens for reading and writing and has a
/// write bit (its read-only attribute clear), also for root; the date must
/// be one the DOS words hold. True when it was opened, given its new time
/// and closed; False on any failure, the file then keeping its time. Shows
/// nothing.
bool SetFileStamp(const QByteArray& path, const QString& dateText, const QString& timeText);
