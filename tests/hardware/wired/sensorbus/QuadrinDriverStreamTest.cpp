/*
 * Checks streaming from start to stop: which start request goes out, how the bytes read are spread
 * over the channel fifos, and what ends a stream. Fifos must be created before a start, because
 * their number decides both the form of the request and whether the stream is split into frames.
 * Most tests have no reader thread and move the stream on by hand, one pass at a time, so what has
 * been read at each check is known. The last test runs the real thread.
 */
#include <gtest/gtest.h>

#include "hardware/wired/sensorbus/SensorBusFixture.h"
#include "support/LogCapture.h"

namespace {

using SensorBusSim::SimulatedSensorBusDevice;
using SensorBusTestSupport::SensorBusFixture;
using StartValues = std::array<std::int16_t, QuadrinDriver::kStreamChannels>;

// A start value of -1 leaves a channel out, so a test begins here and sets only the channels it
// wants sampled.
StartValues AllOff()
{
    StartValues values;
    values.fill(-1);
    return values;
}

class QuadrinDriverStreamTest : public SensorBusFixture {
protected:
    // Empties a fifo as far as whole granules allow. The result of ReadChannelFifo is ignored
    // because the count alone says what came out.
    QByteArray Take(int channel, int granule = 1)
    {
        std::uint8_t buffer[4096];
        int count = 0;
        m_driver->ReadChannelFifo(channel, buffer, sizeof buffer, granule, count);
        return QByteArray(reinterpret_cast<char*>(buffer), count);
    }
};

// Having nothing to sample is a success that sends no request and leaves the driver idle; a
// missing array is a failure.
TEST_F(QuadrinDriverStreamTest, AStartWithNothingSampledSendsNothing)
{
    m_driver->CreateChannelFifos(2);
    const StartValues values = AllOff();
    EXPECT_TRUE(m_driver->StartStreaming(&values));
    EXPECT_TRUE(RequestsOf(0x82).empty());
    EXPECT_FALSE(m_driver->IsStreaming());
    EXPECT_FALSE(m_driver->StartStreaming(nullptr));
}

// With a single fifo there is nothing to tell apart, so the start value fits in the request value
// without data, and the stream bytes are stored unchanged, with no frames expected.
TEST_F(QuadrinDriverStreamTest, OneFifoSendsItsStartValueAsTheRequestValueAndStoresTheStreamRaw)
{
    m_driver->CreateChannelFifos(1);
    StartValues values = AllOff();
    values[0] = 0x123;
    ASSERT_TRUE(m_driver->StartStreaming(&values));
    const auto starts = RequestsOf(0x82);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].value, 0x123);
    EXPECT_TRUE(starts[0].data.isEmpty());
    m_device.QueueStreamRead(QByteArray("\xC3\x05\xF0", 3));
    PassStream();
    EXPECT_EQ(Take(0), QByteArray("\xC3\x05\xF0", 3));
    EXPECT_TRUE(m_driver->IsStreaming());
}

TEST_F(QuadrinDriverStreamTest, SeveralFifosSendEveryEntryAndDemultiplexTheFrames)
{
    m_driver->CreateChannelFifos(3);
    StartValues values = AllOff();
    // As a 16-bit signed value this is -2, not -1, so the channel counts as sampled.
    values[1] = 0xFFFE;
    ASSERT_TRUE(m_driver->StartStreaming(&values));
    const auto starts = RequestsOf(0x82);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].value, 0);
    // One little-endian word per fifo, including the channels that are off: FF FF, FE FF, FF FF.
    EXPECT_EQ(starts[0].data, QByteArray("\xFF\xFF\xFE\xFF\xFF\xFF", 6));
    const QByteArray stream = SimulatedSensorBusDevice::Frame(1, "abcd") + SimulatedSensorBusDevice::Frame(2, "z");
    // The cut after three bytes splits a frame over two reads, so the parser has to carry its
    // state from one pass to the next.
    m_device.QueueStreamRead(stream.left(3));
    m_device.QueueStreamRead(stream.mid(3));
    PassStream();
    PassStream();
    // Whole granules only: the fourth byte is no granule of 3.
    EXPECT_EQ(Take(1, 3), QByteArray("abc"));
    // The leftover byte stays in the fifo instead of being dropped; the read with a granule of 1
    // then gets it.
    EXPECT_EQ(Take(1, 3), QByteArray());
    EXPECT_EQ(Take(1), QByteArray("d"));
    EXPECT_EQ(Take(2), QByteArray("z"));
}

