/*
 * Checks how the manager starts, stops and polls sampling over several interfaces. A start
 * prepares the connected interfaces, works out a common delay from their number and kind, and
 * gives each a start code: a USB frame number, a time in milliseconds, or the code for starting at
 * once. If any step fails, everything is stopped and the answer is 5. The frame tests go on from a
 * running start: they set the trigger flags by hand and call PollForData, which releases a frame,
 * completes it and restarts or stops sampling.
 */
#include <gtest/gtest.h>

#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

namespace {

using HardwareTestSupport::AsManaged;
using HardwareTestSupport::HardwareEventLog;
using HardwareTestSupport::ManagedInterface;
using HardwareTestSupport::ManagedInterfaceMaker;
using HardwareTestSupport::ManagerSensors;

// Start code for an interface that has no frame to wait for. It lies far above the frame codes
// used here, the largest of which is 2187.
constexpr quint32 kAtOnce = 0xfffe;

class QuarvoHardwareSampling : public ::testing::Test {
protected:
    // CreateInterface registers the interface before the driver fields are set, so they must be
    // set before StartSampling reads them. A frame of -1 stands for a driver without a frame
    // counter.
    ManagedInterface* Add(int type, bool usb, int frame, bool ble = false)
    {
        auto* interface = AsManaged(hardware.CreateInterface(type, 0));
        interface->usbDriver = usb;
        interface->usbFrameNumber = frame;
        interface->bleDriver = ble;
        return interface;
    }
    // Milliseconds from now to the recorded start time.
    qint64 StartDelay(const QDateTime& before) const { return before.msecsTo(hardware.GetSamplingStartTime()); }

    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    HardwareEventLog log{hardware};
};

TEST_F(QuarvoHardwareSampling, TwoUsbInterfacesShareAFrameFarEnoughAheadAndTheLastRegisteredStartsFirst)
{
    ManagedInterface* first = Add(5, true, 100);
    // The number is cut to its low 11 bits before the delay is added: 4095 becomes 2047, and 2047
    // + 140 = 2187. The sum itself is not wrapped again.
    ManagedInterface* second = Add(5, true, 2047 + 0x800);
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_EQ(hardware.StartSampling(false), 0);
    EXPECT_TRUE(hardware.IsSampling());
    EXPECT_EQ(first->startCodes, std::vector<quint32>{100 + 140});
    EXPECT_EQ(second->startCodes, std::vector<quint32>{2047 + 140});
    EXPECT_GE(StartDelay(before), 140);
    // The upper bound leaves a second for a slow machine; the lower one is exact, because before
    // was taken ahead of the call.
    EXPECT_LT(StartDelay(before), 140 + 1000);
}

TEST_F(QuarvoHardwareSampling, StartCodesByKindOfInterface)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<int, bool, int, bool>> interfaces;  // type, usb, frame, ble
        // Left empty where the code depends on elapsed time and has no fixed value; the loop at
        // the end then checks nothing but the delay.
        std::vector<quint32> codes;                                // in registration order
        int delayMs;
    };
    // The delay grows by 70 ms for each interface that counts, plus 100 ms for a Bluetooth LE
    // link. Two interfaces give 140, so frame 10 becomes code 150; with the link it is 140 + 100 =
    // 240. Type 12 does not count, which leaves 70 for its neighbour and code 80. A lone type 3
    // waits for nothing.
    const Case cases[] = {
        {"one interface of type 3 starts alone at once", {{3, true, 500, false}}, {kAtOnce}, 0},
        {"a lone interface of another type gets its frame", {{4, true, 500, false}}, {570}, 70},
        {"a driver without a frame counter starts at once", {{5, true, -1, false}, {5, true, 10, false}},
         {kAtOnce, 150}, 140},
        {"a Bluetooth LE link adds 100 ms", {{1030, false, -1, true}, {5, true, 10, false}}, {}, 240},
        {"an interface without sensors goes last at once", {{12, true, 10, false}, {4, true, 10, false}},
         {kAtOnce, 80}, 70},
    };
    for (const Case& test : cases) {
        ManagedInterfaceMaker localMaker;
        // A new manager for each case, since interfaces left from an earlier one would lengthen
        // the delay. The maker is declared before it and so outlives it.
        QuarvoHardware local;
        std::vector<ManagedInterface*> made;
        for (const auto& [type, usb, frame, ble] : test.interfaces) {
            auto* interface = AsManaged(local.CreateInterface(type, 0));
            interface->usbDriver = usb;
            interface->usbFrameNumber = frame;
            interface->bleDriver = ble;
            made.push_back(interface);
        }
        const QDateTime before = QDateTime::currentDateTime();
        ASSERT_EQ(local.StartSampling(false), 0) << test.name;
        const qint64 delay = before.msecsTo(local.GetSamplingStartTime());
        EXPECT_GE(delay, test.delayMs) << test.name;
        EXPECT_LT(delay, test.delayMs + 1000) << test.name;
        for (size_t i = 0; i < test.codes.size(); ++i)
            EXPECT_EQ(made[i]->startCodes, std::vector<quint32>{test.codes[i]}) << test.name << " " << i;
    }
}

