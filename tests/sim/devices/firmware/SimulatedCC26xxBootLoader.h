#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

namespace FirmwareSim {

// The ROM boot loader of a CC26xx BLE chip as the USB bridge passes its
// packets: after a device-mode request the chip sits in its boot loader and
// takes its baud rate from 0x55 0x55; then ping, download, send data,
// status, chip id and bank erase, each packet checked by its size and
// checksum (a bad one is not acknowledged: the request stalls). Flash
// starts holding an older firmware (zeros), or erased for a blank chip, and
// is programmed by clearing bits, so only an erased chip takes an image. A
// reset starts the firmware, or on a chip whose first flash word is erased
// the boot loader again. Driven from the device's request thread.
class SimulatedCC26xxBootLoader {
public:
    static constexpr int kFlashBytes = 0xB0000;
    static constexpr std::uint8_t kStatusSuccess = 0x40;
    static constexpr std::uint8_t kStatusInvalidCommand = 0x42;
    static constexpr std::uint8_t kStatusInvalidAddress = 0x43;

    explicit SimulatedCC26xxBootLoader(std::uint32_t chipId = 0x1002F000, bool blank = false);

    // ---- From the bridge ----
    void EnterBootLoader();
    void Reset();
    // False stalls the request.
    bool TakePacket(const std::uint8_t* data, int length);
    // The pending response, taken; false when there is none.
    bool Respond(std::uint8_t* buffer, int length, int& actual);

    // ---- Faults ----
    // The next `count` auto-baud attempts are not answered.
    void FailAutoBauds(int count) { m_autoBaudFailures = count; }
    // Responses cut to `length` bytes (-1: whole); a wrong checksum.
    void SetResponseFault(int length, bool badChecksum);
    void SetChipId(std::uint32_t id) { m_chipId = id; }

    // ---- Observation ----
    bool IsInBootLoader() const { return m_inBootLoader; }
    int Resets() const { return m_resets; }
    // Command codes in arrival order; 0x55 for an auto-baud.
    const std::vector<std::uint8_t>& Commands() const { return m_commands; }
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Downloads() const { return m_downloads; }
    const std::vector<int>& PieceSizes() const { return m_pieces; }
    QByteArray Flash(std::uint32_t address, int length) const;

private:
    void Answer(const QByteArray& payload);
    bool TakeCommand(std::uint8_t command, const std::uint8_t* data, int length);

    std::uint32_t m_chipId;
    bool m_inBootLoader = false;
    bool m_baudSet = false;
    int m_resets = 0;
    int m_autoBaudFailures = 0;
    int m_responseLength = -1;
    bool m_badChecksum = false;
    std::uint8_t m_status = kStatusSuccess;
    QByteArray m_response;
    bool m_hasResponse = false;
    std::uint32_t m_downloadAddress = 0;
    std::uint32_t m_downloadLeft = 0;
    std::vector<std::uint8_t> m_flash;
    std::vector<std::uint8_t> m_commands;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_downloads;
    std::vector<int> m_pieces;
};

}  // namespace FirmwareSim
