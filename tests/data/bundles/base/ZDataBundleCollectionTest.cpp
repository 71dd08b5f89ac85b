/*
 * Checks how a bundle reacts to the repository's collection events: what happens to its change
 * queue, its collection state, the manual sampling token and the preview adapters of its inputs.
 * The fixtures raise the repository's started, stopped and targets-changed events by hand, so no
 * real collection runs. CollectionTest supplies these helpers, PreviewTest adds live inputs with
 * previews switched on, and ManualSamplingPreviewTest adds calculated columns. The last tests take
 * a bundle down in stages and check that it no longer hears the repository or the columns.
 */
#include "data/bundles/base/BundleTestSupport.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZPreviewDataFixedValueAdapter.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/recovery/ZRecoverableDataListener.h"
#include "data/calculated/CalculationInputsSupport.h"
#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculator/tree/CalcInput.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/independent/ZIndexMeasurement.h"
#include "data/repository/RunEventArgs.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZAdapterSettings.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QVector>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace BundleTests;
using InputTests::FakeMeasurement;

class CollectionTest : public BundleTest {
protected:
    // The default run is a fresh id that matches no input's data set. A test about previews
    // therefore passes the run of one of its inputs.
    void Start(int state, double span = 0.0, bool spanEnabled = false, const QUuid& run = QUuid::createUuid())
    {
        ZData::DataCollectionEventArgs args(state, 0, span, spanEnabled, run, false);
        repository->DataCollectionStarted.Raise(*repository, args);
    }

    void Stop(const QUuid& run)
    {
        ZData::DataCollectionEventArgs args(0, 1, 0.0, false, run, false);
        repository->DataCollectionStopped.Raise(*repository, args);
    }

    void Targets(const QVector<ZDataToken>& targets)
    {
        ZData::ManualSamplingTargetsChangedEventArgs args({}, targets);
        repository->ManualSamplingTargetsChanged.Raise(*repository, args);
    }

    // Four records the queue keeps apart, the third flagged to re-evaluate
    // the previews.
    void QueueFour()
    {
        // Adding an input may already have queued records; they are worked off first so that the
        // count below is exactly four.
        bundle->ProcessPendingChanges();
        // The third argument is the record's kind. The kinds 2, 3, 5 and 6 tell the four records
        // apart when a test looks at what is left.
        bundle->QueueChange(0, 1, 2, 0, ZBundleChangeRecord::Open, 0);
        bundle->QueueChange(0, 1, 3, 0, ZBundleChangeRecord::Open, 0);
        bundle->QueueChange(0, 1, 5, 0, ZBundleChangeRecord::Open, ZBundleChangeRecord::ReevaluatePreviews);
        bundle->QueueChange(0, 1, 6, 0, ZBundleChangeRecord::Open, 0);
        // A failure here leaves only this helper, not the test that called it.
        ASSERT_EQ(bundle->GetChangeQueue().Size(), 4);
    }

    // The returned pointer is for looking at the adapter while the input holds it. A stop takes
    // the previews off the inputs, so a test should not read through it afterwards.
    ZPreviewDataFixedValueAdapter* AddFixedPreview(int i)
    {
        auto* preview = new ZPreviewDataFixedValueAdapter(0, 1, ZDataValue());
        bundle->AddInputAdapter(i, preview);
        return preview;
    }

    // Like AddColumn, but with a free choice of data source type and always three rows.
    FakeMeasurement* AddTypedColumn(int type)
    {
        auto* column = new FakeMeasurement(type);
        column->currentDataSet = column->AddDataSet(3);
        repository->AddDataSource(column);
        return column;
    }
};

