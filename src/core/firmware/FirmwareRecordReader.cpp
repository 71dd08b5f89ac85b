#include "core/firmware/FirmwareRecordReader.h"

#include "core/firmware/FirmwareImage.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>

namespace {

// Every .cyacd row holds 256 data bytes and 32 bytes of error-correction data.
constexpr int kCyacdRowBytes = 288;
constexpr int kCyacdRowSpan = 256;

// -1 for a character that is not a hexadecimal digit.
struct HexDigitTable {
    signed char values[256];
    constexpr HexDigitTable() : values()
    {
        for (int c = 0; c < 256; ++c)
            values[c] = -1;
        for (int c = '0'; c <= '9'; ++c)
            values[c] = static_cast<signed char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            values[c] = static_cast<signed char>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c)
            values[c] = static_cast<signed char>(c - 'A' + 10);
    }
};
constexpr HexDigitTable kHexDigits;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool OnlyBlanksFollow(const char* text, const char* end)
{
    return std::all_of(text, end, IsBlank);
}

// The value of 2 * byteCount hexadecimal characters, most significant
// first, or -1.
qint64 HexField(const char* text, int byteCount)
{
    quint8 bytes[4];
    if (!DecodeHexBytes(text, bytes, byteCount))
        return -1;
    qint64 value = 0;
    for (int i = 0; i < byteCount; ++i)
        value = value << 8 | bytes[i];
    return value;
}

}  // namespace

bool DecodeHexBytes(const char* text, quint8* out, int n)
{
    const auto* digits = reinterpret_cast<const unsigned char*>(text);
    signed char invalid = 0;
    for (int i = 0; i < 2 * n; ++i)
        invalid = static_cast<signed char>(invalid | kHexDigits.values[digits[i]]);
    if (invalid < 0)
        return false;
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<quint8>(kHexDigits.values[digits[2 * i]] << 4 | kHexDigits.values[digits[2 * i + 1]]);
    return true;
}

FirmwareRecordReader::FirmwareRecordReader(QByteArray& image, quint32 windowBase, quint32 windowSize, bool cyacd)
    : m_image(image), m_windowBase(windowBase), m_windowSize(windowSize), m_cyacd(cyacd)
{
}

bool FirmwareRecordReader::Read(const char* text, const char* end)
{
    while (text < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(text, '\n', end - text));
        const char* next = lineEnd ? lineEnd + 1 : end;
        if (!lineEnd)
            lineEnd = end;
        if (lineEnd > text && lineEnd[-1] == '\r')
            --lineEnd;
        ++m_lineNumber;
        const int length = static_cast<int>(lineEnd - text);
        bool read = false;
        if (m_cyacd) {
            read = ReadCyacdRow(text, length);
        } else if (length == 0 || IsBlank(*text)) {
            // Blank lines end the file; records after one mean a damaged file.
            if (!OnlyBlanksFollow(text, end))
                return Refuse(text, length, "a blank line before further records");
            m_endedAtBlank = true;
            return true;
        } else if (*text == ':') {
            read = ReadHexRecord(text, length);
        } else if (*text == 'S') {
            read = ReadSRecord(text, length);
        } else {
            read = Refuse(text, length, "not a record");
        }
        if (!read)
            return false;
        text = next;
    }
    return true;
}

bool FirmwareRecordReader::ReadHexRecord(const char* line, int length)
{
    if (length < 11)
        return Refuse(line, length, "a HEX record shorter than its fields");
    const qint64 count = HexField(line + 1, 1);
    const qint64 address = HexField(line + 3, 2);
    const qint64 type = HexField(line + 7, 1);
    if (count < 0 || address < 0 || type < 0)
        return Refuse(line, length, "HEX fields that are not hexadecimal");
    // Two's complement: count, address, type, data and checksum sum to 0.
    if (!DecodeChecked(line, length, 1, static_cast<int>(count) + 5, 0))
        return false;
    const quint8* data = m_record + 4;
    switch (type) {
    case 0:
        Store(address + m_extendedAddress, data, static_cast<int>(count));
        break;
    case 1:
        m_extendedAddress = 0;
        break;
    case 2:
        if (count == 2)
            m_extendedAddress = (static_cast<quint32>(data[0]) << 8 | data[1]) << 4;
        break;
    case 4:
        if (count == 2)
            m_extendedAddress = (static_cast<quint32>(data[0]) << 8 | data[1]) << 16;
        break;
    case 5:
        if (count == 4)
            m_startAddress = static_cast<quint32>(data[0]) << 24 | static_cast<quint32>(data[1]) << 16
                             | static_cast<quint32>(data[2]) << 8 | data[3];
        break;
    default:
        // Start segment address and unknown types carry nothing for the image.
        break;
    }
    return true;
}

