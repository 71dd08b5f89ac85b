/*
 * Drives a BLEInterface against a simulated device and checks the commands it sends and the values
 * it delivers while sampling. A test makes or connects an interface, lets PollForConnections put
 * reported sensors on their channels, then runs PrepareSampling, StartSampling and PollForData in
 * that order. The rig holds the shared state: sensor plays the device, link can refuse writes, and
 * wireless and manager keep the interface. NewCommands hands over what was sent since its last
 * call, so tests call it once just to drop set-up traffic and again to look at the step under
 * test. In the commands, channel n appears as service n + 1.
 */
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/sensors/EmptyDigitalHub.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <QtCore/QtEndian>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;
using Command = Sim::SimulatedWirelessSensor::Command;

// Reads the period in microseconds from the first four payload bytes, low byte first: 50 C3 00 00
// gives 50'000. A payload under four bytes gives 0, the same answer as a channel switched off, so
// the tests also check how many commands came.
quint32 PeriodOf(const Command& command)
{
    return command.payload.size() >= 4 ? qFromLittleEndian<quint32>(command.payload.data()) : 0;
}

class BLEInterfaceSamplingTest : public WirelessInterfaceRig {
protected:
    // A connected 1025 whose channel 1 carries a sensor of the id.
    QuarvoSensor* SecondSensor(BLEInterface& made, int sensorId)
    {
        // Reporting the id comes first and the poll after it, since the sensor is looked up on the
        // channel only once the poll has run. The commands both steps caused are then dropped, so
        // callers count only their own.
        made.OnSensorID(1, sensorId);
        made.PollForConnections();
        NewCommands();
        return made.GetChannel(1)->GetSensor();
    }
};

TEST_F(BLEInterfaceSamplingTest, PreparingSetsEachActiveSensorsPeriodAndSwitchesTheIdleChannelsOff)
{
    BLEInterface& made = Connected(1025);
    QuarvoSensor* counter = made.GetChannel(0)->GetSensor();
    ASSERT_NE(counter, nullptr);
    // 0.05 s is 50'000 microseconds, the period expected below. The rate has to be set before
    // PrepareSampling, which sends it.
    ASSERT_EQ(counter->SetSampleRate(0.05), 0);
    ASSERT_TRUE(made.PrepareSampling());
    // Channel 1, of kind 3 and without a sensor, is switched off as well.
    const std::vector<Command> periods = WithCode(NewCommands(), SensorCommand::SetSamplePeriod);
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].service, 1);
    EXPECT_EQ(PeriodOf(periods[0]), 50'000u);
    // The byte right after the four period bytes carries the size of one sample.
    EXPECT_EQ(periods[0].payload[4], counter->GetSampleSize());
    EXPECT_EQ(periods[1].service, 2);
    EXPECT_EQ(PeriodOf(periods[1]), 0u);

    // With its sensor turned off, channel 0 still gets a period command, now with period 0. The
    // count therefore stays at two, one for each channel.
    counter->SetTurnedOn(false);
    ASSERT_TRUE(made.PrepareSampling());
    const std::vector<Command> off = WithCode(NewCommands(), SensorCommand::SetSamplePeriod);
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(PeriodOf(off[0]), 0u);
}

// 120 s would be 120'000'000 microseconds, which a 32-bit field can hold, so the 10'000'000
// expected here is a limit on the period and not an overflow.
TEST_F(BLEInterfaceSamplingTest, ASlowPeriodBeyondAnHourOfSlowestPeriodIsSampledEveryTenSeconds)
{
    BLEInterface& made = Connected(1025);
    QuarvoSensor* fast = SecondSensor(made, 40);
    ASSERT_NE(fast, nullptr);
    // Channel 0's own sensor is turned off so that the slow one is the only active sensor. Its
    // channel still gets a command, which is why the slow sensor's is at index 1.
    made.GetChannel(0)->GetSensor()->SetTurnedOn(false);
    ASSERT_EQ(fast->SetSampleRate(120.0), 0);
    ASSERT_TRUE(made.PrepareSampling());
    const std::vector<Command> periods = WithCode(NewCommands(), SensorCommand::SetSamplePeriod);
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[1].service, 2);
    EXPECT_EQ(PeriodOf(periods[1]), 10'000'000u);
}

