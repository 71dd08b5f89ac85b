#include "data/calculator/evaluation/SmoothingValueWindow.h"

#include <gtest/gtest.h>

namespace {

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
    int first = test.first;
    int last = test.last;
    bool evaluate = !test.evaluate;
    ASSERT_TRUE(window.PlanRange(first, last, evaluate));
    EXPECT_EQ(evaluate, test.evaluate);
    if (evaluate) {
        EXPECT_EQ(first, test.readFirst);
        EXPECT_EQ(last, test.last);
        ASSERT_TRUE(window.AppendValues(first, Rows(first, last)));
    }
    EXPECT_EQ(window.GetFirstRow(), test.first);
    EXPECT_EQ(HeldRows(window), Range(test.first, test.last));
}

// The same, reading the rows one at a time as the smooth transform does.
TEST_P(SmoothingWindowPlanTest, LeavesOnlyTheMissingRowsToAppendOneByOne)
{
    const PlanCase& test = GetParam();
    SmoothingValueWindow window;
    window.Reset(test.capacity);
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
    EXPECT_EQ(read, evaluate ? test.last - test.readFirst + 1 : 0);
    EXPECT_EQ(window.GetFirstRow(), test.first);
    EXPECT_EQ(HeldRows(window), Range(test.first, test.last));
}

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
    int first = 3;
    int last = 2;
    bool evaluate = false;
    EXPECT_FALSE(window.PlanRange(first, last, evaluate));
    first = 0;
    last = 5;
    EXPECT_FALSE(window.PlanRange(first, last, evaluate));
}

TEST(SmoothingValueWindow, AppendsOnlyFollowingBlocksAndDropsTheOldest)
{
    SmoothingValueWindow window;
    window.Reset(4);
    EXPECT_FALSE(window.AppendValues(0, Rows(0, 4)));
    ASSERT_TRUE(window.AppendValues(2, Rows(2, 4)));
    EXPECT_FALSE(window.AppendValues(6, Rows(6, 6)));
    ASSERT_TRUE(window.AppendValues(5, Rows(5, 6)));
    EXPECT_EQ(window.GetFirstRow(), 3);
    EXPECT_EQ(HeldRows(window), Range(3, 6));

    window.Reset(3);
    EXPECT_TRUE(window.GetValues().isEmpty());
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

    window.Reset(0);
    EXPECT_FALSE(window.AppendValue(0, ZDataValue(0)));
    EXPECT_TRUE(window.GetValues().isEmpty());
}

}  // namespace
