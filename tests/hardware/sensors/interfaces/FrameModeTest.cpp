/*
 * Checks how QuarvoTriggerState stores its frame and trigger settings and when a change restarts
 * sampling. The tests call the setters on the trigger of the rig's fake manager and then read that
 * manager's log, where StopSampling and StartSampling note the restarting flag as it stands at the
 * moment of the call. One table of setters serves both the idle and the sampling case, so a setter
 * listed there is held to both rules.
 */
#include "hardware/sensors/QuarvoTriggerState.h"

#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/api/FakeHardwareMeasurement.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"

#include <gtest/gtest.h>

#include <functional>

using InterfaceTestSupport::InterfaceRig;

namespace FrameModeTests {

struct Setter {
    const char* name;
    std::function<bool(QuarvoTriggerState&)> call;
};

// The order of the table matters to the idle test, which calls the setters in turn on one state
// and then checks the final values. Configure stores level 1.5 and second buffer time 0.2 first;
// later entries replace them with 2.5 and 0.75. A new setter that touches these fields changes
// what that test must expect.
const std::vector<Setter>& RestartingSetters()
{
    static const std::vector<Setter> setters = {
        {"SetFrameMode", [](QuarvoTriggerState& s) { return s.SetFrameMode(2); }},
        {"Configure", [](QuarvoTriggerState& s) { return s.Configure(3, nullptr, true, 1.5, 0.1, 0.2); }},
        {"SetTriggerMeasurement", [](QuarvoTriggerState& s) { return s.SetTriggerMeasurement(nullptr); }},
        {"SetSingleFrame", [](QuarvoTriggerState& s) { return s.SetSingleFrame(true); }},
        {"SetTriggerLevel", [](QuarvoTriggerState& s) { return s.SetTriggerLevel(2.5); }},
        {"SetBufferTime1", [](QuarvoTriggerState& s) { return s.SetBufferTime1(0.5); }},
        {"SetBufferTime2", [](QuarvoTriggerState& s) { return s.SetBufferTime2(0.75); }},
        {"SetBufferTimes", [](QuarvoTriggerState& s) { return s.SetBufferTimes(0.5, 0.75); }},
        {"SetSensorRates", [](QuarvoTriggerState& s) { return s.SetSensorRates({}, 0.1); }},
        {"SetTriggerEnabled", [](QuarvoTriggerState& s) { return s.SetTriggerEnabled(true); }},
        {"SetDeviceLoggingTrigger", [](QuarvoTriggerState& s) { return s.SetDeviceLoggingTrigger(true); }},
        {"SetScopeMode", [](QuarvoTriggerState& s) { return s.SetScopeMode(true); }},
    };
    return setters;
}

TEST(FrameModeTest, ASetterWhileNotSamplingOnlyStores)
{
    InterfaceRig rig;
    QuarvoTriggerState& state = rig.manager.trigger;
    for (const Setter& setter : RestartingSetters()) {
        rig.manager.log.clear();
        EXPECT_TRUE(setter.call(state)) << setter.name;
        EXPECT_TRUE(rig.manager.log.isEmpty()) << setter.name;
    }
    EXPECT_EQ(state.triggerLevel, 2.5);
    EXPECT_EQ(state.bufferTime2, 0.75);
    EXPECT_TRUE(state.IsTriggerEnabled());
    EXPECT_TRUE(state.IsDeviceLoggingTrigger());
    EXPECT_TRUE(state.IsScopeMode());
    state.Reset();
    EXPECT_FALSE(state.IsScopeMode());
}

TEST(FrameModeTest, ASetterWhileSamplingRestartsOnceWithRestartingSet)
{
    InterfaceRig rig;
    QuarvoTriggerState& state = rig.manager.trigger;
    for (const Setter& setter : RestartingSetters()) {
        // Set anew for each setter, so that one which stopped without starting again could not
        // make the next one look idle.
        rig.manager.sampling = true;
        rig.manager.log.clear();
        EXPECT_TRUE(setter.call(state)) << setter.name;
        // Comparing the whole log proves one stop and one start in that order, both made while the
        // flag was set; the flag must be down again afterwards.
        EXPECT_EQ(rig.manager.log, (QStringList{QStringLiteral("StopSampling restarting=1"),
                                                QStringLiteral("StartSampling restarting=1")}))
            << setter.name;
        EXPECT_FALSE(state.restarting);
    }
}

TEST(FrameModeTest, OutputAndQuietFlagsNeverRestart)
{
    InterfaceRig rig;
    QuarvoTriggerState& state = rig.manager.trigger;
    rig.manager.sampling = true;
    EXPECT_TRUE(state.SetAutoOutputsOff(true));
    EXPECT_TRUE(state.SetQuietFrames(true));
    EXPECT_TRUE(state.IsAutoOutputsOff());
    EXPECT_TRUE(state.IsQuietFrames());
    EXPECT_TRUE(rig.manager.log.isEmpty());
}

TEST(FrameModeTest, ConfigureWithSensorRatesAnswersFalseAfterApplyingEverything)
{
    InterfaceRig rig;
    QuarvoTriggerState& state = rig.manager.trigger;
    auto& box = rig.Add(5);
    QuarvoSensor* sensor = rig.Attach(box, 0, 10);
    QuarvoMeasurement* measurement = sensor->GetMeasurementList(true).front();
    rig.manager.sampling = true;
    // Whatever attaching the sensor wrote is dropped, leaving just the entries of the call under
    // test.
    rig.manager.log.clear();
    // False does not mean that nothing changed: the checks below find each setting stored and the
    // rate given to the sensor, although the list also holds a null.
    EXPECT_FALSE(state.ConfigureWithSensorRates(2, measurement, true, 1.25, 0.5, 2.0, {sensor, nullptr}, 0.2));
    EXPECT_EQ(state.frameMode, 2);
    EXPECT_EQ(state.triggerMeasurement, measurement);
    EXPECT_TRUE(state.singleFrame);
    EXPECT_EQ(state.triggerLevel, 1.25);
    EXPECT_EQ(state.bufferTime1, 0.5);
    EXPECT_EQ(state.bufferTime2, 2.0);
    EXPECT_EQ(sensor->GetSampleRate(false), 0.2);
    // The prefix picks the stop and start entries out of whatever else was logged. One pair shows
    // that the settings share a single restart.
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("St")),
              (QStringList{QStringLiteral("StopSampling restarting=1"), QStringLiteral("StartSampling restarting=1")}));
    EXPECT_TRUE(state.IsFrameModeActive());
}

