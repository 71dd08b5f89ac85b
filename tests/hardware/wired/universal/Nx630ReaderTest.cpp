#include "hardware/wired/universal/Nx630Rig.h"

#include <gtest/gtest.h>

#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

#include <cstring>
#include <deque>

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
        QMutexLocker lock(&mutex);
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

    QMutex mutex;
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
        QMutexLocker lock(&mutex);
        reading = true;
        while (!aborted)
            released.wait(&mutex);
        *actual = 0;
        return false;
    }
    bool AbortPipe(std::uint8_t) override
    {
        QMutexLocker lock(&mutex);
        aborted = true;
        released.wakeAll();
        return true;
    }
    bool IsReading()
    {
        QMutexLocker lock(&mutex);
        return reading;
    }

    QMutex mutex;
    QWaitCondition released;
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
        QMutexLocker lock(&tunnel.mutex);
        EXPECT_EQ(tunnel.lastRequest, 0x08);
    }
    EXPECT_EQ(tunnel.pipeReads.load(), 0);
    driver.StopStream();
    driver.SetUsbDriver(nullptr);
}

TEST(Nx630Reader, DestructionAbortsABlockedReadAndJoins)
{
    BlockingDriver blocking;
    {
        UniversalTestSupport::ClockPause pause;
        Nx630Driver driver(pause);
        driver.SetUsbDriver(&blocking);
        ASSERT_TRUE(driver.StartStream(0));
        ASSERT_TRUE(WaitFor([&] { return blocking.IsReading(); }));
    }
    EXPECT_TRUE(blocking.aborted);
}

TEST(Nx630Reader, DetachingWaitsForTheReaderToLeaveTheDevice)
{
    BlockingDriver blocking;
    UniversalTestSupport::ClockPause pause;
    Nx630Driver driver(pause);
    driver.SetUsbDriver(&blocking);
    ASSERT_TRUE(driver.StartStream(0));
    ASSERT_TRUE(WaitFor([&] { return blocking.IsReading(); }));
    driver.SetUsbDriver(nullptr);
    EXPECT_TRUE(blocking.aborted);
    EXPECT_EQ(driver.GetUsbDriver(), nullptr);
}
