/*
 * Calls the interface's command methods against the simulated sensor and compares the service,
 * code and payload of what went out, or checks that a refused call sent nothing. Where a test
 * needs a device, Fresh replaces the interface with a connected one of the wanted type, and
 * MakeOutput adds an output to drive. NewCommands hands over what has arrived since it was last
 * read, so it has to be read right after the call under test, and once before it wherever a set-up
 * step sends commands of its own. The expected payloads are spelled out byte by byte, with Le16
 * for sixteen-bit values.
 */
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "platform/keyboard/SimulatedKeyboard.h"
#include "support/LogCapture.h"

#include <functional>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;
using Command = Sim::SimulatedWirelessSensor::Command;

// Two bytes per value, low byte first. Negative values come out in two's complement, so -2 gives
// FE FF, and 60000 gives 60 EA.
std::vector<int> Le16(std::initializer_list<int> values)
{
    std::vector<int> bytes;
    for (int value : values) {
        bytes.push_back(value & 0xFF);
        bytes.push_back((value >> 8) & 0xFF);
    }
    return bytes;
}

// Joins single bytes and Le16 results into one payload. Each number is cut to its low eight bits,
// so a wider value has to be split by the caller first.
std::vector<quint8> JoinedPayload(std::initializer_list<std::vector<int>> parts)
{
    std::vector<quint8> bytes;
    for (const auto& part : parts)
        for (int value : part)
            bytes.push_back(quint8(value));
    return bytes;
}

// Writes commands as service:code[bytes], separated by commas. It is streamed into assertions,
// which evaluate it on failure, because GoogleTest has no readable form for a Command.
QString Describe(const std::vector<Command>& commands)
{
    QStringList text;
    for (const Command& command : commands) {
        QStringList bytes;
        for (quint8 byte : command.payload)
            bytes << QString::number(byte);
        text << QStringLiteral("%1:%2[%3]").arg(command.service).arg(command.code).arg(bytes.join(QLatin1Char(' ')));
    }
    return text.join(QStringLiteral(", "));
}

class BLEInterfaceCommandsTest : public WirelessInterfaceRig {
protected:
    // A connected interface in place of the one before, if any.
    BLEInterface& Fresh(int type)
    {
        // The old interface goes before the new one is made, so a reference obtained from an
        // earlier call must not be used any more.
        manager.interfaces.clear();
        wireless.reset();
        return Connected(type);
    }
    // An output of the interface that is on (the switch-on's own commands
    // are taken away) or off, with its amplitude and frequency.
    std::unique_ptr<QuarvoOutput> MakeOutput(BLEInterface& made, int type, bool enabled, double amplitude,
                                             double frequency)
    {
        // Amplitude and frequency are set before the output knows its interface, so setting them
        // cannot send anything through it. Switching on comes last and does send, which is why the
        // list is emptied before returning.
        auto output = std::make_unique<QuarvoOutput>(type, &database, &manager);
        output->SetDCVoltage(amplitude);
        output->SetFrequency(frequency);
        output->SetInterface(&made);
        if (enabled)
            output->SetEnabled(true);
        NewCommands();
        return output;
    }
};

// The answer and the commands are separate expectations, because a call may send its command and
// still answer false, as the Drivepod outputs do.
struct CommandCase {
    const char* name;
    int type;
    std::function<bool(BLEInterface&)> call;
    bool answer;
    // The commands expected, in order; empty: nothing goes out.
    std::vector<Command> sent;
};

// Custom commands go to service 0; the first payload byte is the sub-command.
Command Custom(std::vector<quint8> payload)
{
    return {0, SensorCommand::CustomCmd, std::move(payload)};
}

