/*
 * Checks the pair of columns that hold the mean and the standard deviation over several runs of
 * one source column. Most tests make a column by hand, give it a list of runs with SetRunGroups
 * and look at its dependencies, its expression or the values it yields row by row. Compute
 * evaluates the expression directly over a bundle built from the dependencies. The last two tests
 * leave the work to the program's own parts: the column's calculation, which writes into the
 * source's cross-run data sets, and the repository, which makes the pair and keeps it up to date.
 */
#include "data/bundles/base/BundleTestSupport.h"
#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/ZCrossRunCalculationExpression.h"
#include "data/calculated/ZCrossRunMeasurement.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/DataSourceTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace ZCrossRunMeasurementTests {

namespace {

// The data group of the source and of each run added to it; the runs differ in their number, which
// is what the run lists name.
constexpr int RunGroup = 1;
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A source column with runs of given values, registered with the
// repository, and the cross-run pair over it, wired by hand to the source's
// cross-run data sets.
class CrossRunColumns : public ::testing::Test {
protected:
    // The source is handed to the repository and not deleted by the tests. It has to be registered
    // before a column is made, since a column is given just the source's id.
    void SetUp() override
    {
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        source = new ZCalculationMeasurement(QUuid::createUuid());
        source->SetLongName(QStringLiteral("Temperature"));
        source->SetDataGroup(RunGroup);
        repository->AddDataSource(source);
    }

    void TearDown() override { ZDataRepository::Destroy(); }

    // A run of the source with these values at rows 0, 1, ...
    QUuid AddRun(int number, const std::vector<double>& values)
    {
        // The run starts with empty storages and is filled point by point, so runs may differ in
        // length. The id is filled in by the source and is what the dependencies are compared
        // with.
        QUuid id;
        source->CreateDataSetWithStorages(id, RunGroup, number, QUuid::createUuid(),
                                          QStringLiteral("Run %1").arg(number), 1, false,
                                          TestSupport::NumberStorage({}), TestSupport::NumberStorage({}), QString());
        ZDataSet* run = source->GetDataSetByID(id);
        for (std::size_t i = 0; i < values.size(); ++i)
            run->AppendPoint(ZDataValue(double(i)), ZDataValue(values[i]), true);
        return id;
    }

    std::unique_ptr<ZCrossRunMeasurement> MakeColumn(int group)
    {
        // The column belongs to the test and is not added to the repository, so it goes away
        // before TearDown destroys the source.
        return std::make_unique<ZCrossRunMeasurement>(QUuid::createUuid(), source->GetEUID(), group);
    }

    // The column's rows over a bundle of its runs aligned by row; extra
    // inputs join the bundle after the runs.
    std::vector<double> Compute(ZCrossRunMeasurement& column, unsigned rows, const QList<QUuid>& extraInputs = {})
    {
        // The source's cross-run data sets must exist before the plan is asked for, since the plan
        // names one of them as target.
        source->EnsureSpecialDataSets();
        QUuid target;
        int groupType = 0;
        int groupNumber = 0;
        EXPECT_TRUE(column.PlanCrossRunDataSet(target, groupType, groupNumber));
        EXPECT_EQ(groupType, column.GetDataGroup());
        auto bundle = std::make_unique<BundleTests::TestBundle>(&column);
        // The bundle takes its inputs in the order of the dependencies, so the column needs its
        // run list before Compute is called.
        for (const CalcInput& input : column.GetDependencies())
            bundle->AddInput(ZDataToken(input.sourceId, input.dataSetId, source->GetDataSourceType(), -1));
        for (const QUuid& extra : extraInputs)
            bundle->AddInput(ZDataToken(source->GetEUID(), extra, source->GetDataSourceType(), -1));
        bundle->UpdateData(-1, false);
        auto* expression = column.GetExpression();
        EXPECT_NE(expression, nullptr);
        std::vector<double> values;
        // Without an expression the loop does not run and the list stays empty, so callers check
        // the size before they index it. An answer of 0 means the row has a value, and results[1]
        // is the dependent one.
        for (unsigned row = 0; expression != nullptr && row < rows; ++row) {
            ZDataValue results[2];
            EXPECT_EQ(expression->EvaluateRow(target, int(row), bundle.get(), nullptr, false, results), 0);
            values.push_back(results[1].GetStoredValue());
        }
        return values;
    }

