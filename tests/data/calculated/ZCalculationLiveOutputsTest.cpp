/*
 * Checks when a calculated column makes, recomputes, re-pairs and drops its output data sets as
 * its inputs change. The usual path is to add input columns to the repository, fill them with
 * groups, attach the formula to the column, and look up an output by the id of the run or range it
 * follows. Some calculations write their rows on a worker, so tests that read values poll with
 * WaitFor until the rows are there and the worker is no longer busy. The formula is shared with
 * that worker, so its factor is changed only once the worker has ended. With the factor left alone
 * an input value comes out doubled, which explains expected numbers such as 6.0 for an input of
 * 3.0.
 */
#include "data/calculated/CalculationInputsFixture.h"
#include "data/calculated/CalculationInputsSupport.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZCalculationThread.h"
#include "data/calculated/ZModelRangeMeasurement.h"
#include "data/calculator/expressions/NeutralCalculationExpression.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/parameters/ParameterColumnFixture.h"
#include "data/repository/BundleTimeSyncs.h"
#include "data/values/DataSourceTypes.h"

#include <gtest/gtest.h>

namespace ZCalculationLiveOutputsTests {

namespace {

using CalculationTests::CalculationInputs;
using CalculationTests::FakeSourceProvider;
using CalculationTests::Group;
using CalculationTests::InputColumn;
using CalculationTests::WaitFor;

constexpr int Sensor = ZDataSourceType::SensorMeasurement;
constexpr int UserEntered = ZDataSourceType::UserEnteredData;

// Reports no failure of its own, so the tests wait for the rows to exist before they rely on the
// number it returns.
double ValueAt(ZDataSet& dataSet, unsigned row)
{
    ZDataValue value;
    dataSet.GetDependentValue(row, value);
    return value.GetStoredValue();
}

// ---- Storages of live outputs ----

struct LiveCase {
    // Becomes the last part of the test's name, so it has to be unique within the table and made
    // of letters and digits.
    const char* name;
    // Copied to the input column, as is the period; the two flags below go to the formula instead.
    bool live;
    bool readsSensors;
    bool accumulates;
    // Zero stands for an input without a usable period, even when it is live.
    double period;
    // The output's times are an interval storage of the period.
    bool intervalTimes;
};

// The first case meets every condition for interval times. Each later case changes exactly one of
// them, so a failure points at the condition that is no longer honoured. A new condition needs a
// field in LiveCase and one more row here.
const LiveCase LiveCases[] = {
    {"ALiveSensorGivesTimesSpacedByItsPeriod", true, true, false, 0.5, true},
    {"ASensorThatIsNotLiveGivesStoredTimes", false, true, false, 0.5, false},
    {"AFormulaThatReadsNoSensorDataGivesStoredTimes", true, false, false, 0.5, false},
    {"AnAccumulatingFormulaGivesStoredTimes", true, true, true, 0.5, false},
    {"APeriodOfZeroGivesStoredTimes", true, true, false, 0.0, false},
};

// The fixture already is a gtest test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LiveOutputs : public CalculationInputs, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveOutputs, TheOutputsTimesFollowTheTimeSynchronisationOfItsBundle)
{
    const LiveCase& c = GetParam();
    InputColumn* sensor = AddInput(Sensor, true);
    // The input and the formula are set up completely before Attach, so the first calculation
    // already sees them. A later change would need a Rebuild to be taken up.
    sensor->live = c.live;
    sensor->samplePeriod = c.period;
    formula.readsSensors = c.readsSensors;
    formula.accumulates = c.accumulates;
    const QUuid run = sensor->AddGroup(1, 1, {1.0, 2.0});
    Attach();

    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    // Starts at a value no case uses as a period, so an interval that was never filled in cannot
    // pass for a real one.
    double interval = -1.0;
    EXPECT_EQ(column->GetUsableSamplePeriod(run, interval), c.intervalTimes);
    EXPECT_EQ(output->HasUniformIndependentInterval(), c.intervalTimes);
    if (c.intervalTimes) {
        EXPECT_DOUBLE_EQ(interval, c.period);
        EXPECT_DOUBLE_EQ(output->GetIndependentInterval(), c.period);
    }
    // The calculation keeps the sample period whenever its bundle is synchronised.
    const bool synchronised = c.live && c.period > 0.0;
    // This differs from the usable period in two cases. With a live input at 0.5, the formula that
    // reads no sensor data and the accumulating one both give 0.5 here, although
    // GetUsableSamplePeriod returned false and the times are stored. An input that is not live, or
    // a period of zero, gives 0.0.
    EXPECT_DOUBLE_EQ(column->GetDataSetSampleRate(run), synchronised ? c.period : 0.0);
    EXPECT_FALSE(column->GetUsableSamplePeriod(QUuid::createUuid(), interval)) << "no calculation";
}

// The lambda replaces gtest's numeric suffix with the name from the table.
INSTANTIATE_TEST_SUITE_P(Cases, LiveOutputs, ::testing::ValuesIn(LiveCases),
                         [](const ::testing::TestParamInfo<LiveCase>& info) { return info.param.name; });

// Follows one output through stored times, interval times and stored times again. Its pointer must
// stay valid throughout, because whoever holds the data set is not told to fetch another.
TEST_F(CalculationInputs, AKeptOutputChangesItsTimeStorageOnlyWhenTheLiveIntervalNoLongerFits)
{
    InputColumn* sensor = AddInput(Sensor, true);
    formula.readsSensors = true;
    const QUuid run = sensor->AddGroup(1, 1, {1.0});
    Attach();
    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    ASSERT_FALSE(output->HasUniformIndependentInterval());

    // These are plain assignments; the Rebuild after them makes the column look at the input
    // again.
    sensor->live = true;
    sensor->samplePeriod = 0.25;
    column->Rebuild(false);
    ASSERT_EQ(column->GetDataSetByID(run), output) << "the same data set, recomputed";
    EXPECT_TRUE(output->HasUniformIndependentInterval());
    EXPECT_DOUBLE_EQ(output->GetIndependentInterval(), 0.25);

    // The period stays at 0.25, so the live flag alone has to bring the stored times back.
    sensor->live = false;
    column->Rebuild(false);
    EXPECT_FALSE(output->HasUniformIndependentInterval());
}

TEST_F(CalculationInputs, ReleasingACalculationDropsTheTimeSynchronisationOfItsBundle)
{
    InputColumn* sensor = AddInput(Sensor, true);
    sensor->live = true;
    sensor->samplePeriod = 0.5;
    formula.readsSensors = true;
    const QUuid run = sensor->AddGroup(1, 1, {1.0});
    Attach();
    // The pointer is used again after the calculation is released, which works because the bundle
    // is not deleted at once.
    ZData::IDataBundle* bundle = column->GetDataSetBundle(run);
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(BundleTimeSyncs::Find(bundle), nullptr);

    // Kept: a later change of the input does not move a running bundle.
    sensor->samplePeriod = 2.0;
    // The input now says 2.0 while the bundle still answers 0.5: the interval is fixed when the
    // bundle is first synchronised, not read from the input on each call.
    EXPECT_DOUBLE_EQ(BundleTimeSyncs::Find(bundle)->interval, 0.5);

    // The repository deletes the handed-back bundle later; asked again
    // before that, it is synchronised anew.
    column->RemoveDataSetCalculation(run);
    // Find does more than look up: with the old entry dropped it makes a new one from the input's
    // present period. An answer of 0.5 here would mean that the release had left the old entry
    // behind.
    const BundleTimeSync* fresh = BundleTimeSyncs::Find(bundle);
    ASSERT_NE(fresh, nullptr);
    EXPECT_DOUBLE_EQ(fresh->interval, 2.0);
    // The Find above made an entry after the calculation had already been released, so the test
    // takes it out itself.
    BundleTimeSyncs::Remove(bundle);
}

// ---- Restarts with refill ----

TEST_F(CalculationInputs, ARestartWithRefillBeginsARefillAndComputesEveryRowAgain)
{
    InputColumn* input = AddInput(Sensor, true);
    input->independentType = 2;
    const QUuid run = input->AddGroup(1, 1, {1.0, 2.0, 3.0});
    Attach();
    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    // Both conditions matter: all three rows can be present while the worker is still finishing,
    // and the next steps need it to have ended.
    ASSERT_TRUE(WaitFor([&] { return output->GetSampleCount() == 3 && !output->IsCalculationBusy(); }));
    // Read only after the first calculation has ended, so that later differences come from the
    // restarts alone.
    const quint64 fills = output->GetFillCount();

    column->RestartDataSetCalculation(run, false);
    EXPECT_EQ(output->GetFillCount(), fills) << "no refill without the flag";
    // Lets the first restart finish, so that the second one does not meet a running worker.
    ASSERT_TRUE(WaitFor([&] { return output->GetSampleCount() == 3 && !output->IsCalculationBusy(); }));

    column->RestartDataSetCalculation(run, true);
    // Checked without waiting, so the refill must be counted within the restart call itself and
    // not later by the worker.
    EXPECT_EQ(output->GetFillCount(), fills + 1);
    ASSERT_TRUE(WaitFor([&] { return output->GetSampleCount() == 3 && !output->IsCalculationBusy(); }));
    // The third input value is 3.0, doubled to 6.0.
    EXPECT_DOUBLE_EQ(ValueAt(*output, 2), 6.0);
}

TEST_F(CalculationInputs, FrameReadersSeeTheRecomputedFrameOnceItsLastOrderIsWritten)
{
    InputColumn* input = AddInput(Sensor, true);
    input->independentType = 2;
    const QUuid run = input->AddGroup(1, 1, {1.0, 2.0, 3.0});
    Attach();
    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(WaitFor([&] { return output->GetSampleCount() == 3 && !output->IsCalculationBusy(); }));
    // Gives an empty list when no completed frame can be read. That never equals the three
    // expected numbers, so the polling below simply goes on.
    const auto completedFrame = [output] {
        QVector<ZDataValue> values;
        std::vector<double> numbers;
        unsigned count = 3;
        if (output->GetCompletedDependentValues(0, count, values) == ZDataResultCode::NoError)
            for (const ZDataValue& value : values)
                numbers.push_back(value.ToDouble());
        return numbers;
    };

    // Each pass uses a new factor, so the frame left by the pass before cannot satisfy the wait.
    // In the second pass the old frame holds 10, 20, 30 and the expected one 100, 200, 300.
    for (const double scale : {10.0, 100.0}) {
        // The worker has ended: nothing reads the scale meanwhile.
        formula.scale = scale;
        column->RestartDataSetCalculation(run, true);
        // The frame can match before the worker is done, so the busy check is needed as well: the
        // next pass writes the formula's factor and must not do so under a running worker.
        ASSERT_TRUE(WaitFor([&] {
            return completedFrame() == std::vector<double>{scale, 2 * scale, 3 * scale} &&
                   !output->IsCalculationBusy();
        })) << scale;
        EXPECT_DOUBLE_EQ(ValueAt(*output, 2), 3 * scale) << "live readers read the same frame";
    }
}

TEST_F(CalculationInputs, AChangedConstantRecomputesEveryRowOfItsDataSet)
{
    InputColumn* sensor = AddInput(Sensor, true);
    sensor->independentType = 2;
    // A run's constant: one value for the run, its change told as a
    // singleton value change.
    InputColumn* constant = AddInput(ZDataSourceType::RunDataParameter, true);
    constant->dependsOnParameters = true;
    const QUuid run = sensor->AddGroup(1, 1, {1.0, 2.0, 3.0});
    // Added under the sensor's run id, so that the constant belongs to the same run as the three
    // rows.
    constant->AddGroup(1, 1, {2.0}, run);
    Attach();
    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(WaitFor([&] { return output->GetSampleCount() == 3 && !output->IsCalculationBusy(); }));
    ASSERT_DOUBLE_EQ(ValueAt(*output, 2), 6.0);

    // The formula's factor stands for the constant it reads; the worker has
    // ended, so nothing reads it meanwhile.
    formula.scale = 5.0;
    // Names the run whose value changed. The column has to find the output of that run and compute
    // all of it, since a constant affects every row and not just the last.
    ZData::ZDataSetSingletonValueChangedEventArgs changed(run, 1, 1);
    constant->ZDataSetSingletonValueChanged.Raise(*constant, changed);
    // The row count alone proves nothing, as three rows were there before. The values must move
    // from 2, 4, 6 to 5, 10, 15, which is each input times the new factor.
    ASSERT_TRUE(WaitFor([&] {
        return output->GetSampleCount() == 3 && !output->IsCalculationBusy() && ValueAt(*output, 0) == 5.0 &&
               ValueAt(*output, 1) == 10.0 && ValueAt(*output, 2) == 15.0;
    })) << ValueAt(*output, 0) << " " << ValueAt(*output, 1) << " " << ValueAt(*output, 2);
}

TEST_F(CalculationInputs, OnlyAPreStartRecordingTakesTheStateTheRepositoryTells)
{
    InputColumn* sensor = AddInput(Sensor, true);
    sensor->independentType = 2;
    Attach();
    const QUuid run = sensor->AddGroup(1, 1, {1.0, 2.0});
    // The fourth argument is the state. Four is the one from which UpdateRecordingState is
    // accepted.
    column->SetRecordingState(run, 1, 1, 4, 0.0, false, 1e300, true);
    ASSERT_EQ(column->GetRecordingState(), 4);
    ASSERT_NE(column->GetDataSetByID(run), nullptr) << "recording live";
    column->UpdateRecordingState(1);
    EXPECT_EQ(column->GetRecordingState(), 1);
    // The state is 1 by now, so this update finds no pre-start and is dropped.
    column->UpdateRecordingState(0);
    EXPECT_EQ(column->GetRecordingState(), 1) << "a recording that is no pre-start keeps its state";
}

// ---- Deferred create-and-compute requests ----

TEST_F(CalculationInputs, ARecordingBegunWhileEventsAreDeferredMakesItsOutputOnceWhenTheyAreFlushed)
{
    InputColumn* sensor = AddInput(Sensor, true);
    sensor->independentType = 2;
    Attach();
    // Both groups are there before events are deferred, yet no output is expected for them: here
    // it is SetRecordingState that asks for one.
    const QUuid run = sensor->AddGroup(1, 1, {1.0, 2.0});
    const QUuid other = sensor->AddGroup(1, 2, {5.0});

    column->BeginDeferredEvents();
    column->SetRecordingState(run, 1, 1, 1, 0.0, false, 1e300, true);
    // The same request again on purpose. Three requests for two runs must leave two outputs after
    // the flush, which the count below checks.
    column->SetRecordingState(run, 1, 1, 1, 0.0, false, 1e300, true);
    column->SetRecordingState(other, 1, 2, 1, 0.0, false, 1e300, true);
    EXPECT_EQ(column->GetDataSetByID(run), nullptr) << "held back";
    EXPECT_EQ(column->GetDataSetByID(other), nullptr) << "held back";

    column->FlushDeferredEvents();
    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(column->GetDataSetByID(other), nullptr);
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 2);
    ASSERT_TRUE(WaitFor([&] { return output->GetSampleCount() == 2 && !output->IsCalculationBusy(); }));
    // The second input value, 2.0, doubled. The held-back request therefore computes its rows and
    // does not just create an empty data set.
    EXPECT_DOUBLE_EQ(ValueAt(*output, 1), 4.0);
}

TEST_F(CalculationInputs, AnInputDataSetRestoredWhileEventsAreDeferredBringsItsOutputBackWhenTheyAreFlushed)
{
    InputColumn* input = AddInput(Sensor, true);
    const QUuid run = input->AddRun(1);
    Attach();
    // Kept across the deletion and compared again at the end: the output must come back as the
    // same object, not as a new one under the same id.
    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    input->DeleteDataSet(run, true);
    ASSERT_EQ(column->GetDataSetByID(run), nullptr);

    column->BeginDeferredEvents();
    input->UndeleteDataSet(run);
    EXPECT_EQ(column->GetDataSetByID(run), nullptr) << "held back";
    column->FlushDeferredEvents();
    EXPECT_EQ(column->GetDataSetByID(run), output);
    // Getting the data set back is not enough; its calculation has to be running again too.
    EXPECT_NE(column->GetDataSetThread(run), nullptr);
}

TEST_F(CalculationInputs, OnlyARecordingStateOfFourTakesAnUpdate)
{
    const QUuid run = AddInput(Sensor, true)->AddRun(1);
    Attach();
    column->SetRecordingState(run, 1, 1, 4, 0.0, false, 1e300, true);
    column->UpdateRecordingState(2);
    EXPECT_EQ(column->GetRecordingState(), 2);
    // The accepted update has replaced state 4 by 2, so the next one no longer applies. Together
    // with the earlier recording test this covers refusals from states 1 and 2.
    column->UpdateRecordingState(3);
    EXPECT_EQ(column->GetRecordingState(), 2);
}

// ---- Deletion and teardown ----

TEST_F(CalculationInputs, DeletingAnOutputDataSetReleasesItsCalculationFirst)
{
    const QUuid run = AddInput(Sensor, true)->AddRun(1);
    Attach();
    ASSERT_NE(column->GetDataSetThread(run), nullptr);
    column->DeleteDataSet(run, true);
    // The worker and the bundle must both be gone once the deletion returns, or the calculation
    // could still write to a deleted output.
    EXPECT_EQ(column->GetDataSetThread(run), nullptr);
    EXPECT_EQ(column->GetDataSetBundle(run), nullptr);
}

TEST_F(CalculationInputs, WhileTheRepositoryTearsItsSourcesDownInputChangesNoLongerReachTheColumn)
{
    InputColumn* input = AddInput(Sensor, true);
    const QUuid run = input->AddRun(1);
    Attach();
    ASSERT_NE(column->GetDataSetByID(run), nullptr);
    // Has to come before the deletion, because the column reacts to an input's deletion as soon as
    // it is told of it.
    column->SetTearingDown(true);
    input->DeleteDataSet(run, false);
    EXPECT_NE(column->GetDataSetByID(run), nullptr) << "an ordinary deletion takes the output along";
}

// ---- Input values that change in place ----

TEST_F(CalculationInputs, AChangedParameterValueComputesTheOutputThatReadsItAgain)
{
    InputColumn* runs = AddInput(Sensor, true);
    runs->independentType = 2;
    InputColumn* parameter = AddInput(ZDataSourceType::RunDataParameter, true);
    parameter->dependsOnParameters = true;
    // One id for both inputs: the parameter's value is matched to the run through it.
    const QUuid run = QUuid::createUuid();
    runs->AddGroup(1, 1, {1.0, 2.0}, run);
    parameter->AddGroup(1, 1, {2.5}, run);
    Attach();
    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(WaitFor([&] { return output->GetSampleCount() == 2 && !output->IsCalculationBusy(); }));
    // Taken once the first calculation is idle, so that its own evaluations are not counted as the
    // recalculation.
    const int before = formula.Evaluations();

    parameter->GetDataSetByID(run)->AppendPoint(ZDataValue(1.0), ZDataValue(4.0), true);
    // The rows are counted as evaluated before the worker writes them.
    ASSERT_TRUE(WaitFor([&] {
        // The output has two rows before and after, so only the evaluation count shows that they
        // were computed again. Two rows need at least two more evaluations; more are accepted, as
        // the change may lead to more than one pass.
        return formula.Evaluations() >= before + 2 && output->GetSampleCount() == 2 && !output->IsCalculationBusy();
    })) << formula.Evaluations() - before << " evaluations, " << output->GetSampleCount() << " rows";
}

// ---- Re-pairing beside run-following inputs ----

TEST_F(CalculationInputs, ARunReadsTheTableOfItsNumberAndFallsBackToTheTableBeforeWhenItGoes)
{
    InputColumn* runs = AddInput(Sensor, true);
    InputColumn* tables = AddInput(UserEntered, false);
    // Index 0 stays unused, so that an index equals the number of the run or table.
    QUuid run[4];
    QUuid table[4];
    for (int n = 1; n <= 3; ++n) {
        run[n] = runs->AddRun(n);
        table[n] = tables->AddGroup(2, n);
    }
    Attach();
    ASSERT_TRUE(column->GetInputState().mixedUserEnteredInputs);
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(ReadBy(run[n], 1), table[n]) << n;

    tables->DeleteDataSet(table[3], false);
    // Run 3 takes the nearest table before its number. Table 2 then serves runs 2 and 3 at once,
    // and the pairs of the other runs must not move.
    EXPECT_EQ(ReadBy(run[3], 1), table[2]);
    EXPECT_EQ(ReadBy(run[2], 1), table[2]);
    EXPECT_EQ(ReadBy(run[1], 1), table[1]);

    const QUuid replacement = tables->AddGroup(2, 3);
    // A new table with number 3 fits better than table 2, so run 3 moves on to it, although its id
    // differs from that of the deleted table.
    EXPECT_EQ(ReadBy(run[3], 1), replacement);
    EXPECT_EQ(ReadBy(run[2], 1), table[2]);
    // Kept for each input, and has to follow the replacement rather than keep the id of the
    // deleted table.
    EXPECT_EQ(column->GetInputState().lastInputDataSets.value(tables->GetEUID()), replacement);
    ASSERT_NE(column->GetDataSetByID(run[3]), nullptr);
    EXPECT_NE(column->GetDataSetThread(run[3]), nullptr);

    // Without a table before its own, a run's output goes.
    tables->DeleteDataSet(table[1], false);
    // Run 1 has no table with a lower number to fall back to. Run 2 reads table 2 and is not
    // touched.
    EXPECT_EQ(column->GetDataSetByID(run[1]), nullptr);
    EXPECT_NE(column->GetDataSetByID(run[2]), nullptr);
}

// ---- User-entered inputs ----

TEST_F(CalculationInputs, ASecondTableOfTheOnlyInputPairsTheOutputsByTable)
{
    ZCalculationMeasurement::SetSourceProvider(nullptr);
    InputColumn* tables = AddInput(UserEntered, false, {{2, 1}});
    Attach();
    ASSERT_EQ(column->GetInputState().plannedDataSets.size(), 1);

    // Added after Attach, so the plan of one output must grow to two without an explicit Rebuild.
    const QUuid second = tables->AddGroup(2, 2);
    EXPECT_TRUE(column->GetInputState().userEnteredInputsOnly);
    EXPECT_EQ(PlannedGroups(), (QVector<Group>{{2, 1}, {2, 2}}));
    for (const PlannedDataSet& plan : column->GetInputState().plannedDataSets) {
        SCOPED_TRACE(plan.groupNumber);
        EXPECT_EQ(ReadBy(plan.id, 0), IdOf(tables, {2, plan.groupNumber}));
    }
    EXPECT_EQ(ReadBy(column->GetInputState().plannedDataSets.value(1).id, 0), second);
}

TEST_F(CalculationInputs, AUserEnteredTableIsPairedByItsGroupAndStoredForTheDependencyAsked)
{
    // The gap between tables 1 and 4 is needed for the last check of this test.
    InputColumn* tables = AddInput(UserEntered, false, {{2, 1}, {2, 4}});
    Attach();
    const QUuid output = QUuid::createUuid();
    EXPECT_EQ(column->PairUserEnteredInput(tables->GetEUID(), output, 4, false, 2), IdOf(tables, {2, 4}));
    // With the fourth argument false the table is only looked up, and nothing is recorded for the
    // output.
    EXPECT_FALSE(column->GetInputState().inputDataSets.contains(output));
    EXPECT_EQ(column->PairUserEnteredInput(tables->GetEUID(), output, 4, true, 2), IdOf(tables, {2, 4}));
    // Dependency 2 was asked for, so the list is extended to three entries, with null ids at 0 and
    // 1 for dependencies that are not paired yet.
    EXPECT_EQ(column->GetInputState().inputDataSets.value(output),
              (QVector<QUuid>{QUuid(), QUuid(), IdOf(tables, {2, 4})}));
    // The group number has to match exactly here. Table 1 comes before 3 but is not taken, unlike
    // the fallback that runs get.
    EXPECT_TRUE(column->PairUserEnteredInput(tables->GetEUID(), output, 3, true, 0).isNull());
}

// ---- Naming ----

TEST_F(CalculationInputs, TableOutputsTakeTheNameOfTheMastersTableAndRunOutputsKeepTheirOwn)
{
    InputColumn* tables = AddInput(Sensor, false, {{2, 1}, {2, 2}});
    // Both tables are named before Attach plans the outputs, so the names are there to be taken
    // over.
    tables->GetDataSetByID(IdOf(tables, {2, 1}))->SetName(QStringLiteral("Morning"));
    tables->GetDataSetByID(IdOf(tables, {2, 2}))->SetName(QStringLiteral("Evening"));
    Attach();
    const PlannedDataSetList& plan = column->GetInputState().plannedDataSets;
    ASSERT_EQ(plan.size(), 2);
    EXPECT_EQ(column->GetDataSetByID(plan[0].id)->GetName(), QStringLiteral("Morning"));
    EXPECT_EQ(column->GetDataSetByID(plan[1].id)->GetName(), QStringLiteral("Evening"));

    // A second column beside the fixture's own, so that both naming rules can be checked against
    // the same repository.
    ZCalculationMeasurement runColumn(QUuid::createUuid());
    InputColumn* runs = new InputColumn(Sensor, true);
    repository->AddDataSource(runs);
    const QUuid run = runs->AddRun(1);
    runs->GetDataSetByID(run)->SetName(QStringLiteral("Run of the input"));
    CalculationTests::AnalysisFormula runFormula;
    CalcInput dependency;
    dependency.sourceId = runs->GetEUID();
    runFormula.inputs.push_back(dependency);
    runColumn.SetExpression(&runFormula, true, false);
    ASSERT_NE(runColumn.GetDataSetByID(run), nullptr);
    EXPECT_NE(runColumn.GetDataSetByID(run)->GetName(), QStringLiteral("Run of the input"));
    // The formula is declared after the column and so is destroyed before it. Detaching it here
    // keeps the column from holding a pointer to a formula that is gone.
    runColumn.SetExpression(nullptr, true, false);
}

// ---- Range calculations ----

TEST_F(CalculationInputs, AFormulaOverOneRangeWithStepAndBoundsComputesOneDataSetOverRowNumbers)
{
    InputColumn* range = AddInput(ZDataSourceType::ModelRange, false);
    range->independentType = 2;
    const QUuid rows = range->AddGroup(7, 1, {0.0, 1.0, 2.0});
    formula.referencesRange = true;
    Attach();

    EXPECT_EQ(column->GetDataGroup(), 3);
    EXPECT_FALSE(column->TracksRuns());
    // The output is found under the id of the range's own data set.
    ZDataSet* output = column->GetDataSetByID(rows);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);
    EXPECT_EQ(output->GetName(), repository->GetColumnTexts().model);
    // The times are row numbers, hence a uniform spacing of 1.0; the range's values serve as the
    // formula's input. The last one, 2.0, gives the 4.0 expected below.
    EXPECT_TRUE(output->HasUniformIndependentInterval());
    EXPECT_DOUBLE_EQ(output->GetIndependentInterval(), 1.0);
    EXPECT_EQ(column->GetInputState().dependencyDataSets, (QVector<QUuid>{rows}));
    ASSERT_NE(column->GetDataSetThread(rows), nullptr);
    ASSERT_TRUE(WaitFor([&] { return output->GetSampleCount() == 3 && !output->IsCalculationBusy(); }));
    EXPECT_DOUBLE_EQ(ValueAt(*output, 2), 4.0);
}

