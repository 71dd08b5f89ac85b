/*
 * Checks the long and short texts that ZTimeFormatter makes from milliseconds, including sign,
 * locale separators and the lowest 64-bit value. Formatting a value also stores it, and
 * FormatLong() without an argument gives the text of the stored one.
 */
#include <limits>

#include <gtest/gtest.h>

#include "core/text/ZTimeFormatter.h"

namespace {

struct LongCase {
    int32_t kind;
    int32_t fractionDigits;
    int64_t milliseconds;
    const char* expected;
};

TEST(ZTimeFormatter, LongForm)
{
    // 3723450 ms is 1 h 2 min 3.45 s. Kind 1 leaves out hours that are zero, kind 2 keeps them.
    // Surplus digits are cut, not rounded: .456 with one digit gives .4.
    const LongCase cases[] = {
        {1, 2, 3723450, "01:02:03.45"},
        {1, 2, 143450, "02:23.45"},
        {2, 2, 143450, "00:02:23.45"},
        {1, 2, -3723450, "-01:02:03.45"},
        {1, 3, 3723456, "01:02:03.456"},
        {1, 1, 3723456, "01:02:03.4"},
        {1, 2, 3600000LL * 123 + 5, "123:00:00.00"},
        {2, 3, 7, "00:00:00.007"},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        ZTimeFormatter formatter(c.kind, c.fractionDigits, QLocale::c());
        EXPECT_EQ(formatter.FormatLongValue(c.milliseconds), QString::fromUtf8(c.expected));
        EXPECT_EQ(formatter.FormatLong(), QString::fromUtf8(c.expected));
    }
}

TEST(ZTimeFormatter, ShortForm)
{
    ZTimeFormatter formatter(1, 2, QLocale::c());
    EXPECT_EQ(formatter.FormatShort(5300), QStringLiteral("05.3"));
    EXPECT_EQ(formatter.FormatShort(-5300), QStringLiteral("-05.3"));
    // The short form counts whole seconds past 60 and cuts to one digit, whatever the formatter's
    // two fraction digits say.
    EXPECT_EQ(formatter.FormatShort(125999), QStringLiteral("125.9"));
    // The short form stores its value for the long one.
    EXPECT_EQ(formatter.FormatLong(), QStringLiteral("02:05.99"));
}

TEST(ZTimeFormatter, TakesTheLocalesSeparators)
{
    ZTimeFormatter german(1, 2, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.FormatLongValue(3723450), QStringLiteral("01:02:03,45"));
    EXPECT_EQ(german.FormatShort(5300), QStringLiteral("05,3"));
}

TEST(ZTimeFormatter, LowestValueHasAText)
{
    ZTimeFormatter formatter(1, 3, QLocale::c());
    // The magnitude of this value does not fit into int64_t, so plain negation would overflow.
    EXPECT_EQ(formatter.FormatLongValue(std::numeric_limits<int64_t>::min()),
              QStringLiteral("-2562047788015:12:55.808"));
}

}  // namespace
