/*
 * Drives the repository through recording, manual sampling, harvest, replay, run deletion, trials
 * and Reset, and checks what its columns and listeners hear. The RunColumn objects write the calls
 * they receive into one shared list, in order, while RunEventLog turns repository events into text
 * in a list of its own. Many tests clear a list just before the call of interest and then compare
 * it whole, so an extra, missing or reordered call fails. Values stored for a run are read back
 * through the parameter manager.
 */
#include "data/repository/RepositoryFixture.h"
#include "data/repository/RunColumns.h"

#include "core/events/ZDelegate.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/measurements/independent/ZIndexMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/storage/StagingFolder.h"
#include "data/values/FixedIdentifiers.h"
#include "hardware/api/FakeHardwareMeasurement.h"

#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <cfloat>
#include <functional>

namespace TestSupport {
namespace {

// Every collection, target and trial event of the repository, as text.
class RunEventLog final : public ZEventHandlerHost {
public:
    // The aliases Collection and Trial hide the formatting methods of the same names, but only
    // inside this constructor.
    explicit RunEventLog(ZDataRepository& repository)
    {
        using Collection = ZTwoArgDelegate<RunEventLog, RunEventLog, ZData::IRepository&,
                                           ZData::DataCollectionEventArgs&>;
        using Trial = ZTwoArgDelegate<RunEventLog, RunEventLog, ZData::IRepository&, ZData::TrialEventArgs&>;
        repository.DataCollectionStarted.AddHandler(Collection(this, &RunEventLog::OnStarted));
        repository.DataCollectionStopped.AddHandler(Collection(this, &RunEventLog::OnStopped));
        repository.TrialAdded.AddHandler(Trial(this, &RunEventLog::OnTrialAdded));
        repository.TrialDeleting.AddHandler(Trial(this, &RunEventLog::OnTrialDeleting));
        repository.TrialDeleted.AddHandler(Trial(this, &RunEventLog::OnTrialDeleted));
        repository.ManualSamplingTargetsChanged.AddHandler(
            ZTwoArgDelegate<RunEventLog, RunEventLog, ZData::IRepository&, ZData::ManualSamplingTargetsChangedEventArgs&>(
                this, &RunEventLog::OnTargets));
        repository.RunMovedToTrial.AddHandler(
            ZTwoArgDelegate<RunEventLog, RunEventLog, ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs&>(
                this, &RunEventLog::OnMoved));
    }

    QStringList lines;
    // Taken from started and stopped events alike. It is kept out of the text because run ids
    // differ from one test run to the next.
    QUuid lastRunId;

private:
    // Writes state, previous state, value, option and continued flag after the kind. "started 1 0
    // 2.5 1 0" is a change from state 0 to 1 with value 2.5, the option set, and no continuation.
    void Collection(const char* kind, const ZData::DataCollectionEventArgs& a)
    {
        lastRunId = a.runId;
        lines.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(QLatin1String(kind))
                         .arg(a.state)
                         .arg(a.previousState)
                         .arg(a.collectionValue)
                         .arg(a.collectionOption)
                         .arg(a.continued));
    }
    void OnStarted(ZData::IRepository&, ZData::DataCollectionEventArgs& a) { Collection("started", a); }
    void OnStopped(ZData::IRepository&, ZData::DataCollectionEventArgs& a) { Collection("stopped", a); }
    void Trial(const char* kind, const ZData::TrialEventArgs& a)
    {
        lines.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(kind)).arg(a.trialNumber).arg(a.flag));
    }
    void OnTrialAdded(ZData::IRepository&, ZData::TrialEventArgs& a) { Trial("trial-added", a); }
    void OnTrialDeleting(ZData::IRepository&, ZData::TrialEventArgs& a) { Trial("trial-deleting", a); }
    void OnTrialDeleted(ZData::IRepository&, ZData::TrialEventArgs& a) { Trial("trial-deleted", a); }
    void OnTargets(ZData::IRepository&, ZData::ManualSamplingTargetsChangedEventArgs& a)
    {
        // Logs only how many targets there were and are, so a change of row in a single target
        // reads "targets 1 -> 1".
        lines.append(QStringLiteral("targets %1 -> %2").arg(a.previousTargets.size()).arg(a.newTargets.size()));
    }
    void OnMoved(ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs& a)
    {
        // "moved 1 2 1" means that run 1 went from trial 2 to trial 1.
        lines.append(QStringLiteral("moved %1 %2 %3").arg(a.runNumber).arg(a.previousTrialNumber).arg(a.trialNumber));
    }
};

