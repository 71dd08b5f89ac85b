// The recording, monitoring and harvesting starts of the controller, with
// its own transition handlers over the fake hardware and a run control that
// records its calls.
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/text/LabelTemplates.h"
#include "data/measurements/clocks/IDataTimer.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentFixture.h"
#include "experiment/ExperimentRepository.h"
#include "hardware/api/FakeHardwareMeasurement.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "platform/power/ExecutionState.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtXml/QDomDocument>

#include <cmath>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;
using ExperimentTestSupport::FakeRateSensor;
using ExperimentTestSupport::ScriptedControl;

namespace {

// Turns a call list into one string, so a single EXPECT_EQ checks text, order and count and a
// failure prints both sequences. An empty list gives an empty string, which is how a test states
// that no call was made.
std::string Joined(const QStringList& calls)
{
    return calls.join(QStringLiteral(" | ")).toStdString();
}

// The run events as "created n", "continued n", "deleted n".
class RunEventLog : public ZEventHandlerHost {
public:
    // Subscribes to four events of the control. The handlers append to one list, so entries keeps
    // the order in which the events were raised across event kinds. An event raised before the log
    // is built is not in it, so tests build it ahead of the start they examine.
    explicit RunEventLog(IExperimentControl& control)
    {
        using Delegate = ZTwoArgDelegate<RunEventLog, RunEventLog, IExperimentControl&, ZRunEventArgs&>;
        control.RunCreated.AddHandler(Delegate(this, &RunEventLog::OnCreated));
        control.RunContinued.AddHandler(Delegate(this, &RunEventLog::OnContinued));
        control.RunDeleted.AddHandler(Delegate(this, &RunEventLog::OnDeleted));
        control.SamplingPrepared.AddHandler(
            ZTwoArgDelegate<RunEventLog, RunEventLog, IExperimentControl&, ZEventArgs&>(this, &RunEventLog::OnPrepared));
    }
    QStringList entries;

private:
    // The number is printed signed, so the monitor run reads "created -4" here.
    void OnCreated(IExperimentControl&, ZRunEventArgs& args) { entries << QStringLiteral("created %1").arg(args.runNumber); }
    void OnContinued(IExperimentControl&, ZRunEventArgs& args)
    {
        entries << QStringLiteral("continued %1").arg(args.runNumber);
    }
    void OnDeleted(IExperimentControl&, ZRunEventArgs& args) { entries << QStringLiteral("deleted %1").arg(args.runNumber); }
    void OnPrepared(IExperimentControl&, ZEventArgs&) { entries << QStringLiteral("prepared"); }
};

// A condition's data source set without a repository, as a load sets it.
void SetConditionSource(Conditions::ICondition& condition, const QUuid& source)
{
    // The element carries DataSource and nothing else. HardwareTriggerTest calls this after
    // ActivateCondition and still expects level 2.5 from an active condition, so the load has to
    // leave settings without an attribute as they were.
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Condition"));
    element.setAttribute(QStringLiteral("DataSource"), source.toString());
    condition.LoadFromXml(element);
}

// Base for the start tests: one sensor, one active settings object and a control whose starts
// really run. A test changes settings, starts, then compares the calls the run control recorded.
// The control works on its own copy of the settings, so handler counts and Fire go through
// GetWorkingSettings, not through settings.
class RecordingStartTest : public ExperimentFixture {
protected:
    RecordingStartTest()
    {
        control->realStarts = true;
        // 10 Hz is a period of 1 / 10 = 0.1 s, the value the tests expect in requestedPeriods
        // wherever the common rate applies.
        settings.SetCommonSamplingRate(SamplingRate(10.0, UnitIds::Hertz));
        // Drops what building the fixture and its settings may have recorded, so the first
        // TakeCalls of a test holds only calls the test caused.
        runControl.calls.clear();
    }

    // Sets a complete "is above" condition and activates it last, once source, behavior and
    // threshold are in place. The source becomes column each time, so a test that needs another
    // source must call SetConditionSource afterwards.
    void ActivateCondition(Conditions::ICondition& condition, double threshold)
    {
        SetConditionSource(condition, column);
        condition.SetBehavior(Conditions::BehaviorIsAbove);
        condition.SetThreshold(ZPhysicalQuantity(threshold, 0));
        condition.SetActive(true);
    }
    // The run-control calls since the last look, with the run number as %run.
    QStringList TakeCalls()
    {
        // Looking empties the list: a second call straight after returns nothing. A test that
        // checks several things about the same start keeps the result in a local.
        QStringList calls = runControl.calls;
        runControl.calls.clear();
        return calls;
    }
    // Reads the number of the run that is current at the time of the call, so it has to be used
    // after the start whose calls are compared. Text without %run comes back unchanged.
    QString WithRun(QString text) const
    {
        return text.replace(QStringLiteral("%run"), QString::number(control->GetCurrentRunId().GetNumber()));
    }