// StopStreaming only sends the request and marks the stream for stopping. The next pass ends it,
// and bytes already in a fifo can still be collected afterwards.
TEST_F(QuadrinDriverStreamTest, AStopRequestEndsStreamingAtTheNextPassAndTheFifoThenAnswersFalse)
{
    m_driver->CreateChannelFifos(2);
    StartValues values = AllOff();
    values[0] = 0;
    ASSERT_TRUE(m_driver->StartStreaming(&values));
    m_device.QueueStreamRead(SimulatedSensorBusDevice::Frame(0, "ab"));
    PassStream();
    ASSERT_TRUE(m_driver->StopStreaming(0, 0x1801));
    const auto stops = RequestsOf(0x83);
    ASSERT_EQ(stops.size(), 1u);
    // 0x1801 goes out as 0x001: bits 11 and 12 are cut off.
    EXPECT_EQ(stops[0].value, 0x001);
    EXPECT_TRUE(stops[0].data.isEmpty());
    EXPECT_TRUE(m_driver->IsStreaming());
    // Taken before the pass to show that a pass which finds the stop request ends the stream
    // without another read.
    const int reads = m_device.StreamReads();
    PassStream();
    EXPECT_FALSE(m_driver->IsStreaming());
    EXPECT_EQ(m_device.StreamReads(), reads);
    std::uint8_t buffer[8];
    int count = 0;
    EXPECT_TRUE(m_driver->ReadChannelFifo(0, buffer, 8, 1, count));
    EXPECT_EQ(count, 2);
    // False means empty and no longer streaming, so a caller can read until then without losing
    // data. The channel 2 read below fails because only fifos 0 and 1 exist.
    EXPECT_FALSE(m_driver->ReadChannelFifo(0, buffer, 8, 1, count));
    EXPECT_EQ(m_driver->GetStreamError(), QuadrinStreamError::kNone);
    EXPECT_FALSE(m_driver->ReadChannelFifo(2, buffer, 8, 1, count));
}

// After a failed stream read the driver asks for the status of a sampled channel. State 2 means
// the device stopped by itself; another state, or no answer, leaves it a plain read failure.
TEST_F(QuadrinDriverStreamTest, AReadFailureAsksTheChannelStateForTheReason)
{
    struct Case {
        std::int8_t state;
        bool statusAnswers;
        int error;
    };
    for (const Case c : {Case{2, true, QuadrinStreamError::kDeviceStopped},
                         Case{1, true, QuadrinStreamError::kReadFailure},
                         Case{2, false, QuadrinStreamError::kReadFailure}}) {
        // Each row has its own device and driver, so a refused status request or a stored error
        // cannot reach the next row.
        SimulatedSensorBusDevice device(2);
        const std::uint64_t key = m_bus.Plug(device);
        WinUsbDriver usb(m_bus.Open(key), 0x945, 2, false);
        QuadrinDriver driver(&usb);
        driver.CreateChannelFifos(2);
        StartValues values = AllOff();
        // Channel 1 is the only one sampled, so the status question must carry index 1 and not 0.
        values[1] = 5;
        ASSERT_TRUE(driver.StartStreaming(&values));
        device.QueueStreamRead(QByteArray("\xC3\x01", 2));
        device.QueueStreamFailure();
        device.SetChannelStatus(1, QByteArray(1, char(c.state)));
        if (!c.statusAnswers)
            device.FailRequest(0xF1);
        TestSupport::LogCapture log;
        // The first pass takes the two queued bytes and the second meets the failure.
        std::uint8_t buffer[4096];
        driver.ServiceStreamOnce(buffer, sizeof buffer);
        driver.ServiceStreamOnce(buffer, sizeof buffer);
        EXPECT_EQ(driver.GetStreamError(), c.error);
        EXPECT_FALSE(driver.IsStreaming());
        EXPECT_EQ(log.Count(QStringLiteral("Quadrin stream read error")), 1);
        bool askedChannelOne = false;
        for (const auto& request : device.Requests())
            askedChannelOne = askedChannelOne || (request.request == 0xF1 && request.index == 1);
        EXPECT_TRUE(askedChannelOne);
        // The error stays until the next start, which clears it.
        ASSERT_TRUE(driver.StartStreaming(&values));
        EXPECT_EQ(driver.GetStreamError(), QuadrinStreamError::kNone);
        m_bus.Unplug(key);
    }
}

