/*
 * Collects a command's fields in a fixed buffer through chained calls, each appending at the
 * current length, so the call order is the byte order on the wire.
 */
#pragma once

#include <QtCore/QtEndian>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>

// A command's payload, built field by field in the protocol's little-endian
// order. Fields past the capacity are cut off.
class CommandPayload {
public:
    static constexpr int Capacity = 140;

    CommandPayload& U8(quint32 value) { return Put<quint8>(quint8(value)); }
    CommandPayload& U16(quint32 value) { return Put<quint16>(quint16(value)); }
    CommandPayload& U32(quint32 value) { return Put<quint32>(value); }
    CommandPayload& U64(quint64 value) { return Put<quint64>(value); }
    CommandPayload& F32(float value)
    {
        // The float travels as its bit pattern: 1.0 becomes 0x3F800000, sent as 00 00 80 3F.
        quint32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return U32(bits);
    }
    CommandPayload& Bytes(const quint8* bytes, int count)
    {
        // Unlike the numeric fields, a block is shortened to the room left; a null pointer appends
        // that many zeros.
        const int taken = std::clamp(count, 0, Capacity - m_length);
        if (taken > 0 && bytes != nullptr)
            std::memcpy(m_bytes.data() + m_length, bytes, size_t(taken));
        else if (taken > 0)
            std::memset(m_bytes.data() + m_length, 0, size_t(taken));
        m_length += taken;
        return *this;
    }

    const quint8* Data() const { return m_bytes.data(); }
    int Length() const { return m_length; }

private:
    template <typename T>
    CommandPayload& Put(T value)
    {
        // A number that does not fit whole is dropped and the length stays, so a shorter field
        // after it may still be added.
        if (m_length + int(sizeof(T)) <= Capacity) {
            qToLittleEndian<T>(value, m_bytes.data() + m_length);
            m_length += int(sizeof(T));
        }
        return *this;
    }

    std::array<quint8, Capacity> m_bytes{};
    int m_length = 0;
};