TEST_F(CollectionTest, ARecordingStartDropsTheRecordsAheadOfTheFirstFlaggedOne)
{
    ASSERT_EQ(AddInputFor(*AddColumn(5)), 0);
    bundle->SetPreviewEnabled(true);
    QueueFour();
    const QUuid run = QUuid::createUuid();
    Start(1, 2.5, true, run);
    // The queue held the kinds 2, 3, 5 and 6, and 5 carries the flag. The two records ahead of it
    // go, while 5 and 6 stay in their order.
    ASSERT_EQ(bundle->GetChangeQueue().Size(), 2);
    EXPECT_EQ(bundle->GetChangeQueue().At(0).kind, 5);
    // Records are still waiting, so the timer has to keep running.
    EXPECT_TRUE(bundle->IsChangeTimerActive());
    EXPECT_EQ(bundle->GetCollectionState().state, 1);
    EXPECT_EQ(bundle->GetCollectionState().collectingDataSetId, run);
    EXPECT_DOUBLE_EQ(bundle->GetCollectionState().previewSpan, 2.5);
    EXPECT_TRUE(bundle->GetCollectionState().spanEnabled);
}

TEST_F(CollectionTest, AnIndexAndParameterPairKeepsItsQueueWhenRecordingStarts)
{
    // The same start as in the test above, but with this pair of column types all four records
    // survive, including the two ahead of the flagged one.
    ASSERT_EQ(AddInputFor(*AddTypedColumn(ZDataSourceType::Index)), 0);
    ASSERT_EQ(AddInputFor(*AddTypedColumn(1014)), 1);
    bundle->SetPreviewEnabled(true);
    QueueFour();
    Start(1);
    EXPECT_EQ(bundle->GetChangeQueue().Size(), 4);
}

TEST_F(CollectionTest, APreStartClearsTheQueueAndTheSpanWithTheCollectionOption)
{
    ASSERT_EQ(AddInputFor(*AddColumn(5)), 0);
    bundle->SetPreviewEnabled(true);
    bundle->SetBundleCollectionOption(1);
    QueueFour();
    // With the option at 1 this start also drops the flagged record, which a recording start
    // keeps, and it stores a span of 0 although the event carries 3.0.
    Start(4, 3.0, true);
    EXPECT_EQ(bundle->GetChangeQueue().Size(), 0);
    EXPECT_FALSE(bundle->IsChangeTimerActive());
    EXPECT_DOUBLE_EQ(bundle->GetCollectionState().previewSpan, 0.0);

    bundle->SetBundleCollectionOption(0);
    // The same event with the option back at 0 shows that the option, and not the state, held the
    // span back.
    Start(4, 3.0, true);
    EXPECT_DOUBLE_EQ(bundle->GetCollectionState().previewSpan, 3.0);
}

TEST_F(CollectionTest, WithoutPreviewsTheQueueIsLeftAlone)
{
    ASSERT_EQ(AddInputFor(*AddColumn(5)), 0);
    // Previews are not switched on in this test, so the start leaves even the records ahead of the
    // flagged one in place.
    QueueFour();
    Start(4);
    EXPECT_EQ(bundle->GetChangeQueue().Size(), 4);
}

TEST_F(CollectionTest, AStopForgetsTheRunTheTargetsTheTokenAndThePreviews)
{
    ASSERT_EQ(AddInputFor(*AddColumn(5)), 0);
    // The run, the targets, the token and a preview are all filled in first; otherwise the empty
    // values after the stop would prove nothing.
    AddFixedPreview(0);
    const QUuid run = QUuid::createUuid();
    Start(2, 0.0, false, run);
    Targets({bundle->GetInput(0)->GetSourceToken()});
    ZDataToken token = bundle->GetInput(0)->GetSourceToken();
    // A row other than -1 makes the reset of the row visible below.
    token.SetRow(1);
    bundle->SetManualSamplingToken(token);

    Stop(run);
    EXPECT_TRUE(bundle->GetCollectionState().collectingDataSetId.isNull());
    EXPECT_TRUE(bundle->GetCollectionState().targets.isEmpty());
    EXPECT_EQ(bundle->GetCollectionState().state, 0);
    // The collection was started in state 2, so the 1 comes from the stop event, whose arguments
    // name it as the previous state, and not from what the bundle remembered.
    EXPECT_EQ(bundle->GetCollectionState().previousState, 1);
    EXPECT_TRUE(bundle->GetManualSamplingToken().GetEUID().isNull());
    EXPECT_EQ(bundle->GetManualSamplingToken().GetRow(), -1);
    EXPECT_EQ(bundle->GetInput(0)->FindAdapterOfType(ZDataAdapterType::PreviewFixedValue, true), nullptr);
}

