/*
 * Drives a parameter column that calculates its values by run or by trial, and checks what it
 * stores, shows, saves and announces. Most tests add trials, runs and a parameter, construct the
 * column on that parameter, and hand it results through Computed instead of running a formula.
 * They then compare three views of the same result: the stored parameter value, the column's
 * infos, and its aggregate and trial data sets. Two log classes subscribe to the column's events
 * and record them in order, so one list comparison pins sequence, count and arguments. A log sees
 * just what happens after its construction, so where it is declared in a test decides which steps
 * are covered.
 */
#include "data/calculated/ZDataParameterCalculationMeasurement.h"
#include "data/bundles/base/BundleTestSupport.h"
#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/ZCalculationThread.h"
#include "data/calculator/expressions/NeutralCalculationExpression.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/parameters/ParameterColumnFixture.h"
#include "data/parameters/ZParameterReferenceCache.h"
#include "data/adapters/ZDataSetAdapter.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtXml/QDomDocument>

#include <cmath>
#include <memory>
#include <utility>

namespace ZDataParameterCalculationMeasurementTests {

namespace {

using Column = ZDataParameterCalculationMeasurement;

// The trial events of a column as text lines, e.g. "created 3 info".
class TrialLog final : public ZEventHandlerHost {
public:
    // Subscribes one handler per trial event, each with its own word in the text, so a line tells
    // which event raised it. Setup done before this constructor leaves no lines.
    explicit TrialLog(ZData::ITrialMeasurement& column)
    {
        using Delegate = ZTwoArgDelegate<TrialLog, TrialLog, ZData::ITrialMeasurement&, ZData::TrialEventArgs&>;
        column.TrialCreatedEvent.AddHandler(Delegate(this, &TrialLog::OnCreated));
        column.TrialDeleteChangingEvent.AddHandler(Delegate(this, &TrialLog::OnDeleting));
        column.TrialDeleteChangedEvent.AddHandler(Delegate(this, &TrialLog::OnDeleteChanged));
        column.TrialRunDeleteChangedEvent.AddHandler(Delegate(this, &TrialLog::OnRunDeleteChanged));
        column.TrialRowChangedEvent.AddHandler(Delegate(this, &TrialLog::OnRowChanged));
        column.TrialRunsChangedEvent.AddHandler(Delegate(this, &TrialLog::OnRunsChanged));
    }

    // In order of arrival. Tests clear it between steps when they want to look at one action
    // alone.
    QStringList lines;

private:
    // Appends the event word and trial number, then " info" if the arguments carry a trial info
    // and " flag" if their flag is set. Deleting trial 2 with both present gives "deleting 2 info
    // flag". Each arg call replaces the lowest-numbered marker left, so the event word must not
    // contain a percent marker itself.
    void Note(const char* what, const ZData::TrialEventArgs& args)
    {
        lines.append(QStringLiteral("%1 %2%3%4")
                         .arg(QLatin1String(what))
                         .arg(args.trialNumber)
                         .arg(args.trialInfo != nullptr ? QStringLiteral(" info") : QString())
                         .arg(args.flag ? QStringLiteral(" flag") : QString()));
    }
    void OnCreated(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("created", args); }
    void OnDeleting(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("deleting", args); }
    void OnDeleteChanged(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("delete-changed", args); }
    void OnRunDeleteChanged(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("run-deleted", args); }
    void OnRowChanged(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("row-changed", args); }
    void OnRunsChanged(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("runs-changed", args); }
};

// The data-set deletions and undeletions a column announces, by id.
class DataSetLog final : public ZEventHandlerHost {
public:
    // Both events are recorded separately, so a deletion that is wrongly followed by an undeletion
    // would show up in the second list.
    explicit DataSetLog(ZData::IDataMeasurement& column)
    {
        column.ZDataSetDeleted.AddHandler(
            ZTwoArgDelegate<DataSetLog, DataSetLog, ZData::IDataMeasurement&, ZData::ZDataSetDeletedEventArgs&>(
                this, &DataSetLog::OnDeleted));
        column.ZDataSetUndeleted.AddHandler(
            ZTwoArgDelegate<DataSetLog, DataSetLog, ZData::IDataMeasurement&, ZData::ZDataSetUndeletedEventArgs&>(
                this, &DataSetLog::OnUndeleted));
    }

    // Ids are appended without removing duplicates, so an announcement made twice makes the list
    // longer and fails the comparison.
    QList<QUuid> deleted;
    QList<QUuid> undeleted;

private:
    void OnDeleted(ZData::IDataMeasurement&, ZData::ZDataSetDeletedEventArgs& args) { deleted.append(args.dataSetId); }
    void OnUndeleted(ZData::IDataMeasurement&, ZData::ZDataSetUndeletedEventArgs& args)
    {
        undeleted.append(args.dataSetId);
    }
};

// Adds the helpers that play the part of a finished calculation. Except where a test sets an
// expression itself, no formula is involved and the values are chosen by the test.
class DataParameterCalculation : public TestSupport::ParameterColumnTest {
protected:
    // A computed data set of the column for that run or trial, holding the
    // values, announced as computed.
    void Computed(Column& column, const QUuid& rowID, int number, const std::vector<ZDataValue>& values)
    {
        // Filled in by the creation call. It comes back equal to rowID, which is why tests can
        // later find the computed data set with GetDataSetByID and the run's or trial's own id.
        QUuid id;
        column.CreateDataSetWithStorages(id, 1, number, rowID, QStringLiteral("Row %1").arg(number), 1, false,
                                         TestSupport::NumberStorage({}), TestSupport::NumberStorage({}), QString());
        // A failed ASSERT returns from this helper alone, and the calling test runs on. It also
        // requires the helper to return void.
        ZDataSet* dataSet = column.GetDataSetByID(id);
        ASSERT_NE(dataSet, nullptr);
        // The index serves as the independent value: {3.5, 9.0} becomes the points (0, 3.5) and
        // (1, 9.0). An empty vector adds no point, which is how a result without values is made.
        for (std::size_t i = 0; i < values.size(); ++i)
            dataSet->AppendPoint(ZDataValue(double(i)), values[i], true);
        // Comes last because the points have to be in place when the column is told that the work
        // is done; this call is what carries the result on to the parameter and the aggregates.
        column.OnWorkOrderCompleted(nullptr, dataSet, 0, 0);
    }

