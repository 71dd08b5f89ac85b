/*
 * Runs a calculated column against fake inputs and checks the chain from input analysis through
 * the data-set plan to the outputs, bundles and threads made from it. Flags on the formula and the
 * inputs are set before the expression is attached, because the analysis reads them then. Later
 * changes to an input's data sets reach the column through the input's own announcements, and the
 * checks follow directly. Computed values need the event loop, so the test that reads them uses
 * WaitFor.
 */
#include "data/calculated/CalculationInputsFixture.h"
#include "data/calculated/CalculationInputsSupport.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZCalculationThread.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/repository/RepositoryFake.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZCalculationInputsTests {

namespace {

using CalculationTests::AnalysisFormula;
using CalculationTests::CalculationInputs;
using CalculationTests::FakeCalculationServices;
using CalculationTests::FakeSourceProvider;
using CalculationTests::Group;
using CalculationTests::InputColumn;

// ---- Pairing and planning ----

struct InputSpec {
    int type;
    bool tracksRuns;
    QVector<Group> groups;
};

// The planned groups are listed in the order the column must plan them. The master is the index of
// the input that drives the outputs.
struct PairingCase {
    const char* name;
    QVector<InputSpec> inputs;
    QVector<Group> planned;
    // Per planned output, per input: the group of the input data set read.
    QVector<QVector<Group>> reads;
    bool tracksRuns;
    bool userEnteredOnly;
    int master;
};

constexpr int Sensor = ZDataSourceType::SensorMeasurement;
constexpr int UserEntered = ZDataSourceType::UserEnteredData;

// The user-entered case lists the second input's tables in reverse, so pairing by position instead
// of by number would fail it. In the last case the second input has a single table, so output 2
// reads table 1 there.
const PairingCase PairingCases[] = {
    {"ThreeRunsAgainstTwoGiveTheTwoCommonRuns",
     {{Sensor, true, {{1, 1}, {1, 2}, {1, 3}}}, {Sensor, true, {{1, 2}, {1, 3}}}},
     {{1, 2}, {1, 3}},
     {{{1, 2}, {1, 2}}, {{1, 3}, {1, 3}}},
     true,
     false,
     0},
    {"ASingleDataSetPairsWithEveryRun",
     {{Sensor, true, {{1, 1}, {1, 2}}}, {Sensor, false, {{2, 1}}}},
     {{1, 1}, {1, 2}},
     {{{1, 1}, {2, 1}}, {{1, 2}, {2, 1}}},
     true,
     false,
     0},
    {"OneInputGivesOneOutputPerDataSetButNoneForTheAcrossRunsViews",
     {{Sensor, true, {{1, 1}, {1, 2}, {14, 1}, {15, 1}}}},
     {{1, 1}, {1, 2}},
     {{{1, 1}}, {{1, 2}}},
     true,
     false,
     0},
    {"UserEnteredTablesPairByTheirNumber",
     {{UserEntered, false, {{2, 1}, {2, 2}}}, {UserEntered, false, {{2, 2}, {2, 1}}}},
     {{2, 1}, {2, 2}},
     {{{2, 1}, {2, 1}}, {{2, 2}, {2, 2}}},
     false,
     true,
     0},
    {"TablesOfAnotherKindFollowTheFirstMultiTableInput",
     {{Sensor, false, {{2, 1}, {2, 2}}}, {Sensor, false, {{2, 1}}}},
     {{2, 1}, {2, 2}},
     {{{2, 1}, {2, 1}}, {{2, 2}, {2, 1}}},
     false,
     false,
     0},
};

class PairingTable : public CalculationInputs, public ::testing::WithParamInterface<PairingCase> {};

TEST_P(PairingTable, PlansTheOutputsAndWhatEachOneReads)
{
    const PairingCase& c = GetParam();
    QMap<int, QUuid> runIds;
    for (const InputSpec& spec : c.inputs) {
        // Added without groups, because AddInput would give each data set a fresh id and the runs
        // below need shared ones.
        InputColumn* input = AddInput(spec.type, spec.tracksRuns);
        for (const Group& group : spec.groups) {
            // A run is one data-set id across every column that recorded it.
            if (group.type == 1 && !runIds.contains(group.number))
                runIds[group.number] = QUuid::createUuid();
            // Tables get an id of their own in each column, so they cannot be paired by a shared
            // id as runs can.
            input->AddGroup(group.type, group.number, {}, group.type == 1 ? runIds[group.number] : QUuid::createUuid());
        }
    }
    Attach();

    EXPECT_EQ(PlannedGroups(), c.planned);
    EXPECT_EQ(column->TracksRuns(), c.tracksRuns);
    EXPECT_EQ(column->GetInputState().userEnteredInputsOnly, c.userEnteredOnly);
    EXPECT_EQ(column->GetInputState().masterDependency, c.master);
    const PlannedDataSetList& plans = column->GetInputState().plannedDataSets;
    // The plan must have the expected length before the loop uses p to index the expected reads.
    ASSERT_EQ(plans.size(), c.reads.size());
    for (int p = 0; p < plans.size(); ++p) {
        SCOPED_TRACE(p);
        // A plan entry alone is not enough: the output data set and its calculation thread must
        // exist as well.
        ASSERT_NE(column->GetDataSetByID(plans[p].id), nullptr);
        ASSERT_NE(column->GetDataSetThread(plans[p].id), nullptr);
        for (int k = 0; k < c.reads[p].size(); ++k)
            EXPECT_EQ(ReadBy(plans[p].id, k), IdOf(inputs[static_cast<std::size_t>(k)], c.reads[p][k])) << k;
    }
    // Run outputs share the id of their run.
    for (const PlannedDataSet& plan : plans) {
        // The map holds run ids only, so outputs for tables are left out of this check.
        if (plan.groupType == 1) {
            EXPECT_EQ(plan.id, runIds.value(plan.groupNumber));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PairingTable, ::testing::ValuesIn(PairingCases),
                         [](const ::testing::TestParamInfo<PairingCase>& info) { return info.param.name; });

// A fixed input that gains a second data set is analysed anew only when the
// calculator can be asked: through a provider given to the column, or
// through the calculation services the repository holds.
enum class Asked { GivenProvider, RepositoryServices, Nobody };

// The provider and the services are fixture members, so they outlive the test body and still exist
// when TearDown destroys the column.
class ReanalysisWiring : public CalculationInputs, public ::testing::WithParamInterface<Asked> {
protected:
    FakeSourceProvider provider;
    FakeCalculationServices services;
};

TEST_P(ReanalysisWiring, AFixedDataSetIsPairedForEveryOutputUntilItsInputGainsASecondOne)
{
    // With Nobody neither branch is taken, and the column has no one to ask.
    if (GetParam() == Asked::GivenProvider)
        ZCalculationMeasurement::SetSourceProvider(&provider);
    if (GetParam() == Asked::RepositoryServices)
        repository->SetCalculationServices(&services);
    AddInput(Sensor, true, {{1, 1}, {1, 2}});
    InputColumn* table = AddInput(Sensor, false, {{2, 1}});
    Attach();
    const QUuid fixed = IdOf(table, {2, 1});
    // The map is keyed by dependency index. An entry for index 1 means that the table input is
    // fixed: both run outputs read this one data set.
    ASSERT_EQ(column->GetInputState().dependencyDataSets.value(1), fixed);
    ASSERT_EQ(column->GetInputState().plannedDataSets.size(), 2);

    // No events are processed between this call and the checks, so the column has to react while
    // the data set is being added.
    const QUuid second = table->AddGroup(2, 2);
    // The first analysis stands: the old table stays fixed and the outputs still follow the runs,
    // although the input now has two tables.
    if (GetParam() == Asked::Nobody) {
        EXPECT_EQ(column->GetInputState().dependencyDataSets.value(1), fixed) << "not analysed anew";
        EXPECT_TRUE(column->TracksRuns());
        return;
    }
    // The second table makes the tables drive the outputs: the inputs are
    // analysed anew.
    EXPECT_TRUE(column->GetInputState().dependencyDataSets.value(1).isNull());
    EXPECT_FALSE(column->TracksRuns());
    // Input 1 now has several tables and takes over as the master, so the run outputs give way to
    // one output per table.
    EXPECT_EQ(column->GetInputState().masterDependency, 1);
    QVector<QUuid> planned;
    for (const PlannedDataSet& plan : column->GetInputState().plannedDataSets)
        planned.append(plan.id);
    // The outputs planned for tables carry the ids of the master's tables, in the order of their
    // numbers.
    EXPECT_EQ(planned, (QVector<QUuid>{fixed, second}));
    if (GetParam() == Asked::RepositoryServices) {
        // The fake notes each id before it answers false, so the question leaves a trace although
        // the column is not claimed.
        EXPECT_TRUE(services.asked.contains(column->GetEUID())) << "the rebuild asked whether it is claimed";
    }
}

std::string AskedName(const ::testing::TestParamInfo<Asked>& info)
{
    switch (info.param) {
    case Asked::GivenProvider:
        return "GivenProvider";
    case Asked::RepositoryServices:
        return "RepositoryServices";
    case Asked::Nobody:
        // Leaves the switch for the shared return below, so the function yields a name on every
        // path. The names become part of the test names and may hold only letters, digits and
        // underscores.
        break;
    }
    return "Nobody";
}

INSTANTIATE_TEST_SUITE_P(Ways, ReanalysisWiring,
                         ::testing::Values(Asked::GivenProvider, Asked::RepositoryServices, Asked::Nobody),
                         AskedName);

TEST_F(CalculationInputs, ANewTableOfAUserEnteredInputGetsItsOwnOutputButTheAcrossRunsViewsNever)
{
    InputColumn* table = AddInput(UserEntered, false, {{2, 1}, {2, 2}});
    Attach();
    ASSERT_EQ(column->GetInputState().plannedDataSets.size(), 2);
    // Later counts are compared with this one, so the test does not depend on how many data sets
    // the filter counts at the start.
    const int before = column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter);

    table->AddGroup(14, 1);
    table->AddGroup(15, 1);
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), before);

