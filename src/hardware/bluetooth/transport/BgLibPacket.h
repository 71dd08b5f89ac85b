#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <array>

// The BLE dongle's binary API: every command, response and event is a
// 4-byte header (event flag and length high bits, payload length, class id,
// message id) and a little-endian payload.
namespace BgLib {

constexpr int HeaderSize = 4;
// The system sends and reads only payloads under 256 bytes.
constexpr int MaxPayloadSize = 255;
// The header's first byte: the event flag and the length's high bits.
constexpr quint8 EventFlag = 0x80;
constexpr quint8 LengthHighBits = 0x07;

using BdAddress = std::array<quint8, 6>;

struct Header {
    bool event = false;
    quint8 classId = 0;
    quint8 messageId = 0;
    int payloadLength = 0;
};

// The payload length a header gives, the length's high bits (which this
// system never uses) included, so a reader skips a long payload whole.
inline int PayloadLength(const quint8* header)
{
    // Masked after the two bytes are joined, which compiles to one 16-bit load.
    return (header[0] << 8 | header[1]) & (LengthHighBits << 8 | 0xFF);
}
// The header of the 4 bytes.
inline Header ParseHeader(const quint8* bytes)
{
    Header header;
    header.event = (bytes[0] & EventFlag) != 0;
    header.payloadLength = PayloadLength(bytes);
    header.classId = bytes[2];
    header.messageId = bytes[3];
    return header;
}
// A command's header for a payload of that length (at most MaxPayloadSize).
std::array<quint8, HeaderSize> CommandHeader(quint8 classId, quint8 messageId, int payloadLength);

// Builds a payload field by field.
class PayloadWriter {
public:
    PayloadWriter& U8(quint8 value);
    PayloadWriter& U16(quint16 value);
    PayloadWriter& Bytes(const quint8* bytes, int length);
    // A length byte, then the bytes (at most 255 are taken).
    PayloadWriter& LengthPrefixed(const QByteArray& bytes);
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads a payload field by field. A field past the end reads as 0 (or
// empty) and marks the reader failed, so a handler checks Ok() once at the
// end and ignores a short payload.
class PayloadReader {
public:
    PayloadReader(const quint8* bytes, int length) : m_bytes(bytes), m_length(length) {}
    quint8 U8();
    qint8 I8() { return static_cast<qint8>(U8()); }
    quint16 U16();
    BdAddress Address();
    // A length byte, then that many bytes.
    QByteArray LengthPrefixed();
    bool Ok() const { return m_ok; }

private:
    bool Take(int count);

    const quint8* m_bytes;
    int m_length;
    int m_position = 0;
    bool m_ok = true;
};

// Message ids (class, id) the system sends or acts on.
namespace Ids {
constexpr quint8 SystemClass = 0, ConnectionClass = 3, AttClientClass = 4, GapClass = 6;
// Events.
constexpr quint8 SystemBoot = 0;
constexpr quint8 ConnectionStatus = 0, Disconnected = 4;
constexpr quint8 ProcedureCompleted = 1, GroupFound = 2, InformationFound = 4, AttributeValue = 5;
constexpr quint8 ScanResponse = 0;
// Commands (and their responses).
constexpr quint8 Disconnect = 0;
constexpr quint8 ReadByGroupType = 1, FindInformation = 3, ReadByHandle = 4, AttributeWrite = 5, WriteCommand = 6;
constexpr quint8 SetMode = 1, Discover = 2, ConnectDirect = 3, EndProcedure = 4, SetScanParameters = 7,
                 SetAdvertisingParameters = 8, SetAdvertisingData = 9;
}  // namespace Ids

}  // namespace BgLib
