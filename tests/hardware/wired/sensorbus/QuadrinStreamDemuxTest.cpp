/*
 * Feeds byte streams to the demultiplexer and checks what lands in each channel's FIFO, which
 * error code comes back and what is logged. The demultiplexer keeps its place in a frame between
 * Feed calls, so Reset has to come before an unrelated stream. Raw streams take a static path that
 * looks for no frames and writes to a single FIFO.
 */
#include "hardware/wired/sensorbus/QuadrinStreamDemux.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <array>

#include "hardware/wired/usb/ByteRingBuffer.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"
#include "support/LogCapture.h"

namespace {

using SensorBusSim::SimulatedSensorBusDevice;

// Owns three 64-byte FIFOs and a separate array of pointers to them. Feed passes the pointers, so
// a test can take a channel's FIFO away by nulling its entry while the storage stays valid.
class QuadrinStreamDemuxTest : public testing::Test {
protected:
    QuadrinStreamDemuxTest()
    {
        for (auto& fifo : m_storage)
            fifo.Init(64);
        for (std::size_t i = 0; i < m_storage.size(); ++i)
            m_fifos[i] = &m_storage[i];
    }

    int Feed(const QByteArray& bytes)
    {
        return m_demux.Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), int(bytes.size()),
                            m_fifos.data(), int(m_fifos.size()));
    }

    // Takes out exactly the bytes stored at that moment, so a second call returns an empty array
    // unless more was fed.
    QByteArray Drain(int channel)
    {
        QByteArray out(m_storage[std::size_t(channel)].Count(), '\0');
        m_storage[std::size_t(channel)].Get(reinterpret_cast<std::uint8_t*>(out.data()), int(out.size()));
        return out;
    }

    std::array<ByteRingBuffer, 3> m_storage;
    std::array<ByteRingBuffer*, 3> m_fifos{};
    QuadrinStreamDemux m_demux;
};

TEST_F(QuadrinStreamDemuxTest, FramesCutAtEveryByteAreReassembledExactly)
{
    // The stream holds an empty frame, a payload that begins with the signature byte 0xC3, and a
    // second frame for channel 0 whose bytes must follow the first.
    const QByteArray stream = SimulatedSensorBusDevice::Frame(0, "abc") + SimulatedSensorBusDevice::Frame(2, "") +
                              SimulatedSensorBusDevice::Frame(1, QByteArray("\xC3\x01\x02", 3)) +
                              SimulatedSensorBusDevice::Frame(0, "de");
    // Both ends are included, so one of the two Feed calls gets no bytes at cut 0 and at the full
    // size, and must still return kNone.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        for (auto& fifo : m_storage)
            fifo.Clear();
        m_demux.Reset();
        EXPECT_EQ(Feed(stream.left(cut)), QuadrinStreamError::kNone) << cut;
        EXPECT_EQ(Feed(stream.mid(cut)), QuadrinStreamError::kNone) << cut;
        EXPECT_EQ(Drain(0), QByteArray("abcde")) << cut;
        EXPECT_EQ(Drain(1), QByteArray("\xC3\x01\x02", 3)) << cut;
        EXPECT_EQ(m_storage[2].Count(), 0) << cut;
    }
}

TEST_F(QuadrinStreamDemuxTest, EachStreamFaultStopsWithItsCodeAndLogLine)
{
    struct Case {
        QByteArray stream;
        int error;
        const char* line;
    };
    // Byte 0xC3 opens a header and the next byte names the channel. Channel 3 is out of range
    // because only FIFOs 0 to 2 are passed, while 0xF0 in that place reports that the device
    // stopped. The last case sends 70 bytes to a FIFO that holds 64.
    const Case cases[] = {
        {QByteArray("\xC4", 1), QuadrinStreamError::kFraming, "Bad Quadrin stream channel signature"},
        {QByteArray("\xC3\xF0", 2), QuadrinStreamError::kDeviceStopped, "Quadrin Hardware FIFO overflow"},
        {QByteArray("\xC3\x03", 2), QuadrinStreamError::kFraming, "Bad Quadrin stream channel number"},
        {SimulatedSensorBusDevice::Frame(1, QByteArray(70, 'x')), QuadrinStreamError::kFifoOverflow,
         "Quadrin stream fifo overflow"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        m_demux.Reset();
        EXPECT_EQ(Feed(c.stream), c.error) << c.line;
        EXPECT_EQ(log.Count(QString::fromLatin1(c.line)), 1) << c.line;
    }
    // The overflowing FIFO kept the bytes that fitted.
    EXPECT_EQ(m_storage[1].Count(), 64);
}

TEST_F(QuadrinStreamDemuxTest, AChannelWithoutFifoIsAFramingError)
{
    // The channel number is in range here, but its FIFO is null. CurrentChannel still gives 1
    // after the failure.
    m_fifos[1] = nullptr;
    EXPECT_EQ(Feed(SimulatedSensorBusDevice::Frame(1, "x")), QuadrinStreamError::kFraming);
    EXPECT_EQ(m_demux.CurrentChannel(), 1);
}

TEST_F(QuadrinStreamDemuxTest, ARawStreamKeepsItsBytesAndReportsOverflow)
{
    // In a framed stream these first two bytes would mean a stopped device. The raw path stores
    // them as data.
    const QByteArray raw("\xC3\xF0\x00\x05", 4);
    EXPECT_EQ(QuadrinStreamDemux::FeedRaw(reinterpret_cast<const std::uint8_t*>(raw.constData()), 4, m_storage[0]),
              QuadrinStreamError::kNone);
    EXPECT_EQ(Drain(0), raw);
    // Channel 0 was drained above, so the overflow comes from this block alone: 65 bytes against a
    // capacity of 64.
    const QByteArray big(65, 'y');
    TestSupport::LogCapture log;
    EXPECT_EQ(QuadrinStreamDemux::FeedRaw(reinterpret_cast<const std::uint8_t*>(big.constData()), 65, m_storage[0]),
              QuadrinStreamError::kFifoOverflow);
    EXPECT_EQ(log.Count(QStringLiteral("Quadrin stream fifo overflow")), 1);
}

}  // namespace
