#include "hardware/wired/usb/tarvex/IapFrames.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace IapFrames {

namespace {

constexpr std::uint8_t kRequestPacketFlags = 0x42;
// A request frame's payload without data: lingo, command, counter, 00 01,
// then the request packet of 12 bytes and the data checksum.
constexpr int kRequestPayloadOverhead = 19;

void PutLittleEndian16(std::uint8_t* out, std::uint16_t value)
{
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

// The sum of n bytes modulo 256, which is all a checksum needs: every
// frame's checksum covers all its bytes. Sixteen at a time where the
// processor adds them so, in byte lanes that may wrap, four blocks a step
// into two sums so the additions overlap; the last block is one that ends
// with the bytes, the lanes already added masked off.
std::uint8_t ByteSum(const std::uint8_t* bytes, int n)
{
    unsigned sum = 0;
    int i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        const auto block = [bytes](int at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        };
        __m128i lanes = _mm_setzero_si128();
        __m128i otherLanes = _mm_setzero_si128();
        for (; n - i >= 64; i += 64) {
            lanes = _mm_add_epi8(lanes, _mm_add_epi8(block(i), block(i + 16)));
            otherLanes = _mm_add_epi8(otherLanes, _mm_add_epi8(block(i + 32), block(i + 48)));
        }
        for (; n - i >= 16; i += 16)
            lanes = _mm_add_epi8(lanes, block(i));
        // Zeros for the lanes of the last block already added, then ones.
        alignas(16) static constexpr std::uint8_t kLastBlockMask[32] = {
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLastBlockMask + (n - i)));
        lanes = _mm_add_epi8(lanes, _mm_add_epi8(otherLanes, _mm_and_si128(block(n - 16), mask)));
        const __m128i total = _mm_sad_epu8(lanes, _mm_setzero_si128());
        return static_cast<std::uint8_t>(_mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
    }
#endif
    for (; i < n; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

}  // namespace

int BuildRequestFrame(std::uint8_t* out, bool in, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                      const std::uint8_t* data, int length, int counter, std::uint8_t toggle)
{
    const int n = in ? 0 : length;
    const int payloadLength = kRequestPayloadOverhead + n;
    out[0] = SyncByte;
    out[1] = 0x00;
    out[2] = static_cast<std::uint8_t>(payloadLength >> 8);
    out[3] = static_cast<std::uint8_t>(payloadLength);
    out[4] = 0x00;
    out[5] = HostRequestCommand;
    out[6] = static_cast<std::uint8_t>(counter >> 8);
    out[7] = static_cast<std::uint8_t>(counter);
    out[8] = 0x00;
    out[9] = 0x01;
    std::memcpy(out + 10, PacketSignature, sizeof PacketSignature);
    out[13] = static_cast<std::uint8_t>(kRequestPacketFlags | (in ? FlagIn : 0) | toggle);
    out[14] = request;
    PutLittleEndian16(out + 15, static_cast<std::uint16_t>(length));
    PutLittleEndian16(out + 17, value);
    PutLittleEndian16(out + 19, index);
    out[21] = ByteSum(out + 13, 8);
    if (n > 0)
        std::memcpy(out + 22, data, static_cast<std::size_t>(n));
    out[22 + n] = ByteSum(out + 22, n);
    out[23 + n] = static_cast<std::uint8_t>(0x100 - ByteSum(out + 1, 22 + n));
    return RequestFrameOverhead + n;
}

inline void Parser::Restart()
{
    m_count = 0;
    m_expected = 0;
    m_sum = 0;
}

inline bool Parser::LengthKnown() const
{
    return m_count >= 2 && (m_frame[1] != 0 || m_count >= 4);
}

inline int Parser::WholeFrameLength(const std::uint8_t* frame, int available)
{
    int length = 0;
    if (available >= 2 && frame[1] != 0)
        length = frame[1] + 3;
    else if (available >= 4)
        length = frame[2] * 256 + frame[3] + 5;
    // One too long for the buffer takes the byte-by-byte way, which drops it.
    return length > 0 && length <= available && length < MaxFrameBytes ? length : 0;
}

void Parser::Feed(const std::uint8_t* bytes, int count, const FrameHandler& handler)
{
    for (int i = 0; i < count;) {
        if (m_count == 0) {
            // Skipped up to the next sync byte at once, which on a busy
            // link is the byte after the last frame.
            if (bytes[i] != SyncByte) {
                const void* sync = std::memchr(bytes + i, SyncByte, static_cast<std::size_t>(count - i));
                if (sync == nullptr)
                    return;
                i = static_cast<int>(static_cast<const std::uint8_t*>(sync) - bytes);
            }
            const std::uint8_t* frame = bytes + i;
            // A frame that came whole is handed out where it lies; its sum
            // covers the bytes after the sync byte.
            if (const int length = WholeFrameLength(frame, count - i)) {
                handler(frame, length, ByteSum(frame + 1, length - 1) == 0);
                i += length;
                continue;
            }
            ++i;
            m_frame[m_count++] = SyncByte;
            continue;
        }
        if (LengthKnown()) {
            // The rest of the frame, or what of it is here, in one piece.
            const int take = std::min(m_expected - m_count, count - i);
            std::memcpy(m_frame + m_count, bytes + i, static_cast<std::size_t>(take));
            m_sum += ByteSum(bytes + i, take);
            m_count += take;
            i += take;
        } else {
            const std::uint8_t byte = bytes[i++];
            m_frame[m_count++] = byte;
            m_sum += byte;
            if (m_count == 2 && byte != 0)
                m_expected = byte + 3;
            else if (m_count == 3)
                m_expected = byte * 256 + 5;
            else if (m_count == 4)
                m_expected += byte;
        }
        if (m_expected > MaxFrameBytes || m_count >= MaxFrameBytes) {
            qDebug().noquote() << QString::asprintf("iAP Packet count too large: %d", m_count);
            Restart();
            continue;
        }
        if (m_count > 3 && m_count == m_expected) {
            handler(m_frame, m_count, (m_sum & 0xFF) == 0);
            Restart();
        }
    }
}

}  // namespace IapFrames