TEST_F(CalculationInputs, AFormulaOverOneRangeWithoutStepTakesItsValuesFromTheRangeItself)
{
    // The range's own formula: from 0 to 10 by 2.
    class RangeFormula final : public TestSupport::NeutralCalculationExpression {
    public:
        bool IsValid(bool) const override { return true; }
        bool GetRangeForm(bool& withoutStep, bool& unbounded) const override
        {
            // Both flags are false: this range has a step and bounds of its own, and it is the
            // column's formula that is marked as having no step.
            withoutStep = false;
            unbounded = false;
            return true;
        }
        bool GetModelRange(bool& byStep, double& from, double& to, double& step, int& count) const override
        {
            // With byStep set, the step describes the range and the count is left at 0. From 0 to
            // 10 by 2 means the values 0, 2, 4, 6, 8 and 10.
            byStep = true;
            from = 0.0;
            to = 10.0;
            step = 2.0;
            count = 0;
            return true;
        }
    } rangeFormula;
    auto* range = new ZModelRangeMeasurement(QUuid::createUuid());
    repository->AddDataSource(range);
    range->SetExpression(&rangeFormula, true, false);
    QList<QUuid> rangeSets;
    range->GetDataSetIDsOfGroupType(rangeSets, 1);
    ASSERT_EQ(rangeSets.size(), 1);

    CalcInput dependency;
    dependency.sourceId = range->GetEUID();
    formula.inputs.push_back(dependency);
    formula.rangeWithoutStep = true;
    Attach();

    EXPECT_EQ(column->GetDataGroup(), 3);
    EXPECT_EQ(column->GetInputIndVarType(), ZCalculationMeasurement::ModelRangeIndependent);
    QUuid independentSource;
    column->GetIndependentVariable(independentSource);
    // The independent variable is traced back to the range column, so the output has no times of
    // its own to store.
    EXPECT_EQ(independentSource, range->GetEUID());
    ZDataSet* output = column->GetDataSetByID(rangeSets.front());
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(column->GetDataSetThread(rangeSets.front()), nullptr) << "no worker: values come when read";
    // The times are the range's own values, spaced by its step.
    EXPECT_TRUE(output->HasUniformIndependentInterval());
    EXPECT_DOUBLE_EQ(output->GetIndependentInterval(), 2.0);
    // The range formula is a local object while the range stays in the repository, so it must be
    // detached before the test ends. The column reads through the range and is therefore detached
    // first.
    column->SetExpression(nullptr, true, false);
    range->SetExpression(nullptr, true, false);
}

}  // namespace

