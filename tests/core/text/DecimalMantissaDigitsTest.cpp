#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QString>

#include "core/text/DecimalMantissaDigits.h"

namespace DecimalMantissaDigitsTests {

namespace {

constexpr int32_t kMostDigits = 40;

// The rule the digits follow, in doubles, one digit at a time.
QString ByRule(double mantissa, int32_t count)
{
    QString digits;
    double rest = mantissa;
    for (int32_t i = 0; i < count; ++i) {
        const int digit = static_cast<int>(std::clamp(rest, 0.0, 9.0));
        digits += QChar(static_cast<char16_t>(u'0' + digit));
        rest = (rest - digit) * 10.0;
    }
    return digits;
}

// The digits written in two parts, split after first of them, as the
// formatter writes the leading and the fraction digits.
void ExpectDigitsByRule(double mantissa, int32_t count, int32_t first)
{
    const QString expected = ByRule(mantissa, count);
    QString digits(count, QLatin1Char('x'));
    DecimalMantissaDigits writer(mantissa);
    writer.Write(first, digits.data());
    writer.Write(count - first, digits.data() + first);
    EXPECT_EQ(digits, expected);
    EXPECT_EQ(writer.NonZeroWritten(), expected.count(QLatin1Char('0')) != expected.size());
}

}  // namespace

// Mantissas whose products round, sit on a halfway point, carry into the
// next digit, or lie at the edges of what the fixed point holds.
TEST(DecimalMantissaDigits, AwkwardMantissasGiveTheDigitsOfTheRule)
{
    const double awkward[] = {
        0.0,
        1.0,
        9.99995,
        9.999999999999998,                 // the largest below 10
        std::nextafter(10.0, 0.0),
        1.0000000000000002,                // one unit above 1: the finest bits
        std::nextafter(2.0, 0.0),
        std::nextafter(4.0, 0.0),
        std::nextafter(8.0, 0.0),
        1.005,                              // a halfway case of 2 decimals in text
        2.675,
        4.35,
        1.5,
        2.5,
        0.5,
        0.005,                              // fixed mode's zero at 2 decimals
        0x1p-8,                             // the smallest the fixed point holds
        std::nextafter(0x1p-8, 0.0),        // the largest below it
        0x1p-9 * 3.0,
        0.0005,
        5e-324,
        1.0 / 3.0,
        2.0 / 3.0,
        7.0 / 9.0,
        3.141592653589793,
        std::nextafter(1.0, 0.0),           // below 1: a finer grid
        10.0,                               // the rule clamps the digit
        12.5,
        -0.0,
        -1.25,
        std::numeric_limits<double>::infinity(),
    };
    for (const double mantissa : awkward) {
        for (int32_t count = 0; count <= kMostDigits; ++count) {
            SCOPED_TRACE(testing::Message() << mantissa << " to " << count << " digits");
            ExpectDigitsByRule(mantissa, count, count / 3);
        }
    }
}

// Every binade the fixed point holds, with every split between two calls.
TEST(DecimalMantissaDigits, RandomMantissasGiveTheDigitsOfTheRule)
{
    std::mt19937_64 random(20261217);
    std::uniform_int_distribution<int> binade(-9, 3);
    std::uniform_real_distribution<double> within(1.0, 2.0);
    for (int i = 0; i < 200000; ++i) {
        const double mantissa = std::min(std::ldexp(within(random), binade(random)), std::nextafter(10.0, 0.0));
        const int32_t count = 1 + i % 25;
        SCOPED_TRACE(testing::Message() << std::hexfloat << mantissa << " to " << count << " digits");
        ExpectDigitsByRule(mantissa, count, i % (count + 1));
        if (HasFailure())
            return;
    }
}

}  // namespace DecimalMantissaDigitsTests
