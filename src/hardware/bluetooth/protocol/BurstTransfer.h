#pragma once

#include <QtCore/QtGlobal>

// How a block is cut into the numbered packets of one burst: packet i
// carries bytes i × chunk to i × chunk + chunk − 1, the last one the rest.
namespace BurstLayout {
constexpr int MaxPackets = 32;
constexpr int MaxBytes = 1024;
// The block size callers use per burst unless the link allows more.
constexpr int DefaultBlockBytes = 256;

// Data bytes per packet for the packet size of the direction.
int ChunkFor(int packetSize);
int PacketCount(int size, int chunk);
int LastPacketBytes(int size, int chunk);
// A block of 1 to 1024 bytes that needs at most 32 packets.
bool Fits(int size, int chunk);
// One bit per packet.
quint32 FullMask(int packets);
// The 16-bit sum of the bytes, complemented.
quint16 Checksum(const quint8* bytes, int size);
}  // namespace BurstLayout

// The state of the one burst in progress and what the device's burst
// packets do to it. Every member is used under the driver's response lock:
// the receive thread copies into the caller's buffer only while the
// transfer that gave it is running, so a packet arriving after the caller
// gave up touches nothing.
class BurstTransfer {
public:
    // Packets of the device on characteristic 3 of service 0.
    static constexpr quint8 DataPacket = 0x0A;
    static constexpr quint8 DonePacket = 0x0B;
    static constexpr int DonePacketLength = 7;

    void BeginRead(quint8* destination, int size, int chunk);
    void BeginWrite(int size, int chunk);
    // Packets are ignored from now on.
    void End();

    // A data or done packet; true when the waiting transfer should look.
    bool OnPacket(const quint8* bytes, int length);

    // Read: packets not yet received. Write: packets the device reported
    // missing (all of them before its first report).
    quint32 Missing() const { return m_missing; }
    bool Done() const { return m_done; }
    void ClearDone() { m_done = false; }
    quint16 DeviceChecksum() const { return m_deviceChecksum; }

private:
    enum class Direction { None, Read, Write };

    bool OnData(const quint8* bytes, int length);

    Direction m_direction = Direction::None;
    quint32 m_missing = 0;
    quint8* m_destination = nullptr;
    int m_total = 0;
    int m_chunk = 0;
    bool m_done = false;
    quint16 m_deviceChecksum = 0;
};
