// Burst transfers between the host and the device's burst RAM, and the
// commands that move burst RAM to and from the device's storage.

#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include "platform/clock/ClockWaits.h"

namespace {

// The first pass covers the whole block; the other four only make up for missing packets.
constexpr int BurstPasses = 5;
constexpr int ReadDoneWaitMs = 3000;
constexpr int WriteDoneWaitMs = 1000;
constexpr int WriteDoneAttempts = 3;
constexpr int PacketFailureLimit = 3;
constexpr int PacketRetryMs = 20;
constexpr int EraseFlashWaitMs = 5000;
constexpr int TransferRamWaitMs = 1000;
// Set on top of the location byte in TransferBurstRam: location 3 becomes 0x83 for a read.
constexpr quint32 ReadFromStorage = 0x80;
constexpr quint8 BurstDirectionRead = 1;
constexpr quint8 BurstDirectionWrite = 0;
// Packet sizes from which a radio link moves larger blocks per burst.
constexpr int LargestBlockPacketSize = 66;
// A 34-byte packet carries 32 data bytes and a 66-byte one 64, so blocks of 512 and 1024 bytes
// need at most 16 packets each, half of what the mask can hold.
constexpr int LargerBlockPacketSize = 34;
constexpr int LargestBlockBytes = 1024;
constexpr int LargerBlockBytes = 512;

// Four bytes: direction, size low byte first, chunk. A read of 256 bytes in chunks of 16 is 01 00
// 01 10.
CommandPayload BurstStart(quint8 direction, int size, int chunk)
{
    return CommandPayload().U8(direction).U16(quint32(size)).U8(quint32(chunk));
}

// Four zero bytes, used in both directions: in a write it asks for the device's report, in a read
// for packets to be sent again. It is built once and shared.
const CommandPayload& BurstDoneRequest()
{
    static const CommandPayload request = CommandPayload().U32(0);
    return request;
}

}  // namespace

// The buffer must hold size bytes and may be partly filled when the answer is false. The command
// lock is held for the whole burst and is always taken before the response lock.
bool QuarvoBLEDriver::BurstRead(quint8* buffer, int size)
{
    const int chunk = BurstLayout::ChunkFor(m_recvPacketSize.load());
    if (buffer == nullptr || !BurstLayout::Fits(size, chunk))
        return false;
    std::lock_guard<std::mutex> command(m_commandMutex);
    {
        std::lock_guard<std::mutex> response(m_responseMutex);
        // The destination is set before the start command goes out, as packets may arrive right
        // after it. The response lock is then released so the receive thread can store them.
        m_burst.BeginRead(buffer, size, chunk);
    }
    const bool read = RunBurstRead(size, chunk);
    std::lock_guard<std::mutex> response(m_responseMutex);
    // Ending under the response lock means no packet can still be writing to the buffer once this
    // returns, whether the read succeeded or not.
    m_burst.End();
    return read;
}

// Expects the command lock to be held and the burst to have begun. It waits for a done packet,
// checks the mask, and asks again while packets are missing.
bool QuarvoBLEDriver::RunBurstRead(int size, int chunk)
{
    const CommandPayload start = BurstStart(BurstDirectionRead, size, chunk);
    if (!ExchangeLocked(0, SensorCommand::StartBurstXfer, start.Data(), start.Length(), false, Wait::None, 0,
                        nullptr)) {
        qDebug("Failed to start burst read transfer");
        return false;
    }
    const quint32 fullMask = BurstLayout::FullMask(BurstLayout::PacketCount(size, chunk));
    for (int pass = 1; pass <= BurstPasses; ++pass) {
        if (!WaitForBurstDone(ReadDoneWaitMs)) {
            qDebug("Failed read burst transfer due to DONE request not being received");
            return false;
        }
        quint32 missing = 0;
        {
            std::lock_guard<std::mutex> response(m_responseMutex);
            missing = m_burst.Missing();
            // Cleared before the resend request goes out; clearing it later could wipe out the
            // done packet that answers that request.
            m_burst.ClearDone();
        }
        if (missing == 0)
            return true;
        qDebug("Not all burst packets made it from the device.  Retrying: 0x%08x/%08x", missing, fullMask);
        // After the last pass nobody would wait for resent packets, so none are requested.
        if (pass == BurstPasses)
            return false;
        // The request does not name the missing packets. One that arrives twice does no harm: it
        // is copied to the same place and its bit is already clear.
        const CommandPayload& resend = BurstDoneRequest();
        if (!ExchangeLocked(0, SensorCommand::BurstDataDone, resend.Data(), resend.Length(), false, Wait::None, 0,
                            nullptr)) {
            qDebug("Failed to request resending of missing packets for burst read transfer");
            return false;
        }
    }
    return false;
}

