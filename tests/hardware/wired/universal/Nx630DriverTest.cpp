/*
 * Runs the driver against a simulated device that records its control requests, and checks both
 * the bytes sent and what the driver makes of the answers. Parameters go out singly or are
 * collected into a batch, identifications are read repeatedly until they settle, and memory
 * addresses are split over two request fields. The waits go through a pause object that adds up
 * the time.
 */
#include "hardware/wired/universal/Nx630Parameters.h"
#include "hardware/wired/universal/Nx630Rig.h"

#include <gtest/gtest.h>

#include <cstring>

using UniversalTestSupport::DriverRig;

namespace {

// Copies the bytes, because the offset need not be aligned for a 32-bit read.
std::uint32_t WordAt(const QByteArray& bytes, int offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

// Fills just the two leading words, magic and size; the rest of the 48 bytes stays zero.
QByteArray CalibrationRecord(std::uint32_t magic, std::uint32_t size)
{
    QByteArray record(48, 0);
    std::memcpy(record.data(), &magic, 4);
    std::memcpy(record.data() + 4, &size, 4);
    return record;
}

}  // namespace

TEST(Nx630Driver, BatchedParametersGoAsOneRequestBeforeTheNextSingleOne)
{
    DriverRig rig;
    rig.driver.SetBatching(true);
    EXPECT_TRUE(rig.driver.SetParameter(4, 6, 10));
    EXPECT_TRUE(rig.driver.SetParameter(0, 7, 2));
    EXPECT_TRUE(rig.device.Requests().empty());

    // Ending the batch mode sends nothing by itself. The collected parameters go out with the next
    // single write, ahead of it, so the device sees them in the order they were set.
    rig.driver.SetBatching(false);
    EXPECT_TRUE(rig.driver.SetParameter(35, 110, 1));
    const auto requests = rig.device.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].request, 0x62);
    ASSERT_EQ(requests[0].data.size(), 16);
    // A parameter takes two words in the batch: the number in the upper and the channel in the
    // lower 16 bits, then the value. A single write puts channel and number into the request
    // fields instead.
    EXPECT_EQ(WordAt(requests[0].data, 0), 6u << 16 | 4u);
    EXPECT_EQ(WordAt(requests[0].data, 4), 10u);
    EXPECT_EQ(WordAt(requests[0].data, 8), 7u << 16);
    EXPECT_EQ(WordAt(requests[0].data, 12), 2u);
    EXPECT_EQ(requests[1].request, 0x61);
    EXPECT_EQ(requests[1].value, 35);
    EXPECT_EQ(requests[1].index, 110);
    EXPECT_EQ(rig.device.Parameter(4, 6), 10u);

    rig.device.ClearRecord();
    // Flushing with nothing collected succeeds without a request.
    EXPECT_TRUE(rig.driver.FlushParameters());
    EXPECT_TRUE(rig.device.Requests().empty());
}

TEST(Nx630Driver, AFailedBatchShowsAtTheWriteThatFlushesIt)
{
    DriverRig rig;
    rig.driver.SetBatching(true);
    rig.driver.SetParameter(4, 6, 10);
    rig.driver.SetBatching(false);
    // Set after the batch has ended and before the next write, so it is that write which meets the
    // failure. It returns false because of the batch, yet its own value still reaches the device.
    rig.device.Stall(0x62);
    EXPECT_FALSE(rig.driver.SetParameter(4, 5, 1));
    EXPECT_EQ(rig.device.Parameter(4, 5), 1u);
}

TEST(Nx630Parameters, EncodesTheValuesTheDeviceTakesInItsOwnUnits)
{
    struct PeriodCase {
        double seconds;
        int id;
        std::uint32_t value;
    };
    // The parameter number selects the unit: the long periods go out in milliseconds under 3, and
    // those of a millisecond or less in nanoseconds under 4.
    for (const PeriodCase& c : {PeriodCase{1.0, 3, 1000}, PeriodCase{2.5, 3, 2500}, PeriodCase{0.001, 4, 1000000},
                                PeriodCase{0.00025, 4, 250000}}) {
        const auto setting = Nx630Parameter::EncodePeriod(c.seconds);
        EXPECT_EQ(setting.id, c.id) << c.seconds;
        EXPECT_EQ(setting.value, c.value) << c.seconds;
    }
    // The phase is in thousandths of a degree, and a full turn is 4,294,967,295. The sign is
    // reversed: +90 degrees becomes three quarters of a turn and −90 degrees one quarter, with
    // fractions cut off. The duty cycle uses the same full scale for 100 %, and negative values
    // become 0.
    EXPECT_EQ(Nx630Parameter::EncodePhase(90000.0), 3221225471u);
    EXPECT_EQ(Nx630Parameter::EncodePhase(-90000.0), 1073741823u);
    EXPECT_EQ(Nx630Parameter::EncodePhase(0.0), 0u);
    EXPECT_EQ(Nx630Parameter::EncodeDutyCycle(50.0), 2147483647u);
    EXPECT_EQ(Nx630Parameter::EncodeDutyCycle(100.0), 4294967295u);
    EXPECT_EQ(Nx630Parameter::EncodeDutyCycle(-5.0), 0u);
}

TEST(Nx630Driver, StableReadsNeedFourEqualValuesInARow)
{
    DriverRig rig;
    // The change to 0x65 starts the count again, so six reads are needed, with five waits of 50 ms
    // between them.
    rig.device.QueueRearPanelAnswers({0x64, 0x64, 0x65, 0x65, 0x65, 0x65});
    EXPECT_EQ(rig.driver.ReadRearPanelID(), 0x65);
    int responses = 0;
    // A read consists of a query to the device and a response from it; just the responses are
    // counted.
    for (const auto& request : rig.device.RequestsOf(0x67))
        responses += request.in ? 1 : 0;
    EXPECT_EQ(responses, 6);
    EXPECT_DOUBLE_EQ(rig.pause.ElapsedMs(), 250.0);

    rig.device.QueueSensorIdAnswers(2, {1128, 1128, 1128, 1128});
    EXPECT_EQ(rig.driver.ReadSensorId(2), 1128);
}

