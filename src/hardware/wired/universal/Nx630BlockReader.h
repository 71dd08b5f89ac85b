#pragma once

#include <cstdint>
#include <memory>

// Where the block reader takes stream bytes from: the driver's ring buffer,
// or memory in tests.
class Nx630ByteSource {
public:
    virtual ~Nx630ByteSource() = default;
    virtual int BytesWaiting() const = 0;
    // Takes up to n bytes; answers how many came.
    virtual int Take(std::uint8_t* destination, int n) = 0;
};

// Cuts the universal interface's stream into blocks: a 4-byte header (0xC3,
// type, 16-bit little-endian payload length) and the payload rounded up to
// whole words. A header waits for its payload across calls.
class Nx630BlockReader {
public:
    static constexpr std::uint8_t Marker = 0xC3;
    static constexpr int MaxPayload = 65536;

    enum class Step {
        // A header was taken; its payload may follow on the next step.
        Header,
        // A whole block is in Payload().
        Block,
        // Not enough bytes for the next header or payload.
        NeedMore,
        // The header did not start with the marker; it is dropped.
        InvalidHeader,
    };

    Nx630BlockReader();

    Step Next(Nx630ByteSource& source);
    // Forgets a header whose payload has not come.
    void ClearPending() { m_header = 0; }

    // The header of the last block or rejected header, as read (little-endian).
    std::uint32_t HeaderWord() const { return m_lastHeader; }
    int Type() const { return int((m_lastHeader >> 8) & 0xFF); }
    int Length() const { return int(m_lastHeader >> 16); }
    const std::uint8_t* Payload() const { return m_payload.get(); }

    static int PaddedLength(int length) { return (length + 3) & ~3; }
    static std::uint32_t Word(const std::uint8_t* bytes)
    {
        return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
               std::uint32_t(bytes[3]) << 24;
    }

private:
    std::unique_ptr<std::uint8_t[]> m_payload;
    std::uint32_t m_header = 0;
    std::uint32_t m_lastHeader = 0;
};