// The data is read straight from the caller's memory on every pass, so it must stay unchanged
// until this returns.
bool QuarvoBLEDriver::BurstWrite(const quint8* data, int size)
{
    const int chunk = BurstLayout::ChunkFor(m_sendPacketSize.load());
    if (data == nullptr || !BurstLayout::Fits(size, chunk))
        return false;
    std::lock_guard<std::mutex> command(m_commandMutex);
    {
        std::lock_guard<std::mutex> response(m_responseMutex);
        m_burst.BeginWrite(size, chunk);
    }
    const bool written = RunBurstWrite(data, size, chunk);
    std::lock_guard<std::mutex> response(m_responseMutex);
    m_burst.End();
    return written;
}

// Expects the command lock to be held and the burst to have begun. Each pass sends the packets
// still marked missing, then asks the device for its report, which decides between success,
// failure and another pass.
bool QuarvoBLEDriver::RunBurstWrite(const quint8* data, int size, int chunk)
{
    const CommandPayload start = BurstStart(BurstDirectionWrite, size, chunk);
    if (!ExchangeLocked(0, SensorCommand::StartBurstXfer, start.Data(), start.Length(), false, Wait::None, 0,
                        nullptr)) {
        qDebug("Failed to start burst write transfer");
        return false;
    }
    const int packets = BurstLayout::PacketCount(size, chunk);
    const quint32 fullMask = BurstLayout::FullMask(packets);
    for (int pass = 1; pass <= BurstPasses; ++pass) {
        quint32 toSend = 0;
        {
            std::lock_guard<std::mutex> response(m_responseMutex);
            // A repeated request can bring a second done packet late; left set, it would end this
            // pass's wait before the device had reported on it.
            m_burst.ClearDone();
            // All packets are marked on the first pass, then those the device reported. With 5
            // packets the full mask is 0x1F, and a report of 0x12 sends packets 1 and 4 again.
            toSend = m_burst.Missing();
        }
        for (int index = 0; index < packets; ++index) {
            if ((toSend & (quint32(1) << index)) != 0 && !SendBurstPacket(index, data, size, chunk)) {
                qDebug("Failed write burst transfer due to excessive BLE write failures");
                return false;
            }
        }
        bool done = false;
        for (int attempt = 0; attempt < WriteDoneAttempts && !done; ++attempt) {
            const CommandPayload& request = BurstDoneRequest();
            // The result is ignored because the wait below decides: a lost request or a lost
            // report both lead to another attempt, up to three.
            ExchangeLocked(0, SensorCommand::BurstDataDone, request.Data(), request.Length(), false, Wait::None, 0,
                           nullptr);
            done = WaitForBurstDone(WriteDoneWaitMs);
        }
        if (!done) {
            qDebug("Failed write burst transfer due to DONE request not being received");
            return false;
        }
        quint32 missing = 0;
        quint16 deviceChecksum = 0;
        {
            std::lock_guard<std::mutex> response(m_responseMutex);
            missing = m_burst.Missing();
            deviceChecksum = m_burst.DeviceChecksum();
        }
        if (missing == 0) {
            // The sum is compared only when nothing is missing. A mismatch ends the transfer at
            // once, because the mask then names no packet to send again.
            const quint16 checksum = BurstLayout::Checksum(data, size);
            if (checksum == deviceChecksum)
                return true;
            qDebug("Failed write burst transfer due to checksum failure: %04x/%04x", deviceChecksum, checksum);
            return false;
        }
        qDebug("Not all burst packets made it to the device.  Retrying: 0x%08x/%08x", missing, fullMask);
    }
    return false;
}

