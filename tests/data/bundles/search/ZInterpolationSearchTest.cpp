/*
 * Checks the interpolation functions on small columns against results worked out by hand or given
 * by the value operators. SearchSorted and ScanCrossings take a pair of columns and answer an
 * Outcome: a code, the values found and two flags about further data on either side.
 * ValueAtCrossing and InterpolatedBetween work on two given points, while InterpolateInputValue
 * takes one input whose row numbers are the independent values. The fixture supplies the owner
 * that the columns are bound to.
 */
#include "data/bundles/search/InterpolationTestSupport.h"
#include "data/bundles/search/ZInterpolationSearch.h"
#include "data/inputs/ZDataInputReadCache.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace ZInterpolationSearchTests {

using InterpolationTests::BoundColumn;
namespace Search = ZInterpolation;

namespace {

// Put in a cell to make its row unusable; the searches must pass over such a row whether the gap
// is in x or in y.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class InterpolationSearchTest : public ::testing::Test {
protected:
    TestSupport::StagingFolder staging;
    InputTests::FakeInputOwner owner;
};

// Turns the answer into plain doubles, so that one EXPECT_EQ checks size, order and numbers;
// attribute bits are lost here and need a check of their own.
std::vector<double> Numbers(const QVector<ZDataValue>& values)
{
    std::vector<double> numbers;
    for (const ZDataValue& value : values)
        numbers.push_back(value.ToDouble());
    return numbers;
}

struct SortedCase {
    const char* name;
    int method;
    double x;
    int code;
    std::vector<double> values;
    bool interpolated;
    bool smaller;
    bool larger;
};

TEST_F(InterpolationSearchTest, SortedDataGiveOneValueAroundX)
{
    BoundColumn xs(owner, {0, 1, 2, 3});
    BoundColumn ys(owner, {0, 10, 20, 30});
    ASSERT_TRUE(xs.input.GetDataInfo()->AreDependentValuesAscending());
    // At 1.5 the line gives 10 + 0.5 * (20 - 10) = 15, marked interpolated, while x = 2 returns
    // the stored 20 unmarked. The flags count from the point before, not from x: at 0.5 that point
    // is row 0, so nothing smaller is expected although 0 < 0.5. For method 4, 1.6 is 0.6 from row
    // 1 and 0.4 from row 2, hence 20.
    const SortedCase cases[] = {
        {"between rows 1 and 2", 1, 1.5, 0, {15}, true, true, true},
        {"after the first row", 1, 0.5, 0, {5}, true, false, true},
        {"on a stored row", 1, 2, 0, {20}, false, true, true},
        {"on the last row", 1, 3, 0, {30}, false, true, false},
        {"past the last row: the last row is the point before", 1, 3.5, 5, {}, false, true, false},
        {"far past the last row", 3, 1e9, 5, {}, false, true, false},
        {"before the first row", 1, -1, 5, {}, false, false, false},
        {"nearer point on a tie is the one before", 4, 1.5, 0, {10}, false, true, true},
        {"nearer point", 4, 1.6, 0, {20}, false, true, true},
        {"point after", 2, 1.2, 0, {20}, false, true, true},
        {"point before", 3, 1.8, 0, {10}, false, true, true},
    };
    for (const SortedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Search::Outcome outcome = Search::SearchSorted(c.method, xs.input, ys.input, ZDataValue(c.x));
        EXPECT_EQ(outcome.resultCode, c.code);
        EXPECT_EQ(Numbers(outcome.values), c.values);
        if (!outcome.values.isEmpty()) {
            EXPECT_EQ((outcome.values[0].GetAttributes() & ZDataValue::Interpolated) != 0, c.interpolated);
        }
        EXPECT_EQ(outcome.hasSmallerIndependentValue, c.smaller);
        EXPECT_EQ(outcome.hasLargerIndependentValue, c.larger);
    }
}

// A search over the points (xs, ys) and what it must answer.
struct ScanCase {
    const char* name;
    std::vector<double> xs;
    std::vector<double> ys;
    int method;
    double x;
    int code;
    std::vector<double> values;
    bool smaller;
    bool larger;
};