    // Reads the stored parameter value directly, past the column, so a test can tell what was
    // written from what the column shows. If nothing is written to the variant it stays invalid
    // and converts to 0.0, so expect a nonzero number when checking for a value.
    QVariant RunValue(const QUuid& runID, const QUuid& parameter) const
    {
        QVariant value;
        m->GetRunParameterValue(value, runID, parameter);
        return value;
    }

    // Finds the mode through the first segment's dependent storage. The result is -1 both when
    // there is no segment 0 and when that storage is of another type, so a failed comparison with
    // -1 can mean either.
    static int CacheModeOf(const ZDataSet& dataSet)
    {
        const ZDataSegment* segment = dataSet.FindSegment(0);
        const auto* cache = segment != nullptr
                                ? dynamic_cast<const ZParameterReferenceCache*>(segment->GetDependentStorage())
                                : nullptr;
        return cache != nullptr ? cache->GetCacheType() : -1;
    }
};

TEST_F(DataParameterCalculation, AByRunResultBecomesTheRunsValueAndShowsInTheAggregate)
{
    // Gives runs 1 and 2 to trial 1 and run 3 to trial 2. The returned ids are in run order, so
    // runs[1] is run 2.
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter(QStringLiteral("Slope"));
    Column column(parameter, Column::ByRunType);
    ASSERT_NE(column.GetFirstAggregate(), nullptr);
    // By run there is one aggregate, across the runs. The second one exists for by-trial columns,
    // so code that handles both kinds must expect null here.
    EXPECT_EQ(column.GetSecondAggregate(), nullptr);
    EXPECT_EQ(column.GetFirstAggregate()->GetDataGroupType(), Column::AggregateGroupType);
    EXPECT_EQ(column.GetIndependentVariableType(), 7);

    // Of the two points the first supplies the run's value: 3.5 is stored, and 9.0 appears in
    // neither the parameter nor the aggregate.
    Computed(column, runs[1], 2, {ZDataValue(3.5), ZDataValue(9.0)});
    EXPECT_DOUBLE_EQ(RunValue(runs[1], parameter).toDouble(), 3.5);
    // The aggregate has a row for each of the three runs, with or without a result. Run 2
    // therefore shows up at index 1 between two empty texts.
    ASSERT_EQ(column.GetFirstAggregate()->GetSampleCount(), 3u);
    EXPECT_EQ(Values(*column.GetFirstAggregate()), (QStringList{QString(), QStringLiteral("3.5"), QString()}));
    ZDataValue read;
    EXPECT_EQ(column.GetRunValue(2, read), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(read.GetStoredValue(), 3.5);
    EXPECT_EQ(column.GetTrialValue(1, read), ZDataResultCode::NoDataConnection) << "by run there is no trial value";
}

TEST_F(DataParameterCalculation, AnImaginaryResultIsStoredAsNaN)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column column(parameter, Column::ByRunType);
    // The root of -4 is the imaginary number 2i, which a plain double cannot hold.
    const ZDataValue imaginary = ZDataValue::Sqrt(ZDataValue(-4.0));
    // Makes sure the input really is imaginary; a value that was already NaN would pass the last
    // check without testing the conversion.
    ASSERT_TRUE(imaginary.IsImaginary());
    Computed(column, runs[0], 1, {imaginary});
    const QVariant stored = RunValue(runs[0], parameter);
    // NaN is unequal to everything, itself included, so it has to be tested with isnan and not
    // with an equality check.
    EXPECT_TRUE(std::isnan(stored.toDouble())) << stored.toString().toStdString();
}

TEST_F(DataParameterCalculation, AByTrialResultWithoutValuesClearsTheTrialsValue)
{
    AddTrial(1);
    AddTrial(2);
    const QUuid dose = AddTrialParameter();
    // Trial 2 gets a value first, so that the later absence of one shows that it was cleared and
    // not just never set.
    m->SetDataParameterValueByTrialNumber(2, dose, 5.0);
    Column column(dose, Column::ByTrialType);
    ASSERT_NE(column.GetSecondAggregate(), nullptr);
    EXPECT_EQ(column.GetIndependentVariableType(), 8);
    const QUuid second = m->GetTrialIDForTrialNumber(2);

    // An empty result is still a completed one: it overwrites the earlier 5.0 with nothing instead
    // of leaving it in place.
    Computed(column, second, 2, {});
    QVariant value;
    m->GetDataParameterValueByTrialNumber(value, 2, dose);
    // Cleared may mean an invalid variant or a valid one with empty text; both are accepted.
    EXPECT_FALSE(value.isValid() && !value.toString().isEmpty()) << value.toString().toStdString();

    // The same path with a value present: trial 1 had none before, and 4.25 then reads the same
    // from the parameter and through the column.
    Computed(column, m->GetTrialIDForTrialNumber(1), 1, {ZDataValue(4.25)});
    m->GetDataParameterValueByTrialNumber(value, 1, dose);
    EXPECT_DOUBLE_EQ(value.toDouble(), 4.25);
    ZDataValue read;
    EXPECT_EQ(column.GetTrialValue(1, read), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(read.GetStoredValue(), 4.25);
}

TEST_F(DataParameterCalculation, HidingSwitchesTheAggregatesToTheHiddenCacheMode)
{
    AddTrial(1);
    AddRun(1, 1);
    const QUuid dose = AddTrialParameter();
    m->SetDataParameterValueByTrialNumber(1, dose, 5.0);
    Column column(dose, Column::ByTrialType);
    // Checks the starting mode of both aggregates, so the change found after hiding is due to
    // SetHidden.
    for (ZDataSet* aggregate : {column.GetFirstAggregate(), column.GetSecondAggregate()})
        EXPECT_EQ(CacheModeOf(*aggregate), Column::VisibleCacheMode);
    // The return value is the visibility after the call, not a success code: hiding gives false,
    // showing gives true.
    EXPECT_FALSE(column.SetHidden(true));
    EXPECT_FALSE(column.IsVisible());
    // The aggregates are fetched again and not reused from the loop above, so the test does not
    // depend on whether switching modes keeps the same objects.
    for (ZDataSet* aggregate : {column.GetFirstAggregate(), column.GetSecondAggregate()}) {
        ASSERT_NE(aggregate, nullptr);
        EXPECT_EQ(CacheModeOf(*aggregate), Column::HiddenCacheMode);
    }
    // After the switch the lookup by fixed id and the getter must still agree on one object; if
    // they parted, callers would read different aggregates.
    EXPECT_EQ(column.GetDataSetByID(Column::FirstAggregateDataSetID), column.GetFirstAggregate());
    EXPECT_TRUE(column.SetHidden(false));
    EXPECT_EQ(CacheModeOf(*column.GetFirstAggregate()), Column::VisibleCacheMode);
}

TEST_F(DataParameterCalculation, TrialDataSetsListTheirRunsAndFollowAMove)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    Column column(AddRunParameter(), Column::ByRunType);
    const QUuid first = m->GetTrialIDForTrialNumber(1);
    const QUuid second = m->GetTrialIDForTrialNumber(2);
    ASSERT_NE(column.GetDataSetByID(first), nullptr);
    ASSERT_NE(column.GetDataSetByID(second), nullptr);
    // The column fills a data set for each trial from the runs that belong to it, without any
    // result having been computed.
    EXPECT_EQ(Rows(*column.GetDataSetByID(first)), (QStringList{"1:1", "2:2"}));
    EXPECT_EQ(Rows(*column.GetDataSetByID(second)), (QStringList{"3:3"}));

    // The column is not called here; it learns of the move through the repository. Run 2 leaves
    // the first trial's set and enters the second one ahead of run 3, so the rows are in run order
    // and not in order of arrival.
    repository->MoveRunToTrial(2, 2);
    EXPECT_EQ(Rows(*column.GetDataSetByID(first)), (QStringList{"1:1"}));
    EXPECT_EQ(Rows(*column.GetDataSetByID(second)), (QStringList{"2:2", "3:3"}));
}

TEST_F(DataParameterCalculation, ByTrialTrialEventsComeInOrderWithTheirInfos)
{
    AddTrial(1);
    const QUuid dose = AddTrialParameter();
    m->SetDataParameterValueByTrialNumber(1, dose, 1.0);
    Column column(dose, Column::ByTrialType);
    TrialLog log(column);
    // The trial is added after the column exists, so its info is made while the event is handled,
    // even though the trial has no value yet.
    const QUuid added = AddTrial(2);
    ASSERT_NE(column.GetTrialInfo(added), nullptr);
    repository->DeleteTrial(2, true);
    EXPECT_EQ(column.GetTrialInfo(added), nullptr);
    // Restoring takes the trial's id, whereas deleting took its number.
    repository->RestoreTrial(added);
    EXPECT_NE(column.GetTrialInfo(added), nullptr) << "the kept info comes back on undo";
    // Deletion raises two events, before and after, both with the flag set and both still carrying
    // the info, though GetTrialInfo already returns null afterwards. Restoring raises a single
    // "delete-changed" without the flag, so the flag tells the two directions apart.
    EXPECT_EQ(log.lines, (QStringList{"created 2 info", "deleting 2 info flag", "delete-changed 2 info flag",
                                      "delete-changed 2 info"}));
    QList<ZData::ITrialInfo*> infos;
    column.GetTrialInfos(infos);
    // Trial 1 has its info from the value set before the column was made, trial 2 from the
    // restore.
    EXPECT_EQ(infos.size(), 2);
}

TEST_F(DataParameterCalculation, ByRunTrialEventsPassTheRepositorysArguments)
{
    AddTwoTrialsOfThreeRuns();
    Column column(AddRunParameter(), Column::ByRunType);
    TrialLog log(column);
    const QUuid added = AddTrial(3);
    EXPECT_NE(column.GetDataSetByID(added), nullptr) << "a new trial gets its data set";
    repository->DeleteTrial(3, true);
    repository->RestoreTrial(added);
    // Looser than the by-trial test: the first and last lines and the flagged deletion are pinned,
    // but not the exact number of events between them.
    ASSERT_GE(log.lines.size(), 4);
    // No " info" here: by run the event arguments come through without a trial info, so listeners
    // have to cope with a null one.
    EXPECT_EQ(log.lines.first(), QStringLiteral("created 3"));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("delete-changed 3 flag")));
    EXPECT_EQ(log.lines.last(), QStringLiteral("delete-changed 3"));
}

