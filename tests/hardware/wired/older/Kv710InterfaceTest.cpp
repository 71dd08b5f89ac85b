/*
 * Drives a Kv710Interface over a simulated serial line and checks both directions: the command
 * blocks that reach the simulated device, and what arriving bytes do to sensors, edges and errors.
 * Each test builds its own Kv710Rig and attaches the sensors it needs; the streaming tests then
 * call PrepareSampling before StartSampling and push bytes through Stream, whose poll makes the
 * interface parse and deliver them. The device's command list keeps growing within a test, so
 * later checks look at its end or at what follows a remembered size.
 */
#include <gtest/gtest.h>

#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/wired/older/FakeSerialLine.h"
#include "hardware/wired/older/Kv710Interface.h"
#include "hardware/wired/older/LinkTestClock.h"
#include "hardware/wired/older/OlderInterfaceRecorders.h"
#include "hardware/wired/older/OlderInterfaceRig.h"
#include "sim/devices/older/SimulatedKv710.h"
#include "support/LogCapture.h"

namespace {

using namespace OlderTestSupport;

// The interface on a serial line to the simulated device.
struct Kv710Rig {
    Kv710Rig()
    {
        interface->AttachSerialPort(&line);
        interface->SetDigitalEdgeSink(&edges);
    }
    QuarvoSensor* Attach(int channel, int id) { return OlderInterfaceRig::Attach(*interface, channel, id); }
    // Stream bytes as the device sends them, then one poll.
    void Stream(const std::vector<std::uint8_t>& bytes)
    {
        line.Arrive(bytes);
        interface->PollForData();
    }
    std::vector<std::vector<std::uint8_t>> CdbsFrom(std::size_t first) const
    {
        std::vector<std::vector<std::uint8_t>> cdbs;
        const auto commands = device.Commands();
        // `first` is a list size noted earlier, so this returns just the commands sent since then;
        // if nothing was sent, the result is empty.
        for (std::size_t i = first; i < commands.size(); ++i)
            cdbs.push_back(commands[i].cdb);
        return cdbs;
    }
    QuarvoOutput* Generator() const { return interface->GetChannel(Kv710Interface::kOutputChannel)->GetOutput(); }

