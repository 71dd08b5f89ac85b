#pragma once

#include <QtCore/QtGlobal>

#include <array>
#include <vector>

// One packet of the BlueCore Serial Protocol, decoded.
struct BcspPacket {
    static constexpr int kMaxPayload = 2048;
    // Channel 0 carries acknowledgements only, 1 the link set-up, 12 DFU.
    static constexpr int kAckChannel = 0;
    static constexpr int kLinkChannel = 1;
    static constexpr int kDfuChannel = 12;

    std::array<quint8, kMaxPayload> payload{};
    int length = 0;
    int channel = 0;
    int seq = 0;
    int ack = 0;
    bool reliable = false;
    bool crcPresent = true;
};

namespace Bcsp {

constexpr quint8 kFrameEnd = 0xC0;
constexpr quint8 kEscape = 0xDB;
constexpr quint8 kEscapedEnd = 0xDC;
constexpr quint8 kEscapedEscape = 0xDD;
constexpr quint16 kCrcStart = 0xFFFF;

// The packet CRC: reflected CCITT (0x8408), each byte low nibble first, no
// final exclusive-or; packets carry it bit-reversed (CrcOnWire).
quint16 CrcUpdate(quint16 crc, quint8 byte);
quint16 Crc(const quint8* bytes, int count, quint16 crc = kCrcStart);
quint16 BitReverse(quint16 value);
inline quint16 CrcOnWire(quint16 crc)
{
    return BitReverse(crc);
}

// The packet's SLIP frame (0xC0, escaped header, payload and CRC, 0xC0) in
// place of `frame`'s content; false for a payload over kMaxPayload.
bool EncodeFrame(const BcspPacket& packet, std::vector<quint8>& frame);

}  // namespace Bcsp

// Takes a module's output byte by byte and gives each packet whose header
// check and CRC hold.
class BcspDecoder {
public:
    enum class Result { Pending, Packet, BadCrc };

    // Packet: `packet` holds it. BadCrc: the CRC bytes did not match;
    // ReceivedCrc and ComputedCrc tell both.
    Result Feed(quint8 byte, BcspPacket& packet);
    void Reset();

    quint16 ReceivedCrc() const { return m_receivedCrc; }
    quint16 ComputedCrc() const { return CrcOnWireNow(); }

private:
    quint16 CrcOnWireNow() const;

    bool m_inPacket = false;
    bool m_escape = false;
    int m_count = 0;
    int m_headerSum = 0;
    quint16 m_runningCrc = Bcsp::kCrcStart;
    quint16 m_receivedCrc = 0;
};