TEST_F(DataParameterCalculation, SavedWithoutValuesAndRebuiltOnLoad)
{
    AddTrial(1);
    AddTrial(2);
    const QUuid dose = AddTrialParameter(QStringLiteral("Dose"));
    Column column(dose, Column::ByTrialType);
    column.SetLongName(QStringLiteral("Dose"));
    Computed(column, m->GetTrialIDForTrialNumber(1), 1, {ZDataValue(2.0)});

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    column.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("DataMeasSourceType")), QStringLiteral("1017"));
    // The result computed above lives on in the parameter, so the element needs no DataSet child
    // for it.
    EXPECT_TRUE(element.firstChildElement(QStringLiteral("DataSet")).isNull()) << "no computed values are saved";

    // Constructed without a parameter or a kind; both must come from the element.
    Column loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetEUID(), dose);
    EXPECT_EQ(loaded.GetDataSourceType(), Column::ByTrialType);
    ASSERT_NE(loaded.GetFirstAggregate(), nullptr);
    ASSERT_NE(loaded.GetSecondAggregate(), nullptr);
    EXPECT_EQ(loaded.GetSecondAggregate()->GetDataSetID(), Column::SecondAggregateDataSetID);
    EXPECT_EQ(loaded.GetDataSetByID(m->GetTrialIDForTrialNumber(1)), nullptr) << "computed again, not loaded";
    // Attached after loading. The next trial produces a line just if loading has connected the
    // column to the repository, as the other constructor does.
    TrialLog log(loaded);
    AddTrial(3);
    EXPECT_EQ(log.lines, (QStringList{"created 3 info"})) << "the loaded column follows the trials";
}