TEST_F(BLEInterfaceSamplingTest, AFailedPeriodCommandFailsThePreparation)
{
    BLEInterface& made = Connected(1025);
    // Writes are refused only after the connection stands, so the failure falls in PrepareSampling
    // and not in connecting.
    link.refuseWrites = true;
    EXPECT_FALSE(made.PrepareSampling());
}

// No SyncTime has run here, so there is no offset to turn the requested 100 into device time. The
// command carries 0xFFFE instead, sent low byte first as FE FF, and the 100 does not appear in it.
TEST_F(BLEInterfaceSamplingTest, WithoutASyncOffsetSamplingStartsAtOnce)
{
    BLEInterface& made = Connected(1025);
    ASSERT_TRUE(made.PrepareSampling());
    NewCommands();
    ASSERT_TRUE(made.StartSampling(100));
    const std::vector<Command> starts = WithCode(NewCommands(), SensorCommand::StartSampling);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].payload, Bytes({0xFE, 0xFF}));
}

TEST_F(BLEInterfaceSamplingTest, TheStartTimeIsOffsetByTheSyncOffsetModulo2048)
{
    // The answers are all the same, so the resulting offset does not depend on how many of them
    // the synchronisation uses.
    sensor.SetSyncOffsets(std::vector<int>(200, 30));
    BLEInterface& made = Connected(1025);
    ASSERT_TRUE(made.SyncTime());
    sensor.WaitUntilIdle();
    // The offset must be known before sampling starts, otherwise the command would carry the
    // immediate start of the test above. It is read back from the driver, so the test does not
    // assume how the driver derives it from the answers.
    ASSERT_GE(made.GetBLEDriver()->GetTimeOffset(), 0);
    const int offset = made.GetBLEDriver()->GetTimeOffset();
    ASSERT_TRUE(made.PrepareSampling());
    NewCommands();
    ASSERT_TRUE(made.StartSampling(2040));
    const std::vector<Command> starts = WithCode(NewCommands(), SensorCommand::StartSampling);
    ASSERT_EQ(starts.size(), 1u);
    // The sum wraps at 2048: with an offset of 30, 2040 + 30 = 2070 is sent as 22. The start time
    // of 2040 lies close to the end of the range so that a small offset already wraps.
    EXPECT_EQ(qFromLittleEndian<quint16>(starts[0].payload.data()), quint16((2040 + offset) % 2048));
    EXPECT_FALSE(made.IsTimeSyncBusy());
}

TEST_F(BLEInterfaceSamplingTest, NoActiveSensorSendsNothingAndAnswersTrue)
{
    BLEInterface& made = Connected(1025);
    made.GetChannel(0)->GetSensor()->SetTurnedOn(false);
    ASSERT_TRUE(made.PrepareSampling());
    // PrepareSampling sends period commands even for channels that are off. They are dropped here
    // so that only StartSampling's traffic is looked at.
    NewCommands();
    // Having nothing to start counts as success, so a caller must not read true as proof that the
    // device is sampling.
    EXPECT_TRUE(made.StartSampling(0xFFFE));
    EXPECT_TRUE(WithCode(NewCommands(), SensorCommand::StartSampling).empty());
}

TEST_F(BLEInterfaceSamplingTest, TheDataPollDeliversStreamedSamplesIntoTheSensorsMeasurement)
{
    BLEInterface& made = Connected(1025);
    QuarvoSensor* counter = made.GetChannel(0)->GetSensor();
    VirtualInterfaceTestSupport::DeliveryRecorder recorder;
    recorder.Follow(*counter->FindMeasurementById(0));
    ASSERT_TRUE(made.PrepareSampling());
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    sensor.WaitUntilIdle();
    // The sample size decides how the stream is cut: twelve bytes at four a sample make the three
    // values expected below. Another size would change that count.
    ASSERT_EQ(counter->GetSampleSize(), 4);
    sensor.StreamSamples(0, Bytes({0x10, 0, 0x11, 0, 0x20, 0, 0x21, 0, 0x30, 0, 0x31, 0}), 4);
    sensor.WaitUntilIdle();
    made.PollForData();
    ASSERT_EQ(recorder.values.size(), 3u);
    // The raw words rise from sample to sample, so rising values show that the samples were
    // delivered in the order they were sent.
    EXPECT_LT(recorder.values[0], recorder.values[1]);
    EXPECT_LT(recorder.values[1], recorder.values[2]);
    // A second poll with nothing new adds no values: each sample is taken from the driver once.
    made.PollForData();
    EXPECT_EQ(recorder.values.size(), 3u);
    EXPECT_TRUE(made.StopSampling());
    EXPECT_EQ(WithCode(NewCommands(), SensorCommand::StopSampling).size(), 1u);
}