TEST(Nx630Driver, StableReadsGiveUpAtTheFourthFailure)
{
    struct Case {
        const char* name;
        std::vector<std::optional<int>> answers;
    };
    // A stalled request and the answer 0xFFFF both count as failures.
    for (const Case& c : {Case{"stalls", {std::nullopt}}, Case{"no accessory", {0xFFFF}}}) {
        DriverRig rig;
        rig.device.QueueRearPanelAnswers(c.answers);
        EXPECT_EQ(rig.driver.ReadRearPanelID(), 0) << c.name;
        EXPECT_DOUBLE_EQ(rig.pause.ElapsedMs(), 1200.0) << c.name;
    }
    DriverRig rig;
    rig.device.QueueRearPanelAnswers({std::nullopt});
    // A single read reports failure as -1, whereas the repeated read above returns 0, so callers
    // need different checks.
    EXPECT_EQ(rig.driver.ReadRearPanelIDOnce(), -1);
    rig.device.QueueRearPanelAnswers({100});
    EXPECT_EQ(rig.driver.ReadRearPanelIDOnce(), 100);
    const auto query = rig.device.RequestsOf(0x67).front();
    EXPECT_EQ(query.data, QByteArray("\x03\0\0\0\0\0\0", 7));
}

TEST(Nx630Driver, CalibrationRecordIsValidOnlyWithItsMagicAndSize)
{
    DriverRig rig;
    std::array<std::uint8_t, 48> record{};
    rig.device.SetCalibrationRecord(CalibrationRecord(0xC0EDBABE, 48));
    EXPECT_TRUE(rig.driver.ReadCalibrationBlock(record));
    const auto request = rig.device.RequestsOf(0xA1).back();
    // The record's address is 0xD41FF000, with the lower half in the value and the upper half in
    // the index.
    EXPECT_EQ(request.value, 0xF000);
    EXPECT_EQ(request.index, 0xD41F);

    rig.device.SetCalibrationRecord(CalibrationRecord(0xC0EDBABE, 47));
    EXPECT_FALSE(rig.driver.ReadCalibrationBlock(record));
    rig.device.SetCalibrationRecord(CalibrationRecord(0xDEADBEEF, 48));
    EXPECT_FALSE(rig.driver.ReadCalibrationBlock(record));
    // Magic and size are right here, but 40 bytes are a short read, which is refused too.
    rig.device.SetCalibrationRecord(CalibrationRecord(0xC0EDBABE, 48).left(40));
    EXPECT_FALSE(rig.driver.ReadCalibrationBlock(record));
}

TEST(Nx630Driver, AddressesSplitIntoValueAndIndex)
{
    DriverRig rig;
    std::uint8_t buffer[4] = {};
    rig.driver.ReadMemory(0x12345678, buffer, 4);
    rig.driver.EraseBlock(0x00020000, 0x4000);
    rig.driver.QueryA3(0x00010004);
    const auto memory = rig.device.RequestsOf(0xA0).front();
    EXPECT_EQ(memory.value, 0x5678);
    EXPECT_EQ(memory.index, 0x1234);
    const auto erase = rig.device.RequestsOf(0xA6).front();
    EXPECT_EQ(erase.value, 0);
    EXPECT_EQ(erase.index, 2);
    EXPECT_EQ(WordAt(erase.data, 0), 0x4000u);
    const auto query = rig.device.RequestsOf(0xA3).front();
    EXPECT_EQ(query.value, 4);
    EXPECT_EQ(query.index, 1);
    EXPECT_EQ(rig.driver.QueryA3(4), 0u);  // the simulated device answers no 0xA3

    EXPECT_TRUE(rig.driver.SendRequestA5(0x1FF));
    // Just the low byte is sent: 0x1FF arrives as 0xFF.
    EXPECT_EQ(rig.device.RequestsOf(0xA5).back().value, 0xFF);
    // A USB control transfer has a 16-bit length field, so 70,000 bytes cannot be asked for in one
    // request.
    EXPECT_FALSE(rig.driver.ReadMemory(0, buffer, 70000));
}

TEST(Nx630Driver, FirmwareVersionBytesAreSigned)
{
    DriverRig rig;
    rig.device.SetFirmwareVersion(2, -1, 7);
    int major = 0, minor = 0, build = 0;
    ASSERT_TRUE(rig.driver.GetFirmwareVersion(major, minor, build));
    EXPECT_EQ(major, 2);
    // The byte 0xFF has to come back as −1 and not as 255.
    EXPECT_EQ(minor, -1);
    EXPECT_EQ(build, 7);
}

TEST(Nx630Driver, WithoutADeviceEveryRequestFails)
{
    UniversalTestSupport::ClockPause pause;
    Nx630Driver driver(pause);
    EXPECT_EQ(driver.GetUsbDriver(), nullptr);
    EXPECT_FALSE(driver.StartStream(1));
    EXPECT_FALSE(driver.IsStreaming());
    // Failed reads return 0, which looks the same as a real zero. Stopping succeeds, since no
    // stream is running.
    EXPECT_EQ(driver.GetPortStates(), 0u);
    EXPECT_EQ(driver.ReadSensorId(0), 0);
    EXPECT_TRUE(driver.StopStream());
}
