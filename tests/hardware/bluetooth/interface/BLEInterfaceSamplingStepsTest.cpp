// What a wireless device is told while sampling is prepared and stopped:
// gains, a state sensor paced by the digital adapter, the counter and its
// companion, zeros, the devices that watch a measurement against limits,
// and what a stop switches off. Checked at the simulated sensor.
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/sensors/EmptyDigitalHub.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <functional>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;
using Command = Sim::SimulatedWirelessSensor::Command;

// Sensor 243 is the two-input voltage sensor (sensor group 3); 1129 the
// state sensor and 1130 the digital adapter's sensor that paces it; 2079
// the counter and 2086 its companion; 45 watches measurement 10 against
// the limits of its measurements 5 to 7 (8 has none). 1059 and 1060 watch
// limits, 1070 has two free channels.
QString SamplingStepsDatasheets()
{
    QString text = WirelessDatasheets();
    text.replace(QStringLiteral("</Sensors>"), QStringLiteral(R"(
    <Sensor ID="243" Tag="TwoInputVoltage" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="1129" Tag="PacedState" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="1130" Tag="Pacing" NumInputs="1" ZeroOnStart="1">
      <Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="2079" Tag="PairedCounter" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="2086" Tag="Companion" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="45" Tag="Limits" NumInputs="1" DefaultRate="1000Hz" MaxRate="10000Hz" SupportsTrigger="1"
            MaxBurstSamples="500">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="10" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="5" Type="Constant" Value="1.5"/>
      <Measurement ID="6" Type="Constant" Value="2.25"/>
      <Measurement ID="7" Type="Constant" Value="-3.1"/>
    </Sensor>
  </Sensors>)"));
    text.replace(QStringLiteral("</Interfaces>"), QStringLiteral(R"(
    <Interface ID="1059" NameTag="LimitWatcher">
      <Channel ID="0" Type="Quadrin" SensorID="45"/>
      <Channel ID="1" Type="Quadrin"/>
    </Interface>
    <Interface ID="1060" NameTag="OtherLimitWatcher">
      <Channel ID="0" Type="Quadrin" SensorID="45"/>
      <Channel ID="1" Type="Quadrin"/>
    </Interface>
    <Interface ID="1070" NameTag="FreeChannels">
      <Channel ID="0" Type="Quadrin"/>
      <Channel ID="1" Type="Quadrin"/>
    </Interface>
  </Interfaces>)"));
    text.replace(QStringLiteral("</SensorGroups>"),
                 QStringLiteral(R"(<Group ID="3" SensorIDs="243"/></SensorGroups>)"));
    return text;
}

// The commands of the codes, in order.
std::vector<Command> OfCodes(const std::vector<Command>& commands, const std::vector<int>& codes)
{
    std::vector<Command> found;
    for (const Command& command : commands)
        if (std::find(codes.begin(), codes.end(), command.code) != codes.end())
            found.push_back(command);
    return found;
}

void ExpectSameCommands(const std::vector<Command>& heard, const std::vector<Command>& expected)
{
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(heard[i].service, expected[i].service) << i;
        EXPECT_EQ(heard[i].code, expected[i].code) << i;
        EXPECT_EQ(heard[i].payload, expected[i].payload) << i;
    }
}

// A digital adapter whose sensor on any input of the state sensor is the
// one it holds on its first channel; it records the zeros it is told of.
class PacingHub final : public HardwareTestSupport::EmptyDigitalHub {
public:
    using EmptyDigitalHub::EmptyDigitalHub;
    QuarvoSensor* GetSensorOnInput(const QuarvoSensor* sensor, int input) const override
    {
        return sensor && sensor->GetId() == 1129 && input == 0 && GetChannel(0) ? GetChannel(0)->GetSensor() : nullptr;
    }
    bool SetSampleMode(const Drosk::ISensor*, bool unzero) override
    {
        zeros.push_back(unzero);
        return true;
    }
    std::vector<bool> zeros;
};

class BLEInterfaceSamplingStepsTest : public WirelessInterfaceRig {
protected:
    BLEInterfaceSamplingStepsTest() : WirelessInterfaceRig(SamplingStepsDatasheets())
    {
        static_cast<InterfaceTestSupport::FakeDigitalAdapter*>(manager.GetDigitalAdapter(true))->hub = &hub;
        hub.LoadInterfaceDatasheet(1);
    }
    ~BLEInterfaceSamplingStepsTest() override
    {
        wireless.reset();
        manager.interfaces.clear();
    }
    // The device reports the sensor on the channel.
    QuarvoSensor* Place(BLEInterface& made, int channel, int sensorId)
    {
        made.OnSensorID(channel, sensorId);
        made.PollForConnections();
        NewCommands();
        return made.GetChannel(channel)->GetSensor();
    }

    PacingHub hub{InterfaceEnvironment{&manager, &database}};
};

// One preparation: the device type, the sensors the device reports on its
// channels (0 leaves a channel as it is), what the test sets before, and the
// commands of the codes looked at, in order.
struct PrepareCase {
    const char* name;
    int type;
    std::vector<int> sensorIds;
    std::function<void(BLEInterface&, PacingHub&)> arrange;
    std::vector<int> codes;
    std::vector<Command> expected;
};

class BLEInterfacePrepareTest : public BLEInterfaceSamplingStepsTest,
                                public ::testing::WithParamInterface<PrepareCase> {};

TEST_P(BLEInterfacePrepareTest, TheDeviceHearsEachSensorsSetUp)
{
    const PrepareCase& c = GetParam();
    BLEInterface& made = Connected(c.type);
    for (int channel = 0; channel < int(c.sensorIds.size()); ++channel) {
        if (c.sensorIds[size_t(channel)] != 0) {
            ASSERT_NE(Place(made, channel, c.sensorIds[size_t(channel)]), nullptr) << channel;
        }
    }
    c.arrange(made, hub);
    NewCommands();
    ASSERT_TRUE(made.PrepareSampling());
    ExpectSameCommands(OfCodes(NewCommands(), c.codes), c.expected);
}

void Nothing(BLEInterface&, PacingHub&) {}

// Channel 0's sensor at 0.2 s, channel 1's at 0.5 s.
void TwoPeriods(BLEInterface& made, PacingHub&)
{
    made.GetChannel(0)->GetSensor()->ResetRatesTo(0.2);
    made.GetChannel(1)->GetSensor()->ResetRatesTo(0.5);
}

QuarvoSensor& SensorOf(BLEInterface& made, int channel)
{
    return *made.GetChannel(channel)->GetSensor();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BLEInterfacePrepareTest,
    ::testing::Values(
        // The generic bus sensor (sensor group 6) takes its gain code.
        PrepareCase{"GenericSensorGain", 1025, {}, [](BLEInterface& made, PacingHub&) { SensorOf(made, 0).SetGain(2); },
                    {SensorCommand::XferQdrSpiData}, {{1, SensorCommand::XferQdrSpiData, Bytes({0, 9, 2})}}},
        // The two-input voltage sensor takes a code for each input.
        PrepareCase{"TwoInputGains", 1025, {0, 243},
                    [](BLEInterface& made, PacingHub&) {
                        SensorOf(made, 1).SetGain(1);
                        SensorOf(made, 1).SetGain2(2);
                    },
                    {SensorCommand::XferQdrSpiData},
                    {{1, SensorCommand::XferQdrSpiData, Bytes({0, 9, 0})},
                     {2, SensorCommand::XferQdrSpiData, Bytes({0, 9, 1, 0})},
                     {2, SensorCommand::XferQdrSpiData, Bytes({0, 9, 2, 1})}}},
        // The state sensor samples at its pacing sensor's period, and the
        // pacing sensor, which zeroes on start, is zeroed.
        PrepareCase{"PacedStateSensor", 1070, {0, 1129},
                    [](BLEInterface&, PacingHub& hub) {
                        QuarvoSensor* pacing = hub.AddSensorToChannel(hub.GetChannel(0), 1130, false);
                        ASSERT_NE(pacing, nullptr);
                        pacing->ResetRatesTo(0.05);
                    },
                    {SensorCommand::SetSamplePeriod},
                    {{1, SensorCommand::SetSamplePeriod, Bytes({0, 0, 0, 0, 2, 0})},
                     {2, SensorCommand::SetSamplePeriod, Bytes({0x50, 0xC3, 0, 0, 2, 0})}}},
        // The companion samples at the counter's period.
        PrepareCase{"CounterAndCompanion", 1070, {2079, 2086}, TwoPeriods, {SensorCommand::SetSamplePeriod},
                    {{1, SensorCommand::SetSamplePeriod, Bytes({0x40, 0x0D, 0x03, 0, 2, 0})},
                     {2, SensorCommand::SetSamplePeriod, Bytes({0x40, 0x0D, 0x03, 0, 2, 0})}}},
        // Without the counter the companion keeps its own period.
        PrepareCase{"CompanionWithoutCounter", 1070, {30, 2086}, TwoPeriods, {SensorCommand::SetSamplePeriod},
                    {{1, SensorCommand::SetSamplePeriod, Bytes({0x40, 0x0D, 0x03, 0, 4, 0})},
                     {2, SensorCommand::SetSamplePeriod, Bytes({0x20, 0xA1, 0x07, 0, 2, 0})}}},
        // A sensor that zeroes on start tells the device the zero begins.
        PrepareCase{"ZeroOnStart", 1025, {0, 41}, Nothing, {SensorCommand::SetZeroFlag},
                    {{0, SensorCommand::SetZeroFlag, Bytes({1, 0})}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BLEInterfaceSamplingStepsTest, ThePacingSensorIsZeroedWhenItZeroesOnStart)
{
    BLEInterface& made = Connected(1070);
    ASSERT_NE(Place(made, 1, 1129), nullptr);
    QuarvoSensor* pacing = hub.AddSensorToChannel(hub.GetChannel(0), 1130, false);
    ASSERT_NE(pacing, nullptr);
    ASSERT_TRUE(made.PrepareSampling());
    EXPECT_EQ(hub.zeros, std::vector<bool>{false});
    pacing->SetZeroOnStart(false);
    ASSERT_TRUE(made.PrepareSampling());
    EXPECT_EQ(hub.zeros, std::vector<bool>{false});
}

TEST_F(BLEInterfaceSamplingStepsTest, ASensorLeftOutOfTheRunNoLongerCountsAsDelivering)
{
    BLEInterface& made = Connected(1025);
    QuarvoSensor& counter = SensorOf(made, 0);
    QuarvoMeasurement& counted = *counter.FindMeasurementById(0);
    const MacroSamplePair pair{0.0, 1.0};
    counted.DeliverSamples(&pair, 1);
    ASSERT_TRUE(counted.HasDeliveredData());
    counter.SetTurnedOn(false);
    ASSERT_TRUE(made.PrepareSampling());
    EXPECT_FALSE(counted.HasDeliveredData());
}

// The sensor's zero and its clearing reach the device as command 89 for the
// sensor's channel; without a device nothing goes out.
TEST_F(BLEInterfaceSamplingStepsTest, ZeroingTellsTheDeviceThroughCommand89)
{
    BLEInterface& unconnected = Make(1025);
    QuarvoSensor* held = unconnected.AddSensorToChannel(unconnected.GetChannel(1), 40, false);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(unconnected.SetSampleMode(held, false));
    manager.interfaces.clear();
    BLEInterface& made = Connected(1025);
    QuarvoSensor& counter = SensorOf(made, 0);
    ASSERT_TRUE(counter.Zero());
    ASSERT_TRUE(counter.ClearZero());
    const std::vector<Command> flags = WithCode(NewCommands(), SensorCommand::SetZeroFlag);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0].payload, Bytes({0, 0}));
    EXPECT_EQ(flags[1].payload, Bytes({0, 1}));
    EXPECT_FALSE(made.SetSampleMode(nullptr, false));
    EXPECT_TRUE(made.SetSampleMode(&counter, true));
}

// Settled and fast from the period asked for.
TEST_F(BLEInterfaceSamplingStepsTest, ASensorIsSettledBelowATenthOfASecondAndFastUpToTenMilliseconds)
{
    BLEInterface& made = Make(1025);
    QuarvoSensor* fast = made.AddSensorToChannel(made.GetChannel(1), 40, false);
    ASSERT_NE(fast, nullptr);
    struct Case {
        double period;
        bool settled;
        bool quick;
    };
    for (const Case& c : {Case{0.005, true, true}, Case{0.01, true, true}, Case{0.05, true, false},
                          Case{0.1, false, false}, Case{2.0, false, false}}) {
        ASSERT_EQ(fast->SetSampleRate(c.period), 0);
        bool quick = !c.quick;
        EXPECT_EQ(made.IsSensorSettled(fast->GetMeasurementAt(0), &quick), c.settled) << c.period;
        EXPECT_EQ(quick, c.quick) << c.period;
        EXPECT_EQ(made.IsSensorSettled(fast->GetMeasurementAt(0), nullptr), c.settled) << c.period;
    }
    EXPECT_FALSE(made.IsSensorSettled(nullptr, nullptr));
}

TEST_F(BLEInterfaceSamplingStepsTest, AGainNeedsADeviceAndASensorOnAChannel)
{
    BLEInterface& made = Make(1025);
    QuarvoSensor stranger(30);
    EXPECT_FALSE(made.SetSensorGain(&stranger, 1, 0));
    Connected(1025);
    EXPECT_FALSE(wireless->SetSensorGain(&stranger, 1, 0));
    EXPECT_TRUE(wireless->SetSensorGain(&SensorOf(*wireless, 0), 1, 0));
    const std::vector<Command> spi = WithCode(NewCommands(), SensorCommand::XferQdrSpiData);
    ASSERT_EQ(spi.size(), 1u);
    EXPECT_EQ(spi[0].payload, Bytes({0, 9, 1}));
    QuarvoSensor* plain = Place(*wireless, 1, 40);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(wireless->SetSensorGain(plain, 1, 0)) << "a sensor without a gain command needs nothing";
    EXPECT_TRUE(NewCommands().empty());
}

// A trigger set-up: the device type, the sensor on channel 1 (0 none), the
// trigger measurement's sensor channel and id, and what the device hears.
struct TriggerCase {
    const char* name;
    int type;
    int secondSensorId;
    int triggerChannel;
    int triggerMeasurementId;
    std::vector<Command> expected;
    // The channel-1 sensor's burst counts as ended once armed.
    bool secondBurstEnded;
};

class BLEInterfaceTriggerCasesTest : public BLEInterfaceSamplingStepsTest,
                                     public ::testing::WithParamInterface<TriggerCase> {};

// Level 2.5 on a rising edge; 10 ms before and 20 ms after at 1 ms.
TEST_P(BLEInterfaceTriggerCasesTest, TheDeviceHearsTheTriggerItWatches)
{
    const TriggerCase& c = GetParam();
    BLEInterface& made = Connected(c.type);
    if (c.secondSensorId != 0) {
        ASSERT_NE(Place(made, 1, c.secondSensorId), nullptr);
    }
    QuarvoSensor& watched = SensorOf(made, c.triggerChannel);
    ASSERT_EQ(watched.SetSampleRate(0.001), 0);
    manager.trigger.triggerMeasurement = watched.FindMeasurementById(c.triggerMeasurementId);
    ASSERT_NE(manager.trigger.triggerMeasurement, nullptr);
    manager.trigger.frameMode = 2;
    manager.trigger.triggerLevel = 2.5;
    manager.trigger.bufferTime1 = 0.01;
    manager.trigger.bufferTime2 = 0.02;
    NewCommands();
    ASSERT_TRUE(made.PrepareSampling());
    const std::vector<int> triggerCodes = {SensorCommand::CustomCmd, SensorCommand::SetTriggerMode,
                                           SensorCommand::GetFirmwareVersion};
    ExpectSameCommands(OfCodes(NewCommands(), triggerCodes), c.expected);
    EXPECT_TRUE(manager.trigger.hardwareTriggerArmed);
    if (c.secondSensorId != 0) {
        EXPECT_EQ(SensorOf(made, 1).IsFrameDone(), c.secondBurstEnded);
    }
}

// The limits 1.5, 2.25 and -3.1 in tenths, the fourth absent; the level
// 2.5 as 10 x 2.5 + 12000 = 12025 (0x2EF9) after the mode's two bytes,
// watched as index 5.
const std::vector<Command> LimitTrigger = {
    {0, SensorCommand::CustomCmd, Bytes({2, 15, 0, 22, 0, 0xE1, 0xFF, 0, 0})},
    {1, SensorCommand::SetTriggerMode, Bytes({2, 0, 0xF9, 0x2E, 10, 0, 20, 0, 5})},
    {0, SensorCommand::GetFirmwareVersion, {}},
};
// The plain form: the level as its raw value, the measurement's index.
std::vector<Command> PlainTrigger(int service, int index)
{
    return {{service, SensorCommand::SetTriggerMode, Bytes({2, 0, 2, 0, 10, 0, 20, 0, index})},
            {0, SensorCommand::GetFirmwareVersion, {}}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BLEInterfaceTriggerCasesTest,
    ::testing::Values(TriggerCase{"LimitWatcher", 1059, 0, 0, 10, LimitTrigger, false},
                      TriggerCase{"OtherLimitWatcher", 1060, 0, 0, 10, LimitTrigger, false},
                      TriggerCase{"LimitWatcherOnAnotherMeasurement", 1059, 0, 0, 0, PlainTrigger(1, 0), false},
                      TriggerCase{"MeasurementTenElsewhere", 1025, 45, 1, 10, PlainTrigger(2, 1), false},
                      TriggerCase{"SecondChannelBurstEnds", 1073, 40, 1, 0, PlainTrigger(2, 0), true},
                      TriggerCase{"SecondChannelBurstStays", 1025, 40, 1, 0, PlainTrigger(2, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop switches the outputs that follow sampling off again and lets the
// next run report its sensors' errors.
TEST_F(BLEInterfaceSamplingStepsTest, StoppingSwitchesTheSamplingOutputOffAndClearsTheErrorMarks)
{
    BLEInterface& made = Connected(1073);
    QuarvoOutput* output = made.GetChannel(2)->GetOutput();
    ASSERT_NE(output, nullptr);
    output->SetOutputMode(2);
    QuarvoSensor& counter = SensorOf(made, 0);
    ASSERT_TRUE(made.PrepareSampling());
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    EXPECT_TRUE(output->IsEnabled());
    made.OnOverload();
    made.PollForData();
    ASSERT_TRUE(counter.IsErrorReported());
    NewCommands();
    ASSERT_TRUE(made.StopSampling());
    const std::vector<Command> custom = WithCode(NewCommands(), SensorCommand::CustomCmd);
    ASSERT_FALSE(custom.empty());
    EXPECT_EQ(custom.back().payload, Bytes({4, 0})) << "the wave byte off";
    EXPECT_FALSE(output->IsEnabled());
    EXPECT_FALSE(counter.IsErrorReported());
}

// With the sample trace on each poll logs the bytes it decodes.
TEST_F(BLEInterfaceSamplingStepsTest, TheSampleTraceShowsTheBytesEachPollDecodes)
{
    TestSupport::LogCapture log;
    BLEInterface& made = Connected(1025);
    ASSERT_TRUE(made.PrepareSampling());
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    for (bool traced : {false, true}) {
        BLEInterface::SetSampleTrace(traced);
        sensor.StreamSamples(0, Bytes({0x10, 0, 0x11, 0}), 4);
        sensor.WaitUntilIdle();
        made.PollForData();
        BLEInterface::SetSampleTrace(false);
    }
    EXPECT_EQ(log.Count(QStringLiteral("PollForData: Process 4 bytes:")), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("0000: 10 00 11 00 ")));
}

// A reading taken outside sampling gives its value but is no sample of a
// run.
TEST_F(BLEInterfaceSamplingStepsTest, AReadingNowIsNotDeliveredAsASample)
{
    BLEInterface& made = Connected(1025);
    QuarvoSensor& counter = SensorOf(made, 0);
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(*counter.FindMeasurementById(0));
    EXPECT_GT(made.ReadSingleValue(counter.FindMeasurementById(0)).value, 0.0);
    EXPECT_TRUE(recorder.values.empty());
}

}  // namespace
}  // namespace WirelessInterfaceTest