void ExpectOutcome(const Search::Outcome& outcome, const ScanCase& c)
{
    EXPECT_EQ(outcome.resultCode, c.code);
    EXPECT_EQ(Numbers(outcome.values), c.values);
    EXPECT_EQ(outcome.hasSmallerIndependentValue, c.smaller);
    EXPECT_EQ(outcome.hasLargerIndependentValue, c.larger);
}

// The ends of the data: a single row has nothing on either side, and
// unusable rows at the end leave the last usable one as the point before.
TEST_F(InterpolationSearchTest, SortedSearchAtTheEndsOfTheData)
{
    // With NaN in rows 2 and 3, row 1 is the last usable point: x = 1.5 has no partner above it
    // and ends with code 5 rather than a value. Smaller stays true because row 0 lies before row
    // 1.
    const ScanCase cases[] = {
        {"one row, on it", {2}, {20}, 1, 2, 0, {20}, false, false},
        {"one row, past it", {2}, {20}, 1, 3, 5, {}, false, false},
        {"one row, before it", {2}, {20}, 1, 1, 5, {}, false, false},
        {"unusable last rows, past them", {0, 1, 2, 3}, {0, 10, NaN, NaN}, 1, 4, 5, {}, true, false},
        {"unusable last rows, between", {0, 1, 2, 3}, {0, 10, NaN, NaN}, 1, 1.5, 5, {}, true, false},
        {"on the first row of two", {0, 1}, {0, 10}, 1, 0, 0, {0}, false, true},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoundColumn xs(owner, c.xs);
        BoundColumn ys(owner, c.ys);
        ExpectOutcome(Search::SearchSorted(c.method, xs.input, ys.input, ZDataValue(c.x)), c);
    }
}

TEST_F(InterpolationSearchTest, SortedSearchSkipsUnusablePoints)
{
    BoundColumn xs(owner, {0, 1, 2, 3});
    BoundColumn ys(owner, {0, NaN, NaN, 30});
    // Both neighbours of 1.5 are unusable, so the search has to widen to rows 0 and 3: 0 + 1.5 *
    // (30 - 0) / 3 = 15.
    const Search::Outcome outcome = Search::SearchSorted(1, xs.input, ys.input, ZDataValue(1.5));
    EXPECT_EQ(outcome.resultCode, 0);
    EXPECT_EQ(Numbers(outcome.values), std::vector<double>{15});
}

TEST_F(InterpolationSearchTest, AScanReportsEveryCrossing)
{
    // Unlike the sorted search, each segment that passes x adds a value. In the first case 0 to 2,
    // 2 to 1 and 1 to 3 all pass 1.5, the last giving 10 + 0.25 * 20 = 15. A row exactly on x
    // counts once, though two segments meet there: rows 1 and 3 give 10 and 11. No rows at all is
    // code 0 with no values, but data that never reach x are code 5.
    const ScanCase cases[] = {
        {"three crossings", {0, 2, 1, 3}, {0, 20, 10, 30}, 1, 1.5, 0, {15, 15, 15}, true, true},
        {"back and forth through stored rows", {0, 1, 2, 1, 0}, {0, 10, 20, 11, 1}, 1, 1, 0, {10, 11}, true, true},
        {"descending crossing, nearer point", {10, 0}, {100, 7}, 4, 3, 0, {7}, true, true},
        {"the last row on x", {0, 1}, {5, 6}, 1, 1, 0, {6}, true, false},
        {"never reached", {0, 1, 0}, {0, 1, 2}, 1, 5, 5, {}, true, false},
        {"no rows", {}, {}, 1, 5, 0, {}, false, false},
        {"unusable points are skipped", {0, NaN, 2}, {0, 99, 20}, 1, 1, 0, {10}, true, true},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoundColumn xs(owner, c.xs);
        BoundColumn ys(owner, c.ys);
        Search::Outcome outcome;
        ASSERT_TRUE(Search::ScanCrossings(c.method, xs.input, ys.input, ZDataValue(c.x), [] { return true; },
                                          outcome));
        ExpectOutcome(outcome, c);
    }
}

