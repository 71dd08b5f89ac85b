/*
 * Drives the sensor driver one command at a time against a simulated wireless sensor and checks
 * both directions of the exchange. A test scripts the sensor's reply, calls the driver, then
 * compares the returned value, the command the sensor recorded and, for failures, the logged text.
 * Two tests walk tables of calls and expected payload bytes; the others follow one command through
 * good, short, empty and failing answers. A scripted reply stays in force until it is replaced, so
 * the order of the steps inside a test matters.
 */
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"

#include <functional>

namespace BleProtocolTest {
namespace {

using Sim::SimulatedWirelessSensor;

// Older names are padded with spaces to 22 characters, while 72 and 88 carry theirs unpadded.
TEST(SensorCommandNames, PadsTheOlderNamesAndMarksTheUnnamed)
{
    // The trailing spaces belong to the expected text: 17 characters of name plus 5 spaces make
    // 22.
    EXPECT_STREQ(GetCommandName(15), "XFER_QDR_SPI_DATA     ");
    EXPECT_STREQ(GetCommandName(0), "NOP                   ");
    EXPECT_STREQ(GetCommandName(19), "IS_SPI_SENSOR_DETECTED");
    EXPECT_STREQ(GetCommandName(66), "UNLOCK_UPGRADE        ");
    EXPECT_STREQ(GetCommandName(72), "PROBE_MAX_PACKET_SIZE");
    EXPECT_STREQ(GetCommandName(88), "SEND_JTAG_BITS");
    // The list mixes gaps inside the known range, such as 26 and 71, with values outside it, such
    // as -1 and 255. Each must give the placeholder text rather than a null pointer or a
    // neighbour's name.
    for (int code : {-1, 26, 31, 67, 71, 74, 80, 89, 90, 255}) {
        EXPECT_STREQ(GetCommandName(code), "???") << code;
    }
    // The width rule is checked only up to 66, because later names break it: the one for 72 has 21
    // characters.
    for (int code = 0; code <= 66; ++code) {
        const std::string name = GetCommandName(code);
        EXPECT_TRUE(name == "???" || name.size() == 22u) << code;
    }
}

// GoogleTest builds a new fixture object for each test, and the driver is attached before each
// test body runs.
class QuarvoBLEDriverCommands : public SensorLinkTest {
protected:
    void SetUp() override { AttachDriver(); }
};

// Every host command: the service and payload it sends and what it answers
// against the sensor's ordinary replies.
TEST_F(QuarvoBLEDriverCommands, SendEachCommandWithItsPayload)
{
    // One row of the table. The call returns a single bool, so rows whose command yields data
    // compare the decoded values inside the lambda and fold the result into it.
    struct Case {
        const char* name;
        std::function<bool(QuarvoBLEDriver&)> call;
        // Calls addressed to a sensor use its zero-based index plus one: the sample period for
        // sensor 1 goes to service 2, the id request for sensor 3 to service 4. Service 0 takes
        // the rest, including the device name request, which puts its index in the payload
        // instead.
        int service;
        int code;
        // Wider numbers are sent low byte first: a period of 100000 is 0x000186A0 and becomes A0
        // 86 01 00.
        std::vector<quint8> payload;
    };
    // Ten values are offered but eight are sent, two bytes each, which fills 16 payload bytes.
    const quint16 startValues[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Twenty bytes are offered; after the leading 9 only fifteen go out, so this payload also ends
    // at 16 bytes.
    const quint8 light[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // Two rows capture the local arrays by reference, so the arrays must be declared before the
    // table and outlive the loop that runs it.
    const std::vector<Case> cases = {
        {"nop", [](QuarvoBLEDriver& d) { return d.SendNop(); }, 0, 0, {}},
        {"sample period", [](QuarvoBLEDriver& d) { return d.SetSamplePeriod(1, 100000, 6, true); }, 2, 1,
         Bytes({0xA0, 0x86, 0x01, 0x00, 6, 1})},
        {"sample size", [](QuarvoBLEDriver& d) { return d.SetSampleSize(0, 0x0102); }, 1, 2, Bytes({2, 1})},
        {"start sampling (at most 8)", [&](QuarvoBLEDriver& d) { return d.StartSampling(startValues, 10); }, 0, 6,
         Bytes({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0})},
        {"stop sampling", [](QuarvoBLEDriver& d) { return d.StopSampling(); }, 0, 7, {}},
        {"sensor id", [](QuarvoBLEDriver& d) { return d.RequestSensorId(3); }, 4, 8, {}},
        {"firmware upgrade", [](QuarvoBLEDriver& d) { return d.StartFirmwareUpgrade(0x08004000); }, 0, 16,
         Bytes({0x00, 0x40, 0x00, 0x08})},
        {"battery", [](QuarvoBLEDriver& d) { return d.RequestBatteryInfo(); }, 0, 24, {}},
        {"start logging", [](QuarvoBLEDriver& d) { return d.StartLogging(0x0102030405060708ull, true); }, 0, 25,
         Bytes({8, 7, 6, 5, 4, 3, 2, 1, 1})},
        {"stop logging", [](QuarvoBLEDriver& d) { return d.StopLogging(); }, 0, 32, {}},
        {"delete nvr", [](QuarvoBLEDriver& d) { return d.DeleteNvr(5); }, 0, 38, Bytes({5})},
        {"set range", [](QuarvoBLEDriver& d) { return d.SetRange(1, 2, 3); }, 2, 40, Bytes({0, 2, 3})},
        {"trigger mode", [](QuarvoBLEDriver& d) { return d.SetTriggerMode(2, 2, 0x0304, 10, 20, 1); }, 3, 41,
         Bytes({2, 0, 4, 3, 10, 0, 20, 0, 1})},
        {"accessory port", [](QuarvoBLEDriver& d) { return d.SetAccessoryPort(4) == 0xC4; }, 0, 43, Bytes({4})},
        {"raw data", [](QuarvoBLEDriver& d) { return d.EnableRawData(0, 0x0201); }, 1, 45, Bytes({1, 2})},
        {"light source", [](QuarvoBLEDriver& d) { return d.SendLightSourceCommand(1, 2); }, 0, 54, Bytes({1, 2})},
        {"light data (at most 15)", [&](QuarvoBLEDriver& d) { return d.SendLightSourceData(9, light, 20); }, 0, 54,
         Bytes({9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
        {"erase log", [](QuarvoBLEDriver& d) { return d.EraseLogMemory(); }, 0, 60, {}},
        {"glyphet", [](QuarvoBLEDriver& d) { return d.ExecuteGlyphet(true, 7); }, 0, 61, Bytes({1, 7})},
        {"glyphet status",
         [](QuarvoBLEDriver& d) {
             // Each variable starts at a value the final check would reject, so the row passes
             // only if the driver writes all three.
             bool running = false, flag = true;
             int code = 0;
             return d.ReadGlyphetStatus(running, code, flag) && running && code == 5 && !flag;
         },
         0, 62, {}},
        {"generation", [](QuarvoBLEDriver& d) { return d.GetFirmwareGeneration() == 3; }, 0, 65, {}},
        {"zero flag", [](QuarvoBLEDriver& d) { return d.SendZeroFlag(2, true); }, 0, 89, Bytes({2, 1})},
        {"one sample (at most 16)",
         [](QuarvoBLEDriver& d) {
             // The request is for 20 bytes, yet the payload asks the sensor for 16. The zeroed
             // buffer shows that nothing is written past index 15.
             quint8 buffer[20] = {};
             return d.ReadOneSample(0, buffer, 20) && buffer[0] == 1 && buffer[15] == 16 && buffer[16] == 0;
         },
         1, 5, Bytes({16})},
        {"device name",
         [](QuarvoBLEDriver& d) { return d.ReadDeviceName(1) == QStringLiteral("Temp 123-456>K"); }, 0, 4,
         Bytes({1})},
        {"firmware version",
         [](QuarvoBLEDriver& d) {
             // The reply's two numbers must come back both separately and joined as text, so 2 and
             // 7 also give "v2.7".
             int major = 0, minor = 0;
             QString text;
             return d.GetFirmwareVersion(major, minor, &text) && major == 2 && minor == 7 && text == "v2.7";
         },
         0, 21, {}},
    };
    // The accessory port row compares its result with 0xC4, so this reply has to be in place
    // before the loop starts.
    sensor.SetReply(SensorCommand::SetAccessoryPort, {0, Bytes({0xC4})});
    for (const Case& c : cases) {
        // All rows share the same expectations, and a failed one does not stop the loop, so the
        // trace is what names the row at fault.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.call(driver));
        // The sensor must have finished its work before the last command is read back, otherwise
        // the comparison could see the previous row's command.
        sensor.WaitUntilIdle();
        const auto command = LastCommand();
        EXPECT_EQ(command.service, c.service);
        EXPECT_EQ(command.code, c.code);
        EXPECT_EQ(command.payload, c.payload);
    }
}

// Separates the ways a call can go wrong. For the accessory port a sensor error and an empty
// answer both give -1, while a command that could not be sent gives 0.
TEST_F(QuarvoBLEDriverCommands, AnswersOfTheOwnWaitsJudgeErrorAndPayload)
{
    TestSupport::LogCapture log;
    sensor.SetReply(SensorCommand::SetAccessoryPort, {2, {}});
    EXPECT_EQ(driver.SetAccessoryPort(1), -1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 2 while setting accessory port")));
    sensor.SetReply(SensorCommand::SetAccessoryPort, {0, {}});
    EXPECT_EQ(driver.SetAccessoryPort(1), -1) << "an empty answer";
    // From here the link turns writes away, so the reply scripted above plays no part. The flag
    // must be cleared again below, or the later cases would repeat the unsent path instead of
    // reaching their replies.
    link.refuseWrites = true;
    EXPECT_EQ(driver.SetAccessoryPort(1), 0) << "not sent";
    EXPECT_TRUE(driver.ReadDeviceName(0).isEmpty());
    link.refuseWrites = false;

    // One byte cannot hold both version numbers. The call fails although the sensor reported no
    // error, which is why the log says "Error 0", and the caller's major number keeps its -1.
    sensor.SetReply(SensorCommand::GetFirmwareVersion, {0, Bytes({3})});
    int major = -1, minor = -1;
    EXPECT_FALSE(driver.GetFirmwareVersion(major, minor, nullptr));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 0 while getting firmware version")));
    EXPECT_EQ(major, -1);

    // An error also ends in an empty name, just like the refused write above; the log line is what
    // tells the two apart.
    sensor.SetReply(SensorCommand::ReadDeviceName, {1, {}});
    EXPECT_TRUE(driver.ReadDeviceName(0).isEmpty());
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 1 reading device name")));

    // A non-zero error makes the call return false even though the command itself was sent.
    sensor.SetReply(SensorCommand::LogStart, {5, {}});
    EXPECT_FALSE(driver.StartLogging(1, false));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 5 while starting logging")));
}

// Counts of 0 and 17 lie just outside the accepted range and are refused before anything is sent;
// 1 and 16 are its two ends.
TEST_F(QuarvoBLEDriverCommands, ReadsAndWritesNonVolatileRecordsOfOneToSixteenBytes)
{
    TestSupport::LogCapture log;
    // Seventeen bytes, so that the refused count of 17 still has real data behind it.
    const std::vector<quint8> record = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    // Taken before the refused calls, so that an unchanged total afterwards shows that none of
    // them reached the sensor.
    const int before = int(sensor.Commands().size());
    EXPECT_FALSE(driver.WriteNvr(4, record.data(), 0));
    EXPECT_FALSE(driver.WriteNvr(4, record.data(), 17));
    EXPECT_TRUE(log.Contains(QStringLiteral("Invalid count 17 while writing NVR")));
    // One byte larger than the longest permitted read, matching the refused count of 17.
    quint8 buffer[17] = {};
    int count = -1;
    EXPECT_FALSE(driver.ReadNvr(4, buffer, 0, &count));
    EXPECT_FALSE(driver.ReadNvr(4, buffer, 17, &count));
    EXPECT_TRUE(log.Contains(QStringLiteral("Invalid count 0 while reading NVR")));
    EXPECT_EQ(int(sensor.Commands().size()), before) << "refused counts send nothing";

    // A write carries the record number plus the data, so the payloads are 2 and 17 bytes long.
    // The read asks for 16 both times, and the count returned is the stored length, not the length
    // requested.
    for (int length : {1, 16}) {
        ASSERT_TRUE(driver.WriteNvr(4, record.data(), length));
        EXPECT_EQ(LastCommand().payload.size(), size_t(length + 1));
        EXPECT_EQ(sensor.GetNvr(4), std::vector<quint8>(record.begin(), record.begin() + length));
        ASSERT_TRUE(driver.ReadNvr(4, buffer, 16, &count));
        EXPECT_EQ(count, length);
        EXPECT_EQ(LastCommand().payload, Bytes({4, 16}));
    }
    // Here the record is placed in the sensor directly. Asking for 4 bytes of a 2-byte record
    // succeeds and reports 2.
    sensor.SetNvr(9, Bytes({0xAA, 0xBB}));
    ASSERT_TRUE(driver.ReadNvr(9, buffer, 4, &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(buffer[1], 0xBB);
    EXPECT_FALSE(driver.ReadNvr(10, buffer, 4, &count)) << "the sensor has no such record";
    // The count of 2 is valid, so this write does reach the sensor, and its error 6 is what makes
    // the call fail.
    sensor.SetReply(SensorCommand::WriteNvr, {6, {}});
    EXPECT_FALSE(driver.WriteNvr(4, record.data(), 2));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 6 while writing NVR")));
}

// The status is built from two sources: record 0x1F tells whether there is a session, and the
// status answer gives the rest.
TEST_F(QuarvoBLEDriverCommands, LogStatusReadsTheSessionRecordThenTheStatus)
{
    sensor.SetNvr(0x1F, Bytes({1}));
    // The bytes are the active flag, the logged length in three bytes and the memory size in two,
    // low byte first. So 00 01 02 is 0x020100, and 10 00 is 16 units of 1024 bytes.
    sensor.SetReply(SensorCommand::LogStatus, {0, Bytes({1, 0x00, 0x01, 0x02, 0x10, 0x00})});
    BLELogStatus status = driver.GetLogStatus();
    EXPECT_TRUE(status.answered);
    EXPECT_TRUE(status.loggingActive);
    EXPECT_TRUE(status.hasSession);
    EXPECT_EQ(status.loggedLength, 0x020100);
    EXPECT_EQ(status.memoryBytes, 16 * 1024);
    EXPECT_TRUE(status.hasStoredData);

    // Four bytes leave out the memory size, and 131072 is reported in its place. The session
    // record still holds 1, but a logged length of zero means that no data is stored.
    sensor.SetReply(SensorCommand::LogStatus, {0, Bytes({0, 0, 0, 0})});
    status = driver.GetLogStatus();
    EXPECT_TRUE(status.answered);
    EXPECT_EQ(status.memoryBytes, 131072);
    EXPECT_FALSE(status.hasStoredData) << "a session that logged nothing";

    // A record that exists but holds 0 counts as no session. The short answer starts with 1, yet
    // logging must not be reported as active, because nothing is taken from an answer that is too
    // short.
    sensor.SetNvr(0x1F, Bytes({0}));
    sensor.SetReply(SensorCommand::LogStatus, {0, Bytes({1, 0})});
    status = driver.GetLogStatus();
    EXPECT_FALSE(status.hasSession) << "a cleared session record";
    EXPECT_FALSE(status.answered) << "three bytes are too few";
    EXPECT_FALSE(status.loggingActive);

    // No usable answer arrives here, and the status must say so rather than pass for an idle
    // logger.
    sensor.SetReply(SensorCommand::LogStatus, {0, {}, -1, true});
    EXPECT_FALSE(driver.GetLogStatus().answered);
}

TEST_F(QuarvoBLEDriverCommands, ConnectionInfoTakesWhatTheAnswerCarries)
{
    // The same object is used for each answer in turn, so a value seen after one call may have
    // been set by an earlier one.
    BLEConnectionInfo info;
    // The first byte is the connected flag and the next three are the serial number, low byte
    // first: 40 E2 01 is 0x01E240, or 123456. The two trailing 9s are not taken as sizes; both
    // stay at 20 and are marked as not valid.
    sensor.SetReply(SensorCommand::GetUsbBleInfo, {0, Bytes({1, 0x40, 0xE2, 0x01, 9, 9})});
    EXPECT_TRUE(driver.GetConnectionInfo(info));
    EXPECT_TRUE(info.connected);
    EXPECT_EQ(info.serial, 123456);
    EXPECT_EQ(info.deviceTransmitSize, 20);
    EXPECT_EQ(info.deviceReceiveSize, 20);
    EXPECT_FALSE(info.sizesValid);

    // The ten-byte form adds both sizes, the interval and the heap value. The interval counts in
    // the 1.25 ms steps of Bluetooth LE, so 0x0010 is 16 steps, or 20 ms.
    sensor.SetReply(SensorCommand::GetUsbBleInfo, {0, Bytes({0, 1, 0, 0, 140, 100, 0x10, 0x00, 0x34, 0x12})});
    EXPECT_TRUE(driver.GetConnectionInfo(info));
    EXPECT_FALSE(info.connected);
    EXPECT_EQ(info.serial, 1);
    EXPECT_EQ(info.deviceTransmitSize, 140);
    EXPECT_EQ(info.deviceReceiveSize, 100);
    EXPECT_EQ(info.intervalMs, 20);
    EXPECT_EQ(info.heap, 0x1234);
    EXPECT_TRUE(info.sizesValid);

    // The single byte is 1 but is not read as the connected flag. The return value therefore says
    // only that the sensor answered without an error, not that the fields were filled.
    sensor.SetReply(SensorCommand::GetUsbBleInfo, {0, Bytes({1})});
    EXPECT_TRUE(driver.GetConnectionInfo(info)) << "a short answer still succeeds";
    EXPECT_FALSE(info.connected);
    TestSupport::LogCapture log;
    // Unlike a short answer, a non-zero error makes the call fail.
    sensor.SetReply(SensorCommand::GetUsbBleInfo, {3, {}});
    EXPECT_FALSE(driver.GetConnectionInfo(info));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 3 while getting connection info")));
}

// The payload of every custom sub-command, byte for byte.
TEST_F(QuarvoBLEDriverCommands, CustomCommandsLayTheirFieldsOut)
{
    // Service and code are left out of the row because all custom commands share them; the loop
    // checks both once for the whole table.
    struct Case {
        const char* name;
        std::function<bool(QuarvoBLEDriver&)> call;
        // The first byte is the sub-command and the fields follow, low byte first. Several calls
        // share a first byte, as tare, switch and beeper all do with 1, so the bytes after it must
        // match too.
        std::vector<quint8> payload;
    };
    // Sent unchanged after the sub-command, one byte and a 16-bit value, which makes a payload of
    // 12 bytes.
    const quint8 raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Some rows do more than copy their arguments. The "high" flag sets bit 7 of the channel, so 2
    // becomes 0x82, and a beeper that is not silent gets 0x03E8, which is 1000. The servo row
    // places the third value of each servo after both pairs. The stepper row packs its two flags
    // into one byte, here 2 for the second alone, and splits each 24-bit position: 0x030405 sends
    // 05 04 in its block and 03 near the end.
    const std::vector<Case> cases = {
        {"tare", [](QuarvoBLEDriver& d) { return d.CustomTare(); }, Bytes({1})},
        {"switch", [](QuarvoBLEDriver& d) { return d.CustomSetSwitch(1); }, Bytes({1, 1})},
        {"byte", [](QuarvoBLEDriver& d) { return d.CustomSetByte(9); }, Bytes({1, 9})},
        {"beeper silent", [](QuarvoBLEDriver& d) { return d.CustomSetBeeper(true); }, Bytes({1, 0, 0})},
        {"beeper on", [](QuarvoBLEDriver& d) { return d.CustomSetBeeper(false); }, Bytes({1, 0xE8, 0x03})},
        {"outputs", [](QuarvoBLEDriver& d) { return d.CustomSetOutputs(0x0102, 0x0304); }, Bytes({1, 2, 1, 4, 3})},
        {"melt ramp", [](QuarvoBLEDriver& d) { return d.CustomSetMeltTempRamp(90, 5); }, Bytes({1, 90, 5})},
        {"parameter", [](QuarvoBLEDriver& d) { return d.CustomSetParameter(3, 4); }, Bytes({2, 3, 4})},
        {"channel value high", [](QuarvoBLEDriver& d) { return d.CustomSetChannelValue(2, true, 0x1234); },
         Bytes({2, 0x82, 0x34, 0x12})},
        {"trigger", [](QuarvoBLEDriver& d) { return d.CustomSetTrigger(1, 2, 3, 4); },
         Bytes({2, 1, 0, 2, 0, 3, 0, 4, 0})},
        {"frequency", [](QuarvoBLEDriver& d) { return d.CustomSetFrequency(0x01020304); }, Bytes({2, 4, 3, 2, 1})},
        {"mode", [](QuarvoBLEDriver& d) { return d.CustomSetMode(6); }, Bytes({2, 6})},
        {"sensor parameter", [](QuarvoBLEDriver& d) { return d.CustomSetSensorParameter(0x0506); },
         Bytes({2, 6, 5})},
        {"output level", [](QuarvoBLEDriver& d) { return d.CustomSetOutputLevel(1, 0x0203); },
         Bytes({2, 1, 0xB2, 0, 3, 2, 0, 0})},
        {"color", [](QuarvoBLEDriver& d) { return d.CustomSetColor(0xAABBCCDD, 2); },
         Bytes({3, 0xDD, 0xCC, 0xBB, 0xAA, 2})},
        {"servo", [](QuarvoBLEDriver& d) { return d.CustomMoveServo(true, 1, 2, 3, false, 4, 5, 6); },
         Bytes({3, 1, 1, 0, 2, 0, 4, 0, 5, 0, 3, 0, 6, 0})},
        {"amplitude widened", [](QuarvoBLEDriver& d) { return d.CustomSetAmplitude(0xFFEE); },
         Bytes({3, 0xEE, 0xFF, 0, 0})},
        {"level byte", [](QuarvoBLEDriver& d) { return d.CustomSetLevelByte(8); }, Bytes({3, 8})},
        {"period", [](QuarvoBLEDriver& d) { return d.CustomSetPeriod(500); }, Bytes({4, 0xF4, 0x01})},
        {"vector display", [](QuarvoBLEDriver& d) { return d.CustomSetVectorDisplay(1, 1.0f, -2.0f); },
         Bytes({4, 1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0})},
        {"steppers",
         [](QuarvoBLEDriver& d) { return d.CustomMoveSteppers(false, 1, 2, 0x030405, true, 6, 7, 0x080910); },
         Bytes({4, 2, 1, 0, 2, 0, 0x05, 0x04, 6, 0, 7, 0, 0x10, 0x09, 0x03, 0x08})},
        {"wave byte", [](QuarvoBLEDriver& d) { return d.CustomSetWaveByte(2); }, Bytes({4, 2})},
        {"raw", [&](QuarvoBLEDriver& d) { return d.CustomSendRaw(1, 0x0203, raw); },
         Bytes({5, 1, 3, 2, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"melt calibration", [](QuarvoBLEDriver& d) { return d.CustomStartMeltTempCalibration(); }, Bytes({5})},
        {"pair", [](QuarvoBLEDriver& d) { return d.CustomSetPair(1, 2); }, Bytes({6, 1, 0, 2, 0})},
        {"cooldown", [](QuarvoBLEDriver& d) { return d.CustomStartMeltTempCooldown(40); }, Bytes({7, 40, 0})},
        {"melt stop", [](QuarvoBLEDriver& d) { return d.CustomStopMeltTempOperation(); }, Bytes({8})},
        {"duty cycle", [](QuarvoBLEDriver& d) { return d.CustomSetDutyCycle(7); }, Bytes({9, 7, 0, 0, 0})},
        {"accessory status", [](QuarvoBLEDriver& d) { return d.CustomRequestAccessoryStatus(); }, Bytes({9})},
        {"word", [](QuarvoBLEDriver& d) { return d.CustomSetWord(0x0A0B); }, Bytes({10, 0x0B, 0x0A})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.call(driver));
        const auto command = LastCommand();
        EXPECT_EQ(command.service, 0);
        EXPECT_EQ(command.code, SensorCommand::CustomCmd);
        EXPECT_EQ(command.payload, c.payload);
    }
    // These look rows up by position: 15 is the servo, 20 the steppers and 16 the amplitude. A row
    // inserted before them would shift the numbers, so add new rows at the end.
    EXPECT_EQ(cases[15].payload.size(), 14u);
    EXPECT_EQ(cases[20].payload.size(), 16u);
    EXPECT_EQ(cases[16].payload.size(), 5u);
}

// Replies are scripted per sub-command. Each query gets a good answer first and then, for most of
// them, one of the wrong length or with an error.
TEST_F(QuarvoBLEDriverCommands, CustomQueriesReadTheirAnswers)
{
    using Reply = SimulatedWirelessSensor::Reply;
    // The register needs exactly two bytes, low byte first. A third byte gives 0, while an error
    // gives -1, so a caller can tell these two apart but cannot tell a bad length from a register
    // holding 0.
    sensor.SetCustomReply(1, Reply{0, Bytes({0x34, 0x12})});
    EXPECT_EQ(driver.CustomReadRegister(), 0x1234);
    sensor.SetCustomReply(1, Reply{0, Bytes({0x34, 0x12, 0})});
    EXPECT_EQ(driver.CustomReadRegister(), 0);
    sensor.SetCustomReply(1, Reply{1, {}});
    EXPECT_EQ(driver.CustomReadRegister(), -1);

    bool flag = false;
    int value = 0;
    // A flag byte is followed by a 16-bit value, so three bytes are the least that can be read.
    sensor.SetCustomReply(4, Reply{0, Bytes({1, 0x22, 0x11})});
    EXPECT_TRUE(driver.CustomReadInput(flag, value));
    EXPECT_TRUE(flag);
    EXPECT_EQ(value, 0x1122);
    sensor.SetCustomReply(4, Reply{0, Bytes({1, 0x22})});
    EXPECT_FALSE(driver.CustomReadInput(flag, value)) << "too short for the value";

    TestSupport::LogCapture log;
    std::array<int, 4> stepper{};
    // Four 16-bit words come first, then one extra high byte for each of the first two: 0x10 above
    // 0x0001 gives 0x100001. The third and fourth values have no such byte.
    sensor.SetCustomReply(8, Reply{0, Bytes({1, 0, 2, 0, 3, 0, 4, 0, 0x10, 0x20})});
    EXPECT_TRUE(driver.CustomGetStepperInfo(stepper));
    EXPECT_EQ(stepper, (std::array<int, 4>{0x100001, 0x200002, 3, 4}));
    // Seven bytes cut the fourth word in half. The sensor's error is 0, so the logged count is
    // what explains the failure.
    sensor.SetCustomReply(8, Reply{0, Bytes({1, 0, 2, 0, 3, 0, 4})});
    EXPECT_FALSE(driver.CustomGetStepperInfo(stepper));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 0 while asking for stepper info: cnt=7")));

    // Both start opposite to the expected result, so the check fails if the driver leaves either
    // untouched.
    bool first = false, second = true;
    sensor.SetCustomReply(13, Reply{0, Bytes({1, 0, 0, 0})});
    EXPECT_TRUE(driver.CustomGetServoInfo(first, second));
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    sensor.SetCustomReply(13, Reply{0, Bytes({1, 0})});
    EXPECT_FALSE(driver.CustomGetServoInfo(first, second));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 0 while asking for servo info: cnt=2")));

    sensor.SetCustomReply(9, Reply{0, Bytes({6})});
    EXPECT_EQ(driver.CustomGetMeltTempStatus(), 6);
    // This has to follow the answer holding 6: only then would a byte left over from the earlier
    // answer show up as a wrong result.
    sensor.SetCustomReply(9, Reply{0, {}});
    EXPECT_EQ(driver.CustomGetMeltTempStatus(), 0) << "no stale byte of an earlier answer";
    // Without a usable answer the result is -1, which keeps it distinct from the 0 of an empty
    // one.
    sensor.SetCustomReply(9, Reply{0, {}, -1, true});
    EXPECT_EQ(driver.CustomGetMeltTempStatus(), -1);

    sensor.SetCustomReply(15, Reply{0, Bytes({1})});
    EXPECT_TRUE(driver.CustomIsActive());
    // An empty answer counts as not active, even directly after one that said active.
    sensor.SetCustomReply(15, Reply{0, {}});
    EXPECT_FALSE(driver.CustomIsActive());
}

}  // namespace
}  // namespace BleProtocolTest
