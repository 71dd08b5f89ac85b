#include "hardware/wired/sensorbus/QuadrinStreamDemux.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/wired/usb/ByteRingBuffer.h"

namespace {

constexpr std::uint8_t kFrameSignature = 0xC3;
constexpr std::uint8_t kDeviceOverflowChannel = 0xF0;
constexpr int kFrameHeaderBytes = 4;

int ReportFifoOverflow()
{
    qDebug() << "Quadrin stream fifo overflow";
    return QuadrinStreamError::kFifoOverflow;
}

// The error paths stay out of the loop's way.
[[gnu::cold]] int ReportBadFrameSignature()
{
    qDebug() << "Bad Quadrin stream channel signature";
    return QuadrinStreamError::kFraming;
}

// The device's overflow mark, or a channel without a FIFO.
[[gnu::cold]] int ReportClosedStreamChannel(std::uint8_t channel)
{
    if (channel == kDeviceOverflowChannel) {
        qDebug() << "Quadrin Hardware FIFO overflow";
        return QuadrinStreamError::kDeviceStopped;
    }
    qDebug() << "Bad Quadrin stream channel number";
    return QuadrinStreamError::kFraming;
}

bool IsOpenStreamChannel(std::uint8_t channel, ByteRingBuffer* const* fifos, int fifoCount)
{
    return channel != kDeviceOverflowChannel && channel < fifoCount && fifos[channel] != nullptr;
}

}  // namespace

void QuadrinStreamDemux::Reset()
{
    m_state = State::Signature;
    m_channel = 0;
    m_remaining = 0;
}

int QuadrinStreamDemux::FeedRaw(const std::uint8_t* data, int count, ByteRingBuffer& fifo)
{
    return fifo.Put(data, count) ? QuadrinStreamError::kNone : ReportFifoOverflow();
}

int QuadrinStreamDemux::Feed(const std::uint8_t* data, int count, ByteRingBuffer* const* fifos, int fifoCount)
{
    // The place is kept in locals while the bytes are read (the FIFO calls
    // would otherwise make the compiler reload it after each) and stored
    // back on every way out.
    State state = m_state;
    int remaining = m_remaining;
    const auto keepPlace = [&](int result) {
        m_state = state;
        m_remaining = remaining;
        return result;
    };
    int at = 0;
    while (at < count) {
        if (state == State::Signature && count - at >= kFrameHeaderBytes) {
            // A header that came whole is taken in one step; one cut across
            // reads goes byte by byte below.
            const std::uint8_t* header = data + at;
            at += kFrameHeaderBytes;
            if (header[0] != kFrameSignature)
                return keepPlace(ReportBadFrameSignature());
            state = State::LengthLow;
            m_channel = header[1];
            if (!IsOpenStreamChannel(m_channel, fifos, fifoCount))
                return keepPlace(ReportClosedStreamChannel(m_channel));
            remaining = header[2] + header[3] * 256;
            state = remaining == 0 ? State::Signature : State::Payload;
            continue;
        }
        switch (state) {
        case State::Signature:
            if (data[at++] != kFrameSignature)
                return keepPlace(ReportBadFrameSignature());
            state = State::Channel;
            break;
        case State::Channel:
            state = State::LengthLow;
            m_channel = data[at++];
            if (!IsOpenStreamChannel(m_channel, fifos, fifoCount))
                return keepPlace(ReportClosedStreamChannel(m_channel));
            break;
        case State::LengthLow:
            remaining = data[at++];
            state = State::LengthHigh;
            break;
        case State::LengthHigh:
            remaining += data[at++] * 256;
            state = remaining == 0 ? State::Signature : State::Payload;
            break;
        case State::Payload: {
            const int taken = std::min(remaining, count - at);
            const bool fitted = fifos[m_channel]->Put(data + at, taken);
            at += taken;
            remaining -= taken;
            if (remaining == 0)
                state = State::Signature;
            if (!fitted)
                return keepPlace(ReportFifoOverflow());
            break;
        }
        }
    }
    return keepPlace(QuadrinStreamError::kNone);
}
