#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentFixture.h"

#include <gtest/gtest.h>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;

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
    Raise(added->SettingsChanged, *added);
    EXPECT_EQ(changes.count, 2);

    control->RemoveExperimentSettings(2, true);
    Raise(added->CommonSettingsEvent, *added);
    EXPECT_EQ(changes.count, 2);
    control->RestoreExperimentSettings(2);
    Raise(added->SettingsChanged, *added);
    EXPECT_EQ(changes.count, 3);
}

TEST_F(SettingsSetsTest, ASetRestoredWhileNoSetIsActiveIsNotFollowed)
{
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
    EXPECT_EQ(control->AddExperimentSettings(3, false), &fallback);
    EXPECT_EQ(&control->GetExperimentSettings(9), &fallback);
    EXPECT_EQ(control->FindExperimentSettings(9), nullptr);
    control->SetActiveExperimentSettings(9);
    EXPECT_NE(&control->GetActiveExperimentSettings(), &fallback);
    control->SetActiveExperimentSettings(0);
    EXPECT_EQ(&control->GetActiveExperimentSettings(), &fallback);
    EXPECT_EQ(control->FindActiveExperimentSettings(), &fallback);
}
