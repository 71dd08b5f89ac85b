/*
 * Supplies scripted bytes for the block reader: one class assembles a stream in memory through
 * chained calls, the other hands such bytes out piece by piece. The builder appends in call order,
 * and the source keeps its own position, so one stream can be read in chunks of differing sizes.
 */
#pragma once

#include "hardware/wired/universal/Nx630BlockReader.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace SimulatedDevices {

// Builds the universal interface's block stream as its device sends it:
// a header (0xC3, type, 16-bit length) and the payload padded to words.
class SimulatedBlockStream {
public:
    // The length field has 16 bits, so a payload must stay below 65536 bytes.
    SimulatedBlockStream& Block(int type, const QByteArray& payload)
    {
        const int length = int(payload.size());
        m_bytes.append(char(0xC3));
        m_bytes.append(char(type));
        m_bytes.append(char(length & 0xFF));
        m_bytes.append(char((length >> 8) & 0xFF));
        m_bytes.append(payload);
        // The header gives the unpadded length; the zeros that follow are not counted in it.
        m_bytes.append(QByteArray(Nx630BlockReader::PaddedLength(length) - length, 0));
        return *this;
    }
    SimulatedBlockStream& Codes(const std::vector<std::uint16_t>& codes)
    {
        QByteArray payload;
        for (std::uint16_t code : codes) {
            payload.append(char(code & 0xFF));
            payload.append(char(code >> 8));
        }
        return Block(4, payload);
    }
    SimulatedBlockStream& Words(int type, const std::vector<std::uint32_t>& words)
    {
        return Block(type, WordBytes(words));
    }
    // Appends bytes without header or padding, for streams that Block would not produce.
    SimulatedBlockStream& Raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    const QByteArray& Bytes() const { return m_bytes; }

    static QByteArray WordBytes(const std::vector<std::uint32_t>& words)
    {
        QByteArray bytes;
        for (std::uint32_t word : words) {
            for (int i = 0; i < 4; ++i)
                bytes.append(char((word >> (8 * i)) & 0xFF));
        }
        return bytes;
    }
    // A digital event word: value, channel offset, kind.
    static std::uint32_t EventWord(std::uint32_t value, int offset, int kind)
    {
        // Value takes bits 0 to 25, offset 26 to 29 and kind 30 to 31. EventWord(5, 2, 1) gives
        // 0x48000005.
        return (value & 0x03FFFFFF) | std::uint32_t(offset & 0x0F) << 26 | std::uint32_t(kind & 0x03) << 30;
    }

private:
    QByteArray m_bytes;
};

// Stream bytes from memory, for the block reader.
class MemoryByteSource final : public Nx630ByteSource {
public:
    explicit MemoryByteSource(const QByteArray& bytes) : m_bytes(bytes) {}
    MemoryByteSource(const std::uint8_t* data, std::size_t size)
        : m_bytes(reinterpret_cast<const char*>(data), int(size))
    {
    }
    int BytesWaiting() const override { return int(m_bytes.size()) - m_position; }
    int Take(std::uint8_t* destination, int n) override
    {
        // Gives fewer bytes than asked near the end, and 0 once all are taken.
        const int count = std::min(n, BytesWaiting());
        std::memcpy(destination, m_bytes.constData() + m_position, std::size_t(count));
        m_position += count;
        return count;
    }
    void Rewind() { m_position = 0; }

private:
    QByteArray m_bytes;
    int m_position = 0;
};

}  // namespace SimulatedDevices
