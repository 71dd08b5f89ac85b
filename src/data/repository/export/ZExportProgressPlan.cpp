#include "data/repository/export/ZExportProgressPlan.h"

ZExportProgressPlan ZExportProgressPlan::Make(qint64 totalValues, qint64 largestCount, bool hasListeners)
{
    ZExportProgressPlan plan;
    const bool large = totalValues >= kSmallestReported;
    qint64 count = largestCount / plan.step;
    if (count > kMostRowReports) {
        count = kMostRowReports;
        plan.step = largestCount / kMostRowReports;
    } else if (large && largestCount < kSmallestReported) {
        // Many short inputs: a report every half of the rows. The step is
        // kept at 1 or more before it divides, so one row cannot divide by 0.
        plan.step = qMax<qint64>(1, largestCount / 2);
        count = largestCount / plan.step;
    }
    plan.step = qMax<qint64>(1, plan.step);
    // One count per report at rows 0, step, 2 step ... and one for the end.
    plan.count = static_cast<int>(count) + (plan.step * count == largestCount ? 1 : 2);
    plan.reporting = large && hasListeners;
    return plan;
}

bool ZExportProgressPlan::ReportsRow(qint64 row) const
{
    return reporting && row % step == 0;
}