// Periods a device accepts.
struct LimitCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must be
    // unique within the table.
    const char* name;
    int type;
    // In seconds, as is the expected value.
    double period;
    // Selects the rule: the same device type limits a triggered period differently from a plain
    // one.
    bool triggered;
    double expected;
};

class BLEInterfaceLimitTest : public WirelessInterfaceRig, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(BLEInterfaceLimitTest, TheNearestAcceptedPeriod)
{
    const LimitCase& tested = GetParam();
    // Make is enough, without a connection: the limit follows from the device type, the sensor and
    // the arguments.
    BLEInterface& made = Make(tested.type);
    QuarvoSensor* fast = made.AddSensorToChannel(made.GetChannel(0), 40, false);
    ASSERT_NE(fast, nullptr);
    // The tolerance is far below the smallest step in the table, one microsecond, so a
    // neighbouring accepted period cannot pass.
    EXPECT_NEAR(made.LimitSampleRate(fast, tested.period, tested.triggered), tested.expected, 1e-12);
}

// Triggered on a 1025, 33 microseconds becomes 40, and values outside are pulled to 4 microseconds
// or 0.1 s. Triggered on a 1051, whole microseconds count from 10 up, so 12.4 gives 12.
// Untriggered, a 1024 cuts to whole milliseconds: 2.7 ms gives 2 ms and not 3, 0.4 ms is raised to
// 1 ms, and 0 stays 0. An untriggered 1025 works in steps of 50 microseconds: 120 gives 100, and
// 10 is raised to 50.
INSTANTIATE_TEST_SUITE_P(
    Table, BLEInterfaceLimitTest,
    ::testing::Values(LimitCase{"TriggeredBelowFourMicroseconds", 1025, 3e-6, true, 4e-6},
                      LimitCase{"TriggeredAboveTheTable", 1025, 0.15, true, 0.1},
                      LimitCase{"TriggeredBetweenEntries", 1025, 3.3e-5, true, 4e-5},
                      LimitCase{"MicrosecondTypeRounds", 1051, 12.4e-6, true, 12e-6},
                      LimitCase{"MicrosecondTypeFloor", 1051, 3e-6, true, 10e-6},
                      LimitCase{"AdapterRoundsDownToMilliseconds", 1024, 0.0027, false, 0.002},
                      LimitCase{"AdapterFloor", 1024, 0.0004, false, 0.001},
                      LimitCase{"AdapterZeroStays", 1024, 0.0, false, 0.0},
                      LimitCase{"OthersInFiftyMicrosecondSteps", 1025, 0.00012, false, 0.0001},
                      LimitCase{"OthersFloor", 1025, 0.00001, false, 0.00005}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BLEInterfaceSamplingTest, ASensorOfAnotherInterfaceIsNotLimitedHere)
{
    BLEInterface& made = Make(1025);
    // Built by hand and never put on a channel, so the interface does not find it among its own
    // sensors. The period of 0.01 s is itself a multiple of 50 microseconds, so the 0.0 cannot
    // come from rounding.
    QuarvoSensor stranger(40);
    EXPECT_EQ(made.LimitSampleRate(&stranger, 0.01, false), 0.0);
}

TEST_F(BLEInterfaceSamplingTest, RangesAndProbeStatesNeedADriverAndARangedSensor)
{
    BLEInterface& made = Make(1025);
    // Not connected yet, so there is no driver to ask: setting a range fails and the range index
    // is -1.
    EXPECT_FALSE(made.SetChannelRange(0, 0, 1));
    EXPECT_EQ(made.GetRangeIndex(0, 0), -1);
    // From here the test goes through wireless, so it does not rely on the earlier reference still
    // naming the current interface. With a driver present, the refusals below have to come from
    // the sensor or the index.
    Connected(1025);
    EXPECT_FALSE(wireless->SetChannelRange(0, 0, -1));
    EXPECT_FALSE(wireless->SetChannelRange(0, 0, 1));
    EXPECT_EQ(wireless->GetProbeState(wireless->GetChannel(0)->GetSensor()), -1);
    EXPECT_EQ(wireless->GetProbeState(nullptr), -1);
}

}  // namespace
}  // namespace WirelessInterfaceTest

