/*
 * Drives an experiment controller against fake hardware and checks how hardware events change its
 * state, its settings, its sensor records and what its subscribers hear. A test usually puts the
 * controller in a state, raises an event on the shared fake and reads the outcome from the
 * controller or from two small logs that subscribe to it. An event raised on the test's own thread
 * is checked straight after the raise. One raised on another thread has to wait for the event
 * loop, so those tests join the thread first and then process events until the result shows.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentFixture.h"
#include "experiment/ISensorSettings.h"
#include "hardware/api/FakeHardwareMeasurement.h"
#include "hardware/api/ICustomTimer.h"
#include "hardware/api/IDigitalInterface.h"
#include "platform/power/ExecutionState.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <thread>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;
using ExperimentTestSupport::FakeRateSensor;

// What the controller tells its subscribers, and on which thread.
class ControlEventLog : public ZEventHandlerHost {
public:
    explicit ControlEventLog(IExperimentControl& control)
    {
        // The delegates are bound to this object, so the log has to exist before the event a test
        // wants to see.
        control.ErrorOccurred.AddHandler(
            ZTwoArgDelegate<ControlEventLog, ControlEventLog, IExperimentControl&, ZExperimentControlErrorEventArgs&>(
                this, &ControlEventLog::OnError));
        using StateHandler =
            ZTwoArgDelegate<ControlEventLog, ControlEventLog, IExperimentControl&, ZExperimentControlEventArgs&>;
        control.HardwareChanged.AddHandler(StateHandler(this, &ControlEventLog::OnHardwareChanged));
        control.RecordingStateChanged.AddHandler(StateHandler(this, &ControlEventLog::OnRecordingStateChanged));
    }
    // Holds copies, because the handler gets its arguments by reference and tests read them after
    // the raise has returned.
    std::vector<ZExperimentControlErrorEventArgs> errors;
    // Gains one entry with each error, but the table test clears only the errors, so the two lists
    // share indexes only while neither has been cleared.
    std::vector<QThread*> errorThreads;
    int hardwareChanges = 0;
    int recordingStateChanges = 0;

private:
    void OnError(IExperimentControl&, ZExperimentControlErrorEventArgs& args)
    {
        errors.push_back(args);
        errorThreads.push_back(QThread::currentThread());
    }
    void OnHardwareChanged(IExperimentControl&, ZExperimentControlEventArgs&) { ++hardwareChanges; }
    void OnRecordingStateChanged(IExperimentControl&, ZExperimentControlEventArgs&) { ++recordingStateChanges; }
};

// Notes on which thread each settings change arrived, so a test can tell handling on the polling
// thread from handling on its own.
class SettingsChangeLog : public ZEventHandlerHost {
public:
    explicit SettingsChangeLog(IExperimentSettings& settings)
    {
        settings.SettingsChanged.AddHandler(
            ZTwoArgDelegate<SettingsChangeLog, SettingsChangeLog, IExperimentSettings&, ZExperimentSettingsEventArgs&>(
                this, &SettingsChangeLog::OnChanged));
    }
    int changes = 0;
    std::vector<QThread*> threads;

private:
    void OnChanged(IExperimentSettings&, ZExperimentSettingsEventArgs&)
    {
        ++changes;
        threads.push_back(QThread::currentThread());
    }
};

class HardwareHookupTest : public ExperimentFixture {
protected:
    // The base fixture is built first, so the controller already exists here. Members follow their
    // declaration order: settings set 1 is added before the log subscribes, and swapping the two
    // declarations would let the log hear that setup.
    HardwareHookupTest() : settings(AddActiveSettings(1)), log(*control)
    {
        // Only the start of a recording marks the fake as sampling. Tests that enter Monitoring
        // and care about sampling set the flag themselves.
        control->onRecordingStarted = [this](ScriptedControl&) { hardware.sampling = true; };
    }

    // Raises on the calling thread and touches only the fake hardware, so it can still be called
    // once the controller is gone.
    void RaiseError(int code, bool endsSampling)
    {
        Drosk::ErrorEventArgs error(code, 0, endsSampling);
        hardware.HardwareError.Raise(hardware, error);
    }

    // The sensor event for each sensor in turn, raised on a polling thread
    // that has ended when this returns.
    void RaiseFromPoller(ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>& event,
                         std::initializer_list<FakeRateSensor*> sensors)
    {
        // Capturing by reference works because the join below keeps this frame alive until the
        // thread ends. The event arguments live for one loop pass only, so work posted to the home
        // thread cannot rely on them still existing.
        std::thread poller([&] {
            for (FakeRateSensor* sensor : sensors) {
                Drosk::SensorEventArgs args(sensor);
                event.Raise(hardware, args);
            }
        });
        poller.join();
    }

    ZExperimentSettings& settings;
    ControlEventLog log;
};

TEST_F(HardwareHookupTest, HardwareErrorsStopRaiseOrRestartByStateCodeAndEndingFlag)
{
    // While recording or waiting for a trigger, an ending error leads to Idle without an error
    // event, and a non-ending one keeps the state and raises one. For example, code 2 while
    // Recording gives Idle when ending, or Recording plus one error when not. Monitoring reports
    // nothing: codes 2 and 3 restart the hardware once, code 1 does not. Idle and PlayingBack stay
    // as they were.
    const struct {
        int state;
        int code;
        bool ending;
        int stateAfter;
        bool errorRaised;
        int restarts;
    } cases[] = {
        {Recording, 2, true, Idle, false, 0},          {Recording, 2, false, Recording, true, 0},
        {WaitingForTrigger, 1, true, Idle, false, 0},  {WaitingForTrigger, 3, false, WaitingForTrigger, true, 0},
        {Monitoring, 2, false, Monitoring, false, 1},  {Monitoring, 3, true, Monitoring, false, 1},
        {Monitoring, 1, false, Monitoring, false, 0},  {Idle, 3, false, Idle, false, 0},
        {PlayingBack, 2, false, PlayingBack, false, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "state " << row.state << " code " << row.code << " ending " << row.ending);
        EnterState(row.state);
        log.errors.clear();
        // Taken after the state is entered, so that starts made on the way in do not count as
        // restarts.
        const int startsBefore = hardware.starts;
        RaiseError(row.code, row.ending);
        EXPECT_EQ(control->GetState(), row.stateAfter);
        // The last error is kept for every row, including those where the controller does nothing
        // else.
        EXPECT_EQ(control->GetLastHardwareError(), row.code);
        EXPECT_EQ(hardware.starts - startsBefore, row.restarts);
        // An assertion that ends the test, since the lines below index the first error.
        ASSERT_EQ(log.errors.size(), row.errorRaised ? 1u : 0u);
        if (row.errorRaised) {
            EXPECT_EQ(log.errors[0].resultCode, HardwareError);
            EXPECT_EQ(log.errors[0].hardwareErrorCode, row.code);
        }
        LeaveState();
    }
}

TEST_F(HardwareHookupTest, TheErrorMessageQuotesTheCodesName)
{
    EnterState(Recording);
    TestSupport::LogCapture debugLines;
    RaiseError(2, false);
    // The double spaces belong to the expected text. They fit QDebug, which puts a space between
    // streamed items and quotes around a QString, so tidying them would break the match.
    EXPECT_TRUE(debugLines.Messages(QtDebugMsg).contains(
        QStringLiteral("ExperimentControl: Hardware error  2 (  \"DataReadError\"  ) detected.")));
    ASSERT_EQ(log.errors.size(), 1u);
    // The subscribers' message has the name but not the number, which travels separately in
    // hardwareErrorCode.
    EXPECT_EQ(log.errors[0].message, QStringLiteral("Hardware error detected: \"DataReadError\""));
}

TEST_F(HardwareHookupTest, AResetKeepsHardwareChangedSubscribersDropsRecordingOnesAndStopsMonitoring)
{
    EnterState(Monitoring);
    hardware.sampling = true;
    ZExperimentControl::SetKeepSystemAwake(1);
    control->Reset();
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_FALSE(hardware.sampling);
    EXPECT_EQ(Platform::GetRecordedExecutionState(), Platform::ExecutionState::Continuous);

    // Cleared because entering and leaving Monitoring may have counted already. The hardware count
    // is left alone, so the 1 expected below also shows that the setup and the reset raised no
    // hardware change.
    log.recordingStateChanges = 0;
    Drosk::InterfaceEventArgs connected(nullptr);
    hardware.InterfaceConnected.Raise(hardware, connected);
    EXPECT_EQ(log.hardwareChanges, 1);
    // Recording after the reset uses a new settings set, and the fixture's reference to set 1 is
    // not used again in this test.
    control->AddExperimentSettings(2, false);
    control->SetActiveExperimentSettings(2);
    EnterState(Recording);
    EXPECT_EQ(log.recordingStateChanges, 0);
}

TEST_F(HardwareHookupTest, ADisconnectedInterfaceStopsSamplingAndTellsOfTheChange)
{
    EnterState(Recording);
    Drosk::InterfaceEventArgs disconnected(nullptr);
    hardware.InterfaceDisconnected.Raise(hardware, disconnected);
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_EQ(log.hardwareChanges, 1);
    EXPECT_FALSE(control->HasConnectedInterfaces());
}

TEST_F(HardwareHookupTest, SamplingHardwareIsMissingAsSoonAsOneSensorIsBlocked)
{
    FakeRateSensor& first = hardware.AddSensor(QStringLiteral("Force"), 1, 10.0, 0.001);
    FakeRateSensor& second = hardware.AddSensor(QStringLiteral("Motion"), 2, 10.0, 0.001);
    EXPECT_TRUE(control->HasSamplingHardware(true, false, false));
    second.blocked = true;
    EXPECT_FALSE(control->HasSamplingHardware(true, false, false));
    // Unblocked first, so that the next false comes from the sensors not sharing a rate. The
    // sensors still count as connected then.
    second.blocked = false;
    first.sharesRate = false;
    second.sharesRate = false;
    EXPECT_FALSE(control->HasSamplingHardware(true, false, false));
    EXPECT_TRUE(control->HasConnectedSensors());
}

namespace {

// A custom timer whose values go to the measurement given.
class MeasuredCustomTimer final : public Drosk::ICustomTimer {
public:
    // The measurement is borrowed and may be null, which makes a timer without one.
    explicit MeasuredCustomTimer(Drosk::IMeasurement* measurement) : m_measurement(measurement) {}
    int GetTestCount() const override { return 0; }
    bool GetTest(int, Drosk::IInterfaceChannel**, int*) const override { return false; }
    bool AddTest(Drosk::IInterfaceChannel*, int) override { return true; }
    bool ClearTests() override { return true; }
    Drosk::IMeasurement* GetMeasurement() const override { return m_measurement; }
    void SetTestSource(int, Drosk::IInterfaceChannel*) override {}
    bool ForwardToMeasurement() const override { return false; }

private:
    Drosk::IMeasurement* m_measurement;
};

// A digital interface that holds the custom timers given and nothing else.
class TimersOnlyDigitalInterface final : public Drosk::IDigitalInterface {
public:
    void GetDigitalSensors(std::vector<Drosk::ISensor*>&) const override {}
    // Appends to the list, so entries the caller already gathered stay in place.
    void GetCustomTimers(std::vector<Drosk::ICustomTimer*>& listed) const override
    {
        listed.insert(listed.end(), timers.begin(), timers.end());
    }
    Drosk::ICustomTimer* CreateCustomTimer(const QString&) override { return nullptr; }
    bool RemoveCustomTimer(Drosk::ICustomTimer*, bool) override { return false; }
    bool RestoreCustomTimer(Drosk::ICustomTimer*) override { return false; }
    bool HasNoDigitalConflict(const Drosk::IInterface*, const Drosk::ISensor*) const override { return true; }
    void GetDigitalChannels(std::vector<Drosk::IInterfaceChannel*>&) const override {}
    bool CanUseDigitalTiming(const Drosk::IInterface*, const Drosk::ISensor*) const override { return true; }
    bool HasTimingProbe() const override { return false; }
    int CountTimingProbes() const override { return 0; }
    int CountInterfaceTimingProbes(const Drosk::IInterface*, bool) const override { return 0; }

    // Borrowed pointers; the timers must outlive their use through this interface.
    std::vector<Drosk::ICustomTimer*> timers;
};

}  // namespace

TEST_F(HardwareHookupTest, ACustomTimerWhoseSensorSamplesCountsAsSamplingHardware)
{
    FakeRateSensor& plain = hardware.AddSensor(QStringLiteral("Force"), 1, 10.0, 0.001);
    // Rules out the listed sensor, so a true result below can only come from a custom timer.
    plain.sharesRate = false;
    // Not added to the hardware's sensors: it is reached only as the owner of the timer's
    // measurement.
    FakeRateSensor timerSensor(QStringLiteral("Custom timers"), 21000, 10.0, 0.001);
    TestSupport::FakeHardwareMeasurement measurement;
    measurement.owner = &timerSensor;
    MeasuredCustomTimer timer(&measurement);
    MeasuredCustomTimer unmeasured(nullptr);
    TimersOnlyDigitalInterface digital;
    // The timer without a measurement comes first, so the search must get past a null measurement
    // to find the usable one.
    digital.timers = {&unmeasured, &timer};
    hardware.digitalInterface = &digital;

    EXPECT_TRUE(control->HasSamplingHardware(true, false, false));
    EXPECT_FALSE(control->HasSamplingHardware(true, false, true)) << "timers skipped";
    timerSensor.sharesRate = false;
    EXPECT_FALSE(control->HasSamplingHardware(true, false, false));
    timerSensor.sharesRate = true;
    timerSensor.connected = false;
    EXPECT_FALSE(control->HasSamplingHardware(true, false, false));
    // A blocked sensor of the lists still decides first.
    timerSensor.connected = true;
    plain.blocked = true;
    EXPECT_FALSE(control->HasSamplingHardware(true, false, false));
    // The interface is local to this test while the hardware belongs to the fixture, so the
    // pointer is taken back before the local is destroyed.
    hardware.digitalInterface = nullptr;
}

TEST_F(HardwareHookupTest, ASensorLeavingTwiceKeepsItsFirstRecord)
{
    FakeRateSensor& sensor = hardware.AddSensor(QStringLiteral("Force"), 1, 10.0, 0.001);
    control->CreateRun();
    control->CreateRun();
    // Run 1 has no data when the sensor first leaves.
    runControl.runsWithRecordedData << 2;
    Drosk::SensorEventArgs args(&sensor);
    hardware.SensorRemoved.Raise(hardware, args);
    ASSERT_TRUE(control->GetSensorRecords().contains(sensor.uuid));
    // With data in run 2 only, the record lists run 1, the run that had none.
    EXPECT_EQ(control->GetSensorRecords().value(sensor.uuid).keys(), QList<int>({1}));

    // Now neither run has data, so a record made afresh would list 1 and 2. Still finding only 1
    // shows that the first one was kept.
    runControl.runsWithRecordedData.clear();
    hardware.SensorRemoved.Raise(hardware, args);
    EXPECT_EQ(control->GetSensorRecords().value(sensor.uuid).keys(), QList<int>({1}));

    // Back with its data: the runs come back and the record is consumed.
    runControl.runsWithRecordedData << 1 << 2;
    hardware.SensorReattached.Raise(hardware, args);
    EXPECT_FALSE(control->GetSensorRecords().contains(sensor.uuid));
    EXPECT_EQ(control->GetRunNumbers(), QList<int>({1, 2}));
}

TEST_F(HardwareHookupTest, SensorsOfTheExcludedTypesAreNotForwarded)
{
    SettingsChangeLog changes(settings);
    // Apart from its name, this sensor differs from those that reach the settings in later tests
    // only in its second argument, 21000 instead of 1 or 2.
    FakeRateSensor& excluded = hardware.AddSensor(QStringLiteral("Camera"), 21000, 10.0, 0.001);
    Drosk::SensorEventArgs args(&excluded);
    hardware.SensorAdded.Raise(hardware, args);
    EXPECT_FALSE(settings.GetSensorSettingsCollection().contains(excluded.uuid));
}

TEST_F(HardwareHookupTest, EventsRaisedOnAnotherThreadAreHandledOnTheHomeThread)
{
    SettingsChangeLog changes(settings);
    FakeRateSensor& sensor = hardware.AddSensor(QStringLiteral("Force"), 1, 10.0, 0.001);
    EnterState(Recording);
    std::thread poller([&] {
        Drosk::SensorEventArgs added(&sensor);
        hardware.SensorAdded.Raise(hardware, added);
        Drosk::ErrorEventArgs error(2, 0, false);
        hardware.HardwareError.Raise(hardware, error);
    });
    // Joining does not run this thread's event loop, so posted work is still waiting when the next
    // checks run.
    poller.join();
    // Nothing ran on the poller's thread.
    EXPECT_EQ(changes.changes, 0);
    EXPECT_TRUE(log.errors.empty());
    // The error was raised after the sensor event, so waiting for it gives the earlier sensor work
    // its turn too.
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return !log.errors.empty(); }));
    EXPECT_TRUE(settings.GetSensorSettingsCollection().contains(sensor.uuid));
    EXPECT_EQ(log.errorThreads[0], QThread::currentThread());
    for (QThread* thread : changes.threads)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST_F(HardwareHookupTest, PostedSensorWorkFindsTheSensorByItsIdAndSkipsOneThatHasGone)
{
    FakeRateSensor& staying = hardware.AddSensor(QStringLiteral("Force"), 1, 10.0, 0.001);
    FakeRateSensor& leaving = hardware.AddSensor(QStringLiteral("Light"), 2, 10.0, 0.001);
    // The leaving sensor goes first on purpose: once the staying one shows up in the settings, the
    // work for the other has had its turn, and its absence means it was skipped rather than late.
    RaiseFromPoller(hardware.SensorAdded, {&leaving, &staying});
    // The hardware lets go of one sensor before the home thread runs the work.
    hardware.sensors.removeAll(&leaving);
    ASSERT_TRUE(TestSupport::ProcessEventsUntil(
        [&] { return settings.GetSensorSettingsCollection().contains(staying.uuid); }));
    EXPECT_FALSE(settings.GetSensorSettingsCollection().contains(leaving.uuid));
}

TEST_F(HardwareHookupTest, ASettingsSetsPostedRateWorkSkipsASensorThatHasGone)
{
    FakeRateSensor& staying = hardware.AddSensor(QStringLiteral("Force"), 1, 10.0, 0.001);
    FakeRateSensor& leaving = hardware.AddSensor(QStringLiteral("Light"), 2, 10.0, 0.001);
    for (FakeRateSensor* sensor : {&staying, &leaving}) {
        Drosk::SensorEventArgs added(sensor);
        hardware.SensorAdded.Raise(hardware, added);
    }
    // Gives -1 when the sensor has no entry, so the checks for a value above 0 also prove that
    // both sensors were added.
    const auto rateOf = [&](const FakeRateSensor& sensor) {
        const ISensorSettings* entry = settings.GetSensorSettingsCollection().value(sensor.uuid, nullptr);
        return entry != nullptr ? PeriodOf(entry->GetSamplingRate()) : -1.0;
    };
    ASSERT_GT(rateOf(staying), 0.0);
    ASSERT_GT(rateOf(leaving), 0.0);
    const double leavingBefore = rateOf(leaving);
    // The hardware takes new periods and says so from its polling thread.
    staying.period = 0.25;
    leaving.period = 0.5;
    RaiseFromPoller(hardware.SensorSamplePeriodChanged, {&leaving, &staying});
    // The hardware lets go of one sensor (and would delete it) before the
    // home thread runs the work: nothing may reach it then.
    hardware.sensors.removeAll(&leaving);
    // Comparing doubles exactly works here because 0.25 has an exact binary form.
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return rateOf(staying) == 0.25; }));
    // Had the work reached the departed sensor, its new period of 0.5 could have shown up here.
    EXPECT_EQ(rateOf(leaving), leavingBefore);
}

TEST_F(HardwareHookupTest, DisconnectingStopsUnsubscribesAndDeletesTheController)
{
    EnterState(Monitoring);
    hardware.sampling = true;
    control->Disconnect();
    // Disconnect deletes the controller, so the pointer is cleared and the remaining checks go
    // through the static accessor and the fake hardware.
    control = nullptr;
    EXPECT_EQ(ZExperimentControl::ExistingInstance(), nullptr);
    EXPECT_FALSE(hardware.sampling);
    EXPECT_EQ(hardware.HardwareError.HandlerCount(), 0);
    EXPECT_EQ(hardware.SensorAdded.HandlerCount(), 0);
    // Nothing is left to hear the hardware.
    RaiseError(3, false);
    EXPECT_EQ(hardware.starts, 0);
}
