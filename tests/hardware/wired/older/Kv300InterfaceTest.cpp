/*
 * Drives a Kv300Interface over a fake serial line to a simulated device and checks both directions
 * of the link: the setup commands that PrepareSampling sends, and what the interface makes of the
 * bytes that come back. A test attaches sensors, sets rates, gains or a trigger, prepares, starts,
 * and then feeds raw stream bytes in. Results are read from the device's command list, the
 * sensors' sample indexes and the recorders for edges, errors and deliveries. Sensors and trigger
 * have to be in place before PrepareSampling, because the setup commands are built from that
 * state.
 */
#include <gtest/gtest.h>

#include "hardware/sensors/MacroRig.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/wired/older/FakeSerialLine.h"
#include "hardware/wired/older/Kv300Interface.h"
#include "hardware/wired/older/LinkTestClock.h"
#include "hardware/wired/older/OlderInterfaceRecorders.h"
#include "hardware/wired/older/OlderInterfaceRig.h"
#include "hardware/wired/sensorbus/digital/RecordedCustomTimer.h"
#include "sim/devices/older/SimulatedKv300.h"
#include "support/LogCapture.h"

namespace {

using namespace OlderTestSupport;
using Bytes = std::vector<std::uint8_t>;

// The interface on a serial line to the simulated device running its main
// firmware.
struct Kv300Rig {
    Kv300Rig()
    {
        device.runsFromRam = true;
        interface->AttachSerialPort(&line);
        interface->SetDigitalEdgeSink(&edges);
    }
    QuarvoSensor* Attach(int channel, int id) { return OlderInterfaceRig::Attach(*interface, channel, id); }
    // Puts the bytes on the line and polls once in the calling thread, so a test can check the
    // outcome right after the call.
    void Stream(const Bytes& bytes)
    {
        line.Arrive(bytes);
        interface->PollForData();
    }

