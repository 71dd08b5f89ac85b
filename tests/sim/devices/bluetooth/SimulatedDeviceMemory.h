#pragma once

#include <QtCore/QtGlobal>

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace Sim {

// What a test makes go wrong in the sensor's bursts.
struct BurstFaults {
    // Read packets the sensor never gets across, in every pass.
    std::set<int> lostReadPackets;
    // Written packets the sensor misses, in the first lostWritePasses passes
    // (-1: in every pass).
    std::set<int> lostWritePackets;
    int lostWritePasses = 1;
    // The done packet after a write reports a checksum one off.
    bool wrongChecksum = false;
    // The sensor sends no done packet at all.
    bool silentDone = false;
};

// The memories of a simulated wireless sensor behind its burst commands:
// the burst RAM bursts fill and empty, the non-volatile records (shared
// with READ_NVR and WRITE_NVR), the flash and the logged memory, which
// XFER_BURST_RAM copies to and from burst RAM, and ERASE_FLASH.
class SimulatedDeviceMemory {
public:
    static constexpr int BurstRamBytes = 1024;
    // Storage areas of XFER_BURST_RAM.
    static constexpr int FlashLocation = 1;
    static constexpr int RecordLocation = 3;
    static constexpr int LogLocation = 4;
    static constexpr quint8 ErasedByte = 0xFF;

    // What the sensor sends back for one command.
    struct Answer {
        // Send a generic response with error and payload.
        bool respond = false;
        int error = 0;
        std::vector<quint8> payload;
        // Burst packets on characteristic 3 of service 0, before any response.
        std::vector<std::vector<quint8>> packets;
    };
    struct Erase {
        quint32 address;
        int length;
        int flag;
        bool operator==(const Erase& other) const
        {
            return std::tie(address, length, flag) == std::tie(other.address, other.length, other.flag);
        }
    };

    explicit SimulatedDeviceMemory(std::map<int, std::vector<quint8>>& records) : m_records(records) {}

    // The command codes this memory answers.
    static bool Takes(int code);
    Answer Take(int code, const std::vector<quint8>& payload);

    void SetBurstFaults(BurstFaults faults) { m_faults = std::move(faults); }
    // The bytes of the logged memory.
    void SetLoggedMemory(std::vector<quint8> bytes) { m_log = std::move(bytes); }
    std::vector<quint8> FlashBytes(quint32 address, int length) const;
    const std::vector<Erase>& Erases() const { return m_erases; }
    // Bytes of the last burst written, as the sensor received them.
    std::vector<quint8> BurstRam(int length) const;
    // Burst packets written by the host, and done requests, since the start.
    int WrittenPackets() const { return m_writtenPackets; }
    int DoneRequests() const { return m_doneRequests; }

private:
    Answer StartBurst(const std::vector<quint8>& payload);
    void TakeWritePacket(const std::vector<quint8>& payload);
    Answer OnDoneRequest();
    Answer Transfer(const std::vector<quint8>& payload);
    Answer EraseFlash(const std::vector<quint8>& payload);
    // The read packets of one pass and the done packet.
    void SendReadPass(Answer& answer) const;
    std::vector<quint8> DonePacket(quint32 missing, quint16 checksum) const;

    std::map<int, std::vector<quint8>>& m_records;
    std::vector<quint8> m_burstRam = std::vector<quint8>(BurstRamBytes, 0);
    std::map<quint32, quint8> m_flash;
    std::vector<quint8> m_log;
    std::vector<Erase> m_erases;
    BurstFaults m_faults;

    // The burst in progress.
    bool m_reading = false;
    int m_size = 0;
    int m_chunk = 0;
    quint32 m_received = 0;
    int m_writePass = 0;
    int m_writtenPackets = 0;
    int m_doneRequests = 0;
};

}  // namespace Sim