// Gives each test three logging columns: A and B follow runs, U does not, and B alone has the
// sensor type. They are added in the order A, U, B, which is the order the expected lists show.
class RunFaceTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        events = std::make_unique<RunEventLog>(*repository);
        first = Add<RunColumn>(QStringLiteral("A"), log);
        untracked = Add<RunColumn>(QStringLiteral("U"), log, ZDataSourceType::Calculation, false);
        second = Add<RunColumn>(QStringLiteral("B"), log, ZDataSourceType::SensorMeasurement);
    }
    void TearDown() override
    {
        // The event log goes first, while the repository it subscribed to still exists.
        events.reset();
        RepositoryTest::TearDown();
    }
    ZDataParameterManager& Parameters() { return *ZDataRepository::GetDataParameterManager(); }
    // A value that was never stored comes back as an empty QVariant, which converts to an empty
    // string, an invalid date or a null id. The tests rely on this when they check isValid or
    // isNull.
    QVariant RunValue(const QUuid& run, const QUuid& parameter)
    {
        QVariant value;
        Parameters().GetRunParameterValue(value, run, parameter);
        return value;
    }

    // The user-entered columns' data sets keep their storage there.
    StagingFolder staging;
    QStringList log;
    std::unique_ptr<RunEventLog> events;
    // These pointers only observe; the fixture does not delete the columns through them.
    RunColumn* first = nullptr;
    RunColumn* untracked = nullptr;
    RunColumn* second = nullptr;
};

TEST_F(RunFaceTest, StartRecordingDefersStartsEveryRunColumnThenFlushesAndAnnounces)
{
    repository->StartRecording(1, 3, QStringLiteral("Run three"), 1, 2.5, true, 10.0);

    // The start lines carry the call's kind 1, number 3, mode 1, value 2.5, option and limit 10,
    // in that order. Each column is deferred right before its own start, and no flush comes until
    // the last column has started. U follows no run, so it gets only the flush.
    EXPECT_EQ(log, QStringList({"A defer", "A start 1 3 1 2.5 1 10 1", "B defer", "B start 1 3 1 2.5 1 10 1",
                                "A flush", "U flush", "B flush"}));
    EXPECT_EQ(events->lines, QStringList({"started 1 0 2.5 1 0"}));
    const QUuid run = repository->GetCurrentRunId();
    EXPECT_EQ(events->lastRunId, run);
    // The repository, the event and the column must all name the same run.
    EXPECT_EQ(first->lastRunId, run);
    EXPECT_EQ(RunValue(run, RunNameParameterID).toString(), QStringLiteral("Run three"));
    EXPECT_TRUE(RunValue(run, StartTimeParameterID).toDateTime().isValid());
    EXPECT_TRUE(RunValue(run, RecordingStartParameterID).toDateTime().isValid());
    EXPECT_EQ(repository->GetCollectionState(), 1);
    EXPECT_EQ(repository->GetDataMode(), 1);

    // A second start while recording does nothing.
    log.clear();
    // The different run number makes no difference: while a recording runs, no column hears
    // anything of another start.
    repository->StartRecording(1, 4, QString(), 1, 0.0, false, DBL_MAX);
    EXPECT_TRUE(log.isEmpty());
}

