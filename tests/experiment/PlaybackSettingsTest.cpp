/*
 * Checks how a settings set plays back a run: where playback starts and stops, which runs it has
 * replaced, and what it announces. Each test starts with set 1 active, three runs, run 1 chosen
 * for playback and an empty call list. Tests steer playback by writing the fake replay clock's
 * time, then read the seeks and calls that the settings and controller leave on the fake run
 * control. Event logs are created after the preparing steps, so they hold just the events under
 * test.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ExperimentControls;
using namespace ExperimentTestSupport;

namespace {

// Infinity marks a run without a stored position. It equals itself, unlike NaN, so EXPECT_EQ can
// compare it.
constexpr double NoStoredPosition = std::numeric_limits<double>::infinity();

class PlaybackRunLog : public ZEventHandlerHost {
public:
    explicit PlaybackRunLog(IExperimentSettings& settings)
    {
        settings.PlaybackRunChanged.AddHandler(
            ZTwoArgDelegate<PlaybackRunLog, PlaybackRunLog, IExperimentSettings&, ZRunEventArgs&>(
                this, &PlaybackRunLog::OnPlaybackRun));
        settings.ConditionsChanged.AddHandler(
            ZTwoArgDelegate<PlaybackRunLog, PlaybackRunLog, IExperimentSettings&, ZExperimentSettingsEventArgs&>(
                this, &PlaybackRunLog::OnConditions));
    }
    // Both handlers write to one list, which keeps the order between the two kinds of event.
    QStringList events;

private:
    void OnPlaybackRun(IExperimentSettings&, ZRunEventArgs& args)
    {
        // The run now played comes first, then the run the event is about: switching from 1 to 2
        // gives "PlaybackRun 2 1".
        events << QStringLiteral("PlaybackRun %1 %2").arg(args.runNumber).arg(args.secondRunNumber);
    }
    void OnConditions(IExperimentSettings&, ZExperimentSettingsEventArgs& args)
    {
        events << QStringLiteral("Conditions %1").arg(args.settingsId);
    }
};

// The controller's notices of a switch of sets, with the set active then.
class SetSwitchLog : public ZEventHandlerHost {
public:
    explicit SetSwitchLog(IExperimentControl& control) : m_control(control)
    {
        using Delegate = ZTwoArgDelegate<SetSwitchLog, SetSwitchLog, IExperimentControl&, ZExperimentControlEventArgs&>;
        control.ActiveSettingsChanging.AddHandler(Delegate(this, &SetSwitchLog::OnChanging));
        control.ExperimentSettingsChanged.AddHandler(Delegate(this, &SetSwitchLog::OnChanged));
    }
    QStringList events;

private:
    void OnChanging(IExperimentControl&, ZExperimentControlEventArgs&) { Note("Changing"); }
    void OnChanged(IExperimentControl&, ZExperimentControlEventArgs&) { Note("Changed"); }
    void Note(const char* what)
    {
        // The active set is read while the event is being raised, so the text shows the
        // controller's state in the middle of a switch; id 0 appears when no set is active.
        events << QStringLiteral("%1 %2").arg(what).arg(m_control.GetActiveExperimentSettings().GetId());
    }
    IExperimentControl& m_control;
};

}  // namespace

class PlaybackSettingsTest : public ExperimentFixture {
protected:
    PlaybackSettingsTest() : settings(AddActiveSettings(1))
    {
        for (int i = 0; i < 3; ++i)
            control->CreateRun();
        // Choosing run 1 and creating the runs may leave calls behind, so the list is cleared last
        // and a test can compare it as a whole.
        settings.SetPlaybackRun(ZNumberedObjectID(RunNamespaceName, 1), false);
        runControl.calls.clear();
    }
    // Returns a reference, so a test that sets the time or start changes the clock the playback
    // reads.
    FakeReplayClock& clock() { return runControl.replayClock; }

    ZExperimentSettings& settings;
};

TEST_F(PlaybackSettingsTest, SwitchingTheRunDuringPlaybackKeepsThePositionAndResumes)
{
    // Run 2 gets its position while run 1 is still the playback run; positions are kept per run.
    settings.SetPlaybackPosition(2, 7.5);
    ASSERT_TRUE(control->ChangeState(PlayingBack));
    // Run 1 has reached 3.25 when the switch comes, and that becomes its stored position.
    clock().replayTime = 3.25;
    PlaybackRunLog log(settings);
    settings.SetPlaybackRun(ZNumberedObjectID(RunNamespaceName, 2), false);
    EXPECT_EQ(settings.GetPlaybackPosition(1), 3.25);
    EXPECT_EQ(settings.GetReplacedRuns(), QList<int>({1}));
    // The old replay stops before the new one starts. The list covers the whole test, so entering
    // the playing state by ChangeState adds no replay call of its own.
    EXPECT_EQ(runControl.calls, QStringList({"StopReplay", "StartReplay 2"}));
    EXPECT_EQ(clock().seeks, std::vector<double>({7.5}));
    EXPECT_EQ(log.events, QStringList({"PlaybackRun 2 1"}));
    // The same run again does nothing unless forced.
    settings.SetPlaybackRun(ZNumberedObjectID(RunNamespaceName, 2), false);
    EXPECT_EQ(log.events.size(), 1);
    settings.SetPlaybackRun(ZNumberedObjectID(RunNamespaceName, 2), true);
    EXPECT_EQ(log.events.size(), 2);
}

TEST_F(PlaybackSettingsTest, OutsidePlaybackTheRunChangesSilently)
{
    PlaybackRunLog log(settings);
    // The control is not playing here, so the new run is stored without a replay call or an event.
    settings.SetPlaybackRun(ZNumberedObjectID(RunNamespaceName, 3), false);
    EXPECT_EQ(settings.GetPlaybackRun(), ZNumberedObjectID(RunNamespaceName, 3));
    EXPECT_TRUE(runControl.calls.isEmpty());
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(PlaybackSettingsTest, DuringPlaybackAnUnstoredPositionIsTheReplayStart)
{
    settings.SetPlaybackPosition(2, NoStoredPosition);
    clock().start = 0.5;
    // Before playback the marker comes back as stored; once playing, the same query answers the
    // clock's start, 0.5.
    EXPECT_EQ(settings.GetPlaybackPosition(2), NoStoredPosition);
    ASSERT_TRUE(control->ChangeState(PlayingBack));
    EXPECT_EQ(settings.GetPlaybackPosition(2), 0.5);
    // There is no run 9, so it keeps the marker even during playback.
    EXPECT_EQ(settings.GetPlaybackPosition(9), NoStoredPosition);
}

TEST_F(PlaybackSettingsTest, PreparingPlaybackReplaysTheRunAtItsStoredPosition)
{
    settings.SetPlaybackPosition(1, 4.0);
    settings.PreparePlayback(nullptr);
    EXPECT_EQ(runControl.calls, QStringList({"StartReplay 1"}));
    EXPECT_EQ(clock().seeks, std::vector<double>({4.0}));
    // Preparing also switches the tool mode, which the test never sets itself.
    EXPECT_EQ(settings.GetToolMode(), ToolModePlayback);
}

TEST_F(PlaybackSettingsTest, SavingAndRestoringThePlaybackStateStopsAndRestartsIt)
{
    // Choosing the playback tool starts playback by itself, without a ChangeState call.
    settings.SetToolMode(ToolModePlayback);
    ASSERT_EQ(control->GetState(), PlayingBack);
    clock().replayTime = 6.0;
    settings.SavePlaybackState();
    EXPECT_EQ(control->GetState(), Idle);
    // Saving has to take the clock's time, 6.0, as the run's position for the restore to seek back
    // to it.
    EXPECT_EQ(settings.GetPlaybackPosition(1), 6.0);
    // Clears the seeks made so far, so the one checked below belongs to the restore.
    clock().seeks.clear();
    settings.RestorePlaybackState();
    EXPECT_EQ(control->GetState(), PlayingBack);
    EXPECT_EQ(clock().seeks, std::vector<double>({6.0}));
}

// Leaving a set stops its playback at its position, coming back starts it
// there again; between, the controller tells of the switch with no set
// active, then with the new one.
TEST_F(PlaybackSettingsTest, SwitchingSetsSavesAndRestoresThePlaybackAroundTheSwitchsTwoNotices)
{
    settings.SetToolMode(ToolModePlayback);
    ASSERT_EQ(control->GetState(), PlayingBack);
    // Added before the log exists, so only the switches themselves are noted.
    control->AddExperimentSettings(2, false);
    SetSwitchLog log(*control);
    clock().replayTime = 6.0;
    control->SetActiveExperimentSettings(2);
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_EQ(settings.GetPlaybackPosition(1), 6.0);
    // "Changing" arrives with id 0, after set 1 is left and before set 2 is active; a handler
    // cannot ask for either set at that moment.
    EXPECT_EQ(log.events, (QStringList{"Changing 0", "Changed 2"}));

    log.events.clear();
    clock().seeks.clear();
    control->SetActiveExperimentSettings(1);
    EXPECT_EQ(control->GetState(), PlayingBack);
    EXPECT_EQ(clock().seeks, std::vector<double>({6.0}));
    EXPECT_EQ(log.events, (QStringList{"Changing 0", "Changed 1"}));

    log.events.clear();
    // Set 1 is already active, so neither notice is raised.
    control->SetActiveExperimentSettings(1);
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(PlaybackSettingsTest, RestoringWithoutAPlaybackRunGoesBackToRecording)
{
    settings.SetToolMode(ToolModePlayback);
    settings.SavePlaybackState();
    // A default id names no run, so the saved playback has nothing to return to and the restore
    // falls back to the record tool.
    settings.SetPlaybackRun(ZNumberedObjectID(), false);
    settings.RestorePlaybackState();
    EXPECT_EQ(settings.GetToolMode(), ToolModeRecord);
    EXPECT_EQ(control->GetState(), Idle);
}

TEST_F(PlaybackSettingsTest, TheRepeatFlagReachesTheReplayClock)
{
    settings.SetPlaybackRepeat(true);
    EXPECT_TRUE(clock().looping);
    EXPECT_TRUE(settings.GetPlaybackRepeat());
}

TEST_F(PlaybackSettingsTest, ADeletedOrRestoredReplacedRunIsAnnounced)
{
    ASSERT_TRUE(control->ChangeState(PlayingBack));
    // Two switches during playback, 1 to 2 and 2 to 3, leave 1 and 2 as replaced runs in that
    // order.
    settings.SetPlaybackRun(ZNumberedObjectID(RunNamespaceName, 2), false);
    settings.SetPlaybackRun(ZNumberedObjectID(RunNamespaceName, 3), false);
    ASSERT_EQ(settings.GetReplacedRuns(), QList<int>({1, 2}));
    PlaybackRunLog log(settings);
    ZRunEventArgs restored(1, 0);
    // Raised straight on the control, because the settings react to the control's event and no run
    // has to be really restored.
    control->RunRestored.Raise(*control, restored);
    // Restoring a replaced run makes it the playback run again, here 1 in place of 3.
    EXPECT_EQ(settings.GetPlaybackRun(), ZNumberedObjectID(RunNamespaceName, 1));
    ZRunEventArgs deleted(2, 0);
    control->RunDeleted.Raise(*control, deleted);
    ZRunEventArgs unknown(7, 0);
    control->RunDeleted.Raise(*control, unknown);
    // Restoring 1 gives "1 1" and deleting 2 gives "1 2", with run 1 still playing. Run 7 was
    // never replaced, so it adds nothing. Both handled runs leave the replaced list.
    EXPECT_EQ(log.events, QStringList({"PlaybackRun 1 1", "PlaybackRun 1 2"}));
    EXPECT_TRUE(settings.GetReplacedRuns().isEmpty());
}

TEST_F(PlaybackSettingsTest, AttachedConditionsAnnounceTheirChanges)
{
    ZStartCondition condition;
    PlaybackRunLog log(settings);
    settings.AttachCondition(condition);
    condition.SetActive(true);
    settings.DetachCondition(condition);
    condition.SetActive(false);
    // Attaching, the change while attached and detaching account for one event each; the change
    // after the detach goes unheard. The 1 is the id of the settings set.
    EXPECT_EQ(log.events, QStringList({"Conditions 1", "Conditions 1", "Conditions 1"}));
}
