#include "hardware/bluetooth/transport/BgLibPacketReader.h"

#include <cstring>

#include "hardware/wired/ISerialPort.h"

namespace BgLib {

bool PacketReader::ReadUntilWholePacket(ISerialPort& port, const std::atomic<bool>& stop)
{
    while (WholePacketSize(m_buffer.data() + m_begin, m_buffer.data() + m_end) == 0) {
        if (stop)
            return true;
        // The part of a packet still held moves to the front; a whole
        // packet (at most 2,051 bytes) then always fits behind it.
        if (m_begin > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_begin, std::size_t(m_end - m_begin));
            m_end -= m_begin;
            m_begin = 0;
        }
        int read = 0;
        if (!port.ReadData(reinterpret_cast<char*>(m_buffer.data() + m_end), unsigned(BufferBytes - m_end), &read,
                           0))
            return false;
        if (read > 0)
            m_end += read < BufferBytes - m_end ? read : BufferBytes - m_end;
    }
    return true;
}

}  // namespace BgLib