    const QUuid third = table->AddGroup(2, 3);
    ASSERT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), before + 1);
    // The test does not choose the new output's id; it relies on the newest output becoming the
    // current data set.
    const QUuid output = column->GetCurrentDataSetID();
    ASSERT_FALSE(output.isNull());
    EXPECT_EQ(column->GetDataSetByID(output)->GetDataGroupNumber(), 3);
    EXPECT_EQ(ReadBy(output, 0), third);
}

TEST_F(CalculationInputs, TimeIndexedInputsAlignByTimeOverTheMasterTimeColumn)
{
    // The master time column has to exist before the analysis, which binds it as the independent
    // variable.
    repository->CreateBuiltInSources();
    const QUuid timeId = repository->GetMasterTimeToken().GetEUID();
    ASSERT_FALSE(timeId.isNull());
    const QUuid run = QUuid::createUuid();
    // The run's id is chosen here because the output takes the same id, and the bundle is looked
    // up by it below.
    AddInput(Sensor, true)->AddRun(1, run);
    Attach();

    EXPECT_EQ(column->GetMeasurementIndVarType(), 1);
    EXPECT_EQ(column->GetAlignmentMode(), 3);
    // The sensor is dependency 0, so the time column the analysis adds becomes dependency 1 and,
    // as the binding shows, bundle input 1.
    EXPECT_EQ(column->GetInputState().independentDependency, 1);
    ASSERT_EQ(formula.independentBindings.size(), 1);
    EXPECT_EQ(formula.independentBindings[0], (AnalysisFormula::Binding{1, timeId, 1}));
    ZData::IDataBundle* bundle = column->GetDataSetBundle(run);
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(bundle->GetInputCount(), 2);
    // The bundle reads the master time through a time column of its own.
    EXPECT_EQ(bundle->GetInputToken(1).GetDataSourceType(), quint32(ZDataSourceType::Time));
    EXPECT_EQ(column->GetInputState().independentInput, 1);

    // Detaching undoes the binding.
    column->SetExpression(nullptr, true, false);
    // The old formula receives the unbinding, so it must still be alive when the column is
    // detached from it.
    ASSERT_EQ(formula.independentUnbindings.size(), 1);
    EXPECT_EQ(formula.independentUnbindings[0], (AnalysisFormula::Binding{1, timeId, 1}));
}

