/*
 * Checks how result codes become text and how the controller answers right after set-up and after
 * a few basic calls. The first three tests need no controller and run on their own. The others go
 * through the fixture, which installs and initialises a new controller before each test, so none
 * depends on what an earlier one left behind. Log checks rely on a capture being created before
 * the call whose message they look for.
 */
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentFixture.h"
#include "platform/power/ExecutionState.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;

TEST(ExperimentControlResultNames, EveryCodeHasItsTextAndOthersAreBadValues)
{
    // The position in the list is the code, so the 21 texts cover 0 to 20 and their order matters.
    // They are compared exactly, spelling included.
    const QStringList texts = {"Ok",
                               "NotImplemented",
                               "NotSupported",
                               "InvalidParameterValue",
                               "ItemDoesNotExist",
                               "Ignored",
                               "ValidInManualRecordingModeOnly",
                               "InvalidCondition",
                               "InvalidInCurrentMode",
                               "StateTransitionIsInvalid",
                               "CanChangeModeWhenIdleOnly",
                               "CannotSwitchRunWhileRecording",
                               "HasDisconnectedSensors",
                               "HardwareError",
                               "NoRunsExits",
                               "NoCurrentRun",
                               "SettingsIdAlreadyExists",
                               "SettingsIdDoenNotExist",
                               "BadStartCondition",
                               "BadStopCondition",
                               "TriggerDoesNotExist"};
    for (int code = 0; code < texts.size(); ++code)
        EXPECT_EQ(ExperimentControlResultName(code), texts[code]) << code;
    // 21 is the first code past the list and -1 the first below it, so both ends of the range are
    // held.
    EXPECT_EQ(ExperimentControlResultName(21), "***Bad value***");
    EXPECT_EQ(ExperimentControlResultName(-1), "***Bad value***");
}

TEST(ExperimentControlResultNames, HardwareErrorsHaveTheirTexts)
{
    const QStringList texts = {"Ok",          "GeneralError",      "DataReadError",
                               "DataOverflowError", "BadParameterValue", "FailedToStartSampling"};
    for (int code = 0; code < texts.size(); ++code)
        EXPECT_EQ(HardwareErrorName(code), texts[code]) << code;
    EXPECT_EQ(HardwareErrorName(6), "***Bad value***");
    EXPECT_EQ(HardwareErrorName(-1), "***Bad value***");
}

TEST(ExperimentControlResultNames, TheErrorLineGoesThroughTheDebugStream)
{
    TestSupport::LogCapture log;
    ReportExperimentControlError(StateTransitionIsInvalid, "src/experiment/ZExperimentControl.cpp", 42);
    ASSERT_EQ(log.Messages(QtDebugMsg).size(), 1);
    // The directories of the given path are dropped. The doubled spaces come from QDebug, which
    // adds a space between streamed items, and the quotes from streaming the code's text as a
    // QString.
    EXPECT_EQ(log.Messages(QtDebugMsg).first(),
              "Experiment control error:  \"StateTransitionIsInvalid\"  in  ZExperimentControl.cpp , line  42");
}

using ExperimentControlTest = ExperimentFixture;

TEST_F(ExperimentControlTest, AFreshControllerIsIdleWithOnlyOptionASet)
{
    EXPECT_TRUE(control->IsIdle());
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_FALSE(control->IsSampling());
    EXPECT_FALSE(control->IsPlayingBack());
    EXPECT_FALSE(control->HasExperimentSettings(1));
    EXPECT_EQ(control->FindExperimentSettings(1), nullptr);
    EXPECT_EQ(control->GetActiveExperimentSettings().GetId(), 0);
    // Compared by address: with no set active the controller hands out the one shared default,
    // while a lookup by id gives null.
    EXPECT_EQ(&control->GetActiveExperimentSettings(), &ZExperimentSettings::GetDefaultExperimentSettings());
    EXPECT_EQ(control->GetCurrentRunId().GetNumber(), 0);
    EXPECT_TRUE(control->GetControllerOptionA());
    EXPECT_FALSE(control->GetControllerOptionB());
    EXPECT_FALSE(control->GetKeepEmptyRuns());
    EXPECT_FALSE(control->GetAllowStartWithoutSensors());
    EXPECT_EQ(control->GetLastHardwareError(), 0);
    EXPECT_EQ(control->GetRunningSettingsId(), 0);
    ASSERT_NE(control->GetWorkingSettings(), nullptr);
    EXPECT_EQ(control->GetWorkingSettings()->GetId(), 0);
}