namespace {

// ---- Trials ----

// A calculated column as the trial-parameter kinds see it: of their type,
// and listing its outputs by the trials of the parameter store when told.
class TrialCalculation final : public ZCalculationMeasurement {
public:
    // The base constructor runs before the type is set and cannot reach the overrides below, so
    // the column only shows its type once it is fully built.
    explicit TrialCalculation(int type) : ZCalculationMeasurement(QUuid::createUuid()), type(type) {}
    int GetDataSourceType() const override { return type; }
    bool UsesRunParameterList(ZData::IDataSource&) const override { return listsTrials; }

    int type;
    // Read when the column plans its outputs, so a change after SetExpression needs a Rebuild to
    // show.
    bool listsTrials = false;
};

// Runs on a repository with a parameter store, which the trials need. The tests make their columns
// as locals and bind them to the formula held here, then detach it before they end.
class TrialOutputs : public TestSupport::ParameterColumnTest {
protected:
    // The order of calls sets the order of the formula's dependencies.
    InputColumn* AddInput(int type, bool tracksRuns)
    {
        auto* input = new InputColumn(type, tracksRuns);
        repository->AddDataSource(input);
        CalcInput dependency;
        dependency.sourceId = input->GetEUID();
        formula.inputs.push_back(dependency);
        return input;
    }