    // The member order matters. The clock comes first, so link pauses stay simulated until
    // everything else is gone. The interface comes last and is destroyed first, while the line,
    // the edge sink and the manager it points to still exist.
    LinkTestClock time;
    OlderInterfaceRig rig;
    SimDevices::SimulatedKv710 device;
    FakeSerialLine line{&device, time.clock};
    EdgeRecorder edges;
    ErrorRecorder errors{rig.manager};
    std::unique_ptr<Kv710Interface> interface = rig.Make<Kv710Interface>();
};

TEST(Kv710Interface, BuiltFromItsDatasheetAndConnectedByTheProbe)
{
    Kv710Rig rig;
    EXPECT_EQ(rig.interface->GetType(), 9);
    // The datasheet in OlderInterfaceRig.cpp gives five Quadrin channels (0 to 4), four JxDigital
    // channels (5 to 8) and the output on channel 9.
    EXPECT_EQ(rig.interface->GetChannelList().size(), 10u);
    ASSERT_NE(rig.Generator(), nullptr);
    EXPECT_EQ(rig.interface->GetOutputs().size(), 1);
    EXPECT_EQ(rig.interface->GetSerialPort(), &rig.line);
    EXPECT_TRUE(rig.interface->ConnectToHardware(QString()));
    // An answer with another marker must make the probe fail although the line itself still works.
    rig.device.inquiryMarker = '?';
    EXPECT_FALSE(rig.interface->ConnectToHardware(QString()));
    // Without a port, connecting, preparing and starting each have to return false instead of
    // using the missing line.
    rig.interface->AttachSerialPort(nullptr);
    EXPECT_FALSE(rig.interface->ConnectToHardware(QString()));
    EXPECT_FALSE(rig.interface->PrepareSampling());
    EXPECT_FALSE(rig.interface->StartSampling(0));
}

TEST(Kv710Interface, PrepareSendsTheConfigurationUpToThreeTimes)
{
    Kv710Rig rig;
    rig.Attach(1, kVoltSensor);
    EXPECT_TRUE(rig.interface->PrepareSampling());
    ASSERT_EQ(rig.device.Commands().size(), 1u);
    EXPECT_EQ(rig.device.Commands()[0].cdb, (std::vector<std::uint8_t>{0x0A, 0x80, 0, 0, 32, 0}));
    EXPECT_EQ(rig.device.Commands()[0].data[0], 0);
    EXPECT_EQ(rig.device.Commands()[0].data[1], 1) << "one entry with code 1";

    // With this status each send fails, so one prepare makes three attempts before it gives up: 1
    // earlier command + 3 = 4.
    rig.device.status = 1;
    EXPECT_FALSE(rig.interface->PrepareSampling());
    EXPECT_EQ(rig.device.Commands().size(), 4u);
}

TEST(Kv710Interface, ThreeHighVoltageSensorsRefuseTheConfiguration)
{
    Kv710Rig rig;
    // Each of these sensors has two measurements and takes two entries, so three of them ask for
    // six. The refusal comes before any traffic.
    for (int channel = 0; channel < 3; ++channel)
        rig.Attach(channel, kHighVoltage);
    EXPECT_FALSE(rig.interface->PrepareSampling());
    EXPECT_TRUE(rig.device.Commands().empty()) << "nothing is sent for six entries";
}

TEST(Kv710Interface, RecordsFeedTheSensorsOfTheirEntries)
{
    Kv710Rig rig;
    QuarvoSensor* volts = rig.Attach(0, kVoltSensor);
    QuarvoSensor* twoSignal = rig.Attach(3, kTwoSignal);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    // The volt sensor takes one 16-bit word and the two-signal sensor two, so a record is 1 + 2 *
    // 3 = 7 bytes. These six leave it one byte short.
    rig.Stream({0x10, 0x40, 0x00, 0x10, 0x00, 0x20});
    EXPECT_EQ(volts->GetSampleIndex(), 0) << "the record needs 7 bytes";
    // The first byte completes the held record. The other three start a second one that stays
    // incomplete, which is why both sensors stop at one sample.
    rig.Stream({0x00, 0x10, 0x40, 0x00});
    EXPECT_EQ(volts->GetSampleIndex(), 1);
    EXPECT_EQ(twoSignal->GetSampleIndex(), 1) << "both values as one sample";
    EXPECT_EQ(volts->GetSampleIndex(), 1);
}

TEST(Kv710Interface, CountsGoToTheHighestSelectedInputAndEdgesToTheService)
{
    Kv710Rig rig;
    QuarvoSensor* first = rig.Attach(5, kCounterSensor);
    QuarvoSensor* third = rig.Attach(7, kCounterSensor);
    rig.Attach(8, kEdgeSensor);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    // The low four bits of 0x55 are 0101, which selects inputs 0 and 2. Input 0 is channel 5 and
    // input 2 is channel 7, and the highest one gets the count.
    rig.Stream({0x55, 0x00, 0x07, 0, 0, 0, 0});
    EXPECT_EQ(third->GetSampleIndex(), 1);
    EXPECT_EQ(first->GetSampleIndex(), 0);
    // State 0x07 against the initial 0x0F differs in bit 3 alone, which is channel 5 + 3 = 8. The
    // time 0x2710 is 10000 ticks, or 1 second. The input has gone low, and the sink is told state
    // 1.
    rig.Stream({0x27, 0x00, 0x00, 0x27, 0x10});
    EXPECT_EQ(rig.edges.edges, QStringList{QStringLiteral("1 ch8 state1")})
        << "only input 3 reports edges; the first record compares with 0x0F";
}

TEST(Kv710Interface, AnOverflowMarkerStopsSamplingWithErrorThree)
{
    Kv710Rig rig;
    rig.Attach(0, kVoltSensor);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    // The capture has to exist before the marker arrives, or the log line would be missed.
    TestSupport::LogCapture capture;
    // 0x62 is the marker. The value record behind it in the same read is discarded with it.
    rig.Stream({0x62, 0x10, 0x40, 0x00});
    EXPECT_EQ(rig.errors.codes, std::vector<int>{3});
    EXPECT_EQ(capture.Count(QStringLiteral("Kv710 hardware overflow error")), 1);
    // The last command shows that the device is told to stop as well, not just the driver.
    EXPECT_EQ(rig.device.Commands().back().cdb[0], 0x05);
    EXPECT_FALSE(rig.interface->GetDriver()->IsStreaming());
}

TEST(Kv710Interface, AnOverflowMarkerEndsATriggeredCapture)
{
    Kv710Rig rig;
    QuarvoSensor* volts = rig.Attach(0, kVoltSensor);
    // With a trigger measurement set and this frame mode, the same marker completes the frame and
    // raises no error.
    rig.rig.manager.trigger.triggerMeasurement = volts->GetMeasurementAt(0);
    rig.rig.manager.trigger.frameMode = 2;
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    rig.Stream({0x62});
    EXPECT_TRUE(volts->IsFrameDone());
    EXPECT_TRUE(rig.errors.codes.empty());
    // The manager outlives the interface in this rig, so its pointer to a sensor's measurement is
    // cleared before teardown.
    rig.rig.manager.trigger.triggerMeasurement = nullptr;
}

TEST(Kv710Interface, SampleRateLimits)
{
    Kv710Rig rig;
    QuarvoSensor* volts = rig.Attach(0, kVoltSensor);
    // The limits depend on how many sensors are attached: a lone sensor may go down to 4
    // microseconds, and the second one below raises that to 10. The longest interval is 3600
    // seconds.
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(volts, 1e-6, false), 4e-6);
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(volts, 5000.0, false), 3600.0);
    // Intervals are cut, not rounded, to whole microseconds: 12345.6789 becomes 12345, where
    // rounding would give 12346.
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(volts, 0.0123456789, false), 0.012345);
    rig.Attach(2, kVoltSensor);
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(volts, 1e-6, false), 10e-6);
    QuarvoSensor* pairA = rig.Attach(5, kPairedTimer);
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(pairA, 0.001, false), 0.001) << "one paired sensor";
    rig.Attach(7, kPairedTimer);
    // The 25 ms floor needs two paired sensors and applies to them alone; the volt sensor keeps
    // its 1 ms.
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(pairA, 0.001, false), 0.025);
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(volts, 0.001, false), 0.001);
    // A sensor that sits on none of the interface's channels gets 0.0 as its answer.
    QuarvoSensor foreign(kVoltSensor);
    EXPECT_EQ(rig.interface->LimitSampleRate(&foreign, 0.001, false), 0.0);
}