TEST_F(DataParameterCalculation, AChangedTrialRowReachesTheByTrialListenersWithItsInfo)
{
    AddTrial(1);
    const QUuid second = AddTrial(2);
    const QUuid dose = AddTrialParameter();
    // Trial 1 alone gets a value, which leaves trial 2 without an info when the column is built.
    // That is the starting point the assertion below secures.
    m->SetDataParameterValueByTrialNumber(1, dose, 1.0);
    Column column(dose, Column::ByTrialType);
    TrialLog log(column);
    ASSERT_EQ(column.GetTrialInfo(second), nullptr) << "trial 2 has no value yet";

    // Writing the value goes past the column. It hears of the changed row, makes the missing info
    // first and then raises its own event, so the listener already receives the info.
    m->SetDataParameterValueByTrialNumber(2, dose, 5.0);
    EXPECT_EQ(log.lines, (QStringList{"row-changed 2 info"}));
    EXPECT_NE(column.GetTrialInfo(second), nullptr) << "the changed row's info is made and kept";

    log.lines.clear();
    // The column writes its result into the parameter row, and that change comes back to it as a
    // row change. One line must result, not one for the write and another for the echo.
    Computed(column, m->GetTrialIDForTrialNumber(1), 1, {ZDataValue(4.0)});
    EXPECT_EQ(log.lines, (QStringList{"row-changed 1 info"})) << "the column's own result changes the row too";
}

TEST_F(DataParameterCalculation, AChangedTrialRowRewritesTheByRunTrialDataSet)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    // A different parameter from the column's own: the change concerns the trial's row, and that
    // is enough to make the column rewrite the trial's data set.
    const QUuid dose = AddTrialParameter();
    Column column(AddRunParameter(), Column::ByRunType);
    TrialLog log(column);
    const QUuid second = m->GetTrialIDForTrialNumber(2);
    ZDataSet* trialSet = column.GetDataSetByID(second);
    ASSERT_NE(trialSet, nullptr);
    // Emptied by hand so that a rewrite can be seen. With the old rows left in, the final
    // comparison would pass even if nothing had been written.
    trialSet->DeleteAll();
    ASSERT_EQ(trialSet->GetSampleCount(), 0u);

    m->SetDataParameterValueByTrialNumber(2, dose, 5.0);
    EXPECT_EQ(log.lines, (QStringList{"row-changed 2"})) << "by run the event carries no info";
    // Read through the pointer taken before the change, so the rewrite has to refill the same data
    // set and not replace it.
    EXPECT_EQ(Rows(*trialSet), (QStringList{"3:3"})) << "the trial's data set was written again";
}

TEST_F(DataParameterCalculation, RunRowsDeletedAndRestoredRewriteTheirTrialAndTellTheListeners)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column column(parameter, Column::ByRunType);
    Computed(column, runs[1], 2, {ZDataValue(3.5)});
    // Attached after the result was handed in, so the events of that step are not in the list
    // checked at the end.
    TrialLog log(column);
    const QUuid first = m->GetTrialIDForTrialNumber(1);

    m->SetRunDeleted(runs[1], true);
    EXPECT_EQ(Rows(*column.GetDataSetByID(first)), (QStringList{"1:1"}));
    // The deleted run loses its row altogether: three rows become two, both empty, for runs 1 and
    // 3. A run that merely lacks a value would have kept an empty row.
    EXPECT_EQ(Values(*column.GetFirstAggregate()), (QStringList{QString(), QString()}))
        << "the aggregate no longer shows the deleted run";
    m->UndeleteRun(runs[1]);
    EXPECT_EQ(Rows(*column.GetDataSetByID(first)), (QStringList{"1:1", "2:2"}));
    EXPECT_EQ(Values(*column.GetFirstAggregate()), (QStringList{QString(), QStringLiteral("3.5"), QString()}));
    // The two directions raise different events: deletion gives "run-deleted" with the flag,
    // restoring gives "runs-changed". Both name trial 1, which holds the run.
    EXPECT_EQ(log.lines, (QStringList{"run-deleted 1 flag", "runs-changed 1"}));
}

TEST_F(DataParameterCalculation, ANewComputedDataSetRefillsTheAggregateAndTellsTheCurrentTrial)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    Column column(AddRunParameter(), Column::ByRunType);
    // Set before the log is attached; the "runs-changed" event below carries this trial's number.
    repository->SetCurrentTrial(2);
    TrialLog log(column);

    Computed(column, runs[2], 3, {ZDataValue(7.0)});
    EXPECT_EQ(log.lines, (QStringList{"runs-changed 2"}));
    EXPECT_EQ(Values(*column.GetFirstAggregate()), (QStringList{QString(), QString(), QStringLiteral("7")}));

    log.lines.clear();
    // The new trial makes the column create another data set. It must not be taken for a computed
    // run, which would add a "runs-changed" line.
    AddTrial(3);
    EXPECT_EQ(log.lines, (QStringList{"created 3"})) << "the column's own trial data sets are no run data sets";
}