namespace WirelessInterfaceTest {
namespace {

TEST_F(BLEInterfaceSamplingTest, AReadingNowAsksOneSampleAndDecodesIt)
{
    BLEInterface& made = Make(1025);
    // A null measurement is answered with the value 0.0, even before any connection.
    EXPECT_EQ(made.ReadSingleValue(nullptr).value, 0.0);
    Connected(1025);
    QuarvoSensor* counter = wireless->GetChannel(0)->GetSensor();
    ASSERT_NE(counter, nullptr);
    NewCommands();
    const MacroSamplePair reading = wireless->ReadSingleValue(counter->FindMeasurementById(0));
    const std::vector<Command> reads = WithCode(NewCommands(), SensorCommand::ReadOneSample);
    // A single reading costs one command, sent to the service of the measurement's own channel:
    // channel 0 is service 1.
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].service, 1);
    // The simulated sensor answers 1, 2, 3, 4: a non-zero raw word, decoded.
    EXPECT_GT(reading.value, 0.0);
    // A read that cannot be sent also gives 0.0, so the value alone does not tell a failed read
    // from a true zero.
    link.refuseWrites = true;
    EXPECT_EQ(wireless->ReadSingleValue(counter->FindMeasurementById(0)).value, 0.0);
}

TEST_F(BLEInterfaceSamplingTest, OnlyTheThreeChannelDevicesOwnSensorsShareTheirRate)
{
    BLEInterface& made = Make(1057);
    QuarvoSensor* first = made.AddSensorToChannel(made.GetChannel(0), 30, false);
    ASSERT_NE(first, nullptr);
    // The answer for a sensor without linked partners is an empty list, and a null sensor below
    // gets the same, so callers can loop over the result without a check.
    EXPECT_TRUE(made.GetRateLinkedSensors(first).empty());
    BLEInterface& other = Make(1025);
    EXPECT_TRUE(other.GetRateLinkedSensors(nullptr).empty());
}

}  // namespace
}  // namespace WirelessInterfaceTest

