/*
 * Checks how a change in a formula's input turns into queued work: the change kind gives a work
 * kind, the formula's window gives the pieces of rows to evaluate, and long ranges are split into
 * several work orders. Row ranges include both ends, so an end below the start means no rows and
 * no work. The tests call the planning functions directly, without a calculated column or a
 * running thread.
 */
#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/CalculationWorkPlan.h"
#include "data/calculated/ZCalculationThread.h"

#include <gtest/gtest.h>

#include <string>

namespace CalculationWorkPlanTests {

namespace {

using CalculationTests::ScaleFormula;
using CalculationWorkPlan::Piece;

// The kind, start, end and rows go to PiecesFor, while width, wholeSeries and restarts set up the
// formula. Since rows is a count, the last row is rows - 1.
struct PlanCase {
    std::string name;
    int kind;
    int start;
    int end;
    unsigned rows;
    int width;
    bool wholeSeries;
    bool restarts;
    QVector<Piece> expected;
};

class WorkPlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(WorkPlanTable, QueuesThePiecesTheFormulaNeeds)
{
    const PlanCase& c = GetParam();
    ScaleFormula formula;
    formula.smoothingWidth = c.width;
    formula.wholeSeries = c.wholeSeries;
    formula.restarts = c.restarts;
    const QVector<Piece> pieces = CalculationWorkPlan::PiecesFor(formula, QUuid(), c.kind, c.start, c.end, c.rows);
    // Stops here on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(pieces.size(), c.expected.size());
    for (int i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].kind, c.expected[i].kind) << "piece " << i;
        EXPECT_EQ(pieces[i].start, c.expected[i].start) << "piece " << i;
        EXPECT_EQ(pieces[i].end, c.expected[i].end) << "piece " << i;
    }
}

// A width of 2 reaches two rows to either side: changed rows 10 to 12 of 30 add 8 to 9 before and
// 13 to 14 after. The added pieces have kind 3, the changed rows keep their own kind, and the
// pieces stay in row order. An append widens only backwards.
INSTANTIATE_TEST_SUITE_P(
    Changes, WorkPlanTable,
    ::testing::Values(
        PlanCase{"AppendWithoutWindow", 1, 10, 19, 30, -1, false, false, {{1, 10, 19}}},
        PlanCase{"AppendRecomputesTheWindowBefore", 1, 10, 19, 30, 2, false, false, {{3, 8, 9}, {1, 10, 19}}},
        PlanCase{"AppendAtRowZeroHasNothingBefore", 1, 0, 4, 5, 2, false, false, {{1, 0, 4}}},
        // The changed rows' last row is not evaluated twice.
        PlanCase{"ChangedRowsThenTheRowsAfterThem", 2, 0, 5, 8, 2, false, false, {{2, 0, 5}, {3, 6, 7}}},
        PlanCase{"ChangedInnerRowsWidenBothWays", 2, 10, 12, 30, 2, false, false,
                 {{3, 8, 9}, {2, 10, 12}, {3, 13, 14}}},
        PlanCase{"WideningIsCutAtTheLastRow", 2, 0, 5, 7, 2, false, false, {{2, 0, 5}, {3, 6, 6}}},
        PlanCase{"ChangedLastRowsWidenOnlyBefore", 2, 5, 7, 8, 2, false, false, {{3, 3, 4}, {2, 5, 7}}},
        PlanCase{"ChangedRowsWithoutWindow", 2, 3, 4, 8, -1, false, false, {{2, 3, 4}}},
        PlanCase{"RecomputeCoversTheWholeWindow", 3, 10, 12, 30, 2, false, false, {{3, 8, 14}}},
        PlanCase{"WholeSeriesStartsAtRowZero", 1, 10, 19, 30, -1, true, false, {{1, 0, 19}}},
        PlanCase{"RestartRowRecomputesToTheLastRow", 2, 10, 12, 30, -1, false, true, {{2, 0, 29}}},
        PlanCase{"DeletionIsNotWidened", 4, 5, 5, 30, 2, true, false, {{4, 5, 5}}},
        PlanCase{"CommitIsNotWidened", 7, 0, 9, 30, 2, false, false, {{7, 0, 9}}},
        PlanCase{"EmptyRangeAsksNothing", 1, 5, 4, 30, 2, false, false, {}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

TEST(WorkKind, FollowsTheBundleChangeKind)
{
    struct Case {
        int changeKind;
        int subKind;
        int expected;
    };
    // The sub-kind passes through under change kind 1; in the other cases the change kind alone
    // decides.
    const Case cases[] = {{8, 0, 1}, {1, 4, 4}, {1, 7, 7}, {1, 2, 2}, {2, 0, 3}, {3, 1, 0}, {4, 1, 0}, {0, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CalculationWorkPlan::WorkKindOf(c.changeKind, c.subKind), c.expected)
            << "change " << c.changeKind << " sub-kind " << c.subKind;
}

TEST(QueueWorkOrder, SplitsLongRangesIntoOrdersOfAtMostHalfAMillionRows)
{
    using Range = ZCalculationThread::QueuedRange;
    struct Case {
        unsigned start;
        unsigned end;
        QVector<Range> expected;
    };
    // Rows 0 to 499999 are exactly 500000 rows and fit one order. The split counts from the start
    // row, not from multiples of 500000, so a range from 7 has its first order end at 7 + 499999 =
    // 500006.
    const Case cases[] = {
        {0, 499999, {{3, 0, 499999, false}}},
        {0, 500000, {{3, 0, 499999, false}, {3, 500000, 500000, false}}},
        {7, 1200006, {{3, 7, 500006, false}, {3, 500007, 1000006, false}, {3, 1000007, 1200006, false}}},
        {9, 8, {}},
    };
    for (const Case& c : cases) {
        // Never started: the orders stay queued for inspection.
        ZCalculationThread thread(false, nullptr);
        CalculationWorkPlan::QueueWorkOrder(thread, 3, c.start, c.end, false, false);
        EXPECT_EQ(thread.GetQueuedRanges(), c.expected) << c.start << ".." << c.end;
    }
}

}  // namespace

}  // namespace CalculationWorkPlanTests
