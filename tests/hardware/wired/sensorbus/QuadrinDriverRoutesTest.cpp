/*
 * Checks the two ways a QuadrinDriver request can reach the device: as a control transfer, or
 * wrapped in a header and sent over a pair of bulk endpoints. The driver starts with control
 * transfers and changes over once QueryTunnelEndpoints has found a usable pair. The first tests go
 * through the driver and the simulated device; the last two check the header, reply and counter
 * code without either.
 */
#include <gtest/gtest.h>

#include "hardware/wired/sensorbus/QuadrinTunnel.h"
#include "hardware/wired/sensorbus/SensorBusFixture.h"

namespace {

using SensorBusTestSupport::SensorBusFixture;

class QuadrinDriverRoutesTest : public SensorBusFixture {
protected:
    // Switches the driver to the bulk route; a test calls it before preparing answers.
    void Tunnel()
    {
        // Bit 7 of a USB endpoint address means IN, so 0x01 is the OUT side and 0x81 the IN side
        // that a tunnel needs.
        m_device.SetTunnelEndpoints(0x01, 0x81);
        ASSERT_TRUE(m_driver->QueryTunnelEndpoints());
        ASSERT_TRUE(m_driver->IsTunnelled());
        // Drops what the query itself logged, so tests can count requests from zero.
        m_device.ClearRequests();
    }
};

TEST_F(QuadrinDriverRoutesTest, WithoutADeviceEveryRequestFails)
{
    QuadrinDriver driver;
    std::uint8_t buffer[4] = {};
    EXPECT_FALSE(driver.VendorIn(0x21, 0, 0, buffer, 4));
    EXPECT_FALSE(driver.VendorOut(0x83, 0, 0));
    EXPECT_FALSE(driver.WriteDfuBlock(0, 96, 4, buffer));
    // Generation 1 is the failure value, the same as when the device refuses the request.
    EXPECT_EQ(driver.GetHardwareGeneration(), 1);
}

TEST_F(QuadrinDriverRoutesTest, ControlTransfersCarryRequestsUntilTunnelEndpointsAreKnown)
{
    m_device.SetInAnswer(0x21, 0, 3, "abcd");
    std::uint8_t buffer[4] = {};
    int got = 0;
    ASSERT_TRUE(m_driver->ReadChannelData(3, buffer, 4, &got));
    EXPECT_EQ(got, 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 4), QByteArray("abcd"));
    EXPECT_FALSE(m_device.Requests().back().tunnelled);
    // Both endpoints answered as IN: no tunnel.
    m_device.SetTunnelEndpoints(0x81, 0x82);
    EXPECT_FALSE(m_driver->QueryTunnelEndpoints());
    EXPECT_FALSE(m_driver->IsTunnelled());
}

TEST_F(QuadrinDriverRoutesTest, TunnelledRequestsTravelOverTheBulkEndpoints)
{
    Tunnel();
    m_device.SetInAnswer(0x21, 0, 1, "xy");
    char buffer[2] = {};
    int got = 0;
    ASSERT_TRUE(m_driver->ReadChannelData(1, buffer, 2, &got));
    EXPECT_EQ(got, 2);
    EXPECT_EQ(QByteArray(buffer, 2), QByteArray("xy"));
    ASSERT_TRUE(m_driver->WriteSensorData(1, "\x09\x01", 2));
    ASSERT_TRUE(m_driver->SendSensorCommand(1, 14));
    const auto requests = m_device.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests)
        EXPECT_TRUE(request.tunnelled);
    EXPECT_EQ(requests[1].data, QByteArray("\x09\x01", 2));
    EXPECT_EQ(requests[2].value, 14);
    // Zero means the driver fetched the reply of its writes too; one left behind would be taken
    // for the answer to the next request.
    EXPECT_EQ(m_device.PendingTunnelReads(), 0);
}