TEST_F(CollectionTest, DetachedInputsIgnoreEveryCollectionEvent)
{
    ASSERT_EQ(AddInputFor(*AddColumn(5)), 0);
    bundle->SetInputsDetached(true);
    Start(2);
    Targets({bundle->GetInput(0)->GetSourceToken()});
    EXPECT_EQ(bundle->GetCollectionState().state, 0);
    EXPECT_TRUE(bundle->GetCollectionState().targets.isEmpty());
    // The stop event carries a previous state of 1. A value still at 0 shows that the event was
    // ignored and not merely that nothing had been started.
    Stop(QUuid());
    EXPECT_EQ(bundle->GetCollectionState().previousState, 0);
}

TEST_F(CollectionTest, TheMatchedTargetsRowShowsInTheFixedPreview)
{
    auto* column = AddColumn(5);
    auto* unrelated = AddColumn(2);
    ASSERT_EQ(AddInputFor(*column), 0);
    ZPreviewDataFixedValueAdapter* preview = AddFixedPreview(0);
    // Targets are compared with this token, so it has to name the input before they arrive.
    bundle->SetManualSamplingToken(bundle->GetInput(0)->GetSourceToken());
    ZDataToken other = unrelated->GetDataToken();
    // The unrelated target comes first in the list and has a row of its own. Taking the first
    // target without comparing columns would give row 4 instead of 2.
    other.SetRow(4);
    ZDataToken matching = bundle->GetInput(0)->GetSourceToken();
    matching.SetRow(2);

    Targets({other, matching});
    EXPECT_EQ(bundle->GetManualSamplingToken().GetRow(), 2);
    // Row 2 of the column holds ten times its row, 20.
    EXPECT_EQ(preview->GetFixedValue().ToDouble(), 20.0);
    EXPECT_EQ(preview->GetHead(), 0u);

    // Without a matching target the row goes back to -1 and the preview loses its value, so the 20
    // from before does not linger.
    Targets({other});
    EXPECT_EQ(bundle->GetManualSamplingToken().GetRow(), -1);
    EXPECT_FALSE(preview->GetFixedValue().IsValid());
}

TEST_F(CollectionTest, AnIndexColumnsPreviewShowsTheRowCountedFromOne)
{
    auto* index = new ZIndexMeasurement(QUuid::createUuid());
    repository->AddDataSource(index);
    ASSERT_EQ(bundle->AddInput(index->GetDataToken()), 0);
    ZPreviewDataFixedValueAdapter* preview = AddFixedPreview(0);
    ZDataToken token = bundle->GetInput(0)->GetSourceToken();
    // These two checks rule out other reasons for a wrong value below: the token must lead to the
    // input, and the input must hold the preview.
    ASSERT_NE(bundle->FindInputForToken(token, 0x30), nullptr);
    ASSERT_NE(bundle->GetInput(0)->FindAdapterOfType(ZDataAdapterType::PreviewFixedValue, true), nullptr);
    // Row 3 shows as 4. Row -1, which stands for no row, shows as 0 and not as an invalid value.
    for (const int row : {3, -1}) {
        SCOPED_TRACE(row);
        token.SetRow(row);
        bundle->ShowManualSamplingValue(token);
        EXPECT_EQ(preview->GetFixedValue().ToDouble(), row + 1.0);
    }
}

// ---- Live previews ----