TEST(Kv710Interface, GeneratorCommandsFollowTheOutput)
{
    Kv710Rig rig;
    QuarvoOutput* output = rig.Generator();
    ASSERT_NE(output, nullptr);
    // Starts at a value neither status returns, so a call that succeeds without writing it would
    // be noticed.
    double status = -1;
    EXPECT_TRUE(rig.interface->GetOutputStatus(output, 0, status));
    EXPECT_EQ(status, 1.0);
    EXPECT_TRUE(rig.interface->GetOutputStatus(output, 1, status));
    EXPECT_EQ(status, 0.0);
    EXPECT_FALSE(rig.interface->GetOutputStatus(output, 2, status));

    output->SetDCVoltage(2.5);
    output->SetFrequency(50.0);
    output->SetWaveType(QuarvoOutput::PosRampDown);
    // Noted after the settings, so only what enabling sends is examined.
    std::size_t first = rig.device.Commands().size();
    ASSERT_TRUE(output->SetEnabled(true));
    auto sent = rig.CdbsFrom(first);
    // Guards the subtractions below, which would wrap around on a shorter list.
    ASSERT_GE(sent.size(), 3u);
    // Enabling ends with amplitude, frequency and wave type in this order. The amplitude is
    // 0x07FF, or 2047, and PosRampDown goes out as 7.
    EXPECT_EQ(sent[sent.size() - 3], (std::vector<std::uint8_t>{0x0E, 0x07, 0xFF, 0, 0, 0}));
    EXPECT_EQ(sent[sent.size() - 2][0], 0x0D);
    EXPECT_EQ(sent[sent.size() - 1], (std::vector<std::uint8_t>{0x0F, 7, 0, 0, 0, 0}));

    rig.Attach(1, kHighVoltage);
    first = rig.device.Commands().size();
    EXPECT_TRUE(rig.interface->SetOutputAmplitude(output));
    // 2047 / 2 cut to a whole number is 1023, or 0x03FF.
    EXPECT_EQ(rig.CdbsFrom(first).back(), (std::vector<std::uint8_t>{0x0E, 0x03, 0xFF, 0, 0, 0}))
        << "halved with the high-voltage sensor";

    // The output object accepts this wave type, but the interface has no command for it and must
    // refuse.
    output->SetWaveType(QuarvoOutput::External);
    EXPECT_FALSE(rig.interface->SetOutputWaveType(output));
    first = rig.device.Commands().size();
    output->SetWaveType(QuarvoOutput::DC);
    EXPECT_TRUE(rig.interface->SetOutputEnabled(output));
    EXPECT_EQ(rig.CdbsFrom(first).back()[0], 0x11) << "a DC level and nothing after it";
    ASSERT_TRUE(output->SetEnabled(false));
    EXPECT_EQ(rig.device.Commands().back().cdb[0], 0x10);
}