struct BundleOptionsCase {
    const char* name;
    int type;
    bool tracksRuns;
    bool userEntered;
};

class OutputBundleOptions : public CalculationInputs, public ::testing::WithParamInterface<BundleOptionsCase> {};

TEST_P(OutputBundleOptions, TheBundleIsDetachedFromItsInputsDataSetsAndMarkedForUserEnteredTables)
{
    const BundleOptionsCase& c = GetParam();
    // Group type 1 is a run and 2 a table, so the data set matches what the input claims to
    // follow.
    AddInput(c.type, c.tracksRuns, {{c.tracksRuns ? 1 : 2, 1}});
    Attach();
    ASSERT_FALSE(column->GetInputState().plannedDataSets.empty());
    ZData::IDataBundle* face = column->GetDataSetBundle(column->GetCurrentDataSetID());
    ASSERT_NE(face, nullptr);
    // The detached state is asked of the concrete bundle class, the other options through the
    // interface.
    auto* bundle = dynamic_cast<ZDataBundle*>(face);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->AreInputEventsDetached());
    // The refresh settings are the same for both inputs. The user-entered settings follow the
    // case, with a row count of 1 for the table and 0 for the sensor run.
    EXPECT_EQ(face->GetRefreshMode(), 1);
    EXPECT_TRUE(face->GetRefreshOverride());
    EXPECT_EQ(face->GetUserEnteredMode(), c.userEntered);
    EXPECT_EQ(face->GetUserEnteredTimeOption(), c.userEntered);
    EXPECT_EQ(face->GetUserEnteredRowCount(), c.userEntered ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, OutputBundleOptions,
                         ::testing::Values(BundleOptionsCase{"SensorRun", Sensor, true, false},
                                           BundleOptionsCase{"UserEnteredTable", UserEntered, false, true}),
                         [](const ::testing::TestParamInfo<BundleOptionsCase>& info) { return info.param.name; });