class PreviewTest : public CollectionTest {
protected:
    // The base SetUp creates the bundle, so it has to run before the two settings. The length of
    // 25 comes back as the second setting of the preview adapters.
    void SetUp() override
    {
        CollectionTest::SetUp();
        bundle->SetPreviewEnabled(true);
        bundle->SetPreviewLength(25);
    }

    // An input on a live run of a column of that type; answers the run.
    QUuid AddLiveInput(int type)
    {
        FakeMeasurement* column = AddTypedColumn(type);
        // Live is set before the input is added. A data set that is not live gets no preview, even
        // when it is the collected run.
        column->DataSet(column->currentDataSet)->SetLive(true);
        // ASSERT_GE cannot be used here, since it needs a function that returns void.
        EXPECT_GE(AddInputFor(*column), 0);
        return column->currentDataSet;
    }

    // Answers 0 for an input without a preview.
    int PreviewOf(int i) const { return bundle->GetInput(i)->GetPreviewAdapterType(); }
};

TEST_F(PreviewTest, BeforeAStartOnlyAnInputOnTheCollectedRunGetsASlidingWindow)
{
    const QUuid run = AddLiveInput(ZDataSourceType::SensorMeasurement);
    AddLiveInput(ZDataSourceType::SensorMeasurement);
    // Both inputs are live, but only the first reads the collected run, so liveness alone does not
    // earn a preview in this state.
    Start(4, 0.0, false, run);
    EXPECT_EQ(PreviewOf(0), ZDataAdapterType::PreviewSlidingWindow);
    // Kept to compare addresses after the second start: an equal but newly made adapter would fail
    // there.
    const ZDataAdapter* window = bundle->GetInput(0)->FindAdapterOfType(ZDataAdapterType::PreviewSlidingWindow, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetAdapterSettings().second.toUInt(), 25u);
    EXPECT_EQ(PreviewOf(1), 0);

    // The same choice again leaves the installed adapter in place.
    Start(4, 0.0, false, run);
    EXPECT_EQ(bundle->GetInput(0)->FindAdapterOfType(ZDataAdapterType::PreviewSlidingWindow, true), window);
}

// Listeners of a changed data set see the input as it now is, preview
// included: here the new data set is not the collected run, so none.
TEST_F(PreviewTest, AListenerOfAChangedDataSetSeesTheInputsNewPreview)
{
    const QUuid run = AddLiveInput(ZDataSourceType::SensorMeasurement);
    Start(4, 0.0, false, run);
    ASSERT_EQ(PreviewOf(0), ZDataAdapterType::PreviewSlidingWindow);
    auto& column = dynamic_cast<FakeMeasurement&>(*bundle->GetInput(0)->GetMeasurement());
    ZDataToken other = bundle->GetInput(0)->GetSourceToken();
    // A second data set of the same column, so that the call below changes the data set but not
    // the source.
    other.SetDataSetID(column.AddDataSet(3));

    struct Listener : ZEventHandlerHost {
        // The local struct cannot see the fixture, so the lookup is handed in as a function. It
        // runs inside the handler, which is the moment the test is about.
        std::function<int(int)> previewOf;
        std::vector<int> previews;
        void OnChanged(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args)
        {
            previews.push_back(previewOf(args.inputIndex));
        }
    } listener;
    listener.previewOf = [this](int i) { return PreviewOf(i); };
    bundle->InputDataSetChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs&>(
            &listener, &Listener::OnChanged));
    bundle->SetInputSource(0, other);
    // The listener is a local and dies at the end of this test, while the bundle lives until
    // TearDown. The handler is removed through a second delegate with the same target and method.
    bundle->InputDataSetChanged.RemoveHandler(
        ZTwoArgDelegate<Listener, Listener, ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs&>(
            &listener, &Listener::OnChanged));
    // The expected vector has one element, 0. It demands both a single event and no preview at the
    // time of that event.
    EXPECT_EQ(listener.previews, std::vector<int>{0});
}

