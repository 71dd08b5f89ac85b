// Scope, FFT and bar-graph views switching the whole experiment into their
// modes and back, on the real controller, hardware manager, frame mode and
// master time. The shipped datasheets list no built-in sensor in the
// on-board group, so these tests list two of the computer's sensors there.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "data/measurements/clocks/IDataTimer.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/UnitIds.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/QuarvoTriggerState.h"

#include <map>

namespace {

constexpr int kScope = 2;
constexpr int kFFT = 8;
constexpr int kBarGraph = 11;

const std::string kEnteredBody =
    "ScopeSamplingOptions: { Enabled: true,SensorEUID: \"{00000000-0000-0000-0000-000000000000}\","
    "MeasurementEUID: \"{00000000-0000-0000-0000-000000000000}\",SampleRate: {Value: 20, UnitType: 7936}}";
const std::string kQuitBody =
    "ScopeSamplingOptions: { Enabled: false,SensorEUID: \"{00000000-0000-0000-0000-000000000000}\","
    "MeasurementEUID: \"{00000000-0000-0000-0000-000000000000}\",SampleRate: {Value: 20, UnitType: 7936}}";

class ExperimentScopeModeTest : public ExperimentTestSupport::ExperimentViewModelFixture {
protected:
    // The built-in motion and light sensors count as on-board; the sound
    // sensor too, which keeps sampling in scope mode.
    void PrepareResources() override { ASSERT_TRUE(ExperimentTestSupport::ListBuiltInSensorsAsOnBoard(SensorsFolder())); }

    void SetUp() override
    {
        ExperimentViewModelFixture::SetUp();
        bool listed = false;
        OnEngine([&] { listed = ZDatasheetDatabase::Instance().IsSensorInGroup(2012, 22); });
        // Each engine start reads the datasheets of its own copied folder.
        ASSERT_TRUE(listed) << "the engine did not read this test's datasheets";
    }

    // What the user set, read on the engine thread: the recording mode and
    // each sensor's rate in the settings.
    struct UserState {
        int recordingMode = 0;
        std::map<QUuid, SamplingRate> rates;
        bool operator==(const UserState& other) const
        {
            return recordingMode == other.recordingMode && rates == other.rates;
        }
    };
    UserState ReadUserState()
    {
        UserState state;
        OnEngine([&] {
            state.recordingMode = Settings().GetRecordingMode();
            const ExperimentControls::SensorSettingsCollection& sensors = Settings().GetSensorSettingsCollection();
            for (auto entry = sensors.cbegin(); entry != sensors.cend(); ++entry)
                state.rates[entry.key()] = entry.value()->GetSamplingRate();
        });
        return state;
    }

    // Active flags of the built-in sensors by id.
    std::map<int, bool> ActiveFlags()
    {
        std::map<int, bool> flags;
        OnEngine([&] {
            for (Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors()) {
                if (auto* quarvo = dynamic_cast<QuarvoSensor*>(sensor))
                    flags[sensor->GetId()] = quarvo->IsActive();
            }
        });
        return flags;
    }

