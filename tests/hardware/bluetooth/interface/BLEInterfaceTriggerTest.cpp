#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <QtCore/QtEndian>

#include <cmath>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;
using Command = Sim::SimulatedWirelessSensor::Command;

// Sensor 40's values as the raw counts they came from (10 V over 32768).
std::vector<long> Counts(const std::vector<double>& values)
{
    std::vector<long> counts;
    for (double value : values)
        counts.push_back(std::lround(value * 32768.0 / 10.0));
    return counts;
}

// A sensor 40 sampling every millisecond triggers on its first measurement:
// 10 ms before and 20 ms after the trigger.
class BLEInterfaceTriggerTest : public WirelessInterfaceRig {
protected:
    QuarvoSensor* TriggerOn(QuarvoSensor* fast, int edge)
    {
        EXPECT_NE(fast, nullptr);
        if (!fast)
            return nullptr;
        EXPECT_EQ(fast->SetSampleRate(0.001), 0);
        manager.trigger.triggerMeasurement = fast->GetMeasurementAt(0);
        manager.trigger.frameMode = edge;
        manager.trigger.triggerLevel = 100.0;
        manager.trigger.bufferTime1 = 0.01;
        manager.trigger.bufferTime2 = 0.02;
        return fast;
    }
    // A two-channel device that reports the sensor on channel 1.
    BLEInterface& ConnectedWithSensorOnChannelOne(int sensorId)
    {
        BLEInterface& made = Connected(1025);
        made.OnSensorID(1, sensorId);
        made.PollForConnections();
        return made;
    }
    // A bus adapter whose device reports sensor 40 on channel 0.
    BLEInterface& ConnectedAdapter()
    {
        sensor.SetSensorIds({40});
        BLEInterface& made = Make(1024);
        EXPECT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
        made.PollForConnections();
        return made;
    }
};

TEST_F(BLEInterfaceTriggerTest, ATriggeringSensorSetsTheDevicesTriggerModeAndArmsTheTrigger)
{
    BLEInterface& made = ConnectedWithSensorOnChannelOne(40);
    TriggerOn(made.GetChannel(1)->GetSensor(), 3);
    NewCommands();
    ASSERT_TRUE(made.PrepareSampling());
    const std::vector<Command> commands = NewCommands();
    const std::vector<Command> modes = WithCode(commands, SensorCommand::SetTriggerMode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].service, 2);
    EXPECT_EQ(modes[0].payload, Bytes({3, 0, 100, 0, 10, 0, 20, 0, 0}));
    EXPECT_EQ(WithCode(commands, SensorCommand::GetFirmwareVersion).size(), 1u);
    EXPECT_TRUE(manager.trigger.hardwareTriggerArmed);
}

// The trigger state's edge code as SET_TRIGGER_MODE's mode: 2 and 4 rising,
// 3 and 5 falling, any other code immediate.
TEST_F(BLEInterfaceTriggerTest, EachEdgeCodeGivesItsTriggerMode)
{
    BLEInterface& made = ConnectedWithSensorOnChannelOne(40);
    for (const auto& [edge, mode] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3},
                                     std::pair{4, 2}, std::pair{5, 3}, std::pair{6, 1}}) {
        TriggerOn(made.GetChannel(1)->GetSensor(), edge);
        NewCommands();
        ASSERT_TRUE(made.PrepareSampling()) << edge;
        const std::vector<Command> modes = WithCode(NewCommands(), SensorCommand::SetTriggerMode);
        ASSERT_EQ(modes.size(), 1u) << edge;
        EXPECT_EQ(modes[0].payload.front(), mode) << edge;
    }
}