TEST(FrameModeTest, ResetKeepsTheTriggerTimeAndForeignMeasurementsAreNoTrigger)
{
    InterfaceRig rig;
    QuarvoTriggerState& state = rig.manager.trigger;
    state.Configure(2, nullptr, true, 1.0, 1.0, 1.0);
    state.triggerTime = 4.5;
    state.triggered = true;
    state.hardwareTriggerArmed = true;
    EXPECT_TRUE(state.IsHardwareTriggerArmed());
    state.ClearTriggerFlags();
    EXPECT_FALSE(state.triggered);
    state.Reset();
    EXPECT_EQ(state.triggerTime, 4.5);
    EXPECT_EQ(state.frameMode, 0);
    EXPECT_FALSE(state.singleFrame);
    EXPECT_FALSE(state.hardwareTriggerArmed);
    EXPECT_FALSE(state.IsFrameModeActive());
    rig.manager.sampling = true;
    state.Reset();
    // The log has not been cleared in this test, so this also shows that Configure, called while
    // idle, left no entry.
    EXPECT_TRUE(rig.manager.log.isEmpty()) << "Reset does not restart";

    TestSupport::FakeHardwareMeasurement foreign;
    // Back to idle, so that the setter below just stores. It answers true for a measurement that
    // is no QuarvoMeasurement, yet keeps null as the trigger.
    rig.manager.sampling = false;
    EXPECT_TRUE(state.SetTriggerMeasurement(&foreign));
    EXPECT_EQ(state.triggerMeasurement, nullptr);
}

}  // namespace FrameModeTests