TEST_F(PreviewTest, AnInputWhoseRunIsNoLongerLiveLosesItsPreview)
{
    const QUuid run = AddLiveInput(ZDataSourceType::SensorMeasurement);
    Start(4, 0.0, false, run);
    ASSERT_NE(PreviewOf(0), 0);
    // The run stays the collected one and only its live flag changes. The start that follows makes
    // the bundle choose again.
    dynamic_cast<FakeMeasurement&>(*bundle->GetInput(0)->GetMeasurement()).DataSet(run)->SetLive(false);
    Start(4, 0.0, false, run);
    EXPECT_EQ(PreviewOf(0), 0);
    EXPECT_EQ(bundle->GetInput(0)->FindAdapterOfType(ZDataAdapterType::PreviewSlidingWindow, true), nullptr);
}

TEST_F(PreviewTest, ManualSamplingFixesTheEnteredColumnAndNamesItsInputForTheTargetRow)
{
    const QUuid run = AddLiveInput(ZDataSourceType::SensorMeasurement);
    AddLiveInput(ZDataSourceType::UserEnteredData);
    Targets({});
    ZData::DataCollectionEventArgs args(2, 0, 0.0, false, run, false);
    repository->DataCollectionStarted.Raise(*repository, args);
    EXPECT_EQ(PreviewOf(0), ZDataAdapterType::PreviewSlidingWindow);
    // The entered column has a run of its own and still gets a preview. Under manual sampling it
    // does not have to read the collected run, unlike in the start with state 4 above.
    EXPECT_EQ(PreviewOf(1), ZDataAdapterType::PreviewFixedValue);
    // The start itself names the input, so targets that arrive later can be matched without a call
    // to SetManualSamplingToken.
    EXPECT_EQ(bundle->GetManualSamplingToken().GetEUID(), bundle->GetInput(1)->GetSourceToken().GetEUID());
}

// While samples are kept by hand, every preview starts after the rows all
// inputs have kept: the kept samples stay visible, the preview row follows.
TEST_F(PreviewTest, AnAlignmentDuringManualSamplingShowsTheKeptRowsBeforeEveryPreview)
{
    // Made with five rows where the entered column has three. The different lengths show that the
    // fewest kept rows, 3, decide where both previews start.
    FakeMeasurement* sensor = AddColumn(5);
    sensor->DataSet(sensor->currentDataSet)->SetLive(true);
    ASSERT_EQ(AddInputFor(*sensor), 0);
    const QUuid run = sensor->currentDataSet;
    AddLiveInput(ZDataSourceType::UserEnteredData);
    Start(2, 0.0, false, run);
    ZDataToken target = bundle->GetInput(1)->GetSourceToken();
    // Row 1 of the entered column holds 10, the value its preview has to repeat after the kept
    // rows.
    target.SetRow(1);
    Targets({target});
    ASSERT_EQ(PreviewOf(0), ZDataAdapterType::PreviewSlidingWindow);
    ASSERT_EQ(PreviewOf(1), ZDataAdapterType::PreviewFixedValue);

    bundle->QueueChange(0, ZBundleChangeRecord::Open, 2, 0, ZBundleChangeRecord::Open, 0);
    // Runs the queued change now instead of waiting for the change timer.
    bundle->ProcessPendingChanges();

    // The entered column has kept three rows, the fewest of the two.
    for (int i : {0, 1}) {
        const ZDataAdapter* preview = bundle->GetInput(i)->FindAdapterOfType(PreviewOf(i), true);
        ASSERT_NE(preview, nullptr) << i;
        EXPECT_EQ(preview->GetAdapterSettings().first.toUInt(), 3u) << i;
    }
    ZDataInput& entered = *bundle->GetInput(1);
    // Three kept rows and then the preview length of 25.
    EXPECT_EQ(entered.GetSampleCount(), 3u + 25u);
    // Rows 0 to 2 are the kept samples 0, 10 and 20. Row 3 is the first preview row and shows the
    // target's 10, not the 30 that counting on would give.
    const double expected[] = {0.0, 10.0, 20.0, 10.0};
    for (unsigned row = 0; row < 4; ++row) {
        ZDataValue value;
        ASSERT_EQ(entered.GetDependentValue(row, value), ZDataResultCode::NoError) << row;
        EXPECT_EQ(value.ToDouble(), expected[row]) << "row " << row << ": the kept rows, then the target's value";
    }
    // The sensor has five rows, but its window starts after row 2 and adds none of the remaining
    // two yet.
    EXPECT_EQ(bundle->GetInput(0)->GetSampleCount(), 3u) << "the sensor's rows past the kept ones wait";
}