TEST_F(CalculationInputs, AnInputThatIsNotTimeIndexedGivesRowIndexedOutputs)
{
    // The master time column is available here too, so the missing binding below comes from the
    // input's independent type and not from a missing source.
    repository->CreateBuiltInSources();
    InputColumn* input = AddInput(Sensor, true);
    // Set before AddRun, since a data set takes over the input's independent type when it is
    // created.
    input->independentType = 2;
    input->AddRun(1);
    Attach();
    EXPECT_EQ(column->GetMeasurementIndVarType(), 2);
    EXPECT_EQ(column->GetAlignmentMode(), 1);
    // With no independent dependency the index is -1, and nothing is bound to the formula.
    EXPECT_EQ(column->GetInputState().independentDependency, -1);
    EXPECT_TRUE(formula.independentBindings.isEmpty());
}

TEST_F(CalculationInputs, TrialParametersAloneAreToldApartByTheBuiltInTrialIdentifier)
{
    InputColumn* trials = AddInput(ZDataSourceType::TrialDataParameter, false, {{2048, 1}});
    // Set before Attach, like the other answers the analysis asks of an input.
    trials->dependsOnParameters = true;
    Attach();

    // The test gave one input; the second dependency is the trial identifier the analysis
    // appended.
    ASSERT_EQ(column->GetDependencies().size(), 2u);
    EXPECT_EQ(column->GetDependencies()[1].sourceId, TrialIDParameterID);
    // An index of -2 marks a parameter that is read as a fixed value and has no place among the
    // bundle inputs.
    EXPECT_EQ(column->GetDependencies()[0].inputIndex, -2);
    // The appended identifier, not the parameter column, is the master and the independent
    // variable.
    EXPECT_EQ(column->GetInputState().masterDependency, 1);
    EXPECT_TRUE(column->TracksRuns());
    EXPECT_EQ(column->GetMeasurementIndVarType(), 2);
    ASSERT_EQ(formula.independentBindings.size(), 1);
    EXPECT_EQ(formula.independentBindings[0].index, 1);
    EXPECT_EQ(formula.independentBindings[0].source, TrialIDParameterID);
}