bool QuarvoBLEDriver::SendBurstPacket(int index, const quint8* data, int size, int chunk)
{
    const int offset = index * chunk;
    // For 100 bytes in chunks of 16, packet 6 starts at offset 96 and carries 4 bytes. The largest
    // payload, an index byte and 128 data bytes, fits CommandPayload's capacity.
    const int bytes = index == BurstLayout::PacketCount(size, chunk) - 1 ? BurstLayout::LastPacketBytes(size, chunk)
                                                                         : chunk;
    const CommandPayload packet = CommandPayload().U8(quint32(index)).Bytes(data + offset, bytes);
    for (int failures = 0; failures < PacketFailureLimit; ++failures) {
        // The pause comes only before the second and third tries, so a packet that goes out first
        // time costs no delay.
        if (failures > 0)
            Platform::SleepMilliseconds(PacketRetryMs);
        if (ExchangeLocked(0, SensorCommand::WriteBurstData, packet.Data(), packet.Length(), false, Wait::None, 0,
                           nullptr))
            return true;
    }
    return false;
}

// The flag is tested under the response lock, so a done packet that came before the wait began
// counts at once. It stays set afterwards; the callers clear it.
bool QuarvoBLEDriver::WaitForBurstDone(int timeoutMs)
{
    std::unique_lock<std::mutex> response(m_responseMutex);
    return Platform::WaitOnCondition(m_responseSignal, response, timeoutMs, [this] { return m_burst.Done(); });
}

// Data packets update the burst without a signal; only an accepted done packet wakes
// WaitForBurstDone.
void QuarvoBLEDriver::OnBurstPacket(const quint8* bytes, int length)
{
    std::lock_guard<std::mutex> response(m_responseMutex);
    if (m_burst.OnPacket(bytes, length))
        m_responseSignal.notify_one();
}

int QuarvoBLEDriver::GetMaxBurstSize(bool read) const
{
    // Over the cable, and on links without the larger packets, blocks stay
    // at the size every device takes.
    if (!m_extendedPackets.load() || m_linkDriver.load() != nullptr)
        return BurstLayout::DefaultBlockBytes;
    // The two directions can have different packet sizes, so a read and a write may get different
    // limits on the same link.
    const int packetSize = read ? m_recvPacketSize.load() : m_sendPacketSize.load();
    if (packetSize >= LargestBlockPacketSize)
        return LargestBlockBytes;
    if (packetSize >= LargerBlockPacketSize)
        return LargerBlockBytes;
    return BurstLayout::DefaultBlockBytes;
}

// The length travels as 16 bits, so it must not exceed 65535. The device's error is logged only if
// the command was sent.
bool QuarvoBLEDriver::EraseFlash(quint32 address, int length, int flag)
{
    Answer answer;
    if (Exchange(0, SensorCommand::EraseFlash, CommandPayload().U32(address).U16(quint32(length)).U8(quint32(flag)),
                 Wait::Own, EraseFlashWaitMs, &answer))
        return true;
    if (answer.sent)
        qDebug("Error %d erasing flash", answer.error);
    return false;
}

bool QuarvoBLEDriver::TransferBurstRam(bool read, int location, quint32 address, int length, int* result)
{
    Answer answer;
    const quint32 area = quint32(location) | (read ? ReadFromStorage : 0);
    const bool transferred =
        Exchange(0, SensorCommand::XferBurstRam, CommandPayload().U8(area).U32(address).U16(quint32(length)),
                 Wait::Own, TransferRamWaitMs, &answer);
    // The result is the answer's first two bytes, low byte first, or 0 when the transfer failed or
    // the answer is shorter; 0 alone therefore does not tell failure from success, the return
    // value does.
    if (result != nullptr)
        *result = transferred && answer.length >= 2 ? qFromLittleEndian<quint16>(answer.payload.data()) : 0;
    if (!transferred && answer.sent)
        qDebug("Error %d reading flash into RAM", answer.error);
    return transferred;
}
