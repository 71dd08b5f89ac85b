/*
 * Runs the sensor's probe commands and calibration writes against a scripted interface and a fake
 * BLE driver, so that bytes sent, error codes and log texts can be compared without hardware. A
 * rig is made for a sensor id, attached to a channel and given its replies or driver before the
 * call under test; afterwards the test looks at what the fakes recorded. Wired probes are judged
 * by the blocks written to their channel, wireless ones by what reached the driver. The voltage
 * tests need no transport and compare which macro a calibration reads once the gain is set.
 */
#include "hardware/bluetooth/Crc16Modbus.h"
#include "hardware/sensors/FakeBLEDriver.h"
#include "hardware/sensors/SensorRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <cmath>
#include <cstring>

using HardwareTestSupport::FakeBLEDriver;
using HardwareTestSupport::SensorRig;

namespace {

// The wired tests attach to this channel and look up the written blocks under it, so both uses
// must name the same one.
constexpr int OdoChannel = 3;

std::vector<quint8> Bytes(std::initializer_list<int> values)
{
    std::vector<quint8> bytes;
    for (int value : values)
        bytes.push_back(quint8(value));
    return bytes;
}

// Copies by the array's length and not up to a terminator, so zero bytes inside a raw block
// survive.
std::vector<quint8> Bytes(const QByteArray& text)
{
    return std::vector<quint8>(text.begin(), text.end());
}

// Precondition: the record holds at least four bytes, as memcpy does not look at its size; the
// caller asserts that first. Copying avoids reading a float through a byte pointer that may not be
// aligned.
float SensitivityOf(const std::vector<quint8>& record)
{
    float value;
    std::memcpy(&value, record.data(), sizeof value);
    return value;
}

}  // namespace

TEST(Crc16Modbus, GivesTheStandardCheckValues)
{
    // 0x4B37 is the well-known CRC-16/MODBUS check value for these nine digits. size() leaves out
    // the terminating zero, which would change the result.
    const QByteArray check("123456789");
    EXPECT_EQ(Crc16Modbus(reinterpret_cast<const quint8*>(check.constData()), int(check.size())), 0x4B37);
    const quint8 readRegisters[] = {0x01, 0x03, 0x07, 0x00, 0x00, 0x02};
    EXPECT_EQ(Crc16Modbus(readRegisters, 6), 0x7FC5);
    const quint8 readMore[] = {0x01, 0x03, 0x09, 0x00, 0x00, 0x07};
    EXPECT_EQ(Crc16Modbus(readMore, 6), 0x9407);
    // An empty message leaves the CRC at its start value, and the null pointer must not be read
    // when the length is 0.
    EXPECT_EQ(Crc16Modbus(nullptr, 0), 0xFFFF);
}

// ---- The wired optical dissolved-oxygen probe's command exchange ----

TEST(OdoCommandExchange, SendsHeaderAndDataThenAcceptsTheCommandsOwnCode)
{
    SensorRig rig(236);
    rig.Attach(OdoChannel);
    // Replies are queued before the call, which writes and reads in one go. This one is a length
    // byte, 0 as no data follows, then the response code low byte first: 0x30, 0x01 is 0x0130, the
    // command itself.
    rig.interface.scriptedReads.push_back(Bytes({0, 0x30, 0x01}));
    quint8 data[] = {7, 8, 9};
    EXPECT_TRUE(rig.sensor.ExecuteODOWriteCmd(0x0130, data, 3, nullptr));
    const auto& written = rig.interface.written[OdoChannel];
    ASSERT_EQ(written.size(), 2u);
    // The header is 0x37, the data length and the command low byte first. The data follows as a
    // write of its own.
    EXPECT_EQ(written[0], Bytes({0x37, 3, 0x30, 0x01}));
    EXPECT_EQ(written[1], Bytes({7, 8, 9}));
}