    QuarvoTriggerState& FrameMode()
    {
        return dynamic_cast<QuarvoTriggerState&>(*QuarvoHardware::Instance()->GetFrameMode());
    }
    bool MasterTimeInScopeMode()
    {
        bool scope = false;
        OnEngine([&] { scope = ZData::IRepository::Instance()->GetRunControl()->GetDataTimer()->IsScopeMode(); });
        return scope;
    }
};

TEST_F(ExperimentScopeModeTest, ScopeAndFFTViewsShareOneScopeModeThatTheLastOneEnds)
{
    const struct {
        const char* name;
        int firstType;
        int secondType;
    } cases[] = {{"two scope views", kScope, kScope}, {"a scope and an FFT view", kScope, kFFT},
                 {"an FFT and a scope view", kFFT, kScope}};
    for (const auto& c : cases) {
        const std::size_t from = ScriptCount();
        auto& first = CreateView(c.firstType);
        auto& second = CreateView(c.secondType);
        Flush();
        EXPECT_EQ(Bodies("EnteredScopeMode", from), std::vector<std::string>{kEnteredBody}) << c.name;
        DeleteView(first);
        Flush();
        EXPECT_EQ(CountOf("QuitScopeMode", from), 0u) << c.name;
        DeleteView(second);
        Flush();
        EXPECT_EQ(Bodies("QuitScopeMode", from), std::vector<std::string>{kQuitBody}) << c.name;
        OnEngine([&] {
            EXPECT_EQ(m_viewModel->GetScopeViewCount(), 0) << c.name;
            EXPECT_FALSE(m_viewModel->HoldsCachedState()) << c.name;
        });
    }
    // Other view types count for nothing.
    const std::size_t from = ScriptCount();
    auto& table = CreateView(4);
    DeleteView(table);
    Flush();
    EXPECT_EQ(CountOf("EnteredScopeMode", from) + CountOf("SamplingOptionsUpdated", from), 0u);
}

TEST_F(ExperimentScopeModeTest, ScopeModeSwitchesOffOnBoardSensorsButSoundAndDrivesFrameModeAndMasterTime)
{
    OnEngine([&] {
        FrameMode().SetFrameMode(3);
        FrameMode().SetBufferTime2(0.5);
    });
    const std::map<int, bool> before = ActiveFlags();
    ASSERT_TRUE(before.at(2012) && before.at(2014) && before.at(2015) && before.at(2013));
    auto& scope = CreateView(kScope);
    std::map<int, bool> during = ActiveFlags();
    EXPECT_FALSE(during.at(2012));
    EXPECT_FALSE(during.at(2015));
    EXPECT_TRUE(during.at(2014));
    EXPECT_TRUE(during.at(2013));
    EXPECT_TRUE(MasterTimeInScopeMode());

    DeleteView(scope);
    EXPECT_EQ(ActiveFlags(), before);
    OnEngine([&] {
        const QuarvoTriggerState& frame = FrameMode();
        EXPECT_EQ(frame.frameMode, 1);
        EXPECT_FALSE(frame.IsScopeMode());
        EXPECT_EQ(frame.triggerMeasurement, nullptr);
        EXPECT_EQ(frame.bufferTime2, 0.0);
    });
    EXPECT_FALSE(MasterTimeInScopeMode());
}

TEST_F(ExperimentScopeModeTest, TheScopeRatesGoOnlyToActiveTurnedOnSensorsAndTheFrameModesFlagIsLeftAsItWas)
{
    // The light sensor is turned on but left out of sampling; the
    // temperature sensor samples.
    const struct {
        const char* name;
        bool flagBefore;
    } cases[] = {{"flag down before", false}, {"flag up before", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drosk::ISensor* light = nullptr;
        Drosk::ISensor* temperature = nullptr;
        OnEngine([&] {
            light = QuarvoHardware::Instance()->FindSensorById(2015);
            temperature = QuarvoHardware::Instance()->FindSensorById(2013);
            ASSERT_TRUE(light->IsUserTurnedOn() && temperature->IsUserTurnedOn());
            light->SetActive(false);
            for (Drosk::ISensor* sensor : {light, temperature})
                sensor->SetSampleRate(sensor->GetDefaultSampleRate());
            FrameMode().SetScopeMode(c.flagBefore);
        });
        auto& scope = CreateView(kScope);
        OnEngine([&] {
            EXPECT_NEAR(light->GetSampleRate(false), light->GetDefaultSampleRate(), 1e-12);
            EXPECT_LT(temperature->GetSampleRate(false), temperature->GetDefaultSampleRate());
            EXPECT_EQ(FrameMode().IsScopeMode(), c.flagBefore);
        });
        DeleteView(scope);
        OnEngine([&] { light->SetActive(true); });
    }
}

TEST_F(ExperimentScopeModeTest, ABarGraphSamplesManuallyAndTheLastOneRestoresTheModePushingOnlyAChange)
{
    std::size_t from = ScriptCount();
    auto& first = CreateView(kBarGraph);
    auto& second = CreateView(kBarGraph);
    Flush();
    EXPECT_EQ(ReadUserState().recordingMode, 2);
    EXPECT_EQ(CountOf("SamplingOptionsUpdated", from), 1u);
    DeleteView(first);
    EXPECT_EQ(ReadUserState().recordingMode, 2);
    from = ScriptCount();
    DeleteView(second);
    Flush();
    EXPECT_EQ(ReadUserState().recordingMode, 1);
    EXPECT_EQ(CountOf("SamplingOptionsUpdated", from), 1u);

    // The user went back to continuous sampling meanwhile: nothing to restore.
    auto& again = CreateView(kBarGraph);
    OnEngine([&] { Settings().SetRecordingMode(1); });
    from = ScriptCount();
    DeleteView(again);
    Flush();
    EXPECT_EQ(CountOf("SamplingOptionsUpdated", from), 0u);
}

// Whichever mode comes first saves the user's state; the other never
// overwrites it, so leaving every view always ends with what the user had.
TEST_F(ExperimentScopeModeTest, EveryOrderOfScopeAndBarGraphViewsEndsWithTheUsersState)
{
    Function(R"("Function":9,"SampleRate":5,"UnitType":7936)");
    OnEngine([&] { Settings().SetUseCommonSamplingRate(false); });
    const UserState user = ReadUserState();
    ASSERT_FALSE(user.rates.empty());
    UserState manualUser = user;
    manualUser.recordingMode = 2;

    const struct {
        const char* name;
        // Positive: create a view of the type; negative: delete the oldest
        // live view of it.
        std::vector<int> steps;
        // The user's state expected after each deletion, in order; the
        // recording mode is 2 while a bar graph remains.
        std::vector<bool> manualAfterDeletion;
    } cases[] = {
        {"bar graph, scope, scope goes, bar graph goes", {kBarGraph, kScope, -kScope, -kBarGraph}, {true, false}},
        {"scope, bar graph, scope goes, bar graph goes", {kScope, kBarGraph, -kScope, -kBarGraph}, {true, false}},
        {"scope, bar graph, bar graph goes, scope goes", {kScope, kBarGraph, -kBarGraph, -kScope}, {false, false}},
        // A reset deletes the views one by one and tells this view model so.
        {"FFT, bar graph, scope, FFT goes, bar graph goes, scope goes",
         {kFFT, kBarGraph, kScope, -kFFT, -kBarGraph, -kScope},
         {false, false, false}},
    };
    for (const auto& c : cases) {
        std::map<int, std::vector<ExperimentTestSupport::TypedViewModel*>> live;
        std::size_t deletion = 0;
        for (const int step : c.steps) {
            if (step > 0) {
                live[step].push_back(&CreateView(step));
                continue;
            }
            ExperimentTestSupport::TypedViewModel* view = live[-step].front();
            live[-step].erase(live[-step].begin());
            DeleteView(*view);
            bool scopeLeft = false;
            OnEngine([&] { scopeLeft = m_viewModel->GetScopeViewCount() > 0; });
            // Rates are the user's again once no scope view remains.
            if (!scopeLeft) {
                const bool manual = c.manualAfterDeletion.at(deletion);
                EXPECT_EQ(ReadUserState(), manual ? manualUser : user) << c.name << " after step " << step;
            }
            ++deletion;
        }
        EXPECT_EQ(ReadUserState(), user) << c.name;
        OnEngine([&] {
            EXPECT_FALSE(m_viewModel->HoldsCachedState()) << c.name;
            EXPECT_EQ(m_viewModel->GetBarGraphViewCount(), 0) << c.name;
        });
    }
}

TEST_F(ExperimentScopeModeTest, ASensorAddedInScopeModeIsSwitchedOffWhenOnBoardOrElseMovedToItsScopeRate)
{
    Function(R"("Function":15)");
    CreateView(kScope);
    Drosk::ISensor* motion = nullptr;
    Drosk::ISensor* temperature = nullptr;
    OnEngine([&] {
        Drosk::IDrosk& hardware = *QuarvoHardware::Instance();
        motion = hardware.FindSensorById(2012);
        temperature = hardware.FindSensorById(2013);
        // Both back at their defaults, as new sensors come.
        motion->SetActive(true);
        temperature->SetSampleRate(temperature->GetDefaultSampleRate());
        m_viewModel->ActivateSensors(false);
        for (Drosk::ISensor* added : {motion, temperature}) {
            Drosk::SensorEventArgs args(added);
            hardware.SensorAdded.Raise(hardware, args);
        }
    });
    EXPECT_FALSE(ActiveFlags().at(2012));
    OnEngine([&] {
        // Met once already when the scope view came: its default again.
        EXPECT_NEAR(temperature->GetSampleRate(false), temperature->GetDefaultSampleRate(), 1e-12);
    });
}

TEST_F(ExperimentScopeModeTest, ARecordingThatStopsInScopeModeLeavesTheOnBoardSensorsOffAndRetellsTheOptions)
{
    CreateView(kScope);
    const JsonValue started = StartPlainRecording();
    ASSERT_TRUE(started.IsObject());
    ASSERT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true));
    const std::size_t from = ScriptCount();
    Function(R"("Function":4)");
    const std::vector<std::string> names = EventNames(from);
    const auto stopped = std::find(names.begin(), names.end(), "RecordingStopped");
    ASSERT_NE(stopped, names.end());
    EXPECT_NE(std::find(stopped, names.end(), "SamplingOptionsUpdated"), names.end());
    const std::map<int, bool> flags = ActiveFlags();
    EXPECT_FALSE(flags.at(2012));
    EXPECT_TRUE(flags.at(2014));
    EXPECT_TRUE(flags.at(2013));
}

}  // namespace