    // The order of these members matters. The line is built from the device's address and the
    // clock, and errors and interface are built from rig, so those come first. The interface is
    // declared last and is therefore destroyed first, while the line and the edge sink it was
    // given still exist.
    LinkTestClock time;
    OlderInterfaceRig rig;
    SimDevices::SimulatedKv300 device;
    FakeSerialLine line{&device, time.clock};
    EdgeRecorder edges;
    ErrorRecorder errors{rig.manager};
    std::unique_ptr<Kv300Interface> interface = rig.Make<Kv300Interface>();
};

TEST(Kv300Interface, BuiltFromItsDatasheet)
{
    Kv300Rig rig;
    EXPECT_EQ(rig.interface->GetType(), 10);
    EXPECT_EQ(rig.interface->GetName(), QStringLiteral("Kv300"));
    EXPECT_EQ(rig.interface->GetChannelList().size(), 5u);
    EXPECT_TRUE(rig.interface->ConnectToHardware(QString())) << "the main firmware runs already";
    rig.interface->AttachSerialPort(nullptr);
    EXPECT_FALSE(rig.interface->ConnectToHardware(QString()));
    EXPECT_FALSE(rig.interface->PrepareSampling());
}

TEST(Kv300Interface, SetupCommandsFollowTheGainRules)
{
    Kv300Rig rig;
    QuarvoSensor* first = rig.Attach(0, kVoltSensor);
    QuarvoSensor* third = rig.Attach(2, kVoltSensor);
    first->SetGain(2);
    third->SetGain(2);
    first->SetSampleRate(0.002);
    third->SetSampleRate(0.002);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    // Both sensors asked for gain 2. Preparing writes the gain really used back into the sensor,
    // which is 1 for the first and 0 for the third.
    EXPECT_EQ(first->GetGain(), 1);
    EXPECT_EQ(third->GetGain(), 0);
    // The period 0x07D0 is 2000, the 0.002 s rate in microseconds, and the 1 after it is the tick
    // count. Channel 0 alone gives 0x02 in the next test, so 0x10 is what channel 2 adds. The
    // zeros after 0x13 mean that no trigger is set.
    EXPECT_EQ(rig.device.commands, (std::vector<Bytes>{{0x13, 0, 0, 0, 0},
                                                       {0x11, 0x02 | 0x10, 0x00},
                                                       {0x12, 0, 0, 0x07, 0xD0, 0, 0, 0, 1, 0, 0, 0},
                                                       {0x14, 0}}));
    rig.device.commands.clear();
    ASSERT_TRUE(rig.interface->StartSampling(0));
    // One header byte is followed by a 16-bit value for each of the two sensors, in channel order,
    // so a single packet advances both indexes by one.
    rig.Stream({0x10, 0x40, 0x00, 0x40, 0x00});
    EXPECT_EQ(first->GetSampleIndex(), 1);
    EXPECT_EQ(third->GetSampleIndex(), 1);
}

TEST(Kv300Interface, AGainLoweredForTheDeviceScalesItsValues)
{
    Kv300Rig rig;
    QuarvoSensor* volts = rig.Attach(0, kVoltSensor);
    // Gain 2 is lowered to the device's tenfold step, and the scaling has to follow the lowered
    // gain for 0.5 to come out.
    volts->SetGain(2);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    QuarvoMeasurement* measurement = volts->GetMeasurementAt(0);
    measurement->GetMacro()->SetDeliveryBuffer(64, true);
    TestSupport::DeliveryRecorder recorder(*measurement);
    ASSERT_TRUE(rig.interface->StartSampling(0));
    rig.Stream({0x10, 0x40, 0x00});
    EXPECT_EQ(rig.device.commands[1], (Bytes{0x11, 0x02, 0x00})) << "the device amplifies ten times";
    EXPECT_EQ(recorder.Values(), std::vector<double>{0.5}) << "5 V at the input over the tenfold gain";
}

TEST(Kv300Interface, DigitalInputsCountReportEdgesOrPair)
{
    struct Case {
        const char* what;
        int sensor;
        bool customTimers;
        Bytes channels;
        Bytes timing;
    };
    // The last byte of the channel command is a set of bits: 0x10 counts on input 0, 0x04 and 0x08
    // report edges on inputs 0 and 1, and 0x80 pairs them. With custom timers the empty input 1
    // reports as well, so 0x04 | 0x08 = 0x0C. The counter's 0.01 s is sent as 0x2710 = 10000 us
    // with one tick. Edges and pairs use a 100 us period with no ticks, and the pair's own period
    // is 0.01 s / 100 us - 1 = 99.
    const Case cases[] = {
        {"a counter on input 0", kCounterSensor, false, {0x11, 0, 0x10}, {0x12, 0, 0, 0x27, 0x10, 0, 0, 0, 1, 0, 0, 0}},
        {"an edge sensor on input 0, custom timers on input 1", kEdgeSensor, true, {0x11, 0, 0x0C},
         {0x12, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0}},
        {"a paired sensor on both", kPairedTimer, false, {0x11, 0, 0x80}, {0x12, 0, 0, 0, 100, 0, 0, 0, 0, 0, 99, 0}},
    };
    for (const Case& c : cases) {
        Kv300Rig rig;
        rig.edges.customTimers = c.customTimers;
        QuarvoSensor* sensor = rig.Attach(3, c.sensor);
        sensor->SetSampleRate(0.01);
        ASSERT_TRUE(rig.interface->PrepareSampling()) << c.what;
        // Stops the test here if a command is absent, since the next two checks index into the
        // list.
        ASSERT_EQ(rig.device.commands.size(), 4u) << c.what;
        EXPECT_EQ(rig.device.commands[1], c.channels) << c.what;
        EXPECT_EQ(rig.device.commands[2], c.timing) << c.what;
    }
}

TEST(Kv300Interface, TriggerLevelCodeAndEdgeOnAFastDigitalInput)
{
    Kv300Rig rig;
    rig.Attach(0, kVoltSensor);
    QuarvoSensor* counter = rig.Attach(3, kCounterSensor);
    counter->SetSampleRate(0.001);
    rig.rig.manager.trigger.triggerMeasurement = counter->GetMeasurementAt(0);
    rig.rig.manager.trigger.frameMode = 2;
    rig.rig.manager.trigger.triggerLevel = 2.0;
    // Preset to true so that the false checked below must have been written by PrepareSampling.
    rig.rig.manager.trigger.hardwareTriggerArmed = true;
    ASSERT_TRUE(rig.interface->PrepareSampling());
    // The index counts entries from 0, so the voltage sensor is 0 and the counter is 1. The level
    // 409.4 is cut to 409, which is 0x0199.
    EXPECT_EQ(rig.device.commands.back(), (Bytes{0x13, 1, 1, 0x01, 0x99})) << "index 1, rising, 2 x 204.7";
    EXPECT_FALSE(rig.rig.manager.trigger.hardwareTriggerArmed);
    rig.rig.manager.trigger.triggerMeasurement = nullptr;
}

TEST(Kv300Interface, EdgesCountsAndSingleReadings)
{
    Kv300Rig rig;
    QuarvoSensor* counter = rig.Attach(3, kTallySensor);
    rig.Attach(4, kEdgeSensor);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    // 0x2D opens an edge with a 32-bit time: 0x4E20 is 20000 ticks of 100 us, hence the 2 seconds
    // in the recorded text. 0x10 then opens a sample whose count is 5.
    rig.Stream({0x2D, 0, 0, 0x4E, 0x20, 0x10, 0x00, 0x05});
    EXPECT_EQ(rig.edges.edges, (QStringList{QStringLiteral("2 ch4 state1")}));
    EXPECT_EQ(counter->GetSampleIndex(), 1) << "the raw 16-bit count";

    rig.device.reading = {0x10, 0x00, 0x09};
    // Taken as a baseline, so that the 50 below covers the single reading alone.
    const int paused = rig.time.paused;
    rig.interface->ReadMeasurementNow(counter->GetMeasurementAt(0));
    EXPECT_EQ(rig.device.commands.back(), Bytes{0x27});
    EXPECT_EQ(rig.time.paused - paused, 50);
    EXPECT_EQ(counter->GetSampleIndex(), 2) << "the reading came through the stream";
    EXPECT_EQ(rig.interface->ReadMeasurementNow(nullptr), 0.0);
}

TEST(Kv300Interface, WithoutASinkEdgesGoToTheCustomTimersOfTheManagersService)
{
    Kv300Rig rig;
    // With no sink set, the interface turns to the manager's digital service, which therefore has
    // to be assigned before PrepareSampling asks which inputs report edges.
    rig.interface->SetDigitalEdgeSink(nullptr);
    QuarvoDigitalInterface service(rig.rig.manager, &rig.rig.database,
                                   {[](int id) { return new QuarvoSensor(id); }, [](QuarvoSensor*) {}});
    rig.rig.manager.digitalInterface = &service;
    rig.Attach(3, kTallySensor);
    // Every falling edge on input 4 is a sequence of its own.
    DigitalTestSupport::RecordedCustomTimer falls(service, {{rig.interface->GetChannel(4), 1}});
    ASSERT_NE(falls.measurement, nullptr);
    // Readiness follows the plugs, which this test leaves alone.
    falls.measurement->SetAvailable(true);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    EXPECT_EQ(rig.device.commands[1], (Bytes{0x11, 0, 0x18})) << "the empty input 1 reports edges";
    ASSERT_TRUE(rig.interface->StartSampling(0));
    rig.Stream({0x2D, 0, 0, 0x4E, 0x20, 0x10, 0x00, 0x05});
    EXPECT_EQ(falls.samples->Times(), std::vector<double>{2.0});
    // The service is a local declared after the rig, so it is destroyed first. Clearing the
    // pointer keeps the manager from holding a dangling one while the rig is torn down.
    rig.rig.manager.digitalInterface = nullptr;
}

TEST(Kv300Interface, OverflowsStopSamplingWithErrorThree)
{
    Kv300Rig rig;
    rig.Attach(0, kVoltSensor);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    TestSupport::LogCapture capture;
    // The 0x62 byte in the stream is the device's own overflow report, while a failing read on the
    // line counts as a driver overflow. Both give error code 3, so the log text is what tells them
    // apart.
    rig.Stream({0x62, 0x10, 0x00});
    rig.line.failReads = true;
    rig.interface->PollForData();
    EXPECT_EQ(rig.errors.codes, (std::vector<int>{3, 3}));
    EXPECT_EQ(capture.Count(QStringLiteral("Kv300 hardware overflow error")), 1);
    EXPECT_EQ(capture.Count(QStringLiteral("Kv300 driver overflow error")), 1);
    EXPECT_EQ(rig.device.commands.back(), Bytes{0x22});
}

TEST(Kv300Interface, SampleRateLimits)
{
    Kv300Rig rig;
    QuarvoSensor* volts = rig.Attach(0, kVoltSensor);
    // The lower limit is 50 us for each attached analog sensor: one gives 50 us, and the second
    // one attached below raises it to 100 us. The counter does not add to it.
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(volts, 10e-6, false), 50e-6);
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(volts, 7200.0, false), 3600.0);
    QuarvoSensor* counter = rig.Attach(3, kCounterSensor);
    EXPECT_EQ(rig.interface->GetRateLinkedSensors(volts), std::vector<Drosk::ISensor*>{counter});
    rig.Attach(1, kVoltSensor);
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(volts, 10e-6, false), 100e-6);
    // A sensor that was not attached to this interface has no valid rate, and the result is 0.
    QuarvoSensor foreign(kVoltSensor);
    EXPECT_EQ(rig.interface->LimitSampleRate(&foreign, 1.0, false), 0.0);
}

}  // namespace