// Some of the expected values are worth following. Parameter (4, 4) is 4 * 5 + 4 = 24. Servo times
// go out in milliseconds: 75 s becomes 60000 and not 75000, which would not fit in sixteen bits,
// and -3 s becomes 0. Even servo modes address servo 1 and odd ones servo 2.
TEST_F(BLEInterfaceCommandsTest, EachCommandSendsItsConvertedValuesOrIsRefused)
{
    // For the steppers a turn is 960 steps, so 100 turns are 96000 = 0x17700: the low word 0x7700
    // goes with the other words and the 1 above it in the first trailing byte. A speed of -0.1
    // turns would be -96 and is raised to -960. On the geared motor a move of 1 becomes 16 where
    // the other motor gets 2; six times 2 would be 12, so the cut to a whole number comes after
    // the gearing.
    const std::vector<CommandCase> cases = {
        {"parameter (4, 4) is index 24", 1025, [](BLEInterface& i) { return i.SetDeviceParameter(4, 4, 7); }, true,
         {Custom(Bytes({2, 24, 7}))}},
        {"parameter (5, 0) is out of range", 1025, [](BLEInterface& i) { return i.SetDeviceParameter(5, 0, 7); },
         false, {}},
        {"parameter (-1, 0) is out of range", 1025, [](BLEInterface& i) { return i.SetDeviceParameter(-1, 0, 7); },
         false, {}},
        {"servo position 120 for 75 s", 1025, [](BLEInterface& i) { return i.MoveServo(0, 120, 75); }, true,
         {Custom(JoinedPayload({{3, 1}, Le16({60, 2000, 60, 2000, 60000, 60000})}))}},
        {"bit 0 addresses the second servo", 1025, [](BLEInterface& i) { return i.MoveServo(1, -10, -3); }, true,
         {Custom(JoinedPayload({{3, 2}, Le16({160, 2000, 160, 2000, 0, 0})}))}},
        {"servo speed -100", 1025, [](BLEInterface& i) { return i.MoveServo(2, -100, 2); }, true,
         {Custom(JoinedPayload({{3, 1}, Le16({170, 2000, 170, 2000, 2000, 2000})}))}},
        {"servo stop", 1025, [](BLEInterface& i) { return i.MoveServo(4, 50, 1); }, true,
         {Custom(JoinedPayload({{3, 1}, Le16({0, 0, 0, 0, 1000, 1000})}))}},
        {"servo mode 6 is refused", 1025, [](BLEInterface& i) { return i.MoveServo(6, 0, 1); }, false, {}},
        {"steppers: slow speed raised, high acceleration dropped, short move kept", 1025,
         [](BLEInterface& i) { return i.MoveSteppers(1, 10, 20000, 0.3, 0, 0, 0, 0, 0); }, true,
         {Custom(JoinedPayload({{4, 1}, Le16({960, 0, 2, 0, 0, 0}), {0, 0}}))}},
        {"steppers: negative slow speed and a long move in turns", 1025,
         [](BLEInterface& i) { return i.MoveSteppers(0, -0.1, 1, 100, 1, 0, 0, 0, 3); }, true,
         {Custom(JoinedPayload({{4, 2}, Le16({-960, 960, 96000 & 0xFFFF, 0, 0, 0}), {96000 >> 16, 0}}))}},
        {"steppers: the geared sensor on channel 1 turns motor 2 six times", 1064,
         [](BLEInterface& i) { return i.MoveSteppers(1, 1, 0, 1, 1, 1, 0, 1, 0); }, true,
         {Custom(JoinedPayload({{4, 3}, Le16({960, 0, 2, 960, 0, 16, }), {0, 0}}))}},
        {"steppers: unit 4 has no factor", 1025,
         [](BLEInterface& i) { return i.MoveSteppers(1, 1, 1, 1, 0, 0, 0, 0, 4); }, false, {}},
        {"colour on the light source, low byte first", 1037, [](BLEInterface& i) { return i.SetColorOrMode(0xAABBCC, 9); },
         true, {{0, SensorCommand::LightSourceCmd, Bytes({13, 0xFF, 0xFF, 0xFF, 0xCC, 0xBB, 0xAA})}}},
        {"colour and mode on 1056", 1056, [](BLEInterface& i) { return i.SetColorOrMode(0x01020304, 5); }, true,
         {Custom(Bytes({3, 4, 3, 2, 1, 5}))}},
        {"colour elsewhere is refused", 1025, [](BLEInterface& i) { return i.SetColorOrMode(1, 1); }, false, {}},
        {"the Drivepod outputs answer false though sent", 1064,
         [](BLEInterface& i) { return i.SetDrivepodOutputs(9, 300, -2); }, false, {Custom(JoinedPayload({{1}, Le16({300, -2})}))}},
        {"the Drivepod outputs only on 1064", 1025, [](BLEInterface& i) { return i.SetDrivepodOutputs(0, 1, 1); }, false,
         {}},
        {"Drivepod mode", 1064, [](BLEInterface& i) { return i.SetDrivepodMode(3); }, true, {Custom(Bytes({2, 3}))}},
        {"firing needs a detected accessory of kind 2 or 5", 1029, [](BLEInterface& i) { return i.FireAccessory(); },
         false, {}},
        {"the vector display only for a detected display", 1029,
         [](BLEInterface& i) { return i.SetVectorDisplayScale(1, 1.0); }, false, {}},
        {"probe information only on 1045", 1025,
         [](BLEInterface& i) {
             // The variables merely give the call somewhere to write; it must be refused, so they
             // are not looked at.
             int a = 0;
             int b = 0;
             QString serial;
             return i.ReadOdoProbeInfo(a, b, serial);
         },
         false, {}},
        {"raw custom command", 1025,
         [](BLEInterface& i) {
             // The first number is cut to the byte 0xFF and the second to the word 0x0203, sent as
             // 3, 2. The eight data bytes follow, so the 1 after them is data and not the rest of
             // the number.
             const quint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
             return i.SendRawCustomCommand(0x1FF, 0x10203, data);
         },
         true, {Custom(Bytes({5, 0xFF, 3, 2, 1, 2, 3, 4, 5, 6, 7, 8}))}},
        {"port accessory command", 1025, [](BLEInterface& i) { return i.SendAccessoryCommand(9, 4); }, true,
         {{3, SensorCommand::XferAccessoryCmd, Bytes({0x64, 0x00, 0xB7, 9, 4})}}},
        {"the bus sensor's command 14", 1024, [](BLEInterface& i) { return i.SendSensorCommand(0, nullptr, 0); },
         true, {{1, SensorCommand::XferQdrSpiData, Bytes({0, 14})}}},
        {"a tare, then one two-byte reading of channel 0", 1068,
         [](BLEInterface& i) { return i.SendSensorCommand(0, nullptr, 0); }, true,
         {Custom(Bytes({1})), {1, SensorCommand::ReadOneSample, Bytes({2})}}},
        {"no sensor command elsewhere", 1025, [](BLEInterface& i) { return i.SendSensorCommand(0, nullptr, 0); },
         false, {}},
        {"no parameter for the bus adapter without a sensor", 1024,
         [](BLEInterface& i) { return i.SetSensorParameter(0, 1, 2); }, false, {}},
        {"the parameter as a custom command on 1048", 1048,
         [](BLEInterface& i) { return i.SetSensorParameter(0, 0x0102, 2); }, true, {Custom(Bytes({2, 2, 1}))}},
        {"no parameter for a channel without a sensor", 1048,
         [](BLEInterface& i) { return i.SetSensorParameter(1, 1, 2); }, false, {}},
        {"no parameter elsewhere", 1025, [](BLEInterface& i) { return i.SetSensorParameter(0, 1, 2); }, false, {}},
    };
    // A new interface for each case keeps stored outputs, motor settings and the like from
    // reaching the next one.
    for (const CommandCase& test : cases) {
        SCOPED_TRACE(test.name);
        BLEInterface& made = Fresh(test.type);
        EXPECT_EQ(test.call(made), test.answer);
        const std::vector<Command> sent = NewCommands();
        // The counts must agree before the loop below indexes both lists. Being an ASSERT, a
        // mismatch ends the test and the remaining cases are not run.
        ASSERT_EQ(sent.size(), test.sent.size()) << Describe(sent).toStdString();
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].service, test.sent[i].service);
            EXPECT_EQ(sent[i].code, test.sent[i].code);
            EXPECT_EQ(sent[i].payload, test.sent[i].payload) << Describe(sent).toStdString();
        }
    }
}

