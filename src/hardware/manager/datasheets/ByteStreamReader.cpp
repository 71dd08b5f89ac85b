/*
 * Takes little-endian integers, numbers and texts one after another from a byte range that it
 * points into without copying, so the bytes must outlive the reader. The reads check that enough
 * bytes remain; when they do not, an error mark is set, and the fixed-size reads return zero and
 * leave the cursor in place. No function here clears the mark, so a caller can make several reads
 * in a row and check for failure once.
 */
#include "hardware/manager/datasheets/ByteStreamReader.h"

#include <cstring>

// Null data gives an empty range whatever the length, so the first read fails instead of touching
// memory.
ByteStreamReader::ByteStreamReader(const std::uint8_t* data, std::size_t length)
    : m_start(data), m_cursor(data), m_end(data ? data + length : data)
{
}

bool ByteStreamReader::Has(std::size_t n)
{
    if (Remaining() >= n)
        return true;
    m_error = 1;
    return false;
}

// The caller must have checked for four bytes. Building the value by shifts makes it independent
// of the machine's byte order and alignment.
quint32 ByteStreamReader::TakeU32()
{
    const quint32 value = quint32(m_cursor[0]) | (quint32(m_cursor[1]) << 8) | (quint32(m_cursor[2]) << 16) |
                          (quint32(m_cursor[3]) << 24);
    m_cursor += 4;
    return value;
}

int ByteStreamReader::ReadI8()
{
    if (!Has(1))
        return 0;
    return static_cast<std::int8_t>(*m_cursor++);
}

quint16 ByteStreamReader::ReadU16()
{
    if (!Has(2))
        return 0;
    const quint16 value = quint16(m_cursor[0] | (m_cursor[1] << 8));
    m_cursor += 2;
    return value;
}

quint32 ByteStreamReader::ReadU32()
{
    if (!Has(4))
        return 0;
    return TakeU32();
}

double ByteStreamReader::ReadFixed()
{
    if (!Has(4))
        return 0.0;
    return static_cast<std::int32_t>(TakeU32()) * (1.0 / 65536.0);
}

double ByteStreamReader::ReadFloat()
{
    if (!Has(4))
        return 0.0;
    const quint32 bits = TakeU32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ByteStreamReader::ReadDouble()
{
    if (!Has(8))
        return 0.0;
    // The low half is read in its own statement because the order of two calls within one
    // expression is not fixed.
    const quint64 low = TakeU32();
    const quint64 bits = low | (quint64(TakeU32()) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool ByteStreamReader::ReadBytes(void* destination, std::size_t n)
{
    if (n == 0)
        return true;
    if (!Has(n))
        return false;
    std::memcpy(destination, m_cursor, n);
    m_cursor += n;
    return true;
}

bool ByteStreamReader::Skip(std::size_t n)
{
    if (!Has(n))
        return false;
    m_cursor += n;
    return true;
}

QString ByteStreamReader::ReadText8()
{
    const std::uint8_t* const first = m_cursor;
    std::size_t taken = 0;
    // A character is taken only while it and at least one more byte (its
    // terminator at the latest) lie before the end.
    while (taken < std::size_t(MaxTextLength) && Remaining() - taken >= 2 && first[taken] != 0)
        ++taken;
    // On a missing terminator the text is cut short: the last two bytes "AB" give "A", with the
    // cursor left on "B" and the error set.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(first), int(taken));
    if (taken < std::size_t(MaxTextLength) && (Remaining() - taken == 0 || first[taken] != 0)) {
        m_cursor += taken;
        // Out of bytes before the terminator.
        m_error = 1;
        return text;
    }
    m_cursor += taken;
    // Steps over the terminator, or over the byte after a text of the longest length; the loop has
    // left at least that one byte.
    ++m_cursor;
    return text;
}

QString ByteStreamReader::ReadText16()
{
    QString text;
    while (text.size() < MaxTextLength) {
        if (Remaining() < 2) {
            m_error = 1;
            return text;
        }
        const char16_t unit = char16_t(m_cursor[0] | (m_cursor[1] << 8));
        if (unit == 0) {
            m_cursor += 2;
            return text;
        }
        text.append(QChar(unit));
        m_cursor += 2;
    }
    // After the longest text one unit is still skipped.
    if (Has(2))
        m_cursor += 2;
    return text;
}
