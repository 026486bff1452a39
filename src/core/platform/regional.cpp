/*
 * Derives a Settings value from a locale's short date and time patterns, then writes and reads
 * dates and times by it. settings() fills g_settings on first use, and the header's default
 * arguments pass that value to the formatting and reading functions, which otherwise depend only
 * on their arguments, apart from readDate taking the current year from the clock. Reading runs a
 * Scanner once over the text from left to right, and text that doesn't fit, or is left over, gives
 * std::nullopt.
 */
#include "core/platform/regional.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QLocale>

#include "core/platform/clock.h"

namespace regional {
namespace {

// settings() hands out a reference into this object, so a caller must not keep that reference
// across setSettings(std::nullopt), which destroys the value.
std::optional<Settings> g_settings;

enum class Order
{
    MonthDayYear,
    DayMonthYear,
    YearMonthDay
};

// Only the first field letter decides, in either case: "dd/mm/yy" gives DayMonthYear. A format
// without such a letter counts as month first.
Order orderOf(const QString& format)
{
    for (QChar c : format) {
        switch (c.toLower().unicode()) {
        case 'm':
            return Order::MonthDayYear;
        case 'd':
            return Order::DayMonthYear;
        case 'y':
            return Order::YearMonthDay;
        default:
            break;
        }
    }
    return Order::MonthDayYear;
}

// from must be a valid index. The result is at least 1, so loops that advance by it always move
// on.
int runLength(const QString& text, qsizetype from, bool caseInsensitive)
{
    const QChar c = text.at(from);
    qsizetype i = from + 1;
    while (i < text.size() &&
           (caseInsensitive ? text.at(i).toLower() == c.toLower() : text.at(i) == c))
        ++i;
    return int(i - from);
}

// width is a minimum filled with zeros: 7 at width 2 gives "07", while 12 at width 1 stays "12".
void appendNumber(QString& out, int value, int width)
{
    out += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

/// Reads the text the way the user types it: spaces may stand before each
/// number, separator and designator.
class Scanner
{
public:
    explicit Scanner(const QString& text) : m_text(text) {}

    void skipSpaces()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(' '))
            ++m_pos;
    }

    /// A run of decimal digits; digits tells how many were typed.
    bool number(int& value, int& digits)
    {
        skipSpaces();
        qsizetype i = m_pos;
        qint64 v = 0;
        while (i < m_text.size() && m_text.at(i) >= QLatin1Char('0') &&
               m_text.at(i) <= QLatin1Char('9')) {
            // Nine digits, at most 999999999, fit in an int; a tenth fails the whole number
            // instead of cutting it short.
            if (i - m_pos >= 9)
                return false;
            v = v * 10 + (m_text.at(i).unicode() - '0');
            ++i;
        }
        if (i == m_pos)
            return false;
        digits = int(i - m_pos);
        value = int(v);
        m_pos = i;
        return true;
    }

    bool number(int& value)
    {
        int digits = 0;
        return number(value, digits);
    }

    /// The symbol (without regard to case when asked); an empty symbol
    /// never matches.
    bool symbol(const QString& s, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        if (s.isEmpty())
            return false;
        const qsizetype saved = m_pos;
        // A symbol that itself begins with a space needs that space in the text, so it must not be
        // skipped beforehand.
        if (!s.startsWith(QLatin1Char(' ')))
            skipSpaces();
        // Near the end of the text mid() gives a shorter view, which simply compares unequal.
        if (QStringView(m_text).mid(m_pos, s.size()).compare(s, cs) == 0) {
            m_pos += s.size();
            return true;
        }
        // Gives back the skipped spaces too, so a failed try leaves no trace and another symbol
        // can be tried.
        m_pos = saved;
        return false;
    }

    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype at) { m_pos = at; }

    bool atEndAfterSpaces()
    {
        skipSpaces();
        return m_pos == m_text.size();
    }

private:
    // A reference, not a copy: the text must outlive the scanner.
    const QString& m_text;
    qsizetype m_pos = 0;
};

// The number of digits typed counts, not the value: "05" gives 2005, but "0005" stays the year 5.
int fullYear(int year, int digits)
{
    // A two-digit year is taken from the window 1980..2079, so today's date
    // written as "yy" reads back as today.
    if (digits <= 2)
        return year < 80 ? 2000 + year : 1900 + year;
    return year;
}

} // namespace

