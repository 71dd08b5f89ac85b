#include <gtest/gtest.h>

#include "data/repository/export/ZExportProgressPlan.h"

namespace ZExportProgressPlanTests {

namespace {

// How many rows of an export of largestCount rows get a report.
qint64 RowReports(const ZExportProgressPlan& plan, qint64 largestCount)
{
    qint64 reports = 0;
    for (qint64 row = 0; row < largestCount; ++row)
        reports += plan.ReportsRow(row) ? 1 : 0;
    return reports;
}

struct PlanCase {
    qint64 totalValues;
    qint64 largestCount;
    bool hasListeners;
    bool reporting;
    qint64 step;
    int count;
};

const PlanCase kPlans[] = {
    // Below 10,000 values in all, or nobody listening: no reports.
    {9999, 9999, true, false, 10000, 2},
    {0, 0, true, false, 10000, 1},
    {25000, 25000, false, false, 10000, 4},
    // From 10,000 values on: a report every 10,000 rows.
    {10000, 10000, true, true, 10000, 2},
    {25000, 25000, true, true, 10000, 4},
    {75000, 25000, true, true, 10000, 4},
    {1000000, 1000000, true, true, 10000, 101},
    // Never more than 100 row reports: the step grows instead.
    {1010000, 1010000, true, true, 10100, 101},
    {2000000, 2000000, true, true, 20000, 101},
    {6000000, 2000000, true, true, 20000, 101},
    {2000050, 2000050, true, true, 20000, 102},
    // Many short inputs: a report every half of the longest.
    {12000, 5000, true, true, 2500, 3},
    {12000, 5001, true, true, 2500, 4},
    {10000, 3, true, true, 1, 4},
    // One row in each of 10,000 inputs cannot make the step 0.
    {10000, 1, true, true, 1, 2},
};

TEST(ZExportProgressPlanTest, StepAndCountFollowTheSizeOfTheExport)
{
    for (const PlanCase& test : kPlans) {
        SCOPED_TRACE(testing::Message() << "T " << test.totalValues << " M " << test.largestCount
                                        << (test.hasListeners ? " listened" : " unheard"));
        const ZExportProgressPlan plan =
            ZExportProgressPlan::Make(test.totalValues, test.largestCount, test.hasListeners);
        EXPECT_EQ(plan.reporting, test.reporting);
        EXPECT_EQ(plan.step, test.step);
        EXPECT_EQ(plan.count, test.count);
    }
}

TEST(ZExportProgressPlanTest, TheAnnouncedCountIsTheRowReportsAndTheEnd)
{
    for (const PlanCase& test : kPlans) {
        if (!test.reporting)
            continue;
        SCOPED_TRACE(testing::Message() << "M " << test.largestCount);
        const ZExportProgressPlan plan = ZExportProgressPlan::Make(test.totalValues, test.largestCount, true);
        EXPECT_EQ(RowReports(plan, test.largestCount) + 1, plan.count);
        EXPECT_TRUE(plan.ReportsRow(0));
    }
    // The same holds between the rows of the table, large and small.
    for (qint64 largest = 1; largest < 3000000; largest = largest * 3 + 7) {
        SCOPED_TRACE(testing::Message() << "M " << largest);
        const ZExportProgressPlan plan = ZExportProgressPlan::Make(qMax<qint64>(largest, 10000), largest, true);
        EXPECT_EQ(RowReports(plan, largest) + 1, plan.count);
        EXPECT_LE(plan.count, ZExportProgressPlan::kMostRowReports + 2);
    }
}

TEST(ZExportProgressPlanTest, AnUnreportedPlanReportsNoRow)
{
    const ZExportProgressPlan plan = ZExportProgressPlan::Make(9999, 9999, true);
    EXPECT_EQ(RowReports(plan, 9999), 0);
}

}  // namespace

}  // namespace ZExportProgressPlanTests