namespace WirelessInterfaceTest {
namespace {

TEST_F(BLEInterfaceSamplingTest, ABusSensorWithTheRateCommandIsZeroedAndToldItsRate)
{
    // The ids have to be set before connecting, because here the device itself reports its sensor
    // and OnSensorID is not called.
    sensor.SetSensorIds({41});
    BLEInterface& made = Make(1024);
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    made.PollForConnections();
    ASSERT_NE(made.GetChannel(0)->GetSensor(), nullptr);
    NewCommands();
    ASSERT_TRUE(made.PrepareSampling());
    // Kept in a variable because two filters look at the same commands, and a second NewCommands
    // would no longer return them.
    const std::vector<Command> commands = NewCommands();
    const std::vector<Command> spi = WithCode(commands, SensorCommand::XferQdrSpiData);
    ASSERT_GE(spi.size(), 2u);
    // The two transfers differ only in their third byte, 5 and then 100. Checking them by index
    // pins their order as well as their content.
    EXPECT_EQ(spi[0].payload, Bytes({0, 0x41, 5, 0, 0, 0}));
    EXPECT_EQ(spi[1].payload, Bytes({0, 0x41, 100, 0, 0, 0}));
    EXPECT_EQ(WithCode(commands, SensorCommand::SetSampleSize).size(), 1u);
    link.refuseWrites = true;
    EXPECT_FALSE(made.PrepareSampling());
}

// Sensor 42 zeroes by reading and at the start; 43 only zeroes by reading;
// 2055 tells its state through the device register.
QString ZeroedByReadingDatasheets()
{
    QString text = WirelessDatasheets();
    // The closing tag is replaced by the new sensors followed by the tag again, which appends them
    // to the list. QString::replace changes each occurrence, so the base text must hold that tag
    // only once. The Size of command 64 is the length of the state answer: 2 bytes for sensor 1129
    // and 3 for sensor 44.
    text.replace(QStringLiteral("</Sensors>"),
                 QStringLiteral(R"(<Sensor ID="2055" Tag="RegisterState" NumInputs="1">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
                   <Sensor ID="1129" Tag="StateBits" NumInputs="1">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/><SupportedCmd ID="64" Size="2"/></Sensor>
                   <Sensor ID="44" Tag="StateWord" NumInputs="1">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/><SupportedCmd ID="64" Size="3"/></Sensor>
                   <Sensor ID="42" Tag="ReadZeroedAtStart" NumInputs="1" ZeroOnRead="1" ZeroOnStart="1">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
                   <Sensor ID="43" Tag="ReadZeroed" NumInputs="1" ZeroOnRead="1">
                     <Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor></Sensors>)"));
    return text;
}

struct DiscardedReadingCase {
    const char* name;
    int type;
    int sensorId;
    // The reading asked once the channel's period is set, or none.
    int readingCode;
};

class BLEInterfaceDiscardedReadingTest : public WirelessInterfaceRig,
                                         public ::testing::WithParamInterface<DiscardedReadingCase> {
protected:
    // The datasheets go in through the base constructor, so they are in place before a test body
    // makes its interface.
    BLEInterfaceDiscardedReadingTest() : WirelessInterfaceRig(ZeroedByReadingDatasheets()) {}
};

// A sensor zeroed at the start by reading gives its first reading of the
// run for nothing: it is read once after its period is set.
TEST_P(BLEInterfaceDiscardedReadingTest, TheFirstReadingOfASensorZeroedByReadingAtTheStartIsDropped)
{
    const DiscardedReadingCase& c = GetParam();
    // The bus adapter carries the sensor on channel 0. On the other device channel 0 already has a
    // sensor of its own, so the one under test goes on channel 1 and is reported by hand below.
    const int channel = c.type == 1024 ? 0 : 1;
    sensor.SetSensorIds({quint16(c.sensorId)});
    BLEInterface& made = Connected(c.type);
    if (c.type != 1024) {
        made.OnSensorID(channel, c.sensorId);
        made.PollForConnections();
    }
    QuarvoSensor* zeroed = made.GetChannel(channel)->GetSensor();
    ASSERT_NE(zeroed, nullptr);
    ASSERT_EQ(zeroed->GetId(), c.sensorId);
    NewCommands();
    ASSERT_TRUE(made.PrepareSampling());
    const std::vector<Command> commands = NewCommands();
    std::vector<int> afterPeriod;
    // Readings count only after the period command of the sensor's own channel. One sent earlier,
    // for instance while zeroing, is not the dropped first reading this test looks for.
    bool periodSet = false;
    for (const Command& command : commands) {
        // The service is compared too, so another channel's period does not start the count. A
        // reading is either ReadOneSample or, over the bus, a transfer whose second byte is 33;
        // the size is checked before that byte is read.
        if (command.code == SensorCommand::SetSamplePeriod && command.service == channel + 1)
            periodSet = true;
        else if (periodSet && (command.code == SensorCommand::ReadOneSample ||
                               (command.code == SensorCommand::XferQdrSpiData && command.payload.size() >= 2 &&
                                command.payload[1] == 33)))
            afterPeriod.push_back(command.code);
    }
    // Comparing whole lists also catches a reading sent twice. A readingCode of 0 stands for no
    // reading and becomes the empty list.
    EXPECT_EQ(afterPeriod, c.readingCode ? std::vector<int>{c.readingCode} : std::vector<int>{});
}

class BLEInterfaceRegisterStateTest : public WirelessInterfaceRig {
protected:
    BLEInterfaceRegisterStateTest() : WirelessInterfaceRig(ZeroedByReadingDatasheets()) {}
};

// CUSTOM_CMD 1 reads the register: bit 4 set gives 15, clear 11, a failed
// read -1.
TEST_F(BLEInterfaceRegisterStateTest, TheRegisterSensorsStateIsBitFourOfTheRegister)
{
    BLEInterface& made = Connected(1025);
    made.OnSensorID(1, 2055);
    made.PollForConnections();
    const QuarvoSensor* stated = made.GetChannel(1)->GetSensor();
    ASSERT_NE(stated, nullptr);
    struct Case {
        Sim::SimulatedWirelessSensor::Reply reply;
        int state;
    };
    // 0x0010 has only bit 4 set and gives 15. 0xFFEF has every bit but that one and gives 11,
    // which shows that the other bits do not count. The last reply has a non-zero first member and
    // no bytes, and stands for the failed read.
    const Case cases[] = {{{0, Bytes({0x10, 0})}, 15}, {{0, Bytes({0xEF, 0xFF})}, 11}, {{3, {}}, -1}};
    for (const Case& c : cases) {
        sensor.SetReply(SensorCommand::CustomCmd, c.reply);
        EXPECT_EQ(made.GetProbeState(stated), c.state);
    }
    const std::vector<Command> reads = WithCode(NewCommands(), SensorCommand::CustomCmd);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.back().payload, Bytes({1}));
}

// The bus adapter's poll follows the plugged sensor's measurement mask; a
// state read that fails leaves the last mask.
TEST_F(BLEInterfaceRegisterStateTest, TheBusAdaptersPollKeepsTheLastMaskWhenTheStateReadFails)
{
    BLEInterface& made = Connected(1024);
    made.OnSensorID(0, 44);
    made.PollForConnections();
    const QuarvoSensor* stated = made.GetChannel(0)->GetSensor();
    ASSERT_NE(stated, nullptr);
    // Three bytes, the answer size sensor 44 declares. Read low byte first they make 2, the mask
    // expected after the poll.
    sensor.SetReply(SensorCommand::XferQdrSpiData, {0, Bytes({0x02, 0, 0})});
    made.PollForConnections();
    EXPECT_EQ(stated->GetStoredMeasurementMask(), 2);
    sensor.SetReply(SensorCommand::XferQdrSpiData, {3, {}});
    made.PollForConnections();
    // The failed read must not replace or unplug the sensor either; the mask is then checked on
    // the very same object.
    ASSERT_EQ(made.GetChannel(0)->GetSensor(), stated);
    EXPECT_EQ(stated->GetStoredMeasurementMask(), 2);
}

// A sensor that declares the state read (command 64 with its answer's size)
// is asked over SPI; sensor 1129 keeps its state in bits 4 and 5.
TEST_F(BLEInterfaceRegisterStateTest, TheDeclaredStateReadAnswersTheSensorsState)
{
    struct Case {
        const char* name;
        int sensorId;
        Sim::SimulatedWirelessSensor::Reply reply;
        int state;
        int readBytes;
    };
    // Sensor 1129 answers 0x0135; shifted right by 4 that is 0x13, and its low two bits give 3.
    // Sensor 44's three bytes are taken whole, low byte first: 0x020135. Sensor 43 declares no
    // command 64, so its waiting reply must stay unused and the state is -1.
    const Case cases[] = {
        {"state bits", 1129, {0, Bytes({0x35, 0x01})}, 3, 2},
        {"whole word", 44, {0, Bytes({0x35, 0x01, 0x02})}, 0x020135, 3},
        {"failed read", 44, {3, {}}, -1, 3},
        {"no state read", 43, {0, Bytes({0x35})}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new interface, so no sensor or state from the case before is
        // left on channel 1.
        wireless.reset();
        manager.interfaces.clear();
        BLEInterface& made = Connected(1025);
        made.OnSensorID(1, c.sensorId);
        made.PollForConnections();
        const QuarvoSensor* stated = made.GetChannel(1)->GetSensor();
        ASSERT_NE(stated, nullptr);
        NewCommands();
        // Set after the sensor is plugged in, so that this reply meets the state read and not the
        // polling before it.
        sensor.SetReply(SensorCommand::XferQdrSpiData, c.reply);
        EXPECT_EQ(made.GetProbeState(stated), c.state);
        const std::vector<Command> spi = WithCode(NewCommands(), SensorCommand::XferQdrSpiData);
        if (c.readBytes == 0) {
            EXPECT_TRUE(spi.empty());
            continue;
        }
        ASSERT_FALSE(spi.empty());
        EXPECT_EQ(spi[0].service, 2);
        EXPECT_EQ(spi[0].payload, Bytes({0, 64}));
        // A successful read takes two transfers: the command, then the number of bytes wanted,
        // such as {3} for sensor 44. For a failed read only the first transfer is checked, and how
        // many follow is left open.
        if (c.state >= 0) {
            ASSERT_EQ(spi.size(), 2u);
            EXPECT_EQ(spi[1].payload, Bytes({quint8(c.readBytes)}));
        }
    }
}

// Sensor 42 appears on both devices to show that the same dropped reading goes out as a bus
// transfer on a 1024 and as ReadOneSample on a 1025. Sensor 43 is the counter-check: zeroing by
// reading alone must not cause it.
INSTANTIATE_TEST_SUITE_P(
    Sensors, BLEInterfaceDiscardedReadingTest,
    ::testing::Values(DiscardedReadingCase{"BusAdapterZeroedAtStart", 1024, 42, SensorCommand::XferQdrSpiData},
                      DiscardedReadingCase{"BusAdapterZeroedOnlyByReading", 1024, 43, 0},
                      DiscardedReadingCase{"WirelessZeroedAtStart", 1025, 42, SensorCommand::ReadOneSample},
                      DiscardedReadingCase{"WirelessZeroedOnlyByReading", 1025, 43, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The digital adapter, recording the timer bytes it is handed.
class TimerBytesHub final : public HardwareTestSupport::EmptyDigitalHub {
public:
    bool DecodeTimerData(const QuarvoSensor* timer, const std::uint8_t* bytes, int length, bool flag) override
    {
        // The bytes are copied because the pointer is the caller's and the test looks at them only
        // after the poll has returned. Each call adds one entry, so the size of the list is the
        // number of calls.
        heard.push_back({timer, std::vector<quint8>(bytes, bytes + length), flag});
        return true;
    }

    struct Handed {
        // Not owned; it is only compared with the sensor on the channel.
        const QuarvoSensor* timer;
        std::vector<quint8> bytes;
        bool flag;
    };
    std::vector<Handed> heard;
};

// Sensor 266 is one of the digital-bus sensors.
QString DigitalTimerDatasheets()
{
    QString text = WirelessDatasheets();
    text.replace(QStringLiteral("</Sensors>"),
                 QStringLiteral(R"(<Sensor ID="266" Tag="Timer" NumInputs="1">
                     <Measurement ID="0" Type="RawDigital" DataSize="2"/></Sensor></Sensors>)"));
    return text;
}

class BLEInterfaceDigitalDeliveryTest : public WirelessInterfaceRig {
protected:
    BLEInterfaceDigitalDeliveryTest() : WirelessInterfaceRig(DigitalTimerDatasheets())
    {
        // By the time the constructor body runs, hub is already built, so its address can be
        // handed out. The cast relies on the rig's manager returning a FakeDigitalAdapter here.
        static_cast<InterfaceTestSupport::FakeDigitalAdapter*>(manager.GetDigitalAdapter(true))->hub = &hub;
    }
    // The interface goes while the hub it may reach is still there.
    ~BLEInterfaceDigitalDeliveryTest() override
    {
        // C++ destroys this class's members before its base. Left to the base, the interfaces
        // would still exist after hub was gone, so they are released here, while the body runs
        // before either.
        wireless.reset();
        manager.interfaces.clear();
    }

    TimerBytesHub hub;
};

TEST_F(BLEInterfaceDigitalDeliveryTest, ADigitalSensorsBytesGoToTheDigitalAdapterAndTheOthersDecode)
{
    BLEInterface& made = Connected(1025);
    made.OnSensorID(1, 266);
    made.PollForConnections();
    QuarvoSensor* counter = made.GetChannel(0)->GetSensor();
    QuarvoSensor* timer = made.GetChannel(1)->GetSensor();
    ASSERT_NE(timer, nullptr);
    // The delivery path depends on this property; without it the bytes would be decoded like the
    // counter's and the checks below would test nothing.
    ASSERT_TRUE(timer->IsDigitalSensor());
    VirtualInterfaceTestSupport::DeliveryRecorder counted;
    counted.Follow(*counter->FindMeasurementById(0));
    VirtualInterfaceTestSupport::DeliveryRecorder timed;
    timed.Follow(*timer->FindMeasurementById(0));
    ASSERT_TRUE(made.PrepareSampling());
    ASSERT_TRUE(made.StartSampling(0xFFFE));
    sensor.WaitUntilIdle();
    ASSERT_EQ(timer->GetSampleSize(), 2);
    sensor.StreamSamples(0, Bytes({0x10, 0, 0x11, 0}), 4);
    // At two bytes a sample these are two samples, yet the hub is expected to hear them in one
    // call with all four bytes.
    sensor.StreamSamples(1, Bytes({1, 2, 3, 4}), 4);
    sensor.WaitUntilIdle();
    made.PollForData();
    // Four bytes are one sample for the counter, decoded as usual in the same poll. The timer's
    // own measurement stays empty, since its bytes went to the hub instead.
    EXPECT_EQ(counted.values.size(), 1u);
    EXPECT_TRUE(timed.values.empty());
    ASSERT_EQ(hub.heard.size(), 1u);
    EXPECT_EQ(hub.heard[0].timer, timer);
    EXPECT_EQ(hub.heard[0].bytes, Bytes({1, 2, 3, 4}));
    EXPECT_FALSE(hub.heard[0].flag);
}

}  // namespace
}  // namespace WirelessInterfaceTest
