// The controller's side of playback: entering PlayingBack at the stored
// position, the operations forwarded to the replay clock and the clock's
// events turned into PlaybackChanged.
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentFixture.h"
#include "platform/power/ExecutionState.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;

namespace {

// Keeps the kind and the time of each event at the same index, so that an entry in one list can be
// matched with the other.
class PlaybackLog : public ZEventHandlerHost {
public:
    explicit PlaybackLog(IExperimentControl& control)
    {
        control.PlaybackChanged.AddHandler(
            ZTwoArgDelegate<PlaybackLog, PlaybackLog, IExperimentControl&, PlaybackEventArgs&>(
                this, &PlaybackLog::OnChanged));
    }
    std::vector<int> kinds;
    std::vector<double> times;

private:
    void OnChanged(IExperimentControl&, PlaybackEventArgs& args)
    {
        kinds.push_back(args.kind);
        times.push_back(args.time);
    }
};

class ControllerPlaybackTest : public ExperimentFixture {
protected:
    ControllerPlaybackTest()
    {
        // The settings and clock members below are initialised before this body runs, so the clock
        // can be used here. The range of 1 to 5 is what the seeks and limits in the tests are
        // measured against.
        control->realStarts = true;
        clock.active = true;
        clock.rangeStart = ZDataValue(1.0);
        clock.rangeEnd = ZDataValue(5.0);
    }
    // A recorded run, current and played by the active set.
    ZNumberedObjectID PlayableRun()
    {
        // Playback needs both steps after the recording: the run has to be current in the
        // controller and has to be the one the active settings play.
        const ZNumberedObjectID run = CreateRecordedRun();
        control->SelectRun(run);
        settings.SetPlaybackRun(run, true);
        return run;
    }

