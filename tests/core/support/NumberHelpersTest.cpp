#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/support/NumberHelpers.h"

namespace {

TEST(CompareWithTolerance, DifferenceMustBeStrictlyBelowTheTolerance)
{
    struct Case {
        double a, b, tolerance;
        int expected;
    };
    const Case cases[] = {
        {0.5, 0.75, 0.25, -1},  // difference equal to the tolerance is not equal
        {0.5, 0.75, 0.5, 0},
        {0.75, 0.5, 0.25, 1},
        {1.0, 1.0, 0.0, 1},  // nothing is within a zero tolerance
        {1.0, 1.0 + 1e-10, 1e-9, 0},
        {-2.0, 2.0, 1.0, -1},
        {std::nan(""), 1.0, 1.0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareWithTolerance(c.a, c.b, c.tolerance), c.expected) << c.a << " " << c.b << " " << c.tolerance;
}

TEST(DoubleClassification, MissingValueMarkersAndNonFiniteValuesAreNotUsable)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x;
        bool nan, notFinite, usable;
    };
    const Case cases[] = {
        {0.0, false, false, true},
        {-1.5, false, false, true},
        {DBL_MAX, false, false, false},
        {-DBL_MAX, false, false, false},
        {std::nextafter(DBL_MAX, 0.0), false, false, true},
        {inf, false, true, false},
        {-inf, false, true, false},
        {nan, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNaN(c.x), c.nan) << c.x;
        EXPECT_EQ(IsNotFinite(c.x), c.notFinite) << c.x;
        EXPECT_EQ(IsUsableDouble(c.x), c.usable) << c.x;
    }
}

TEST(IsNearlyInteger, ChecksBothNeighboursWithinTheIntRange)
{
    struct Case {
        double x, tolerance;
        bool expected;
    };
    const Case cases[] = {
        {2.9999999, 1e-6, true},
        {3.0000001, 1e-6, true},
        {2.5, 0.5, false},
        {-4.0000001, 1e-6, true},
        {3e10, 0.5, false},  // outside the int range
        {-3e10, 0.5, false},
        {2147483647.0, 1e-6, true},
        {std::nan(""), 1.0, false},
        {std::numeric_limits<double>::infinity(), 1.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNearlyInteger(c.x, c.tolerance), c.expected) << c.x;
}

TEST(CountDecimalPlaces, CountsSignificantFractionDigitsUpToFifteenInAll)
{
    struct Case {
        double x;
        int expected;
    };
    const Case cases[] = {
        {1.25, 2},
        {0.1, 1},
        {3.0, 0},
        {0.0, 0},
        {-1.25, 2},
        {123.456, 3},
        {0.000125, 6},
        {1.0 / 3.0, 15},
        {12345.678901234567, 10},    // five integer digits leave ten
        {123456789012345.5, 0},      // fifteen integer digits leave none
        {1234567890123456.0, 0},     // sixteen digits
        {1e300, 0},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {0.99999999999999999, 0},    // rounds up to the next integer
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountDecimalPlaces(c.x), c.expected) << c.x;
}

}  // namespace