// The time axis must exist before any column's run takes values: the
// masters start first, wherever they sit in the registry.
TEST_F(RunFaceTest, TheMasterTimeColumnsStartBeforeEveryOtherColumn)
{
    auto* time = dynamic_cast<ZDataMeasurement*>(repository->FindDataSource(repository->GetMasterTimeToken().GetEUID()));
    auto* dateTime =
        dynamic_cast<ZDataMeasurement*>(repository->FindDataSource(repository->GetMasterDateTimeToken().GetEUID()));
    ASSERT_NE(time, nullptr);
    ASSERT_NE(dateTime, nullptr);
    // Evaluated whenever a column logs a call, so each line ends with the masters' states at that
    // very moment and not at the end of the start.
    const auto masterStates = [time, dateTime] {
        return QStringLiteral("masters %1 %2").arg(time->GetRecordingState()).arg(dateTime->GetRecordingState());
    };
    first->context = masterStates;
    second->context = masterStates;
    untracked->context = masterStates;

    repository->StartRecording(1, 3, QString(), 2, 0.0, false, DBL_MAX);
    ASSERT_FALSE(log.isEmpty());
    // Mode 2 puts both masters in state 2. Had a column been called before them, its line would
    // end with an older state.
    for (const QString& line : log)
        EXPECT_TRUE(line.endsWith(QStringLiteral("masters 2 2"))) << line.toStdString();

    log.clear();
    repository->StopRecording();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(time->GetRecordingState(), 0);
    EXPECT_EQ(dateTime->GetRecordingState(), 0);
}

TEST_F(RunFaceTest, TheLimitReachesTheColumnsOnlyInModeOne)
{
    const struct {
        int mode;
        // With the same limit of 10 passed in, mode 1 hands on 10 and mode 2 hands on DBL_MAX,
        // which prints as 1.79769e+308.
        QString expected;
    } cases[] = {{1, "A start 1 1 1 0 0 10 1"}, {2, "A start 1 1 2 0 0 1.79769e+308 1"}};
    for (const auto& c : cases) {
        log.clear();
        repository->StartRecording(1, 1, QString(), c.mode, 0.0, false, 10.0);
        // Index 1 is the line after "A defer". QList::value gives an empty string for a list that
        // is too short, so the check fails without reading out of range.
        EXPECT_EQ(log.value(1), c.expected) << c.mode;
        // Without this stop the second case's start would be ignored, as a recording would still
        // be running.
        repository->StopRecording();
    }
}

TEST_F(RunFaceTest, AKindOneStartOfAKnownNumberReusesTheRunAnotherKindMakesANewOneWithoutRow)
{
    repository->StartRecording(1, 5, QStringLiteral("first"), 1, 0.0, false, DBL_MAX);
    const QUuid run = repository->GetCurrentRunId();
    repository->StopRecording();
    EXPECT_TRUE(RunValue(run, StopTimeParameterID).toDateTime().isValid());

    // Kind and number together find the earlier run, and the new name does not make a new one.
    repository->StartRecording(1, 5, QStringLiteral("again"), 1, 0.0, false, DBL_MAX);
    EXPECT_EQ(repository->GetCurrentRunId(), run);
    repository->StopRecording();

    repository->StartRecording(8, 5, QStringLiteral("other"), 1, 0.0, false, DBL_MAX);
    const QUuid other = repository->GetCurrentRunId();
    EXPECT_NE(other, run);
    // The run of the other kind has an id but no row in the parameter manager.
    EXPECT_FALSE(Parameters().HasRun(other));
    repository->StopRecording();
}

TEST_F(RunFaceTest, StopRecordingStopsEveryColumnWithTheLimitAndIdleStopsRaiseNothing)
{
    repository->StartRecording(1, 1, QString(), 1, 0.0, false, 7.0);
    log.clear();
    events->lines.clear();
    repository->StopRecording();
    // Unlike the start, the stop also reaches U. All columns are stopped with the limit given at
    // the start, before the first flush.
    EXPECT_EQ(log, QStringList({"A defer", "A stop 7", "U defer", "U stop 7", "B defer", "B stop 7", "A flush",
                                "U flush", "B flush"}));
    // Goes from state 1 to 0; the value and the option of the start are not repeated.
    EXPECT_EQ(events->lines, QStringList({"stopped 0 1 0 0 0"}));
    EXPECT_TRUE(repository->GetCurrentRunId().isNull());

    events->lines.clear();
    // With nothing running, the stop must not raise a second event.
    repository->StopRecording();
    EXPECT_TRUE(events->lines.isEmpty());
}

