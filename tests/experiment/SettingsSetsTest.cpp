/*
 * Checks how the controller keeps its experiment settings sets: which set events it forwards, what
 * unknown ids give, and which set a new one is copied from. Id 0 stands for no active set, and the
 * built-in default answers in its place. The copy tests give the sets different recording modes
 * and read the mode of a new set to tell its source. A set removed with true is kept for a
 * restore, which lets tests go on using its pointer.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;

// Counts the controller's change events from its construction on. Tests therefore create it after
// adding their sets, so that the set-up is not counted.
class SettingsChangedCount : public ZEventHandlerHost {
public:
    explicit SettingsChangedCount(IExperimentControl& control)
    {
        control.ExperimentSettingsChanged.AddHandler(
            ZTwoArgDelegate<SettingsChangedCount, SettingsChangedCount, IExperimentControl&,
                            ZExperimentControlEventArgs&>(this, &SettingsChangedCount::OnChanged));
    }
    int count = 0;

private:
    void OnChanged(IExperimentControl&, ZExperimentControlEventArgs&) { ++count; }
};

class SettingsSetsTest : public ExperimentFixture {
protected:
    // Raises the event directly with the set's own id and changes no setting. What the counter
    // sees is then due to the forwarding alone and not to a setter that might raise several
    // events.
    static void Raise(ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&>& event, IExperimentSettings& set)
    {
        ZExperimentSettingsEventArgs args(set.GetId());
        event.Raise(set, args);
    }
};

// Which of a set's events the controller passes on as its own change.
TEST_F(SettingsSetsTest, ANewSetIsFollowedOnItsRateAndCommonEventsARestoredOneAlsoOnItsSettingsEvent)
{
    AddActiveSettings(1);
    IExperimentSettings* added = control->AddExperimentSettings(2, false);
    SettingsChangedCount changes(*control);
    Raise(added->CommonSamplingRateChanged, *added);
    Raise(added->CommonSettingsEvent, *added);
    EXPECT_EQ(changes.count, 2);
    // The count stays at 2: a set that was added and never restored does not have this event
    // forwarded.
    Raise(added->SettingsChanged, *added);
    EXPECT_EQ(changes.count, 2);

    // True keeps the removed set for a restore, so the pointer stays usable. Its events no longer
    // reach the controller's listeners, until the restore connects them again and this time
    // includes SettingsChanged.
    control->RemoveExperimentSettings(2, true);
    Raise(added->CommonSettingsEvent, *added);
    EXPECT_EQ(changes.count, 2);
    control->RestoreExperimentSettings(2);
    Raise(added->SettingsChanged, *added);
    EXPECT_EQ(changes.count, 3);
}

TEST_F(SettingsSetsTest, ASetRestoredWhileNoSetIsActiveIsNotFollowed)
{
    // No set is made active in this test, and that is the whole difference from the one before.
    // The restored set can be found under its id, but neither of its events is passed on.
    IExperimentSettings* added = control->AddExperimentSettings(4, false);
    control->RemoveExperimentSettings(4, true);
    control->RestoreExperimentSettings(4);
    EXPECT_TRUE(control->HasExperimentSettings(4));
    SettingsChangedCount changes(*control);
    Raise(added->CommonSettingsEvent, *added);
    Raise(added->SettingsChanged, *added);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(SettingsSetsTest, TheSetOperationsFallBackOnUnknownIds)
{
    ZExperimentSettings& fallback = ZExperimentSettings::GetDefaultExperimentSettings();
    AddActiveSettings(3);
    // An id already in use gives the default set, not the set that has the id. A caller must not
    // take the result for a newly added set.
    EXPECT_EQ(control->AddExperimentSettings(3, false), &fallback);
    EXPECT_EQ(&control->GetExperimentSettings(9), &fallback);
    EXPECT_EQ(control->FindExperimentSettings(9), nullptr);
    // An unknown id leaves set 3 active, while 0 is a valid request for no active set and brings
    // up the default.
    control->SetActiveExperimentSettings(9);
    EXPECT_NE(&control->GetActiveExperimentSettings(), &fallback);
    control->SetActiveExperimentSettings(0);
    EXPECT_EQ(&control->GetActiveExperimentSettings(), &fallback);
    EXPECT_EQ(control->FindActiveExperimentSettings(), &fallback);
}

// What a new set copies: while no set is active the one last active (the
// built-in default once none is left), else the active one, and that only
// when asked.
TEST_F(SettingsSetsTest, ANewSetCopiesTheLastActiveSetWhileNoneIsActiveElseTheActiveOneWhenAsked)
{
    ZExperimentSettings& first = AddActiveSettings(1);
    first.SetRecordingMode(RecordingModeManual);
    // Set 1 is active and manual, but no copy was asked for, so set 2 starts in continuous mode.
    // Set 3 asks and gets manual.
    EXPECT_EQ(control->AddExperimentSettings(2, false)->GetRecordingMode(), RecordingModeContinuous);
    EXPECT_EQ(control->AddExperimentSettings(3, true)->GetRecordingMode(), RecordingModeManual);

    control->SetActiveExperimentSettings(0);
    // With no set active the argument no longer decides: false was passed and the mode still comes
    // from set 1, the one last active.
    EXPECT_EQ(control->AddExperimentSettings(4, false)->GetRecordingMode(), RecordingModeManual);

    control->RemoveAllExperimentSettings(false);
    EXPECT_EQ(control->AddExperimentSettings(5, true)->GetRecordingMode(),
              ZExperimentSettings::GetDefaultExperimentSettings().GetRecordingMode());
}

// Removing the active set leaves none active; removing the last active one
// makes the highest id left the one a new set copies.
TEST_F(SettingsSetsTest, RemovingMovesTheActiveIdToNoneAndTheLastActiveIdToTheHighestLeft)
{
    ZExperimentSettings& first = AddActiveSettings(1);
    first.SetRecordingMode(RecordingModeManual);
    // Each set has a mode of its own, so the mode of a later set shows which one it was copied
    // from.
    control->AddExperimentSettings(2, false)->SetRecordingMode(RecordingModePreStart);
    control->AddExperimentSettings(3, false)->SetRecordingMode(RecordingModeCreateEmptyRun);
    control->SetActiveExperimentSettings(2);
    control->RemoveExperimentSettings(2, false);
    EXPECT_EQ(&control->GetActiveExperimentSettings(), &ZExperimentSettings::GetDefaultExperimentSettings());
    // Manual is the mode of set 1, not that of set 3, although 3 is the highest id left at this
    // point.
    EXPECT_EQ(control->AddExperimentSettings(4, false)->GetRecordingMode(), RecordingModeManual);

    // Sets 3 and 4 remain. The highest is 4, which took its manual mode from set 1, so set 5 is
    // manual as well.
    control->RemoveExperimentSettings(1, false);
    EXPECT_EQ(control->AddExperimentSettings(5, false)->GetRecordingMode(), RecordingModeManual);

    TestSupport::LogCapture log;
    control->RemoveExperimentSettings(9, true);
    control->RestoreExperimentSettings(9);
    // One message comes from the removal and one from the restore; neither call does more with an
    // unknown id.
    EXPECT_EQ(log.Messages().filter("\"SettingsIdDoenNotExist\"").size(), 2);
}

// A set removed twice under one id: the first copy kept is replaced, and a
// restore brings back the later one.
TEST_F(SettingsSetsTest, ASetKeptForRestoreIsReplacedByALaterOneOfItsId)
{
    AddActiveSettings(1);
    control->AddExperimentSettings(2, false);
    control->RemoveExperimentSettings(2, true);
    // This pointer is kept to compare identity: the restore has to bring back this very object
    // with its mode, not the copy kept earlier. No pointer to the earlier set is held, since it is
    // replaced by the second removal.
    IExperimentSettings* later = control->AddExperimentSettings(2, false);
    later->SetRecordingMode(RecordingModeManual);
    control->RemoveExperimentSettings(2, true);
    control->RestoreExperimentSettings(2);
    EXPECT_EQ(control->FindExperimentSettings(2), later);
    EXPECT_EQ(later->GetRecordingMode(), RecordingModeManual);
}