Settings fromLocale(const QLocale& locale)
{
    Settings s;
    if (locale.language() == QLocale::C)
        return s;

    // Date: keep the day, month and year fields in order; the first
    // punctuation between them is the separator.
    const QString qtDate = locale.dateFormat(QLocale::ShortFormat);
    QStringList fields;
    QString separator;
    bool inQuote = false;
    for (qsizetype i = 0; i < qtDate.size();) {
        const QChar c = qtDate.at(i);
        // Quoted text in a Qt format is literal, so its letters must not be taken for fields. A
        // doubled quote toggles twice and changes nothing.
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            ++i;
            continue;
        }
        if (inQuote) {
            ++i;
            continue;
        }
        // A run is taken as one field: "dd.MM.yy" gives dd, mm and yy with the separator ".", and
        // so the format "dd/mm/yy".
        const int n = runLength(qtDate, i, false);
        if (c == QLatin1Char('d')) {
            // Three or more d's stand for the weekday's name, which is no field here.
            if (n <= 2)
                fields << (n == 1 ? QStringLiteral("d") : QStringLiteral("dd"));
        } else if (c == QLatin1Char('M')) {
            // A month name (MMM or MMMM) becomes the two-digit number.
            fields << (n == 1 ? QStringLiteral("m") : QStringLiteral("mm"));
        } else if (c == QLatin1Char('y')) {
            fields << (n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
        } else if (!c.isLetter() && !c.isSpace() && separator.isEmpty() && !fields.isEmpty()) {
            separator = c;
        }
        i += n;
    }
    // With any other number of fields, both the default format and the default separator stay, so
    // the two remain a matching pair.
    if (fields.size() == 3) {
        s.shortDateFormat = fields.join(QLatin1Char('/'));
        if (!separator.isEmpty())
            s.dateSeparator = separator;
    }

    // Time: the hour field says the clock and the leading zero; the first
    // punctuation after it is the separator.
    const QString qtTime = locale.timeFormat(QLocale::ShortFormat);
    // H means the 24-hour clock even beside an AM/PM marker, and a plain h without a marker does
    // too.
    s.twentyFourHour = !qtTime.contains(QLatin1Char('a'), Qt::CaseInsensitive) ||
                       qtTime.contains(QLatin1Char('H'));
    qsizetype hour = 0;
    while (hour < qtTime.size() && qtTime.at(hour).toLower() != QLatin1Char('h'))
        ++hour;
    if (hour < qtTime.size()) {
        const int n = runLength(qtTime, hour, false);
        s.hourLeadingZero = n >= 2;
        // Letters and quotes are passed over: "HH:mm" gives ":", while "HH'h'mm" finds no
        // punctuation and keeps the default separator.
        for (qsizetype i = hour + n; i < qtTime.size(); ++i) {
            const QChar c = qtTime.at(i);
            if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) {
                s.timeSeparator = c;
                break;
            }
        }
    }
    if (!locale.amText().isEmpty())
        s.amDesignator = locale.amText();
    if (!locale.pmText().isEmpty())
        s.pmDesignator = locale.pmText();
    return s;
}

QLocale timeLocale()
{
    // QLocale::system() takes its formats from here too, but its language
    // from the message locale: LANG=C with a regional LC_TIME would count as
    // no regional settings at all.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        // A variable set to the empty text counts as unset, and the next one is asked.
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return QLocale(name);
    }
    return QLocale::c();
}

const Settings& settings()
{
    if (!g_settings)
        g_settings = fromLocale(timeLocale());
    return *g_settings;
}

void setSettings(std::optional<Settings> replacement)
{
    g_settings = std::move(replacement);
}

// With "dd/mm/yy" and the separator ".", 5 March 2024 gives "05.03.24". Characters that are
// neither field letters nor "/" are copied as they stand.
QString formatDate(const QDate& date, const Settings& s)
{
    QString out;
    const QString& f = s.shortDateFormat;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f.at(i).toLower();
        if (c == QLatin1Char('m') || c == QLatin1Char('d') || c == QLatin1Char('y')) {
            const int n = runLength(f, i, true);
            if (c == QLatin1Char('m'))
                appendNumber(out, date.month(), n >= 2 ? 2 : 1);
            else if (c == QLatin1Char('d'))
                appendNumber(out, date.day(), n >= 2 ? 2 : 1);
            else if (n <= 2)
                appendNumber(out, date.year() % 100, 2);
            else
                appendNumber(out, date.year(), 4);
            i += n;
        } else {
            if (f.at(i) == QLatin1Char('/'))
                out += s.dateSeparator;
            else
                out += f.at(i);
            ++i;
        }
    }
    return out;
}

