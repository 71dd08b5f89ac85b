/*
 * Checks the controller's state machine: which changes of state are allowed, which events each
 * attempt raises, and what those events and the queries report. Tests bring the controller into a
 * state with EnterState, attach a log, try a change and go back with LeaveState. The log is
 * attached after the state is entered, so that it holds the events of the tested change alone. The
 * cases are written with the numbers 0 to 4, in the order idle, waiting, recording, playing back
 * and monitoring.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;

namespace {

// The controller's state events as "changing old->new" and
// "changed old->new", with the records they carried.
class StateEventLog : public ZEventHandlerHost {
public:
    // Subscribes to both events with one log, so that their order is recorded along with their
    // content.
    explicit StateEventLog(IExperimentControl& control)
    {
        using Delegate = ZTwoArgDelegate<StateEventLog, StateEventLog, IExperimentControl&, ZExperimentControlEventArgs&>;
        control.RecordingStateChanging.AddHandler(Delegate(this, &StateEventLog::OnChanging));
        control.RecordingStateChanged.AddHandler(Delegate(this, &StateEventLog::OnChanged));
    }

    QStringList entries;
    std::vector<ZExperimentControlEventArgs> records;

private:
    void OnChanging(IExperimentControl&, ZExperimentControlEventArgs& args) { Note("changing", args); }
    void OnChanged(IExperimentControl&, ZExperimentControlEventArgs& args) { Note("changed", args); }
    // Adds to both lists in one step, so a text and its record share an index. The record is a
    // copy, because the arguments belong to the event being raised.
    void Note(const char* kind, const ZExperimentControlEventArgs& args)
    {
        entries << QStringLiteral("%1 %2->%3").arg(kind).arg(args.oldState).arg(args.newState);
        records.push_back(args);
    }
};

}  // namespace

using StateMachineTest = ExperimentFixture;


TEST_F(StateMachineTest, TheTableAllowsTheStartsFromIdleAndTheReturnsToIdle)
{
    const struct {
        int from;
        std::vector<int> allowed;
    } cases[] = {
        {Idle, {WaitingForTrigger, Recording, PlayingBack, Monitoring}},
        {WaitingForTrigger, {Idle, Recording}},
        {Recording, {Idle}},
        {PlayingBack, {Idle}},
        {Monitoring, {Idle}},
    };
    for (const auto& entry : cases) {
        EnterState(entry.from);
        EXPECT_EQ(control->GetAllowedTargetStates(), entry.allowed) << entry.from;
        // Runs through the whole range of states, the current one included, so a transition that
        // is missing from the list has to be refused. The values 5 and -1 tested afterwards lie
        // just outside the range.
        for (int target = 0; target < 5; ++target) {
            const bool allowed =
                std::find(entry.allowed.begin(), entry.allowed.end(), target) != entry.allowed.end();
            EXPECT_EQ(control->IsTransitionAllowed(target), allowed) << entry.from << "->" << target;
        }
        EXPECT_FALSE(control->IsTransitionAllowed(5));
        EXPECT_FALSE(control->IsTransitionAllowed(-1));
        // Goes back so that the next case can enter its own state from idle.
        LeaveState();
    }
    EXPECT_EQ(ZExperimentControl::GetAllStates(), std::vector<int>({0, 1, 2, 3, 4}));
}

TEST_F(StateMachineTest, EveryTransitionRaisesWhatItsOutcomeSays)
{
    // (from, target) -> the events and the state after, for all 25 pairs.
    const struct {
        int from;
        int target;
        // A change that goes through raises both events, and one refused by the table raises just
        // the first. Asking for the current state raises nothing, except in idle, where 0->0 is
        // announced and then refused. For 0->1 the call returns true although the controller ends
        // in idle, which the second event reports as 0->0.
        QStringList events;
        int after;
        bool result;
    } cases[] = {
        {0, 0, {"changing 0->0"}, 0, false},
        {0, 1, {"changing 0->1", "changed 0->0"}, 0, true},
        {0, 2, {"changing 0->2", "changed 0->2"}, 2, true},
        {0, 3, {"changing 0->3", "changed 0->3"}, 3, true},
        {0, 4, {"changing 0->4", "changed 0->4"}, 4, true},
        {1, 0, {"changing 1->0", "changed 1->0"}, 0, true},
        {1, 1, {}, 1, false},
        {1, 2, {"changing 1->2", "changed 1->2"}, 2, true},
        {1, 3, {"changing 1->3"}, 1, false},
        {1, 4, {"changing 1->4"}, 1, false},
        {2, 0, {"changing 2->0", "changed 2->0"}, 0, true},
        {2, 1, {"changing 2->1"}, 2, false},
        {2, 2, {}, 2, false},
        {2, 3, {"changing 2->3"}, 2, false},
        {2, 4, {"changing 2->4"}, 2, false},
        {3, 0, {"changing 3->0", "changed 3->0"}, 0, true},
        {3, 1, {"changing 3->1"}, 3, false},
        {3, 2, {"changing 3->2"}, 3, false},
        {3, 3, {}, 3, false},
        {3, 4, {"changing 3->4"}, 3, false},
        {4, 0, {"changing 4->0", "changed 4->0"}, 0, true},
        {4, 1, {"changing 4->1"}, 4, false},
        {4, 2, {"changing 4->2"}, 4, false},
        {4, 3, {"changing 4->3"}, 4, false},
        {4, 4, {}, 4, false},
    };
    for (const auto& entry : cases) {
        EnterState(entry.from);
        StateEventLog log(*control);
        TestSupport::LogCapture errors;
        EXPECT_EQ(control->ChangeState(entry.target), entry.result) << entry.from << "->" << entry.target;
        EXPECT_EQ(log.entries, entry.events) << entry.from << "->" << entry.target;
        EXPECT_EQ(control->GetState(), entry.after) << entry.from << "->" << entry.target;
        // A false result alone does not mean the table refused: 2->2 also returns false, but
        // silently. The message is expected just where a change was announced first, as with 2->3.
        const bool refusedByTable = !entry.result && !entry.events.isEmpty();
        EXPECT_EQ(errors.Contains("\"StateTransitionIsInvalid\""), refusedByTable)
            << entry.from << "->" << entry.target;
        LeaveState();
    }
}

TEST_F(StateMachineTest, TheRecordsCarryTheRunTheModesAndTheConditionFlag)
{
    ZExperimentSettings& settings = AddActiveSettings(4);
    settings.SetRecordingMode(RecordingModeManual);
    // The run and the mode are set before the log is attached and the state changed, as each
    // record is expected to carry them.
    control->SetCurrentRun(ZNumberedObjectID(RunNamespaceName, 7));
    StateEventLog log(*control);
    ASSERT_TRUE(control->ChangeState(Monitoring));
    ASSERT_EQ(log.records.size(), 2u);
    // Both records must be equal in these fields. The one raised before the change already names
    // monitoring as the new state, so a listener can tell what is coming.
    for (const ZExperimentControlEventArgs& record : log.records) {
        EXPECT_EQ(record.runId, ZNumberedObjectID(RunNamespaceName, 7));
        EXPECT_EQ(record.oldState, Idle);
        EXPECT_EQ(record.newState, Monitoring);
        EXPECT_EQ(record.oldRecordingMode, RecordingModeManual);
        EXPECT_EQ(record.newRecordingMode, RecordingModeManual);
        EXPECT_FALSE(record.conditionInitiated);
    }
    EXPECT_EQ(control->GetRunningSettingsId(), 4);
    EXPECT_EQ(control->GetRunningExperimentSettings().GetId(), 4);
}

TEST_F(StateMachineTest, AFailingStartEndsIdleWithoutARunningSet)
{
    AddActiveSettings(2);
    // Lifts the need for sensors, so the start gets as far as the scripted result and fails on
    // that.
    control->SetAllowStartWithoutSensors(true);
    control->monitoring.result = HardwareError;
    StateEventLog log(*control);
    TestSupport::LogCapture errors;
    EXPECT_FALSE(control->StartMonitoring());
    EXPECT_EQ(control->GetState(), Idle);
    // The set is active but must not be left marked as running after the failure; 0 means none is.
    EXPECT_EQ(control->GetRunningSettingsId(), 0);
    // The second event tells listeners who prepared for the announced monitoring that the
    // controller ended up idle again.
    EXPECT_EQ(log.entries, QStringList({"changing 0->4", "changed 0->0"}));
    EXPECT_TRUE(errors.Contains("\"HardwareError\""));
}

TEST_F(StateMachineTest, StopInIdleRaisesNothing)
{
    StateEventLog log(*control);
    // Stop checks for idle itself: asking for the change from idle to idle would raise a changing
    // event and log a refusal.
    control->Stop();
    EXPECT_TRUE(log.entries.isEmpty());
}

TEST_F(StateMachineTest, SamplingAndPlayingBackFollowTheState)
{
    const struct {
        int state;
        bool sampling;
        // Waiting for a trigger counts as sampling even though nothing is recorded yet. Playing
        // back does not, so a controller that is not idle is not necessarily sampling.
        bool playingBack;
    } cases[] = {{Idle, false, false}, {WaitingForTrigger, true, false}, {Recording, true, false},
                 {PlayingBack, false, true}, {Monitoring, true, false}};
    for (const auto& entry : cases) {
        EnterState(entry.state);
        EXPECT_EQ(control->IsSampling(), entry.sampling) << entry.state;
        EXPECT_EQ(control->IsPlayingBack(), entry.playingBack) << entry.state;
        EXPECT_EQ(control->IsIdle(), entry.state == Idle) << entry.state;
        LeaveState();
    }
}