// The header 9, the word low byte first, zeros up to the length after the
// header.
TEST_F(BLEInterfaceCommandsTest, TheBusSensorsParameterGoesOverSpiPaddedToItsLength)
{
    // The sensor is announced before connecting, so that channel 0 has one. Without it the same
    // call is refused, as the table above shows.
    sensor.SetSensorIds({40});
    BLEInterface& made = Fresh(1024);
    ASSERT_NE(made.GetChannel(0)->GetSensor(), nullptr);
    NewCommands();
    EXPECT_TRUE(made.SetSensorParameter(0, 0x1234, 4));
    EXPECT_FALSE(made.SetSensorParameter(0, 1, 64)) << "longer than a reading";
    EXPECT_FALSE(made.SetSensorParameter(0, 1, 1)) << "shorter than the word";
    const std::vector<Command> sent = WithCode(NewCommands(), SensorCommand::XferQdrSpiData);
    // Three calls, one command: the two refused lengths sent nothing. Length 4 counts the bytes
    // after the 9, namely the two of the word and two zeros.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, Bytes({0, 9, 0x34, 0x12, 0, 0}));
}

TEST_F(BLEInterfaceCommandsTest, WithoutADeviceNothingGoesOutButTheStoredValuesAreKept)
{
    // Make builds the interface without connecting it. Setting the trigger is a matter of storing
    // two values and succeeds, while the Drivepod outputs answer false and yet are remembered.
    BLEInterface& made = Make(1064);
    EXPECT_FALSE(made.SetDeviceParameter(0, 0, 1));
    EXPECT_FALSE(made.MoveServo(0, 0, 0));
    EXPECT_FALSE(made.SetDeviceSwitch(1));
    EXPECT_FALSE(made.CalibrateCo2());
    EXPECT_TRUE(made.SetAccessoryTrigger(2, 1.5));
    EXPECT_EQ(made.GetAccessoryTriggerKind(), 2);
    EXPECT_EQ(made.GetAccessoryTriggerValue(), 1.5);
    EXPECT_FALSE(made.SetDrivepodOutputs(0, 12, 34));
    EXPECT_TRUE(sensor.Commands().empty());

    // The stored outputs go out with the next connection.
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    const auto custom = WithCode(NewCommands(), SensorCommand::CustomCmd);
    // One custom command at connection: the 12 and 34 given while there was no device.
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0].payload, JoinedPayload({{1}, Le16({12, 34})}));
}

