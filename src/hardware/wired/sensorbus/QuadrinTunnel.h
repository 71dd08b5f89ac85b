#pragma once

#include <atomic>
#include <cstdint>

// The wire form of a vendor request carried over the two tunnel bulk
// endpoints instead of endpoint 0. All fields little-endian.
namespace QuadrinTunnel {

constexpr int kHeaderBytes = 12;
constexpr int kReplyBytes = 8;
constexpr std::uint16_t kHeaderSignature = 0x1357;
constexpr std::uint16_t kReplySignature = 0x2468;
constexpr std::uint8_t kTypeIn = 0x80;
constexpr std::uint8_t kTypeOut = 0x00;

struct Header {
    std::uint16_t sequence = 0;
    std::uint8_t type = kTypeOut;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};

void WriteHeader(const Header& header, std::uint8_t (&bytes)[kHeaderBytes]);
// False unless the bytes start with the request signature.
bool ReadHeader(const std::uint8_t* bytes, int count, Header& header);

struct Reply {
    std::uint16_t length = 0;
    std::uint16_t status = 0;
};

void WriteReply(const Reply& reply, std::uint8_t (&bytes)[kReplyBytes]);
// False unless all eight bytes came and start with the reply signature.
bool ReadReply(const std::uint8_t* bytes, int count, Reply& reply);

}  // namespace QuadrinTunnel

// A 16-bit number taken and advanced in one indivisible step, shared by every
// driver of the process; with `skipZero` 0 is never handed out (after 65535
// comes 1).
class QuadrinSequenceCounter {
public:
    // `last` is the number handed out before the first Take.
    QuadrinSequenceCounter(bool skipZero, std::uint16_t last) : m_skipZero(skipZero), m_last(last) {}

    std::uint16_t Take();

    // The process-wide counters of tunnelled IN and OUT requests (the first
    // number is 0) and of file opens (the first number is 1).
    static QuadrinSequenceCounter& TunnelIn();
    static QuadrinSequenceCounter& TunnelOut();
    static QuadrinSequenceCounter& FileOpen();

private:
    bool m_skipZero;
    std::atomic<std::uint16_t> m_last;
};