// The kinds of input beside a sensor input on the manually sampled run.
enum class SampledKind {
    Sensor,
    EnteredNumbers,
    EnteredText,
    Index,
    // The calculations differ only in the column below them. That column decides the preview:
    // entered data gives a fixed value, whether in tables or runs, and sensor data a sliding
    // window.
    CalculationOverEnteredTables,
    CalculationOverEnteredRuns,
    CalculationOverSensorRuns,
};

class ManualSamplingPreviewTest : public PreviewTest {
protected:
    // A calculated column over one column of the type, with two data sets
    // of its own group (tables of group type 2, or runs); the bundle reads
    // a data set of the calculated column.
    ZCalculationMeasurement* AddCalculation(int inputType, bool inputTracksRuns)
    {
        // The column and both its groups exist before the calculation is analysed, because the
        // dependency names the column only by its id.
        auto* input = new CalculationTests::InputColumn(inputType, inputTracksRuns);
        repository->AddDataSource(input);
        const int groupType = inputTracksRuns ? 1 : 2;
        input->AddGroup(groupType, 1);
        input->AddGroup(groupType, 2);
        auto formula = std::make_unique<CalculationTests::ScaleFormula>();
        CalcInput dependency;
        dependency.sourceId = input->GetEUID();
        formula->inputs.push_back(dependency);
        auto* calculation = new ZCalculationMeasurement(QUuid::createUuid());
        repository->AddDataSource(calculation);
        calculation->SetExpression(formula.get(), false, false);
        calculation->AnalyzeInputs();
        // The calculation was given a plain pointer to the formula. Keeping the formula in the
        // fixture holds it until after TearDown, when the repository is already destroyed.
        formulas.push_back(std::move(formula));
        return calculation;
    }

    // Expects to add input 1, so the caller must have added exactly one input before it. The
    // returned token is built from the column and not read back from the bundle, which makes it an
    // independent value to compare with.
    ZDataToken AddInputOfKind(SampledKind kind)
    {
        if (kind == SampledKind::CalculationOverEnteredTables || kind == SampledKind::CalculationOverEnteredRuns ||
            kind == SampledKind::CalculationOverSensorRuns) {
            ZCalculationMeasurement* calculation =
                kind == SampledKind::CalculationOverSensorRuns
                    ? AddCalculation(ZDataSourceType::SensorMeasurement, true)
                    : AddCalculation(ZDataSourceType::UserEnteredData,
                                     kind == SampledKind::CalculationOverEnteredRuns);
            QUuid dataSet;
            calculation->CreateDataSet(dataSet, QStringLiteral("Run 1"), 1, 1);
            const ZDataToken token(calculation->GetEUID(), dataSet, calculation->GetDataSourceType(), -1);
            EXPECT_EQ(bundle->AddInput(token), 1);
            return token;
        }
        const int type = kind == SampledKind::Sensor  ? ZDataSourceType::SensorMeasurement
                         : kind == SampledKind::Index ? ZDataSourceType::Index
                                                      : ZDataSourceType::UserEnteredData;
        FakeMeasurement* column = AddTypedColumn(type);
        // Entered numbers and entered text share one data source type; only the value type
        // separates them, and with it the kind of fixed preview.
        if (kind == SampledKind::EnteredText)
            column->valueType = 2;
        EXPECT_EQ(AddInputFor(*column), 1);
        return ZDataToken(column->GetEUID(), column->currentDataSet, type, -1);
    }