TEST_F(BLEInterfaceCommandsTest, ShiftAndControlOverrideTheSwitchAndTheBeeper)
{
    Platform::SimulatedKeyboard keyboard;
    BLEInterface& made = Fresh(1025);
    // Holding one key changes nothing. With both held, the switch value 5 goes out as 1 and the
    // beeper's 1000 (E8 03) as 0.
    struct KeyCase {
        bool shift;
        bool control;
        std::vector<quint8> switchPayload;
        std::vector<quint8> beeperPayload;
    };
    // The beeper is asked to sound (flag clear): 1000, unless both keys
    // silence it.
    for (const KeyCase& keys : std::vector<KeyCase>{{false, false, Bytes({1, 5}), Bytes({1, 0xE8, 0x03})},
                                                    {true, false, Bytes({1, 5}), Bytes({1, 0xE8, 0x03})},
                                                    {false, true, Bytes({1, 5}), Bytes({1, 0xE8, 0x03})},
                                                    {true, true, Bytes({1, 1}), Bytes({1, 0, 0})}}) {
        SCOPED_TRACE(QStringLiteral("shift %1 control %2").arg(keys.shift).arg(keys.control).toStdString());
        keyboard.SetShiftHeld(keys.shift);
        keyboard.SetControlHeld(keys.control);
        EXPECT_TRUE(made.SetDeviceSwitch(5));
        EXPECT_TRUE(made.SetDeviceOption(false));
        const auto sent = NewCommands();
        // One command per call, the switch first, so index 0 is the switch and index 1 the beeper.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].payload, keys.switchPayload);
        EXPECT_EQ(sent[1].payload, keys.beeperPayload);
    }
}

// One calibration makes two exchanges with the same command code. The call answers for the first,
// but a failure there does not hold back the second.
TEST_F(BLEInterfaceCommandsTest, CarbonDioxideZeroAnswersTheFirstExchange)
{
    BLEInterface& made = Fresh(1025);
    EXPECT_TRUE(made.CalibrateCo2());
    EXPECT_EQ(WithCode(NewCommands(), SensorCommand::RwCo2RawCmd).size(), 2u);

    sensor.SetReply(SensorCommand::RwCo2RawCmd, {4, {}});
    EXPECT_FALSE(made.CalibrateCo2());
    EXPECT_EQ(WithCode(NewCommands(), SensorCommand::RwCo2RawCmd).size(), 2u) << "the follow-up still goes";
}

TEST_F(BLEInterfaceCommandsTest, EthanolAndAirQualityCalibrationsHaveNoCommandAndAnswerFalse)
{
    // Set up before the calls, because the logged line is the one sign that tells these two
    // refusals from a call that did nothing.
    TestSupport::LogCapture log;
    BLEInterface& made = Fresh(1025);
    NewCommands();
    EXPECT_FALSE(made.CalibrateEthanol(0));
    EXPECT_FALSE(made.CalibrateAirQuality(0));
    EXPECT_TRUE(NewCommands().empty());
    EXPECT_EQ(log.Count("BLEInterface::CalibrateEthanol: no device command"), 1);
    EXPECT_EQ(log.Count("BLEInterface::CalibrateAirQuality: no device command"), 1);
}