TEST_F(RunFaceTest, ManualSamplingAppendsAndItsStopTellsOnlySensorColumns)
{
    repository->StartManualSampling(1, 2, QString(), 2);
    // Runs are appended to here, not started, with kind 1, number 2 and mode 2. As in a recording,
    // U gets just the flush.
    EXPECT_EQ(log, QStringList({"A defer", "A append 1 2 2", "B defer", "B append 1 2 2", "A flush", "U flush",
                                "B flush"}));
    EXPECT_EQ(repository->GetDataMode(), 2);
    log.clear();
    repository->StopManualSampling();
    // Only B, the sensor column, is deferred and told of the stop, yet all three are flushed.
    EXPECT_EQ(log, QStringList({"B defer", "B stop-manual", "A flush", "U flush", "B flush"}));
}

// Each manual sampling hands the data timer a time sync of its own, which
// the timer lets go of before the stop destroys it.
TEST_F(RunFaceTest, ManualSamplingGivesTheDataTimerAFreshTimeSyncUntilItsStop)
{
    // The same timer object is followed through both samplings; its time sync must be null before,
    // between and after them.
    ZDataTimer* timer = repository->GetDataTimerObject();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetTimeSync(), nullptr);
    repository->StartManualSampling(1, 1, QString(), 2);
    EXPECT_NE(timer->GetTimeSync(), nullptr);
    repository->StopManualSampling();
    EXPECT_EQ(timer->GetTimeSync(), nullptr);
    repository->StartManualSampling(1, 2, QString(), 2);
    EXPECT_NE(timer->GetTimeSync(), nullptr);
    repository->StopManualSampling();
    EXPECT_EQ(timer->GetTimeSync(), nullptr);
}

TEST_F(RunFaceTest, AHarvestRecordsTheRatesOfItsSensorsExceptPhotogateTimers)
{
    // Both sensors stay on the stack until the harvest has stopped, as the harvest is given their
    // addresses.
    FakeSensor probe;
    probe.samplePeriod = 0.05;
    FakeSensor photogate;
    photogate.photogateTimer = true;
    repository->StartHarvest({&probe, &photogate}, 4, QStringLiteral("Logged"));
    // Taken before the stop, which leaves no current run to ask for.
    const QUuid run = repository->GetCurrentRunId();
    repository->StopHarvest();
    const QVariantMap rates = RunValue(run, RatesParameterID).toMap();
    // The map is keyed by the sensor's id as text. The photogate timer must have no entry at all,
    // not one with a zero rate.
    EXPECT_EQ(rates.keys(), QStringList{probe.uuid.toString()});
    EXPECT_DOUBLE_EQ(rates.value(probe.uuid.toString()).toDouble(), 0.05);
    EXPECT_EQ(RunValue(run, RunNameParameterID).toString(), QStringLiteral("Logged"));
}

TEST_F(RunFaceTest, EndPreStartTurnsStateFourIntoOneOnly)
{
    // Outside state 4 the call does nothing: no column hears it.
    repository->EndPreStart(1.0, 2.0);
    EXPECT_TRUE(log.isEmpty());
    repository->StartRecording(1, 1, QString(), 4, 0.0, false, DBL_MAX);
    log.clear();
    events->lines.clear();
    repository->EndPreStart(1.5, 0.0);
    // The call's 1.5 and 0 come first and the limit last, here DBL_MAX because the start set none.
    EXPECT_EQ(log.value(1), QStringLiteral("A prestart-end 1.5 0 1 1.79769e+308"));
    // The event shows the step from state 4 to state 1 and is not marked as a continuation.
    EXPECT_EQ(events->lines, QStringList({"started 1 4 0 0 0"}));
    EXPECT_EQ(repository->GetCollectionState(), 1);
}

