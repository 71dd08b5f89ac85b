#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <QtCore/QtEndian>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;
using Command = Sim::SimulatedWirelessSensor::Command;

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
    BLEInterface& made = Connected(1025);
    made.OnSensorID(1, 40);
    made.PollForConnections();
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
    for (const auto& [edge, flags] : {std::pair{1, 0x90}, std::pair{2, 0x30}, std::pair{3, 0x10}}) {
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

TEST_F(BLEInterfaceTriggerTest, TheBusAdaptersBurstDecodesNoMoreThanTheBytesThatCame)
{
    BLEInterface& made = ConnectedAdapter();
    QuarvoSensor* fast = TriggerOn(made.GetChannel(0)->GetSensor(), 2);
    ASSERT_NE(fast, nullptr);
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(*fast->FindMeasurementById(0));
    ASSERT_TRUE(made.PrepareSampling());
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    // Both pass-through reads get this answer: the length word claims
    // 0xFFFF bytes, the trigger fell on sample 40.
    sensor.SetReply(SensorCommand::XferQdrSpiData, {0, Bytes({0, 0, 0xFF, 0xFF, 0, 0, 40, 0, 0, 0, 0, 0})});
    sensor.WaitUntilIdle();
    NewCommands();
    sensor.StreamSamples(0, Bytes({0x00, 0x01, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00}), 8);
    sensor.WaitUntilIdle();
    made.PollForData();
    EXPECT_EQ(recorder.values.size(), 3u);
    EXPECT_TRUE(manager.trigger.triggered);
    EXPECT_DOUBLE_EQ(manager.trigger.triggerTime, 0.001 * (40 - 20));
    EXPECT_TRUE(fast->IsFrameDone());
    EXPECT_EQ(WithCode(NewCommands(), SensorCommand::StopSampling).size(), 1u);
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