bool FirmwareRecordReader::ReadSRecord(const char* line, int length)
{
    if (length < 2 || line[1] < '0' || line[1] > '9')
        return Refuse(line, length, "an S-record without a type digit");
    const int type = line[1] - '0';
    if (type < 1 || type > 3)
        return true;
    const int addressBytes = type + 1;
    if (length < 4 + 2 * addressBytes)
        return Refuse(line, length, "an S-record shorter than its fields");
    const qint64 count = HexField(line + 2, 1);
    const qint64 address = HexField(line + 4, addressBytes);
    if (count < 0 || address < 0)
        return Refuse(line, length, "S-record fields that are not hexadecimal");
    const int dataLength = static_cast<int>(count) - type - 2;
    if (dataLength < 0)
        return Refuse(line, length, "an S-record count below its address");
    // Ones' complement: count, address, data and checksum sum to 0xFF.
    if (!DecodeChecked(line, length, 2, static_cast<int>(count) + 1, 0xFF))
        return false;
    Store(address + m_extendedAddress, m_record + 1 + addressBytes, dataLength);
    return true;
}

bool FirmwareRecordReader::ReadCyacdRow(const char* line, int length)
{
    if (length < 13 || *line != ':')
        return Refuse(line, length, "not a .cyacd row");
    const qint64 array = HexField(line + 1, 1);
    const qint64 row = HexField(line + 3, 2);
    const qint64 count = HexField(line + 7, 2);
    if (array < 0 || row < 0 || count < 0)
        return Refuse(line, length, ".cyacd fields that are not hexadecimal");
    if (count != kCyacdRowBytes)
        return Refuse(line, length, "a .cyacd row that is not 288 bytes");
    // Two's complement over array, row, length, data and checksum.
    if (!DecodeChecked(line, length, 1, kCyacdRowBytes + 6, 0))
        return false;
    // Rows lie at a 288-byte stride from the window's first row.
    const qint64 offset = (array * 256 + row - m_windowBase / kCyacdRowSpan) * kCyacdRowBytes;
    Store(m_windowBase + offset, m_record + 5, kCyacdRowBytes);
    return true;
}

bool FirmwareRecordReader::DecodeChecked(const char* line, int length, int skip, int byteCount, quint8 expectedSum)
{
    if (skip + 2 * byteCount > length)
        return Refuse(line, length, "a record without its checksum");
    // One pass: the record buffer is scratch, so a bad digit may leave it
    // half written.
    const auto* digits = reinterpret_cast<const unsigned char*>(line + skip);
    int invalid = 0;
    unsigned sum = 0;
    for (int i = 0; i < byteCount; ++i) {
        const int high = kHexDigits.values[digits[2 * i]];
        const int low = kHexDigits.values[digits[2 * i + 1]];
        invalid |= high | low;
        m_record[i] = static_cast<quint8>(high << 4 | low);
        sum += m_record[i];
    }
    if (invalid < 0)
        return Refuse(line, length, "record bytes that are not hexadecimal");
    if (static_cast<quint8>(sum) != expectedSum)
        return Refuse(line, length, "a record whose checksum does not match");
    return true;
}

void FirmwareRecordReader::Store(qint64 address, const quint8* data, int n)
{
    const qint64 offset = address - m_windowBase;
    if (offset < 0 || offset + n > m_windowSize)
        return;
    if (m_image.size() < offset + n)
        m_image.append(QByteArray(static_cast<int>(offset + n - m_image.size()), '\0'));
    std::memcpy(m_image.data() + offset, data, static_cast<std::size_t>(n));
    m_endMark = std::max(m_endMark, offset + n);
}

bool FirmwareRecordReader::Refuse(const char* line, int length, const char* why)
{
    qDebug().noquote() << QStringLiteral("FirmwareImage::ReadFile: line %1 is %2: \"%3\"")
                              .arg(m_lineNumber)
                              .arg(QLatin1String(why))
                              .arg(QString::fromLatin1(line, std::min(length, 80)));
    return false;
}