TEST_F(ExperimentControlTest, RunIdsStayEmptyWhileRunsComeAndGo)
{
    EXPECT_TRUE(control->GetRunIds().isEmpty());
    control->CreateRun();
    control->CreateRun();
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({1, 2}));
    EXPECT_TRUE(control->GetRunIds().isEmpty());
}

TEST_F(ExperimentControlTest, KeepSystemAwakeAsksForTheModesFlags)
{
    using namespace Platform::ExecutionState;
    // Coming after mode 2, the lone Continuous of mode 0 also shows that the earlier flags are
    // dropped.
    const struct {
        int mode;
        unsigned flags;
    } cases[] = {{1, Continuous | SystemRequired}, {2, Continuous | SystemRequired | DisplayRequired}, {0, Continuous}};
    for (const auto& entry : cases) {
        ZExperimentControl::SetKeepSystemAwake(entry.mode);
        EXPECT_EQ(Platform::GetRecordedExecutionState(), entry.flags) << entry.mode;
    }
    // The count takes in everything since the fixture's reset, so Initialize must not make a
    // request of its own.
    EXPECT_EQ(Platform::GetExecutionStateRequestCount(), 3);
}

TEST_F(ExperimentControlTest, InstanceNeverReplacesTheControllerItHandedOut)
{
    EXPECT_EQ(ZExperimentControl::Instance(), control);
    // The fixture has already installed one, so the offer is turned down with false.
    EXPECT_FALSE(ZExperimentControl::InstallInstance(std::make_unique<ZExperimentControl>()));
    EXPECT_EQ(ZExperimentControl::Instance(), control);
}

TEST_F(ExperimentControlTest, AddingAnIdTwiceReportsItAndKeepsTheFirstSet)
{
    IExperimentSettings* first = control->AddExperimentSettings(3, false);
    // Starts after the first add, so that the message can only come from the second.
    TestSupport::LogCapture log;
    IExperimentSettings* second = control->AddExperimentSettings(3, false);
    // The refused add answers with the shared default set, not null, so a caller cannot detect it
    // by a null check.
    EXPECT_EQ(second, &ZExperimentSettings::GetDefaultExperimentSettings());
    EXPECT_EQ(control->FindExperimentSettings(3), first);
    EXPECT_TRUE(log.Contains("\"SettingsIdAlreadyExists\""));
}

TEST_F(ExperimentControlTest, TheTextListsEverySetInIdOrder)
{
    // Added out of order, so the order of the listing cannot come from the order of adding.
    control->AddExperimentSettings(2, false);
    control->AddExperimentSettings(1, false);
    const QStringList lines = control->ToString().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("EC::Settings ID = 1, Common SR = ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("EC::Settings ID = 2, ")) << lines[1].toStdString();
}

TEST_F(ExperimentControlTest, SensorRateOptionsCanStopAtOnePerHour)
{
    ExperimentTestSupport::FakeRateSensor& slow = hardware.AddSensor("Slow", 600, 10000.0, 0.5);
    // The slowest period is 10000 s, about 2.8 hours, which gives 2 hours as the first uncapped
    // option; with the cap the list starts at 1 hour. The fastest, 0.5 s, gives 2 Hz at the end.
    const QVector<SamplingRate> capped = control->GetSamplingRateOptions(&slow, true, false);
    ASSERT_FALSE(capped.isEmpty());
    EXPECT_TRUE(capped.first() == SamplingRate(1, UnitIds::Hours));
    const QVector<SamplingRate> uncapped = control->GetSamplingRateOptions(&slow, false, false);
    EXPECT_TRUE(uncapped.first() == SamplingRate(2, UnitIds::Hours));
    EXPECT_TRUE(uncapped.last() == SamplingRate(2, UnitIds::Hertz));
    EXPECT_TRUE(control->GetSamplingRateOptions(nullptr, true, true).isEmpty());
    EXPECT_FALSE(control->HasExtraDevices());
    EXPECT_TRUE(control->HasSensors());
}
