/*
 * Tests how the controller sets, refuses and reports sensor sampling rates. A change first raises
 * SamplingRateChanging, where RateEventLog can veto it or make a nested call, and then
 * SamplingRateChanged once the sensor has taken a period. The fake sensors record the periods
 * requested of them and can take another period or refuse, so the tests compare what was asked,
 * what was taken and what the events carried. Unlike the other sensor tests, the fixture has no
 * active settings set unless a test adds one.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;
using ExperimentTestSupport::FakeRateSensor;

// Subscribes to the rate events; the veto and a nested call are scripted.
class RateEventLog : public ZEventHandlerHost {
public:
    // Subscribes to both events at once, so a test sees every change made after the fixture is
    // built.
    explicit RateEventLog(IExperimentControl& control)
    {
        using Handler = ZTwoArgDelegate<RateEventLog, RateEventLog, IExperimentControl&, ZSamplingRateEventArgs&>;
        control.SamplingRateChanging.AddHandler(Handler(this, &RateEventLog::OnChanging));
        control.SamplingRateChanged.AddHandler(Handler(this, &RateEventLog::OnChanged));
    }
    bool veto = false;
    std::function<void()> whileChanging;
    std::vector<ZSamplingRateEventArgs*> changing;
    std::vector<SamplingRate> changingOld;
    std::vector<SamplingRate> changedOld;
    std::vector<SamplingRate> changedNew;

private:
    // Notes the old rate and hands on the veto before the scripted call runs, so that call cannot
    // alter the veto of the event in progress through the veto field.
    void OnChanging(IExperimentControl&, ZSamplingRateEventArgs& args)
    {
        changingOld.push_back(args.oldRate);
        args.veto = veto;
        if (whileChanging)
            whileChanging();
    }
    void OnChanged(IExperimentControl&, ZSamplingRateEventArgs& args)
    {
        changedOld.push_back(args.oldRate);
        changedNew.push_back(args.newRate);
    }
};

class SensorRatesTest : public ExperimentFixture {
protected:
    SensorRatesTest()
        : first(hardware.AddSensor(QStringLiteral("Force"), 1, 10.0, 0.001)),
          second(hardware.AddSensor(QStringLiteral("Motion"), 2, 10.0, 0.01)),
          log(*control)
    {
        // The two periods differ, so the shortest one in use is 0.05 s, from the second sensor,
        // until a test changes a rate.
        first.period = 0.1;
        second.period = 0.05;
    }

    FakeRateSensor& first;
    FakeRateSensor& second;
    RateEventLog log;
};

TEST_F(SensorRatesTest, ASensorTakesTheRateAndBothEventsCarryTheirRecords)
{
    // The sensor is asked for 1 / 100 Hz = 0.01 s but takes 0.02 s, so the request and the
    // reported rate can be told apart.
    first.takenPeriod = 0.02;
    ASSERT_EQ(control->SetSensorSamplingRate(&first, SamplingRate(100.0, UnitIds::Hertz), true, nullptr), Ok);
    EXPECT_EQ(first.requestedPeriods, std::vector<double>({0.01}));
    ASSERT_EQ(log.changingOld.size(), 1u);
    EXPECT_EQ(log.changingOld[0].GetUnit(), -1);
    ASSERT_EQ(log.changedNew.size(), 1u);
    // The new rate is what the sensor took; the old one the shortest period.
    EXPECT_EQ(log.changedNew[0], SamplingRate(0.02, UnitIds::Seconds));
    // Worked out after the sensor took its period: the shorter of 0.02 s and 0.05 s is 0.02 s,
    // whereas before the change it would have been 0.05 s.
    EXPECT_EQ(log.changedOld[0], SamplingRate(0.02, UnitIds::Seconds));
    SamplingRate rate;
    control->GetRateSensorSamplingRate(rate);
    EXPECT_EQ(rate, SamplingRate(0.02, UnitIds::Seconds));
}

TEST_F(SensorRatesTest, RateChangesAreRefusedWhileArmedRecordingOrPlayingBackAndTheGuardIsClearAfterwards)
{
    const struct {
        int state;
        int expected;
    } cases[] = {{Idle, Ok}, {WaitingForTrigger, Ignored}, {Recording, Ignored}, {PlayingBack, Ignored},
                 {Monitoring, Ok}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.state);
        EnterState(row.state);
        EXPECT_EQ(control->SetSensorSamplingRate(&first, SamplingRate(0.5, UnitIds::Seconds), false, nullptr),
                  row.expected);
        LeaveState();
        // The second attempt, after the state was left, shows that neither a refused nor an
        // accepted call leaves the guard set and blocks the next change.
        EXPECT_EQ(control->SetSensorSamplingRate(&first, SamplingRate(0.5, UnitIds::Seconds), false, nullptr), Ok);
    }
}

// Ok from setting all does not mean that a sensor changed: under a veto no period is requested and
// no changed event follows. The last call shows that a vetoed change does not block later ones.
TEST_F(SensorRatesTest, AVetoLeavesEverySensorAloneWhileSettingAllStillAnswersOk)
{
    log.veto = true;
    EXPECT_EQ(control->SetAllSensorsSamplingRate(SamplingRate(20.0, UnitIds::Hertz), true), Ok);
    EXPECT_TRUE(first.requestedPeriods.empty());
    EXPECT_TRUE(second.requestedPeriods.empty());
    EXPECT_TRUE(log.changedNew.empty());
    log.veto = false;
    EXPECT_EQ(control->SetSensorSamplingRate(&first, SamplingRate(0.5, UnitIds::Seconds), true, nullptr), Ok);
}

TEST_F(SensorRatesTest, ARateChangeFromASubscriberIsRefusedAsNotSupported)
{
    int nested = -1;
    // Runs inside SamplingRateChanging. The nested call has to be refused before it raises that
    // event itself, or this function would call itself without end. The outer change still goes
    // through.
    log.whileChanging = [&] {
        nested = control->SetSensorSamplingRate(&second, SamplingRate(1.0, UnitIds::Seconds), true, nullptr);
    };
    EXPECT_EQ(control->SetSensorSamplingRate(&first, SamplingRate(1.0, UnitIds::Seconds), true, nullptr), Ok);
    EXPECT_EQ(nested, NotSupported);
    EXPECT_TRUE(second.requestedPeriods.empty());
}

TEST_F(SensorRatesTest, SettingAllGivesEverySensorThePeriodAndForgetsTheRateSensor)
{
    EXPECT_EQ(control->SetAllSensorsSamplingRate(SamplingRate(20.0, UnitIds::Hertz), true), Ok);
    EXPECT_EQ(first.requestedPeriods, std::vector<double>({0.05}));
    EXPECT_EQ(second.requestedPeriods, std::vector<double>({0.05}));
    // No rate sensor: the stored rate answers.
    first.period = 3.0;
    // If the first sensor still were the rate sensor, the answer would be its 3 s and not the
    // stored 1 / 20 Hz = 0.05 s.
    SamplingRate rate;
    control->GetRateSensorSamplingRate(rate);
    EXPECT_EQ(rate, SamplingRate(0.05, UnitIds::Seconds));
    EnterState(Recording);
    EXPECT_EQ(control->SetAllSensorsSamplingRate(SamplingRate(20.0, UnitIds::Hertz), true), Ignored);
}

// NotSupported has two causes here, the wrong state and then, once idle, an unknown measurement.
// Reading the rate of an unknown measurement still gives one in hertz.
TEST_F(SensorRatesTest, AMeasurementRateNeedsIdleOrMonitoringAndAKnownMeasurement)
{
    EnterState(PlayingBack);
    EXPECT_EQ(control->SetMeasurementSamplingRate(QUuid::createUuid(), SamplingRate(1.0, UnitIds::Seconds), true),
              NotSupported);
    LeaveState();
    EXPECT_EQ(control->SetMeasurementSamplingRate(QUuid::createUuid(), SamplingRate(1.0, UnitIds::Seconds), true),
              NotSupported);
    EXPECT_EQ(control->GetMeasurementSamplingRate(QUuid::createUuid()).GetUnit(), UnitIds::Hertz);
}

TEST_F(SensorRatesTest, ApplyingGivesTheTakenPeriodInTheRatesUnitOrReportsTheRefusal)
{
    // The rate is passed in and out: 20 Hz is asked for, the sensor takes 0.04 s, and 1 / 0.04 =
    // 25 Hz comes back in the same unit. Applying raises no changed event.
    first.takenPeriod = 0.04;
    SamplingRate rate(20.0, UnitIds::Hertz);
    EXPECT_EQ(control->ApplySensorSamplingRate(&first, rate), Ok);
    EXPECT_EQ(rate.GetUnit(), UnitIds::Hertz);
    EXPECT_DOUBLE_EQ(rate.ToDouble(), 25.0);
    EXPECT_TRUE(log.changedNew.empty());

    // On a refusal the caller's rate has to keep the 5 Hz it came with.
    first.refusesPeriods = true;
    SamplingRate refused(5.0, UnitIds::Hertz);
    EXPECT_EQ(control->ApplySensorSamplingRate(&first, refused), HardwareError);
    EXPECT_DOUBLE_EQ(refused.ToDouble(), 5.0);
}

// The shorter of 0.1 s and 0.05 s wins, and only connected sensors count. With none connected the
// answer is the largest double, so a caller cannot take it for a real period.
TEST_F(SensorRatesTest, TheFastestRateIsTheShortestPeriodInUse)
{
    EXPECT_EQ(control->GetFastestSensorRate(), SamplingRate(0.05, UnitIds::Seconds));
    first.connected = false;
    second.connected = false;
    EXPECT_DOUBLE_EQ(control->GetFastestSensorRate().ToDouble(), std::numeric_limits<double>::max());
}

TEST_F(SensorRatesTest, StepsThroughTheActiveSetsOptionsNeedAnActiveSet)
{
    SamplingRate rate(10.0, UnitIds::Hertz);
    EXPECT_EQ(control->GetNextFasterSamplingRate(rate), ItemDoesNotExist);
    EXPECT_EQ(control->GetNextSlowerSamplingRate(rate), ItemDoesNotExist);
    ZExperimentSettings& settings = AddActiveSettings(1);
    // The options run from slow to fast. From 10 Hz a faster step gives 100 Hz; another finds no
    // further option and is ignored, and a slower step leads back to 10 Hz.
    settings.GetCommonRateOptions() = {SamplingRate(1.0, UnitIds::Hertz), SamplingRate(10.0, UnitIds::Hertz),
                                       SamplingRate(100.0, UnitIds::Hertz)};
    EXPECT_EQ(control->GetNextFasterSamplingRate(rate), Ok);
    EXPECT_EQ(rate, SamplingRate(100.0, UnitIds::Hertz));
    EXPECT_EQ(control->GetNextFasterSamplingRate(rate), Ignored);
    EXPECT_EQ(control->GetNextSlowerSamplingRate(rate), Ok);
    EXPECT_EQ(rate, SamplingRate(10.0, UnitIds::Hertz));
}