TEST_F(DataParameterCalculation, RunsAreAnsweredByTheirInfosAndTrialsCounted)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column column(parameter, Column::ByRunType);
    Computed(column, runs[1], 2, {ZDataValue(3.5)});
    ZRunParameterDataInfo* info = column.RunInfos().FindByRunID(runs[1]);
    ASSERT_NE(info, nullptr) << "the run's first value made its info";

    // Two lookups with the same id give different objects: GetDataSet answers with the run's info,
    // GetDataSetByID with the computed data set.
    EXPECT_EQ(column.GetDataSet(runs[1]), info);
    EXPECT_NE(column.GetDataSet(runs[1]), column.GetDataSetByID(runs[1])) << "not the computed data set";
    EXPECT_EQ(column.FindDataSetByGroup(1, 2), info);
    // For an aggregate's id there is no info to prefer, so GetDataSet returns the data set itself.
    EXPECT_EQ(column.GetDataSet(Column::FirstAggregateDataSetID), column.GetFirstAggregate());
    ZData::IDataRead* read = column.GetDataRead(runs[1]);
    ASSERT_NE(read, nullptr);
    ZDataValue value;
    // The run's info reads like a data set with its value at index 0, so callers can treat both
    // alike.
    ASSERT_EQ(read->GetDependentValue(0, value), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(value.GetStoredValue(), 3.5);

    EXPECT_EQ(column.GetDataSetCount(0x10000), 2) << "both trials have their data set";
    EXPECT_EQ(column.CreateDataSetAdapter(runs[0]), nullptr) << "a run without a data set has no adapter";
    // The caller owns the adapter it gets, hence the unique_ptr.
    std::unique_ptr<ZDataAdapter> adapter(column.CreateDataSetAdapter(Column::FirstAggregateDataSetID));
    EXPECT_NE(adapter, nullptr);

    AddTrial(3);
    const QUuid dose = AddTrialParameter();
    Column byTrial(dose, Column::ByTrialType);
    // There are three trials by now, yet the count is 1: by trial the group filter counts the
    // aggregate, while by run it counted one data set per trial.
    EXPECT_EQ(byTrial.GetDataSetCount(0x10000), 1) << "by trial: the across-trials aggregate";
}

TEST_F(DataParameterCalculation, ARunWithoutADataSetLeavesAndComesBackThroughItsInfo)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column column(parameter, Column::ByRunType);
    // Sets the value without a calculation. That gives the run an info but no computed data set,
    // the state the first half of this test needs.
    ASSERT_EQ(m->SetRunParameterValue(runs[0], parameter, 2.0, true, false), 0);
    ASSERT_NE(column.RunInfos().FindByRunID(runs[0]), nullptr);
    ASSERT_EQ(column.GetDataSetByID(runs[0]), nullptr);
    DataSetLog log(column);

    // With no data set to remove, the call still drops the info and announces the id.
    column.DeleteDataSet(runs[0], true);
    EXPECT_EQ(column.RunInfos().FindByRunID(runs[0]), nullptr);
    EXPECT_EQ(log.deleted, (QList<QUuid>{runs[0]}));
    column.UndeleteDataSet(runs[0]);
    EXPECT_NE(column.RunInfos().FindByRunID(runs[0]), nullptr);
    EXPECT_EQ(log.undeleted, (QList<QUuid>{runs[0]}));
    // The info is already back, so the repeated call has to stay silent. Otherwise listeners would
    // add the run twice.
    column.UndeleteDataSet(runs[0]);
    EXPECT_EQ(log.undeleted.size(), 1) << "a run that has its info is not announced again";

    Computed(column, runs[1], 2, {ZDataValue(3.5)});
    // Still holds runs[0] from the first half; cleared so the next comparison covers this deletion
    // alone.
    log.deleted.clear();
    // This run has both a computed data set and an info. Both go, but listeners must hear of the
    // id once.
    column.DeleteDataSet(runs[1], true);
    EXPECT_EQ(column.GetDataSetByID(runs[1]), nullptr);
    EXPECT_EQ(log.deleted, (QList<QUuid>{runs[1]})) << "one announcement for the data set and its info";
    log.undeleted.clear();
    column.UndeleteDataSet(runs[1]);
    EXPECT_NE(column.GetDataSetByID(runs[1]), nullptr) << "the kept computed data set comes back";
    EXPECT_NE(column.RunInfos().FindByRunID(runs[1]), nullptr);
    EXPECT_EQ(log.undeleted, (QList<QUuid>{runs[1]}));
}

TEST_F(DataParameterCalculation, InputsAreFilteredAndListedByKind)
{
    AddTrial(1);
    Column byRun(AddRunParameter(), Column::ByRunType);
    Column byTrial(AddTrialParameter(), Column::ByTrialType);
    Column hiddenByTrial(AddTrialParameter(), Column::ByTrialType);
    hiddenByTrial.SetHidden(true);
    ZCalculationMeasurement plain(QUuid::createUuid());
    // Each row pairs a column with an input. The filter is 1 except for a by-run input to a
    // by-trial column, which also needs the bit 0x10000, giving 0x10001. The run list is used for
    // a hidden by-trial input, and just when the receiving column is by trial: the same input to
    // byRun gives false.
    const struct {
        const Column* column;
        ZData::IDataSource* input;
        int filter;
        bool runList;
    } cases[] = {{&byTrial, &byRun, 0x10001, false},      {&byTrial, &byTrial, 1, false},
                 {&byTrial, &hiddenByTrial, 1, true},     {&byTrial, &plain, 1, false},
                 {&byRun, &byRun, 1, false},              {&byRun, &hiddenByTrial, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input->GetDataSourceType());
        EXPECT_EQ(c.column->GetInputDataSetFilter(*c.input), c.filter);
        EXPECT_EQ(c.column->UsesRunParameterList(*c.input), c.runList);
    }
}