TEST_F(CalculationInputs, AnInputOnlyTheCalculatorKnowsDrivesTheOutputsWhenItFollowsRuns)
{
    FakeSourceProvider provider;
    const QUuid external = QUuid::createUuid();
    // Type, data-set count and whether it follows runs: the provider's answers stand in for a
    // column the repository does not hold.
    provider.sources[external] = {ZDataSourceType::Calculation, 3, true};
    ZCalculationMeasurement::SetSourceProvider(&provider);
    AddInput(Sensor, false, {{2, 1}});
    CalcInput dependency;
    dependency.sourceId = external;
    // Pushed straight into the formula, because AddInput would also register a column with the
    // repository. It becomes dependency 1, after the table.
    formula.inputs.push_back(dependency);
    Attach();
    // The table at index 0 does not follow runs, so the external source leads and the column
    // tracks runs through it alone.
    EXPECT_EQ(column->GetInputState().masterDependency, 1);
    EXPECT_EQ(column->GetInputState().runTrackingInputCount, 1);
    EXPECT_TRUE(column->TracksRuns());
    EXPECT_EQ(column->GetDependencies()[1].inputIndex, 1);

    // A column the calculator computes itself gets no data sets from here.
    column->SetExpression(nullptr, true, false);
    provider.claimed.append(column->GetEUID());
    Attach();
    EXPECT_TRUE(column->GetInputState().plannedDataSets.isEmpty());
}

TEST_F(CalculationInputs, GroupNumbersComeFromTheColumnElseFromTheFirstInputThatHasTheDataSet)
{
    AddInput(Sensor, false, {{2, 1}, {2, 2}});
    InputColumn* second = AddInput(Sensor, false);
    const QUuid onlyInSecond = second->AddGroup(2, 7);
    Attach();
    // Starts at an impossible index, so the 1 expected below must have been written by the call.
    int dependency = -1;
    EXPECT_EQ(column->GroupNumberOfDataSet(onlyInSecond, &dependency), 7);
    EXPECT_EQ(dependency, 1);
    // An id that neither the column nor an input knows gives group number 0.
    EXPECT_EQ(column->GroupNumberOfDataSet(QUuid::createUuid()), 0);
    // The column's own second output answers with its own number, without a search of the inputs
    // being needed.
    const QUuid own = column->GetInputState().plannedDataSets.value(1).id;
    EXPECT_EQ(column->GroupNumberOfDataSet(own), 2);
}

// ---- Use counts ----

