#include "updates/protocols/BcspCodec.h"

namespace {

constexpr std::array<quint16, 16> MakeBcspNibbleTable()
{
    std::array<quint16, 16> table{};
    for (int nibble = 0; nibble < 16; ++nibble) {
        quint16 crc = quint16(nibble);
        for (int bit = 0; bit < 4; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
        table[std::size_t(nibble)] = crc;
    }
    return table;
}

constexpr std::array<quint16, 16> kBcspNibbleTable = MakeBcspNibbleTable();

// Writes the byte, escaped, at `out`; the position after it.
quint8* PutEscaped(quint8* out, quint8 byte)
{
    if (byte == Bcsp::kFrameEnd) {
        *out++ = Bcsp::kEscape;
        *out++ = Bcsp::kEscapedEnd;
    } else if (byte == Bcsp::kEscape) {
        *out++ = Bcsp::kEscape;
        *out++ = Bcsp::kEscapedEscape;
    } else {
        *out++ = byte;
    }
    return out;
}

}  // namespace

namespace Bcsp {

quint16 CrcUpdate(quint16 crc, quint8 byte)
{
    crc = quint16((crc >> 4) ^ kBcspNibbleTable[(crc ^ byte) & 0xF]);
    return quint16((crc >> 4) ^ kBcspNibbleTable[(crc ^ (byte >> 4)) & 0xF]);
}

quint16 Crc(const quint8* bytes, int count, quint16 crc)
{
    for (int i = 0; i < count; ++i)
        crc = CrcUpdate(crc, bytes[i]);
    return crc;
}

quint16 BitReverse(quint16 value)
{
    quint16 reversed = 0;
    for (int bit = 0; bit < 16; ++bit, value >>= 1)
        reversed = quint16((reversed << 1) | (value & 1));
    return reversed;
}

bool EncodeFrame(const BcspPacket& packet, std::vector<quint8>& frame)
{
    if (packet.length < 0 || packet.length > BcspPacket::kMaxPayload)
        return false;
    quint8 header[4];
    header[0] = quint8((packet.seq & 7) | (packet.ack & 7) << 3 | (packet.crcPresent ? 0x40 : 0) |
                       (packet.reliable ? 0x80 : 0));
    header[1] = quint8((packet.channel & 0xF) | (packet.length & 0xF) << 4);
    header[2] = quint8(packet.length >> 4);
    header[3] = quint8(~(header[0] + header[1] + header[2]));
    // Every byte escaped at worst, and the two frame ends.
    frame.resize(std::size_t(2 * (packet.length + 6) + 2));
    quint8* out = frame.data();
    *out++ = kFrameEnd;
    quint16 crc = kCrcStart;
    for (quint8 byte : header) {
        crc = CrcUpdate(crc, byte);
        out = PutEscaped(out, byte);
    }
    for (int i = 0; i < packet.length; ++i) {
        const quint8 byte = packet.payload[std::size_t(i)];
        crc = CrcUpdate(crc, byte);
        out = PutEscaped(out, byte);
    }
    if (packet.crcPresent) {
        const quint16 wire = CrcOnWire(crc);
        out = PutEscaped(out, quint8(wire >> 8));
        out = PutEscaped(out, quint8(wire));
    }
    *out++ = kFrameEnd;
    frame.resize(std::size_t(out - frame.data()));
    return true;
}

}  // namespace Bcsp

void BcspDecoder::Reset()
{
    *this = BcspDecoder();
}

quint16 BcspDecoder::CrcOnWireNow() const
{
    return Bcsp::CrcOnWire(m_runningCrc);
}

BcspDecoder::Result BcspDecoder::Feed(quint8 byte, BcspPacket& packet)
{
    if (byte == Bcsp::kFrameEnd) {
        m_inPacket = true;
        m_escape = false;
        m_count = 0;
        m_headerSum = 0;
        packet.length = 0;
        m_runningCrc = Bcsp::kCrcStart;
        return Result::Pending;
    }
    if (byte == Bcsp::kEscape) {
        m_escape = true;
        return Result::Pending;
    }
    if (m_escape) {
        m_escape = false;
        if (byte == Bcsp::kEscapedEnd)
            byte = Bcsp::kFrameEnd;
        else if (byte == Bcsp::kEscapedEscape)
            byte = Bcsp::kEscape;
    }
    if (!m_inPacket)
        return Result::Pending;
    if (m_count < 4 || m_count < packet.length + 4)
        m_runningCrc = Bcsp::CrcUpdate(m_runningCrc, byte);

    const int count = m_count++;
    switch (count) {
    case 0:
        packet.seq = byte & 7;
        packet.ack = (byte >> 3) & 7;
        packet.crcPresent = (byte & 0x40) != 0;
        packet.reliable = (byte & 0x80) != 0;
        m_headerSum = byte;
        return Result::Pending;
    case 1:
        packet.channel = byte & 0xF;
        packet.length = byte >> 4;
        m_headerSum += byte;
        return Result::Pending;
    case 2:
        packet.length |= byte << 4;
        m_headerSum += byte;
        return Result::Pending;
    case 3:
        if (((byte + m_headerSum) & 0xFF) != 0xFF || packet.length > BcspPacket::kMaxPayload)
            m_inPacket = false;
        return Result::Pending;
    default:
        break;
    }
    if (count < packet.length + 4) {
        packet.payload[std::size_t(count - 4)] = byte;
        return Result::Pending;
    }
    if (count == packet.length + 4) {
        m_receivedCrc = quint16(byte << 8);
        return Result::Pending;
    }
    m_inPacket = false;
    m_receivedCrc = quint16(m_receivedCrc | byte);
    return m_receivedCrc == CrcOnWireNow() ? Result::Packet : Result::BadCrc;
}