TEST_F(QuadrinDriverStreamTest, AFramingErrorStopsTheStreamWithItsCode)
{
    m_driver->CreateChannelFifos(2);
    StartValues values = AllOff();
    values[0] = 0;
    ASSERT_TRUE(m_driver->StartStreaming(&values));
    // Two fifos cover channels 0 and 1, so a frame for channel 2 cannot be placed and ends the
    // stream.
    m_device.QueueStreamRead(SimulatedSensorBusDevice::Frame(2, "x"));
    PassStream();
    EXPECT_EQ(m_driver->GetStreamError(), QuadrinStreamError::kFraming);
    EXPECT_FALSE(m_driver->IsStreaming());
}

// The same fixture with product number 8, whose stop request differs.
class QuadrinDriverProductEightTest : public SensorBusFixture {
protected:
    QuadrinDriverProductEightTest() : SensorBusFixture(8) {}
};

TEST_F(QuadrinDriverProductEightTest, StopsCarryOneZeroByteAndDrainTheStreamFromVersionTwo)
{
    m_device.SetInAnswer(0xF2, 0, 0, QByteArray("\x00\x02", 2));
    ASSERT_TRUE(m_driver->ConfigureForProduct());
    // Taken after ConfigureForProduct, so the difference of 2 below belongs to the stop alone.
    const int reads = m_device.StreamReads();
    ASSERT_TRUE(m_driver->StopStreaming(4, 0));
    const auto stops = RequestsOf(0x83);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].index, 4);
    EXPECT_EQ(stops[0].data, QByteArray(1, '\0'));
    EXPECT_EQ(m_device.StreamReads(), reads + 2);

    // Configuring again with 1 in the second byte turns the draining off, so the count stays where
    // the first stop left it.
    m_device.SetInAnswer(0xF2, 0, 0, QByteArray("\x00\x01", 2));
    m_driver->ConfigureForProduct();
    m_driver->StopStreaming(4, 0);
    EXPECT_EQ(m_device.StreamReads(), reads + 2);
}

// Passing true gives the driver its own reader thread, so no pass is made by hand here.
TEST(QuadrinDriverReaderTest, TheReaderFillsTheFifosAndIsJoinedAtDestruction)
{
    Platform::SimulatedUsbBus bus;
    SimulatedSensorBusDevice device(2);
    WinUsbDriver usb(bus.Open(bus.Plug(device)), 0x945, 2, false);
    auto driver = std::make_unique<QuadrinDriver>(&usb, true);
    driver->CreateChannelFifos(2);
    // Queued before the start, so the thread's first read already finds the frame.
    device.QueueStreamRead(SimulatedSensorBusDevice::Frame(1, "hello"));
    StartValues values = AllOff();
    values[1] = 0;
    ASSERT_TRUE(driver->StartStreaming(&values));
    // The reader came back for more after the first read: its bytes are in.
    ASSERT_TRUE(device.WaitForStreamReads(2, 10000));
    std::uint8_t buffer[16];
    int count = 0;
    EXPECT_TRUE(driver->ReadChannelFifo(1, buffer, 16, 1, count));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), count), QByteArray("hello"));
    // Joins the reader while the device and the USB driver it reads from still exist.
    driver.reset();
}

}  // namespace