TEST(OdoCommandExchange, AReadCopiesAtMostItsLengthOfTheAnswer)
{
    SensorRig rig(267);
    rig.Attach(OdoChannel);
    // Response code 1 is accepted whatever command was sent.
    rig.interface.scriptedReads.push_back(Bytes({3, 0x01, 0x00}));
    // The header announces three bytes but the caller has room for two, so 0xCC is dropped and
    // outLength gives the bytes copied, not the bytes answered.
    rig.interface.scriptedReads.push_back(Bytes({0xAA, 0xBB, 0xCC}));
    quint8 data[2] = {};
    int outLength = -1;
    // This call passes outLength and takes the read form: the 2 is the room in data, not a count
    // of bytes to send.
    ASSERT_TRUE(rig.sensor.ExecuteODOWriteCmd(48, data, 2, &outLength));
    EXPECT_EQ(outLength, 2);
    EXPECT_EQ(data[0], 0xAA);
    EXPECT_EQ(data[1], 0xBB);
    // A read sends the header only, with length 0.
    const auto& written = rig.interface.written[OdoChannel];
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], Bytes({0x37, 0, 48, 0}));
}

TEST(OdoCommandExchange, EachFailureIsLoggedAndAnswersFalse)
{
    struct Case {
        const char* name;
        bool attached;
        int length;
        // Replies in the order they are read. With an empty list the header read fails; a header
        // that announces data with no second entry makes the data read fail.
        std::vector<std::vector<quint8>> replies;
        const char* logged;
    };
    // The rows follow the exchange from the attachment check to the response code. A length of 33
    // is refused both in the request and in the answer. In the last row command 0x30 is answered
    // with 0x31, which is neither the command nor the accepted 1.
    const Case cases[] = {
        {"no interface", false, 0, {}, "ExecuteODOWriteCmd: No interface detected"},
        {"request too long", true, 33, {}, "ExecuteODOWriteCmd: Request data length is too large: 33"},
        {"no response header", true, 0, {}, "ExecuteODOWriteCmd: Failed to read response header"},
        {"response too long", true, 0, {Bytes({33, 1, 0})}, "ExecuteODOWriteCmd: Response data length is too large: 33"},
        {"response data missing", true, 0, {Bytes({5, 1, 0})}, "ExecuteODOWriteCmd: Failed to read response data"},
        {"another response code", true, 0, {Bytes({0, 0x31, 0})}, "0x31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SensorRig rig(236);
        if (c.attached)
            rig.Attach(OdoChannel);
        for (const auto& reply : c.replies)
            rig.interface.scriptedReads.push_back(reply);
        TestSupport::LogCapture log;
        // As long as the longest request in the table, so the refused length of 33 still describes
        // real memory.
        quint8 data[33] = {};
        EXPECT_FALSE(rig.sensor.ExecuteODOWriteCmd(0x30, data, c.length, nullptr));
        EXPECT_TRUE(log.Contains(QLatin1String(c.logged))) << log.Messages().join('|').toStdString();
    }
}

TEST(OdoCommandExchange, AFailedWriteStopsBeforeTheAnswerIsRead)
{
    SensorRig rig(236);
    rig.Attach(OdoChannel);
    rig.interface.sensorWritesFail = true;
    // A valid answer is waiting; that it is still queued at the end shows that the call returned
    // right after the failed write.
    rig.interface.scriptedReads.push_back(Bytes({0, 1, 0}));
    TestSupport::LogCapture log;
    EXPECT_FALSE(rig.sensor.ExecuteODOWriteCmd(0x30, nullptr, 0, nullptr));
    EXPECT_TRUE(log.Contains(QStringLiteral("ExecuteODOWriteCmd: Failed to write command")));
    EXPECT_EQ(rig.interface.scriptedReads.size(), 1u);
}

// ---- The ozone sensor's sensitivity record ----

class OzoneCalibration : public ::testing::Test {
protected:
    // The interface gets only a pointer; the fixture owns the driver, so tests set its records and
    // flags directly. GoogleTest builds a new fixture for each test, but rows looped over inside
    // one test share it.
    OzoneCalibration()
    {
        rig.Attach(1);
        rig.interface.bleDriverObject = &driver;
    }
    SensorRig rig{2084};
    FakeBLEDriver driver;
};

TEST_F(OzoneCalibration, ChecksEveryItemBeforeTheRecordIsWritten)
{
    struct Case {
        const char* text;
        int error;
    };
    // The items are sensitivity, date code and check. In the accepted rows the check equals 3 *
    // (date code + 100 * the sensitivity without its sign): 3 * (2105 + 5050) = 21465. The ends
    // -25 and -75 are allowed, and nan counts as out of range although it compares false with both
    // ends. The date code's last two digits must be 01 to 12, so 2100 and 2013 give -6.
    const Case cases[] = {
        {"-50.5 2105 21465", 0},
        {"  -50.5   2105  21465 ", 0},
        {"-25 2001 13503", 0},
        {"-75 9912 52236", 0},
        {"-50.5 2105", -7},
        {"-50.5 2105 21465 1", -7},
        {"-24.99 2105 21465", -3},
        {"-75.01 2105 21465", -3},
        {"nan 2105 21465", -3},
        {"-50.5 1912 21021", -6},
        {"-50.5 2013 21324", -6},
        {"-50.5 2100 21450", -6},
        {"-50.5 9913 44889", -6},
        {"-50.5 2105 21466", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this the record of an accepted row would still be counted in the refused rows
        // after it.
        driver.records.clear();
        // 99 is none of the expected codes, so a 0 after success must have been stored by the
        // call.
        int error = 99;
        EXPECT_EQ(rig.sensor.WriteO3Calibration(QLatin1String(c.text), &error), c.error == 0);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(driver.records.count(34), c.error == 0 ? 1u : 0u);
    }
}

TEST_F(OzoneCalibration, WritesSensitivityAndDateCodeLittleEndianAndReadsThemBack)
{
    int error = 99;
    ASSERT_TRUE(rig.sensor.WriteO3Calibration(QStringLiteral("-50.5 2105 21465"), &error));
    const std::vector<quint8>& record = driver.records.at(34);
    ASSERT_EQ(record.size(), 6u);
    EXPECT_EQ(SensitivityOf(record), -50.5f);
    // The date code is two bytes, low one first: 2105 is 0x0839, so record[4] is 0x39 and
    // record[5] is 0x08.
    EXPECT_EQ(record[4] | (record[5] << 8), 2105);
    // This one read is the write's own read-back, since ReadSensitivity has not been called yet.
    EXPECT_EQ(driver.reads, 1);

    QString text;
    ASSERT_TRUE(rig.sensor.ReadSensitivity(text));
    EXPECT_EQ(text, QStringLiteral("-50.50 2105"));
}

TEST_F(OzoneCalibration, AFourByteRecordHasNoDateCode)
{
    // -33.25 has an exact float form, so the two decimals in the expected text involve no
    // rounding.
    const float sensitivity = -33.25f;
    std::vector<quint8> record(4);
    std::memcpy(record.data(), &sensitivity, 4);
    driver.records[34] = record;
    QString text;
    ASSERT_TRUE(rig.sensor.ReadSensitivity(text));
    EXPECT_EQ(text, QStringLiteral("-33.25 0000"));
}

TEST_F(OzoneCalibration, ProbeFailuresAnswerMinusOne)
{
    struct Case {
        const char* name;
        bool writeFails;
        bool corrupts;
        bool readFails;
        const char* logged;
    };
    // In the last row both driver calls succeed; only comparing the bytes read back with those
    // sent shows that something else was stored.
    const Case cases[] = {
        {"write refused", true, false, false, "Error: O3 cal data failed to write"},
        {"read back refused", false, false, true, "Error: O3 cal data failed to read back"},
        {"another record kept", false, true, false, "Error: O3 cal data failed to verify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three flags are set for each row, because a flag left over from the row before would
        // change which step fails.
        driver.writeFails = c.writeFails;
        driver.corruptsWrites = c.corrupts;
        driver.readFails = c.readFails;
        TestSupport::LogCapture log;
        int error = 0;
        EXPECT_FALSE(rig.sensor.WriteO3Calibration(QStringLiteral("-50.5 2105 21465"), &error));
        EXPECT_EQ(error, -1);
        EXPECT_TRUE(log.Contains(QLatin1String(c.logged)));
    }
}

TEST(OzoneCalibrationTarget, AnotherSensorOrNoDriverIsRefusedBeforeTheText)
{
    // Sensor 2084 accepts this same text, so the -5 comes from the id alone.
    SensorRig other(2085);
    other.Attach(1);
    FakeBLEDriver driver;
    other.interface.bleDriverObject = &driver;
    TestSupport::LogCapture log;
    int error = 0;
    EXPECT_FALSE(other.sensor.WriteO3Calibration(QStringLiteral("-50.5 2105 21465"), &error));
    EXPECT_EQ(error, -5);
    EXPECT_TRUE(log.Messages().isEmpty());

    SensorRig withoutDriver(2084);
    withoutDriver.Attach(1);
    // Two items would give -7 if they were parsed; -1 shows that the driver is looked for first.
    EXPECT_FALSE(withoutDriver.sensor.WriteO3Calibration(QStringLiteral("-50.5 2105"), &error));
    EXPECT_EQ(error, -1);

    QString text;
    EXPECT_FALSE(withoutDriver.sensor.ReadSensitivity(text));
    EXPECT_TRUE(log.Contains(QStringLiteral("Failed to read sensitivity from sensor")));
}

// ---- Cap coefficients ----

namespace {

// Nine coefficients and their check value; the check was computed apart
// from this code (CRC-16/MODBUS over the floats' "%08X" texts, bytes
// swapped).
const QByteArray WirelessCapText("1.5 -2.25 0.001 100 0 3.14159 -0.5 2e-3 42 1446");

// Sixteen coefficient bytes 01..10, the serial field of month 9, year 21,
// serial 42, and the check byte.
const QByteArray WiredCapHex("0102030405060708090A0B0C0D0E0F109150002A6D");

// Builds a block in which only the serial field can be wrong: the 16 coefficient bytes of
// WiredCapHex, the field high byte first, and a fresh check byte. The field holds the month in its
// top 4 bits, the year in the next 8 and the serial in the low 20: 0x9150002A is month 9, year
// 0x15 = 21, serial 0x2A = 42.
QByteArray WiredBlockWithSerialField(quint32 field)
{
    QByteArray block = QByteArray::fromHex(WiredCapHex.left(32));
    for (int shift = 24; shift >= 0; shift -= 8)
        block.append(char((field >> shift) & 0xFF));
    quint8 sum = 0;
    for (char byte : block)
        sum = quint8(sum + quint8(byte));
    // The check byte brings the sum of all 21 bytes to 0 modulo 256. In WiredCapHex the first 20
    // add up to 0x193, of which 0x93 is kept, and 0x100 - 0x93 = 0x6D.
    block.append(char(quint8(-sum)));
    return block;
}

}  // namespace

TEST(WirelessCapCoefficients, TenCheckedItemsReachTheProbe)
{
    SensorRig rig(2049);
    rig.Attach(1);
    FakeBLEDriver driver;
    rig.interface.bleDriverObject = &driver;
    // The wireless path leaves the caller's value alone on success, while the wired one stores 0,
    // so callers must go by the returned bool.
    int error = 77;
    ASSERT_TRUE(rig.sensor.WriteCapCoefficients(WirelessCapText, &error));
    EXPECT_EQ(error, 77) << "written only on failure";
    ASSERT_EQ(driver.capCoefficients.size(), 1u);
    const QuarvoBLEDriver::OdoCapCoefficients expected{1.5, -2.25, 0.001, 100, 0, 3.14159, -0.5, 2e-3, 42, 0x1446};
    EXPECT_EQ(driver.capCoefficients[0], expected);
}

TEST(WirelessCapCoefficients, RefusesBeforeTheProbeIsTouched)
{
    struct Case {
        QByteArray text;
        int error;
    };
    // A wrong number of items or one that does not parse gives -7, a check that parses but differs
    // gives -5. The low 16 bits of 11446 are 0x1446, so cutting it to 16 bits before comparing
    // would accept it.
    const Case cases[] = {
        {"1.5 -2.25 0.001 100 0 3.14159 -0.5 2e-3 1446", -7},
        {WirelessCapText + " 5", -7},
        {"1.5 -2.25 x 100 0 3.14159 -0.5 2e-3 42 1446", -7},
        {"1.5 -2.25 0.001 100 0 3.14159 -0.5 2e-3 42 14G6", -7},
        {"1.5 -2.25 0.001 100 0 3.14159 -0.5 2e-3 42 1447", -5},
        {"1.5 -2.25 0.001 100 0 3.14159 -0.5 2e-3 42 11446", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SensorRig rig(2049);
        rig.Attach(1);
        FakeBLEDriver driver;
        rig.interface.bleDriverObject = &driver;
        int error = 0;
        EXPECT_FALSE(rig.sensor.WriteCapCoefficients(c.text, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(driver.capCoefficients.empty());
    }
}

TEST(WirelessCapCoefficients, AWrongCheckIsLoggedWithBothValues)
{
    SensorRig rig(2049);
    rig.Attach(1);
    TestSupport::LogCapture log;
    int error = 0;
    EXPECT_FALSE(rig.sensor.WriteCapCoefficients("1.5 -2.25 0.001 100 0 3.14159 -0.5 2e-3 42 1447", &error));
    // The computed check comes first, then the given one, in decimal: 0x1446 is 5190, 0x1447 is
    // 5191. No driver is set here, so the check is compared before a driver is looked for.
    EXPECT_EQ(log.Count(QStringLiteral("Cap coefficient checksum failure: 5190/5191")), 1);
    // A good text without a driver to take it.
    EXPECT_FALSE(rig.sensor.WriteCapCoefficients(WirelessCapText, &error));
    EXPECT_EQ(error, -1);
}

TEST(WiredCapCoefficients, TheBlockIsSentWithItsSerialAsText)
{
    const QByteArray forms[] = {WiredCapHex, WiredCapHex + "\n", WiredCapHex.toLower(), QByteArray::fromHex(WiredCapHex)};
    for (const QByteArray& form : forms) {
        SCOPED_TRACE(form.toHex().toStdString());
        SensorRig rig(236);
        rig.Attach(OdoChannel);
        int error = 99;
        ASSERT_TRUE(rig.sensor.WriteCapCoefficients(form, &error));
        EXPECT_EQ(error, 0);
        const auto& written = rig.interface.written[OdoChannel];
        ASSERT_EQ(written.size(), 2u);
        EXPECT_EQ(written[0], Bytes({0x34}));
        // The coefficients go out unchanged, then the serial as text: two-digit year, month
        // letter, six digits with leading zeros. The check byte is not passed on.
        EXPECT_EQ(written[1], Bytes(QByteArray::fromHex(WiredCapHex.left(32)) + "21J000042"));
    }
}

TEST(WiredCapCoefficients, MonthLettersSkipI)
{
    // Counted from 'A', month 9 would be 'I', so from there the letters move on by one: 9 gives
    // 'J' and 12 gives 'M'. Month 0 is accepted and written as '0'.
    const std::pair<int, char> months[] = {{0, '0'}, {1, 'A'}, {8, 'H'}, {9, 'J'}, {12, 'M'}};
    for (const auto& [month, letter] : months) {
        SensorRig rig(267);
        rig.Attach(OdoChannel);
        int error = 0;
        // The month is cast before the shift because 12 << 28 does not fit a signed int. 999999 is
        // the largest six-digit serial, and year 5 must come out as 05.
        ASSERT_TRUE(rig.sensor.WriteCapCoefficients(WiredBlockWithSerialField((quint32(month) << 28) | (5u << 20) | 999999u),
                                                    &error));
        EXPECT_EQ(rig.interface.written[OdoChannel][1], Bytes(QByteArray::fromHex(WiredCapHex.left(32)) +
                                                              QByteArray("05") + letter + "999999"));
    }
}

TEST(WiredCapCoefficients, RefusesBeforeTheProbeIsTouched)
{
    QByteArray badSum = QByteArray::fromHex(WiredCapHex);
    // One more in the first byte makes the sum 1 while the length stays valid, so the block gets
    // as far as the checksum.
    badSum[0] = char(badSum[0] + 1);
    struct Case {
        const char* name;
        QByteArray data;
        int error;
        const char* logged;
    };
    // The blocks from the helper have a correct check byte and so fail on the field alone. Their
    // values fit the bits but not the rules: 13 in four bits, 100 in eight, and 1000000 in twenty,
    // which hold up to 1048575.
    const Case cases[] = {
        {"a bad digit before the line end", WiredCapHex.left(41) + "G\n", -3, "Invalid hex digits found."},
        {"a bad digit among 42", WiredCapHex.left(40) + "-1", -3, "Invalid hex digits found."},
        {"44 digits", WiredCapHex + "00", -4, "Coefficient data must be 21 bytes: Attempted 22 bytes."},
        {"20 raw bytes", QByteArray::fromHex(WiredCapHex).left(20), -4,
         "Coefficient data must be 21 bytes: Attempted 20 bytes."},
        {"a sum that is not 0", badSum, -5, "Invalid checksum in cap coefficients"},
        {"month 13", WiredBlockWithSerialField((13u << 28) | (21u << 20) | 42u), -6,
         "Serial number month or year is invalid in cap coefficients: m=13, y=21"},
        {"year 100", WiredBlockWithSerialField((1u << 28) | (100u << 20) | 42u), -6,
         "Serial number month or year is invalid in cap coefficients: m=1, y=100"},
        {"a seven-digit serial", WiredBlockWithSerialField((1u << 28) | (21u << 20) | 1000000u), -6,
         "Serial number is invalid in cap coefficients"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SensorRig rig(236);
        rig.Attach(OdoChannel);
        TestSupport::LogCapture log;
        int error = 0;
        EXPECT_FALSE(rig.sensor.WriteCapCoefficients(c.data, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(log.Contains(QLatin1String(c.logged))) << log.Messages().join('|').toStdString();
        // Nothing on any channel, so not even the 0x34 block that goes ahead of the coefficients
        // was sent.
        EXPECT_TRUE(rig.interface.written.empty());
    }
}

TEST(WiredCapCoefficients, NoChannelOrAFailedWriteAnswersMinusOne)
{
    SensorRig unattached(236);
    TestSupport::LogCapture log;
    int error = 0;
    EXPECT_FALSE(unattached.sensor.WriteCapCoefficients(WiredCapHex, &error));
    EXPECT_EQ(error, -1);
    EXPECT_TRUE(log.Contains(QStringLiteral("No interface found to set ODO cap coefficients.")));

    SensorRig refusing(236);
    refusing.Attach(OdoChannel);
    refusing.interface.sensorWritesFail = true;
    EXPECT_FALSE(refusing.sensor.WriteCapCoefficients(WiredCapHex, &error));
    EXPECT_EQ(error, -1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Failed to send cap coefficient")));
}

TEST(CapCoefficients, AnotherSensorIsNotAnOdoProbe)
{
    // The channel is attached and the block is valid, so the -2 depends on the id alone.
    SensorRig rig(235);
    rig.Attach(OdoChannel);
    TestSupport::LogCapture log;
    int error = 0;
    EXPECT_FALSE(rig.sensor.WriteCapCoefficients(WiredCapHex, &error));
    EXPECT_EQ(error, -2);
    EXPECT_EQ(log.Count(QStringLiteral("Not an ODO-type sensor")), 1);
}

// ---- Voltage ranges ----

namespace {

// The measurements of a voltage sensor by name; the first is a simple
// calibration reading its first input, so that it can be rewired.
struct VoltageSensor {
    // Names are set after adding because the XML gives only id and type. Every Voltage calibration
    // then starts on the last measurement, so a test can see its input move to another. The last
    // name must not begin with Voltage, or that calibration would read itself.
    explicit VoltageSensor(int id, const QStringList& names) : rig(id)
    {
        for (int i = 0; i < names.size(); ++i) {
            QuarvoMeasurement& measurement =
                rig.Add(names[i].startsWith(QLatin1String("Voltage"))
                            ? QStringLiteral("ID=\"%1\" Type=\"UserCal\"").arg(i + 1)
                            : QStringLiteral("ID=\"%1\" Type=\"RawAnalog\" DataSize=\"2\"").arg(i + 1));
            measurement.SetName(names[i]);
        }
        for (QuarvoMeasurement* measurement : rig.sensor.GetMeasurementList(true))
            if (measurement->GetName().startsWith(QLatin1String("Voltage")))
                measurement->GetMacro()->AddInput(rig.sensor.GetMeasurementList(true).back()->GetMacro());
    }
    // Precondition: the measurement found has an input, since front() needs a list that is not
    // empty; the constructor sees to that for Voltage names. An unknown name gives null.
    QuarvoMeasurementMacro* FirstInputOf(const QString& name) const
    {
        for (QuarvoMeasurement* measurement : rig.sensor.GetMeasurementList(true))
            if (measurement->GetName() == name)
                return measurement->GetMacro()->GetInputs().front();
        return nullptr;
    }
    QuarvoMeasurementMacro* MacroOf(const QString& name) const
    {
        for (QuarvoMeasurement* measurement : rig.sensor.GetMeasurementList(true))
            if (measurement->GetName() == name)
                return measurement->GetMacro();
        return nullptr;
    }
    SensorRig rig;
};

}  // namespace

TEST(VoltageRange, TheGainPicksTheRangeOfAGroupSixSensor)
{
    // The gain is an index, not a factor: 0, 1 and 2 select 1x, 10x and 100x, and 3, which has no
    // range here, falls back to 1x.
    const std::pair<int, const char*> gains[] = {{0, "Range V1X"}, {1, "Range V10X"}, {2, "Range V100X"}, {3, "Range V1X"}};
    for (const auto& [gain, range] : gains) {
        SCOPED_TRACE(gain);
        VoltageSensor voltage(1000, {"Voltage", "Range V1X", "Range V10X", "Range V100X"});
        voltage.rig.groups.members.insert({1000, 6});
        voltage.rig.sensor.SetGain(gain);
        EXPECT_TRUE(voltage.rig.sensor.UpdateVoltageRange());
        EXPECT_EQ(voltage.FirstInputOf(QStringLiteral("Voltage")), voltage.MacroOf(QLatin1String(range)));
    }
}

TEST(VoltageRange, EachInputOfADualInputSensorFollowsItsOwnGain)
{
    // Range names run the input number and the factor together: In 1100x is input 1 at 100x, In
    // 210x is input 2 at 10x. The two gains differ, so mixing them up would show.
    VoltageSensor voltage(243, {"Voltage 1", "In 11x", "In 110x", "In 1100x", "Voltage 2", "In 21x", "In 210x",
                                "In 2100x"});
    voltage.rig.groups.members.insert({243, 3});
    voltage.rig.sensor.SetGain(2);
    voltage.rig.sensor.SetGain2(1);
    EXPECT_TRUE(voltage.rig.sensor.UpdateVoltageRange());
    EXPECT_EQ(voltage.FirstInputOf(QStringLiteral("Voltage 1")), voltage.MacroOf(QStringLiteral("In 1100x")));
    EXPECT_EQ(voltage.FirstInputOf(QStringLiteral("Voltage 2")), voltage.MacroOf(QStringLiteral("In 210x")));
}

TEST(VoltageRange, OtherSensorsAreLeftAsTheyAre)
{
    // Without a group for id 1000, a gain of 1 must not move the input to Range V10X. The call
    // still answers true, as having nothing to rewire is no failure.
    VoltageSensor voltage(1000, {"Voltage", "Range V1X", "Range V10X", "Range V100X"});
    QuarvoMeasurementMacro* before = voltage.FirstInputOf(QStringLiteral("Voltage"));
    voltage.rig.sensor.SetGain(1);
    EXPECT_TRUE(voltage.rig.sensor.UpdateVoltageRange());
    EXPECT_EQ(voltage.FirstInputOf(QStringLiteral("Voltage")), before);
}
