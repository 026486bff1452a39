#include "core/fileops/setfilestamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/regional.h"

bool DosDateTimeHolds(const QDate& date)
{
    return date.isValid() && date.year() >= 1980 && date.year() <= 2099;
}

DosDateTime PackDosDateTime(const QDate& date, const QTime& time)
{
    if (!DosDateTimeHolds(date) || !time.isValid())
        return {};
    DosDateTime words;
    words.date = quint16(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
    words.time = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    return words;
}

std::time_t DosDateTimeToTime(DosDateTime words)
{
    std::tm tm{};
    if (words.date == 0 && words.time == 0) {
        tm.tm_year = 80;
        tm.tm_mon = 0;
        tm.tm_mday = 1;
    } else {
        tm.tm_year = 80 + (words.date >> 9);
        tm.tm_mon = ((words.date >> 5) & 0x0f) - 1;
        tm.tm_mday = words.date & 0x1f;
        tm.tm_hour = words.time >> 11;
        tm.tm_min = (words.time >> 5) & 0x3f;
        tm.tm_sec = (words.time & 0x1f) * 2;
    }
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

namespace {

bool stampOpenFile(int fd, const QString& dateText, const QString& timeText)
{
    // Root opens read-only files as well; their attribute still forbids it.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)
        return false;
    const auto date = regional::readDate(dateText);
    const auto time = regional::readTime(timeText);
    // A date the stamp cannot hold fails like one that does not read: the
    // file keeps its real time rather than taking the all-zero words.
    if (!date || !time || !DosDateTimeHolds(*date))
        return false;
    const std::time_t when = DosDateTimeToTime(PackDosDateTime(*date, *time));
    if (when == std::time_t(-1))
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    return futimens(fd, times) == 0;
}

} // namespace

bool SetFileStamp(const QByteArray& path, const QString& dateText, const QString& timeText)
{
    if (path.isEmpty() || path.contains('\0'))
        return false;
    // Only a regular file is opened: opening a FIFO, a device or a terminal
    // has effects of its own. The descriptor is checked again.
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool stamped = stampOpenFile(fd, dateText, timeText);
    const bool closed = ::close(fd) == 0;
    return stamped && closed;
}