TEST_F(QuadrinDriverRoutesTest, AReplyAnnouncingMoreThanAskedFailsWithoutReadingTheData)
{
    Tunnel();
    // The reply announces one byte more than the 2 asked. The driver gives up at the reply, so the
    // data read stays pending.
    m_device.SetTunnelReplyFault(1, 0);
    std::uint8_t buffer[2] = {};
    EXPECT_FALSE(m_driver->ReadChannelData(0, buffer, 2));
    EXPECT_EQ(m_device.PendingTunnelReads(), 1);
}

TEST_F(QuadrinDriverRoutesTest, AReplyOfNoBytesSucceedsAndLeavesActualAlone)
{
    Tunnel();
    m_device.SetInAnswer(0x21, 0, 0, QByteArray());
    // A value no read can produce, so finding it afterwards proves that the count was not written.
    int got = -7;
    std::uint8_t buffer[2] = {};
    EXPECT_TRUE(m_driver->ReadChannelData(0, buffer, 2, &got));
    EXPECT_EQ(got, -7);
}

TEST_F(QuadrinDriverRoutesTest, ANonZeroTunnelStatusFailsBothDirections)
{
    Tunnel();
    m_device.SetTunnelReplyFault(0, 5);
    std::uint8_t buffer[2] = {};
    EXPECT_FALSE(m_driver->ReadChannelData(0, buffer, 2));
    EXPECT_FALSE(m_driver->SendSensorCommand(0, 14));
    // Clears the status fault, so the last failure can come only from the refused request.
    m_device.SetTunnelReplyFault(0, 0);
    m_device.FailRequest(0xC6);
    EXPECT_FALSE(m_driver->WriteSensorData(0, "\x01", 1));
}

TEST(QuadrinTunnelTest, HeaderAndReplyHaveTheirSignaturesAndFields)
{
    std::uint8_t header[QuadrinTunnel::kHeaderBytes];
    QuadrinTunnel::WriteHeader({0x0102, QuadrinTunnel::kTypeIn, 0xC6, 0x0940, 0x0003, 0x0010}, header);
    // After the signature 57 13 the 16-bit fields are little-endian: 0x0102 becomes 02 01, and
    // 0x0940 becomes 40 09.
    const QByteArray expected("\x57\x13\x02\x01\x80\xC6\x40\x09\x03\x00\x10\x00", 12);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(header), 12), expected);
    QuadrinTunnel::Reply reply;
    // Refused for length alone, being one byte short; the next line has all eight bytes but a
    // wrong first one.
    EXPECT_FALSE(QuadrinTunnel::ReadReply(reinterpret_cast<const std::uint8_t*>("\x68\x24\0\0\x02\0\0\0"), 7, reply));
    EXPECT_FALSE(QuadrinTunnel::ReadReply(reinterpret_cast<const std::uint8_t*>("\x69\x24\0\0\x02\0\0\0"), 8, reply));
    // A nonzero status still parses: ReadReply reports it, and the driver turns it into a failure.
    ASSERT_TRUE(QuadrinTunnel::ReadReply(reinterpret_cast<const std::uint8_t*>("\x68\x24\0\0\x02\0\x01\0"), 8, reply));
    EXPECT_EQ(reply.length, 2);
    EXPECT_EQ(reply.status, 1);
}

TEST(QuadrinSequenceCounterTest, CountersWrapAndTheOpenNumberSkipsZero)
{
    // This kind steps before it returns and passes over 0: 65534 gives 65535, then 1. The other
    // kind returns its value first and then steps, so 0 does occur.
    QuadrinSequenceCounter open(true, 65534);
    EXPECT_EQ(open.Take(), 65535);
    EXPECT_EQ(open.Take(), 1);
    QuadrinSequenceCounter tunnel(false, 0xFFFF);
    EXPECT_EQ(tunnel.Take(), 0xFFFF);
    EXPECT_EQ(tunnel.Take(), 0);
    QuadrinSequenceCounter fresh(false, 0);
    EXPECT_EQ(fresh.Take(), 0);
}

}  // namespace
