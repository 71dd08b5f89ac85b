#include "hardware/wired/universal/Nx630Rig.h"
#include "hardware/wired/usb/ble/BleUsbDriver.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <memory>

using UniversalTestSupport::DriverRig;
using UniversalTestSupport::WaitFor;

namespace {

QByteArray Bytes(int count, char fill)
{
    return QByteArray(count, fill);
}

// Fills the driver's ring with `held` bytes through the pipe.
void Hold(DriverRig& rig, int held)
{
    while (held > 0) {
        const int chunk = std::min(held, Nx630Driver::TransferSize);
        rig.device.QueueStream(Bytes(chunk, 'h'));
        held -= chunk;
    }
    ASSERT_TRUE(rig.device.WaitUntilStreamTaken());
}

// A tunnelled device: stream bytes come from request 0x08.
class TunnelDriver final : public BleUsbDriver {
public:
    int GetProductId() const override { return 14; }
    bool VendorRequestIn(std::uint8_t request, std::uint16_t, std::uint16_t, void* buffer, int length,
                         int* actual) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++inRequests;
        lastRequest = request;
        *actual = 0;
        if (!chunks.empty()) {
            *actual = std::min(length, int(chunks.front().size()));
            std::memcpy(buffer, chunks.front().constData(), std::size_t(*actual));
            chunks.pop_front();
        }
        return true;
    }
    bool VendorRequestOut(std::uint8_t, std::uint16_t, std::uint16_t, const void*, int) override { return true; }
    bool ReadPipe(std::uint8_t, void*, int, int*) override
    {
        pipeReads.fetch_add(1);
        return false;
    }

    std::mutex mutex;
    std::deque<QByteArray> chunks;
    int inRequests = 0;
    std::uint8_t lastRequest = 0;
    std::atomic<int> pipeReads{0};
};

// A pipe read that blocks until the pipe is aborted, as a real one does.
class BlockingDriver final : public UsbDriver {
public:
    bool VendorRequestOut(std::uint8_t, std::uint16_t, std::uint16_t, const void*, int) override { return true; }
    bool ReadPipe(std::uint8_t, void*, int, int* actual) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        reading = true;
        released.wait(lock, [this] { return aborted; });
        *actual = 0;
        return false;
    }
    bool AbortPipe(std::uint8_t) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        aborted = true;
        released.notify_all();
        return true;
    }
    bool IsReading()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reading;
    }
    bool WasAborted()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return aborted;
    }

    std::mutex mutex;
    std::condition_variable released;
    bool reading = false;
    bool aborted = false;
};

}  // namespace

TEST(Nx630Reader, CollectsThePipeInOrderWhileStreaming)
{
    DriverRig rig;
    ASSERT_TRUE(rig.driver.StartStream(3));
    EXPECT_EQ(rig.device.RequestsOf(0x82).back().value, 3);
    rig.device.QueueStream(QByteArray("abc"));
    rig.device.QueueStream(QByteArray("defg"));
    ASSERT_TRUE(rig.device.WaitUntilStreamTaken());
    EXPECT_EQ(rig.driver.BytesWaiting(), 7);

    std::uint8_t buffer[16] = {};
    int count = 0;
    EXPECT_TRUE(rig.driver.ReadSamples(buffer, 5, count));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), count), QByteArray("abcde"));

    EXPECT_TRUE(rig.driver.StopStream());
    EXPECT_FALSE(rig.driver.IsStreaming());
    EXPECT_FALSE(rig.device.IsStreaming());
    EXPECT_EQ(rig.driver.BytesWaiting(), 0);
    EXPECT_FALSE(rig.driver.ReadSamples(buffer, 16, count));
    EXPECT_EQ(count, 0);
}

TEST(Nx630Reader, OverflowDropsTheTransferAndEndsTheStream)
{
    DriverRig rig;
    ASSERT_TRUE(rig.driver.StartStream(0));
    // 262,103 held: a 20-byte transfer still fits (held + 20 + 20 below the
    // capacity), the next one does not.
    Hold(rig, 262103);
    Hold(rig, 20);
    EXPECT_FALSE(rig.driver.HasOverflow());
    EXPECT_EQ(rig.driver.BytesWaiting(), 262123);
    rig.device.QueueStream(Bytes(20, 'x'));
    ASSERT_TRUE(rig.device.WaitUntilStreamTaken());
    EXPECT_TRUE(rig.driver.HasOverflow());
    EXPECT_EQ(rig.driver.BytesWaiting(), 262123);
    EXPECT_TRUE(WaitFor([&] { return !rig.driver.IsStreaming(); }));
}

TEST(Nx630Reader, AFailedReadEndsTheStreamWithTheReadError)
{
    DriverRig rig;
    ASSERT_TRUE(rig.driver.StartStream(0));
    rig.device.FailBulkReads(true);
    EXPECT_TRUE(WaitFor([&] { return rig.driver.HasReadError(); }));
    EXPECT_FALSE(rig.driver.IsStreaming());

    rig.device.FailBulkReads(false);
    ASSERT_TRUE(rig.driver.StartStream(0));
    EXPECT_FALSE(rig.driver.HasReadError());
}

TEST(Nx630Reader, ATunnelledDeviceStreamsThroughRequestEightAndPausesWhenEmpty)
{
    UniversalTestSupport::ClockPause pause;
    TunnelDriver tunnel;
    tunnel.chunks.push_back(QByteArray("tunnel"));
    Nx630Driver driver(pause);
    driver.SetUsbDriver(&tunnel);
    ASSERT_TRUE(driver.StartStream(1));
    EXPECT_TRUE(WaitFor([&] { return pause.pauses.load() > 0; }));
    EXPECT_EQ(pause.last.load(), 100);
    EXPECT_EQ(driver.BytesWaiting(), 6);
    {
        std::lock_guard<std::mutex> lock(tunnel.mutex);
        EXPECT_EQ(tunnel.lastRequest, 0x08);
    }
    EXPECT_EQ(tunnel.pipeReads.load(), 0);
    driver.StopStream();
    driver.SetUsbDriver(nullptr);
}

namespace {

// A driver whose reader is blocked in a pipe read; how it is let go is the
// test's.
struct BlockedReader {
    BlockedReader() { driver->SetUsbDriver(&blocking); }
    bool Start() { return driver->StartStream(0) && WaitFor([&] { return blocking.IsReading(); }); }

    BlockingDriver blocking;
    UniversalTestSupport::ClockPause pause;
    std::unique_ptr<Nx630Driver> driver = std::make_unique<Nx630Driver>(pause);
};

}  // namespace

TEST(Nx630Reader, DestructionAbortsABlockedReadAndJoins)
{
    BlockedReader reader;
    ASSERT_TRUE(reader.Start());
    reader.driver.reset();
    EXPECT_TRUE(reader.blocking.WasAborted());
}

TEST(Nx630Reader, DetachingWaitsForTheReaderToLeaveTheDevice)
{
    BlockedReader reader;
    ASSERT_TRUE(reader.Start());
    reader.driver->SetUsbDriver(nullptr);
    EXPECT_TRUE(reader.blocking.WasAborted());
    EXPECT_EQ(reader.driver->GetUsbDriver(), nullptr);
}