TEST_F(InterpolationSearchTest, AScanAskedToStopEndsBeforeItsNextBlock)
{
    const std::vector<double> values = InterpolationTests::ZigZag(Search::BlockRows + 10);
    BoundColumn xs(owner, values);
    BoundColumn ys(owner, values);
    int asked = 0;
    Search::Outcome outcome;
    EXPECT_FALSE(Search::ScanCrossings(1, xs.input, ys.input, ZDataValue(0.5), [&asked] {
        ++asked;
        return false;
    }, outcome));
    // One refusal from the callback is enough: the scan neither asks again nor reports success.
    EXPECT_EQ(asked, 1);
}

TEST_F(InterpolationSearchTest, LinearResultsKeepOnlyTheirCarriedBitsAndGainTheInterpolatedOne)
{
    // Selected and SecondReference must vanish, while Pending comes from the lower point and
    // Reference from the upper one. Halfway between 0 and 10 the number is 5.
    const ZDataValue before(ZDataValue::Pending | ZDataValue::Selected, 0.0);
    const ZDataValue after(ZDataValue::Reference | ZDataValue::SecondReference, 10.0);
    const ZDataValue value = Search::ValueAtCrossing(1, ZDataValue(0.5), ZDataValue(0.0), before, ZDataValue(1.0), after);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 5.0);
    EXPECT_EQ(value.GetAttributes(),
              ZDataValue::KindReal | ZDataValue::Interpolated | ZDataValue::Pending | ZDataValue::Reference);
    // Method 9 yields an absent value instead of falling back to one of the other methods.
    EXPECT_FALSE(Search::ValueAtCrossing(9, ZDataValue(0.5), ZDataValue(0.0), before, ZDataValue(1.0), after)
                     .IsPresent());
}

// The line between two rows is asked once for five real values; it must
// answer what the value operators give, to the bit, for every kind.
TEST_F(InterpolationSearchTest, ALineBetweenTwoRowsIsWhatTheValueOperatorsGive)
{
    const ZDataValue imaginary = [] {
        ZDataValue value(2.0);
        value.SetAttributes(ZDataValue::KindImaginary);
        return value;
    }();
    // Between 2^53 and 2^54 doubles are 2 apart, so 3 - 1e16 has to be rounded; a different order
    // of the same operations can then end in other bits.
    const ZDataValue flagged(ZDataValue::Pending | ZDataValue::Selected, 1e16);
    struct Case {
        const char* name;
        ZDataValue x, lowerX, lowerY, upperX, upperY;
    };
    const Case cases[] = {
        {"rounding depends on the order", ZDataValue(0.3), ZDataValue(0.1), flagged, ZDataValue(0.7), ZDataValue(3.0)},
        {"flags of every operand", ZDataValue(ZDataValue::Reference, 0.25), ZDataValue(ZDataValue::Excluded, 0.0),
         ZDataValue(1.0), ZDataValue(ZDataValue::NegatedSquare, 1.0), ZDataValue(ZDataValue::Pending, 5.0)},
        {"an empty row", ZDataValue(0.5), ZDataValue(0.0), ZDataValue(), ZDataValue(1.0), ZDataValue(4.0)},
        {"an imaginary row", ZDataValue(0.5), ZDataValue(0.0), ZDataValue(1.0), ZDataValue(1.0), imaginary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slope first, then the offset, then the lower y: InterpolatedBetween has to match this
        // grouping to the bit, and the operators also settle which flags the result carries.
        ZDataValue expected = c.lowerY + (c.x - c.lowerX) * ((c.upperY - c.lowerY) / (c.upperX - c.lowerX));
        Search::MarkInterpolated(expected);
        const ZDataValue line = Search::InterpolatedBetween(c.x, c.lowerX, c.lowerY, c.upperX, c.upperY);
        EXPECT_EQ(line.GetAttributes(), expected.GetAttributes());
        // Compared as bits because 0.0 == -0.0 would hide a difference in sign and NaN would never
        // equal itself.
        EXPECT_EQ(std::bit_cast<quint64>(line.GetStoredValue()), std::bit_cast<quint64>(expected.GetStoredValue()));
    }
    // A check with fixed numbers, independent of the operators: 2 + 0.25 * (6 - 2) = 3, with
    // Pending carried over from the upper row alone.
    const ZDataValue line = Search::InterpolatedBetween(ZDataValue(0.25), ZDataValue(0.0), ZDataValue(2.0),
                                                        ZDataValue(1.0), ZDataValue(ZDataValue::Pending, 6.0));
    EXPECT_EQ(line.ToDouble(), 3.0);
    EXPECT_EQ(line.GetAttributes(), ZDataValue::KindReal | ZDataValue::Pending | ZDataValue::Interpolated);
}

TEST_F(InterpolationSearchTest, AnInputValueIsInterpolatedBetweenItsRowsAndExtrapolatedBeforeThem)
{
    BoundColumn column(owner, {10, 20, 40, 80});
    struct Case {
        double x;
        double expected;
    };
    // Independent values are the rows.
    const Case cases[] = {{-1, 0}, {0, 10}, {1.5, 30}, {2, 40}, {3, 80}, {0.25, 12.5}};
    // Rows 0 and 1 also serve x = -1: 10 + (-1) * (20 - 10) = 0. The interpolated bit is expected
    // at whole rows too, where SearchSorted leaves it off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ZDataValue out;
        ASSERT_EQ(InterpolateInputValue(out, column.input, ZDataValue(c.x)), ZDataResultCode::NoError);
        EXPECT_DOUBLE_EQ(out.ToDouble(), c.expected);
        EXPECT_NE(out.GetAttributes() & ZDataValue::Interpolated, 0u);
    }
    // Starts with a number so that the clearing shows: 3.5 lies past the last row 3, which is an
    // error, not an extrapolation.
    ZDataValue out(1.0);
    EXPECT_NE(InterpolateInputValue(out, column.input, ZDataValue(3.5)), ZDataResultCode::NoError);
    EXPECT_FALSE(out.IsPresent());
}

