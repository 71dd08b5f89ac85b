#pragma once

#include <QtCore/QtGlobal>

#include <array>
#include <atomic>

#include "hardware/bluetooth/transport/BgLibPacket.h"

class ISerialPort;

namespace BgLib {

// Cuts whole packets out of the dongle's line: a 4-byte header, then as
// many payload bytes as it names (at most 2,047, the length's eleven
// bits). The line is read a buffer at a time, not packet by packet, so a
// busy line costs one read for many packets; a packet is handed out where
// it lies in the buffer, valid until the next read. Allocation-free.
class PacketReader {
public:
    static constexpr int BufferBytes = 4096;

    // The next packet into PacketData()/PacketSize(). False when the line
    // failed; true with an empty packet when stop was set first.
    bool ReadPacket(ISerialPort& port, const std::atomic<bool>& stop)
    {
        return TakeWholePacket() || ReadUntilWholePacket(port, stop);
    }
    const quint8* PacketData() const { return m_buffer.data() + m_packetStart; }
    int PacketSize() const { return m_packetSize; }

private:
    // Hands out the packet at the front of what is held, if it is whole.
    bool TakeWholePacket()
    {
        const int held = m_end - m_begin;
        const int size = held >= HeaderSize ? HeaderSize + PayloadLength(m_buffer.data() + m_begin) : HeaderSize;
        if (held < size) {
            m_packetSize = 0;
            return false;
        }
        m_packetStart = m_begin;
        m_packetSize = size;
        m_begin += size;
        return true;
    }
    bool ReadUntilWholePacket(ISerialPort& port, const std::atomic<bool>& stop);

    std::array<quint8, BufferBytes> m_buffer{};
    int m_begin = 0;
    int m_end = 0;
    int m_packetStart = 0;
    int m_packetSize = 0;
};

}  // namespace BgLib
