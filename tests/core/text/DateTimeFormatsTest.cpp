/*
 * Checks how date-time formats are built from the locale settings, split into fields and turned
 * into text, and how elapsed times are written. The format list, the names and the zone are shared
 * state reached through free functions, so the tests hold a TestLocale while they change them. A
 * change to ZLocaleSettings is followed by UpdateDateTimeFormatsAndSeparators before the format
 * list is read. The exclamation marks in expected texts belong to the default formats and names
 * and are compared like any other character.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/text/DateTimeFormats.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"
#include "support/TestLocale.h"

namespace DateTimeFormatsTests {

using TestSupport::LocaleKind;
using TestSupport::TestLocale;

namespace {

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Goes through the shared object on each call, so a check sees the list as the latest update left
// it.
const QList<QString>& FormatList()
{
    return DateTimeTexts::Shared().dateTimeFormatTexts;
}

// 2024-03-05 (a Tuesday) at the given time of day, UTC.
QDateTime TuesdayAt(int hour, int minute, int second)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second), Qt::UTC);
}

class DateTimeFormatList : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test of this fixture begins
    // by creating its own neutral locale.
    TestLocale m_locale{LocaleKind::Neutral};
};

TEST_F(DateTimeFormatList, DefaultsWithoutALocalePattern)
{
    // The entries share pieces: entry 1 is entry 8, a space and entry 5, and entry 7 is entry 4, a
    // space and entry 8.
    const QStringList expected = {"",     "!MM/dd/yy hh:mm:ss a!", "yyyy",          "MMM",       "ddd",
                                  "hh:mm:ss a!", "MMM yyyy",       "ddd !MM/dd/yy", "!MM/dd/yy"};
    EXPECT_EQ(QStringList(FormatList()), expected);
}

// Underscores in the pattern mark where the date separator goes: d_M_yyyy with a dot becomes
// d.M.yyyy.
struct PatternCase {
    const char* pattern;
    const char* dateSeparator;
    bool twentyFourHours;
    const char* timeSeparator;
    const char* shortDate;   // entry 8
    const char* dateTime;    // entry 1
};

TEST_F(DateTimeFormatList, LocalePatternsAreRewritten)
{
    // Letter case in the pattern does not matter: DD_mm_YYYY becomes dd.MM.yyyy. The refused
    // patterns have a three-letter month, a three-letter year, too few parts, too many parts and
    // an empty part. A refusal keeps the default time as well: those cases ask for the 24-hour
    // clock and still expect hh:mm:ss a.
    const PatternCase cases[] = {
        {"d_M_yyyy", ".", true, ":", "d.M.yyyy", "d.M.yyyy HH:mm:ss"},
        {"MM_dd_yy", "/", false, ":", "MM/dd/yy", "MM/dd/yy hh:mm:ss a"},
        {"yyyy_MM_dd", "-", true, ".", "yyyy-MM-dd", "yyyy-MM-dd HH.mm.ss"},
        {"DD_mm_YYYY", ".", true, ":", "dd.MM.yyyy", "dd.MM.yyyy HH:mm:ss"},
        // Patterns that do not translate keep the defaults.
        {"MMM_d_yyyy", ".", true, ":", "!MM/dd/yy", "!MM/dd/yy hh:mm:ss a!"},
        {"d_M_yyy", ".", true, ":", "!MM/dd/yy", "!MM/dd/yy hh:mm:ss a!"},
        {"d_M", ".", true, ":", "!MM/dd/yy", "!MM/dd/yy hh:mm:ss a!"},
        {"d_M_yyyy_x", ".", true, ":", "!MM/dd/yy", "!MM/dd/yy hh:mm:ss a!"},
        {"d__yyyy", ".", true, ":", "!MM/dd/yy", "!MM/dd/yy hh:mm:ss a!"},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        ZLocaleSettings& locale = ZLocaleSettings::Instance();
        // Every case sets all five values, so nothing carries over from the case before. The
        // update has to come last, because it builds the list from these settings.
        locale.SetShortDatePattern(c.pattern);
        locale.SetDateSeparator(c.dateSeparator);
        locale.Set24HourClock(c.twentyFourHours);
        locale.SetHourMinuteSeparator(c.timeSeparator);
        locale.SetMinuteSecondSeparator(c.timeSeparator);
        ZNumberFormatter::UpdateDateTimeFormatsAndSeparators();
        EXPECT_EQ(FormatList().at(kDateTimeShortDate), Utf8(c.shortDate));
        EXPECT_EQ(FormatList().at(kDateTimeLocale), Utf8(c.dateTime));
        EXPECT_EQ(LocaleShortDateFormat(), Utf8(c.shortDate));
        EXPECT_EQ(LocaleDateTimeFormat(), Utf8(c.dateTime));
    }
}

TEST_F(DateTimeFormatList, TimeAndDatePartsOfTheLocaleFormat)
{
    ZLocaleSettings::Instance().SetShortDatePattern(QStringLiteral("d_M_yyyy"));
    ZLocaleSettings::Instance().SetDateSeparator(QStringLiteral("."));
    ZLocaleSettings::Instance().Set24HourClock(true);
    ZLocaleSettings::Instance().SetHourMinuteSeparator(QStringLiteral(":"));
    ZLocaleSettings::Instance().SetMinuteSecondSeparator(QStringLiteral(":"));
    ZNumberFormatter::UpdateDateTimeFormatsAndSeparators();
    EXPECT_EQ(FormatList().at(kDateTimeTimeOfDay), QStringLiteral("HH:mm:ss"));
    // Day name, a space and the rewritten short date, so this entry follows the locale pattern
    // too.
    EXPECT_EQ(FormatList().at(kDateTimeDayNameDate), QStringLiteral("ddd d.M.yyyy"));
    EXPECT_EQ(FormatList().size(), kDateTimeFormatCount);
}

struct FieldCase {
    const char* format;
    // Code 0 is a run of literal text; the other codes each stand for one letter group.
    QVector<int32_t> codes;
    bool twelveHourClock;
};

TEST_F(DateTimeFormatList, FormatLetters)
{
    // Letters are taken in the longest group that exists, and the remainder is read again: ddddd
    // is dddd (4) and d (1), HHH is HH (14) and H (13). A single y is no group, so yyyyy is yyyy
    // (10) and a literal y (0). Any a or A is a field and selects the 12-hour clock, even in a
    // word: "at 5!" gives 20 for the a and one literal for the rest.
    const FieldCase cases[] = {
        {"yyy", {9, 0}, false},
        {"y", {0}, false},
        {"yyyyy", {10, 0}, false},
        {"ddddd", {4, 1}, false},
        {"MMMMM", {8, 5}, false},
        {"h:mm a", {11, 0, 16, 0, 20}, true},
        {"HHH", {14, 13}, false},
        {"ssAa", {18, 19, 20}, true},
        {"at 5!", {20, 0}, true},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.format);
        const ParsedDateTimeFormat parsed = ParseDateTimeFormat(Utf8(c.format));
        QVector<int32_t> codes;
        for (const DateTimeField& field : parsed.fields) {
            codes.append(field.code);
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(parsed.twelveHourClock, c.twelveHourClock);
    }
    const ParsedDateTimeFormat literal = ParseDateTimeFormat(QStringLiteral("yyyy (x) !"));
    // Neighbouring literal characters form one field, so only the year and one text remain. The
    // size is asserted first because at(1) needs two entries.
    ASSERT_EQ(literal.fields.size(), 2);
    EXPECT_EQ(literal.fields.at(1).literal, QStringLiteral(" (x) !"));
}

struct TextCase {
    QDateTime dateTime;
    const char* format;
    const char* expected;
};

TEST_F(DateTimeFormatList, DateTimeTexts)
{
    // The hour depends on the whole format: at 13:05 hh alone gives 13, but with an A in the
    // format it gives 01. Half past midnight is written as 0:30 and noon as 12:00. In the case
    // with the default format, the doubled mark at the end comes from the pm text followed by the
    // format's own mark. An invalid date-time gives an empty text.
    const TextCase cases[] = {
        {TuesdayAt(13, 5, 9), "yyyy-MM-dd HH:mm:ss", "2024-03-05 13:05:09"},
        {TuesdayAt(13, 5, 9), "d.M.yy H:m:s", "5.3.24 13:5:9"},
        {TuesdayAt(13, 5, 9), "ddd dddd MMM MMMM", "!Tue! !Tuesday! !Mar! !March!"},
        {TuesdayAt(13, 5, 9), "yyy", "24y"},
        {TuesdayAt(13, 5, 9), "ddddd", "!Tuesday!5"},
        {TuesdayAt(13, 5, 9), "hh", "13"},
        {TuesdayAt(13, 5, 9), "h:mm a", "1:05 !pm!"},
        {TuesdayAt(13, 5, 9), "hh:mm A", "01:05 !PM!"},
        {TuesdayAt(0, 30, 0), "h:mm a", "0:30 !am!"},
        {TuesdayAt(12, 0, 0), "h:mm a", "12:00 !pm!"},
        {TuesdayAt(11, 59, 0), "h:mm A", "11:59 !AM!"},
        {TuesdayAt(13, 5, 9), "!MM/dd/yy hh:mm:ss a!", "!03/05/24 01:05:09 !pm!!"},
        {QDateTime(QDate(2024, 3, 7), QTime(8, 0), Qt::UTC), "dddd ddd", "!Thursday !Thur"},
        {QDateTime(QDate(2024, 3, 10), QTime(8, 0), Qt::UTC), "dddd", "!Sunday!"},
        {QDateTime(QDate(2005, 12, 31), QTime(8, 0), Qt::UTC), "yy MMM", "05 !Dec!"},
        {QDateTime(), "yyyy", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTimeText(c.dateTime, Utf8(c.format)), Utf8(c.expected));
    }
}

TEST_F(DateTimeFormatList, NameListsOfTheRightSizeOnly)
{
    // Six day names are not a week, so the call changes nothing and the default name is still
    // written.
    SetLongDayNames({"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(FormatDateTimeText(TuesdayAt(8, 0, 0), QStringLiteral("dddd")), QStringLiteral("!Tuesday!"));
    SetLongDayNames({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
    SetShortDayNames({"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"});
    SetLongMonthNames({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    // Three names are too few for a year, so MMM keeps its default below while the full lists take
    // effect. Day lists begin with Sunday, which puts Tuesday at index 2; March is index 2 of the
    // months, hence c.
    SetShortMonthNames({"a", "b", "c"});
    SetAmText(QStringLiteral("vorm."));
    SetPmText(QStringLiteral("nachm."));
    SetUpperAmText(QStringLiteral("AM"));
    SetUpperPmText(QStringLiteral("PM"));
    EXPECT_EQ(FormatDateTimeText(TuesdayAt(8, 0, 0), QStringLiteral("dddd ddd MMMM MMM a A")),
              QStringLiteral("Tue Di c !Mar! vorm. AM"));
    EXPECT_EQ(FormatDateTimeText(TuesdayAt(20, 0, 0), QStringLiteral("a A")), QStringLiteral("nachm. PM"));
}

TEST_F(DateTimeFormatList, TheConfiguredZoneIsShown)
{
    const QDateTime midnight = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    EXPECT_EQ(FormatDateTimeText(midnight, QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("1970-01-01 00:00"));
    // The offset is in seconds, positive to the east: -5400 is an hour and a half west, so
    // midnight becomes 22:30 of the day before.
    SetDateTimeTimeZone(-5400);
    EXPECT_EQ(FormatDateTimeText(midnight, QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("1969-12-31 22:30"));
    EXPECT_EQ(DateTimeFromSeconds(0).offsetFromUtc(), -5400);
    // The zone changes what is shown and not the instant: 90 seconds come back as 90000
    // milliseconds under the offset set above.
    EXPECT_EQ(ToMSecsSinceEpochInZone(DateTimeFromSeconds(90)), 90000);
    // Seconds this large do not fit in 64 bits once counted in milliseconds, so the result is an
    // invalid date-time and not a wrapped one.
    EXPECT_FALSE(DateTimeFromSeconds(std::numeric_limits<int64_t>::max()).isValid());
    EXPECT_FALSE(DateTimeFromSeconds(std::numeric_limits<int64_t>::min()).isValid());
}

TEST_F(DateTimeFormatList, DateTimeOfModesFourAndSix)
{
    // Mode 4 counts seconds and mode 6 milliseconds since 1970: 365 days of seconds reach 1
    // January 1971, while 59.9 milliseconds stay in January 1970.
    EXPECT_EQ(ZNumberFormatter::FormatDateTime(86400.0 * 365, kDateTimeYear, false, 4), QStringLiteral("1971"));
    EXPECT_EQ(ZNumberFormatter::FormatDateTime(59.9, kDateTimeMonthYear, false, 6), QStringLiteral("!Jan! 1970"));
    EXPECT_EQ(ZNumberFormatter::FormatDateTime(0.0, kDateTimeNone, false, 4), QString());
    // With the elapsed flag the year format is not used: 93784 is 86400 + 2 * 3600 + 3 * 60 + 4,
    // and the last 4 seconds are dropped.
    EXPECT_EQ(ZNumberFormatter::FormatDateTime(93784.0, kDateTimeYear, true, 4), QStringLiteral("1d 02:03"));
    // Format indexes outside the list and values no date-time can hold.
    for (const int32_t index : {-1, 9, 1000}) {
        // Index 9 is the first one past the nine entries.
        EXPECT_EQ(ZNumberFormatter::FormatDateTime(0.0, index, false, 4), QString());
    }
    for (const double value : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -1e19}) {
        // -1e19 lies just below the range of a 64-bit integer, so it tests the limit where 1e300
        // is far outside.
        EXPECT_EQ(ZNumberFormatter::FormatDateTime(value, kDateTimeYear, false, 4), QString());
    }

    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(ZNumberFormatter::kDateTime);
    formatter.SetDateTimeFormat(kDateTimeYear);
    // 732 days are two more than the 730 of 1970 and 1971, which gives 3 January 1972.
    EXPECT_EQ(formatter.GetText(86400.0 * 366 * 2), QStringLiteral("1972"));
    formatter.SetDateTimeFormat(42);
    EXPECT_EQ(formatter.GetText(0.0), QString());
    formatter.SetOutputFormatMode(ZNumberFormatter::kDateTimeMilliseconds);
    formatter.SetElapsedTime(true);
    // Index 42 is still set here, yet a text appears, because elapsed time does not look at the
    // format index.
    EXPECT_EQ(formatter.GetText(93784000.0), QStringLiteral("1d 02:03"));
}

struct ElapsedCase {
    double value;
    int32_t mode;
    const char* expected;
};

TEST_F(DateTimeFormatList, ElapsedTimes)
{
    // The value is rounded to whole seconds and then cut to minutes: 59.6 becomes 60 and gives
    // 00:01, while -59 gives no full minute. The sign comes from the value before rounding, so
    // -0.4 is written as -00:00. Days have no upper width. Modes other than 4 and 6 tested here,
    // and values that are not finite or too large, give an empty text.
    const ElapsedCase cases[] = {
        {93784.0, 4, "1d 02:03"},
        {93784000.0, 6, "1d 02:03"},
        {-59.0, 4, "-00:00"},
        {-0.4, 4, "-00:00"},
        {59.6, 4, "00:01"},
        {0.0, 4, "00:00"},
        {86399.0, 4, "23:59"},
        {864000000.0, 4, "10000d 00:00"},
        {3600.0, 1, ""},
        {3600.0, 5, ""},
        {std::nan(""), 4, ""},
        {std::numeric_limits<double>::infinity(), 6, ""},
        {-1e300, 4, ""},
    };
    for (const ElapsedCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZNumberFormatter::FormatElapsed(c.value, c.mode), Utf8(c.expected));
    }
}

// This stands outside the fixture because it needs the Arabic locale in place of the neutral one.
TEST(DateTimeFormatNative, DateNumbersInNativeDigits)
{
    TestLocale locale(LocaleKind::Arabic);
    const QString digits = TestSupport::ArabicIndicDigits();
    // Only the day and month change digits: 05 and 03 are taken from the native set, while the
    // time stays in Latin digits.
    const QString expected = QString(digits.at(0)) + digits.at(5) + QLatin1Char('.') + digits.at(0) + digits.at(3) +
                             QStringLiteral(" 13:05");
    EXPECT_EQ(FormatDateTimeText(TuesdayAt(13, 5, 9), QStringLiteral("dd.MM HH:mm")), expected);
}

}  // namespace

}  // namespace DateTimeFormatsTests