TEST_F(DataParameterCalculation, GatheredAggregatesAreNumberedSavedAndLoadedBack)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column column(parameter, Column::ByRunType);
    Computed(column, runs[1], 2, {ZDataValue(3.5)});
    ZData::IAggregateDataSetOwner* owner = column.GetAggregateDataSetOwner();
    // The column is its own owner. The cast converts its address to the interface's, so that like
    // pointers are compared.
    ASSERT_EQ(owner, static_cast<ZData::IAggregateDataSetOwner*>(&column));

    // A null id asks for a new one, as the checks below confirm by requiring ids that are not
    // null.
    const QUuid first = owner->CreateAggregateDataSet(QUuid(), true).GetDataSetID();
    const QUuid second = owner->CreateAggregateDataSet(QUuid(), true).GetDataSetID();
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // Group numbers count up from 1 in order of creation, so the second aggregate gets 2.
    for (const auto& [id, number] : {std::pair{first, 1}, std::pair{second, 2}}) {
        ZDataSet* aggregate = column.GetDataSetByID(id);
        ASSERT_NE(aggregate, nullptr);
        EXPECT_EQ(aggregate->GetDataGroupType(), ParameterAggregateOwner::AggregateGroupType);
        EXPECT_EQ(aggregate->GetDataGroupNumber(), number);
    }
    const QUuid trial = m->GetTrialIDForTrialNumber(1);
    // Adding a trial's id puts the runs of that trial in: runs 1 and 2 of trial 1, of which run 2
    // has 3.5. Run 3 belongs to the other trial and is left out.
    EXPECT_EQ(owner->AddToAggregate(first, trial), ZDataResultCode::NoError) << "a trial gathers its runs";
    EXPECT_EQ(owner->AggregateContains(first, trial), ZDataResultCode::NoError);
    EXPECT_EQ(Values(*column.GetDataSetByID(first)), (QStringList{QString(), QStringLiteral("3.5")}));
    EXPECT_EQ(owner->DeleteAggregateDataSet(QUuid::createUuid()), ZDataResultCode::NoDataParameterInformation);
    // Removed before saving, so that one gathered aggregate is left to be written.
    ASSERT_EQ(owner->DeleteAggregateDataSet(second), ZDataResultCode::NoError);
    EXPECT_EQ(column.GetDataSetByID(second), nullptr);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    column.SaveToXml(element);
    int saved = 0;
    for (QDomElement child = element.firstChildElement(QStringLiteral("DataSet")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("DataSet")))
        ++saved;
    EXPECT_EQ(saved, 1) << "the gathered aggregate alone; computed and across data sets are made again";

    Column loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    // The id survives saving and loading, so references to the aggregate by id stay valid.
    ZDataSet* back = loaded.GetDataSetByID(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDataGroupType(), ParameterAggregateOwner::AggregateGroupType);
    EXPECT_EQ(loaded.GetAggregateGroupCount(), 1);
    // The loaded aggregate has number 1, so the next one must get 2. Starting again at 1 would
    // give two aggregates the same number.
    const QUuid next = loaded.GetAggregateDataSetOwner()->CreateAggregateDataSet(QUuid(), true).GetDataSetID();
    ASSERT_NE(loaded.GetDataSetByID(next), nullptr);
    EXPECT_EQ(loaded.GetDataSetByID(next)->GetDataGroupNumber(), 2) << "numbering goes on after the loaded ones";
}

TEST_F(DataParameterCalculation, TheIndependentTypeOfTheElementIsReadBack)
{
    AddTrial(1);
    Column column(AddTrialParameter(), Column::ByTrialType);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    column.SaveToXml(element);
    ASSERT_EQ(element.attribute(QStringLiteral("MeasurementIndVarType")), QStringLiteral("2"));
    // Changed from the 2 the column wrote itself to 1, so the value seen after loading can come
    // just from the element and not from a default.
    element.setAttribute(QStringLiteral("MeasurementIndVarType"), 1);

    Column loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    // Saving again is how the loaded value is observed, because GetIndependentVariableType answers
    // from the column's kind and gives 8 either way.
    QDomElement again = document.createElement(QStringLiteral("DataSource"));
    loaded.SaveToXml(again);
    EXPECT_EQ(again.attribute(QStringLiteral("MeasurementIndVarType")), QStringLiteral("1"));
    EXPECT_EQ(loaded.GetIndependentVariableType(), 8) << "the column itself stays by trial";
}

// ---- Formula resets and the calculated column's own operations ----

// How a test takes a column's formula away.
enum class Reset { Directly, ByAnUnusableFormula };

// Runs each test below once per way of removing the formula, which holds both ways to the same
// outcome.
class DataParameterCalculationReset : public DataParameterCalculation,
                                      public ::testing::WithParamInterface<Reset> {
protected:
    void ResetFormula(Column& column)
    {
        if (GetParam() == Reset::Directly) {
            column.ResetCalculation();
            return;
        }
        // Here the reset comes from the column finding the expression unusable. The second call
        // then takes the pointer away, so the column ends without an expression, as in the direct
        // case.
        column.SetExpression(&unusable, true, true);
        column.SetExpression(nullptr, false, false);
    }

    // A member and not a local of ResetFormula, so it is still alive after that function returns
    // and outlives the columns declared in the test bodies.
    TestSupport::NeutralCalculationExpression unusable;
};

TEST_P(DataParameterCalculationReset, AByRunColumnKeepsItsViewsAndShowsTheManagersValues)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column column(parameter, Column::ByRunType);
    Computed(column, runs[1], 2, {ZDataValue(3.5)});
    const QUuid gathered = column.GetAggregateDataSetOwner()->CreateAggregateDataSet(QUuid(), true).GetDataSetID();
    const QUuid first = m->GetTrialIDForTrialNumber(1);

    ResetFormula(column);
    EXPECT_EQ(column.GetDataSetByID(runs[1]), nullptr) << "the computed data set goes";
    // Fetched after the reset, not before, since the reset may have replaced the object.
    ZDataSet* aggregate = column.GetFirstAggregate();
    ASSERT_NE(aggregate, nullptr);
    EXPECT_EQ(column.GetDataSetByID(Column::FirstAggregateDataSetID), aggregate);
    // The computed data set is gone, so 3.5 can come just from the stored run value. A reset
    // removes the calculation's data, not the results already written.
    EXPECT_EQ(Values(*aggregate), (QStringList{QString(), QStringLiteral("3.5"), QString()}))
        << "refilled from the manager, which keeps the run's value";
    ASSERT_NE(column.GetDataSetByID(first), nullptr) << "the trial's data set stays";
    EXPECT_EQ(Rows(*column.GetDataSetByID(first)), (QStringList{"1:1", "2:2"}));
    EXPECT_NE(column.GetDataSetByID(gathered), nullptr) << "a gathered aggregate is the user's";
    EXPECT_NE(column.RunInfos().FindByRunID(runs[1]), nullptr) << "the run still has its value";

    // Shows that the column still works after the reset: run 3's result joins the earlier value,
    // and neither is lost or doubled.
    Computed(column, runs[2], 3, {ZDataValue(7.0)});
    EXPECT_EQ(Values(*column.GetFirstAggregate()),
              (QStringList{QString(), QStringLiteral("3.5"), QStringLiteral("7")}))
        << "the next result reaches the same aggregate";
}

