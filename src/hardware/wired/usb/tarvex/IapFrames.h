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

// The first bytes of every request packet.
constexpr std::uint8_t PacketSignature[] = {0xAF, 0x78, 0xE6};
// The request packet's header: signature, flags, code, length.
constexpr int PacketHeaderBytes = 7;
// Lingo, command, frame counter and two more bytes before the packet.
constexpr int PayloadPacketOffset = 6;

// Where the payload of a complete frame starts and how long it is; false
// when the frame is too short for one.
inline bool FramePayload(const std::uint8_t* frame, int frameLength, const std::uint8_t*& payload,
                         int& payloadLength)
{
    if (frameLength < 4)
        return false;
    const int start = frame[1] != 0 ? 2 : 4;
    payload = frame + start;
    payloadLength = frameLength - start - 1;
    return payloadLength >= 0;
}

// The command byte of a complete frame; -1 when its payload holds none.
// Inline, like the packet's reading: every frame of the stream is read so.
inline int FrameCommand(const std::uint8_t* frame, int frameLength)
{
    const std::uint8_t* payload = nullptr;
    int payloadLength = 0;
    if (!FramePayload(frame, frameLength, payload, payloadLength) || payloadLength < 2)
        return -1;
    return payload[1];
}

// Reads the request packet of a complete frame of command 0x42; false when
// the frame is too short for one or its signature is wrong.
inline bool ReadRequestPacket(const std::uint8_t* frame, int frameLength, RequestPacket& packet)
{
    const std::uint8_t* payload = nullptr;
    int payloadLength = 0;
    if (!FramePayload(frame, frameLength, payload, payloadLength))
        return false;
    const std::uint8_t* bytes = payload + PayloadPacketOffset;
    const int available = payloadLength - PayloadPacketOffset;
    if (available < PacketHeaderBytes || bytes[0] != PacketSignature[0] || bytes[1] != PacketSignature[1] ||
        bytes[2] != PacketSignature[2])
        return false;
    packet.flags = bytes[3];
    packet.request = bytes[4];
    const int declared = bytes[5] | (bytes[6] << 8);
    const int dataOffset = 8 + 2 * (packet.flags & ParameterCountMask);
    // The length a packet declares is cut to the bytes the frame holds.
    const int held = available > dataOffset ? available - dataOffset : 0;
    packet.data = bytes + (held > 0 ? dataOffset : 0);
    packet.length = declared < held ? declared : held;
    return true;
}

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