TEST_F(CalculationInputs, SensorUseCountsGoUpOncePerAnalysisAndBackOnEveryTeardown)
{
    // No runs, so no bundle holds a use of its own.
    InputColumn* sensor = AddInput(Sensor, true);
    // Has to be set before Attach, as the use is taken during the analysis.
    formula.readsSensors = true;
    const int before = sensor->GetUseCount();
    Attach();
    EXPECT_EQ(sensor->GetUseCount(), before + 1);
    // A rebuild analyses again, so it must give back the earlier use first; otherwise the count
    // would end at before + 2.
    column->Rebuild(false);
    EXPECT_EQ(sensor->GetUseCount(), before + 1);
    EXPECT_TRUE(column->IsLiveSensorCalculation());
    column->SetExpression(nullptr, true, false);
    EXPECT_EQ(sensor->GetUseCount(), before);
}

TEST_F(CalculationInputs, ATeardownWithoutAnAnalysisLeavesTheSensorsUseCountsAlone)
{
    InputColumn* sensor = AddInput(Sensor, true, {{1, 1}});
    formula.readsSensors = true;
    // Stands for a use held by someone else. A teardown that released without having taken a use
    // would bring the count below this.
    sensor->IncrementUseCount();
    const int before = sensor->GetUseCount();
    // Attached without a build: nothing was analysed, nothing is released.
    column->SetExpression(&formula, false, false);
    column->SetExpression(nullptr, false, false);
    EXPECT_EQ(sensor->GetUseCount(), before);
    // A count already at zero never goes below it.
    while (sensor->GetUseCount() > 0)
        sensor->DecrementUseCount();
    column->SetExpression(&formula, false, false);
    column->SetExpression(nullptr, false, false);
    EXPECT_EQ(sensor->GetUseCount(), 0);
}

// ---- Fixed inputs ----

TEST_F(CalculationInputs, ParameterInputsAreReadOnceInTheUnitTheFormulaWants)
{
    InputColumn* runs = AddInput(Sensor, true);
    InputColumn* parameter = AddInput(ZDataSourceType::RunDataParameter, true);
    parameter->dependsOnParameters = true;
    const QUuid run = QUuid::createUuid();
    runs->AddRun(1, run);
    // Stored under the same run id as the sensor's run, because the fixed value is looked up by
    // that id.
    parameter->AddGroup(1, 1, {2.5}, run);
    Attach();
    ASSERT_EQ(column->GetDependencies()[1].inputIndex, -2);
    const QVector<ZDataValue> values = column->GatherFixedInputValues(run);
    // The result has one entry per dependency, not per fixed input. Entry 0 belongs to the sensor,
    // which the bundle reads, and stays empty.
    ASSERT_EQ(values.size(), 2);
    EXPECT_TRUE(!values[0].IsPresent());
    EXPECT_DOUBLE_EQ(values[1].GetStoredValue(), 2.5);
    // No such data set: an empty value, not a stale one.
    EXPECT_FALSE(column->GatherFixedInputValues(QUuid::createUuid())[1].IsPresent());
}

// ---- Bringing the data sets in line with the plan ----

struct SyncCase {
    const char* name;
    // CalcDataType of the existing, unplanned run 4; -1 for none.
    int typeOfRun4;
    bool run4Kept;
};

// A value of -1 means the type is not overridden below, so run 4 keeps the Computed type given
// when it was made.
const SyncCase SyncCases[] = {
    {"AComputedDataSetWithoutPlanIsDeleted", -1, false},
    {"AnEditedOneIsKept", 1, true},
    {"AStoredOneIsKept", 2, true},
};

class SyncTable : public CalculationInputs, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SyncTable, PlannedRunsOneToThreeAgainstExistingTwoAndFour)
{
    const SyncCase& c = GetParam();
    // Indexed by run number, so entry 0 stays null.
    QUuid runs[5];
    InputColumn* input = AddInput(Sensor, true);
    for (int n = 1; n <= 3; ++n)
        runs[n] = input->AddRun(n);
    runs[4] = QUuid::createUuid();
    // Made before Attach, so the sync meets one existing output that is planned, run 2, and one
    // that is not, run 4.
    for (int n : {2, 4}) {
        column->CreateOutputDataSet(runs[n], n, 1, 0, false);
        ZDataSet* existing = column->GetDataSetByID(runs[n]);
        existing->AppendPoint(ZDataValue(0.0), ZDataValue(-1.0), true);
        column->SetCalcDataType(runs[n], ZCalculationMeasurement::Computed);
    }
    // Remembered by address, to tell a reused data set from a new one with the same id.
    ZDataSet* run2 = column->GetDataSetByID(runs[2]);
    if (c.typeOfRun4 >= 0)
        column->SetCalcDataType(runs[4], c.typeOfRun4);