TEST_P(DataParameterCalculationReset, AByTrialColumnKeepsBothAggregates)
{
    AddTrial(1);
    AddTrial(2);
    const QUuid dose = AddTrialParameter();
    Column column(dose, Column::ByTrialType);
    const QUuid first = m->GetTrialIDForTrialNumber(1);
    Computed(column, first, 1, {ZDataValue(4.25)});
    // Two trials but one entry: trial 2 has no value and takes no row here, unlike a run without a
    // value in a by-run aggregate.
    ASSERT_EQ(Values(*column.GetSecondAggregate()), (QStringList{QStringLiteral("4.25")}));

    ResetFormula(column);
    EXPECT_EQ(column.GetDataSetByID(first), nullptr);
    ASSERT_NE(column.GetFirstAggregate(), nullptr);
    ASSERT_NE(column.GetSecondAggregate(), nullptr);
    EXPECT_EQ(column.GetDataSetByID(Column::SecondAggregateDataSetID), column.GetSecondAggregate());
    EXPECT_EQ(Values(*column.GetSecondAggregate()), (QStringList{QStringLiteral("4.25")}));

    // Trial 2 gains its row with its first value, after trial 1's, which shows that the aggregate
    // is still connected after the reset.
    Computed(column, m->GetTrialIDForTrialNumber(2), 2, {ZDataValue(1.5)});
    EXPECT_EQ(Values(*column.GetSecondAggregate()), (QStringList{QStringLiteral("4.25"), QStringLiteral("1.5")}));
}

// Two values for two tests make four cases. A further way to reset needs an enum entry, a branch
// in ResetFormula and a value here.
INSTANTIATE_TEST_SUITE_P(Resets, DataParameterCalculationReset,
                         ::testing::Values(Reset::Directly, Reset::ByAnUnusableFormula));

TEST_F(DataParameterCalculation, WithoutComputedDataSetsAResetEmptiesOnlyAVisibleColumnsAggregates)
{
    AddTrial(1);
    const QUuid dose = AddTrialParameter();
    // Set directly, so that the aggregate has one sample while the column has no computed data
    // set. This is what sets the case apart from the resets above, which refill.
    m->SetDataParameterValueByTrialNumber(1, dose, 5.0);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        // A new column for each pass. The stored 5.0 outlasts the first one, so the hidden pass
        // starts from one sample as well.
        Column column(dose, Column::ByTrialType);
        column.SetHidden(hidden);
        ASSERT_EQ(column.GetSecondAggregate()->GetSampleCount(), 1u);
        column.ResetCalculation();
        ASSERT_NE(column.GetSecondAggregate(), nullptr);
        EXPECT_EQ(column.GetSecondAggregate()->GetSampleCount(), hidden ? 1u : 0u);
    }
}

