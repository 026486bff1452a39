#pragma once

#include <optional>

#include <QDate>
#include <QString>
#include <QTime>

class QLocale;

/// The regional date and time settings, and dates and times written and read
/// in them: the texts the user types into the date and time fields.
namespace regional {

struct Settings
{
    /// Fields m, mm, d, dd, yy, yyyy; each "/" stands for dateSeparator.
    QString shortDateFormat = QStringLiteral("m/d/yy");
    QString dateSeparator = QStringLiteral("/");
    QString timeSeparator = QStringLiteral(":");
    bool twentyFourHour = false;
    bool hourLeadingZero = false;
    QString amDesignator = QStringLiteral("am");
    QString pmDesignator = QStringLiteral("pm");

    friend bool operator==(const Settings&, const Settings&) = default;
};

/// The settings of locale; the C/POSIX locale has none and gives the defaults.
Settings fromLocale(const QLocale& locale);

/// The locale that gives the date and time formats: LC_ALL, else LC_TIME,
/// else LANG, as the C library orders them; C when none is set.
QLocale timeLocale();

/// The settings in force: read from timeLocale() on first use, unless
/// replaced.
const Settings& settings();
/// Replaces the settings in force (tests); std::nullopt reads the system's
/// again on next use.
void setSettings(std::optional<Settings> replacement);

/// The date in the short-date format.
QString formatDate(const QDate& date, const Settings& s = settings());
/// Hours (leading zero as set), minutes, seconds; under the 12-hour clock
/// the hours run 1..12 and a space and the AM or PM designator follow.
QString formatTime(const QTime& time, const Settings& s = settings());

/// Reads numbers separated by the date separator, in the format's order
/// (m-d-y, d-m-y or y-m-d); two numbers take the current year. A one- or
/// two-digit year yy means 20yy for 00..79 and 19yy for 80..99.
std::optional<QDate> readDate(const QString& text, const Settings& s = settings());
/// Reads hours, minutes and optional seconds, then an optional AM or PM
/// designator (the regional one or "AM"/"PM", any case).
std::optional<QTime> readTime(const QString& text, const Settings& s = settings());

} // namespace regional
