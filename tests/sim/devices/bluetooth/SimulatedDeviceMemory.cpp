/*
 * Answers burst, transfer and erase commands out of stores held in memory. Take dispatches on the
 * command code. StartBurst sets direction, size and chunk, and packets then move data between the
 * host and burst RAM, while Transfer moves it between burst RAM and a storage area. Storing data
 * is therefore a write burst followed by a Transfer, and fetching it a Transfer followed by a read
 * burst. The class takes no lock of its own.
 */
#include "sim/devices/bluetooth/SimulatedDeviceMemory.h"

#include <QtCore/QtEndian>

#include <algorithm>

#include "hardware/bluetooth/protocol/BurstTransfer.h"
#include "hardware/bluetooth/protocol/SensorCommands.h"

namespace Sim {

namespace {

constexpr int ErrorBadArgument = 2;
constexpr int ErrorNoRecord = 5;
constexpr quint8 ReadFromStorage = 0x80;

quint32 U32At(const std::vector<quint8>& bytes, size_t offset)
{
    // A field the payload is too short to hold reads as 0.
    return bytes.size() >= offset + 4 ? qFromLittleEndian<quint32>(bytes.data() + offset) : 0;
}

int U16At(const std::vector<quint8>& bytes, size_t offset)
{
    return bytes.size() >= offset + 2 ? qFromLittleEndian<quint16>(bytes.data() + offset) : 0;
}

std::vector<quint8> U16Bytes(int value)
{
    return {quint8(value), quint8(value >> 8)};
}

}  // namespace

bool SimulatedDeviceMemory::Takes(int code)
{
    using namespace SensorCommand;
    switch (code) {
    case StartBurstXfer:
    case WriteBurstData:
    case BurstDataDone:
    case XferBurstRam:
    case SensorCommand::EraseFlash:
        return true;
    default:
        return false;
    }
}

SimulatedDeviceMemory::Answer SimulatedDeviceMemory::Take(int code, const std::vector<quint8>& payload)
{
    using namespace SensorCommand;
    switch (code) {
    case StartBurstXfer:
        return StartBurst(payload);
    case WriteBurstData:
        TakeWritePacket(payload);
        return {};
    case BurstDataDone:
        return OnDoneRequest();
    case XferBurstRam:
        return Transfer(payload);
    case SensorCommand::EraseFlash:
        return EraseFlash(payload);
    default:
        return {};
    }
}

std::vector<quint8> SimulatedDeviceMemory::FlashBytes(quint32 address, int length) const
{
    std::vector<quint8> bytes;
    for (int i = 0; i < length; ++i) {
        // The flash map is sparse: an address without an entry reads as erased, so EraseFlash only
        // has to remove entries.
        const auto byte = m_flash.find(address + quint32(i));
        bytes.push_back(byte != m_flash.end() ? byte->second : ErasedByte);
    }
    return bytes;
}

std::vector<quint8> SimulatedDeviceMemory::BurstRam(int length) const
{
    return {m_burstRam.begin(), m_burstRam.begin() + std::clamp(length, 0, BurstRamBytes)};
}

SimulatedDeviceMemory::Answer SimulatedDeviceMemory::StartBurst(const std::vector<quint8>& payload)
{
    Answer answer;
    if (payload.size() < 4)
        return answer;
    // Byte 0 is 1 for a read, bytes 1 and 2 hold the size and byte 3 the chunk. Burst RAM is not
    // cleared, so where a write packet is lost the older bytes remain.
    m_reading = payload[0] == 1;
    m_size = std::min(U16At(payload, 1), BurstRamBytes);
    m_chunk = payload[3];
    m_received = 0;
    m_writePass = 0;
    // The first read pass goes out with this answer, without a done request. A chunk of 0 moves
    // nothing, and the write and done paths test for it too.
    if (m_reading && m_chunk > 0)
        SendReadPass(answer);
    return answer;
}

void SimulatedDeviceMemory::TakeWritePacket(const std::vector<quint8>& payload)
{
    // Counted before any test, so lost and ignored packets are included.
    ++m_writtenPackets;
    if (m_reading || payload.empty() || m_chunk == 0)
        return;
    // Five bits give an index from 0 to 31, one for each bit of m_received.
    const int index = payload[0] & 0x1F;
    // Each done request of a write burst raises m_writePass. With lostWritePasses at 1, the listed
    // packets are lost up to the first done request and accepted when sent again.
    const bool lostThisPass = m_faults.lostWritePasses < 0 || m_writePass < m_faults.lostWritePasses;
    if (lostThisPass && m_faults.lostWritePackets.count(index) != 0)
        return;
    const int offset = index * m_chunk;
    // Cuts the packet at the end of burst RAM. With a chunk of 100, index 10 starts at 1000 and
    // stores at most 24 bytes, while index 11 starts at 1100 and is dropped.
    const int count = std::min(int(payload.size()) - 1, BurstRamBytes - offset);
    if (count <= 0)
        return;
    std::copy_n(payload.begin() + 1, count, m_burstRam.begin() + offset);
    m_received |= quint32(1) << index;
}

SimulatedDeviceMemory::Answer SimulatedDeviceMemory::OnDoneRequest()
{
    ++m_doneRequests;
    Answer answer;
    if (m_chunk == 0)
        return answer;
    if (m_reading) {
        // The host asks for the packets again: they all come once more.
        SendReadPass(answer);
        return answer;
    }
    ++m_writePass;
    if (m_faults.silentDone)
        return answer;
    // A set bit names a packet still to come: with a full mask of 0xF and packets 0, 1 and 3
    // received (0xB), 0x4 remains, which is packet 2.
    const quint32 missing = BurstLayout::FullMask(BurstLayout::PacketCount(m_size, m_chunk)) & ~m_received;
    const quint16 checksum = BurstLayout::Checksum(m_burstRam.data(), m_size);
    answer.packets.push_back(DonePacket(missing, quint16(checksum + (m_faults.wrongChecksum ? 1 : 0))));
    return answer;
}

void SimulatedDeviceMemory::SendReadPass(Answer& answer) const
{
    const int packets = BurstLayout::PacketCount(m_size, m_chunk);
    for (int index = 0; index < packets; ++index) {
        if (m_faults.lostReadPackets.count(index) != 0)
            continue;
        const int offset = index * m_chunk;
        // The last packet may be short: with size 50 and chunk 20, index 2 starts at 40 and
        // carries 10 bytes.
        const int count = std::min(m_chunk, m_size - offset);
        std::vector<quint8> packet = {BurstTransfer::DataPacket, quint8(index)};
        packet.insert(packet.end(), m_burstRam.begin() + offset, m_burstRam.begin() + offset + count);
        answer.packets.push_back(std::move(packet));
    }
    // In a read the missing mask is 0 even if packets were left out above, and the checksum covers
    // all m_size bytes.
    if (!m_faults.silentDone)
        answer.packets.push_back(DonePacket(0, BurstLayout::Checksum(m_burstRam.data(), m_size)));
}

std::vector<quint8> SimulatedDeviceMemory::DonePacket(quint32 missing, quint16 checksum) const
{
    return {BurstTransfer::DonePacket, quint8(missing), quint8(missing >> 8), quint8(missing >> 16),
            quint8(missing >> 24), quint8(checksum), quint8(checksum >> 8)};
}

SimulatedDeviceMemory::Answer SimulatedDeviceMemory::Transfer(const std::vector<quint8>& payload)
{
    Answer answer;
    answer.respond = true;
    if (payload.size() < 7) {
        answer.error = ErrorBadArgument;
        return answer;
    }
    // Bit 7 is the direction and the other bits are the area: 0x83 copies a record into burst RAM,
    // 0x03 stores one from it.
    const bool read = (payload[0] & ReadFromStorage) != 0;
    const int location = payload[0] & ~ReadFromStorage;
    const quint32 address = U32At(payload, 1);
    const int length = std::min(U16At(payload, 5), BurstRamBytes);
    if (location == RecordLocation && read) {
        const auto record = m_records.find(int(address));
        if (record == m_records.end()) {
            answer.error = ErrorNoRecord;
            return answer;
        }
        // The response gives the full stored size, not the count copied: a record of 40 bytes read
        // with length 16 copies 16 and reports 40.
        const int stored = int(record->second.size());
        std::copy_n(record->second.begin(), std::min(stored, length), m_burstRam.begin());
        answer.payload = U16Bytes(stored);
    } else if (location == RecordLocation) {
        m_records[int(address)].assign(m_burstRam.begin(), m_burstRam.begin() + length);
    } else if (location == LogLocation && read) {
        for (int i = 0; i < length; ++i)
            m_burstRam[size_t(i)] = address + quint32(i) < m_log.size() ? m_log[address + i] : 0;
        answer.payload = U16Bytes(length);
    } else if (location == FlashLocation && read) {
        const std::vector<quint8> bytes = FlashBytes(address, length);
        std::copy(bytes.begin(), bytes.end(), m_burstRam.begin());
        answer.payload = U16Bytes(length);
    } else if (location == FlashLocation) {
        for (int i = 0; i < length; ++i)
            m_flash[address + quint32(i)] = m_burstRam[size_t(i)];
    } else {
        // Unknown areas end here, and so does a write to the log, which can only be read.
        answer.error = ErrorBadArgument;
    }
    return answer;
}

SimulatedDeviceMemory::Answer SimulatedDeviceMemory::EraseFlash(const std::vector<quint8>& payload)
{
    Answer answer;
    answer.respond = true;
    if (payload.size() < 7) {
        answer.error = ErrorBadArgument;
        return answer;
    }
    // The erase is recorded with its flag, but the flag does not change what is erased.
    const Erase erase{U32At(payload, 0), U16At(payload, 4), payload[6]};
    m_erases.push_back(erase);
    for (int i = 0; i < erase.length; ++i)
        m_flash.erase(erase.address + quint32(i));
    return answer;
}

}  // namespace Sim
