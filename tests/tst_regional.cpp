/*
 * Checks how regional settings are found and how they drive the writing and reading of dates and
 * times. Settings come from a locale object, from a child process's environment or from a named
 * preset; the formatting and reading tests then pass a preset explicitly, so they don't depend on
 * the machine's locale. The clock is held at 21 December 2026, 10:00 for each row, and the clock
 * and any replaced settings are put back afterwards. The round trip joins both directions:
 * formatted text, upper-cased, must read back as the same moment.
 */
#include <QLocale>
#include <QTest>

#include "childtest.h"
#include "cleanstate.h"
#include "core/platform/clock.h"
#include "core/platform/regional.h"
#include "scriptedmessages.h"

using regional::Settings;

namespace {

/// Regional settings by name, so the tables stay readable.
Settings preset(const QString& name)
{
    // A name without a branch below also ends up with these defaults, so a misspelt preset in a
    // table tests "us" without any error.
    Settings s; // "us": the defaults
    if (name == QLatin1String("de")) {
        // The slash in the format only marks where dateSeparator goes: with "." as separator, 4
        // March 2026 is written 04.03.2026.
        s.shortDateFormat = QStringLiteral("dd/mm/yyyy");
        s.dateSeparator = QStringLiteral(".");
        s.twentyFourHour = true;
        s.hourLeadingZero = true;
        // With the 24-hour clock these are not written, but reading still accepts them: "1:05 PM"
        // gives 13:05.
        s.amDesignator = QStringLiteral("AM");
        s.pmDesignator = QStringLiteral("PM");
    } else if (name == QLatin1String("iso")) {
        // The year stands first and has two digits, so a date with two numbers is left with month
        // and day: "12-21" is 21 December.
        s.shortDateFormat = QStringLiteral("yy/mm/dd");
        s.dateSeparator = QStringLiteral("-");
        s.timeSeparator = QStringLiteral(".");
        s.amDesignator = QStringLiteral("fm");
        s.pmDesignator = QStringLiteral("em");
    } else if (name == QLatin1String("ap")) {
        // Each designator is the first letter of AM or PM, which tests that the reader doesn't
        // stop at the shorter match.
        s.amDesignator = QStringLiteral("a");
        s.pmDesignator = QStringLiteral("p");
    } else if (name == QLatin1String("h24")) {
        s.shortDateFormat = QStringLiteral("mm/dd/yyyy");
        s.twentyFourHour = true;
        s.hourLeadingZero = true;
    }
    return s;
}

// Builds settings from every field at once. The texts go through fromUtf8 because the Korean
// designators are not ASCII. The two flags are adjacent bools, 24-hour clock first and leading
// zero second, so swapping them still compiles.
Settings make(const char* format, const char* dateSep, const char* timeSep, bool h24, bool zero,
              const char* am, const char* pm)
{
    Settings s;
    s.shortDateFormat = QString::fromUtf8(format);
    s.dateSeparator = QString::fromUtf8(dateSep);
    s.timeSeparator = QString::fromUtf8(timeSep);
    s.twentyFourHour = h24;
    s.hourLeadingZero = zero;
    s.amDesignator = QString::fromUtf8(am);
    s.pmDesignator = QString::fromUtf8(pm);
    return s;
}

} // namespace

// Lets Settings be stored in a test table and fetched from it. It has to stand at global scope,
// ahead of the first column that uses the type.
Q_DECLARE_METATYPE(regional::Settings)

