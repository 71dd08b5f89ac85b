/*
 * Reduces one row of several runs to a single number, their mean or sample standard deviation.
 * GetDependencies names the source's data sets that serve as inputs; EvaluateRow walks the
 * bundle's inputs, gathers count, sum and sum of squares, and leaves the last step to Combine. The
 * other queries mostly give fixed answers.
 */
#include "data/calculated/ZCrossRunCalculationExpression.h"

#include "data/bundles/base/IDataBundle.h"
#include "data/calculated/ZCrossRunMeasurement.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/values/DataSourceTypes.h"

#include <cmath>
#include <limits>

// The data group is copied here, so a later change of the column's group does not reach this
// object. The run groups, in contrast, are read from the column at each GetDependencies call.
ZCrossRunCalculationExpression::ZCrossRunCalculationExpression(ZCrossRunMeasurement& column)
    : m_column(column), m_dataGroup(column.GetDataGroup())
{
}

bool ZCrossRunCalculationExpression::GetConstantValue(bool& valid, ZDataValue& value) const
{
    valid = false;
    value.Clear();
    return true;
}

bool ZCrossRunCalculationExpression::GetRangeForm(bool& withoutStep, bool& unbounded) const
{
    withoutStep = false;
    unbounded = false;
    return false;
}

bool ZCrossRunCalculationExpression::GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const
{
    return GetRangeForm(withoutStep, unbounded);
}

bool ZCrossRunCalculationExpression::GetSmoothingWidth(int& width) const
{
    width = -1;
    return false;
}

bool ZCrossRunCalculationExpression::GetWindowExtent(bool& wholeSeries, int& reach, int& halfWidth) const
{
    wholeSeries = false;
    reach = 0;
    halfWidth = 0;
    return false;
}

bool ZCrossRunCalculationExpression::GetAccumulationForm(bool& running, bool& sequence) const
{
    running = false;
    sequence = false;
    return true;
}

bool ZCrossRunCalculationExpression::GetRestartRow(const QUuid&, int, int& restart)
{
    restart = 0;
    return false;
}

bool ZCrossRunCalculationExpression::GetModelRange(bool& byStep, double& from, double& to, double& step,
                                                   int& count) const
{
    byStep = false;
    from = 0.0;
    to = 0.0;
    step = 0.0;
    count = 0;
    return false;
}

QUuid ZCrossRunCalculationExpression::GetTargetEUID() const
{
    return m_column.GetEUID();
}

void ZCrossRunCalculationExpression::GetDependencies(CalcInputList& out) const
{
    out.clear();
    const ZDataMeasurement* source = m_column.GetSourceMeasurement();
    if (source == nullptr)
        return;
    CalcInput input;
    input.sourceId = m_column.GetSourceId();
    input.unit = source->GetBaseUnit();
    if (m_column.GetRunGroups().isEmpty()) {
        out.push_back(input);
        return;
    }
    auto* lookup = const_cast<ZDataMeasurement*>(source);
    // One record serves the whole loop; only its data set id changes. A group without a data set
    // adds nothing, so the list can stay empty although groups are chosen.
    for (int group : m_column.GetRunGroups()) {
        ZData::IDataInfo* run = lookup->FindDataSetByGroupDirect(source->GetDataGroup(), group);
        if (run == nullptr)
            continue;
        input.dataSetId = run->GetDataSetID();
        out.push_back(input);
    }
}

double ZCrossRunCalculationExpression::Combine(int n, double s, double q) const
{
    if (m_dataGroup != ZCrossRunMeasurement::StandardDeviationGroup)
        return n > 0 ? s / n : 0.0;
    // For 2, 4 and 6, n = 3, s = 12 and q = 56: the spread is 56 - 48 = 8 and the result sqrt(8 /
    // 2) = 2. Rounding can push the spread of nearly equal values just below zero, which must not
    // reach sqrt.
    const double spread = q - s * s / n;
    return n >= 2 && spread >= 0.0 ? std::sqrt(spread / (n - 1)) : 0.0;
}

int ZCrossRunCalculationExpression::EvaluateRow(const QUuid&, int row, ZData::IAlignedRowSource* rows,
                                                const QVector<ZDataValue>*, bool, ZDataValue results[2],
                                                const std::atomic<bool>*)
{
    auto* bundle = dynamic_cast<ZData::IDataBundle*>(rows);
    int n = 0;
    double sum = 0.0;
    double squares = 0.0;
    // Rows that are no bundle count as having no inputs: the row still succeeds, with 0 as its
    // result.
    const int inputs = bundle != nullptr ? bundle->GetInputCount() : 0;
    for (int j = 0; j < inputs; ++j) {
        ZData::IDataRead* upstream = bundle->GetInputUpstream(j);
        ZData::IDataInfo* info = upstream != nullptr ? upstream->GetDataInfo() : nullptr;
        if (info != nullptr) {
            const int groupType = info->GetDataGroupType();
            // The results are data sets of the source itself, so its inputs may include them;
            // averaging them in would feed the column its own output.
            if (info->GetDataToken().GetDataSourceType() == ZDataSourceType::Time ||
                groupType == ZCrossRunMeasurement::MeanGroup ||
                groupType == ZCrossRunMeasurement::StandardDeviationGroup)
                continue;
        }
        ZDataValue value;
        // A run too short to reach the row has no value there: it is left
        // out rather than counted as 0.
        if (bundle->GetInputValue(j, row, value) != 0 || !value.IsPresent())
            continue;
        // A present value that is not a real number still counts, as NaN, and makes the row's mean
        // NaN.
        const double number =
            value.IsPresentReal() ? value.GetStoredValue() : std::numeric_limits<double>::quiet_NaN();
        sum += number;
        squares += number * number;
        ++n;
    }
    ZDataValue independent;
    if (bundle != nullptr && m_independentInput >= 0)
        bundle->GetInputValue(m_independentInput, row, independent);
    results[0] = independent;
    results[1] = ZDataValue(Combine(n, sum, squares));
    return EvaluationOk;
}