// A measurement that falls as the raw value rises (a negative calibration
// scale) turns each edge round in the device: rising and falling swap for
// edge codes 2 and 3, and for 4 and 5; an immediate trigger stays.
TEST_F(BLEInterfaceTriggerTest, ANegativeCalibrationScaleSwapsRisingAndFalling)
{
    BLEInterface& made = ConnectedWithSensorOnChannelOne(43);
    QuarvoSensor* inverted = made.GetChannel(1)->GetSensor();
    ASSERT_NE(inverted, nullptr);
    ASSERT_EQ(inverted->GetId(), 43);
    struct Case {
        int edge;
        int rawMode;
        int invertedMode;
    };
    const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 3}, {3, 3, 2}, {4, 2, 3}, {5, 3, 2}};
    for (const Case& c : cases) {
        for (const int measurementId : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "edge " << c.edge << ", measurement " << measurementId);
            TriggerOn(inverted, c.edge);
            manager.trigger.triggerMeasurement = inverted->FindMeasurementById(measurementId);
            ASSERT_NE(manager.trigger.triggerMeasurement, nullptr);
            NewCommands();
            ASSERT_TRUE(made.PrepareSampling());
            const std::vector<Command> modes = WithCode(NewCommands(), SensorCommand::SetTriggerMode);
            ASSERT_EQ(modes.size(), 1u);
            EXPECT_EQ(modes[0].payload.front(), measurementId == 0 ? c.rawMode : c.invertedMode);
        }
    }
}

// A device other than the bus adapter sends its burst from the trigger on:
// the poll raises the trigger, times it at the pre-trigger time and decodes
// the bytes as they are.
TEST_F(BLEInterfaceTriggerTest, ATriggeredSensorsBytesRaiseTheTriggerAndAreDecoded)
{
    BLEInterface& made = ConnectedWithSensorOnChannelOne(40);
    QuarvoSensor* fast = TriggerOn(made.GetChannel(1)->GetSensor(), 2);
    ASSERT_NE(fast, nullptr);
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(*fast->FindMeasurementById(0));
    ASSERT_TRUE(made.PrepareSampling());
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    NewCommands();
    heard.log.clear();
    sensor.StreamSamples(1, Bytes({0x11, 0x00, 0x21, 0x00, 0x31, 0x00}), 6);
    sensor.WaitUntilIdle();
    made.PollForData();
    EXPECT_EQ(Counts(recorder.values), (std::vector<long>{0x11, 0x21, 0x31}));
    EXPECT_TRUE(manager.trigger.triggered);
    EXPECT_DOUBLE_EQ(manager.trigger.triggerTime, 0.01);
    EXPECT_EQ(heard.log.filter(QStringLiteral("HardwareTriggered")), QStringList{QStringLiteral("HardwareTriggered 0")});
    EXPECT_TRUE(heard.log.filter(QStringLiteral("FrameSamplingStarted")).isEmpty());
    // Nothing is asked of the device: its bytes are the burst.
    EXPECT_TRUE(WithCode(NewCommands(), SensorCommand::StopSampling).empty());
}

TEST_F(BLEInterfaceTriggerTest, WithoutATriggerMeasurementChannelZeroSamplesPlainly)
{
    BLEInterface& made = Make(1025);
    QuarvoSensor* fast = made.AddSensorToChannel(made.GetChannel(1), 40, false);
    ASSERT_NE(fast, nullptr);
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    made.PollForConnections();
    NewCommands();
    ASSERT_TRUE(made.PrepareSampling());
    const std::vector<Command> modes = WithCode(NewCommands(), SensorCommand::SetTriggerMode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].service, 1);
    EXPECT_EQ(modes[0].payload, Bytes({0, 0, 0, 0, 0, 0, 100, 0, 0}));
    EXPECT_FALSE(manager.trigger.hardwareTriggerArmed);
}