TEST_F(QuarvoHardwareSampling, TheWirelessLinkCodeIsTheTimeSinceOrderingPlusTheDelay)
{
    ManagedInterface* wireless = Add(1030, false, -1, true);
    Add(5, true, 10);
    ASSERT_EQ(hardware.StartSampling(false), 0);
    ASSERT_EQ(wireless->startCodes.size(), 1u);
    // Two interfaces and the LE link make 2 * 70 + 100 = 240. The time since ordering comes on
    // top, so the code can only be bounded, here with 100 ms to spare.
    EXPECT_GE(wireless->startCodes[0], 240u);
    EXPECT_LT(wireless->startCodes[0], 240u + 100u);
}

TEST_F(QuarvoHardwareSampling, AFailedPrepareOrStartStopsEverythingAndAnswersFive)
{
    ManagedInterface* first = Add(5, true, 10);
    ManagedInterface* second = Add(5, true, 20);
    first->prepareAnswer = false;
    EXPECT_EQ(hardware.StartSampling(false), 5);
    EXPECT_FALSE(hardware.IsSampling());
    EXPECT_TRUE(first->startCodes.empty());
    EXPECT_TRUE(second->startCodes.empty());
    // The interface that refused to prepare is stopped as well, although it was never started.
    EXPECT_EQ(first->stops, 1);

    first->prepareAnswer = true;
    second->startAnswer = false;
    EXPECT_EQ(hardware.StartSampling(false), 5);
    // The last registered starts first; its failure leaves the other alone.
    EXPECT_EQ(second->startCodes.size(), 1u);
    EXPECT_TRUE(first->startCodes.empty());
    // One stop from each failed start: in the first attempt second was stopped because of the
    // other's failure, in the second because of its own.
    EXPECT_EQ(second->stops, 2);
}

TEST_F(QuarvoHardwareSampling, DisconnectedInterfacesAreNeitherPreparedNorStarted)
{
    ManagedInterface* idle = Add(5, true, 10);
    idle->connected = false;
    // Would turn the answer into 5 if the interface were asked, so the 0 below proves that it was
    // skipped.
    idle->prepareAnswer = false;
    EXPECT_EQ(hardware.StartSampling(false), 0);
    EXPECT_TRUE(idle->startCodes.empty());
}

TEST_F(QuarvoHardwareSampling, WithoutInterfacesSamplingStartsAndStoppingAlwaysAnnounces)
{
    EXPECT_EQ(hardware.StartSampling(false), 0);
    EXPECT_TRUE(hardware.IsSampling());
    // The first argument decides whether the stop is announced. The two calls with true both
    // count, although nothing was started in between.
    EXPECT_EQ(hardware.StopSampling(false, false), 0);
    EXPECT_EQ(log.Count("SamplingStopped"), 0);
    EXPECT_EQ(hardware.StopSampling(true, false), 0);
    EXPECT_EQ(hardware.StopSampling(true, true), 0);
    EXPECT_EQ(log.Count("SamplingStopped"), 2);
    EXPECT_FALSE(hardware.GetTriggerState().restarting);
}

TEST_F(QuarvoHardwareSampling, BuffersAreSizedAndDirectUnlessFramed)
{
    ManagerSensors sensors(hardware);
    ManagedInterface* interface = Add(5, true, 10);
    QuarvoSensor* sensor = sensors.Make(7, {}, 2);
    interface->Place(*sensor, 0);
    ASSERT_EQ(hardware.StartSampling(false), 0);
    for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(true)) {
        // Each measurement of the sensor gets its buffer sized by the start, not just the first
        // one.
        EXPECT_EQ(measurement->GetMacro()->GetDeliveryBuffer().GetCapacity(), 16384);
        EXPECT_TRUE(measurement->GetMacro()->GetDeliveryBuffer().IsDirect());
    }
    EXPECT_EQ(log.Count("FrameSamplingStarted 0"), 0);

    // Set before the framed start, and announced for index 0 below. Framed delivery then takes the
    // buffers out of direct mode.
    hardware.GetTriggerState().triggerMeasurement = sensor->GetMeasurementList(true).front();
    ASSERT_EQ(hardware.StartSampling(true), 0);
    EXPECT_FALSE(sensor->GetMeasurementList(true).front()->GetMacro()->GetDeliveryBuffer().IsDirect());
    EXPECT_EQ(log.Count("FrameSamplingStarted 0"), 1);
    EXPECT_FALSE(hardware.GetTriggerState().restarting);
    // The trigger state holds a bare pointer into the sensor, so it is cleared before the fixture
    // is torn down.
    hardware.GetTriggerState().triggerMeasurement = nullptr;
}

