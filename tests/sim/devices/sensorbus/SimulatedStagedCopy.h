#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "sim/devices/firmware/SimulatedFirmwareDevice.h"

namespace SensorBusSim {

// The handheld logger's extended boot loader as its staged copies see it:
// the logger's memory behind request 0xA0 (code at 0x20000000, the RAM
// stage at 0x20040000, the destinations), the start of code (request 0xFB,
// index 0x1800), the copy commands (indexes 0x1100, 0x1700, 0x1B00: the
// destination, source and length + 4 as three words) and the status word
// (index 0x1900) that follows each copy along a script. Attached to a
// simulated sensor-bus device, which hands it those requests.
class SimulatedStagedCopy {
public:
    static constexpr std::int32_t kNotStarted = 0x7FFFFFFF;

    struct CopyCommand {
        int index = 0;
        std::uint32_t destination = 0;
        std::uint32_t source = 0;
        std::uint32_t length = 0;
    };

    // What the status reads after each copy command answer, in turn. When
    // the script runs out the copy is done: the bytes are at their
    // destination and the status reads 0. Kept for every later copy.
    void ScriptStatus(const std::vector<std::int32_t>& words);

    // ---- Faults ----
    // The n-th status read from now (1 = the next) stalls; 0 clears.
    void FailStatusRead(int n);
    // The n-th memory write, or read, from now stalls; 0 clears.
    void FailMemoryWrite(int n);
    void FailMemoryRead(int n);
    // The copy commands stall.
    void FailCopyCommands(bool fail);
    // The next read that covers the address answers its byte flipped.
    void FlipReadBack(std::uint32_t address);

    // ---- What happened ----
    QByteArray Bytes(std::uint32_t address, int length) const;
    std::vector<CopyCommand> Copies() const;
    int StatusReads() const;
    // The last address code was started at; 0 for none.
    std::uint32_t StartedAt() const;

    // ---- The device's side ----
    // Whether the request is one of the piece's; `result` then gets the
    // transfer's outcome.
    bool AnswerIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer, int length,
                  int& actual, bool& result);
    bool TakeOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const QByteArray& data,
                 bool& result);

private:
    bool ReadStatus(std::uint8_t* buffer, int length, int& actual);
    bool TakeCopy(int index, const QByteArray& data);
    void FinishCopy();
    // Counts a fault's countdown down; true when this request is the one.
    static bool Strikes(int& countdown);

    mutable std::mutex m_mutex;
    FirmwareSim::SparseMemory m_memory{0x00};
    std::vector<std::int32_t> m_script;
    std::deque<std::int32_t> m_pendingWords;
    bool m_copyRunning = false;
    std::vector<CopyCommand> m_copies;
    int m_statusReads = 0;
    std::uint32_t m_startedAt = 0;

    int m_failStatusRead = 0;
    int m_failMemoryWrite = 0;
    int m_failMemoryRead = 0;
    bool m_failCopies = false;
    bool m_flipPending = false;
    std::uint32_t m_flipAddress = 0;
};

}  // namespace SensorBusSim