TEST_F(RunFaceTest, RunTrackingColumnsHearTheStateOfTheTriggeredStartAndOfTheStop)
{
    repository->StartRecording(1, 1, QString(), 4, 0.0, false, DBL_MAX);
    // A plain start sends no separate state update. The later list therefore holds just 1 from the
    // end of the pre-start and 0 from the stop.
    EXPECT_TRUE(first->updatedStates.isEmpty()) << "the start itself carries the state";
    repository->EndPreStart(1.5, 0.0);
    repository->StopRecording();
    EXPECT_EQ(first->updatedStates, QVector<int>({1, 0}));
    EXPECT_EQ(second->updatedStates, QVector<int>({1, 0}));
    // U misses the change to 1 because it follows no run, but the stop goes to all columns.
    EXPECT_EQ(untracked->updatedStates, QVector<int>({0})) << "stopped, though it follows no run";
}

TEST_F(RunFaceTest, ContinueRunTakesTheRunsModeAndNeitherDefersNorFlushes)
{
    repository->StartRecording(1, 6, QString(), 2, 0.0, false, DBL_MAX);
    repository->StopRecording();
    log.clear();
    events->lines.clear();
    // Only the number is given. The mode 2 that the columns and the event show comes from the
    // earlier recording of run 6.
    repository->ContinueRun(6);
    EXPECT_EQ(log, QStringList({"A continue 2", "U continue 2", "B continue 2"}));
    // The last field is 1, which sets a continued run apart from a fresh start.
    EXPECT_EQ(events->lines, QStringList({"started 2 0 0 0 1"}));
}

TEST_F(RunFaceTest, ReplayOfAnUnknownRunStaysInReplayModeUntilStopped)
{
    // No run 99 was recorded. The repository enters data mode 4 all the same, but no column is
    // told to replay.
    repository->StartReplay(99);
    EXPECT_EQ(repository->GetDataMode(), 4);
    EXPECT_FALSE(repository->IsReplaySwitching());
    EXPECT_TRUE(log.isEmpty());
    repository->StartReplay(99);
    repository->StopReplay();
    EXPECT_EQ(repository->GetDataMode(), 0);
    // The list was empty before, so these lines also show that the second start added nothing.
    EXPECT_EQ(log, QStringList({"A replay-stop", "U replay-stop", "B replay-stop"}));
}

TEST_F(RunFaceTest, DeleteAndRestoreRunReachTheRunTrackingColumnsAndTheRow)
{
    repository->StartRecording(1, 3, QString(), 1, 0.0, false, DBL_MAX);
    const QUuid run = repository->GetCurrentRunId();
    repository->StopRecording();
    log.clear();
    repository->DeleteRunByNumber(1, 3, true, 0);
    // A and B delete their data; U is merely flushed, as it holds no part in the run.
    EXPECT_EQ(log, QStringList({"A defer", "A delete 1 1", "B defer", "B delete 1 1", "A flush", "U flush",
                                "B flush"}));
    // The run's parameters leave with it and must return with the restore below.
    EXPECT_FALSE(Parameters().HasRun(run));
    log.clear();
    repository->RestoreRun(run);
    EXPECT_TRUE(Parameters().HasRun(run));
    EXPECT_EQ(log.value(1), QStringLiteral("A undelete 1"));
}

// A user-entered column whose data do not go with the runs keeps the run's
// values under the run's name; the one whose data do go loses and regains
// its set with the run.
TEST_F(RunFaceTest, AUserEnteredColumnKeepingItsDataNamesTheSetAfterTheDeletedRun)
{
    // Makes a column and sets whether its data sets go with deleted runs. It gives null when no
    // column of the right type is found, so the callers assert on the result.
    const auto makeColumn = [this](const QString& name, bool deletionFollows) {
        const ZDataToken token = repository->CreateUserEnteredMeasurementWithNewId(name, 1, true);
        auto* column = dynamic_cast<ZUserEnteredDataMeasurement*>(repository->GetDataSource(token.GetEUID()));
        if (column != nullptr)
            column->SetDataSetDeletionFollowsRuns(deletionFollows);
        return column;
    };
    ZUserEnteredDataMeasurement* keeping = makeColumn(QStringLiteral("Kept"), false);
    ZUserEnteredDataMeasurement* following = makeColumn(QStringLiteral("Following"), true);
    ASSERT_NE(keeping, nullptr);
    ASSERT_NE(following, nullptr);
    repository->StartRecording(1, 2, QStringLiteral("Warm water"), 1, 0.0, false, DBL_MAX);
    const QUuid run = repository->GetCurrentRunId();
    repository->StopRecording();
    // The pointer is kept to show later that the set is the same object after the deletion and
    // after the restore, not a copy.
    ZDataSet* kept = keeping->GetDataSetByID(run);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(following->GetDataSetByID(run), nullptr);

    repository->DeleteRun(run, true, 0);
    EXPECT_EQ(keeping->GetDataSetByID(run), kept);
    // The parameter row that held the run's name goes with the run, so the set that stays behind
    // has to carry the name itself.
    EXPECT_EQ(kept->GetName(), QStringLiteral("Warm water"));
    EXPECT_EQ(following->GetDataSetByID(run), nullptr);

    repository->RestoreRun(run);
    EXPECT_EQ(keeping->GetDataSetByID(run), kept);
    // Only the presence of a set is checked here, not that it is the object from before.
    EXPECT_NE(following->GetDataSetByID(run), nullptr);
}

