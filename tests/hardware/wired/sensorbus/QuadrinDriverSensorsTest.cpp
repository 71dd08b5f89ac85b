/*
 * Checks what the driver learns about attached sensors: the id, the datasheet, the channel status
 * and the presence mask. Ids and datasheets are both read with request 0x01, told apart by the
 * length asked, and QueueSensorAnswers lines up one reply per read for a channel, with nullopt for
 * a read that fails. The tests then count the logged reads, since the number of retries is as much
 * part of the behaviour as the result. SensorDatasheetHeader is also tested alone, because its
 * total decides how many bytes the driver asks for next.
 */
#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/datasheets/BinaryDatasheetEncoder.h"
#include "hardware/wired/sensorbus/SensorBusFixture.h"
#include "hardware/wired/sensorbus/SensorDatasheetHeader.h"

namespace {

using SensorBusSim::SimulatedSensorBusDevice;
using SensorBusTestSupport::SensorBusFixture;

class QuadrinDriverSensorsTest : public SensorBusFixture {};

// An id counts once four good readings agree. A different value becomes the new reference and
// starts the count again: 0C20, 0C21, 0C21, 0C21, 0C21 needs five readings. Four failures in a row
// or ten readings without agreement give 0.
TEST_F(QuadrinDriverSensorsTest, TheSensorIdIsTheValueReadFourTimesRunning)
{
    // The replies queued for one channel, with the id, the number of readings and the pauses they
    // must lead to.
    struct Case {
        std::vector<std::optional<QByteArray>> answers;
        int id;
        int readings;
        std::vector<int> waits;
    };
    const std::optional<QByteArray> none;
    // The pause is 50 after a good reading and 100 after a failed one, but 1000 after the third
    // failure in a row. None follows the reading that settles the id, so four readings make three
    // pauses. The unsettled row does pause after its tenth reading, hence ten entries, and its
    // eleventh answer is never fetched.
    const Case cases[] = {
        {{SimulatedSensorBusDevice::SensorIdAnswer(0x0C20), SimulatedSensorBusDevice::SensorIdAnswer(0x0C20), SimulatedSensorBusDevice::SensorIdAnswer(0x0C20), SimulatedSensorBusDevice::SensorIdAnswer(0x0C20)}, 0x0C20, 4, {50, 50, 50}},
        {{SimulatedSensorBusDevice::SensorIdAnswer(0x0C20), SimulatedSensorBusDevice::SensorIdAnswer(0x0C21), SimulatedSensorBusDevice::SensorIdAnswer(0x0C21), SimulatedSensorBusDevice::SensorIdAnswer(0x0C21), SimulatedSensorBusDevice::SensorIdAnswer(0x0C21)}, 0x0C21, 5, {50, 50, 50, 50}},
        {{none, none, none, none}, 0, 4, {100, 100, 1000}},
        // A failure keeps the reference and its matches.
        {{SimulatedSensorBusDevice::SensorIdAnswer(7), SimulatedSensorBusDevice::SensorIdAnswer(7), none, SimulatedSensorBusDevice::SensorIdAnswer(7), SimulatedSensorBusDevice::SensorIdAnswer(7)}, 7, 5, {50, 50, 100, 50}},
        // A one-byte answer is a failed reading.
        {{QByteArray("\x07", 1), SimulatedSensorBusDevice::SensorIdAnswer(7), SimulatedSensorBusDevice::SensorIdAnswer(7), SimulatedSensorBusDevice::SensorIdAnswer(7), SimulatedSensorBusDevice::SensorIdAnswer(7)}, 7, 5, {100, 50, 50, 50}},
        // Ten readings that never settle.
        {{SimulatedSensorBusDevice::SensorIdAnswer(1), SimulatedSensorBusDevice::SensorIdAnswer(2), SimulatedSensorBusDevice::SensorIdAnswer(1), SimulatedSensorBusDevice::SensorIdAnswer(2), SimulatedSensorBusDevice::SensorIdAnswer(1), SimulatedSensorBusDevice::SensorIdAnswer(2), SimulatedSensorBusDevice::SensorIdAnswer(1), SimulatedSensorBusDevice::SensorIdAnswer(2), SimulatedSensorBusDevice::SensorIdAnswer(1), SimulatedSensorBusDevice::SensorIdAnswer(2), SimulatedSensorBusDevice::SensorIdAnswer(2)},
         0, 10, std::vector<int>(10, 50)},
    };
    // Each row gets its own channel. The request log is not cleared between rows, so the channel
    // number is what separates one row's readings from another's.
    int channel = 0;
    for (const Case& c : cases) {
        // The pauses carry no channel, so unlike the requests they must be cleared for every row.
        m_waits.clear();
        m_device.QueueSensorAnswers(channel, c.answers);
        EXPECT_EQ(m_driver->ReadSensorId(channel), c.id) << channel;
        int readings = 0;
        for (const auto& request : RequestsOf(0x01))
            readings += request.index == channel && request.length == 2;
        EXPECT_EQ(readings, c.readings) << channel;
        EXPECT_EQ(m_waits, c.waits) << channel;
        ++channel;
    }
}

// Tries the limits from both sides: the first field runs from 1 to 0x7000, the second from 4 to
// 8192, and neither size may exceed 8192. The total is the size plus the extension, but an
// extension of 3 adds nothing while one of 4 turns 100 into 104.
TEST(SensorDatasheetHeaderTest, FieldsOutOfRangeAreRefusedAndShortExtensionsIgnored)
{
    struct Case {
        QByteArray bytes;
        // The expected TotalSize(), or -1 where Parse must return no header.
        int total;
    };
    const Case cases[] = {
        {SimulatedSensorBusDevice::DatasheetHeader(1, 4, 100, 0), 100},
        {SimulatedSensorBusDevice::DatasheetHeader(0x7000, 8192, 8192, 8192), 16384},
        {SimulatedSensorBusDevice::DatasheetHeader(2101, 4096, 100, 3), 100},
        {SimulatedSensorBusDevice::DatasheetHeader(2101, 4096, 100, 4), 104},
        {SimulatedSensorBusDevice::DatasheetHeader(0, 4096, 100, 0), -1},
        {SimulatedSensorBusDevice::DatasheetHeader(0x7001, 4096, 100, 0), -1},
        {SimulatedSensorBusDevice::DatasheetHeader(2101, 3, 100, 0), -1},
        {SimulatedSensorBusDevice::DatasheetHeader(2101, 8193, 100, 0), -1},
        {SimulatedSensorBusDevice::DatasheetHeader(2101, 4096, 8193, 0), -1},
        {SimulatedSensorBusDevice::DatasheetHeader(2101, 4096, 100, 8193), -1},
        {SimulatedSensorBusDevice::DatasheetHeader(2101, 4096, 100, 0).left(7), -1},
    };
    for (const Case& c : cases) {
        // The length is passed as well, which is how the last row, cut to 7 bytes, comes to be
        // refused.
        const auto header = SensorDatasheetHeader::Parse(reinterpret_cast<const std::uint8_t*>(c.bytes.constData()),
                                                         int(c.bytes.size()));
        EXPECT_EQ(header ? header->TotalSize() : -1, c.total) << c.bytes.toHex().constData();
    }
}

// Reading has two stages with their own retries: 8-byte reads until a header is valid, then reads
// of the announced size until the bytes import as a datasheet.
TEST_F(QuadrinDriverSensorsTest, TheDatasheetIsReadAfterTheFirstValidHeaderAndImported)
{
    const QByteArray datasheet = DatasheetEncoding::Encode(DatasheetEncoding::EncodedDatasheet{});
    // The first three replies serve the header stage: a failed read, a header whose first field is
    // too large, and a good one. The next three serve the datasheet stage: a failed read, bytes
    // that are no datasheet, and the real one.
    m_device.QueueSensorAnswers(
        2, {std::nullopt, SimulatedSensorBusDevice::DatasheetHeader(0x7001, 4096, int(datasheet.size()), 0),
            SimulatedSensorBusDevice::DatasheetHeader(2101, 4096, int(datasheet.size()), 3), std::nullopt,
            QByteArray("garbage"), datasheet});
    const ZDatasheetDatabase database;
    QDomDocument document;
    // The imported datasheet is written into this element, so its Tag attribute shows that the
    // import took place.
    QDomElement sensor = document.createElement(QStringLiteral("Sensor"));
    document.appendChild(sensor);
    ASSERT_TRUE(m_driver->ReadSensorDatasheet(2, database, sensor));
    EXPECT_EQ(sensor.attribute(QStringLiteral("Tag")), QStringLiteral("VoltageProbe"));
    const auto reads = RequestsOf(0x01);
    ASSERT_EQ(reads.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reads[std::size_t(i)].length, 8);
    // The extended size of 3 is not counted.
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(reads[std::size_t(i)].length, datasheet.size());
}

// Each stage stops after five attempts. Bad headers end the call after 5 reads; one good header
// followed by bad datasheets makes 6, so the header is not read again when a datasheet fails.
TEST_F(QuadrinDriverSensorsTest, FiveBadHeadersOrFiveBadDatasheetsGiveUp)
{
    const ZDatasheetDatabase database;
    QDomDocument document;
    QDomElement sensor = document.createElement(QStringLiteral("Sensor"));
    m_device.QueueSensorAnswers(1, std::vector<std::optional<QByteArray>>(
                                       5, SimulatedSensorBusDevice::DatasheetHeader(0, 4096, 10, 0)));
    EXPECT_FALSE(m_driver->ReadSensorDatasheet(1, database, sensor));
    EXPECT_EQ(RequestsOf(0x01).size(), 5u);
    // Needed for the second count, which would otherwise include the five reads above.
    m_device.ClearRequests();
    std::vector<std::optional<QByteArray>> answers{SimulatedSensorBusDevice::DatasheetHeader(9, 4096, 10, 0)};
    answers.insert(answers.end(), 5, QByteArray(10, '\x55'));
    m_device.QueueSensorAnswers(1, answers);
    EXPECT_FALSE(m_driver->ReadSensorDatasheet(1, database, sensor));
    EXPECT_EQ(RequestsOf(0x01).size(), 6u);
}

// One 16-byte answer feeds both ReadChannelStatus and IsSensorPresent. When the request fails,
// both must also reset their output.
TEST_F(QuadrinDriverSensorsTest, ChannelStatusFillsItsFieldsAndPresenceComesFromByteTen)
{
    // The fields are signed and little-endian: FE is -2, and 00 80 at offset 2 is 0x8000, or
    // -32768. Bytes 11 and 13 are 1 while byte 12 is 0, so reading flag12 from a neighbour would
    // show.
    m_device.SetChannelStatus(3, QByteArray("\xFE\x01\x00\x80\x05\x00\x06\x00\x07\x00\x01\x01\x00\x01\xFF\x00", 16));
    QuadrinDriver::ChannelStatus status;
    ASSERT_TRUE(m_driver->ReadChannelStatus(3, status));
    EXPECT_EQ(status.state, -2);
    EXPECT_EQ(status.word2, -32768);
    EXPECT_EQ(status.word4, 5);
    EXPECT_EQ(status.word8, 7);
    EXPECT_TRUE(status.present);
    EXPECT_FALSE(status.flag12);
    EXPECT_EQ(status.byte14, -1);
    bool flag = false;
    EXPECT_TRUE(m_driver->IsSensorPresent(3, &flag));
    EXPECT_TRUE(flag);
    m_device.FailRequest(0xF1);
    EXPECT_FALSE(m_driver->IsSensorPresent(3, &flag));
    // The flag was true from the call before, so false here means the failing call wrote it.
    EXPECT_FALSE(flag);
    ASSERT_FALSE(m_driver->ReadChannelStatus(3, status));
    EXPECT_EQ(status.state, 0);
    // 0x0A has bits 1 and 3 set.
    m_device.SetPresenceMask(0x0000000A);
    std::uint32_t mask = 0;
    EXPECT_TRUE(m_driver->ReadSensorPresence(mask));
    EXPECT_EQ(mask, 0x0Au);
}

}  // namespace