TEST_F(QuarvoHardwareSampling, SensorTimeOffsetsAreStaggeredWithinAPeriod)
{
    struct Case {
        const char* rate;
        int count;
        std::vector<double> offsets;
    };
    // The period is divided evenly among the sensors: at 10Hz it is 0.1, so three sensors get 0,
    // 0.033 and 0.067. Two sensors at 2s get 0 and 0.5, not 1.0, which shows that the range
    // divided is at most one second. A single sensor stays at 0.
    const Case cases[] = {{"10Hz", 3, {0.0, 0.1 / 3, 0.2 / 3}}, {"2s", 2, {0.0, 0.5}}, {"10Hz", 1, {0.0}}};
    for (const Case& test : cases) {
        ManagedInterfaceMaker localMaker;
        QuarvoHardware local;
        ManagerSensors sensors(local);
        auto* interface = AsManaged(local.CreateInterface(5, 0));
        interface->usbDriver = true;
        std::vector<QuarvoSensor*> placed;
        // Given exactly as many channels as the case has sensors, because each sensor is placed on
        // the channel of its own number.
        auto* extra = new ManagedInterface(5, 0, test.count);
        Drosk::IInterface* second = local.AddInterface(extra, {});
        ASSERT_NE(second, nullptr);
        for (int i = 0; i < test.count; ++i) {
            QuarvoSensor* sensor = sensors.Make(100 + i, QStringLiteral("Class=\"1\" DefaultRate=\"%1\"").arg(test.rate));
            // A value that no case expects, so every offset found below must have been written by
            // the start.
            sensor->SetTimeOffset(9.0);
            extra->Place(*sensor, i);
            placed.push_back(sensor);
        }
        ASSERT_EQ(local.StartSampling(false), 0);
        for (int i = 0; i < test.count; ++i)
            EXPECT_NEAR(placed[static_cast<size_t>(i)]->GetTimeOffset(), test.offsets[static_cast<size_t>(i)], 1e-12)
                << test.rate << " " << i;
    }
}

TEST_F(QuarvoHardwareSampling, SensorsOfClassZeroAndDisconnectedOnesAreNotStaggered)
{
    ManagerSensors sensors(hardware);
    auto* interface = new ManagedInterface(5, 0, 3);
    hardware.AddInterface(interface, {});
    // Has no Class attribute and therefore counts as class 0, unlike the other two.
    QuarvoSensor* plain = sensors.Make(1, QStringLiteral("DefaultRate=\"10Hz\""));
    QuarvoSensor* first = sensors.Make(2, QStringLiteral("Class=\"1\" DefaultRate=\"10Hz\""));
    QuarvoSensor* detached = sensors.Make(3, QStringLiteral("Class=\"1\" DefaultRate=\"10Hz\""));
    interface->Place(*plain, 0);
    interface->Place(*first, 1);
    interface->Place(*detached, 2);
    detached->SetDetached(true);
    plain->SetTimeOffset(4.0);
    detached->SetTimeOffset(4.0);
    hardware.UpdateSensorTimeOffsets();
    // The offset of the class 0 sensor is left alone, neither staggered nor reset.
    EXPECT_EQ(plain->GetTimeOffset(), 4.0);
    EXPECT_EQ(first->GetTimeOffset(), 0.0);
    // Reset to 0 and not counted: as the second of two sensors at 10Hz it would have received
    // 0.05.
    EXPECT_EQ(detached->GetTimeOffset(), 0.0);
}

// ---- Frames in the data poll ----

class QuarvoHardwareFrames : public QuarvoHardwareSampling, public ZEventHandlerHost {
protected:
    void SetUp() override
    {
        interface = Add(5, true, 10);
        sensor = sensors.Make(7, {}, 2);
        interface->Place(*sensor, 0);
        // Frames hang on this measurement, so it is set before sampling starts. TearDown takes the
        // pointer out again before the members are destroyed.
        hardware.GetTriggerState().triggerMeasurement = sensor->GetMeasurementList(true).front();
        for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(true)) {
            // Both measurements are watched, so one frame raises each counter by 2.
            measurement->FrameStarted.AddHandler(FrameHandler(this, &QuarvoHardwareFrames::OnStarted));
            measurement->FrameCompleted.AddHandler(FrameHandler(this, &QuarvoHardwareFrames::OnCompleted));
        }
        ASSERT_EQ(hardware.StartSampling(false), 0);
    }
    void TearDown() override { hardware.GetTriggerState().triggerMeasurement = nullptr; }
    // Sets the flag by hand in place of a real trigger condition, then runs the one poll that has
    // to notice it.
    void Trigger()
    {
        hardware.GetTriggerState().triggered = true;
        hardware.PollForData();
    }

    using FrameHandler =
        ZTwoArgDelegate<QuarvoHardwareFrames, QuarvoHardwareFrames, Drosk::IDrosk&, Drosk::MeasurementEventArgs&>;
    void OnStarted(Drosk::IDrosk&, Drosk::MeasurementEventArgs&) { ++started; }
    void OnCompleted(Drosk::IDrosk&, Drosk::MeasurementEventArgs&) { ++completed; }

    ManagerSensors sensors{hardware};
    ManagedInterface* interface = nullptr;
    QuarvoSensor* sensor = nullptr;
    int started = 0;
    int completed = 0;
};

