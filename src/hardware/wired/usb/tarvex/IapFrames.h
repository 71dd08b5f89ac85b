#pragma once

#include <cstdint>
#include <functional>

// The iAP framing the wireless link adapter speaks on its Bluetooth serial
// link, with the adapter's request packets inside.
namespace IapFrames {

constexpr std::uint8_t SyncByte = 0x55;
// The most data bytes one request carries, and the most bytes of a frame.
constexpr int MaxRequestDataBytes = 8192;
constexpr int MaxFrameBytes = 8192;
// A request frame without data, and with the most.
constexpr int RequestFrameOverhead = 24;
constexpr int MaxRequestFrameBytes = RequestFrameOverhead + MaxRequestDataBytes;

// Commands of the iAP payload.
constexpr std::uint8_t HostRequestCommand = 0x43;
constexpr std::uint8_t AdapterPacketCommand = 0x42;
constexpr std::uint8_t AdapterIgnoredCommand = 0x38;

// Flags of a request packet.
constexpr std::uint8_t FlagOwnInitiative = 0x40;
constexpr std::uint8_t FlagIn = 0x80;
constexpr std::uint8_t ParameterCountMask = 0x07;
constexpr std::uint8_t ToggleBit = 0x10;

// Builds the frame of one request into out (at least 24 + n bytes) and
// answers its length: IN requests ask for `length` bytes and carry none;
// OUT requests carry the n bytes of data. counter is the frame counter
// (its low 16 bits are sent), toggle 0x00 or 0x10.
int BuildRequestFrame(std::uint8_t* out, bool in, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                      const std::uint8_t* data, int length, int counter, std::uint8_t toggle);

// One request packet found in a received frame; data points into the frame
// and length is bounded by the bytes there.
struct RequestPacket {
    std::uint8_t flags = 0;
    std::uint8_t request = 0;
    const std::uint8_t* data = nullptr;
    int length = 0;
};

// Reads the request packet of a complete frame of command 0x42; false when
// the frame is too short for one or its signature is wrong.
bool ReadRequestPacket(const std::uint8_t* frame, int frameLength, RequestPacket& packet);

// The command byte of a complete frame; -1 when its payload holds none.
int FrameCommand(const std::uint8_t* frame, int frameLength);

// Cuts a byte stream into frames: the short form 55 L payload checksum and
// the long form 55 00 Lh Ll payload checksum. Bytes before a sync byte are
// skipped; a frame longer than 8,192 bytes is dropped with a log line as
// soon as its length shows it. A frame that arrives whole is handed out
// where it lies in the bytes fed; one cut across feeds is gathered.
class Parser {
public:
    // The complete frame and whether its checksum is good.
    using FrameHandler = std::function<void(const std::uint8_t* frame, int length, bool checksumGood)>;

    void Feed(const std::uint8_t* bytes, int count, const FrameHandler& handler);

private:
    // The length of the frame that starts at frame when all of it is among
    // the available bytes, else 0.
    static int WholeFrameLength(const std::uint8_t* frame, int available);
    void Restart();
    // The frame's length bytes have all come.
    bool LengthKnown() const;

    std::uint8_t m_frame[MaxFrameBytes] = {};
    int m_count = 0;
    int m_expected = 0;
    unsigned m_sum = 0;
};

}  // namespace IapFrames
