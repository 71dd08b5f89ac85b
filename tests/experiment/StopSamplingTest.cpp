/*
 * Each test starts a scripted control, stops or resets it, and then reads what the stop left
 * behind: the state, the fake hardware's flags, the calls logged by the run control, the runs that
 * remain and the settings. The fixture's start hook does the work of a real start, so a test
 * decides through it, and through the list of runs with recorded data, what the stop will find.
 * Both must be set before the state change, because the stop judges by what the start noted. A
 * deletion log is attached where it matters which run was deleted.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentFixture.h"
#include "platform/power/ExecutionState.h"

#include <gtest/gtest.h>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;
using ExperimentTestSupport::ScriptedControl;

namespace {

class RunDeletionLog : public ZEventHandlerHost {
public:
    explicit RunDeletionLog(IExperimentControl& control)
    {
        control.RunDeleted.AddHandler(
            ZTwoArgDelegate<RunDeletionLog, RunDeletionLog, IExperimentControl&, ZRunEventArgs&>(
                this, &RunDeletionLog::OnRunDeleted));
    }
    // Run numbers in the order their deletions were raised. A run announced twice appears twice,
    // so comparing the whole list also catches a repeated deletion.
    QList<int> deleted;

private:
    void OnRunDeleted(IExperimentControl&, ZRunEventArgs& args) { deleted << args.runNumber; }
};

}  // namespace

class StopSamplingTest : public ExperimentFixture {
protected:
    StopSamplingTest()
    {
        AddActiveSettings(1);
        // Like the real start: a new run begun, the hardware sampling, the
        // computer kept awake.
        control->onRecordingStarted = [this](ScriptedControl& started) {
            const ZNumberedObjectID run = CreateRecordedRun();
            started.SelectRun(run);
            // Notes that this start began the run itself, and which one. The stop goes by this
            // note, not by the current run, when it looks for an empty run to delete.
            started.NoteStart(ZExperimentControl::NewRunStart, ZExperimentControl::CollectionKind::Recording, run);
            hardware.sampling = true;
            ZExperimentControl::SetKeepSystemAwake(1);
        };
    }
};


TEST_F(StopSamplingTest, StoppingARecordingEndsTheHardwareTheCollectionAndTheAwakeRequest)
{
    // The first run created gets number 1. Listed here it counts as holding data, so the stop has
    // no empty run to delete.
    runControl.runsWithRecordedData << 1;
    ASSERT_TRUE(control->ChangeState(Recording));
    control->Stop();
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_FALSE(hardware.sampling);
    // Asked to raise its stopped event because the controller recorded.
    EXPECT_EQ(hardware.stopRaiseFlags, std::vector<bool>({true}));
    EXPECT_EQ(hardware.auxiliaryFlags, std::vector<bool>({true}));
    EXPECT_EQ(Platform::GetRecordedExecutionState(), Platform::ExecutionState::Continuous);
    // At least one, not exactly one: the hardware's stopped event can run the stop a second time
    // inside the first.
    EXPECT_GE(runControl.Count("StopRecording"), 1);
    EXPECT_EQ(runControl.Count("StopReplay"), 0);
    EXPECT_EQ(control->GetStartKind(), ZExperimentControl::NoStart);
}

// Run 1 is not listed as holding data, so it is empty and due for deletion. The outer and the
// nested stop both reach the run control, yet the run may be deleted and announced just once.
TEST_F(StopSamplingTest, TheNestedStopThroughTheStoppedEventDeletesTheEmptyRunOnce)
{
    RunDeletionLog log(*control);
    ASSERT_TRUE(control->ChangeState(Recording));
    control->Stop();
    // The hardware's stopped event ran the stop again inside the first one.
    EXPECT_EQ(runControl.Count("StopRecording"), 2);
    EXPECT_EQ(log.deleted, QList<int>({1}));
    EXPECT_EQ(runControl.Count("DeleteRunByNumber 1 0 7"), 1);
    EXPECT_TRUE(control->GetRunNumbers().isEmpty());
}

TEST_F(StopSamplingTest, SelectingAnOlderEmptyRunWhileRecordingNeverCostsTheRecordedRun)
{
    // Created before the start, so it takes number 1 and the recorded run number 2.
    const ZNumberedObjectID older = CreateRecordedRun();
    ASSERT_TRUE(control->ChangeState(Recording));
    const ZNumberedObjectID recorded = control->GetCurrentRunId();
    ASSERT_EQ(recorded.GetNumber(), 2);
    runControl.runsWithRecordedData << recorded.GetNumber();
    // Makes the empty run 1 current while run 2 is being recorded. A stop that judged by the
    // current run would find it empty and delete a run this start did not begin.
    control->SelectRun(older);
    RunDeletionLog log(*control);
    control->Stop();
    EXPECT_TRUE(log.deleted.isEmpty());
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({1, 2}));
}

// Counterpart of the test above: here neither run holds data. Run 2 goes although run 1 is
// current, and run 1 stays although it is just as empty, because the start noted run 2.
TEST_F(StopSamplingTest, TheEmptyRunThisStartBeganIsTheOneDeleted)
{
    const ZNumberedObjectID older = CreateRecordedRun();
    ASSERT_TRUE(control->ChangeState(Recording));
    control->SelectRun(older);
    RunDeletionLog log(*control);
    control->Stop();
    EXPECT_EQ(log.deleted, QList<int>({2}));
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({1}));
}

TEST_F(StopSamplingTest, KeepingEmptyRunsKeepsThemUnlessTheRecordingStillWaited)
{
    // The setting to keep empty runs matters for a start that reached Recording. One still waiting
    // for its trigger loses its run with either setting.
    const struct {
        int reached;
        bool keepEmptyRuns;
        bool deleted;
    } cases[] = {{Recording, true, false}, {Recording, false, true}, {WaitingForTrigger, true, true},
                 {WaitingForTrigger, false, true}};
    for (const auto& entry : cases) {
        control->SetKeepEmptyRuns(entry.keepEmptyRuns);
        // Sets the state the scripted start ends in. The request below is for Recording in each
        // case, also where the control then waits for a trigger.
        control->recording.state = entry.reached;
        ASSERT_TRUE(control->ChangeState(Recording));
        // Read afresh on each pass, since the control is shared and a run kept by an earlier pass
        // is still in the list.
        const int run = control->GetCurrentRunId().GetNumber();
        control->Stop();
        EXPECT_EQ(!control->GetRunNumbers().contains(run), entry.deleted)
            << entry.reached << " keep " << entry.keepEmptyRuns;
    }
}

// The run holds no data here, so what protects it is the start kind: a recording into the current
// run did not create that run.
TEST_F(StopSamplingTest, ARecordingIntoTheCurrentRunNeverDeletesIt)
{
    const ZNumberedObjectID current = CreateRecordedRun();
    control->onRecordingStarted = [this, current](ScriptedControl& started) {
        started.SelectRun(current);
        started.NoteStart(ZExperimentControl::CurrentRunStart, ZExperimentControl::CollectionKind::Recording, current);
        hardware.sampling = true;
    };
    ASSERT_TRUE(control->ChangeState(Recording));
    control->Stop();
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({1}));
}

TEST_F(StopSamplingTest, AfterRecordingTheRunBecomesThePlaybackRunWithoutAPosition)
{
    runControl.runsWithRecordedData << 1;
    ASSERT_TRUE(control->ChangeState(Recording));
    control->Stop();
    IExperimentSettings& active = control->GetActiveExperimentSettings();
    EXPECT_EQ(active.GetPlaybackRun(), ZNumberedObjectID(RunNamespaceName, 1));
    // The infinite value stands for no position. A missing entry would read as 0.0, so this also
    // shows that an entry for run 1 was written.
    EXPECT_EQ(active.GetPlaybackPositions().value(1), std::numeric_limits<double>::infinity());
}

TEST_F(StopSamplingTest, StoppingPlaybackEndsTheReplayAndNoCollection)
{
    ASSERT_TRUE(control->StartPlayback());
    control->Stop();
    EXPECT_EQ(runControl.Count("StopReplay"), 1);
    EXPECT_EQ(runControl.Count("StopRecording"), 0);
    // The hardware did not sample, so it was not asked to stop.
    EXPECT_TRUE(hardware.stopRaiseFlags.empty());
}

// The collection kind given to NoteStart selects the stop call on the run control. Each kind must
// lead to its own call once, and none of these may fall back to StopRecording.
TEST_F(StopSamplingTest, TheStopMatchesTheCollectionTheStartBegan)
{
    const struct {
        ZExperimentControl::CollectionKind kind;
        const char* stop;
    } cases[] = {{ZExperimentControl::CollectionKind::ManualSampling, "StopManualSampling"},
                 {ZExperimentControl::CollectionKind::Harvest, "StopHarvest"},
                 {ZExperimentControl::CollectionKind::HarvestIntoRun, "StopHarvestIntoRun"}};
    for (const auto& entry : cases) {
        // The log is shared by all passes, so it is emptied to make the counts below belong to
        // this pass.
        runControl.calls.clear();
        // The hook holds the entry by reference, so it may run only during this pass; the next
        // pass installs its own.
        control->onRecordingStarted = [&entry](ScriptedControl& started) {
            started.NoteStart(ZExperimentControl::CurrentRunStart, entry.kind, ZNumberedObjectID());
        };
        ASSERT_TRUE(control->ChangeState(Recording));
        control->Stop();
        EXPECT_EQ(runControl.Count(entry.stop), 1) << entry.stop;
        EXPECT_EQ(runControl.Count("StopRecording"), 0) << entry.stop;
    }
}

TEST_F(StopSamplingTest, TheWorkingSettingsLoseTheirConditionsAndSensorSettings)
{
    auto* working = static_cast<ZExperimentSettings*>(control->GetWorkingSettings());
    working->GetStartCondition().SetActive(true);
    working->GetStopCondition().SetActive(true);
    auto& sensor = hardware.AddSensor("Force", 1, 10.0, 0.001);
    LoadSettings(*working, SensorSettingsXml({{&sensor, 20.0, 7936}}));
    // Makes sure there is a sensor setting to lose; without it the check for an empty collection
    // at the end would prove nothing.
    ASSERT_EQ(working->GetSensorSettingsCollection().size(), 1);
    // Monitoring instead of Recording shows that the clearing does not depend on a run having been
    // recorded.
    ASSERT_TRUE(control->ChangeState(Monitoring));
    control->Stop();
    EXPECT_FALSE(working->GetStartCondition().IsActive());
    EXPECT_FALSE(working->GetStopCondition().IsActive());
    EXPECT_TRUE(working->GetSensorSettingsCollection().isEmpty());
}

// A reset during a recording has to do the work of a stop, ending the sampling and the awake
// request, before it drops settings 1 and the current run.
TEST_F(StopSamplingTest, AResetWhileRecordingEndsTheRunFirst)
{
    runControl.runsWithRecordedData << 1;
    ASSERT_TRUE(control->ChangeState(Recording));
    control->Reset();
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_FALSE(hardware.sampling);
    EXPECT_EQ(Platform::GetRecordedExecutionState(), Platform::ExecutionState::Continuous);
    EXPECT_FALSE(control->HasExperimentSettings(1));
    EXPECT_EQ(control->GetCurrentRunId(), ZNumberedObjectID());
}
