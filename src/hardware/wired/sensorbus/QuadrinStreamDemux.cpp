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
    // back on every way out; past the channel byte the frame's FIFO is known.
    State state = m_state;
    int remaining = m_remaining;
    ByteRingBuffer* fifo = state < State::Channel ? fifos[m_channel] : nullptr;
    const auto keepPlace = [&](int result) {
        m_state = state;
        m_remaining = remaining;
        return result;
    };
    const auto takeChannel = [&](std::uint8_t channel) {
        m_channel = channel;
        fifo = IsOpenStreamChannel(channel, fifos, fifoCount) ? fifos[channel] : nullptr;
        return fifo != nullptr;
    };
    int at = 0;
    // False when the FIFO filled up.
    const auto takePayload = [&] {
        const int taken = std::min(remaining, count - at);
        const bool fitted = fifo->Put(data + at, taken);
        at += taken;
        remaining -= taken;
        if (remaining == 0)
            state = State::Signature;
        return fitted;
    };
    while (at < count) {
        if (state == State::Signature && count - at >= kFrameHeaderBytes) {
            // A header that came whole is taken in one step with what of its
            // payload is there; one cut across reads goes byte by byte below.
            const std::uint8_t* header = data + at;
            at += kFrameHeaderBytes;
            if (header[0] != kFrameSignature)
                return keepPlace(ReportBadFrameSignature());
            if (!takeChannel(header[1]))
                return keepPlace(ReportClosedStreamChannel(header[1]));
            remaining = header[2] + header[3] * 256;
            state = remaining == 0 ? State::Signature : State::Payload;
            if (remaining > 0 && !takePayload())
                return keepPlace(ReportFifoOverflow());
            continue;
        }
        switch (state) {
        case State::Signature:
            if (data[at++] != kFrameSignature)
                return keepPlace(ReportBadFrameSignature());
            state = State::Channel;
            break;
        case State::Channel:
            // A refused channel leaves the parser before its frame, so no
            // later bytes can reach a FIFO that is not there.
            if (!takeChannel(data[at]))
                return keepPlace(ReportClosedStreamChannel(data[at++]));
            ++at;
            state = State::LengthLow;
            break;
        case State::LengthLow:
            remaining = data[at++];
            state = State::LengthHigh;
            break;
        case State::LengthHigh:
            remaining += data[at++] * 256;
            state = remaining == 0 ? State::Signature : State::Payload;
            break;
        case State::Payload:
            if (!takePayload())
                return keepPlace(ReportFifoOverflow());
            break;
        }
    }
    return keepPlace(QuadrinStreamError::kNone);
}