QString formatTime(const QTime& time, const Settings& s)
{
    int hour = time.hour();
    if (!s.twentyFourHour) {
        // Hour 0 and hour 12 both become 12, and 13 becomes 1.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    QString out;
    appendNumber(out, hour, s.hourLeadingZero ? 2 : 1);
    out += s.timeSeparator;
    appendNumber(out, time.minute(), 2);
    out += s.timeSeparator;
    appendNumber(out, time.second(), 2);
    if (!s.twentyFourHour) {
        // Asks time.hour() again, because hour has already lost its half of the day.
        const QString& designator = time.hour() < 12 ? s.amDesignator : s.pmDesignator;
        if (!designator.isEmpty())
            out += QLatin1Char(' ') + designator;
    }
    return out;
}

std::optional<QDate> readDate(const QString& text, const Settings& s)
{
    Scanner scan(text);
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    // Another number is read only after a separator, so "3/4/" fails for want of one. Stopping at
    // three keeps count within the arrays.
    while (true) {
        if (!scan.number(values[count], digits[count]))
            return std::nullopt;
        ++count;
        if (count == 3 || !scan.symbol(s.dateSeparator))
            break;
    }
    if (count < 2 || !scan.atEndAfterSpaces())
        return std::nullopt;

    const Order order = orderOf(s.shortDateFormat);
    int year = 0;
    int month = 0;
    int day = 0;
    if (count == 2) {
        // Two numbers under a year-first format are read as month and day.
        year = clk::now().date().year();
        if (order == Order::DayMonthYear) {
            day = values[0];
            month = values[1];
        } else {
            month = values[0];
            day = values[1];
        }
    } else {
        switch (order) {
        case Order::MonthDayYear:
            month = values[0];
            day = values[1];
            year = fullYear(values[2], digits[2]);
            break;
        case Order::DayMonthYear:
            day = values[0];
            month = values[1];
            year = fullYear(values[2], digits[2]);
            break;
        case Order::YearMonthDay:
            year = fullYear(values[0], digits[0]);
            month = values[1];
            day = values[2];
            break;
        }
    }
    // QDate also takes years beyond 9999, so the range is checked separately; isValid() then
    // refuses days such as 30 February, or 29 February when the current year filled in is no leap
    // year.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

std::optional<QTime> readTime(const QString& text, const Settings& s)
{
    Scanner scan(text);
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!scan.number(hour) || !scan.symbol(s.timeSeparator) || !scan.number(minute))
        return std::nullopt;
    // Seconds may be missing, but not after a second separator: "9:30" is read, "9:30:" is
    // refused.
    if (scan.symbol(s.timeSeparator) && !scan.number(second))
        return std::nullopt;

    // The designator must end the text: a regional "p" must not take the P
    // of "PM" and leave its M, so the longer of two that start alike wins.
    const QString am = QStringLiteral("AM");
    const QString pm = QStringLiteral("PM");
    std::pair<const QString*, int> designators[] = {
        {&s.amDesignator, 0}, {&am, 0}, {&s.pmDesignator, 12}, {&pm, 12}};
    // Equal lengths keep the listed order, so if both regional designators are the same text, the
    // morning one is taken.
    std::stable_sort(
        std::begin(designators), std::end(designators),
        [](const auto& a, const auto& b) { return a.first->size() > b.first->size(); });
    int base = -1;
    for (const auto& [designator, hours] : designators) {
        const qsizetype at = scan.position();
        if (scan.symbol(*designator, Qt::CaseInsensitive) && scan.atEndAfterSpaces()) {
            base = hours;
            break;
        }
        // A designator may have matched with text left after it; without going back, the next one
        // would be tried from the middle of the word.
        scan.setPosition(at);
    }
    // Without a designator the hour is read on the 24-hour clock whatever the settings say, so
    // "15:20" is accepted under the 12-hour clock too.
    if (base < 0 && !scan.atEndAfterSpaces())
        return std::nullopt;
    if (base >= 0) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 am gives 0, 12 pm gives 12 and 3 pm gives 15.
        hour = hour % 12 + base;
    }
    // The scanner takes no sign, so values can't be negative and the upper limits suffice.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QTime(hour, minute, second);
}

} // namespace regional