class TestRegional : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row, not once per test function. The fixed date makes a date typed
    // without a year predictable: "3/4" reads as 4 March 2026 whenever the test runs.
    void init()
    {
        clk::setSource([] { return QDateTime(QDate(2026, 12, 21), QTime(10, 0)); });
    }
    // Runs after a failed row too, so settings replaced by a test that stopped half way don't
    // reach the next one. The overrides are dropped before the clean state is verified.
    void cleanup()
    {
        clk::setSource({});
        regional::setSettings(std::nullopt);
        verifyCleanState(m_messages);
    }

    void fromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Settings>("expected");
        // The C locale carries no regional choice, so the result must equal default-constructed
        // settings.
        QTest::newRow("C counts as absent") << "C" << Settings();
        // The rows from here on rest on the locale data built into Qt; a Qt upgrade that changes
        // this data can change the expected values.
        QTest::newRow("en_US") << "en_US" << make("m/d/yy", "/", ":", false, false, "AM", "PM");
        QTest::newRow("en_GB") << "en_GB" << make("dd/mm/yyyy", "/", ":", true, true, "am", "pm");
        QTest::newRow("de_DE") << "de_DE" << make("dd/mm/yy", ".", ":", true, true, "AM", "PM");
        // The format is expected with slashes even though Swedish dates use "-", because the
        // separator is kept in its own field.
        QTest::newRow("sv_SE") << "sv_SE" << make("yyyy/mm/dd", "-", ":", true, true, "fm", "em");
        // A 24-hour clock without a leading zero shows that the two flags are derived
        // independently.
        QTest::newRow("hu_HU") << "hu_HU"
                               << make("yyyy/mm/dd", ".", ":", true, false, "de.", "du.");
        QTest::newRow("ko_KR 12-hour")
            << "ko_KR" << make("yy/m/d", ".", ":", false, false, "오전", "오후");
    }
    // The fields are compared one by one so that a failure points to the field that differs. A
    // field added to Settings needs its own line here to be covered.
    void fromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(Settings, expected);
        const Settings got = regional::fromLocale(QLocale(locale));
        QCOMPARE(got.shortDateFormat, expected.shortDateFormat);
        QCOMPARE(got.dateSeparator, expected.dateSeparator);
        QCOMPARE(got.timeSeparator, expected.timeSeparator);
        QCOMPARE(got.twentyFourHour, expected.twentyFourHour);
        QCOMPARE(got.hourLeadingZero, expected.hourLeadingZero);
        QCOMPARE(got.amDesignator, expected.amDesignator);
        QCOMPARE(got.pmDesignator, expected.pmDesignator);
    }

    void settingsFromTheEnvironment_data()
    {
        QTest::addColumn<QStringList>("environment"); // name=value
        QTest::addColumn<Settings>("expected");
        // Unlike the "de" preset, the German locale gives a two-digit year, so that preset can't
        // serve as the expected value here.
        const Settings de = make("dd/mm/yy", ".", ":", true, true, "AM", "PM");
        const Settings us = make("m/d/yy", "/", ":", false, false, "AM", "PM");
        QTest::newRow("nothing set") << QStringList{} << Settings();
        QTest::newRow("LANG") << QStringList{"LANG=de_DE.UTF-8"} << de;
        QTest::newRow("LC_TIME under LANG=C")
            << QStringList{"LANG=C.UTF-8", "LC_TIME=de_DE.UTF-8"} << de;
        // Only the time category matters: LC_MESSAGES=C must not switch the date and time settings
        // back to the defaults.
        QTest::newRow("LC_TIME under LC_MESSAGES=C")
            << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=C", "LC_TIME=de_DE.UTF-8"} << de;
        // LC_TIME outranks LANG even when it names the C locale, so the German LANG must have no
        // effect.
        QTest::newRow("C LC_TIME under a regional LANG")
            << QStringList{"LANG=de_DE.UTF-8", "LC_TIME=C.UTF-8"} << Settings();
        QTest::newRow("POSIX LC_TIME")
            << QStringList{"LANG=en_US.UTF-8", "LC_TIME=POSIX"} << Settings();
        // LC_ALL outranks LC_TIME: the American settings are expected although LC_TIME asks for
        // German ones.
        QTest::newRow("LC_ALL over LC_TIME")
            << QStringList{"LC_ALL=en_US.UTF-8", "LC_TIME=de_DE.UTF-8"} << us;
        QTest::newRow("empty LC_ALL counts as unset")
            << QStringList{"LC_ALL=", "LANG=C", "LC_TIME=de_DE.UTF-8"} << de;
    }
    void settingsFromTheEnvironment()
    {
        // Through a process started with the variables, as the user starts
        // the program, not through a locale object made by name.
        QFETCH(QStringList, environment);
        QFETCH(Settings, expected);
        // This function runs twice for a row. The first process starts the child with the row's
        // variables, checks its outcome and returns; only the child goes on to the comparison,
        // since the first process has a different environment.
        if (!childtest::inChild()) {
            childtest::Options options;
            options.clearLocale = true;
            // Splits at the first equals sign: "LC_TIME=de_DE.UTF-8" gives the name LC_TIME and
            // the value de_DE.UTF-8. "LC_ALL=" still inserts the variable, with an empty value.
            for (const QString& pair : environment)
                options.environment.insert(pair.section(QLatin1Char('='), 0, 0),
                                           pair.section(QLatin1Char('='), 1));
            QVERIFY(childtest::rerunCurrentTest(options));
            return;
        }
        // With no replacement in force, settings() has to answer from the child's environment.
        regional::setSettings(std::nullopt);
        QCOMPARE(regional::settings(), expected);
    }

    void settingsReplaceable()
    {
        // The tests run under LANG=C: the system gives the defaults.
        QCOMPARE(regional::settings(), Settings());
        // The replacement must also reach the formatDate overload that takes no settings, which
        // the date below checks.
        regional::setSettings(preset(QStringLiteral("de")));
        QCOMPARE(regional::settings(), preset(QStringLiteral("de")));
        QCOMPARE(regional::formatDate(QDate(2026, 3, 4)), QStringLiteral("04.03.2026"));
        // Passing nullopt removes the replacement, and the system's settings show through again.
        regional::setSettings(std::nullopt);
        QCOMPARE(regional::settings(), Settings());
    }

    void formatDate_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("us no zeros") << "us" << QDate(2026, 3, 4) << "3/4/26";
        QTest::newRow("us two digits") << "us" << QDate(2026, 12, 21) << "12/21/26";
        // A two-digit year keeps its zero although day and month drop theirs: 2005 is written
        // "05".
        QTest::newRow("us year 2005") << "us" << QDate(2005, 1, 2) << "1/2/05";
        QTest::newRow("de") << "de" << QDate(2026, 3, 4) << "04.03.2026";
        // A four-digit year is padded with zeros, so year 5 is written "0005".
        QTest::newRow("de year 5") << "de" << QDate(5, 3, 4) << "04.03.0005";
        QTest::newRow("iso") << "iso" << QDate(2026, 3, 4) << "26-03-04";
        QTest::newRow("h24") << "h24" << QDate(1999, 12, 31) << "12/31/1999";
    }
    void formatDate()
    {
        QFETCH(QString, preset);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        // QFETCH has declared a local string named preset that hides the function; the leading
        // colons reach the function.
        QCOMPARE(regional::formatDate(date, ::preset(preset)), expected);
    }

    void formatTime_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        // On a 12-hour clock hour 0 is written as 12 with the morning designator, while noon stays
        // 12 with the afternoon one.
        QTest::newRow("us midnight") << "us" << QTime(0, 5, 9) << "12:05:09 am";
        QTest::newRow("us morning") << "us" << QTime(9, 30, 0) << "9:30:00 am";
        QTest::newRow("us noon") << "us" << QTime(12, 0, 0) << "12:00:00 pm";
        QTest::newRow("us afternoon") << "us" << QTime(13, 5, 7) << "1:05:07 pm";
        QTest::newRow("de morning") << "de" << QTime(9, 3, 4) << "09:03:04";
        QTest::newRow("de evening") << "de" << QTime(23, 59, 59) << "23:59:59";
        // The time separator and the designator both come from the settings: 21:00:01 becomes hour
        // 9, dots and "em".
        QTest::newRow("iso") << "iso" << QTime(21, 0, 1) << "9.00.01 em";
        QTest::newRow("h24 midnight") << "h24" << QTime(0, 0, 0) << "00:00:00";
    }
    void formatTime()
    {
        QFETCH(QString, preset);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(regional::formatTime(time, ::preset(preset)), expected);
    }

    void readDate_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: does not read
        QTest::newRow("us") << "us"
                            << "12/21/2026" << QDate(2026, 12, 21);
        QTest::newRow("us spaces") << "us"
                                   << " 12 / 21 /2026  " << QDate(2026, 12, 21);
        QTest::newRow("yy 26 is 2026") << "us"
                                       << "12/21/26" << QDate(2026, 12, 21);
        QTest::newRow("yy 00 is 2000") << "us"
                                       << "1/2/00" << QDate(2000, 1, 2);
        QTest::newRow("yy 05 is 2005") << "us"
                                       << "1/2/05" << QDate(2005, 1, 2);
        // Two-digit years split between 79 and 80: 00 to 79 fall in the 2000s and 80 to 99 in the
        // 1900s. This row and the next hold the two sides of that edge.
        QTest::newRow("yy 79 is 2079") << "us"
                                       << "1/2/79" << QDate(2079, 1, 2);
        QTest::newRow("yy 80 is 1980") << "us"
                                       << "1/2/80" << QDate(1980, 1, 2);
        QTest::newRow("yy 99 is 1999") << "us"
                                       << "1/2/99" << QDate(1999, 1, 2);
        // The number of digits decides, not the value: "05" means 2005, but "005" means year 5.
        QTest::newRow("three digits as typed") << "us"
                                               << "1/2/005" << QDate(5, 1, 2);
        QTest::newRow("four digits as typed") << "us"
                                              << "1/2/0099" << QDate(99, 1, 2);
        QTest::newRow("year 1979") << "us"
                                   << "1/2/1979" << QDate(1979, 1, 2);
        QTest::newRow("year 9999") << "us"
                                   << "12/31/9999" << QDate(9999, 12, 31);
        QTest::newRow("two numbers: this year") << "us"
                                                << "3/4" << QDate(2026, 3, 4);
        // The order of day and month follows the format, so the same two numbers that give 4 March
        // under "us" give 3 April here.
        QTest::newRow("de two numbers: day first") << "de"
                                                   << "3.4" << QDate(2026, 4, 3);
        QTest::newRow("de") << "de"
                            << "21.12.2026" << QDate(2026, 12, 21);
        QTest::newRow("de leap day") << "de"
                                     << "29.2.2024" << QDate(2024, 2, 29);
        QTest::newRow("iso year first") << "iso"
                                        << "26-12-21" << QDate(2026, 12, 21);
        QTest::newRow("iso two numbers: month, day") << "iso"
                                                     << "12-21" << QDate(2026, 12, 21);
        QTest::newRow("no such day") << "us"
                                     << "2/30/2026" << QDate();
        QTest::newRow("de not a leap year") << "de"
                                            << "29.2.2025" << QDate();
        QTest::newRow("month 13") << "us"
                                  << "13/1/2026" << QDate();
        // Three digits are taken as typed, which makes this year 0, a year QDate doesn't have.
        // "00" would have meant 2000.
        QTest::newRow("year 0") << "us"
                                << "1/1/000" << QDate();
        QTest::newRow("year 10000") << "us"
                                    << "1/1/10000" << QDate();
        QTest::newRow("empty") << "us"
                               << "" << QDate();
        QTest::newRow("one number") << "us"
                                    << "12" << QDate();
        QTest::newRow("four numbers") << "us"
                                      << "1/2/2026/4" << QDate();
        // A separator promises another number, so this must not pass as a date with two numbers.
        QTest::newRow("trailing separator") << "us"
                                            << "1/2/" << QDate();
        QTest::newRow("trailing text") << "us"
                                       << "1/2/2026 x" << QDate();
        QTest::newRow("wrong separator") << "us"
                                         << "1-2-2026" << QDate();
        QTest::newRow("letters") << "us"
                                 << "a/b/c" << QDate();
        // The year is too large for a 32-bit integer; it must be refused, not wrapped round to
        // some other year.
        QTest::newRow("huge number") << "us"
                                     << "1/2/99999999999999" << QDate();
    }
    void readDate()
    {
        QFETCH(QString, preset);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto got = regional::readDate(text, ::preset(preset));
        // An invalid expected date stands for "does not read". A mismatch ends the test here, and
        // the value is only taken out when there is one.
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(*got, expected);
    }

    void readTime_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected"); // invalid: does not read
        QTest::newRow("PM adds 12") << "us"
                                    << "1:05 PM" << QTime(13, 5);
        QTest::newRow("pm any case") << "us"
                                     << "1:05 pM" << QTime(13, 5);
        QTest::newRow("no space before designator") << "us"
                                                    << "1:05:07pm" << QTime(13, 5, 7);
        // Twelve is the exception to adding 12 for PM: 12 AM becomes hour 0 and 12 PM stays 12.
        QTest::newRow("12 AM is 0") << "us"
                                    << "12:30 AM" << QTime(0, 30);
        QTest::newRow("12 PM is noon") << "us"
                                       << "12:00:00 PM" << QTime(12, 0);
        QTest::newRow("spaces everywhere") << "us"
                                           << " 1 : 05 : 07  PM  " << QTime(13, 5, 7);
        // Without a designator the hour is read on the 24-hour clock, even when the settings ask
        // for 12 hours.
        QTest::newRow("24-hour text") << "us"
                                      << "13:05:07" << QTime(13, 5, 7);
        QTest::newRow("no seconds") << "us"
                                    << "23:59" << QTime(23, 59);
        // A designator limits the hour to 1 to 12, so both 13 PM and 0 AM are refused, though
        // 13:00 and 0:30 are valid hours without one.
        QTest::newRow("13 PM") << "us"
                               << "13:00 PM" << QTime();
        QTest::newRow("0 AM") << "us"
                              << "0:30 AM" << QTime();
        QTest::newRow("hour 24") << "us"
                                 << "24:00" << QTime();
        QTest::newRow("minute 60") << "us"
                                   << "1:60" << QTime();
        QTest::newRow("second 60") << "us"
                                   << "1:05:60" << QTime();
        QTest::newRow("hours only") << "us"
                                    << "1" << QTime();
        QTest::newRow("no minutes") << "us"
                                    << "1:" << QTime();
        QTest::newRow("separator without seconds") << "us"
                                                   << "1:05:" << QTime();
        QTest::newRow("text after designator") << "us"
                                               << "1:05 PMX" << QTime();
        QTest::newRow("unknown designator") << "us"
                                            << "1:05 XM" << QTime();
        QTest::newRow("empty") << "us"
                               << "" << QTime();
        QTest::newRow("iso regional designator") << "iso"
                                                 << "1.05 EM" << QTime(13, 5);
        // AM and PM are understood beside the regional designators, here "fm" and "em".
        QTest::newRow("iso AM under any setting") << "iso"
                                                  << "1.05 am" << QTime(1, 5);
        QTest::newRow("iso wrong separator") << "iso"
                                             << "1:05" << QTime();
        QTest::newRow("de 24-hour") << "de"
                                    << "09:03:04" << QTime(9, 3, 4);
        QTest::newRow("de PM under a 24-hour clock") << "de"
                                                     << "1:05 PM" << QTime(13, 5);
        // Regional designators that are the first letters of AM and PM.
        QTest::newRow("a/p: PM") << "ap"
                                 << "1:05 PM" << QTime(13, 5);
        // If the regional "a" were matched first and kept, the "m" would be left over as trailing
        // text and the time refused.
        QTest::newRow("a/p: am") << "ap"
                                 << "11:05 am" << QTime(11, 5);
        QTest::newRow("a/p: regional p") << "ap"
                                         << "1:05:07 P" << QTime(13, 5, 7);
        QTest::newRow("a/p: regional a") << "ap"
                                         << "12:05 a" << QTime(0, 5);
        // Neither "p" nor "PM" may match as a mere prefix: the designator has to be the end of the
        // text.
        QTest::newRow("a/p: PMX") << "ap"
                                  << "1:05 PMX" << QTime();
    }
    void readTime()
    {
        QFETCH(QString, preset);
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        const auto got = regional::readTime(text, ::preset(preset));
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(*got, expected);
    }

    // What the program writes into the fields must read back as the same
    // moment, the upper-cased field text included.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDateTime>("moment");
        // "us" and "iso" write two-digit years, so they can only round-trip 1980 to 2079. The rows
        // take dates at both ends of that range; 1979 would be written "79" and come back as 2079.
        for (const char* p : {"us", "de", "iso", "h24"}) {
            // The times cover the 12-hour cases: one second past midnight (12 AM), the last second
            // of the noon hour (12 PM) and 23:00 (11 PM).
            QTest::addRow("%s today", p) << p << QDateTime(QDate(2026, 12, 21), QTime(0, 0, 1));
            QTest::addRow("%s 1980", p) << p << QDateTime(QDate(1980, 1, 1), QTime(12, 59, 59));
            QTest::addRow("%s 2079", p) << p << QDateTime(QDate(2079, 12, 31), QTime(23, 0, 0));
        }
    }
    void roundTrip()
    {
        QFETCH(QString, preset);
        QFETCH(QDateTime, moment);
        const Settings s = ::preset(preset);
        // The same settings must serve both directions, since the text alone doesn't tell the
        // order of day, month and year.
        const auto date = regional::readDate(regional::formatDate(moment.date(), s).toUpper(), s);
        const auto time = regional::readTime(regional::formatTime(moment.time(), s).toUpper(), s);
        // Both results are optional, so they are checked before they are dereferenced.
        QVERIFY(date && time);
        QCOMPARE(*date, moment.date());
        QCOMPARE(*time, moment.time());
    }

private:
    // One object serves all rows, which is why cleanup() verifies its state after each of them.
    ScriptedMessages m_messages;
};

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TestRegional)
#include "tst_regional.moc"
