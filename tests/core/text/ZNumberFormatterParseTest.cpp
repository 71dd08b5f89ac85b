/*
 * Checks how number text is parsed into a value together with the details reported beside it:
 * error flag, notation, exponent and digit counts. A table covers the notations with an explicit
 * point as separator, and smaller tests cover omitted outputs, other separators and very long
 * digit runs. ParseNumber takes its separator as an argument, while ParseNumberLocal and
 * IsValidNumberText take it from the locale, which is why a German fixture stands beside the
 * neutral one.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/text/ZNumberFormatter.h"
#include "support/TestLocale.h"

using TestSupport::LocaleKind;
using TestSupport::TestLocale;

namespace {

struct ParseCase {
    const char* text;
    double value;
    bool error;
    int32_t notation;          // 0 "E", 1 "*10", 2 "x10", 3 none
    int32_t exponent;
    int32_t fractionDigits;
    int32_t mantissaDigits;    // counted only with an exponent mark
    bool incompleteExponent;
};

class NumberParsing : public ::testing::Test {
protected:
    // GoogleTest creates a new fixture for each test, so the locale is in place before the body
    // runs and goes away after it.
    TestLocale m_locale{LocaleKind::Neutral};
};

TEST_F(NumberParsing, EveryNotation)
{
    // Some rows show rules that are easy to break. Blanks are skipped, also between digits. A
    // second point is ignored while later digits still count as decimals, so "1.2.3" gives 1.23
    // with two fraction digits. "x10" without a caret or superscript is no exponent mark: "2.5x10"
    // stops at 2.5 with an error and notation 3. A second mark is an error that keeps the first
    // exponent, so "1E5E3" gives 1e5.
    const ParseCase cases[] = {
        {"1.5e3", 1500.0, false, 0, 3, 1, 2, false},
        {"1.5E-3", 0.0015, false, 0, -3, 1, 2, false},
        {"2.5x10⁻³", 0.0025, false, 2, -3, 1, 2, false},
        {"2.5X10^3", 2500.0, false, 2, 3, 1, 2, false},
        {"2.5*10^-2", 0.025, false, 1, -2, 1, 2, false},
        {"2.5x10⁺³", 2500.0, false, 2, 3, 1, 2, false},
        {"2.5x10^5^", 250000.0, false, 2, 5, 1, 2, false},
        {"1E0", 1.0, false, 0, 0, 0, 1, false},
        {"+42", 42.0, false, 3, 0, 0, 0, false},
        {" -1 000.5", -1000.5, false, 3, 0, 1, 0, false},
        {"\t7\n", 7.0, false, 3, 0, 0, 0, false},
        {"1.2.3", 1.23, false, 3, 0, 2, 0, false},
        {".5", 0.5, false, 3, 0, 1, 0, false},
        {"", 0.0, false, 3, 0, 0, 0, false},
        // Native and superscript digits count as digits.
        {"\u0661\u0662", 12.0, false, 3, 0, 0, 0, false},
        {"²³", 23.0, false, 3, 0, 0, 0, false},
        // Errors report the value read so far, with its sign and exponent.
        {"12a", 12.0, true, 3, 0, 0, 0, false},
        {"-3.5kg", -3.5, true, 3, 0, 1, 0, false},
        {"1.5E", 1.5, true, 0, 0, 1, 2, true},
        {"1.5E-", 1.5, true, 0, 0, 1, 2, true},
        {"2.5x10^", 2.5, true, 2, 0, 1, 2, true},
        {"1E5E3", 1e5, true, 0, 5, 0, 1, false},
        {"1EE", 1.0, true, 0, 0, 0, 1, false},
        {"2.5x10", 2.5, true, 3, 0, 1, 0, false},
        {"2.5x20^3", 2.5, true, 3, 0, 1, 0, false},
        {"2e3x", 2000.0, true, 0, 3, 0, 1, false},
        // The exponent is capped, and long exponent digit runs cannot overflow.
        {"1e400", 1e308, false, 0, 308, 0, 1, false},
        {"1e-999999999999999999999", 1e-308, false, 0, -308, 0, 1, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // These flags start as the opposite of what the row expects, and the integers at -1, which
        // no row expects, so an output that is never written fails the checks below.
        bool error = !c.error;
        int32_t fractionDigits = -1;
        int32_t exponent = -1;
        bool hasExponentMark = false;
        int32_t mantissaDigits = -1;
        bool incompleteExponent = !c.incompleteExponent;
        int32_t notation = -1;
        const double value =
            ZNumberFormatter::ParseNumber(QString::fromUtf8(c.text), QStringLiteral("."), &error, &fractionDigits,
                                          &exponent, &hasExponentMark, &mantissaDigits, &incompleteExponent, &notation);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(notation, c.notation);
        EXPECT_EQ(exponent, c.exponent);
        EXPECT_EQ(fractionDigits, c.fractionDigits);
        EXPECT_EQ(mantissaDigits, c.mantissaDigits);
        EXPECT_EQ(incompleteExponent, c.incompleteExponent);
        EXPECT_EQ(hasExponentMark, c.notation != 3);
    }
}

TEST_F(NumberParsing, OutputsAreOptional)
{
    EXPECT_DOUBLE_EQ(ZNumberFormatter::ParseNumber(QStringLiteral("2.5e2"), QStringLiteral(".")), 250.0);
    EXPECT_TRUE(ZNumberFormatter::IsValidNumberText(QStringLiteral("-1.25")));
    EXPECT_FALSE(ZNumberFormatter::IsValidNumberText(QStringLiteral("1.25x")));
    EXPECT_FALSE(ZNumberFormatter::IsValidNumberText(QStringLiteral("1.5E")));
}

TEST_F(NumberParsing, TheSeparatorDecides)
{
    bool error = false;
    EXPECT_DOUBLE_EQ(ZNumberFormatter::ParseNumber(QStringLiteral("1,5"), QStringLiteral(","), &error), 1.5);
    EXPECT_FALSE(error);
    // With a point as separator the comma is a foreign character: parsing stops there and returns
    // the 1 read so far.
    EXPECT_DOUBLE_EQ(ZNumberFormatter::ParseNumber(QStringLiteral("1,5"), QStringLiteral("."), &error), 1.0);
    EXPECT_TRUE(error);
}

TEST_F(NumberParsing, HugeMantissasStayDefined)
{
    bool error = true;
    // 400 nines exceed the largest double, about 1.8e308, and overflow to infinity without
    // counting as a syntax error.
    const QString digits(400, QLatin1Char('9'));
    EXPECT_TRUE(std::isinf(ZNumberFormatter::ParseNumber(digits, QStringLiteral("."), &error)));
    EXPECT_FALSE(error);
    // As a fraction the same digits must come out as 1. Collecting them all and dividing by a
    // power of ten at the end would divide infinity by infinity and give NaN.
    EXPECT_DOUBLE_EQ(ZNumberFormatter::ParseNumber(QStringLiteral("0.") + digits, QStringLiteral("."), &error), 1.0);
}

class NumberParsingGerman : public ::testing::Test {
protected:
    TestLocale m_locale{LocaleKind::German};
};

TEST_F(NumberParsingGerman, LocalParsingUsesTheDecimalComma)
{
    bool error = true;
    int32_t fractionDigits = 0;
    EXPECT_DOUBLE_EQ(ZNumberFormatter::ParseNumberLocal(QStringLiteral("-12,75"), &error, &fractionDigits), -12.75);
    EXPECT_FALSE(error);
    EXPECT_EQ(fractionDigits, 2);
    EXPECT_TRUE(ZNumberFormatter::IsValidNumberText(QStringLiteral("3,5x10^2")));
    // The point is not accepted as a second separator under a comma locale.
    EXPECT_FALSE(ZNumberFormatter::IsValidNumberText(QStringLiteral("3.5")));
}

}  // namespace
