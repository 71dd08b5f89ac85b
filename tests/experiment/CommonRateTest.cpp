/*
 * Checks how experiment settings find, offer, step and apply a sampling rate shared by several
 * sensors. Fake sensors supply slowest and fastest periods in seconds, the settings combine these
 * into a common range and a list of options, and two event logs record what is announced. Most
 * tests attach sensors before creating the active settings, and load rates for individual sensors
 * after that. Rates compare equal across units, so 25 Hz equals 0.04 s, and the unit is checked
 * separately where it matters. What may change also depends on the controller's state.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentFixture.h"
#include "experiment/ZSensorSettings.h"

#include <gtest/gtest.h>

using namespace ExperimentControls;
using namespace ExperimentTestSupport;
using ExperimentTestSupport::FakeRateSensor;

namespace {

// The ranges the controller announced, as "slowest fastest" periods.
class RangeLog : public ZEventHandlerHost {
public:
    // Records from construction on, so a test creates it after its own setup to keep that setup's
    // events out.
    explicit RangeLog(IExperimentControl& control)
    {
        control.CommonSamplingRateRangeChanged.AddHandler(
            ZTwoArgDelegate<RangeLog, RangeLog, IExperimentControl&, ZCommonSamplingRateRangeEventArgs&>(
                this, &RangeLog::OnRange));
    }
    QStringList ranges;

private:
    void OnRange(IExperimentControl&, ZCommonSamplingRateRangeEventArgs& args)
    {
        ranges << QStringLiteral("%1 %2").arg(PeriodOf(args.slowest)).arg(PeriodOf(args.fastest));
    }
};

// Listens to two events of the same settings, so a test can check that one rate change leads to
// exactly one notice of each kind.
class SensorRateLog : public ZEventHandlerHost {
public:
    explicit SensorRateLog(IExperimentSettings& settings)
    {
        settings.SensorSamplingRateChanged.AddHandler(
            ZTwoArgDelegate<SensorRateLog, SensorRateLog, IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs&>(
                this, &SensorRateLog::OnRate));
        settings.SettingsChanged.AddHandler(
            ZTwoArgDelegate<SensorRateLog, SensorRateLog, IExperimentSettings&, ZExperimentSettingsEventArgs&>(
                this, &SensorRateLog::OnSettings));
    }
    std::vector<Conditions::ZSensorSamplingRateEventArgs> rates;
    int settingsChanges = 0;

private:
    // The arguments arrive by reference and are copied, so a test can examine them after the event
    // is over.
    void OnRate(IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs& args) { rates.push_back(args); }
    void OnSettings(IExperimentSettings&, ZExperimentSettingsEventArgs&) { ++settingsChanges; }
};

}  // namespace

using CommonRateTest = ExperimentFixture;

TEST_F(CommonRateTest, OneSharingSensorGivesItsOwnRangeAsOptions)
{
    // The last two numbers are the slowest and the fastest period in seconds, here 1 Hz to 50 Hz.
    hardware.AddSensor("Light", 600, 1.0, 1.0 / 50);
    ZExperimentSettings& settings = AddActiveSettings(1);
    EXPECT_TRUE(settings.getFastestCommonSamplingRate() == Hz(50));
    EXPECT_TRUE(settings.getSlowestCommonSamplingRate() == Seconds(1));
    settings.UpdateCommonRateOptions();
    // Each text is a value and a unit id; 7936 is hertz. Both ends of the range are options
    // themselves.
    EXPECT_EQ(RateTexts(settings.GetCommonRateOptions()),
              QStringList({"1 7936", "2 7936", "5 7936", "10 7936", "20 7936", "25 7936", "40 7936", "50 7936"}));
}

// A sensor that does not share its rate puts no limit on the range, which then runs from 1 GHz to
// one sample in 24 hours.
TEST_F(CommonRateTest, WithoutSharingSensorsEveryStandardRateIsAnOption)
{
    FakeRateSensor& own = hardware.AddSensor("Light", 600, 1.0, 1.0 / 50);
    own.sharesRate = false;
    ZExperimentSettings& settings = AddActiveSettings(1);
    EXPECT_TRUE(settings.getFastestCommonSamplingRate() == SamplingRate(1, UnitIds::GigaHertz));
    EXPECT_TRUE(settings.getSlowestCommonSamplingRate() == SamplingRate(24, UnitIds::Hours));
    EXPECT_EQ(settings.GetCommonRateOptions().size(), 60);
}

// The fastest common rate is the lowest of the sensors' fastest rates, min(10, 100) = 10 Hz, and
// the slowest is the highest of their slowest, max(1, 20) = 20 Hz. The ends have crossed, so no
// option fits. Callers must not assume that slowest is below fastest.
TEST_F(CommonRateTest, SensorsWithoutACommonRangeLeaveNoOptions)
{
    hardware.AddSensor("Slow", 601, 1.0, 0.1);
    hardware.AddSensor("Fast", 602, 0.05, 0.01);
    ZExperimentSettings& settings = AddActiveSettings(1);
    EXPECT_TRUE(settings.getFastestCommonSamplingRate() == Hz(10));
    EXPECT_TRUE(settings.getSlowestCommonSamplingRate() == Hz(20));
    EXPECT_TRUE(settings.GetCommonRateOptions().isEmpty());
}

// Clock could do 2 Hz at most, yet the fastest common rate is Light's 100 Hz. At the slow end
// Clock still counts: its 1 s limits the range although Light could go down to 10 s.
TEST_F(CommonRateTest, SensorsOutsideTheSettingsDoNotLimitTheFastestRate)
{
    FakeRateSensor& outside = hardware.AddSensor("Clock", 700, 1.0, 0.5);
    hardware.AddSensor("Light", 600, 10.0, 0.01);
    datasheets.AddSensorToGroup(outside.id, 30);
    ZExperimentSettings& settings = AddActiveSettings(1);
    EXPECT_TRUE(settings.getFastestCommonSamplingRate() == Hz(100));
    // The slowest rate is not looked at for the group.
    EXPECT_TRUE(settings.getSlowestCommonSamplingRate() == Seconds(1));
}

TEST_F(CommonRateTest, FastMonitorRaisesTheFastestCommonRate)
{
    FakeRateSensor& light = hardware.AddSensor("Light", 600, 1.0, 0.02);
    // In this recording mode the sensor's separate limit of 1 ms replaces its usual 0.02 s, which
    // raises the fastest rate from 50 Hz to 1 kHz.
    light.fastMonitorFastest = 0.001;
    ZExperimentSettings& settings = AddActiveSettings(1);
    settings.SetRecordingMode(RecordingModeFastMonitor);
    EXPECT_TRUE(settings.getFastestCommonSamplingRate() == SamplingRate(1, UnitIds::KiloHertz));
}

TEST_F(CommonRateTest, TheDefaultCommonRateIsTheSlowestCurrentRate)
{
    // With no sensor attached the default is 20 Hz. The method is static and asks the attached
    // sensors, so it needs no settings object.
    EXPECT_TRUE(ZExperimentSettings::GetDefaultCommonSamplingRate() == Hz(20));
    hardware.AddSensor("A", 600, 10.0, 0.01).period = 0.1;
    hardware.AddSensor("B", 601, 10.0, 0.01).period = 1.0;
    // Periods of 0.1 s and 1 s are 10 Hz and 1 Hz, and the slower one wins. The result is given in
    // hertz although the sensors state periods.
    const SamplingRate rate = ZExperimentSettings::GetDefaultCommonSamplingRate();
    EXPECT_TRUE(rate == Hz(1));
    EXPECT_EQ(rate.GetUnit(), UnitIds::Hertz);
}

TEST_F(CommonRateTest, AGroupOffTheOptionsTakesTheMiddleOption)
{
    FakeRateSensor& a = hardware.AddSensor("A", 600, 1.0, 0.05);
    FakeRateSensor& b = hardware.AddSensor("B", 601, 1.0, 0.05);
    ZExperimentSettings& settings = AddActiveSettings(1);
    LoadSettings(settings, ExperimentFixture::SensorSettingsXml({{&a, 10, UnitIds::Hertz}, {&b, 20, UnitIds::Hertz}}));
    // 3 Hz is not among the options, and the two sensors start at different rates, 10 and 20 Hz.
    settings.SetCommonSamplingRate(Hz(3));
    ASSERT_TRUE(settings.SetSensorGroup({a.uuid, b.uuid}));
    EXPECT_EQ(RateTexts(settings.GetGroupRateOptions()), QStringList({"1 7936", "2 7936", "5 7936", "10 7936", "20 7936"}));
    // The third of five options is 5 Hz. Both members move there while the common rate stays at 3
    // Hz, so the group's rate is kept apart from it. 5 Hz has neighbours on both sides, so both
    // steps are possible.
    for (ISensorSettings* member : settings.GetSensorGroup())
        EXPECT_TRUE(member->GetSamplingRate() == Hz(5));
    EXPECT_TRUE(settings.GetCommonSamplingRate() == Hz(3));
    EXPECT_TRUE(settings.CanStepGroupRateFaster());
    EXPECT_TRUE(settings.CanStepGroupRateSlower());
    // A sensor that is not attached leaves the group as it was.
    EXPECT_FALSE(settings.SetSensorGroup({a.uuid, QUuid::createUuid()}));
    EXPECT_EQ(settings.GetSensorGroup().size(), 2);
}

// The shared range is 1 s to 0.02 s, as sensor b is the slower of the two at the fast end. Each
// call announces that range, even when the common rate stays as it was.
TEST_F(CommonRateTest, AdjustingKeepsTheCommonRateWithinTheSharedRange)
{
    FakeRateSensor& a = hardware.AddSensor("A", 600, 1.0, 0.01);
    FakeRateSensor& b = hardware.AddSensor("B", 601, 1.0, 0.02);
    b.fastMonitorFastest = 0.01;
    ZExperimentSettings& settings = AddActiveSettings(1);
    LoadSettings(settings, ExperimentFixture::SensorSettingsXml({{&a, 10, UnitIds::Hertz}, {&b, 20, UnitIds::Hertz}}));
    // The reason selects the rule. Reason 1 leaves even 200 Hz alone. Reason 0 limits b to its
    // fast monitor period, so 200 Hz becomes 0.01 s and not 0.02 s. Reasons 4 and 5 bring 200 Hz
    // down to the shared 50 Hz. Reason 2 turns 2 Hz into 10 Hz, the rate loaded for a, and does
    // nothing without a sensor.
    const struct {
        int reason;
        FakeRateSensor* sensor;
        SamplingRate before;
        SamplingRate after;
    } cases[] = {
        {1, &a, Hz(200), Hz(200)},
        {0, &b, Hz(200), Seconds(0.01)},
        {3, &b, Seconds(2), Seconds(1)},
        {0, &b, Hz(20), Hz(20)},
        {4, &a, Hz(200), Hz(50)},
        {4, &a, Seconds(5), Seconds(1)},
        {5, &a, Hz(200), Hz(50)},
        {5, &a, Hz(20), Hz(20)},
        {2, &a, Hz(2), Hz(10)},
        {2, nullptr, Hz(2), Hz(2)},
    };
    for (const auto& entry : cases) {
        settings.SetCommonSamplingRate(entry.before);
        // A new log for every row, created after the starting rate is set, so it holds just what
        // the adjustment announces.
        RangeLog log(*control);
        settings.AdjustCommonSamplingRate(entry.reason, entry.sensor);
        EXPECT_TRUE(settings.GetCommonSamplingRate() == entry.after)
            << entry.reason << ": " << PeriodOf(settings.GetCommonSamplingRate());
        EXPECT_EQ(log.ranges, QStringList({"1 0.02"})) << entry.reason;
    }
}

TEST_F(CommonRateTest, ASensorThatSharesNoClockChangesNothing)
{
    FakeRateSensor& a = hardware.AddSensor("A", 600, 1.0, 0.01);
    hardware.AddSensor("B", 601, 1.0, 0.02);
    FakeRateSensor& own = hardware.AddSensor("Own", 602, 1.0, 0.001);
    own.sharesRate = false;
    ZExperimentSettings& settings = AddActiveSettings(1);
    // 500 Hz is beyond the 50 Hz that A and B share, so an adjustment that did run would have
    // something to correct.
    settings.SetCommonSamplingRate(Hz(500));
    RangeLog log(*control);
    settings.AdjustCommonSamplingRate(0, &own);
    EXPECT_TRUE(settings.GetCommonSamplingRate() == Hz(500));
    EXPECT_TRUE(log.ranges.isEmpty());
    // Reason 1 is handled even for a sensor that does not share its rate: the range is announced,
    // since the sensors left in it may allow a different one.
    a.sharesRate = false;
    settings.AdjustCommonSamplingRate(1, &a);
    EXPECT_FALSE(log.ranges.isEmpty());
}

TEST_F(CommonRateTest, ASingleSharingSensorLendsItsRateToACommonRateOutsideTheRange)
{
    FakeRateSensor& a = hardware.AddSensor("A", 600, 1.0, 0.01);
    a.period = 0.25;
    ZExperimentSettings& settings = AddActiveSettings(1);
    // The sensor covers 1 Hz to 100 Hz and runs at 0.25 s. With id 600 it replaces 1000 Hz, which
    // is out of range, but not 50 Hz. With ids 2062 and 2063 its 4 Hz is taken over, for 2062 even
    // though 50 Hz was in range.
    const struct {
        int id;
        SamplingRate before;
        SamplingRate after;
    } cases[] = {{600, Hz(1000), Seconds(0.25)}, {600, Hz(50), Hz(50)}, {2062, Hz(50), Hz(4)}, {2063, Hz(1000), Hz(4)}};
    for (const auto& entry : cases) {
        a.id = entry.id;
        settings.SetCommonSamplingRate(entry.before);
        settings.AdjustCommonSamplingRate(0, &a);
        EXPECT_TRUE(settings.GetCommonSamplingRate() == entry.after) << entry.id;
    }
    // The sensor's rate is a period of 0.25 s, but the common rate keeps it as 4 Hz.
    EXPECT_EQ(settings.GetCommonSamplingRate().GetUnit(), UnitIds::Hertz);
}

// With no sensor there is no range to hold the rate to, so 500 Hz stays and nothing is announced.
TEST_F(CommonRateTest, WithoutSharingSensorsNothingIsAdjusted)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    settings.SetCommonSamplingRate(Hz(500));
    RangeLog log(*control);
    settings.AdjustCommonSamplingRate(0, nullptr);
    EXPECT_TRUE(settings.GetCommonSamplingRate() == Hz(500));
    EXPECT_TRUE(log.ranges.isEmpty());
}

TEST_F(CommonRateTest, OptionAForbidsACommonRateForASingleSharingSensor)
{
    FakeRateSensor& a = hardware.AddSensor("A", 600, 1.0, 0.01);
    FakeRateSensor& b = hardware.AddSensor("B", 601, 1.0, 0.01);
    ZExperimentSettings& settings = AddActiveSettings(1);
    LoadSettings(settings, ExperimentFixture::SensorSettingsXml({{&a, 10, UnitIds::Hertz}, {&b, 10, UnitIds::Hertz}}));
    settings.UpdateCommonRateOptions();
    EXPECT_TRUE(settings.CanUseCommonSamplingRate());
    // One sharing sensor remains. Option A is on at this point, and it demands more than one.
    b.sharesRate = false;
    EXPECT_FALSE(settings.CanUseCommonSamplingRate());
    control->SetControllerOptionA(false);
    EXPECT_TRUE(settings.CanUseCommonSamplingRate());
    // Playing back rules the common rate out whatever the option says.
    ASSERT_TRUE(control->ChangeState(PlayingBack));
    EXPECT_FALSE(settings.CanUseCommonSamplingRate());
}

TEST_F(CommonRateTest, RatesChangeOnlyInTheStatesThatAllowIt)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    // A second set that is not the active one, to separate what depends on the state from what
    // depends on being active.
    auto& other = *static_cast<ZExperimentSettings*>(control->AddExperimentSettings(2, false));
    const struct {
        int state;
        bool change;
        bool applyActive;
    } cases[] = {{Idle, true, true},           {WaitingForTrigger, false, false}, {Recording, false, false},
                 {PlayingBack, false, false}, {Monitoring, true, true}};
    for (const auto& entry : cases) {
        EnterState(entry.state);
        EXPECT_EQ(settings.CanChangeSamplingRates({}), entry.change) << entry.state;
        EXPECT_EQ(settings.CanApplyRatesToHardware(), entry.applyActive) << entry.state;
        // In Idle only the active set may change rates.
        EXPECT_EQ(other.CanChangeSamplingRates({}), entry.change && entry.state != Idle) << entry.state;
        // Each row enters its state from the same starting point, so the state has to be left
        // again before the next row.
        LeaveState();
    }
}

TEST_F(CommonRateTest, StepsMoveTheCommonRateExceptWhileTheActiveSetRecords)
{
    // 0.05 s makes 20 Hz the fastest option, so one step up from 10 Hz reaches the end and no
    // further step is offered.
    hardware.AddSensor("A", 600, 1.0, 0.05);
    ZExperimentSettings& settings = AddActiveSettings(1);
    settings.SetCommonSamplingRate(Hz(10));
    EXPECT_TRUE(settings.CanStepCommonRateFaster({}));
    settings.StepCommonRateFaster();
    EXPECT_TRUE(settings.GetCommonSamplingRate() == Hz(20));
    EXPECT_FALSE(settings.CanStepCommonRateFaster({}));
    // 7 Hz is not an option. Stepping slower goes to the next option below it, 5 Hz, and not to a
    // neighbour counted from some nearest entry.
    settings.SetCommonSamplingRate(Hz(7));
    settings.StepCommonRateSlower();
    EXPECT_TRUE(settings.GetCommonSamplingRate() == Hz(5));
    // While recording, the step itself does nothing, so callers that skip the CanStep question
    // cannot change the rate either.
    ASSERT_TRUE(control->ChangeState(Recording));
    settings.StepCommonRateSlower();
    EXPECT_TRUE(settings.GetCommonSamplingRate() == Hz(5));
    EXPECT_FALSE(settings.CanStepCommonRateSlower({}));
}

TEST_F(CommonRateTest, SettingRatesWhileMonitoringRestartsTheHardware)
{
    FakeRateSensor& a = hardware.AddSensor("A", 600, 1.0, 0.01);
    FakeRateSensor& b = hardware.AddSensor("B", 601, 1.0, 0.01);
    ZExperimentSettings& settings = AddActiveSettings(1);
    LoadSettings(settings, ExperimentFixture::SensorSettingsXml({{&a, 10, UnitIds::Hertz}, {&b, 10, UnitIds::Hertz}}));
    ASSERT_TRUE(control->ChangeState(Monitoring));
    hardware.sampling = true;
    // Sensor b takes 0.04 s whatever is asked of it, so the requested 20 Hz and the rate in use
    // differ.
    b.takenPeriod = 0.04;
    SensorRateLog log(settings);
    settings.SetSamplingRateForSensors({&a, &b}, Hz(20));
    // Two sensors change, but the hardware is stopped and started just once around both.
    EXPECT_EQ(hardware.stopRaiseFlags, std::vector<bool>({false}));
    EXPECT_EQ(hardware.starts, 1);
    EXPECT_EQ(runControl.Count("NotifySampleRateChanged"), 2);
    // The settings store what each sensor took and not what was requested: 20 Hz for a, 25 Hz for
    // b.
    EXPECT_TRUE(settings.GetSensorSettingsCollection().value(a.uuid)->GetSamplingRate() == Hz(20));
    EXPECT_TRUE(settings.GetSensorSettingsCollection().value(b.uuid)->GetSamplingRate() == Seconds(0.04));
    ASSERT_EQ(log.rates.size(), 1u);
    // A single event covers both sensors, so it names none. Code that handles it must expect a
    // null sensor id.
    EXPECT_TRUE(log.rates[0].sensor.isNull());
    EXPECT_TRUE(log.rates[0].firstRate == Seconds(0.04));
    EXPECT_TRUE(log.rates[0].secondRate == Seconds(0.04));
    EXPECT_EQ(log.rates[0].settings, &settings);
    EXPECT_EQ(log.settingsChanges, 1);
}

TEST_F(CommonRateTest, TheCommonRateIsClampedToTheReadySensorsLimits)
{
    FakeRateSensor& a = hardware.AddSensor("A", 600, 1.0, 0.01);
    FakeRateSensor& b = hardware.AddSensor("B", 601, 1.0, 0.01);
    ZExperimentSettings& settings = AddActiveSettings(1);
    LoadSettings(settings, ExperimentFixture::SensorSettingsXml({{&a, 10, UnitIds::Hertz}, {&b, 10, UnitIds::Hertz}}) +
                               "<UseCommonSamplingRate Value=\"1\"/>");
    // The clamping below is tested with the common rate in use, so a failed load has to stop the
    // test here.
    ASSERT_TRUE(settings.GetUseCommonSamplingRate());
    // 1000 Hz is a period of 0.001 s, below the limit of 0.01 s, so the sensor is asked for 0.01.
    // At the other end 30 s becomes 1 s.
    settings.SetSamplingRateForSensors({&a, &b}, Hz(1000));
    EXPECT_EQ(a.requestedPeriods, std::vector<double>({0.01}));
    settings.SetSamplingRateForSensors({&a}, Seconds(30));
    EXPECT_EQ(a.requestedPeriods.back(), 1.0);
}

TEST_F(CommonRateTest, ARateChangeIsVetoedWhileThisSetRecords)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    // Builds new arguments for each question, so an answer cannot carry over flags from the one
    // before. The pair is veto, then apply.
    const auto ask = [&] {
        Conditions::ZSensorSamplingRateEventArgs args(QUuid::createUuid(), Hz(10), &settings);
        settings.OnSensorRateChanging(*control, args);
        return std::make_pair(args.veto, args.apply);
    };
    // Three outcomes are possible: when idle the change is allowed and applied, while recording it
    // is vetoed, and while monitoring it is neither vetoed nor applied.
    EXPECT_EQ(ask(), std::make_pair(false, true));
    ASSERT_TRUE(control->ChangeState(Recording));
    EXPECT_EQ(ask(), std::make_pair(true, false));
    control->Stop();
    ASSERT_TRUE(control->ChangeState(Monitoring));
    EXPECT_EQ(ask(), std::make_pair(false, false));
    control->Stop();
    // Rate changes made by the transition itself go through.
    std::pair<bool, bool> duringTransition;
    // This callback runs inside ChangeState, before the transition is complete, so the question is
    // asked while the controller is still switching.
    control->onRecordingStarted = [&](ScriptedControl&) { duringTransition = ask(); };
    ASSERT_TRUE(control->ChangeState(Recording));
    EXPECT_EQ(duringTransition, std::make_pair(false, false));
}

TEST_F(CommonRateTest, AChangedSensorRateIsPassedOnForThisSet)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    SensorRateLog log(settings);
    // The arguments come in without settings and with both flags set. What is passed on keeps the
    // sensor id, names this set and has both flags cleared, so an earlier decision does not reach
    // the listeners.
    Conditions::ZSensorSamplingRateEventArgs args(QUuid::createUuid(), Hz(10), nullptr);
    args.veto = true;
    args.apply = true;
    settings.OnSensorRateChanged(*control, args);
    ASSERT_EQ(log.rates.size(), 1u);
    EXPECT_EQ(log.rates[0].sensor, args.sensor);
    EXPECT_EQ(log.rates[0].settings, &settings);
    EXPECT_FALSE(log.rates[0].veto);
    EXPECT_FALSE(log.rates[0].apply);
    EXPECT_EQ(log.settingsChanges, 1);
}

TEST_F(CommonRateTest, SensorsAtOneRateLendItToTheCommonRate)
{
    FakeRateSensor& a = hardware.AddSensor("A", 600, 1.0, 0.01);
    FakeRateSensor& b = hardware.AddSensor("B", 601, 1.0, 0.01);
    ZExperimentSettings& settings = AddActiveSettings(1);
    SamplingRate shared;
    // Sensor b is attached but has no settings yet, and the rate of a alone does not count as
    // shared.
    LoadSettings(settings, ExperimentFixture::SensorSettingsXml({{&a, 25, UnitIds::Hertz}}));
    EXPECT_FALSE(settings.AllSensorsHaveSameRate(shared));
    // 25 Hz and 0.04 s are the same rate in different units, so the comparison must not look at
    // the numbers alone.
    LoadSettings(settings, ExperimentFixture::SensorSettingsXml({{&a, 25, UnitIds::Hertz}, {&b, 0.04, UnitIds::Seconds}}) +
                               "<UseCommonSamplingRate Value=\"0\"/><ActiveSensorSettings SensorUid=\"" +
                               a.uuid.toString() + "\"/>");
    ASSERT_TRUE(settings.AllSensorsHaveSameRate(shared));
    EXPECT_TRUE(shared == Hz(25));
    settings.SetCommonSamplingRate(Hz(10));
    // With no active sensor left, the rate that all sensors share replaces the 10 Hz set just
    // above.
    settings.SetActiveSensorSettings(nullptr, true);
    EXPECT_TRUE(settings.GetCommonSamplingRate() == Hz(25));
    settings.GetSensorSettingsCollection().value(b.uuid)->SetSamplingRate(Hz(10), false);
    EXPECT_FALSE(settings.AllSensorsHaveSameRate(shared));
}
