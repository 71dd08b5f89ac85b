/*
 * Tests which sampling rate and which place in a settings set a sensor gets when it is attached,
 * detached, brought back or changed by the hardware. Plug and Unplug raise the fake hardware's
 * events, and the settings sets are expected to respond; some tests call the set directly instead.
 * Settings are found by the sensor's uuid, and those of a detached sensor are parked, so the same
 * object can return later. A rate is a value with a unit, so several checks rest on converting
 * between a period in seconds and hertz, such as 0.1 s and 10 Hz.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentFixture.h"
#include "experiment/ISensorSettings.h"

#include <gtest/gtest.h>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;
using ExperimentTestSupport::FakeRateSensor;

// Counts from its construction on, so a test that creates it after its setup leaves the setup's
// own changes out of the count.
class SettingsEventCount : public ZEventHandlerHost {
public:
    explicit SettingsEventCount(IExperimentSettings& settings)
    {
        settings.SettingsChanged.AddHandler(
            ZTwoArgDelegate<SettingsEventCount, SettingsEventCount, IExperimentSettings&, ZExperimentSettingsEventArgs&>(
                this, &SettingsEventCount::OnChanged));
    }
    int count = 0;

private:
    void OnChanged(IExperimentSettings&, ZExperimentSettingsEventArgs&) { ++count; }
};

class SensorJoiningTest : public ExperimentFixture {
protected:
    SensorJoiningTest() : settings(AddActiveSettings(1)) {}

    // Adding a sensor to the fake hardware does not give it settings; the raised event does. The
    // period and the limit are therefore set first, so that they are in place when the handlers
    // look at the sensor.
    FakeRateSensor& Plug(const QString& name, double period, double fastMonitorFastest = 0.001)
    {
        FakeRateSensor& sensor = hardware.AddSensor(name, 1, 3600.0, 0.001);
        sensor.period = period;
        sensor.fastMonitorFastest = fastMonitorFastest;
        Drosk::SensorEventArgs args(&sensor);
        hardware.SensorAdded.Raise(hardware, args);
        return sensor;
    }
    // Only raises the event. The sensor stays in the fake hardware's list, so a test can go on
    // using the reference and attach the same sensor again.
    void Unplug(FakeRateSensor& sensor)
    {
        Drosk::SensorEventArgs args(&sensor);
        hardware.SensorRemoved.Raise(hardware, args);
    }
    // A null result means that the set holds no settings for the sensor; parked settings do not
    // count.
    ISensorSettings* SettingsOf(const FakeRateSensor& sensor)
    {
        return settings.GetSensorSettingsCollection().value(sensor.uuid, nullptr);
    }

    ZExperimentSettings& settings;
};

// The common rate takes its value from the sensor although its use stays switched off.
TEST_F(SensorJoiningTest, TheFirstSensorSetsTheCommonRateAndBecomesTargetAndActive)
{
    const FakeRateSensor& sensor = Plug(QStringLiteral("Force"), 1.0);
    ASSERT_NE(SettingsOf(sensor), nullptr);
    // One second is written as one hertz.
    EXPECT_EQ(settings.GetCommonSamplingRate().GetUnit(), UnitIds::Hertz);
    EXPECT_DOUBLE_EQ(settings.GetCommonSamplingRate().ToDouble(), 1.0);
    EXPECT_FALSE(settings.GetUseCommonSamplingRate());
    EXPECT_EQ(settings.GetTargetSensor(), sensor.uuid);
    EXPECT_EQ(settings.GetActiveSensorSettings(), SettingsOf(sensor));
}

TEST_F(SensorJoiningTest, ASecondSensorTakesTheActiveRateUnlessItCannotGoThatFast)
{
    const struct {
        // 100 Hz is a period of 0.01 s, shorter than the 0.02 s the second sensor can manage, so
        // it gets its own limit in seconds. 10 Hz is 0.1 s, which it can do, so the active rate is
        // taken over with its unit.
        double activeHertz;
        SamplingRate expected;
    } cases[] = {{100.0, SamplingRate(0.02, UnitIds::Seconds)}, {10.0, SamplingRate(10.0, UnitIds::Hertz)}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.activeHertz);
        // Both the set and the fake hardware are emptied, so that in each row Force joins as the
        // first sensor and becomes the active one again.
        settings.ClearSensorSettings();
        hardware.sensors.clear();
        const FakeRateSensor& first = Plug(QStringLiteral("Force"), 0.1);
        ASSERT_NE(settings.GetActiveSensorSettings(), nullptr);
        settings.GetActiveSensorSettings()->SetSamplingRate(SamplingRate(row.activeHertz, UnitIds::Hertz), false);

        // Not added through Plug, because primary has to be cleared before the event is raised.
        FakeRateSensor& second = hardware.AddSensor(QStringLiteral("Motion"), 2, 3600.0, 0.001);
        second.fastMonitorFastest = 0.02;
        // A second channel of a grouping interface: it does not take over.
        second.primary = false;
        Drosk::SensorEventArgs args(&second);
        hardware.SensorAdded.Raise(hardware, args);
        ASSERT_NE(SettingsOf(second), nullptr);
        EXPECT_EQ(SettingsOf(second)->GetSamplingRate(), row.expected);
        EXPECT_EQ(settings.GetActiveSensorSettings(), SettingsOf(first));
    }
}

TEST_F(SensorJoiningTest, OnlyTheActiveSetFollowsAPeriodTheHardwareTookInTheUnitItShows)
{
    // Added before the sensor is plugged in, so that this set gets settings for it as well.
    ZExperimentSettings& other = *static_cast<ZExperimentSettings*>(control->AddExperimentSettings(2, false));
    FakeRateSensor& sensor = Plug(QStringLiteral("Force"), 0.1);
    ISensorSettings* active = SettingsOf(sensor);
    ISensorSettings* inactive = other.GetSensorSettingsCollection().value(sensor.uuid, nullptr);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(inactive, nullptr);
    active->SetSamplingRate(SamplingRate(10.0, UnitIds::Hertz), false);
    inactive->SetSamplingRate(SamplingRate(10.0, UnitIds::Hertz), false);
    // The counters start after both rates were set to 10 Hz, so they see only what the hardware's
    // change causes.
    SettingsEventCount activeEvents(settings);
    SettingsEventCount inactiveEvents(other);

    // A period of 0.05 s is 1 / 0.05 = 20 Hz. The active set takes the new value but keeps showing
    // hertz, with a single event; the other set stays at 10 Hz.
    sensor.period = 0.05;
    Drosk::SensorEventArgs args(&sensor);
    hardware.SensorSamplePeriodChanged.Raise(hardware, args);
    EXPECT_EQ(active->GetSamplingRate().GetUnit(), UnitIds::Hertz);
    EXPECT_DOUBLE_EQ(active->GetSamplingRate().ToDouble(), 20.0);
    EXPECT_EQ(activeEvents.count, 1);
    EXPECT_EQ(inactive->GetSamplingRate(), SamplingRate(10.0, UnitIds::Hertz));
    EXPECT_EQ(inactiveEvents.count, 0);
}

TEST_F(SensorJoiningTest, AReturningSensorGetsItsOldSettingsAndRateBack)
{
    FakeRateSensor& sensor = Plug(QStringLiteral("Force"), 0.1);
    ISensorSettings* before = SettingsOf(sensor);
    ASSERT_NE(before, nullptr);
    // 5 Hz differs from the 10 Hz of the plugged-in period, so the check at the end can tell
    // restored settings from newly made ones.
    before->SetSamplingRate(SamplingRate(5.0, UnitIds::Hertz), false);
    Unplug(sensor);
    EXPECT_EQ(SettingsOf(sensor), nullptr);
    EXPECT_TRUE(settings.GetParkedSensorSettings().contains(sensor.uuid));

    Drosk::SensorEventArgs args(&sensor);
    // Raised by hand, because Plug would add another sensor instead of bringing this one back.
    hardware.SensorAdded.Raise(hardware, args);
    EXPECT_EQ(SettingsOf(sensor), before);
    EXPECT_EQ(before->GetSamplingRate(), SamplingRate(5.0, UnitIds::Hertz));
    EXPECT_FALSE(settings.GetParkedSensorSettings().contains(sensor.uuid));
}

TEST_F(SensorJoiningTest, DetachingTheLastConnectedSensorTurnsTheCommonRateOn)
{
    FakeRateSensor& sensor = Plug(QStringLiteral("Force"), 0.1);
    // Cleared before the event, so that no connected sensor is left when the removal is handled.
    sensor.connected = false;
    Unplug(sensor);
    EXPECT_TRUE(settings.GetUseCommonSamplingRate());
    EXPECT_EQ(settings.GetActiveSensorSettings(), nullptr);
}

// The two sensors that have to go are parked, not discarded, and the set switches to the common
// rate although one sensor remains.
TEST_F(SensorJoiningTest, KeepingOneSensorParksTheOthers)
{
    const FakeRateSensor& a = Plug(QStringLiteral("A"), 0.1);
    const FakeRateSensor& b = Plug(QStringLiteral("B"), 0.1);
    const FakeRateSensor& c = Plug(QStringLiteral("C"), 0.1);
    EXPECT_TRUE(settings.KeepOnlySensor(b.uuid));
    EXPECT_EQ(settings.GetSensorSettingsCollection().keys(), QList<ExperimentUID>({b.uuid}));
    EXPECT_TRUE(settings.GetParkedSensorSettings().contains(a.uuid));
    EXPECT_TRUE(settings.GetParkedSensorSettings().contains(c.uuid));
    EXPECT_TRUE(settings.GetUseCommonSamplingRate());
}

// AddSensor refuses a null id, an id the hardware does not know and a sensor already in the set;
// RemoveSensor refuses one that is not in it. The first sensor added this way also becomes the
// active one.
TEST_F(SensorJoiningTest, AddingAndRemovingNeedAKnownSensorInTheRightPlace)
{
    FakeRateSensor& sensor = hardware.AddSensor(QStringLiteral("Force"), 1, 3600.0, 0.001);
    EXPECT_FALSE(settings.AddSensor(QUuid()));
    EXPECT_FALSE(settings.AddSensor(QUuid::createUuid()));
    EXPECT_FALSE(settings.RemoveSensor(sensor.uuid));
    EXPECT_TRUE(settings.AddSensor(sensor.uuid));
    EXPECT_FALSE(settings.AddSensor(sensor.uuid));
    EXPECT_EQ(settings.GetActiveSensorSettings(), SettingsOf(sensor));
    EXPECT_TRUE(settings.RemoveSensor(sensor.uuid));
    EXPECT_EQ(SettingsOf(sensor), nullptr);
}

TEST_F(SensorJoiningTest, ASecondSensorUnderTheSameIdKeepsTheFirstOnesSettings)
{
    FakeRateSensor& first = Plug(QStringLiteral("Force"), 1.0);
    ISensorSettings* kept = SettingsOf(first);
    ASSERT_NE(kept, nullptr);
    kept->SetSamplingRate(SamplingRate(0.5, UnitIds::Seconds), false);
    FakeRateSensor& twin = hardware.AddSensor(QStringLiteral("Force"), 1, 3600.0, 0.001);
    // Gives both sensors one key in the collection. Attaching the twin must neither replace the
    // settings object nor change its 0.5 s, so the size stays 1.
    twin.uuid = first.uuid;
    settings.OnSensorAttached(&twin);
    EXPECT_EQ(SettingsOf(first), kept);
    EXPECT_EQ(settings.GetSensorSettingsCollection().size(), 1);
    EXPECT_DOUBLE_EQ(SettingsOf(first)->GetSamplingRate().ToDouble(), 0.5);
}

// Neither sensor gets settings, but the set reacts differently: the one in group 30 raises no
// event, while the one with a fixed rate still raises one.
TEST_F(SensorJoiningTest, SensorsOfGroupThirtyAndSensorsWithoutASettableRateGetNoSettings)
{
    SettingsEventCount events(settings);
    FakeRateSensor& excluded = hardware.AddSensor(QStringLiteral("Hub"), 77, 3600.0, 0.001);
    // The group has to be known before the sensor is attached, since that is when it is left out.
    datasheets.AddSensorToGroup(77, 30);
    settings.OnSensorAttached(&excluded);
    EXPECT_EQ(SettingsOf(excluded), nullptr);
    EXPECT_EQ(events.count, 0);

    FakeRateSensor& fixed = hardware.AddSensor(QStringLiteral("Fixed"), 5, 3600.0, 0.001);
    fixed.settableRate = false;
    settings.OnSensorAttached(&fixed);
    EXPECT_EQ(SettingsOf(fixed), nullptr);
    EXPECT_EQ(events.count, 1);
}