    CalculationTests::AnalysisFormula formula;
};

TEST_F(TrialOutputs, AColumnThatListsTrialsPlansOneOutputPerTrial)
{
    const QUuid first = AddTrial(1);
    const QUuid second = AddTrial(2);
    // The braced list is built before the loop starts, so both inputs are registered with the
    // formula before either gets its tables.
    for (InputColumn* input : {AddInput(Sensor, false), AddInput(Sensor, false)}) {
        input->AddGroup(2, 1);
        input->AddGroup(2, 2);
    }
    TrialCalculation column(ZDataSourceType::Calculation);
    column.listsTrials = true;
    column.SetExpression(&formula, true, false);
    EXPECT_FALSE(column.TracksRuns());
    // The outputs carry the trials' own ids and group type 2048, not the type 2 of the input
    // tables.
    EXPECT_EQ(column.GetInputState().plannedDataSets,
              (PlannedDataSetList{{first, 2048, 1}, {second, 2048, 2}}));

    column.listsTrials = false;
    column.Rebuild(false);
    ASSERT_EQ(column.GetInputState().plannedDataSets.size(), 2);
    // There are two trials and also two tables, so the number of outputs is 2 either way. Only the
    // group type shows that the plan now follows the tables.
    EXPECT_EQ(column.GetInputState().plannedDataSets[0].groupType, 2);
    column.SetExpression(nullptr, true, false);
}

TEST_F(TrialOutputs, ATrialOfTheParametersAloneGetsItsOutputAndTakesItAlongWhenItGoes)
{
    InputColumn* dose = AddInput(ZDataSourceType::TrialDataParameter, false);
    dose->dependsOnParameters = true;
    const QUuid trial = AddTrial(1);
    dose->AddGroup(2048, 1, {3.0}, trial);
    TrialCalculation column(ZDataSourceType::TrialParameterCalculation);
    column.SetExpression(&formula, true, false);
    ASSERT_TRUE(column.GetInputState().parameterInputsOnly);

    // This trial is neither in the parameter store nor among the groups of the input, so the
    // output below can only come from the notice.
    const QUuid added = QUuid::createUuid();
    column.OnInputTrialChanged(added, 2);
    ZDataSet* output = column.GetDataSetByID(added);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetDataGroupType(), 2048);
    EXPECT_EQ(output->GetDataGroupNumber(), 2);
    EXPECT_NE(column.GetDataSetThread(added), nullptr);
    EXPECT_TRUE(column.GetInputState().plannedDataSets.contains(PlannedDataSet{added, 2048, 2}));

    // Removal must undo all that the notice set up: the output, its worker and its entry in the
    // plan. An entry left behind would ask for the output again at the next planning.
    column.OnInputTrialRemoved(added);
    EXPECT_EQ(column.GetDataSetByID(added), nullptr);
    EXPECT_EQ(column.GetDataSetThread(added), nullptr);
    EXPECT_FALSE(column.GetInputState().plannedDataSets.contains(PlannedDataSet{added, 2048, 2}));
    column.SetExpression(nullptr, true, false);
}

TEST_F(TrialOutputs, AColumnOverMoreThanTrialParametersLeavesTrialNoticesToItsRuns)
{
    // One input that follows runs is enough to make the column more than a calculation over
    // parameters, and the notice below must then create nothing.
    AddInput(Sensor, true);
    TrialCalculation column(ZDataSourceType::Calculation);
    column.SetExpression(&formula, true, false);
    ASSERT_FALSE(column.GetInputState().parameterInputsOnly);
    const QUuid trial = QUuid::createUuid();
    column.OnInputTrialChanged(trial, 1);
    EXPECT_EQ(column.GetDataSetByID(trial), nullptr);
    column.SetExpression(nullptr, true, false);
}

}  // namespace

}  // namespace ZCalculationLiveOutputsTests
