/*
 * Checks USB vendor requests carried over the BLE link, through the driver with the sensor's
 * simulated tunnel and then on a UsbTunnel alone. A request sends its setup, moves data in
 * numbered chunks of 18 bytes at this packet size, and ends with a status from the device. Missing
 * inbound chunks are asked for again before the request may succeed. The result is the device's
 * status, or -1 if the request could not be sent or completed.
 */
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"

#include "hardware/bluetooth/protocol/UsbTunnel.h"

#include <future>
#include <numeric>

namespace BleProtocolTest {
namespace {

// Counts from 1, so that the first byte already differs from a buffer filled with zeros.
std::vector<quint8> Counting(int count)
{
    std::vector<quint8> bytes(static_cast<size_t>(count));
    std::iota(bytes.begin(), bytes.end(), quint8(1));
    return bytes;
}

// Requests through a driver over the simulated sensor, at 20-byte packets.
class UsbTunnelTest : public SensorLinkTest {
protected:
    void SetUp() override { AttachDriver(); }
    // Bound to a part of the base fixture's sensor, which is constructed before this member and
    // outlives it.
    Sim::SimulatedUsbTunnel& tunnel = sensor.Tunnel();
};

TEST_F(UsbTunnelTest, InRequestSendsTheSetupAndCollectsEighteenByteChunks)
{
    tunnel.SetInAnswer(0x21, Counting(40));
    std::vector<quint8> buffer(40, 0);
    // Starts at a value no transfer yields, so the check below proves that the request wrote it.
    int actual = -1;
    EXPECT_EQ(driver.UsbVendorRequestIn(0x21, 0x1234, 0xABCD, buffer.data(), 40, &actual), 0);
    EXPECT_EQ(actual, 40);
    EXPECT_EQ(buffer, Counting(40));
    const auto requests = tunnel.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // USB's request type for a vendor request to the host: 0x80 for the direction and 0x40 for the
    // vendor type. The outgoing request has 0x40 alone.
    EXPECT_EQ(requests[0].requestType, 0xC0);
    EXPECT_EQ(requests[0].request, 0x21);
    EXPECT_EQ(requests[0].value, 0x1234);
    EXPECT_EQ(requests[0].index, 0xABCD);
    EXPECT_EQ(requests[0].length, 40);
    EXPECT_TRUE(tunnel.Resends().empty());
}

TEST_F(UsbTunnelTest, MissingPacketIsAskedForAgainBeforeTheRequestCompletes)
{
    tunnel.SetInAnswer(0x21, Counting(40));
    tunnel.LoseInPacketOnce(1);
    std::vector<quint8> buffer(40, 0);
    int actual = -1;
    EXPECT_EQ(driver.UsbVendorRequestIn(0x21, 0, 0, buffer.data(), 40, &actual), 0);
    EXPECT_EQ(actual, 40);
    EXPECT_EQ(buffer, Counting(40));
    // The resend request is 0x55 followed by the numbers of the missing packets. Of the packets 0
    // to 2 that carry 40 bytes, number 1 holds bytes 18 to 35.
    EXPECT_EQ(tunnel.Resends(), Sim::SimulatedUsbTunnel::Packets{Bytes({0x55, 0x01})});
}

TEST_F(UsbTunnelTest, PacketBeyondTheRequestedLengthIsIgnoredAndStaysMissing)
{
    tunnel.SetInAnswer(0x21, Counting(40));
    tunnel.LoseInPacketOnce(2);
    // Packet 2 with 18 bytes would end at byte 54 of a 40-byte buffer.
    tunnel.AddStrayInPacket(2, 18);
    // Eight bytes longer than the request, so a write beyond the 40 requested bytes would show up
    // in the tail.
    std::vector<quint8> buffer(48, 0);
    EXPECT_EQ(driver.UsbVendorRequestIn(0x21, 0, 0, buffer.data(), 40, nullptr), 0);
    EXPECT_EQ(std::vector<quint8>(buffer.begin(), buffer.begin() + 40), Counting(40));
    EXPECT_EQ(std::vector<quint8>(buffer.begin() + 40, buffer.end()), std::vector<quint8>(8, 0));
    // The stray copy must not count as packet 2, or it would not be asked for and the last four
    // bytes would stay 0.
    EXPECT_EQ(tunnel.Resends(), Sim::SimulatedUsbTunnel::Packets{Bytes({0x55, 0x02})});
}

TEST_F(UsbTunnelTest, OutRequestSendsItsDataInEighteenBytePackets)
{
    const auto data = Counting(40);
    EXPECT_EQ(driver.UsbVendorRequestOut(0x30, 7, 9, data.data(), 40), 0);
    const auto requests = tunnel.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestType, 0x40);
    EXPECT_EQ(requests[0].length, 40);
    EXPECT_EQ(requests[0].data, data);
    EXPECT_EQ(requests[0].outPacketSizes, (std::vector<int>{18, 18, 4}));
}

// A nonzero status from the device is passed on unchanged in both directions, and a request
// without data may pass a null pointer. When no status arrives, the result is -1 and the count is
// set to 0.
TEST_F(UsbTunnelTest, DeviceStatusAndMissingStatusAreTheResult)
{
    tunnel.SetInAnswer(0x21, Counting(4));
    tunnel.SetStatus(5);
    quint8 buffer[4] = {};
    EXPECT_EQ(driver.UsbVendorRequestIn(0x21, 0, 0, buffer, 4, nullptr), 5);
    EXPECT_EQ(driver.UsbVendorRequestOut(0x30, 0, 0, nullptr, 0), 5);
    tunnel.SetSilent(true);
    int actual = -1;
    EXPECT_EQ(driver.UsbVendorRequestIn(0x21, 0, 0, buffer, 4, &actual), -1);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(driver.UsbVendorRequestOut(0x30, 0, 0, nullptr, 0), -1);
}

TEST_F(UsbTunnelTest, NothingGoesOutWithoutADevice)
{
    QuarvoBLEDriver unattached;
    quint8 buffer[4] = {};
    int actual = -1;
    EXPECT_EQ(unattached.UsbVendorRequestIn(0x21, 0, 0, buffer, 4, &actual), -1);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(unattached.UsbVendorRequestOut(0x30, 0, 0, buffer, 4), -1);
    // Having a device is not enough: a setup that the link refuses gives the same -1 as having
    // none.
    link.refuseWrites = true;
    EXPECT_EQ(driver.UsbVendorRequestIn(0x21, 0, 0, buffer, 4, &actual), -1);
}

// The tunnel alone, with the test as the device.
TEST(UsbTunnel, StatusThatLedToAResendFailsAtItsTimeOutAndLatePacketsAreDropped)
{
    Platform::SimulatedClock clock;
    std::mutex writesMutex;
    std::vector<std::vector<quint8>> writes;
    UsbTunnel tunnel([&](const quint8* packet, int length) {
        std::lock_guard<std::mutex> lock(writesMutex);
        writes.emplace_back(packet, packet + length);
        return true;
    });
    std::vector<quint8> buffer(40, 0);
    int actual = -1;
    // RequestIn blocks until it has its result, so it needs a thread of its own. The launch policy
    // is required: a deferred start would wait for get(), and waitForWrites would spin for ever.
    auto request = std::async(std::launch::async, [&] { return tunnel.RequestIn(0x21, 0, 0, buffer.data(), 40, &actual); });
    const auto waitForWrites = [&](size_t count) {
        for (;;) {
            std::lock_guard<std::mutex> lock(writesMutex);
            if (writes.size() >= count)
                return;
        }
    };
    // The first write is the setup. Data fed in before it could arrive while no request is open
    // and be dropped.
    waitForWrites(1);
    const auto first = Bytes({0x53, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    tunnel.OnInData(first.data(), int(first.size()), 18);
    // Status 0 with a length of 40, low byte first. That length takes three packets, and with
    // packet 0 alone received, 1 and 2 go into the resend request.
    const auto status = Bytes({0x54, 0x00, 40, 0});
    tunnel.OnStatus(status.data(), int(status.size()), 18);
    waitForWrites(2);
    {
        std::lock_guard<std::mutex> lock(writesMutex);
        EXPECT_EQ(writes[1], Bytes({0x55, 0x01, 0x02}));
    }
    // Moves simulated time on until the request gives up. It loops because the request may not yet
    // be waiting on its deadline at the first pass.
    while (request.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        clock.AdvanceToEarliestDeadline();
    // The status itself was 0, but the data stayed incomplete, so the request fails and reports a
    // count of 0 although 18 bytes had already arrived.
    EXPECT_EQ(request.get(), -1);
    EXPECT_EQ(actual, 0);
    const auto late = Bytes({0x53, 0x01, 9, 9, 9, 9});
    tunnel.OnInData(late.data(), int(late.size()), 18);
    // Packet 1 would start at byte 18. Once RequestIn has returned, the buffer belongs to the
    // caller again and a late packet must not write to it.
    EXPECT_EQ(buffer[18], 0);
    EXPECT_EQ(buffer[0], 1);
}

}  // namespace
}  // namespace BleProtocolTest