TEST_F(BLEInterfaceCommandsTest, WaveTypesMapToDeviceCodesAndExternalIsRefused)
{
    BLEInterface& made = Fresh(1051);
    // Pairs of wave type and the code the device expects. The two numberings differ throughout
    // except at 3, so passing the type through unchanged would select another wave.
    const std::vector<std::pair<int, int>> waves = {{1, 2}, {2, 1}, {3, 3}, {4, 5}, {5, 6},
                                                    {6, 7}, {7, 10}, {8, 11}, {9, 4}};
    auto output = MakeOutput(made, 4, false, 0, 0);
    for (const auto& [wave, code] : waves) {
        // Changing the type on an output that is off sends nothing by itself; the single command
        // counted below comes from SetOutputWaveType.
        output->SetWaveType(wave);
        EXPECT_TRUE(made.SetOutputWaveType(output.get())) << wave;
        const auto sent = NewCommands();
        ASSERT_EQ(sent.size(), 1u) << wave;
        EXPECT_EQ(sent[0].payload, Bytes({1, code})) << wave;
    }
    output->SetWaveType(QuarvoOutput::External);
    EXPECT_FALSE(made.SetOutputWaveType(output.get()));
    EXPECT_TRUE(NewCommands().empty());
}

TEST_F(BLEInterfaceCommandsTest, FrequencyFloorsAndTheDisabledOutput)
{
    struct FrequencyCase {
        int type;
        bool enabled;
        double frequency;
        std::vector<quint8> payload;
    };
    // A frequency is cut to a whole number and sent as 0 below the type's lowest one: on 1056, 2.5
    // gives 0 and 3.9 gives 3; on 1057, 19 gives 0 and 20 passes. On these two types an output
    // that is off sends 0. Type 1051 sends thousandths in four bytes even when off: 1.5 becomes
    // 1500 = 0x05DC.
    const std::vector<FrequencyCase> cases = {
        {1056, true, 2.5, Bytes({4, 0, 0})},   {1056, true, 3.9, Bytes({4, 3, 0})},
        {1056, false, 50, Bytes({4, 0, 0})},   {1057, true, 19, Bytes({10, 0, 0})},
        {1057, true, 20, Bytes({10, 20, 0})},  {1057, false, 20, Bytes({10, 0, 0})},
        {1051, false, 1.5, Bytes({2, 0xDC, 0x05, 0, 0})},
    };
    for (const FrequencyCase& test : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 at %2").arg(test.type).arg(test.frequency).toStdString());
        BLEInterface& made = Fresh(test.type);
        auto output = MakeOutput(made, 14, test.enabled, 0, test.frequency);
        EXPECT_TRUE(made.SetOutputFrequency(output.get()));
        const auto sent = NewCommands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].payload, test.payload);
    }
    BLEInterface& made = Fresh(1056);
    // This output differs from those in the loop in its type, 13 instead of 14, and is refused for
    // that on 1056.
    auto level = MakeOutput(made, 13, false, 0, 10);
    EXPECT_FALSE(made.SetOutputFrequency(level.get())) << "only the frequency output";
}

TEST_F(BLEInterfaceCommandsTest, DutyCycleIsAFractionOfTheFullWord)
{
    BLEInterface& made = Fresh(1073);
    auto output = MakeOutput(made, 4, false, 0, 0);
    // The word is the percentage of 0xFFFFFFFF cut to a whole number: 50 % is 2147483647.5 and
    // gives 2147483647. As the scale is 2^32 - 1 and not 2^32, 100 % still fits in 32 bits.
    for (const auto& [percent, word] : std::vector<std::pair<double, quint32>>{
             {50.0, 2147483647u}, {100.0, 0xFFFFFFFFu}, {0.0, 0u}}) {
        output->SetDutyCycle(percent);
        EXPECT_TRUE(made.SetOutputDutyCycle(output.get()));
        const auto sent = NewCommands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].payload,
                  Bytes({9, int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF), int(word >> 24)}))
            << percent;
    }
    BLEInterface& generator = Fresh(1051);
    auto other = MakeOutput(generator, 4, false, 0, 0);
    EXPECT_FALSE(generator.SetOutputDutyCycle(other.get())) << "1051 has no duty cycle";
}