    Attach();

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(column->GetDataSetByID(runs[n]), nullptr);
        EXPECT_EQ(column->GetDataSetByID(runs[n])->GetDataGroupNumber(), n);
        EXPECT_NE(column->GetDataSetThread(runs[n]), nullptr);
    }
    // Run 2 is the same data set, emptied for its recomputation.
    EXPECT_EQ(column->GetDataSetByID(runs[2]), run2);
    EXPECT_EQ(column->GetCalcDataType(runs[2]), -1);
    // The input run has no rows, so the recomputation adds none and a count of 0 shows that the
    // old point is gone.
    EXPECT_EQ(run2->GetSampleCount(), 0u);
    EXPECT_EQ(column->GetDataSetByID(runs[4]) != nullptr, c.run4Kept);
    // Kept or deleted, run 4 has no plan and so gets no calculation thread.
    EXPECT_EQ(column->GetDataSetThread(runs[4]), nullptr);
    // A deletion keeps the data set for undelete.
    EXPECT_EQ(column->GetDeletedDataSet(runs[4]) != nullptr, !c.run4Kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncTable, ::testing::ValuesIn(SyncCases),
                         [](const ::testing::TestParamInfo<SyncCase>& info) { return info.param.name; });

TEST_F(CalculationInputs, KeepingEditsWiresAnEditedDataSetWithoutRecomputingIt)
{
    const QUuid run = AddInput(Sensor, true)->AddRun(1);
    Attach();
    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    // Takes the calculations off first, so the thread found after the sync is one that the sync
    // wired.
    column->RemoveAllDataSetCalculations();
    output->AppendPoint(ZDataValue(0.0), ZDataValue(7.0), true);
    column->SetCalcDataType(run, ZCalculationMeasurement::ComputedAndEdited);

    // The sync works from the planned list, so planning comes first.
    column->PlanDataSets(false);
    column->SyncDataSets(true, true);
    EXPECT_EQ(column->GetDataSetByID(run), output);
    // The hand-made point survives: the edited data set is wired but not emptied.
    EXPECT_EQ(output->GetSampleCount(), 1u);
    EXPECT_EQ(column->GetCalcDataType(run), ZCalculationMeasurement::ComputedAndEdited);
    ASSERT_NE(column->GetDataSetThread(run), nullptr);
    // The thread is there for later changes but has not been started, since nothing is to be
    // recomputed.
    EXPECT_FALSE(column->GetDataSetThread(run)->IsRunning());

    // Without keepEdited the same data set is recomputed.
    column->RemoveAllDataSetCalculations();
    // The plan from above still holds, so a second sync is enough and only its last argument
    // differs.
    column->SyncDataSets(true, false);
    EXPECT_EQ(output->GetSampleCount(), 0u);
    EXPECT_EQ(column->GetCalcDataType(run), -1);
}

