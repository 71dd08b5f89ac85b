#pragma once

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

// Reads little-endian values from a byte range it does not own. Every read
// first checks that its bytes lie before the end; one that does not sets the
// error flag, leaves the cursor where it was and answers 0 (texts answer
// what they took so far). The flag stays set for the reader's life.
class ByteStreamReader {
public:
    // Texts stop after this many characters even without their terminator.
    static constexpr int MaxTextLength = 1023;

    ByteStreamReader(const std::uint8_t* data, std::size_t length);

    // Every 1-byte field of the binary datasheet is read signed.
    int ReadI8();
    quint16 ReadU16();
    quint32 ReadU32();
    // A signed 32-bit value scaled by 2^-16.
    double ReadFixed();
    // An IEEE 754 single.
    double ReadFloat();
    double ReadDouble();
    // Copies n bytes to destination; n = 0 does nothing.
    bool ReadBytes(void* destination, std::size_t n);
    // Passes over n bytes the caller has no use for.
    bool Skip(std::size_t n);
    // 8-bit characters up to a 0 byte, decoded as UTF-8 (invalid sequences
    // become U+FFFD); the 0 is skipped.
    QString ReadText8();
    // UTF-16 code units up to a 0 unit; the 0 is skipped.
    QString ReadText16();

    bool HasFailed() const { return m_error != 0; }
    std::size_t Position() const { return std::size_t(m_cursor - m_start); }
    std::size_t Remaining() const { return std::size_t(m_end - m_cursor); }
    const std::uint8_t* Cursor() const { return m_cursor; }

private:
    // Sets the flag when fewer than n bytes are left.
    bool Has(std::size_t n);
    quint32 TakeU32();

    const std::uint8_t* m_start;
    const std::uint8_t* m_cursor;
    const std::uint8_t* m_end;
    int m_error = 0;
};