TEST_F(QuarvoHardwareFrames, AStartedFrameIsReleasedOnceAndEndsWhenTheSensorsAreDone)
{
    // Without a trigger a poll must not release a frame.
    hardware.PollForData();
    EXPECT_EQ(started, 0);
    Trigger();
    EXPECT_EQ(started, 2);
    EXPECT_TRUE(hardware.GetTriggerState().triggerHandled);
    EXPECT_EQ(log.Count("FrameComplete 0"), 0);
    // The trigger flag was not cleared by the test; triggerHandled is what keeps this poll from
    // releasing the same frame twice.
    hardware.PollForData();
    EXPECT_EQ(started, 2);

    sensor->SetFrameDone(true);
    hardware.PollForData();
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(log.Count("FrameComplete 0"), 1);
    // Restarted at once for the next frame, with the frame flags cleared.
    EXPECT_EQ(interface->startCodes.size(), 2u);
    EXPECT_TRUE(hardware.IsSampling());
    EXPECT_FALSE(hardware.GetTriggerState().triggerHandled);
    EXPECT_FALSE(hardware.GetTriggerState().restarting);
}

TEST_F(QuarvoHardwareFrames, ASingleFrameOnlyStops)
{
    hardware.GetTriggerState().singleFrame = true;
    // Done before the trigger, so the single poll inside Trigger both releases the frame and
    // completes it.
    sensor->SetFrameDone(true);
    Trigger();
    EXPECT_EQ(log.Count("FrameComplete 0"), 1);
    EXPECT_FALSE(hardware.IsSampling());
    // Just the start from SetUp: a single frame is not followed by a restart.
    EXPECT_EQ(interface->startCodes.size(), 1u);
}

TEST_F(QuarvoHardwareFrames, QuietFramesRaiseNoFrameEventsOfTheMeasurements)
{
    hardware.GetTriggerState().quietFrames = true;
    sensor->SetFrameDone(true);
    Trigger();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(completed, 0);
    // Quiet applies to the measurements' own events; the manager still reports the completed
    // frame.
    EXPECT_EQ(log.Count("FrameComplete 0"), 1);
}

TEST_F(QuarvoHardwareFrames, TheConfiguredMeasurementIdentifiesItsInterfaceOncePerPoll)
{
    QuarvoMeasurement* measurement = sensor->GetMeasurementList(true).back();
    // Picks the second measurement, which is not the trigger measurement, so the two roles cannot
    // be mixed up.
    hardware.SetConfigurationId(measurement->GetUuid());
    hardware.PollForData();
    // The id alone is not enough: the measurement has to deliver a sample before its interface is
    // identified.
    EXPECT_EQ(log.Count("InterfaceIdentified"), 0);
    const MacroSamplePair pair{0.0, 1.0};
    measurement->DeliverSamples(&pair, 1);
    hardware.PollForData();
    EXPECT_EQ(log.Count("InterfaceIdentified"), 1);
    hardware.ClearConfigurationId();
    hardware.PollForData();
    // Once the id is cleared, a further poll adds nothing to the count.
    EXPECT_EQ(log.Count("InterfaceIdentified"), 1);
}

}  // namespace

namespace {

TEST(QuarvoHardwareSamplePeriods, EverySensorTakesThePeriod)
{
    QuarvoHardware hardware;
    HardwareTestSupport::ManagerSensors sensors(hardware);
    QuarvoSensor* first = sensors.Make(1, QStringLiteral("DefaultRate=\"10Hz\" MaxRate=\"1000Hz\""));
    QuarvoSensor* second = sensors.Make(2, QStringLiteral("DefaultRate=\"10Hz\" MaxRate=\"1000Hz\""));
    hardware.AddUnconnectedSensor(first);
    hardware.AddUnconnectedSensor(second);
    // Takes a period, not a frequency. 0.25 differs from the 0.1 of the default 10Hz, so both
    // sensors must really have been changed.
    EXPECT_TRUE(hardware.SetAllSamplePeriods(0.25));
    EXPECT_EQ(first->GetSampleRate(false), 0.25);
    EXPECT_EQ(second->GetSampleRate(false), 0.25);
}

}  // namespace