    std::vector<std::unique_ptr<CalculationTests::ScaleFormula>> formulas;
};

TEST_F(ManualSamplingPreviewTest, EachKindOfInputGetsItsPreviewAndTheHandSampledOnesNameTheTarget)
{
    struct Case {
        const char* name;
        SampledKind kind;
        int preview;
        bool sampledByHand;
    };
    const Case cases[] = {
        {"sensor column", SampledKind::Sensor, ZDataAdapterType::PreviewSlidingWindow, false},
        {"entered numbers", SampledKind::EnteredNumbers, ZDataAdapterType::PreviewFixedValue, true},
        {"entered text", SampledKind::EnteredText, ZDataAdapterType::PreviewFixedStringValue, true},
        {"index column", SampledKind::Index, ZDataAdapterType::PreviewFixedValue, true},
        {"calculation over entered tables", SampledKind::CalculationOverEnteredTables,
         ZDataAdapterType::PreviewFixedValue, true},
        {"calculation over entered runs", SampledKind::CalculationOverEnteredRuns, ZDataAdapterType::PreviewFixedValue,
         true},
        {"calculation over sensor runs", SampledKind::CalculationOverSensorRuns,
         ZDataAdapterType::PreviewSlidingWindow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bundle for each case keeps the previews and the manual sampling token of the case
        // before out of this one. What SetUp set went with the old bundle, so the switch and the
        // length are set again.
        bundle = std::make_unique<TestBundle>(&owner);
        bundle->SetPreviewEnabled(true);
        bundle->SetPreviewLength(25);
        const QUuid run = AddLiveInput(ZDataSourceType::SensorMeasurement);
        const ZDataToken token = AddInputOfKind(c.kind);
        Start(2, 0.0, false, run);

        EXPECT_EQ(PreviewOf(0), ZDataAdapterType::PreviewSlidingWindow);
        ASSERT_EQ(PreviewOf(1), c.preview);
        const ZDataAdapter* preview = bundle->GetInput(1)->FindAdapterOfType(c.preview, true);
        ASSERT_NE(preview, nullptr);
        const ZAdapterSettings settings = preview->GetAdapterSettings();
        // Nothing has been aligned yet, so the preview starts at row 0. In the test with kept rows
        // the same setting is 3.
        EXPECT_EQ(settings.first.toUInt(), 0u);
        EXPECT_EQ(settings.second.toUInt(), 25u);
        if (c.sampledByHand)
            EXPECT_EQ(bundle->GetManualSamplingToken().GetEUID(), token.GetEUID());
        else
            EXPECT_TRUE(bundle->GetManualSamplingToken().GetEUID().isNull());
    }
}

TEST_F(PreviewTest, ManualSamplingWithATimeColumnShowsNoPreviewUnlessAskedAlways)
{
    const QUuid run = AddLiveInput(ZDataSourceType::SensorMeasurement);
    AddLiveInput(ZDataSourceType::Time);
    Start(2, 0.0, false, run);
    // The time column takes the preview away from the sensor input too, although that one reads
    // the collected run.
    EXPECT_EQ(PreviewOf(0), 0);
    // The switch is followed by another start, which chooses the previews anew.
    bundle->SetPreviewAlways(true);
    Start(2, 0.0, false, run);
    EXPECT_EQ(PreviewOf(0), ZDataAdapterType::PreviewSlidingWindow);
}

TEST_F(PreviewTest, NothingIsInstalledWhilePreviewsAreOff)
{
    const QUuid run = AddLiveInput(ZDataSourceType::SensorMeasurement);
    // SetUp has switched previews on, so this undoes it before the start; the input is otherwise
    // one that would get a window.
    bundle->SetPreviewEnabled(false);
    Start(4, 0.0, false, run);
    EXPECT_EQ(PreviewOf(0), 0);
}

// ---- Teardown ----

TEST_F(BundleTest, TearDownLeavesOnlyTheInputsAndReleaseTakesThemToo)
{
    auto* column = AddColumn(5);
    ASSERT_EQ(AddInputFor(*column), 0);
    ASSERT_EQ(AddInputFor(*AddColumn(3)), 1);
    bundle->QueueChange(0, 1, 2, 0, ZBundleChangeRecord::Open, 0);
    bundle->PushDeletionGroup({QUuid::createUuid(), {{ZDataToken(), QUuid::createUuid(), QUuid(), 0}}});
    bundle->PushExclusionGroup({QUuid::createUuid(), {}});
    // Raising the event with true as its last argument makes the bundle keep a recovery listener,
    // which gives the teardown a listener to drop.
    ZData::ZDataSetDeletedEventArgs deleted(column->currentDataSet, column->DataSet(column->currentDataSet), true);
    column->ZDataSetDeleted.Raise(*column, deleted);
    ASSERT_EQ(bundle->GetRecoveryListeners().size(), 1u);

    // Taking down has two stages. This one empties the queue, the undo groups and the listeners
    // but keeps both inputs; ReleaseInputs then removes those.
    bundle->TearDown();
    EXPECT_TRUE(bundle->IsTornDown());
    EXPECT_EQ(bundle->GetChangeQueue().Size(), 0);
    EXPECT_FALSE(bundle->IsChangeTimerActive());
    EXPECT_TRUE(bundle->IsAlignmentIdle());
    EXPECT_TRUE(bundle->GetRecoveryListeners().empty());
    EXPECT_EQ(bundle->GetDeletionUndoDepth(), 0);
    EXPECT_EQ(bundle->GetExclusionUndoDepth(), 0);
    EXPECT_EQ(bundle->GetInputCount(), 2);
    // The repository's collection events no longer reach the bundle.
    ZData::DataCollectionEventArgs start(2, 0, 0.0, false, QUuid::createUuid(), false);
    repository->DataCollectionStarted.Raise(*repository, start);
    EXPECT_EQ(bundle->GetCollectionState().state, 0);

    // Attached after the teardown, so every line in it comes from the release. The removal is
    // still announced at that stage.
    BindingLog log(*bundle);
    bundle->ReleaseInputs();
    EXPECT_TRUE(bundle->AreInputsReleased());
    EXPECT_EQ(bundle->GetInputCount(), 0);
    EXPECT_EQ(bundle->GetTimeInputCount(), 0);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("source removed 0")));
}