TEST_F(RunFaceTest, GroupDataSetsOnlyForTheirTypes)
{
    for (int type : {1, 10, 13})
        EXPECT_FALSE(repository->DeleteGroupDataSet(type, QUuid::createUuid(), true)) << type;
    EXPECT_TRUE(log.isEmpty());
    // The ids are random and match no data set, so the answer of true depends on the type alone.
    for (int type : {8, 9, 11, 12})
        EXPECT_TRUE(repository->DeleteGroupDataSet(type, QUuid::createUuid(), true)) << type;
}

TEST_F(RunFaceTest, WriteManualSampleAnswers)
{
    // A's own answer is set to 10 so that it can be told from the repository's answers in the
    // table.
    first->sampleAnswer = 10;
    const auto target = [](const QUuid& euid, int row) {
        ZDataToken token(euid, QUuid(), ZDataSourceType::Calculation, -1);
        token.SetRow(row);
        return token;
    };
    // Row -1 gives 2 and an unknown column gives 12. A known column's own answer, 10, is passed
    // through, but the id for all columns gives 0 even though A still answers 10.
    const struct {
        ZDataToken target;
        int expected;
    } cases[] = {
        {target(first->GetEUID(), -1), 2},
        {target(QUuid::createUuid(), 0), 12},
        {target(first->GetEUID(), 4), 10},
        {target(repository->GetAllColumnsId(), 1), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(repository->WriteManualSample(c.target, ZPhysicalQuantity(1.0, 0)), c.expected);
    // The first two targets reach no column. The third reaches A with row 4, and the last reaches
    // all three with row 1, U included.
    EXPECT_EQ(log, QStringList({"A sample 4", "A sample 1", "U sample 1", "B sample 1"}));
}

TEST_F(RunFaceTest, ManualSamplingTargetsRaiseOnlyWhenAnEuidOrRowDiffers)
{
    ZDataToken target(first->GetEUID(), QUuid(), 1007, -1);
    target.SetRow(0);
    repository->SetManualSamplingTargets({target});
    // Setting an equal list again must stay silent; the new row set through the single-target call
    // then raises the second event.
    repository->SetManualSamplingTargets({target});
    target.SetRow(1);
    repository->SetManualSamplingTarget(target);
    EXPECT_EQ(events->lines, QStringList({"targets 0 -> 1", "targets 1 -> 1"}));
    EXPECT_EQ(repository->GetManualSamplingTarget().GetRow(), 1);
}

TEST_F(RunFaceTest, RegisteredRunsGetTheDefaultNameAndTheMonitorRunNoTrial)
{
    repository->CreateTrial(1, QStringLiteral("T1"));
    // A trial has to be current before the run is registered, since that is how the run gets its
    // trial.
    repository->SetCurrentTrial(1);
    const QUuid run = QUuid::createUuid();
    repository->RegisterRun(run, 7, QString());
    EXPECT_EQ(RunValue(run, RunNameParameterID).toString(), QStringLiteral("!Run 7!"));
    EXPECT_FALSE(RunValue(run, TrialIDParameterID).toUuid().isNull());

    // The number is unsigned, so -4 wraps around to a very large value. Although trial 1 is still
    // current, this run must get no trial.
    repository->StartRecording(1, static_cast<unsigned>(-4), QString(), 3, 0.0, false, DBL_MAX);
    const QUuid monitor = repository->GetCurrentRunId();
    EXPECT_TRUE(RunValue(monitor, TrialIDParameterID).toUuid().isNull());
}

TEST_F(RunFaceTest, TrialsAreCreatedOnceDeletedWithTheirEventsAndRunsMovedOnSuccess)
{
    EXPECT_FALSE(repository->CreateTrial(1, QStringLiteral("one")).isNull());
    // A trial number can be used once; the second attempt answers with a null id.
    EXPECT_TRUE(repository->CreateTrial(1, QStringLiteral("again")).isNull());
    EXPECT_TRUE(repository->TrialNumberExists(1));
    repository->CreateTrial(2, QStringLiteral("two"));
    repository->SetCurrentTrial(2);
    EXPECT_EQ(repository->GetCurrentTrialNumber(), 2u);

    // Recorded while trial 2 is current, so the run starts out there and the move below reads
    // "moved 1 2 1".
    repository->StartRecording(1, 1, QString(), 1, 0.0, false, DBL_MAX);
    repository->StopRecording();
    events->lines.clear();
    repository->MoveRunToTrial(1, 1);
    // Neither this move, to the trial the run is already in, nor the next one, of an unknown run,
    // raises an event.
    repository->MoveRunToTrial(1, 1);
    repository->MoveRunToTrial(9, 1);
    repository->DeleteTrial(2, true);
    // There is no trial 5, so neither the deleting nor the deleted event is raised for it.
    repository->DeleteTrial(5, true);
    EXPECT_EQ(events->lines, QStringList({"moved 1 2 1", "trial-deleting 2 1", "trial-deleted 2 1"}));
}

TEST_F(RunFaceTest, SampleRateChangesReachEveryMeasurementColumn)
{
    repository->NotifySampleRateChanged();
    // U is told as well, and nothing is deferred or flushed around the change.
    EXPECT_EQ(log, QStringList({"A rate", "U rate", "B rate"}));
}

// A new workbook starts with none of the last one's collection: after a
// session of manual sampling (or of recording) the repository reports no
// collection and no data mode, and its row index is no live column.
TEST_F(RunFaceTest, ANewWorkbookForgetsTheLastCollection)
{
    // Looks the column up anew on each call, because a reset replaces the built-in columns and a
    // stored pointer would no longer be valid.
    const auto indexIsLive = [this] {
        auto* index = dynamic_cast<ZIndexMeasurement*>(repository->FindDataSource(MasterIndexEUID));
        return index != nullptr && index->Rows().IsLive();
    };
    // std::function lets both sessions share one table, since each lambda has a type of its own.
    struct Case {
        const char* what;
        std::function<void()> session;
    };
    // Both cases run on the same repository, so the second also shows that a reset repository can
    // record run 1 afresh.
    const Case cases[] = {
        {"manual sampling",
         [this] {
             repository->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
             repository->StopManualSampling();
         }},
        {"recording with a limit",
         [this] {
             repository->StartRecording(1, 1, QStringLiteral("Run 1"), 1, 0.0, false, 5.0);
             repository->StopRecording();
         }},
    };
    for (const Case& c : cases) {
        // Adds the session's name to any failure reported in this pass.
        SCOPED_TRACE(c.what);
        c.session();
        repository->Reset();
        EXPECT_EQ(repository->GetDataMode(), 0);
        EXPECT_EQ(repository->GetCollectionState(), 0);
        EXPECT_FALSE(repository->IsCollecting());
        EXPECT_TRUE(repository->GetCurrentRunId().isNull());
        EXPECT_TRUE(repository->GetManualSamplingTargets().isEmpty());
        // Matters most after the recording, whose limit of 5 must not carry over.
        EXPECT_EQ(repository->GetCollectionLimit(), DBL_MAX) << "no limit";
        EXPECT_FALSE(indexIsLive());
    }
}

}  // namespace
}  // namespace TestSupport