// The two rows a value lies between, one each side of the end of the block
// the input's read cache holds: the cell is still the line through those two.
TEST_F(InterpolationSearchTest, AnInputValueBetweenTwoReadBlocksIsInterpolatedFromItsNeighbours)
{
    constexpr int Rows = 3 * static_cast<int>(ZDataInputReadCache::BlockLength);
    std::vector<double> values;
    for (int row = 0; row < Rows; ++row)
        values.push_back(static_cast<double>((row * 37) % 101));  // no line through three rows
    BoundColumn column(owner, values);
    ASSERT_TRUE(column.input.HasOrderedAxis());
    const int end = static_cast<int>(ZDataInputReadCache::BlockLength);
    struct Case {
        const char* name;
        int held;   // a row read first: the read cache holds its block
        int hint;   // where the interpolation starts walking
        int lower;  // the row below the value
    };
    const Case cases[] = {
        {"walking up past the block's last row", 100, end - 1, end - 1},
        {"walking down past the block's first row", end + 100, end + 5, end - 1},
        {"from below a block started behind", 2 * end + 99, 2 * end - 2, 2 * end - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZDataValue value;
        // Each case first reads a row to choose the cached block, then sets the hint; both replace
        // what the case before left behind in the shared column.
        ASSERT_EQ(column.input.ReadDependentValueAtIndex(c.held, value), ZDataResultCode::NoError);
        column.input.SetInterpolationHint(c.hint);
        ZDataValue out;
        ASSERT_EQ(InterpolateInputValue(out, column.input, ZDataValue(c.lower + 0.25)), ZDataResultCode::NoError);
        const double lower = values[static_cast<std::size_t>(c.lower)];
        const double upper = values[static_cast<std::size_t>(c.lower) + 1];
        EXPECT_DOUBLE_EQ(out.ToDouble(), lower + 0.25 * (upper - lower));
        EXPECT_NE(out.GetAttributes() & ZDataValue::Interpolated, 0u);
    }
}

}  // namespace

}  // namespace ZInterpolationSearchTests