TEST_F(BundleTest, ABundleDestroyedWithListenersAndUndoGroupsLeavesNothingBehind)
{
    auto* column = AddColumn(5);
    ASSERT_EQ(AddInputFor(*column), 0);
    ZData::ZDataSourceDeletedEventArgs deleted(column, true);
    static_cast<ZData::IDataSource&>(*column).DataSourceDeleted.Raise(*column, deleted);
    ASSERT_EQ(bundle->GetRecoveryListeners().size(), 1u);
    bundle->PushDeletionGroup({QUuid::createUuid(), {}});
    // Destroys the bundle while it still holds a listener and an undo group. The reset in TearDown
    // then finds an empty pointer and does nothing.
    bundle.reset();
    // The column's events reach no destroyed listener.
    ZData::ZDataSourceUndeletedEventArgs undeleted(column);
    // The column outlives the bundle in the repository, so its events can still be raised. A
    // handler left behind would be called on a destroyed object here and would show in the count
    // below.
    static_cast<ZData::IDataSource&>(*column).DataSourceUndeleted.Raise(*column, undeleted);
    ZData::ZDataSourceDeletedEventArgs gone(column, false);
    static_cast<ZData::IDataSource&>(*column).DataSourceDeleted.Raise(*column, gone);
    EXPECT_EQ(static_cast<ZData::IDataSource&>(*column).DataSourceUndeleted.HandlerCount(), 0);
}

}  // namespace