// Enabling the output sends its settings before the byte that starts the wave, so the generator
// does not start with old values. The order is wave type, frequency, amplitude, duty cycle and
// then sub-command 4.
TEST_F(BLEInterfaceCommandsTest, SwitchingASignalGeneratorOnSendsEverySettingThenTheWaveByte)
{
    BLEInterface& made = Fresh(1073);
    auto output = MakeOutput(made, 4, false, 2.5, 10);
    output->SetWaveType(QuarvoOutput::Sine);
    output->SetEnabled(true);
    const auto sent = NewCommands();
    std::vector<int> subCommands;
    // A command without payload is noted as -1, as it has no first byte to read.
    for (const Command& command : sent)
        subCommands.push_back(command.payload.empty() ? -1 : command.payload[0]);
    EXPECT_EQ(subCommands, (std::vector<int>{1, 2, 3, 9, 4})) << Describe(sent).toStdString();
    // 2500 is 0x09C4, sent as four bytes with the low one first.
    EXPECT_EQ(sent[2].payload, Bytes({3, 0xC4, 0x09, 0, 0})) << "2.5 V as 2500 mV, whether on or off";
    EXPECT_EQ(sent.back().payload, Bytes({4, 1}));
}

TEST_F(BLEInterfaceCommandsTest, AmplitudesPerDeviceType)
{
    {
        BLEInterface& made = Fresh(1054);
        // This output comes with the channel of the interface itself, so switching it on sends
        // through that interface without further set-up.
        QuarvoOutput* output = made.GetChannel(0)->GetOutput();
        ASSERT_NE(output, nullptr);
        output->SetDCVoltage(7.9);
        output->SetEnabled(true);
        const auto sent = NewCommands();
        ASSERT_FALSE(sent.empty());
        // Ordinal 3 is output 2; 7.9 truncates to 7.
        EXPECT_EQ(sent.back().payload, Bytes({2, 2, 0xB2, 0, 7, 0, 0, 0}));
    }
    {
        BLEInterface& made = Fresh(1037);
        auto twoChannels = MakeOutput(made, 13, true, 100, 0);
        EXPECT_FALSE(made.SetOutputAmplitude(twoChannels.get())) << "the light source needs three channels";
        // The added channel is the third, at index 2, and its output is the one that can now be
        // set.
        ASSERT_TRUE(made.AddOutputChannel(13, false));
        QuarvoOutput* third = made.GetChannel(2)->GetOutput();
        third->SetDCVoltage(300);
        third->SetEnabled(true);
        const auto sent = NewCommands();
        // Switching on may send more than the amplitude, so the two commands of interest are taken
        // from the end of the list, which needs at least two entries.
        ASSERT_GE(sent.size(), 2u) << Describe(sent).toStdString();
        EXPECT_EQ(sent[sent.size() - 2].payload, Bytes({3, 255}));
        EXPECT_EQ(sent.back().payload, Bytes({6, 255})) << "limited to 255";
    }
    {
        BLEInterface& made = Fresh(1064);
        // The 42.7 is cut to 42 and goes into both words of the command.
        auto output = MakeOutput(made, 5, true, 42.7, 0);
        EXPECT_TRUE(made.SetOutputAmplitude(output.get()));
        EXPECT_EQ(NewCommands().back().payload, JoinedPayload({{1}, Le16({42, 42})}));
        auto off = MakeOutput(made, 5, false, 42.7, 0);
        EXPECT_TRUE(made.SetOutputAmplitude(off.get()));
        EXPECT_EQ(NewCommands().back().payload, JoinedPayload({{1}, Le16({0, 0})})) << "an output that is off sends 0";
    }
    {
        BLEInterface& made = Fresh(1025);
        auto output = MakeOutput(made, 4, false, 1, 0);
        // Type 1025 has no amplitude command for this output: the call is refused and nothing goes
        // out.
        EXPECT_FALSE(made.SetOutputAmplitude(output.get()));
        EXPECT_TRUE(NewCommands().empty());
    }
}

TEST_F(BLEInterfaceCommandsTest, OutputsAreThoseOfTheChannelsInOrder)
{
    BLEInterface& made = Fresh(1073);
    // The new channel gets index 3, behind the channel 2 that already has an output. The list must
    // then hold these two in channel order and leave out channels 0 and 1.
    ASSERT_TRUE(made.AddOutputChannel(13, false));
    const QVector<Drosk::IOutput*> outputs = made.GetOutputs();
    ASSERT_EQ(outputs.size(), 2);
    // Comparing pointers shows that the list refers to the channels' own outputs and not to copies
    // of them.
    EXPECT_EQ(outputs[0], made.GetChannel(2)->GetOutput());
    EXPECT_EQ(outputs[1], made.GetChannel(3)->GetOutput());
}

}  // namespace
}  // namespace WirelessInterfaceTest
