/*
 * Checks a window that holds the values of consecutive rows, giving each row its own number as
 * value so that the contents read back name the rows held. The table-driven tests fill a window,
 * ask PlanRange for a range, append the rows it leaves to read and compare what is held with the
 * request. The others cover refused ranges and appends, the row order in the ring and whether all
 * held values can be smoothed. A window is given its capacity by Reset before use, and an append
 * must start at the row after the last one held unless the window is empty.
 */
#include "data/calculator/evaluation/SmoothingValueWindow.h"

#include <gtest/gtest.h>

#include <QtCore/QVector>

#include <algorithm>
#include <span>

namespace SmoothingValueWindowTests {

namespace {

// The values for rows first to last, each equal to its row number; first == last gives one value.
QVector<ZDataValue> Rows(int first, int last)
{
    QVector<ZDataValue> values;
    for (int row = first; row <= last; ++row)
        values.append(ZDataValue(row));
    return values;
}

// The rows the window holds, read back from the values it keeps.
QVector<int> HeldRows(const SmoothingValueWindow& window)
{
    QVector<int> rows;
    for (const ZDataValue& value : window.GetValues())
        rows.append(static_cast<int>(value.ToDouble()));
    return rows;
}

// The row numbers HeldRows should return for a window holding first to last.
QVector<int> Range(int first, int last)
{
    QVector<int> rows;
    for (int row = first; row <= last; ++row)
        rows.append(row);
    return rows;
}

struct PlanCase {
    const char* name;
    int capacity;
    int heldFirst;  // -1: empty
    int heldLast;
    int first;
    int last;
    // Whether PlanRange should report rows still to be read.
    bool evaluate;
    int readFirst;  // the rows the plan leaves to read, when evaluate
};

class SmoothingWindowPlanTest : public ::testing::TestWithParam<PlanCase> {};

// Plans, reads what the plan leaves and checks that the window then holds
// exactly the requested rows.
TEST_P(SmoothingWindowPlanTest, LeavesOnlyTheMissingRowsToRead)
{
    const PlanCase& test = GetParam();
    SmoothingValueWindow window;
    window.Reset(test.capacity);
    if (test.heldFirst >= 0) {
        ASSERT_TRUE(window.AppendValues(test.heldFirst, Rows(test.heldFirst, test.heldLast)));
    }
    // PlanRange takes the range by reference and moves first up to the first missing row, so it
    // gets copies and the request in test stays intact for the checks at the end.
    int first = test.first;
    int last = test.last;
    // Starting from the opposite of the expected answer makes a plan that leaves evaluate
    // untouched fail.
    bool evaluate = !test.evaluate;
    ASSERT_TRUE(window.PlanRange(first, last, evaluate));
    EXPECT_EQ(evaluate, test.evaluate);
    if (evaluate) {
        // Only the start of the range may move: for PartlyHeld the request 12 to 18 comes back as
        // 15 to 18.
        EXPECT_EQ(first, test.readFirst);
        EXPECT_EQ(last, test.last);
        ASSERT_TRUE(window.AppendValues(first, Rows(first, last)));
    }
    // This also holds when nothing was read, so the plan itself must cut the window down:
    // NarrowedInside goes from 10..14 to 11..13 without an append.
    EXPECT_EQ(window.GetFirstRow(), test.first);
    EXPECT_EQ(HeldRows(window), Range(test.first, test.last));
}

// The same, reading the rows one at a time as the smooth transform does.
TEST_P(SmoothingWindowPlanTest, LeavesOnlyTheMissingRowsToAppendOneByOne)
{
    const PlanCase& test = GetParam();
    SmoothingValueWindow window;
    window.Reset(test.capacity);
    // Testing heldFirst in the condition keeps the empty case empty; with -1 for both ends the
    // loop would otherwise append row -1.
    for (int row = test.heldFirst; test.heldFirst >= 0 && row <= test.heldLast; ++row)
        ASSERT_TRUE(window.AppendValue(row, ZDataValue(row)));
    int first = test.first;
    int last = test.last;
    bool evaluate = !test.evaluate;
    ASSERT_TRUE(window.PlanRange(first, last, evaluate));
    EXPECT_EQ(evaluate, test.evaluate);
    int read = 0;
    for (int row = first; evaluate && row <= last; ++row, ++read)
        ASSERT_TRUE(window.AppendValue(row, ZDataValue(row)));
    // PartlyHeld reads 18 - 15 + 1 = 4 rows, ShiftedByOne a single one.
    EXPECT_EQ(read, evaluate ? test.last - test.readFirst + 1 : 0);
    EXPECT_EQ(window.GetFirstRow(), test.first);
    EXPECT_EQ(HeldRows(window), Range(test.first, test.last));
}

// A full window keeps its values for a shift by one row only: ShiftedByTwo reads 12 to 18 again
// although 12 to 16 were held. PartlyHeld asks for the same rows of a window with free places and
// keeps 12 to 14. The cases that expect no reading have 0 as readFirst, which is not looked at
// then.
INSTANTIATE_TEST_SUITE_P(
    Requests, SmoothingWindowPlanTest,
    ::testing::Values(PlanCase{"Empty", 7, -1, -1, 10, 16, true, 10},
                      PlanCase{"SameRows", 7, 10, 16, 10, 16, false, 0},
                      PlanCase{"ShiftedByOne", 7, 10, 16, 11, 17, true, 17},
                      PlanCase{"FarAway", 7, 10, 16, 30, 36, true, 30},
                      PlanCase{"ShiftedByTwo", 7, 10, 16, 12, 18, true, 12},
                      PlanCase{"GrowingAtTheEnd", 7, 10, 12, 10, 16, true, 13},
                      PlanCase{"PartlyHeld", 7, 10, 14, 12, 18, true, 15},
                      PlanCase{"NarrowedInside", 7, 10, 14, 11, 13, false, 0},
                      PlanCase{"HeldUpToTheEnd", 7, 10, 14, 11, 14, false, 0},
                      PlanCase{"SameRowsNotFull", 7, 10, 12, 10, 12, false, 0}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST(SmoothingValueWindow, RefusesRangesItCannotHold)
{
    SmoothingValueWindow window;
    window.Reset(5);
    // A range whose last row comes before its first is refused.
    int first = 3;
    int last = 2;
    bool evaluate = false;
    EXPECT_FALSE(window.PlanRange(first, last, evaluate));
    first = 0;
    // Rows 0 to 5 are six values, one more than the capacity.
    last = 5;
    EXPECT_FALSE(window.PlanRange(first, last, evaluate));
}

TEST(SmoothingValueWindow, AppendsOnlyFollowingBlocksAndDropsTheOldest)
{
    SmoothingValueWindow window;
    window.Reset(4);
    // Five values do not fit into four places. The refusal leaves the window empty, which is why
    // the next append may start at row 2.
    EXPECT_FALSE(window.AppendValues(0, Rows(0, 4)));
    ASSERT_TRUE(window.AppendValues(2, Rows(2, 4)));
    // Row 5 is missing between the held 2 to 4 and this block.
    EXPECT_FALSE(window.AppendValues(6, Rows(6, 6)));
    // Rows 2 to 6 would be five values, so row 2 is dropped.
    ASSERT_TRUE(window.AppendValues(5, Rows(5, 6)));
    EXPECT_EQ(window.GetFirstRow(), 3);
    EXPECT_EQ(HeldRows(window), Range(3, 6));

    // Reset empties the window as well as changing its capacity, so row 20 need not follow row 6.
    window.Reset(3);
    EXPECT_TRUE(window.GetValues().empty());
    EXPECT_EQ(window.GetCapacity(), 3);
    ASSERT_TRUE(window.AppendValues(20, Rows(20, 20)));
    EXPECT_EQ(window.GetFirstRow(), 20);
}

TEST(SmoothingValueWindow, AppendsOneFollowingValueAndDropsTheOldest)
{
    SmoothingValueWindow window;
    window.Reset(3);
    ASSERT_TRUE(window.AppendValue(7, ZDataValue(7)));
    EXPECT_EQ(window.GetFirstRow(), 7);
    // Neither a gap nor a repeated row is taken, and both refusals leave row 7 as the last one
    // held, so that row 8 follows.
    EXPECT_FALSE(window.AppendValue(9, ZDataValue(9)));
    EXPECT_FALSE(window.AppendValue(7, ZDataValue(7)));
    for (int row = 8; row <= 10; ++row)
        ASSERT_TRUE(window.AppendValue(row, ZDataValue(row)));
    EXPECT_EQ(window.GetFirstRow(), 8);
    EXPECT_EQ(HeldRows(window), Range(8, 10));

    // After a clear any row may start the window again.
    window.Clear();
    ASSERT_TRUE(window.AppendValue(2, ZDataValue(2)));
    EXPECT_EQ(window.GetFirstRow(), 2);

    // With no capacity even the first value is refused.
    window.Reset(0);
    EXPECT_FALSE(window.AppendValue(0, ZDataValue(0)));
    EXPECT_TRUE(window.GetValues().empty());
}

// Row after row far past the capacity: the held values stay in row order
// across every wrap of the ring, also while it grows with values wrapped.
TEST(SmoothingValueWindow, KeepsTheRowsInOrderAcrossTheWrapOfItsRing)
{
    for (const int capacity : {1, 3, 7, 8, 20}) {
        SmoothingValueWindow window;
        window.Reset(capacity);
        // Capacity 7 gives 38 rows, so the places are used up more than five times over.
        for (int row = 0; row < 5 * capacity + 3; ++row) {
            ASSERT_TRUE(window.AppendValue(row, ZDataValue(row)));
            // With capacity 7 the window at row 9 starts at row 3; the maximum covers the rows
            // before it is full.
            const int first = std::max(0, row - capacity + 1);
            ASSERT_EQ(window.GetFirstRow(), first) << capacity << " at row " << row;
            ASSERT_EQ(HeldRows(window), Range(first, row)) << capacity << " at row " << row;
        }
    }
    // Dropping the oldest before the ring has grown: it grows with its
    // first row anywhere in the ring.
    SmoothingValueWindow window;
    window.Reset(20);
    ASSERT_TRUE(window.AppendValues(0, Rows(0, 7)));
    // The plan drops rows 0 to 4, keeps 5 to 7 and leaves 8 to 14 to read.
    int first = 5;
    int last = 14;
    bool evaluate = false;
    ASSERT_TRUE(window.PlanRange(first, last, evaluate));
    ASSERT_TRUE(evaluate);
    EXPECT_EQ(first, 8);
    ASSERT_TRUE(window.AppendValues(first, Rows(first, last)));
    EXPECT_EQ(HeldRows(window), Range(5, 14));
    // A narrower range inside the held rows, after the wrap.
    first = 7;
    // Rows are dropped at both ends here, 5 and 6 as well as 10 to 14, so that row 10 is again the
    // next to append.
    last = 9;
    ASSERT_TRUE(window.PlanRange(first, last, evaluate));
    EXPECT_FALSE(evaluate);
    EXPECT_EQ(HeldRows(window), Range(7, 9));
    EXPECT_FALSE(window.AppendValues(10, Rows(10, 30))) << "longer than the capacity";
    // Exactly twenty values are accepted and push out rows 7 to 9.
    ASSERT_TRUE(window.AppendValues(10, Rows(10, 29)));
    EXPECT_EQ(HeldRows(window), Range(10, 29));
}

// Whether every held value can be smoothed follows each value in and out,
// through appends past the capacity, dropped rows and narrowed ranges.
TEST(SmoothingValueWindow, KnowsWhetherAllItsValuesAreSmoothable)
{
    SmoothingValueWindow window;
    window.Reset(3);
    ZDataValue imaginary(2.0);
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    // With three places, only the windows at row 0 and at row 7 (rows 5 to 7) are free of empty
    // and imaginary values.
    const QVector<ZDataValue> column{ZDataValue(0), ZDataValue(), ZDataValue(2), ZDataValue(3), imaginary,
                                     ZDataValue(5), ZDataValue(6), ZDataValue(7), ZDataValue(), ZDataValue()};
    for (int row = 0; row < column.size(); ++row) {
        ASSERT_TRUE(window.AppendValue(row, column[row]));
        const std::span<const ZDataValue> held = window.GetValues();
        // The window's own answer is compared with a fresh look at each held value, so a value
        // missed on its way in or out shows at that row.
        EXPECT_EQ(window.HoldsOnlySmoothable(), std::all_of(held.begin(), held.end(), IsSmoothable)) << row;
    }
    EXPECT_FALSE(window.HoldsOnlySmoothable());

    // The window still holds two empty values, rows 8 and 9; Reset must forget them along with the
    // rows.
    window.Reset(4);
    EXPECT_TRUE(window.HoldsOnlySmoothable());
    const QVector<ZDataValue> firstEmpty{ZDataValue(), ZDataValue(1), ZDataValue(2)};
    ASSERT_TRUE(window.AppendValues(0, firstEmpty));
    int first = 1;
    int last = 2;
    bool evaluate = true;
    ASSERT_TRUE(window.PlanRange(first, last, evaluate));
    EXPECT_FALSE(evaluate);
    EXPECT_TRUE(window.HoldsOnlySmoothable()) << "the empty row was dropped";
    ASSERT_TRUE(window.AppendValue(3, ZDataValue()));
    EXPECT_FALSE(window.HoldsOnlySmoothable());
    // Row 1 leaves at the front and the empty row 3 at the end.
    first = 2;
    last = 2;
    ASSERT_TRUE(window.PlanRange(first, last, evaluate));
    EXPECT_FALSE(evaluate);
    EXPECT_TRUE(window.HoldsOnlySmoothable()) << "the empty row was cut off the end";
    EXPECT_EQ(HeldRows(window), Range(2, 2));
}

}  // namespace

}  // namespace SmoothingValueWindowTests
