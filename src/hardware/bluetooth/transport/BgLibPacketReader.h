#pragma once

#include <QtCore/QtGlobal>

#include <array>
#include <atomic>
#include <cstddef>

#include "hardware/bluetooth/transport/BgLibPacket.h"

class ISerialPort;

namespace BgLib {

// Cuts whole packets out of the dongle's line: a 4-byte header, then as
// many payload bytes as it names (at most 2,047, the length's eleven
// bits). The line is read a buffer at a time, not packet by packet, so a
// busy line costs one read for many packets, and every whole packet of a
// read is handed out in one pass where it lies in the buffer.
// Allocation-free.
class PacketReader {
public:
    // Many times the longest packet, so that few packets lie near the end
    // of what was read, where they are cut the slower way.
    static constexpr int BufferBytes = 16384;

    // Reads until at least one whole packet is held, then hands each whole
    // packet held to handle(const quint8* data, int size), in order, the
    // data valid during the call; the part of a packet still to come waits
    // for the next call. Nothing more is read or handed out once stop is
    // set. False when the line failed (after every whole packet before the
    // failure went out).
    template <typename Handler>
    bool ReadPackets(ISerialPort& port, const std::atomic<bool>& stop, Handler&& handle)
    {
        if (!ReadUntilWholePacket(port, stop))
            return false;
        // Each packet's place follows from the one before, so the place
        // stays in a register while the packets go out.
        const quint8* packet = m_buffer.data() + m_begin;
        const quint8* const end = m_buffer.data() + m_end;
        // Far enough from the end that a packet of a one-byte length is
        // surely whole, only that byte is read: the next packet's place then
        // waits on one load and one addition (the header's size is added
        // while the byte loads), and the bounds on one compare.
        if (m_end - m_begin > ShortPacketBytes) {
            const quint8* const shortEnd = end - ShortPacketBytes;
            while (packet < shortEnd && (packet[0] & LengthHighBits) == 0 && !stop) {
                const std::size_t length = packet[1];
                const quint8* next = packet + HeaderSize;
                KeepApart(next);
                next += length;
                handle(packet, int(HeaderSize + length));
                packet = next;
            }
        }
        for (std::size_t size = 0; !stop && (size = WholePacketSize(packet, end)) > 0; packet += size)
            handle(packet, int(size));
        m_begin = int(packet - m_buffer.data());
        return true;
    }

private:
    // Keeps the compiler from joining the header's size and the length
    // into one addition after the load: the header's size is added while
    // the length loads.
    static void KeepApart(const quint8*& place) { asm("" : "+r"(place)); }
    // The longest packet whose length lies in its second byte alone.
    static constexpr int ShortPacketBytes = HeaderSize + 0xFF;

    // The size of the packet at `packet` if it is whole before end, else 0.
    static std::size_t WholePacketSize(const quint8* packet, const quint8* end)
    {
        const std::size_t held = std::size_t(end - packet);
        if (held < std::size_t(HeaderSize))
            return 0;
        const std::size_t size = std::size_t(HeaderSize) + std::size_t(PayloadLength(packet));
        return held >= size ? size : 0;
    }
    // True once a whole packet is held or stop is set.
    bool ReadUntilWholePacket(ISerialPort& port, const std::atomic<bool>& stop);

    std::array<quint8, BufferBytes> m_buffer{};
    int m_begin = 0;
    int m_end = 0;
};

}  // namespace BgLib
