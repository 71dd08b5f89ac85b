// The sensor bus's sample stream and tunnel replies are outside input. The
// first byte picks the number of channel FIFOs (1-4, small ones so that
// overflow is reached) and the read size; the rest is the stream, cut into
// reads of that size, and finally read as a tunnel reply. The parser must
// stay inside the bytes, stop at its first error, and every FIFO must hold
// no more than its capacity.
//
// Input: a control byte, then raw stream bytes.
#include "hardware/wired/sensorbus/QuadrinStreamDemux.h"
#include "hardware/wired/sensorbus/QuadrinTunnel.h"
#include "hardware/wired/usb/ByteRingBuffer.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <array>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    if (size == 0)
        return 0;
    const int fifoCount = 1 + (data[0] & 3);
    const int readSize = 1 + (data[0] >> 2);
    std::array<ByteRingBuffer, 4> storage;
    std::array<ByteRingBuffer*, 4> fifos{};
    for (int i = 0; i < fifoCount; ++i) {
        storage[std::size_t(i)].Init(48);
        fifos[std::size_t(i)] = &storage[std::size_t(i)];
    }
    QuadrinStreamDemux demux;
    demux.Reset();
    const std::uint8_t* stream = data + 1;
    const int length = int(size - 1);
    int error = QuadrinStreamError::kNone;
    for (int at = 0; at < length && error == QuadrinStreamError::kNone; at += readSize) {
        const int count = std::min(readSize, length - at);
        error = fifoCount == 1 ? QuadrinStreamDemux::FeedRaw(stream + at, count, storage[0])
                               : demux.Feed(stream + at, count, fifos.data(), fifoCount);
    }
    for (int i = 0; i < fifoCount; ++i)
        if (storage[std::size_t(i)].Count() > storage[std::size_t(i)].Capacity())
            std::abort();
    QuadrinTunnel::Reply reply;
    if (QuadrinTunnel::ReadReply(stream, std::min(length, QuadrinTunnel::kReplyBytes), reply) &&
        length < QuadrinTunnel::kReplyBytes)
        std::abort();
    return 0;
}