TEST_F(BLEInterfaceTriggerTest, TheBusAdapterSendsItsTriggerBlockThroughThePassThrough)
{
    BLEInterface& made = ConnectedAdapter();
    TriggerOn(made.GetChannel(0)->GetSensor(), 2);
    NewCommands();
    ASSERT_TRUE(made.PrepareSampling());
    const std::vector<Command> commands = NewCommands();
    const std::vector<Command> spi = WithCode(commands, SensorCommand::XferQdrSpiData);
    ASSERT_EQ(spi.size(), 1u);
    EXPECT_EQ(spi[0].payload, Bytes({0, 0x0A, 100, 0, 10, 0, 20, 0, 0xFF, 0xFF, 0x30, 0}));
    const std::vector<Command> periods = WithCode(commands, SensorCommand::SetSamplePeriod);
    ASSERT_FALSE(periods.empty());
    EXPECT_EQ(periods.back().payload, Bytes({0xE8, 0x03, 0, 0, 1, 1}));
    EXPECT_TRUE(manager.trigger.hardwareTriggerArmed);

    // The block's last word: the measurement's index plus the edge's flags.
    // Edge codes 4 and 5 are rising and falling; any other code fires at once.
    for (const auto& [edge, flags] : {std::pair{0, 0x90}, std::pair{1, 0x90}, std::pair{2, 0x30}, std::pair{3, 0x10},
                                      std::pair{4, 0x30}, std::pair{5, 0x10}}) {
        TriggerOn(made.GetChannel(0)->GetSensor(), edge);
        ASSERT_TRUE(made.PrepareSampling());
        const std::vector<Command> blocks = WithCode(NewCommands(), SensorCommand::XferQdrSpiData);
        ASSERT_EQ(blocks.size(), 1u) << edge;
        EXPECT_EQ(blocks[0].payload[10], flags) << edge;
    }
    // Without a trigger measurement the adapter gets the disabling block.
    manager.trigger.triggerMeasurement = nullptr;
    ASSERT_TRUE(made.PrepareSampling());
    const std::vector<Command> disabling = WithCode(NewCommands(), SensorCommand::XferQdrSpiData);
    ASSERT_EQ(disabling.size(), 1u);
    EXPECT_EQ(disabling[0].payload, Bytes({0, 0x0A, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
    EXPECT_FALSE(manager.trigger.hardwareTriggerArmed);
}

// A bus adapter armed to trigger, sampling; both pass-through reads of its
// burst set-up get the answer: the trigger fell on sample 40, the burst is
// burstBytes long. Unless told, 10 ms before and 20 ms after the trigger.
// Armed again, the same adapter starts anew.
class BLEInterfaceAdapterBurstTest : public BLEInterfaceTriggerTest {
protected:
    QuarvoSensor* Armed(int burstBytes, double preTime = 0.01, double postTime = 0.02)
    {
        BLEInterface& made = wireless ? *wireless : ConnectedAdapter();
        QuarvoSensor* fast = TriggerOn(made.GetChannel(0)->GetSensor(), 2);
        if (!fast)
            return nullptr;
        manager.trigger.bufferTime1 = preTime;
        manager.trigger.bufferTime2 = postTime;
        recorder.Follow(*fast->FindMeasurementById(0));
        EXPECT_TRUE(made.PrepareSampling());
        EXPECT_TRUE(made.StartSampling(0xFFFE));
        sensor.SetReply(SensorCommand::XferQdrSpiData,
                        {0, Bytes({0, 0, burstBytes & 0xFF, burstBytes >> 8, 0, 0, 40, 0, 0, 0, 0, 0})});
        sensor.WaitUntilIdle();
        NewCommands();
        heard.log.clear();
        return fast;
    }
    // The bytes arrive and the data poll takes them; a poll of nothing
    // finds none.
    void Poll(const std::vector<quint8>& bytes)
    {
        if (!bytes.empty())
            sensor.StreamSamples(0, bytes, int(bytes.size()));
        sensor.WaitUntilIdle();
        wireless->PollForData();
    }
    // The device tells the end of channel 0's burst, after the bytes it sent.
    void EndBurst()
    {
        sensor.Notify(SensorPacket::CharacteristicId(1, SensorPacket::ResponseCharacteristic), {SensorPacket::BurstEndEvent});
        sensor.WaitUntilIdle();
    }
    // One trigger: one stop, one set-up exchange, one event.
    void ExpectOneTrigger()
    {
        const std::vector<Command> commands = NewCommands();
        EXPECT_EQ(WithCode(commands, SensorCommand::StopSampling).size(), 1u);
        EXPECT_EQ(WithCode(commands, SensorCommand::XferQdrSpiData).size(), 2u);
        EXPECT_EQ(heard.log.filter(QStringLiteral("HardwareTriggered")), QStringList{QStringLiteral("HardwareTriggered 0")});
        EXPECT_TRUE(heard.log.filter(QStringLiteral("FrameSamplingStarted")).isEmpty());
    }

    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
};

// Over the radio a burst spans polls: the samples after the marker's poll
// are burst data, even where a first byte has bit 0 set.
TEST_F(BLEInterfaceAdapterBurstTest, TheRestOfABurstInLaterPollsIsSampleDataNotASecondTrigger)
{
    QuarvoSensor* fast = Armed(8);
    ASSERT_NE(fast, nullptr);
    Poll(Bytes({0x00, 0x01, 0x10, 0x00, 0x20, 0x00}));
    EXPECT_EQ(recorder.values.size(), 2u);
    EXPECT_FALSE(fast->IsFrameDone());
    Poll(Bytes({0x31, 0x00, 0x41, 0x00}));
    EXPECT_EQ(Counts(recorder.values), (std::vector<long>{0x10, 0x20, 0x31, 0x41}));
    EXPECT_TRUE(fast->IsFrameDone());
    EXPECT_TRUE(manager.trigger.triggered);
    EXPECT_DOUBLE_EQ(manager.trigger.triggerTime, 0.001 * (40 - 20));
    ExpectOneTrigger();
}

// A marker that does not end a sample leaves the burst's samples across
// the driver's: the sample a poll cuts is completed by the next.
TEST_F(BLEInterfaceAdapterBurstTest, ASampleCutBetweenPollsIsJoinedWhole)
{
    QuarvoSensor* fast = Armed(8);
    ASSERT_NE(fast, nullptr);
    Poll(Bytes({0x01, 0x10, 0x00, 0x20}));
    Poll(Bytes({0x00, 0x31, 0x00, 0x41}));
    EXPECT_FALSE(fast->IsFrameDone());
    Poll(Bytes({0x00, 0x00}));
    EXPECT_EQ(Counts(recorder.values), (std::vector<long>{0x10, 0x20, 0x31, 0x41}));
    EXPECT_TRUE(fast->IsFrameDone());
    ExpectOneTrigger();
}

// The length word claims 0xFFFF bytes: the burst still ends at the 30
// samples asked for (10 ms before and 20 ms after at 1 ms), and no poll
// decodes more than the bytes that came.
TEST_F(BLEInterfaceAdapterBurstTest, ABurstEndsAtItsCountAlthoughTheDeviceClaimsMore)
{
    QuarvoSensor* fast = Armed(0xFFFF);
    ASSERT_NE(fast, nullptr);
    Poll(Bytes({0x00, 0x01, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00}));
    EXPECT_EQ(recorder.values.size(), 3u);
    EXPECT_FALSE(fast->IsFrameDone());
    std::vector<quint8> rest;
    for (int i = 0; i < 27 + 2; ++i)
        rest.insert(rest.end(), {quint8(2 * i), 0});
    Poll(rest);
    EXPECT_EQ(recorder.values.size(), 30u);
    EXPECT_TRUE(fast->IsFrameDone());
    ExpectOneTrigger();
}

// A new arming forgets a burst that never came whole.
TEST_F(BLEInterfaceAdapterBurstTest, ArmingAgainLooksForANewMarker)
{
    QuarvoSensor* fast = Armed(8);
    ASSERT_NE(fast, nullptr);
    Poll(Bytes({0x00, 0x01, 0x10, 0x00}));
    ASSERT_TRUE(wireless->PrepareSampling());
    ASSERT_TRUE(wireless->StartSampling(0xFFFE));
    NewCommands();
    heard.log.clear();
    Poll(Bytes({0x20, 0x00, 0x00, 0x03, 0x30, 0x00}));
    EXPECT_EQ(Counts(recorder.values), (std::vector<long>{0x10, 0x30}));
    ExpectOneTrigger();
}

// A burst of no bytes is whole once the trigger is set up: the frame ends
// in the marker's poll, and a later marker-like byte is no second trigger.
TEST_F(BLEInterfaceAdapterBurstTest, ABurstOfNoBytesEndsTheFrameAtOnce)
{
    struct Case {
        const char* what;
        int lengthWord;
        double preTime;
        double postTime;
    };
    const Case cases[] = {{"the device's length word is 0", 0, 0.01, 0.02},
                          {"no pre- or post-trigger time", 8, 0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.values.clear();
        QuarvoSensor* fast = Armed(c.lengthWord, c.preTime, c.postTime);
        ASSERT_NE(fast, nullptr);
        Poll(Bytes({0x00, 0x01, 0x10, 0x00}));
        EXPECT_TRUE(fast->IsFrameDone());
        EXPECT_TRUE(recorder.values.empty());
        Poll(Bytes({0x21, 0x00, 0x31, 0x00}));
        EXPECT_TRUE(recorder.values.empty());
        ExpectOneTrigger();
    }
}

// A burst that stops short ends with what came: at the device's burst end,
// or once the bounded run of polls has brought none of its bytes.
TEST_F(BLEInterfaceAdapterBurstTest, AShortBurstEndsWithWhatCame)
{
    for (const bool deviceEnds : {true, false}) {
        SCOPED_TRACE(deviceEnds ? "the device ends the burst" : "polls without bytes");
        recorder.values.clear();
        QuarvoSensor* fast = Armed(8);
        ASSERT_NE(fast, nullptr);
        Poll(Bytes({0x00, 0x01, 0x10, 0x00, 0x20}));
        Poll({});
        EXPECT_FALSE(fast->IsFrameDone());
        if (deviceEnds) {
            EndBurst();
            Poll({});
        } else {
            for (int poll = 2; poll < AdapterBurst::PollsWithoutBytesEndingABurst; ++poll)
                Poll({});
            EXPECT_FALSE(fast->IsFrameDone()) << "one poll short of the bound";
            Poll({});
        }
        EXPECT_TRUE(fast->IsFrameDone());
        EXPECT_EQ(Counts(recorder.values), std::vector<long>{0x10}) << "the cut sample is not made up";
        // What still comes is neither the burst's nor a second trigger.
        Poll(Bytes({0x00, 0x31, 0x00, 0x41}));
        EXPECT_EQ(recorder.values.size(), 1u);
        ExpectOneTrigger();
    }
}

TEST_F(BLEInterfaceTriggerTest, ABurstWithoutItsMarkerIsLeftAlone)
{
    BLEInterface& made = ConnectedAdapter();
    QuarvoSensor* fast = TriggerOn(made.GetChannel(0)->GetSensor(), 2);
    ASSERT_NE(fast, nullptr);
    ASSERT_TRUE(made.PrepareSampling());
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    sensor.WaitUntilIdle();
    NewCommands();
    sensor.StreamSamples(0, Bytes({0x00, 0x02, 0x10, 0x00}), 4);
    sensor.WaitUntilIdle();
    made.PollForData();
    EXPECT_FALSE(manager.trigger.triggered);
    EXPECT_FALSE(fast->IsFrameDone());
    const std::vector<Command> commands = NewCommands();
    EXPECT_TRUE(WithCode(commands, SensorCommand::StopSampling).empty());
    EXPECT_TRUE(WithCode(commands, SensorCommand::XferQdrSpiData).empty());
}

}  // namespace
}  // namespace WirelessInterfaceTest