    ZExperimentSettings& settings = AddActiveSettings(1);
    ExperimentTestSupport::FakeReplayClock& clock = runControl.replayClock;
};

TEST_F(ControllerPlaybackTest, WithoutACurrentRunPlaybackDoesNotStart)
{
    // The capture has to exist before the call, as the refusal is reported through the log as well
    // as by the return value.
    TestSupport::LogCapture errors;
    EXPECT_FALSE(control->StartPlayback());
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_TRUE(errors.Contains(QStringLiteral("\"NoCurrentRun\"")));
    EXPECT_FALSE(control->CanStartPlayback());
}

TEST_F(ControllerPlaybackTest, PlaybackStartsAtTheStoredPositionOrTheRunsFirstTime)
{
    const ZNumberedObjectID run = PlayableRun();
    EXPECT_TRUE(control->CanStartPlayback());
    settings.SetPlaybackSpeed(-2);
    // Positions are stored by run number, so this one applies to the run just made and differs
    // from the range start of 1.0.
    settings.SetPlaybackPosition(run.GetNumber(), 2.5);
    ASSERT_TRUE(control->StartPlayback());
    EXPECT_EQ(control->GetState(), PlayingBack);
    EXPECT_TRUE(runControl.calls.contains(QStringLiteral("StartReplay %1").arg(run.GetNumber())));
    // The stored position and speed are both handed to the clock as part of the start, with no
    // further call from the test.
    EXPECT_EQ(clock.seeks.back(), 2.5);
    EXPECT_EQ(clock.speed, -2);
    // On Windows these flags keep the system and the display awake, so a long playback without
    // user input is not cut off.
    EXPECT_EQ(Platform::GetRecordedExecutionState(), Platform::ExecutionState::Continuous |
                                                         Platform::ExecutionState::SystemRequired |
                                                         Platform::ExecutionState::DisplayRequired);
    control->StopPlayback();
    EXPECT_EQ(control->GetState(), Idle);

    // With the stored position gone, the start falls back to the beginning of the clock's range,
    // 1.0. The stop above comes first so that this is a new start.
    settings.RemovePlaybackPosition(run.GetNumber());
    ASSERT_TRUE(control->StartPlayback());
    EXPECT_EQ(clock.seeks.back(), 1.0);
    control->StopPlayback();
}

TEST_F(ControllerPlaybackTest, TheClocksEventsBecomePlaybackChangedAndTheTimeIsStored)
{
    const ZNumberedObjectID run = PlayableRun();
    ASSERT_TRUE(control->StartPlayback());
    // Attached after the start, so whatever the start itself raises is not in the log.
    PlaybackLog log(*control);
    control->ResumePlayback();
    EXPECT_TRUE(control->IsPlaybackRunning());
    clock.MoveTo(3.25);
    control->SetPlaybackSpeed(2);
    control->PausePlayback();
    control->SetPlaybackSpeed(1);
    control->SetPlaybackMuted(true);
    // In order: resume gives 0, the clock's move 2, a speed change while running 0, the pause 1,
    // and the speed and mute changes while paused 1 each. A change of settings thus repeats the
    // kind for the current running state.
    EXPECT_EQ(log.kinds, (std::vector<int>{0, 2, 0, 1, 1, 1}));
    EXPECT_EQ(log.times[1], 3.25);
    // The clock's move also wrote the time into the settings under the run's number, which is
    // where the next start looks for it.
    EXPECT_EQ(settings.GetPlaybackPosition(run.GetNumber()), 3.25);
    EXPECT_TRUE(control->IsPlaybackMuted());
    control->StopPlayback();
    // Unsubscribed after the stop.
    clock.MoveTo(4.0);
    // The move to 4.0 after the stop adds nothing to the six entries.
    EXPECT_EQ(log.kinds.size(), 6u);
}

TEST_F(ControllerPlaybackTest, StepsTimesAndSpeedsGoToTheClock)
{
    // Kinds 1 and 2 both end as a single step back, and 3 and 4 as a single step forward. Kinds
    // outside 0 to 5 send no command and are otherwise ignored.
    const struct {
        int kind;
        QStringList commands;
    } steps[] = {{0, {"Rewind"}},   {1, {"StepBack"}},    {2, {"StepBack"}}, {3, {"StepForward"}},
                 {4, {"StepForward"}}, {5, {"GoToEnd"}}, {6, {}},           {-1, {}}};
    for (const auto& step : steps) {
        // The clock collects its commands, so the list is emptied to compare one step at a time.
        clock.commands.clear();
        control->StepPlayback(step.kind);
        EXPECT_EQ(clock.commands, step.commands) << step.kind;
    }

    // Times are held within the clock's range of 1 to 5: 7 becomes 5, 0 becomes 1, and 3 is passed
    // on unchanged.
    const struct {
        double asked;
        double moved;
    } times[] = {{7.0, 5.0}, {0.0, 1.0}, {3.0, 3.0}};
    for (const auto& time : times) {
        control->SetPlaybackTime(time.asked);
        EXPECT_EQ(clock.seeks.back(), time.moved) << time.asked;
    }
    // With both ends empty there is nothing to hold the time to, so even -3 reaches the clock as
    // asked.
    clock.rangeStart = ZDataValue();
    clock.rangeEnd = ZDataValue();
    control->SetPlaybackTime(-3.0);
    EXPECT_EQ(clock.seeks.back(), -3.0);

    int lowest = 0;
    int highest = 0;
    control->GetPlaybackSpeedRange(lowest, highest);
    EXPECT_EQ(lowest, -4);
    EXPECT_EQ(highest, 4);
    // Slower and faster are judged against the ends of the speed range: at -4 there is nothing
    // slower, at 4 nothing faster.
    control->SetPlaybackSpeed(-4);
    EXPECT_FALSE(control->CanPlaybackSlower());
    EXPECT_TRUE(control->CanPlaybackFaster());
    control->SetPlaybackSpeed(4);
    EXPECT_TRUE(control->CanPlaybackSlower());
    EXPECT_FALSE(control->CanPlaybackFaster());

    // The range was emptied above, and the start and end checks need it back to compare the replay
    // time with.
    clock.rangeStart = ZDataValue(1.0);
    clock.rangeEnd = ZDataValue(5.0);
    clock.replayTime = 1.0;
    EXPECT_TRUE(control->IsPlaybackAtStart());
    EXPECT_FALSE(control->IsPlaybackAtEnd());
    clock.replayTime = 5.0;
    EXPECT_TRUE(control->IsPlaybackAtEnd());
    control->SetPlaybackLoop(true);
    EXPECT_TRUE(clock.looping);
}

}  // namespace
