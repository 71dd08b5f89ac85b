#include "hardware/wired/sensorbus/QuadrinStreamDemux.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/wired/usb/ByteRingBuffer.h"

namespace {

constexpr std::uint8_t kFrameSignature = 0xC3;
constexpr std::uint8_t kDeviceOverflowChannel = 0xF0;

int ReportFifoOverflow()
{
    qDebug() << "Quadrin stream fifo overflow";
    return QuadrinStreamError::kFifoOverflow;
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
    int at = 0;
    while (at < count) {
        switch (m_state) {
        case State::Signature:
            if (data[at++] != kFrameSignature) {
                qDebug() << "Bad Quadrin stream channel signature";
                return QuadrinStreamError::kFraming;
            }
            m_state = State::Channel;
            break;
        case State::Channel:
            m_channel = data[at++];
            m_state = State::LengthLow;
            if (m_channel == kDeviceOverflowChannel) {
                qDebug() << "Quadrin Hardware FIFO overflow";
                return QuadrinStreamError::kDeviceStopped;
            }
            if (m_channel >= fifoCount || fifos[m_channel] == nullptr) {
                qDebug() << "Bad Quadrin stream channel number";
                return QuadrinStreamError::kFraming;
            }
            break;
        case State::LengthLow:
            m_remaining = data[at++];
            m_state = State::LengthHigh;
            break;
        case State::LengthHigh:
            m_remaining += data[at++] * 256;
            m_state = m_remaining == 0 ? State::Signature : State::Payload;
            break;
        case State::Payload: {
            const int taken = std::min(m_remaining, count - at);
            const bool fitted = fifos[m_channel]->Put(data + at, taken);
            at += taken;
            m_remaining -= taken;
            if (m_remaining == 0)
                m_state = State::Signature;
            if (!fitted)
                return ReportFifoOverflow();
            break;
        }
        }
    }
    return QuadrinStreamError::kNone;
}