TEST_F(DataParameterCalculation, DataSetsAreListedByGroupOrByRow)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column byRun(parameter, Column::ByRunType);
    Computed(byRun, runs[1], 2, {ZDataValue(3.5)});
    const QUuid trial1 = m->GetTrialIDForTrialNumber(1);
    const QUuid trial2 = m->GetTrialIDForTrialNumber(2);
    const QList<ZData::IDataInfo*> runInfos = {byRun.RunInfos().FindByRunID(runs[0]),
                                               byRun.RunInfos().FindByRunID(runs[1]),
                                               byRun.RunInfos().FindByRunID(runs[2])};
    ASSERT_FALSE(runInfos.contains(nullptr)) << "every run has its info";

    const QUuid dose = AddTrialParameter();
    Column byTrial(dose, Column::ByTrialType);
    Computed(byTrial, trial1, 1, {ZDataValue(4.25)});
    ZData::IDataInfo* trialInfo = byTrial.TrialInfos().FindByTrialID(trial1);
    ASSERT_NE(trialInfo, nullptr);
    const QUuid hiddenParameter = AddRunParameter();
    Column hiddenByRun(hiddenParameter, Column::ByRunType);
    hiddenByRun.SetHidden(true);
    Computed(hiddenByRun, runs[2], 3, {ZDataValue(1.0)});
    // Looked up run by run, so the expected list has one entry per run in run order, although just
    // run 3 was computed in this column.
    QList<ZData::IDataInfo*> hiddenInfos;
    for (const QUuid& run : runs)
        hiddenInfos.append(hiddenByRun.RunInfos().FindByRunID(run));

    // Expected lists are compared in order. Bit 0x10000 wins over bit 1, so 0x10001 gives the same
    // as 0x10000 alone, and 8, with neither bit, gives empty lists. The two calls may differ for
    // one filter: the hidden column lists three infos but one id, and by trial the group filter
    // gives trial 1's data set but the id of the second aggregate.
    const struct {
        const char* name;
        Column* column;
        int filter;
        QList<ZData::IDataInfo*> dataSets;
        QList<QUuid> ids;
    } cases[] = {
        {"by run, by group", &byRun, 0x10000, {byRun.GetDataSetByID(trial1), byRun.GetDataSetByID(trial2)},
         {trial1, trial2}},
        {"by run, rows", &byRun, 1, runInfos, runs},
        {"by run, both bits", &byRun, 0x10001, {byRun.GetDataSetByID(trial1), byRun.GetDataSetByID(trial2)},
         {trial1, trial2}},
        {"by run, neither bit", &byRun, 8, {}, {}},
        {"hidden by run, rows", &hiddenByRun, 1, hiddenInfos, {runs[2]}},
        {"by trial, by group", &byTrial, 0x10000, {byTrial.GetDataSetByID(trial1)}, {Column::SecondAggregateDataSetID}},
        {"by trial, rows", &byTrial, 1, {trialInfo}, {trial1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists start with an entry that does not belong there, so a call that appends
        // instead of replacing the contents fails, also where the expected list is empty.
        QList<ZData::IDataInfo*> dataSets{nullptr};
        c.column->GetDataSetsOfGroupType(dataSets, c.filter);
        QList<QUuid> ids{QUuid::createUuid()};
        c.column->GetDataSetIDsOfGroupType(ids, c.filter);
        EXPECT_EQ(dataSets, c.dataSets);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(DataParameterCalculation, RowsAreReadByNumberAndListedWhenComputed)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column byRun(parameter, Column::ByRunType);
    ASSERT_EQ(m->SetRunParameterValue(runs[0], parameter, 2.0, true, false), 0);
    Computed(byRun, runs[1], 2, {ZDataValue(3.5)});
    for (int number : {1, 2}) {
        ZData::IDataRead* read = byRun.GetDataReadForDataGroup(number);
        ASSERT_NE(read, nullptr) << number;
        // Run numbers start at 1 and the list at 0, hence the minus one. Lookup by number and by
        // id must lead to the same reader.
        EXPECT_EQ(read, byRun.GetDataRead(runs[number - 1])) << number;
    }
    // Run 1's value was set directly and run 2's was computed, so run 2 alone is listed, with its
    // id first and its number last.
    EXPECT_EQ(byRun.ListRunDataSets(), (PlannedDataSetList{{runs[1], 1, 2}})) << "run 1 has its info, no data set";
    EXPECT_FALSE(byRun.FillsTrialRows());

    const QUuid trial = m->GetTrialIDForTrialNumber(2);
    Column byTrial(AddTrialParameter(), Column::ByTrialType);
    Computed(byTrial, trial, 2, {ZDataValue(1.5)});
    EXPECT_EQ(byTrial.GetDataReadForDataGroup(2), byTrial.GetDataRead(trial));
    // A computed trial is listed under the trial's id, with 2048 where the by-run entry has 1.
    EXPECT_EQ(byTrial.ListRunDataSets(), (PlannedDataSetList{{trial, 2048, 2}}));
    EXPECT_TRUE(byTrial.FillsTrialRows());
}

TEST_F(DataParameterCalculation, ARecomputationCoversEveryTrialRowOfAByTrialColumn)
{
    AddTrial(1);
    AddTrial(2);
    AddTrial(3);
    // With three trials the by-trial column evaluates rows 0, 1 and 2 in one recomputation, though
    // a single data set is recomputed. The by-run column evaluates row 0 alone.
    const struct {
        int kind;
        QVector<int> rows;
    } cases[] = {{Column::ByTrialType, {0, 1, 2}}, {Column::ByRunType, {0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Declared before the column that keeps a pointer to it, so it is destroyed after the
        // column.
        CalculationTests::ScaleFormula formula;
        Column column(c.kind == Column::ByTrialType ? AddTrialParameter() : AddRunParameter(), c.kind);
        column.SetExpression(&formula, false, false);
        // A fresh id that belongs to no trial or run, so the rows evaluated do not depend on which
        // row the data set stands for.
        const QUuid id = QUuid::createUuid();
        QUuid made;
        column.CreateDataSetWithStorages(made, 1, 1, id, QStringLiteral("Row 1"), 2, false,
                                         TestSupport::NumberStorage({}), TestSupport::NumberStorage({}), QString());
        ASSERT_EQ(made, id);
        // Has to come before the recomputation, which needs a calculation attached to the data
        // set. The unique_ptr arguments hand the bundle and the thread over to the column.
        ASSERT_TRUE(column.AttachDataSetCalculation(id, std::make_unique<BundleTests::TestBundle>(&column),
                                                    std::make_unique<ZCalculationThread>(true, &column), 2, 0.0));
        column.RecomputeDataSet(id);
        EXPECT_EQ(formula.EvaluatedRows(), c.rows);
        column.SetExpression(nullptr, false, false);
    }
}

TEST_F(DataParameterCalculation, AnInputsTrialsRefillTheAggregates)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    Column column(AddRunParameter(), Column::ByRunType);
    Computed(column, runs[1], 2, {ZDataValue(3.5)});
    ZCalculationMeasurement& calculated = column;
    const QUuid trial = m->GetTrialIDForTrialNumber(1);
    const QStringList shown{QString(), QStringLiteral("3.5"), QString()};

    // Emptied before each of the two notices, so the expected values can be there just if that
    // notice refilled the aggregate.
    column.GetFirstAggregate()->DeleteAll();
    calculated.OnInputTrialChanged(trial, 1);
    EXPECT_EQ(Values(*column.GetFirstAggregate()), shown) << "a trial added or changed";
    column.GetFirstAggregate()->DeleteAll();
    calculated.OnInputTrialRemoved(trial);
    EXPECT_EQ(Values(*column.GetFirstAggregate()), shown) << "a trial removed";
}

TEST_F(DataParameterCalculation, ADeferredRecordingStartRefillsAndTellsTheCurrentTrial)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column column(parameter, Column::ByRunType);
    // Stored directly, so the 6 expected at the end comes from the parameter and not from a
    // computed data set.
    ASSERT_EQ(m->SetRunParameterValue(runs[2], parameter, 6.0, true, false), 0);
    repository->SetCurrentTrial(2);
    ZDataSet* trialSet = column.GetDataSetByID(m->GetTrialIDForTrialNumber(2));
    ASSERT_NE(trialSet, nullptr);
    TrialLog log(column);

    column.BeginDeferredEvents();
    // Raised while events are deferred, so the work it causes has to wait for the flush.
    column.SetRecordingState(runs[2], 1, 3, 1, 0.0, false, 1e300, true);
    // Both sets are emptied after the recording start. Had the column refilled them at once, that
    // would be wiped out here and the checks after the flush would fail.
    column.GetFirstAggregate()->DeleteAll();
    trialSet->DeleteAll();
    EXPECT_TRUE(log.lines.isEmpty()) << "held back";

    column.FlushDeferredEvents();
    // The flush delivers the event once and does the refilling with it: the aggregate shows 6 for
    // run 3 and the trial's data set lists that run again.
    EXPECT_EQ(log.lines, (QStringList{"runs-changed 2"}));
    EXPECT_EQ(Values(*column.GetFirstAggregate()), (QStringList{QString(), QString(), QStringLiteral("6")}));
    EXPECT_EQ(Rows(*trialSet), (QStringList{"3:3"}));
}

}  // namespace

}  // namespace ZDataParameterCalculationMeasurementTests
