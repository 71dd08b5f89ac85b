#pragma once

#include <cstdint>

class ByteRingBuffer;

// Stream error codes: why the sample stream last stopped.
namespace QuadrinStreamError {
constexpr int kNone = 0;
constexpr int kReadFailure = 1;
// The device stopped its stream or reported its own FIFO overflowed.
constexpr int kDeviceStopped = 2;
constexpr int kFifoOverflow = 3;
constexpr int kFraming = 4;
}  // namespace QuadrinStreamError

// Sorts the multiplexed sample stream into one FIFO per channel. The stream
// is a run of frames (0xC3, channel, u16 length, payload) that may be cut
// across reads at any byte; the parser keeps its place between calls. The
// caller holds the FIFOs' lock.
class QuadrinStreamDemux {
public:
    // Expects a frame signature next; the current channel is 0.
    void Reset();

    // Puts the payload bytes of `data` into `fifos` (an entry may be null: no
    // such channel) and answers a stream error code; it stops at the first
    // error, logging why. A FIFO that fills up keeps the bytes that fitted.
    int Feed(const std::uint8_t* data, int count, ByteRingBuffer* const* fifos, int fifoCount);

    // With a single FIFO the stream is its raw bytes; answers 0 or the
    // overflow code.
    static int FeedRaw(const std::uint8_t* data, int count, ByteRingBuffer& fifo);

    // The channel of the frame being read (the one whose status is asked
    // after a read failure).
    std::uint8_t CurrentChannel() const { return m_channel; }

private:
    enum class State { Payload = 0, LengthHigh = 1, LengthLow = 2, Channel = 3, Signature = 4 };

    State m_state = State::Signature;
    std::uint8_t m_channel = 0;
    int m_remaining = 0;
};
