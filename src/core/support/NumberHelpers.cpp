/*
 * Classifies doubles and finds how many decimals are worth showing, working within the 15
 * significant digits that a double holds reliably.
 */
#include "core/support/NumberHelpers.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kSignificantDigits = 15;

bool IsInIntRange(double x)
{
    return x >= static_cast<double>(INT_MIN) && x <= static_cast<double>(INT_MAX);
}

int CountIntegerDigits(std::int64_t integerPart)
{
    int digits = 0;
    for (; integerPart > 0; integerPart /= 10)
        ++digits;
    return digits;
}

}  // namespace

bool IsNaN(double x)
{
    return std::isnan(x);
}

bool IsNotFinite(double x)
{
    return !std::isfinite(x);
}

bool IsUsableDouble(double x)
{
    // DBL_MAX and its negative are finite, so isfinite alone would let these missing-value marks
    // through.
    return std::isfinite(x) && x != DBL_MAX && x != -DBL_MAX;
}

bool IsNearlyInteger(double x, double tolerance)
{
    const double below = std::floor(x);
    const double above = std::ceil(x);
    // Testing both neighbours lets 2.999 pass through its ceiling 3 and 3.001 through its floor 3.
    return (IsInIntRange(below) && std::fabs(x - below) < tolerance)
           || (IsInIntRange(above) && std::fabs(x - above) < tolerance);
}

int CountDecimalPlaces(double x)
{
    x = std::fabs(x);
    // 1e15 has 16 integer digits: nothing is left for the fraction. The test
    // also keeps NaN and infinity away from the integer conversions below.
    if (!(x < 1e15))
        return 0;
    const double integerPart = std::floor(x);
    const int places = kSignificantDigits - CountIntegerDigits(static_cast<std::int64_t>(integerPart));
    // For 1.25 there are 14 places, so the fraction becomes 25000000000000; stripping twelve zeros
    // leaves 25 at p = 2, the answer.
    std::int64_t scaled = static_cast<std::int64_t>(std::floor((x - integerPart) * std::pow(10.0, places) + 0.5));
    for (int p = places; p >= 0; --p) {
        if (scaled % 10 != 0)
            return p;
        scaled /= 10;
    }
    return 0;
}