    TestSupport::StagingFolder staging;
    ZDataRepository* repository = nullptr;
    ZCalculationMeasurement* source = nullptr;
};

TEST_F(CrossRunColumns, AreHiddenNeverSavedAndTakeTheSourcesUnit)
{
    // The unit is set on the source alone, so a column that reports 257 must have taken it from
    // there.
    source->SetDefaultUnit(257);
    for (int group : {ZCrossRunMeasurement::MeanGroup, ZCrossRunMeasurement::StandardDeviationGroup}) {
        auto column = MakeColumn(group);
        EXPECT_EQ(column->GetDataSourceType(), ZDataSourceType::CrossRunCalculation);
        EXPECT_TRUE(column->IsHidden());
        EXPECT_FALSE(column->IsPersistent());
        EXPECT_EQ(column->GetDataGroup(), group);
        EXPECT_EQ(column->ComputesMean(), group == ZCrossRunMeasurement::MeanGroup);
        EXPECT_EQ(column->GetDefaultUnit(), 257);
    }
}

TEST_F(CrossRunColumns, MeanAndDeviationRowByRow)
{
    // Run 2 is not in the list, and its hundreds would stand out in any result that included it.
    // Run 3 has a NaN at row 2 and no row 3, which separates an undefined value from a missing
    // one.
    AddRun(1, {1.0, 5.0, 2.0, 4.0});
    AddRun(2, {100.0, 100.0, 100.0, 100.0});
    AddRun(3, {3.0, 7.0, NaN});
    auto mean = MakeColumn(ZCrossRunMeasurement::MeanGroup);
    auto deviation = MakeColumn(ZCrossRunMeasurement::StandardDeviationGroup);
    mean->SetRunGroups({1, 3});
    deviation->SetRunGroups({1, 3});
    const std::vector<double> means = Compute(*mean, 4);
    const std::vector<double> deviations = Compute(*deviation, 4);
    ASSERT_EQ(means.size(), 4u);
    ASSERT_EQ(deviations.size(), 4u);

    struct Row {
        double mean;
        double deviation;
        const char* why;
    };
    // The deviation comes from the sum s, the sum of squares q and the count n. For row 0, s = 4,
    // q = 10 and n = 2, so q - s*s/n = 10 - 8 = 2; divided by n - 1 = 1 that leaves 2, and the
    // root is sqrt(2). Row 1 gives 74 - 72 = 2 likewise. In row 3 a single value of 4 gives 16 -
    // 16 = 0.
    const Row expected[] = {
        {2.0, std::sqrt(2.0), "values 1 and 3"},
        {6.0, std::sqrt(2.0), "values 5 and 7"},
        {NaN, NaN, "an undefined value makes the row NaN"},
        {4.0, 0.0, "run 3 is too short: only run 1 counts"},
    };
    for (std::size_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(expected[row].why);
        // NaN does not equal itself, so this row needs its own check. The mean carries the NaN on,
        // while the deviation falls back to 0.
        if (std::isnan(expected[row].mean)) {
            EXPECT_TRUE(std::isnan(means[row]));
            EXPECT_EQ(deviations[row], 0.0) << "q - s*s/n is NaN, not >= 0";
            continue;
        }
        EXPECT_DOUBLE_EQ(means[row], expected[row].mean);
        EXPECT_DOUBLE_EQ(deviations[row], expected[row].deviation);
    }
}

TEST_F(CrossRunColumns, TheCrossRunDataSetsThemselvesNeverEnterTheMean)
{
    // The deviation set gets a value of 50 and joins the bundle next to run 1. Counted in, it
    // would make the mean (4 + 50) / 2 = 27 instead of 4.
    AddRun(1, {4.0});
    source->EnsureSpecialDataSets();
    ZData::IDataInfo* deviationSet = source->FindDataSetByGroupDirect(
        ZCrossRunMeasurement::StandardDeviationGroup, ZCrossRunMeasurement::StandardDeviationGroupNumber);
    ASSERT_NE(deviationSet, nullptr);
    source->GetDataSetByID(deviationSet->GetDataSetID())->AppendPoint(ZDataValue(0.0), ZDataValue(50.0), true);
    auto mean = MakeColumn(ZCrossRunMeasurement::MeanGroup);
    mean->SetRunGroups({1});
    const std::vector<double> means = Compute(*mean, 1, {deviationSet->GetDataSetID()});
    ASSERT_EQ(means.size(), 1u);
    EXPECT_DOUBLE_EQ(means[0], 4.0);
}

TEST_F(CrossRunColumns, DependOnTheRunsInTheirOrderOrOnTheWholeSource)
{
    const QUuid one = AddRun(1, {1.0});
    const QUuid three = AddRun(3, {3.0});
    auto column = MakeColumn(ZCrossRunMeasurement::MeanGroup);
    // An empty list does not mean no dependencies: the column then depends on the source as a
    // whole, shown by a null data set id.
    column->SetRunGroups({});
    ASSERT_EQ(column->GetDependencies().size(), 1u);
    EXPECT_EQ(column->GetDependencies()[0].sourceId, source->GetEUID());
    EXPECT_TRUE(column->GetDependencies()[0].dataSetId.isNull());

    // The dependencies keep the order of the list, not the order in which the runs were made. Run
    // 2 stays in the list but adds no dependency, so the count is 2 and not 3.
    column->SetRunGroups({3, 2, 1});
    ASSERT_EQ(column->GetDependencies().size(), 2u) << "run 2 has no data set";
    EXPECT_EQ(column->GetDependencies()[0].dataSetId, three);
    EXPECT_EQ(column->GetDependencies()[1].dataSetId, one);
}

TEST_F(CrossRunColumns, IncludingAndExcludingKeepTheExpressionUntilItIsSetAgain)
{
    auto column = MakeColumn(ZCrossRunMeasurement::MeanGroup);
    column->SetRunGroups({1});
    const auto* first = column->GetExpression();
    // Including run 3 twice must add it once. Together with the exclusion of run 1 this turns {1}
    // into {3}, all on the same expression object.
    column->SetRunGroupIncluded(3, true);
    column->SetRunGroupIncluded(3, true);
    column->SetRunGroupIncluded(1, false);
    EXPECT_EQ(column->GetRunGroups(), (QVector<int>{3}));
    EXPECT_EQ(column->GetExpression(), first);
    // The list does not change here, so a shortcut for equal lists in SetRunGroups would fail this
    // test.
    column->SetRunGroups(column->GetRunGroups());
    EXPECT_NE(column->GetExpression(), first) << "setting the same list again still attaches a new expression";
}

TEST_F(CrossRunColumns, TheExpressionAnswersAndSetsItsOutputs)
{
    auto column = MakeColumn(ZCrossRunMeasurement::StandardDeviationGroup);
    ZCrossRunCalculationExpression expression(*column);
    // The outputs start with the opposite of what is expected, here and for the two flags below,
    // so an expression that returned true without setting them would be caught.
    bool valid = true;
    ZDataValue value(3.0);
    EXPECT_TRUE(expression.GetConstantValue(valid, value));
    EXPECT_FALSE(valid);
    EXPECT_FALSE(value.IsPresent());
    bool running = true;
    bool sequence = true;
    EXPECT_TRUE(expression.GetAccumulationForm(running, sequence));
    EXPECT_FALSE(running);
    EXPECT_FALSE(sequence);
    EXPECT_TRUE(expression.ReferencesSensorData());
    EXPECT_FALSE(expression.UsesTM());
    EXPECT_EQ(expression.GetTargetEUID(), column->GetEUID());
    EXPECT_EQ(expression.GetIndependentVariableType(), ZCrossRunMeasurement::StandardDeviationGroup);
    ZDataValue result;
    // Evaluating at a value answers 3, unlike the 0 that Compute gets when it evaluates by row.
    EXPECT_EQ(expression.EvaluateAt(ZDataValue(1.0), result), 3);
    // The last argument is the one that comes back as the independent input.
    expression.AddIndependentDependency(0, QUuid(), 4);
    EXPECT_EQ(expression.GetIndependentInput(), 4);
}

// Attaching the runs builds the column's own calculation: its plan is the
// source's cross-run data set, and its thread writes the rows there.
TEST_F(CrossRunColumns, TheirOwnCalculationWritesTheRowsIntoTheSourcesCrossRunDataSet)
{
    AddRun(1, {1.0, 5.0});
    AddRun(2, {100.0, 100.0});
    AddRun(3, {3.0, 7.0});
    // Needed before the lookups in the loop, which find the targets by group and number.
    source->EnsureSpecialDataSets();
    // Runs 1 and 3 give the means (1 + 3) / 2 = 2 and (5 + 7) / 2 = 6. Both pairs lie 2 apart, so
    // both deviations are sqrt(2). Run 2 is left out again.
    const struct {
        int group;
        int number;
        double rows[2];
    } cases[] = {
        {ZCrossRunMeasurement::MeanGroup, ZCrossRunMeasurement::MeanGroupNumber, {2.0, 6.0}},
        {ZCrossRunMeasurement::StandardDeviationGroup, ZCrossRunMeasurement::StandardDeviationGroupNumber,
         {std::sqrt(2.0), std::sqrt(2.0)}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.group);
        ZData::IDataInfo* info = source->FindDataSetByGroupDirect(entry.group, entry.number);
        ASSERT_NE(info, nullptr);
        ZDataSet* target = source->GetDataSetByID(info->GetDataSetID());
        ASSERT_NE(target, nullptr);
        auto column = MakeColumn(entry.group);
        // Setting the runs is all it takes: the column plans its target and starts the calculation
        // itself. The column must live until the rows have arrived, which is why the wait comes
        // before the end of the loop body.
        column->SetRunGroups({1, 3});
        ASSERT_EQ(column->GetInputState().plannedDataSets.size(), 1);
        EXPECT_EQ(column->GetInputState().plannedDataSets[0].id, target->GetDataSetID());
        // Both conditions are needed. An idle target may not have been written yet, so its two
        // rows have to be there as well.
        EXPECT_TRUE(CalculationTests::WaitFor(
            [&] { return !target->IsCalculationBusy() && target->GetSampleCount() == 2; }))
            << target->GetSampleCount() << " rows";
        for (unsigned row = 0; row < 2; ++row) {
            ZDataValue value;
            ASSERT_EQ(target->GetDependentValue(row, value), ZDataResultCode::NoError);
            EXPECT_DOUBLE_EQ(value.GetStoredValue(), entry.rows[row]) << "row " << row;
        }
    }
}

TEST_F(CrossRunColumns, TheRepositoryMakesThePairAndRebuildsItWhenARunGoesIn)
{
    AddRun(1, {1.0});
    AddRun(2, {2.0});
    // The columns are not made by the test this time. Setting the groups on the source makes the
    // repository hold the pair, which is then picked out of its data sources by type.
    source->SetCrossRunGroups({1});
    ASSERT_TRUE(repository->HasCrossRunMeasurement(source->GetEUID()));
    QList<ZCrossRunMeasurement*> pair;
    for (ZDataSource* each : repository->GetDataSources()) {
        if (auto* crossRun = dynamic_cast<ZCrossRunMeasurement*>(each))
            pair.append(crossRun);
    }
    ASSERT_EQ(pair.size(), 2);
    // Kept as plain addresses, because they are compared and not used to reach the old
    // expressions.
    QList<const void*> before;
    for (ZCrossRunMeasurement* column : pair) {
        EXPECT_EQ(column->GetRunGroups(), (QVector<int>{1}));
        EXPECT_EQ(column->GetSourceId(), source->GetEUID());
        before.append(column->GetExpression());
    }
    // Adding run 2 through the source must reach both columns. The same column objects stay in
    // use, but each gets a new expression, which SetRunGroupIncluded alone would not give them.
    source->UpdateCrossRunOptions(2, true);
    for (int i = 0; i < pair.size(); ++i) {
        EXPECT_EQ(pair[i]->GetRunGroups(), (QVector<int>{1, 2}));
        EXPECT_NE(pair[i]->GetExpression(), before[i]) << "the pair follows the change";
        ASSERT_EQ(pair[i]->GetDependencies().size(), 2u);
    }
}

}  // namespace

}  // namespace ZCrossRunMeasurementTests