TEST(Kv710Interface, HighVoltageSensorsWidenTheGeneratorsLimit)
{
    Kv710Rig rig;
    QuarvoOutput* output = rig.Generator();
    const auto limit = [output] {
        double min = 0, max = 0;
        int exponent = 0, digits = 0;
        output->GetParameterLimits(Drosk::VoltageLimitParameter, min, max, exponent, digits);
        return max;
    };
    rig.Attach(0, kVoltSensor);
    // This is the value that has to come back once the high-voltage sensor is gone.
    output->SetVoltageLimit(5.0, false);
    QuarvoSensor* sensor = rig.Attach(1, kHighVoltage);
    EXPECT_EQ(limit(), 10.0);
    Drosk::SensorEventArgs removed(sensor);
    // Raised by hand: the sensor is still on its channel, so the event alone must restore the
    // limit.
    rig.rig.manager.SensorRemoved.Raise(rig.rig.manager, removed);
    EXPECT_EQ(limit(), 5.0);
    Drosk::SensorEventArgs other(rig.interface->GetChannel(0)->GetSensor());
    rig.rig.manager.SensorAdded.Raise(rig.rig.manager, other);
    EXPECT_EQ(limit(), 5.0) << "other sensors leave it";
}

TEST(Kv710Interface, SingleReadingsTakeTheirOwnBlock)
{
    Kv710Rig rig;
    QuarvoSensor* volts = rig.Attach(2, kVoltSensor);
    // One complete reply: a value record head, the word 0x4000 and two more bytes.
    rig.device.singleReading = {0x10, 0x40, 0x00, 0x00, 0x00};
    rig.interface->ReadMeasurementNow(volts->GetMeasurementAt(0));
    const auto commands = rig.device.Commands();
    // No sampling was prepared, so the reading sends its own configuration first and then the read
    // command.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].data[1], 2) << "the channel's own code";
    EXPECT_EQ(commands[1].cdb, (std::vector<std::uint8_t>{0x08, 0x20, 0, 0, 32, 0}));
    EXPECT_EQ(volts->GetSampleIndex(), 1);
    // 0x30 does not head a value record, so the call returns 0.0 and the sample index stays put.
    rig.device.singleReading = {0x30, 0, 0, 0, 0};
    EXPECT_EQ(rig.interface->ReadMeasurementNow(volts->GetMeasurementAt(0)), 0.0);
    EXPECT_EQ(volts->GetSampleIndex(), 1) << "another kind of reply delivers nothing";
    EXPECT_EQ(rig.interface->ReadMeasurementNow(nullptr), 0.0);
}

}  // namespace
