/*
 * Works out how a block splits into packets and keeps the record of the burst in progress.
 * BeginRead or BeginWrite marks every packet missing; OnPacket then clears bits as data lands
 * during a read, or takes over the device's own mask during a write, until End makes it refuse
 * further packets. Nothing here takes a lock, so the caller must hold one around these calls.
 */
#include "hardware/bluetooth/protocol/BurstTransfer.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace BurstLayout {

namespace {
constexpr int SmallPacketLimit = 20;
constexpr int LargePacketLimit = 130;
constexpr int SmallPacketChunk = 16;
constexpr int LargePacketChunk = 128;
// A data packet's header: the kind and the sequence number.
constexpr int DataHeaderBytes = 2;
}  // namespace

int ChunkFor(int packetSize)
{
    // Packet size 20 gives 16 data bytes, 34 gives 32, and 200 gives 128.
    if (packetSize <= SmallPacketLimit)
        return SmallPacketChunk;
    if (packetSize <= LargePacketLimit)
        return packetSize - DataHeaderBytes;
    return LargePacketChunk;
}

int PacketCount(int size, int chunk)
{
    return chunk > 0 ? (size + chunk - 1) / chunk : 0;
}

int LastPacketBytes(int size, int chunk)
{
    const int rest = size % chunk;
    return rest == 0 ? chunk : rest;
}

bool Fits(int size, int chunk)
{
    return size > 0 && size <= MaxBytes && chunk > 0 && PacketCount(size, chunk) <= MaxPackets;
}

quint32 FullMask(int packets)
{
    // Shifting a 32-bit value by 32 is undefined, so 32 packets need their own branch; 3 packets
    // give 0x7.
    return packets >= MaxPackets ? 0xFFFFFFFFu : (quint32(1) << packets) - 1;
}

quint16 Checksum(const quint8* bytes, int size)
{
    quint32 sum = 0;
    for (int i = 0; i < size; ++i)
        sum += bytes[i];
    return quint16(~sum & 0xFFFF);
}

}  // namespace BurstLayout

void BurstTransfer::BeginRead(quint8* destination, int size, int chunk)
{
    m_direction = Direction::Read;
    m_missing = BurstLayout::FullMask(BurstLayout::PacketCount(size, chunk));
    m_destination = destination;
    m_total = size;
    m_chunk = chunk;
    m_done = false;
}

void BurstTransfer::BeginWrite(int size, int chunk)
{
    m_direction = Direction::Write;
    m_missing = BurstLayout::FullMask(BurstLayout::PacketCount(size, chunk));
    m_destination = nullptr;
    // With no destination and no total, OnData refuses data packets that arrive during a write.
    m_total = 0;
    m_chunk = chunk;
    m_done = false;
}

void BurstTransfer::End()
{
    m_direction = Direction::None;
    m_destination = nullptr;
    m_total = 0;
}

bool BurstTransfer::OnPacket(const quint8* bytes, int length)
{
    if (bytes[0] == DataPacket)
        return OnData(bytes, length);
    // A done packet holds its kind, four bytes of missing mask and two of checksum, low bytes
    // first.
    if (bytes[0] != DonePacket || length < DonePacketLength || m_direction == Direction::None)
        return false;
    // A read keeps its own mask of what arrived.
    if (m_direction == Direction::Write)
        m_missing = qFromLittleEndian<quint32>(bytes + 1);
    m_deviceChecksum = qFromLittleEndian<quint16>(bytes + 5);
    m_done = true;
    return true;
}

bool BurstTransfer::OnData(const quint8* bytes, int length)
{
    const int dataBytes = length - 2;
    if (m_direction != Direction::Read || m_destination == nullptr || m_total == 0 || dataBytes < 1 ||
        dataBytes > m_chunk)
        return false;
    const int index = bytes[1] & 0x1F;
    // For 100 bytes in chunks of 16 there are 7 packets: index 6 is the last and may bring at most
    // 4 bytes, which keeps the copy inside the buffer.
    const int lastIndex = BurstLayout::PacketCount(m_total, m_chunk) - 1;
    // A packet is taken off the mask only when its bytes land: one that
    // cannot be copied is asked for again rather than left as a hole.
    if (index > lastIndex || (index == lastIndex && dataBytes > BurstLayout::LastPacketBytes(m_total, m_chunk)))
        return false;
    std::memcpy(m_destination + index * m_chunk, bytes + 2, size_t(dataBytes));
    m_missing &= ~(quint32(1) << index);
    // Data alone never wakes the waiting transfer; it looks only once a done packet has come.
    return false;
}
