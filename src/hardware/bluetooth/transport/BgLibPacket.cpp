/*
 * Encodes commands for the dongle and decodes what it sends: the writer's calls chain to build a
 * payload, and the reader takes one apart field by field. Each read passes through Take, which
 * checks the bounds and, once it has failed, fails for good.
 */
#include "hardware/bluetooth/transport/BgLibPacket.h"

#include <algorithm>

namespace BgLib {

std::array<quint8, HeaderSize> CommandHeader(quint8 classId, quint8 messageId, int payloadLength)
{
    // The first byte stays 0, so the length must fit the second: 255 goes out as 0xFF.
    return {0x00, static_cast<quint8>(payloadLength), classId, messageId};
}

PayloadWriter& PayloadWriter::U8(quint8 value)
{
    m_bytes.append(static_cast<char>(value));
    return *this;
}

PayloadWriter& PayloadWriter::U16(quint16 value)
{
    // Low byte first: 0x1234 goes out as 34 12.
    return U8(static_cast<quint8>(value & 0xFF)).U8(static_cast<quint8>(value >> 8));
}

PayloadWriter& PayloadWriter::Bytes(const quint8* bytes, int length)
{
    m_bytes.append(reinterpret_cast<const char*>(bytes), length);
    return *this;
}

PayloadWriter& PayloadWriter::LengthPrefixed(const QByteArray& bytes)
{
    // Cut before the prefix is written, so that prefix and data agree: 300 bytes go out as 255 and
    // the first 255 bytes.
    const int length = std::min<int>(bytes.size(), 255);
    U8(static_cast<quint8>(length));
    m_bytes.append(bytes.constData(), length);
    return *this;
}

bool PayloadReader::Take(int count)
{
    if (!m_ok || m_length - m_position < count) {
        m_ok = false;
        return false;
    }
    return true;
}

quint8 PayloadReader::U8()
{
    if (!Take(1))
        return 0;
    return m_bytes[m_position++];
}

quint16 PayloadReader::U16()
{
    if (!Take(2))
        return 0;
    const quint16 value = static_cast<quint16>(m_bytes[m_position] | m_bytes[m_position + 1] << 8);
    m_position += 2;
    return value;
}

BdAddress PayloadReader::Address()
{
    BdAddress address{};
    if (!Take(static_cast<int>(address.size())))
        return address;
    std::copy(m_bytes + m_position, m_bytes + m_position + address.size(), address.begin());
    m_position += static_cast<int>(address.size());
    return address;
}

QByteArray PayloadReader::LengthPrefixed()
{
    // If the length byte is missing, U8 gives 0 and Take(0) still fails, because m_ok is already
    // false.
    const int length = U8();
    if (!Take(length))
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(m_bytes + m_position), length);
    m_position += length;
    return bytes;
}

}  // namespace BgLib
