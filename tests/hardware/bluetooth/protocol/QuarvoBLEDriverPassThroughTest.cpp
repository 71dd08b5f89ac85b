/*
 * Tests the commands that carry another device's bytes through the sensor: SPI transfers,
 * accessory commands, the carbon dioxide module, the ODO probe and JTAG. The frame builders,
 * answer parsers and CRC are first tested alone on fixed bytes. The driver tests then send the
 * same frames through the simulated sensor, where long data is split into parts. Replies set by
 * hand cover short answers, errors and resending.
 */
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"

#include <QtCore/QtEndian>

#include <cstring>

#include "hardware/bluetooth/Crc16Modbus.h"
#include "hardware/bluetooth/protocol/OdoProbeFrames.h"

namespace BleProtocolTest {
namespace {

using Sim::SimulatedWirelessSensor;

// 0x4B37 is the published check value for this CRC over the digits 1 to 9. The other two inputs
// are the probe's read requests without their last two bytes; 0x7FC5 appears in the finished frame
// as C5 7F, low byte first.
TEST(Crc16Modbus, MatchesTheCheckValueAndTheProbeFrames)
{
    const char* check = "123456789";
    EXPECT_EQ(Crc16Modbus(reinterpret_cast<const quint8*>(check), 9), 0x4B37);
    const auto versions = Bytes({0x01, 0x03, 0x07, 0x00, 0x00, 0x02});
    EXPECT_EQ(Crc16Modbus(versions.data(), 6), 0x7FC5);
    const auto serial = Bytes({0x01, 0x03, 0x09, 0x00, 0x00, 0x07});
    EXPECT_EQ(Crc16Modbus(serial.data(), 6), 0x9407);
}

// A frame keeps its bytes in a larger buffer, so only the first "length" of them are copied for
// comparison.
std::vector<quint8> FrameBytes(const OdoProbe::Frame& frame)
{
    return {frame.bytes.begin(), frame.bytes.begin() + frame.length};
}

TEST(OdoProbeFrames, BuildsTheReadAndWriteFrames)
{
    EXPECT_EQ(FrameBytes(OdoProbe::GetVersionsFrame()), Bytes({0x01, 0x03, 0x07, 0x00, 0x00, 0x02, 0xC5, 0x7F}));
    EXPECT_EQ(FrameBytes(OdoProbe::GetSerialNumberFrame()), Bytes({0x01, 0x03, 0x09, 0x00, 0x00, 0x07, 0x07, 0x94}));
    const double coefficients[9] = {1, 2, 3, 4, 5, 6, 7, 8, -1.5};
    // The nine coefficients are split 5, 3 and 1. Each is a 4-byte float filling two registers,
    // and a frame adds 7 header bytes and 2 CRC bytes: five floats give 7 + 20 + 2 = 29.
    const struct {
        int group;
        int length;
        quint8 start;
        quint8 registers;
    } groups[] = {{0, 29, 0x0F, 10}, {1, 21, 0x10, 6}, {2, 13, 0x0D, 2}};
    for (const auto& g : groups) {
        const std::vector<quint8> frame = FrameBytes(OdoProbe::WriteCapCoefficientFrame(g.group, coefficients));
        ASSERT_EQ(int(frame.size()), g.length);
        EXPECT_EQ(std::vector<quint8>(frame.begin(), frame.begin() + 7),
                  Bytes({0x01, 0x10, g.start, 0, 0, g.registers, 2 * g.registers}));
        // The CRC covers everything before its own two bytes.
        EXPECT_EQ(Crc16Modbus(frame.data(), g.length - 2), qFromLittleEndian<quint16>(frame.data() + g.length - 2));
    }
    // The last group holds just the ninth coefficient, placed right after the seven header bytes.
    const std::vector<quint8> last = FrameBytes(OdoProbe::WriteCapCoefficientFrame(2, coefficients));
    EXPECT_EQ(std::vector<quint8>(last.begin() + 7, last.begin() + 11), Bytes({0, 0, 0xC0, 0xBF})) << "-1.5f LE";
}

TEST(OdoProbeFrames, ShortAnswersReadNothing)
{
    int v1 = -1, v2 = -1;
    QString serial;
    // A leading zero may come before the real answer and is skipped. Of 8 bytes 7 remain, just
    // enough for both versions; with 7 given, the last byte of the second version is missing.
    const auto versions = Bytes({0x00, 0x01, 0x03, 0x04, 0x01, 0x02, 0x03, 0x04});
    EXPECT_TRUE(OdoProbe::ParseVersionsAnswer(versions.data(), 8, v1, v2)) << "after the leading zero";
    EXPECT_EQ(v1, 0x0102);
    EXPECT_EQ(v2, 0x0304);
    EXPECT_FALSE(OdoProbe::ParseVersionsAnswer(versions.data(), 7, v1, v2)) << "byte 6 missing";
    std::vector<quint8> serialAnswer = Bytes({0x01, 0x03, 0x0E, 0x00, 'A', 'B', 'C'});
    // Four bytes come before the text, so 16 bytes leave room for exactly 12 characters: ABC and
    // nine Z. One byte fewer is refused rather than returned as a shorter serial number.
    serialAnswer.resize(16, 'Z');
    EXPECT_TRUE(OdoProbe::ParseSerialNumberAnswer(serialAnswer.data(), 16, serial));
    EXPECT_EQ(serial, QStringLiteral("ABCZZZZZZZZZ"));
    EXPECT_FALSE(OdoProbe::ParseSerialNumberAnswer(serialAnswer.data(), 15, serial));
    int received = 0, expected = 0;
    EXPECT_EQ(OdoProbe::CheckCapCoefficientAnswer(0, serialAnswer.data(), 3, received, expected),
              OdoProbe::CapAnswer::Unreadable);
    EXPECT_EQ(OdoProbe::CheckCapCoefficientAnswer(0, serialAnswer.data(), 15, received, expected),
              OdoProbe::CapAnswer::Unreadable);
    // An accepted write answer with a leading zero. The CRC is computed from the second byte on,
    // because the zero is not part of the frame.
    std::vector<quint8> accepted = Bytes({0x00, 0x01, 0x10, 0x0F, 0x00, 0x00, 0x0A});
    const quint16 crc = Crc16Modbus(accepted.data() + 1, 6);
    accepted.push_back(quint8(crc));
    accepted.push_back(quint8(crc >> 8));
    EXPECT_EQ(OdoProbe::CheckCapCoefficientAnswer(0, accepted.data(), 9, received, expected),
              OdoProbe::CapAnswer::Accepted);
    // The same bytes checked as an answer for group 1 fail on the start register, and both values
    // are handed back for the message.
    EXPECT_EQ(OdoProbe::CheckCapCoefficientAnswer(1, accepted.data(), 9, received, expected),
              OdoProbe::CapAnswer::WrongRegister);
    EXPECT_EQ(received, 0x0F);
    EXPECT_EQ(expected, 0x10);
}

class QuarvoBLEDriverPassThrough : public SensorLinkTest {
protected:
    void SetUp() override { AttachDriver(); }
};

// The first payload byte is the number of bytes to read, followed by at most 16 bytes to write.
TEST_F(QuarvoBLEDriverPassThrough, SplitsSpiTransfersIntoSixteenByteParts)
{
    TestSupport::LogCapture log;
    std::vector<quint8> data(40);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = quint8(i);
    // 40 bytes go out as 16, 16 and 8. With nothing to read, each payload starts with 0, so a full
    // part is 17 bytes long.
    ASSERT_TRUE(driver.XferQuadrinSpiData(1, data.data(), 40, nullptr, 0));
    auto transfers = CommandsOf(SensorCommand::XferQdrSpiData);
    ASSERT_EQ(transfers.size(), 3u);
    EXPECT_EQ(transfers[0].service, 2);
    EXPECT_EQ(transfers[0].payload.size(), 17u);
    EXPECT_EQ(transfers[1].payload[1], 16);
    EXPECT_EQ(transfers[2].payload, Bytes({0, 32, 33, 34, 35, 36, 37, 38, 39}));

    quint8 read[20] = {};
    // Once a read is wanted too, the written bytes must fit in a single transfer, so 20 are
    // refused instead of split.
    EXPECT_FALSE(driver.XferQuadrinSpiData(1, data.data(), 20, read, 4));
    EXPECT_TRUE(log.Contains(QStringLiteral("XferQuadrinSpiData: Write count 20 is too long")));
    // The two written bytes travel with the first transfer, which reads 16; the second sends no
    // data and reads the remaining 4. A total of five transfers also shows that the refused call
    // sent nothing.
    ASSERT_TRUE(driver.XferQuadrinSpiData(1, data.data(), 2, read, 20));
    transfers = CommandsOf(SensorCommand::XferQdrSpiData);
    ASSERT_EQ(transfers.size(), 5u);
    EXPECT_EQ(transfers[3].payload, Bytes({16, 0, 1}));
    EXPECT_EQ(transfers[4].payload, Bytes({4}));
    // The simulated sensor starts its pattern again at 0xA0 for each transfer, which reveals where
    // the second part was stored.
    EXPECT_EQ(read[15], 0xAF);
    EXPECT_EQ(read[16], 0xA0) << "the second transfer's first byte";

    // The single-transfer call does not split, so 17 bytes are an error here.
    EXPECT_FALSE(driver.XferSingleQuadrinSpiData(0, data.data(), 17, nullptr, 0));
    EXPECT_TRUE(log.Contains(QStringLiteral("XferSingleQuadrinSpiData: Rd/Wr count 0/17 is incorrect")));
    sensor.SetReply(SensorCommand::XferQdrSpiData, {0, Bytes({1, 2, 3, 4, 5, 6})});
    // The reply holds six bytes but four are wanted; the 0xEE filling shows whether more than that
    // is copied.
    std::memset(read, 0xEE, sizeof read);
    EXPECT_TRUE(driver.XferSingleQuadrinSpiData(0, nullptr, 0, read, 4));
    EXPECT_EQ(read[3], 4);
    EXPECT_EQ(read[4], 0xEE) << "only the bytes asked for";
    sensor.SetReply(SensorCommand::XferQdrSpiData, {3, {}});
    EXPECT_FALSE(driver.XferSingleQuadrinSpiData(0, nullptr, 0, read, 4));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 3 reading Quadrin SPI data")));
}

TEST_F(QuarvoBLEDriverPassThrough, AccessoryCommandsCarryTheirBytesBothWays)
{
    // The buffer works both ways: the answer overwrites the command, so the caller must not expect
    // its bytes to survive.
    quint8 command[4] = {0xA5, 0, 0, 0};
    EXPECT_TRUE(driver.SendAccessoryCommand(command, 4));
    EXPECT_EQ(command[1], 7);
    // Port 2 goes to service 3, and both arguments end up as the last two payload bytes.
    EXPECT_TRUE(driver.SendPortAccessoryCommand(2, 9));
    EXPECT_EQ(LastCommand().service, 3);
    EXPECT_EQ(LastCommand().payload, Bytes({0x64, 0x00, 0xB7, 2, 9}));
    TestSupport::LogCapture log;
    // Without an answer there is no error number from the sensor, and the log shows -1.
    sensor.SetReply(SensorCommand::XferAccessoryCmd, {0, {}, -1, true});
    EXPECT_FALSE(driver.SendPortAccessoryCommand(2, 9));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error -1 while sending accessory cmd")));
}

TEST_F(QuarvoBLEDriverPassThrough, CalibratesTheCarbonDioxideModule)
{
    EXPECT_TRUE(driver.SendCo2ZeroCommand());
    EXPECT_TRUE(driver.SendCo2FollowUp());
    const auto commands = CommandsOf(SensorCommand::RwCo2RawCmd);
    ASSERT_EQ(commands.size(), 2u);
    // The bytes after 0xFF add up to 0x88, and 0x78 brings the sum to 0x100.
    EXPECT_EQ(commands[0].payload, Bytes({0, 0xFF, 0x01, 0x87, 0x00, 0x00, 0x00, 0x00, 0x00, 0x78, 0x00}));
    EXPECT_EQ(commands[1].payload, Bytes({11}));
    // A block of 60 bytes is refused, whereas writing zero bytes from a null pointer succeeds.
    std::vector<quint8> tooLong(60);
    EXPECT_FALSE(driver.SendRawModuleCommand(0, tooLong.data(), 60));
    EXPECT_TRUE(driver.WriteRawModule(nullptr, 0, false));
}

TEST_F(QuarvoBLEDriverPassThrough, ReadsTheProbeWithAndWithoutALeadingZero)
{
    for (bool leadingZero : {false, true}) {
        SCOPED_TRACE(leadingZero);
        sensor.Probe().leadingZero = leadingZero;
        int version1 = 0, version2 = 0;
        QString serial;
        // The pauses are measured on the fixture's clock. Two of 100 ms make 200,000,000 ns, and
        // the check is a lower bound because other steps may add time.
        const qint64 before = clock.Nanoseconds();
        ASSERT_TRUE(driver.ReadOdoProbeInfo(version1, version2, serial));
        EXPECT_EQ(version1, 0x0102);
        EXPECT_EQ(version2, 0x0304);
        EXPECT_EQ(serial, QStringLiteral("ODO-123456"));
        EXPECT_GE(clock.Nanoseconds() - before, 200'000'000) << "two 100 ms pauses on the clock";
    }
    // The first recorded frame is the version request, complete with its CRC.
    EXPECT_EQ(sensor.Probe().frames[0], Bytes({0x01, 0x03, 0x07, 0x00, 0x00, 0x02, 0xC5, 0x7F}));
}

TEST_F(QuarvoBLEDriverPassThrough, AProbeAnswerTooShortFails)
{
    TestSupport::LogCapture log;
    // The header announces four data bytes but only two follow, so the read stops at the versions
    // and leaves the caller's numbers alone.
    sensor.SetReply(SensorCommand::RwCo2RawCmd, {0, Bytes({0x01, 0x03, 0x04, 0x01, 0x02})});
    int version1 = -1, version2 = -1;
    QString serial;
    EXPECT_FALSE(driver.ReadOdoProbeInfo(version1, version2, serial));
    EXPECT_TRUE(log.Contains(QStringLiteral("Failed to read 'Get Versions' response from ODO probe")));
    EXPECT_EQ(version1, -1);
}

TEST_F(QuarvoBLEDriverPassThrough, WritesTheCapCoefficientsInThreeGroups)
{
    QuarvoBLEDriver::OdoCapCoefficients values{1, 2, 3, 4, 5, 6, 7, 8, 9, 0x1446};
    sensor.Probe().leadingZero = true;
    ASSERT_TRUE(driver.WriteOdoCapCoefficients(values));
    const auto& probe = sensor.Probe();
    // Frames longer than 16 bytes travel in two parts: 29 as 16 and 13, 21 as 16 and 5, while 13
    // fits in one. The flag is true on a part that has more to follow.
    EXPECT_EQ(probe.parts,
              (std::vector<std::pair<int, bool>>{{16, true}, {13, false}, {16, true}, {5, false}, {13, false}}));
    ASSERT_EQ(probe.frames.size(), 3u);
    EXPECT_EQ(probe.frames[2][2], 0x0D);

    TestSupport::LogCapture log;
    // A wrong CRC in the answer is logged but does not fail the write.
    sensor.Probe().corruptCrc = true;
    EXPECT_TRUE(driver.WriteOdoCapCoefficients(values)) << "a bad CRC only warns";
    EXPECT_TRUE(log.Contains(QStringLiteral("Warning: 'Write Cap Coefficient 0': incorrect CRC from ODO probe")));
    // A wrong register does fail it. The message gives the received value first, then the expected
    // one.
    sensor.Probe().wrongRegister = 0x0E;
    EXPECT_FALSE(driver.WriteOdoCapCoefficients(values));
    EXPECT_TRUE(log.Contains(QStringLiteral(
        "Invalid register value (0x0e/0x0f) in response to 'Write Cap Coefficient 0' to ODO probe")));
}

TEST_F(QuarvoBLEDriverPassThrough, ADeferredPartThatFailsIsResentWhole)
{
    TestSupport::LogCapture log;
    QuarvoBLEDriver::OdoCapCoefficients values{};
    // This error answers each raw command, so the resend fails as well and the write gives up.
    sensor.SetReply(SensorCommand::RwCo2RawCmd, {2, {}});
    EXPECT_FALSE(driver.WriteOdoCapCoefficients(values));
    EXPECT_TRUE(log.Contains(
        QStringLiteral("Failed to send 'Deferred Write Cap Coefficient 0' cmd1 to ODO probe, resending")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Failed to send 'Write Cap Coefficient 0' cmd1 to ODO probe")));
    const auto commands = CommandsOf(SensorCommand::RwCo2RawCmd);
    // Three commands in all: the last starts with 0 instead of 10 and is the resend, and no later
    // group is tried.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].payload[0], 10);
    EXPECT_EQ(commands[2].payload[0], 0);
}

TEST_F(QuarvoBLEDriverPassThrough, ShiftsJtagBitsInExchangesOfSixtyFour)
{
    bool tdo = false;
    // Both pins high are sent as 3, TMS in bit 0 and TDI in bit 1.
    EXPECT_TRUE(driver.SendJtagBit(true, true, &tdo));
    EXPECT_EQ(LastCommand().payload, Bytes({3}));
    EXPECT_TRUE(tdo);

    // 70 bits take 9 bytes and are sent as 64 and 6. The second exchange still has 8 bytes for
    // each pin, zero beyond the first.
    std::vector<quint8> tms(9, 0x11);
    std::vector<quint8> tdi(9);
    for (size_t i = 0; i < tdi.size(); ++i)
        tdi[i] = quint8(0x30 + i);
    std::vector<quint8> out(9, 0xFF);
    ASSERT_TRUE(driver.SendJtagBits(70, tms.data(), tdi.data(), out.data()));
    const auto exchanges = CommandsOf(SensorCommand::SendJtagBits);
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_EQ(exchanges[0].payload[0], 64);
    EXPECT_EQ(exchanges[1].payload,
              Bytes({6, 0x11, 0, 0, 0, 0, 0, 0, 0, 0x38, 0, 0, 0, 0, 0, 0, 0}));
    // The simulated sensor returns the TDI bits as TDO, so the output must equal the input.
    EXPECT_EQ(std::vector<quint8>(out.begin(), out.begin() + 8), std::vector<quint8>(tdi.begin(), tdi.begin() + 8));
    // Only six bits of 0x38 are stored; the top two keep the caller's ones, giving 0xF8.
    EXPECT_EQ(out[8], quint8((0x38 & 0x3F) | 0xC0)) << "six bits stored, the rest kept";
    // A shift of no bits and a missing TMS buffer are both refused.
    EXPECT_FALSE(driver.SendJtagBits(0, tms.data(), tdi.data(), nullptr));
    EXPECT_FALSE(driver.SendJtagBits(8, nullptr, tdi.data(), nullptr));
}

}  // namespace
}  // namespace BleProtocolTest