TEST_F(CalculationInputs, ADeletedInputRunTakesItsOutputAlongAndItsUndeleteBringsItBack)
{
    InputColumn* input = AddInput(Sensor, true);
    const QUuid kept = input->AddRun(1);
    const QUuid gone = input->AddRun(2);
    Attach();
    ZDataSet* keptOutput = column->GetDataSetByID(kept);
    ASSERT_NE(keptOutput, nullptr);
    ASSERT_NE(column->GetDataSetByID(gone), nullptr);

    // With false the input run is not kept for undelete, and the output is not kept either.
    input->DeleteDataSet(gone, false);
    EXPECT_EQ(column->GetDataSetByID(gone), nullptr);
    EXPECT_EQ(column->GetDeletedDataSet(gone), nullptr);

    // With true the output moves to the deleted data sets as the same object and loses its thread.
    input->DeleteDataSet(kept, true);
    EXPECT_EQ(column->GetDataSetByID(kept), nullptr);
    EXPECT_EQ(column->GetDeletedDataSet(kept), keptOutput);
    EXPECT_EQ(column->GetDataSetThread(kept), nullptr);

    input->UndeleteDataSet(kept);
    // The same data set returns, not a newly made one, and it is wired to a thread again.
    EXPECT_EQ(column->GetDataSetByID(kept), keptOutput);
    EXPECT_NE(column->GetDataSetThread(kept), nullptr);
}

// ---- Recording ----

using CalculationTests::WaitFor;

TEST_F(CalculationInputs, ARecordedRunGivesOneLiveOutputThatIsComputedAndReleasedAtTheEnd)
{
    InputColumn* sensor = AddInput(Sensor, true);
    // Rows, not time: the master time column takes no part here.
    sensor->independentType = 2;
    formula.readsSensors = true;
    Attach();
    ASSERT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);

    // Set before the sensor's run appears, so the column sees a run that arrives during collection
    // and leaves it to SetRecordingState.
    repository->collectionState = 1;
    const QUuid run = sensor->AddGroup(1, 1, {1.0, 2.0, 3.0});
    // The sensor's new run alone makes nothing: recording does.
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
    column->SetRecordingState(run, 1, 1, 1, 0.0, false, 1e300, true);
    ASSERT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);
    ZDataSet* output = column->GetDataSetByID(run);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(column->GetCurrentDataSetID(), run);
    EXPECT_TRUE(output->IsLive());
    // While recording goes on, the output counts as busy even though the sensor's three values are
    // already there.
    EXPECT_TRUE(output->IsCalculationBusy());

    column->StopRecordingAt(1e300);
    EXPECT_FALSE(output->IsLive());
    EXPECT_EQ(column->GetRecordingState(), 0);
    // Both conditions are needed: an idle output might still lack rows, and a full one might still
    // be at work.
    const bool done = WaitFor([&] { return !output->IsCalculationBusy() && output->GetSampleCount() == 3; });
    ASSERT_TRUE(done) << output->IsCalculationBusy() << " " << output->GetSampleCount() << " "
                      << column->GetDataSetBundle(run)->GetInputCount() << " " << formula.Evaluations();
    ZDataValue y;
    output->GetDependentValue(2, y);
    // Row 2 holds the third value, 3.0, and the formula's default scale of 2 gives 6.0.
    EXPECT_DOUBLE_EQ(y.GetStoredValue(), 6.0);
    // The end of recording finishes the live output and does not add a second one for the same
    // run.
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);
}

TEST_F(CalculationInputs, ARunRecordedBeforeItsInputHasItWaitsForTheInput)
{
    InputColumn* sensor = AddInput(Sensor, true);
    Attach();
    repository->collectionState = 1;
    const QUuid run = QUuid::createUuid();
    // The sensor has no data set for this run yet, so the column makes no output and counts one
    // pending input.
    column->SetRecordingState(run, 1, 1, 1, 0.0, false, 1e300, true);
    EXPECT_EQ(column->GetDataSetByID(run), nullptr);
    EXPECT_EQ(column->GetInputState().pendingInputCount, 1);
    // Uses the same id as the recorded run, which is how the arriving data set settles the pending
    // input and lets the output be made.
    sensor->AddRun(1, run);
    EXPECT_EQ(column->GetInputState().pendingInputCount, 0);
    EXPECT_NE(column->GetDataSetByID(run), nullptr);
}

}  // namespace

}  // namespace ZCalculationInputsTests