    // The members are initialized in this order and before the constructor body, which already
    // uses settings.
    FakeRateSensor& sensor = hardware.AddSensor(QStringLiteral("Force"), 502, 10.0, 0.001);
    ZExperimentSettings& settings = AddActiveSettings(1);
    // New for each test, so conditions have a source identifier of their own. The tests on this
    // fixture fire the conditions by hand and need no data behind it.
    const QUuid column = QUuid::createUuid();
};

// The monitor run has number -4; printed as an unsigned 32-bit value that is 4294967296 - 4 =
// 4294967292. A recording start passes 1 0 after the number, a monitoring start 0 0.
const QString MonitorRunDeletedKept = QStringLiteral("DeleteRunByNumber 4294967292 1 0");
// The largest double as printed with six significant digits. It stands last in a StartRecording
// call when the run is given no stop time; a stop condition on the data timer puts its level there
// instead.
const QString NoStop = QStringLiteral("1.79769e+308");

TEST_F(RecordingStartTest, ANewRunStartsRecordingWithTheSetsModeAndRates)
{
    RunEventLog events(*control);
    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    EXPECT_EQ(run.GetNumber(), 1);
    EXPECT_EQ(control->GetCurrentRunId(), run);
    EXPECT_EQ(control->GetState(), Recording);
    // In the StartRecording text the second number is the run and the third tells how it begins: 1
    // at once, 2 in manual mode, 3 for monitoring, 4 waiting for the start condition. Here run 1
    // begins at once.
    EXPECT_EQ(Joined(TakeCalls()), Joined(QStringList({MonitorRunDeletedKept, QStringLiteral("StartRecording 1 1 1 0 0 ") + NoStop})));
    // The sampling is prepared before the run is created, so the order of the two entries matters.
    EXPECT_EQ(events.entries, QStringList({"prepared", "created 1"}));
    EXPECT_EQ(sensor.requestedPeriods, std::vector<double>{0.1});
    EXPECT_EQ(hardware.starts, 1);
    EXPECT_EQ(hardware.auxiliaryFlags.back(), false);
    // A recording keeps the system awake but does not ask for the display; monitoring adds
    // DisplayRequired.
    EXPECT_EQ(Platform::GetRecordedExecutionState(),
              Platform::ExecutionState::Continuous | Platform::ExecutionState::SystemRequired);
    control->Stop();
    EXPECT_EQ(control->GetState(), Idle);
}

// Runs the same start under five combinations of mode and conditions and checks three results of
// each: the run-control calls, the state reached and the number of handlers on the stop condition.
TEST_F(RecordingStartTest, ModeStartConditionAndTriggeringDecideHowTheRunBegins)
{
    // The calls hold %run because the cases share one control and each starts a new run.
    // stopHandlers is the count right after the start: 0 in manual mode and with hardware
    // triggering, even though a stop condition is active there.
    const struct {
        const char* what;
        int mode;
        bool startCondition;
        bool keepPreData;
        bool hardwareTriggering;
        bool stopCondition;
        QStringList calls;
        int state;
        int stopHandlers;
    } cases[] = {
        {"armed start waits", RecordingModeContinuous, true, false, false, false,
         {MonitorRunDeletedKept, "StartRecording 1 %run 4 0 0 " + NoStop}, WaitingForTrigger, 0},
        {"armed start keeps pre-data", RecordingModeContinuous, true, true, false, true,
         {MonitorRunDeletedKept, "StartRecording 1 %run 4 0.5 0 " + NoStop}, WaitingForTrigger, 1},
        {"manual mode ignores the conditions", RecordingModeManual, true, false, false, true,
         {MonitorRunDeletedKept, "SetManualSamplingTargets 1", "StartRecording 1 %run 2 0 0 " + NoStop}, Recording,
         0},
        {"a stop condition alone", RecordingModeContinuous, false, false, false, true,
         {MonitorRunDeletedKept, "StartRecording 1 %run 1 0 0 " + NoStop}, Recording, 1},
        {"hardware triggering subscribes nothing", RecordingModeContinuous, true, false, true, true,
         {MonitorRunDeletedKept, "StartRecording 1 %run 1 0 0 " + NoStop}, Recording, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.SetRecordingMode(c.mode);
        ZStartCondition& start = settings.GetStartCondition();
        ZStopCondition& stop = settings.GetStopCondition();
        // The settings object lives through the whole loop, so both conditions are switched off
        // first; otherwise a case would inherit the ones an earlier case activated.
        start.SetActive(false);
        stop.SetActive(false);
        if (c.startCondition)
            ActivateCondition(start, 2.95);
        start.SetKeepPreData(c.keepPreData);
        // Set in every case but used only when pre-data is kept: 500 ms becomes the 0.5 in
        // "StartRecording 1 %run 4 0.5 0", while the first case has the same length and still
        // expects 0.
        start.SetDataLengths({ZDuration(500.0, UnitIds::Milliseconds), ZDuration(0.0, UnitIds::Seconds)});
        start.SetUseHardwareTriggering(c.hardwareTriggering);
        if (c.stopCondition)
            ActivateCondition(stop, 9.0);
        // Changing the settings may have reached the run control; only the calls of the start
        // itself are compared.
        TakeCalls();
        ZNumberedObjectID run;
        EXPECT_TRUE(control->StartRecording(run));
        // Filled after the start, because WithRun needs the number of the run just begun.
        QStringList expected;
        for (const QString& call : c.calls)
            expected << WithRun(call);
        EXPECT_EQ(Joined(TakeCalls()), Joined(expected));
        EXPECT_EQ(control->GetState(), c.state);
        auto* working = static_cast<ZExperimentSettings*>(control->GetWorkingSettings());
        EXPECT_EQ(working->GetStopCondition().Triggered.HandlerCount(), c.stopHandlers);
        control->Stop();
        // Stopping has to remove the start handler in every case, also where the condition never
        // fired. A handler left behind would act on a later firing, and the next start would add
        // another.
        EXPECT_EQ(working->GetStartCondition().Triggered.HandlerCount(), 0);
    }
}

// Follows a run from waiting to recording to idle. The two conditions are fired by hand with a
// time, so the expected numbers depend on that time and not on the thresholds 2.95 and 9.0.
TEST_F(RecordingStartTest, TheStartConditionTriggersTheRunAtItsTimePlusOffset)
{
    ZStartCondition& start = settings.GetStartCondition();
    ActivateCondition(start, 2.95);
    start.SetOffset(ZPhysicalQuantity(0.25, 0));
    start.SetKeepPreData(true);
    start.SetDataLengths({ZDuration(500.0, UnitIds::Milliseconds), ZDuration(0.0, UnitIds::Seconds)});
    ActivateCondition(settings.GetStopCondition(), 9.0);
    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    ASSERT_EQ(control->GetState(), WaitingForTrigger);
    TakeCalls();
    auto* working = static_cast<ZExperimentSettings*>(control->GetWorkingSettings());
    // Fired at 1.0 with an offset of 0.25, the run starts at 1.25. The second number of
    // EndPreStart is the pre-data length, 500 ms = 0.5 s.
    working->GetStartCondition().Fire(1.0);
    EXPECT_EQ(Joined(TakeCalls()), Joined(QStringList{QStringLiteral("EndPreStart 1.25 0.5")}));
    EXPECT_EQ(control->GetState(), Recording);
    // The stop condition is armed now; its firing sets the limit and stops.
    EXPECT_TRUE(working->GetStopCondition().IsActive());
    // The limit is the time of the firing, 2, and not the threshold of 9.
    working->GetStopCondition().Fire(2.0);
    EXPECT_EQ(TakeCalls().first(), QStringLiteral("SetCollectionLimit 2"));
    // The stop waits for the event loop: the firing came from inside a poll.
    EXPECT_EQ(control->GetState(), Recording);
    // Runs the stop that was put off. Without this turn of the loop the state would still be
    // Recording.
    QCoreApplication::processEvents();
    EXPECT_EQ(control->GetState(), Idle);
}

TEST_F(RecordingStartTest, RecordingIntoTheCurrentRunContinuesItAndAnswersTheStateChange)
{
    const ZNumberedObjectID run = CreateRecordedRun();
    RunEventLog events(*control);
    EXPECT_TRUE(control->StartRecordingIntoCurrentRun(run));
    // The monitor run is deleted just as for a new run, but ContinueRun takes the place of
    // StartRecording, and the event is "continued" with no "created".
    EXPECT_EQ(Joined(TakeCalls()), Joined(QStringList({MonitorRunDeletedKept, QStringLiteral("ContinueRun 1")})));
    EXPECT_EQ(events.entries, QStringList({"prepared", "continued 1"}));
    control->Stop();
    // A refused start is reported as such.
    sensor.refusesPeriods = true;
    // The answer has to follow the state the control really reached: the sensor refuses its
    // period, the control stays idle, and the caller gets false.
    EXPECT_FALSE(control->StartRecordingIntoCurrentRun(run));
    EXPECT_EQ(control->GetState(), Idle);
}

// Three failures on one control, one after the other. Each must leave it idle and able to try the
// next start, so each step undoes the fault it set before the following one begins.
TEST_F(RecordingStartTest, TheFailureTableRowByRow)
{
    RunEventLog events(*control);
    ZNumberedObjectID run;
    // A sensor refusing its period: no run begun, the sensor's error kept.
    sensor.refusesPeriods = true;
    EXPECT_FALSE(control->StartRecording(run));
    EXPECT_EQ(control->GetLastHardwareError(), 1);
    // Not even the monitor run is deleted: the sensors are asked for their periods before the run
    // control is touched.
    EXPECT_EQ(Joined(TakeCalls()), Joined(QStringList()));
    EXPECT_EQ(control->GetState(), Idle);
    sensor.refusesPeriods = false;

    // Hardware that does not start: the new run is deleted for good and the
    // collection it began is ended, so the next start is not refused.
    hardware.startAnswer = 5;
    // Drops the entries of the refused start, so the comparison below covers this start alone.
    events.entries.clear();
    EXPECT_FALSE(control->StartRecording(run));
    const QStringList calls = TakeCalls();
    EXPECT_TRUE(calls.contains(QStringLiteral("StopRecording")));
    // The run deleted is number 1, so the refused start before it used up no number. The ending 0
    // 4 marks the removal of a run whose start failed; other tests look for the same ending.
    EXPECT_TRUE(calls.contains(QStringLiteral("DeleteRunByNumber 1 0 4")));
    EXPECT_EQ(events.entries, QStringList({"prepared", "created 1", "deleted 1"}));
    EXPECT_EQ(control->GetState(), Idle);

    // The auxiliary option without a run identifier: 21, the number stays.
    hardware.startAnswer = 0;
    settings.SetAuxiliaryOption(true);
    // The capture has to exist before the start, as the message is logged during it.
    TestSupport::LogCapture errors;
    EXPECT_FALSE(control->StartRecording(run));
    // Only the beginning of the call is compared, up to the run number; the arguments after it are
    // left open.
    EXPECT_TRUE(Joined(TakeCalls()).find("StartManualSampling 1 ") != std::string::npos);
    EXPECT_TRUE(errors.Contains(QStringLiteral("***Bad value***")));
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_EQ(hardware.starts, 1);
}

// The counterpart of the failed new run: the collection is ended in the same way, but the run
// existed before the start and holds data, so it must survive.
TEST_F(RecordingStartTest, AContinuedRunKeepsItsSamplesWhenTheHardwareDoesNotStart)
{
    const ZNumberedObjectID run = CreateRecordedRun();
    // Tells the fake run control that this run already has recorded data.
    runControl.runsWithRecordedData.insert(run.GetNumber());
    RunEventLog events(*control);
    hardware.startAnswer = 5;
    TakeCalls();
    EXPECT_FALSE(control->StartRecordingIntoCurrentRun(run));
    const QStringList calls = TakeCalls();
    EXPECT_TRUE(calls.contains(QStringLiteral("StopRecording")));
    // The same text that must be present when a new run fails must be absent here; deleting would
    // lose the samples recorded earlier.
    EXPECT_FALSE(calls.contains(QStringLiteral("DeleteRunByNumber 1 0 4")));
    EXPECT_EQ(events.entries, QStringList({"prepared", "continued 1"}));
    EXPECT_TRUE(control->GetRunNumbers().contains(run.GetNumber()));
    EXPECT_EQ(control->GetState(), Idle);
}

// Continuing a run clears the active manual targets without telling anyone: no event is raised and
// the run control gets no call with an empty target list.
TEST_F(RecordingStartTest, RecordingIntoTheCurrentRunEmptiesTheTargetsQuietly)
{
    const ZNumberedObjectID run = CreateRecordedRun();
    ZDataToken target(QUuid::createUuid(), QUuid::createUuid(), 1, 0);
    control->SetActiveManualTargets({target});
    int targetEvents = 0;
    struct TargetCounter : ZEventHandlerHost {
        int* count;
        void OnChanged(IExperimentControl&, ZActiveManualTargetsEventArgs&) { ++*count; }
    } counter;
    // The handler writes through this pointer, so it is set before the subscription.
    counter.count = &targetEvents;
    // Subscribed after SetActiveManualTargets, so the change made by the test itself is not
    // counted and the expected number is 0.
    control->ActiveManualTargetsChanged.AddHandler(
        ZTwoArgDelegate<TargetCounter, TargetCounter, IExperimentControl&, ZActiveManualTargetsEventArgs&>(
            &counter, &TargetCounter::OnChanged));
    TakeCalls();
    ASSERT_TRUE(control->StartRecordingIntoCurrentRun(run));
    EXPECT_TRUE(control->GetActiveManualTargets().isEmpty());
    EXPECT_EQ(targetEvents, 0);
    EXPECT_FALSE(TakeCalls().contains(QStringLiteral("SetManualSamplingTargets 0")));
    control->Stop();
}

TEST_F(RecordingStartTest, EverySensorGetsItsPeriodAndEachRefusalIsReported)
{
    // sensor and second stay in use after further AddSensor calls, so the fake must not move the
    // sensors it already holds.
    FakeRateSensor& second = hardware.AddSensor(QStringLiteral("Light"), 503, 10.0, 0.001);
    FakeRateSensor& third = hardware.AddSensor(QStringLiteral("Sound"), 505, 10.0, 0.001);
    // The refusing sensor was added between the other two. If the control gave up at the first
    // refusal, third would have no requested period.
    second.refusesPeriods = true;
    auto* working = static_cast<ZExperimentSettings*>(control->GetWorkingSettings());
    // No start has filled the working settings yet and ConfigureSensorSamplingRates is called
    // directly, so the 10 Hz rate is copied over by hand.
    working->CopyFrom(settings);
    for (const int purpose : {1, 3}) {
        SCOPED_TRACE(purpose);
        for (FakeRateSensor* each : {&sensor, &second, &third})
            each->requestedPeriods.clear();
        TestSupport::LogCapture log;
        // The refusal gives the return value 1 and the same number stays as the last hardware
        // error, although the other two sensors accepted.
        EXPECT_EQ(control->ConfigureSensorSamplingRates(purpose), 1);
        EXPECT_EQ(control->GetLastHardwareError(), 1);
        EXPECT_EQ(sensor.requestedPeriods, std::vector<double>{0.1});
        EXPECT_EQ(second.requestedPeriods, std::vector<double>{0.1});
        EXPECT_EQ(third.requestedPeriods, std::vector<double>{0.1});
        EXPECT_TRUE(log.Contains(QStringLiteral("ZExperimentControl::ConfigureSensorSamplingRates: Light refused")));
    }
    // Monitoring starts all the same, and the refusal stays reported.
    ASSERT_TRUE(control->StartMonitoring());
    EXPECT_EQ(control->GetLastHardwareError(), 1);
    control->Stop();
}

// Uses a second control that was never initialized. Each request has to fail before it reaches any
// hardware: the rate call answers 5, the starts answer false.
TEST_F(RecordingStartTest, RequestsBeforeInitializeAreRefusedWithoutTouchingTheSensors)
{
    ScriptedControl early;
    early.realStarts = true;
    TestSupport::LogCapture log;
    EXPECT_EQ(early.ConfigureSensorSamplingRates(1), 5);
    EXPECT_FALSE(early.StartMonitoring());
    ZNumberedObjectID run;
    EXPECT_FALSE(early.StartRecording(run));
    EXPECT_EQ(early.GetState(), Idle);
    EXPECT_TRUE(sensor.requestedPeriods.empty());
    EXPECT_TRUE(log.Contains(QStringLiteral("ZExperimentControl::OnStartRecording: the controller is not initialized")));
}

// Starts monitoring twice to show that both rounds use run -4. Each start first deletes what the
// run held and then records into it again, so the counts are 2 while the run number never changes.
TEST_F(RecordingStartTest, MonitoringRecordsIntoTheOneMonitorRun)
{
    RunEventLog events(*control);
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(control->StartMonitoring());
        EXPECT_EQ(control->GetState(), Monitoring);
        EXPECT_EQ(Platform::GetRecordedExecutionState(), Platform::ExecutionState::Continuous |
                                                             Platform::ExecutionState::SystemRequired |
                                                             Platform::ExecutionState::DisplayRequired);
        EXPECT_EQ(control->GetCurrentRunId().GetNumber(), -4);
        control->Stop();
    }
    const QString begin = QStringLiteral("StartRecording 1 -4 3 0 0 ") + NoStop;
    EXPECT_EQ(runControl.Count(begin), 2);
    EXPECT_EQ(runControl.Count(QStringLiteral("DeleteRunByNumber 4294967292 0 0")), 2);
    // A monitoring start reports the run as created each time and raises no "prepared", unlike a
    // recording.
    EXPECT_EQ(events.entries, QStringList({"created -4", "created -4"}));
    // A monitor that cannot start keeps its run.
    hardware.startAnswer = 5;
    runControl.calls.clear();
    EXPECT_FALSE(control->StartMonitoring());
    // The ending 0 4 is the removal used when a new recording fails; the monitor run must not get
    // it.
    EXPECT_FALSE(runControl.calls.join(' ').contains(QStringLiteral("DeleteRunByNumber 4294967292 0 4")));
    EXPECT_EQ(control->GetState(), Idle);
}

// Checks which period each sensor is asked for, depending on the purpose number and on whether an
// active sensor is set. sensor has an entry of 0.5 s, second one of 0 s, and third, added later,
// has none.
TEST_F(RecordingStartTest, SensorPeriodsFollowThePurpose)
{
    FakeRateSensor& second = hardware.AddSensor(QStringLiteral("Light"), 503, 10.0, 0.001);
    FakeRateSensor& digital = hardware.AddSensor(QStringLiteral("Gate"), 504, 10.0, 0.001);
    // A sensor whose rate cannot be set must never be asked for a period, whatever the purpose.
    digital.settableRate = false;
    LoadSettings(settings, SensorSettingsXml({{&sensor, 0.5, UnitIds::Seconds}, {&second, 0.0, UnitIds::Seconds}}));
    auto* working = static_cast<ZExperimentSettings*>(control->GetWorkingSettings());
    // Expected for purposes that define no period. NaN compares unequal to itself, so the checks
    // below accept a pair of NaNs separately.
    const double NaN = std::nan("");
    // The entry of 0 s shows the difference: purpose 2 hands the 0 on as it is, while purpose 3
    // replaces it with the common 0.1 s. Without an active sensor the entries are ignored and both
    // sensors get 0.1.
    const struct {
        const char* what;
        bool activeSensor;
        int purpose;
        int group;
        double first;
        double second;
    } cases[] = {
        {"common-rate mode", false, 1, 1, 0.1, 0.1},
        {"own entries", true, 2, 1, 0.5, 0.0},
        {"monitoring: 0 means the common rate", true, 3, 1, 0.5, 0.1},
        {"other purposes", true, 7, 1, NaN, NaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, since the line after it changes the working
        // settings.
        working->CopyFrom(settings);
        working->SetActiveSensor(c.activeSensor ? sensor.uuid : ExperimentUID(), false);
        sensor.requestedPeriods.clear();
        second.requestedPeriods.clear();
        EXPECT_EQ(control->ConfigureSensorSamplingRates(c.purpose), 0);
        // Asserted rather than expected, because the lines below read element 0.
        ASSERT_EQ(sensor.requestedPeriods.size(), 1u);
        ASSERT_EQ(second.requestedPeriods.size(), 1u);
        EXPECT_TRUE(sensor.requestedPeriods[0] == c.first || (std::isnan(c.first) && std::isnan(sensor.requestedPeriods[0])));
        EXPECT_TRUE(second.requestedPeriods[0] == c.second ||
                    (std::isnan(c.second) && std::isnan(second.requestedPeriods[0])));
        EXPECT_TRUE(digital.requestedPeriods.empty());
    }
    // Monitoring: a sensor without an entry gets the common rate, never an
    // undefined period; calibration: the first entry's rate.
    FakeRateSensor& third = hardware.AddSensor(QStringLiteral("Sound"), 505, 10.0, 0.001);
    working->CopyFrom(settings);
    working->SetActiveSensor(sensor.uuid, false);
    control->ConfigureSensorSamplingRates(3);
    EXPECT_EQ(third.requestedPeriods, std::vector<double>{0.1});
    control->SetDataGroup(ZExperimentControl::CalibrationDataGroup);
    third.requestedPeriods.clear();
    control->ConfigureSensorSamplingRates(1);
    // The entries are ordered by sensor identifier, so the first one belongs to the smaller
    // identifier: 0.5 if that is sensor, 0.0 if it is second. third has no entry and receives this
    // value.
    const double firstEntry = sensor.uuid < second.uuid ? 0.5 : 0.0;
    EXPECT_EQ(third.requestedPeriods, std::vector<double>{firstEntry});
    control->SetDataGroup(1);
    working->ClearSensorSettings();
}

// No start and no direct rate call takes place: the change of mode alone must make the control ask
// the sensor for its period again.
TEST_F(RecordingStartTest, LeavingFastMonitorGivesTheRecordingPeriods)
{
    settings.SetRecordingMode(RecordingModeFastMonitor);
    // Cleared after entering the fast monitor mode, so only the period requested on leaving it is
    // compared.
    sensor.requestedPeriods.clear();
    settings.SetRecordingMode(RecordingModePreStart);
    EXPECT_EQ(sensor.requestedPeriods, std::vector<double>{0.1});
}

TEST_F(RecordingStartTest, StartsNeedHardwareOrPermission)
{
    hardware.sensors.clear();
    ZNumberedObjectID run;
    EXPECT_FALSE(control->CanStartRecording());
    EXPECT_FALSE(control->CanStartMonitoring());
    EXPECT_FALSE(control->StartRecording(run));
    EXPECT_FALSE(control->StartMonitoring());
    // The permission alone turns both answers to true; there is still no sensor.
    control->SetAllowStartWithoutSensors(true);
    EXPECT_TRUE(control->CanStartRecording());
    EXPECT_TRUE(control->CanStartMonitoring());
    control->SetAllowStartWithoutSensors(false);
    // With the permission withdrawn, the auxiliary option does not replace the missing hardware.
    settings.SetAuxiliaryOption(true);
    EXPECT_FALSE(control->CanStartRecording());
    EXPECT_FALSE(control->HasExtraDevices());
}

// Goes through a successful harvest, an export outside a harvest, a failed download and a run made
// without any download, all on one control, so the run numbers build on each other.
TEST_F(RecordingStartTest, HarvestingMakesARunForTheLoggedData)
{
    RunEventLog events(*control);
    TestSupport::LogCapture log;
    ZNumberedObjectID run;
    // The last argument is createOnly. With false the control describes the sensors, exports their
    // logged data and answers the download query with true while the export runs.
    ASSERT_TRUE(control->StartHarvestingData({&sensor}, run, false));
    EXPECT_EQ(run.GetNumber(), 1);
    EXPECT_EQ(Joined(TakeCalls()), Joined(QStringList({"StartHarvest 1 1", "StopHarvest"})));
    EXPECT_EQ(hardware.described, QVector<Drosk::ISensor*>{&sensor}) << "the logged periods are read first";
    EXPECT_EQ(hardware.exported, QVector<Drosk::ISensor*>{&sensor});
    EXPECT_EQ(hardware.downloadWanted, std::vector<bool>{true});
    EXPECT_TRUE(log.Contains(QStringLiteral("ZExperimentControl::OnDownloadLoggedDataQuery")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Harvesting started event, e.mDownloadData = true")));
    EXPECT_TRUE(log.Contains(QStringLiteral("ZExperimentControl::StartHarvestingData")));
    EXPECT_EQ(events.entries, QStringList{"created 1"});

    // Without a harvest the query keeps the manager's answer.
    hardware.ExportLoggedDataForSensors({}, false);
    EXPECT_EQ(hardware.downloadWanted.back(), false);

    // A failed download deletes the run.
    hardware.exportAnswer = false;
    // Passes when the harvest reports failure, and also when the current run is not the one handed
    // back.
    EXPECT_FALSE(control->StartHarvestingData({&sensor}, run, false) && control->GetCurrentRunId() == run);
    // The failed harvest had already taken the next number, 2, and that run is removed with the
    // ending of a failed start.
    EXPECT_TRUE(runControl.calls.contains(QStringLiteral("DeleteRunByNumber 2 0 4")));

    // createOnly needs no recording permission and ends the run at once.
    hardware.sensors.clear();
    runControl.calls.clear();
    ASSERT_TRUE(control->StartHarvestingData({}, run, true));
    EXPECT_EQ(Joined(TakeCalls()), Joined(QStringList({QStringLiteral("StartHarvestIntoRun 0 %1").arg(run.GetNumber()),
                                        QStringLiteral("StopHarvestIntoRun")})));
    EXPECT_EQ(control->GetCurrentRunId(), run);
}

// A start condition the interface hardware evaluates, on a real sensor
// column of the repository.
class HardwareTriggerTest : public RecordingStartTest {
protected:
    // The saved labels are read in the initializer list, before the body replaces the global
    // templates, so the destructor can put the former ones back.
    HardwareTriggerTest() : m_savedLabels(GetLabelTemplates())
    {
        SetLabelTemplates(LabelTemplates::Standard());
        ZDataRepository::Create();
        auto* sensorColumn = new ZSensorMeasurement(measurement.uuid);
        sensorColumn->AttachHardwareMeasurement(&measurement);
        ZDataRepository::Instance()->AddDataSource(sensorColumn);
        // The control gets the repository only after the column is in it, so the condition's
        // source can be found from the start.
        InstallRepository(ZDataRepository::Instance(), &runControl);
        ZStartCondition& start = settings.GetStartCondition();
        ActivateCondition(start, 2.5);
        // Has to follow ActivateCondition, which sets the source to column; in the other order the
        // condition would not point to the measurement in the repository.
        SetConditionSource(start, measurement.uuid);
        start.SetUseHardwareTriggering(true);
        start.SetKeepPreData(true);
        start.SetDataLengths({ZDuration(0.5, UnitIds::Seconds), ZDuration(0.0, UnitIds::Seconds)});
    }
    ~HardwareTriggerTest() override
    {
        // The order counts: the control stops while the repository still exists, then lets go of
        // it, and only then is it destroyed. The members, among them the measurement the column
        // refers to, outlive this body.
        control->Stop();
        InstallRepository(nullptr, &runControl);
        ZDataRepository::Destroy();
        SetLabelTemplates(m_savedLabels);
    }

    TestSupport::StagingFolder staging;
    TestSupport::FakeInterface interface;
    // Declared before measurement, which takes its address, so it is built first and destroyed
    // last of the two.
    TestSupport::FakeSensor fakeSensor;
    TestSupport::FakeHardwareMeasurement measurement{&fakeSensor};

private:
    LabelTemplates m_savedLabels;
};

// With hardware triggering the interface decides when the run is triggered, so the test compares
// the exact sequence sent to the frame mode and expects no handlers on either condition.
TEST_F(HardwareTriggerTest, TheFrameModeIsSetInOrderAndNoConditionHandlerIsSubscribed)
{
    // If the mode was armed before, it is first taken down with "No measurement" and "Mode 0". The
    // post length is 10000 without a stop condition and otherwise its level, 3.0, printed as 3.
    // Level 2.5 and pre 0.5 come from the fixture.
    const struct {
        const char* what;
        bool armedBefore;
        bool stopCondition;
        QStringList calls;
    } cases[] = {
        {"no stop condition", false, false,
         {"Active 1", "Single 1", "Measurement", "Level 2.5", "Mode 4", "Pre 0.5", "Post 10000"}},
        {"a stop condition gives the post length", true, true,
         {"No measurement", "Mode 0", "Active 1", "Single 1", "Measurement", "Level 2.5", "Mode 4", "Pre 0.5",
          "Post 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hardware.frameMode.calls.clear();
        hardware.frameMode.armed = c.armedBefore;
        settings.GetStopCondition().SetActive(false);
        if (c.stopCondition)
            ActivateCondition(settings.GetStopCondition(), 3.0);
        ZNumberedObjectID run;
        ASSERT_TRUE(control->StartRecording(run));
        EXPECT_EQ(Joined(hardware.frameMode.calls), Joined(c.calls));
        EXPECT_EQ(control->GetState(), Recording);
        auto* working = static_cast<ZExperimentSettings*>(control->GetWorkingSettings());
        EXPECT_EQ(working->GetStartCondition().Triggered.HandlerCount(), 0);
        EXPECT_EQ(working->GetStopCondition().Triggered.HandlerCount(), 0);
        // One handler while recording and none after the stop. If the stop left it, the second
        // case would count 2.
        EXPECT_EQ(hardware.FrameComplete.HandlerCount(), 1);
        control->Stop();
        EXPECT_EQ(hardware.FrameComplete.HandlerCount(), 0);
    }
}

// The same event is raised twice, once unarmed and once armed; only the second may end the
// recording.
TEST_F(HardwareTriggerTest, TheFrameEventEndsARecordingWhileTheTriggerIsArmed)
{
    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    hardware.FrameComplete.Raise(0);
    // The stop is put off to the event loop, so without this turn the check below would hold even
    // if the event had been accepted.
    QCoreApplication::processEvents();
    EXPECT_EQ(control->GetState(), Recording);
    hardware.frameMode.armed = true;
    hardware.FrameComplete.Raise(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_EQ(hardware.FrameComplete.HandlerCount(), 0);
}

// A firing only queues a stop. If the user stops and starts again before it runs, the queued stop
// belongs to the old recording and must leave the new one alone.
TEST_F(HardwareTriggerTest, AStopPutOffToTheNextTurnNeverEndsTheStartThatFollowsTheStop)
{
    const struct {
        const char* what;
        bool hardwareTriggered;
    } cases[] = {
        {"the stop condition", false},
        {"the hardware frame", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZStartCondition& start = settings.GetStartCondition();
        start.SetActive(c.hardwareTriggered);
        start.SetUseHardwareTriggering(c.hardwareTriggered);
        ActivateCondition(settings.GetStopCondition(), 3.0);
        SetConditionSource(settings.GetStopCondition(), measurement.uuid);
        // A frame event is ignored unless the mode is armed, so the hardware case would queue
        // nothing without this.
        hardware.frameMode.armed = c.hardwareTriggered;
        ZNumberedObjectID run;
        ASSERT_TRUE(control->StartRecording(run));
        ASSERT_EQ(control->GetState(), Recording);
        auto* working = static_cast<ZExperimentSettings*>(control->GetWorkingSettings());
        if (c.hardwareTriggered)
            hardware.FrameComplete.Raise(0);
        else
            working->GetStopCondition().Fire(2.0);
        // The user stops and starts again before the loop turns.
        control->Stop();
        ASSERT_TRUE(control->StartRecording(run));
        QCoreApplication::processEvents();
        // A second turn runs whatever the first one may have left in the queue.
        QCoreApplication::processEvents();
        EXPECT_EQ(control->GetState(), Recording);
        control->Stop();
    }
}

TEST_F(HardwareTriggerTest, ConditionsOnTheDataTimerGiveTheRunItsStartAndStopTimes)
{
    ZData::IDataTimer* timer = ZDataRepository::Instance()->GetRunControl()->GetDataTimer();
    // Asserted because the timer's identifier is read below.
    ASSERT_NE(timer, nullptr);
    // The fake run control has to hand out the same timer, so that the conditions' source can be
    // recognized as the run's own clock.
    runControl.dataTimer = timer;
    ZStartCondition& start = settings.GetStartCondition();
    ZStopCondition& stop = settings.GetStopCondition();
    ActivateCondition(stop, 1.7);
    SetConditionSource(stop, timer->GetEUID());

    // With hardware triggering the stop time is the stop condition's level.
    ZNumberedObjectID run;
    TakeCalls();
    ASSERT_TRUE(control->StartRecording(run));
    // The stop condition's level of 1.7 takes the place of NoStop. The run begins at once, mode 1,
    // as the hardware watches the start condition.
    EXPECT_TRUE(TakeCalls().contains(WithRun(QStringLiteral("StartRecording 1 %run 1 0 0 1.7"))));
    control->Stop();

    // An armed start on the timer is given its level as the start time.
    start.SetUseHardwareTriggering(false);
    start.SetThreshold(ZPhysicalQuantity(3.5, 0));
    SetConditionSource(start, timer->GetEUID());
    TakeCalls();
    ASSERT_TRUE(control->StartRecording(run));
    // The level 3.5 stands where earlier cases have the pre-data length, and the number after it
    // is 1 instead of 0. The stop condition at 1.7 is still active, yet an armed start gives no
    // stop time.
    EXPECT_TRUE(TakeCalls().contains(WithRun(QStringLiteral("StartRecording 1 %run 4 3.5 1 ") + NoStop)));
    EXPECT_EQ(control->GetState(), WaitingForTrigger);
    control->Stop();
    // Reset before the destructor destroys the repository the timer was taken from.
    runControl.dataTimer = nullptr;
}

}  // namespace
