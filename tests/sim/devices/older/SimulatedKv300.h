#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/devices/older/SimulatedSerialPeer.h"

namespace SimDevices {

// The smaller older interface's boot firmware and main firmware at the far
// end of a serial line. The boot firmware answers identify with the model
// "Kv300i" and the location "BOOT", takes download records (echoing the
// checksum it computed) and runs what was loaded: a 118-byte patch keeps it
// in the boot firmware, anything else loaded at 512 becomes the main
// firmware, which answers identify with "RAM" and takes the set-up and
// stream commands.
class SimulatedKv300 final : public SimulatedSerialPeer {
public:
    // Bytes at a rate other than the device's are lost.
    std::vector<std::uint8_t> Receive(const std::uint8_t* bytes, int length) override;
    void OnLineRate(int baud) override { m_lineBaud = baud; }

    // ---- What the host did ----
    int identifyCount = 0;
    // Loaded bytes by address.
    std::map<std::uint32_t, std::uint8_t> memory;
    // The data lengths of the download records, in order.
    std::vector<int> recordLengths;
    // The set-up and stream commands (0x11 on), whole.
    std::vector<std::vector<std::uint8_t>> commands;
    int executeCount = 0;

    // ---- How it behaves ----
    bool runsFromRam = false;
    // The patch ran: its fifth store chose the line rate (3: 125,000 baud
    // for the bridge, else 19,200).
    bool patched = false;
    int deviceBaud = 19200;
    // Identify is not answered.
    bool silent = false;
    // The echo of that record (0-based) is off by one.
    int wrongEchoAt = -1;
    std::string version = "2.10";
    // Sent after a reading request (0x27) and after start while the main
    // firmware runs.
    std::vector<std::uint8_t> reading;

    // The bytes of the image loaded at the address, as long as the longest
    // run of loaded bytes.
    std::vector<std::uint8_t> LoadedAt(std::uint32_t address) const;

private:
    // Bytes a command of the first byte takes; 0 until enough are there.
    int CommandLength() const;
    std::vector<std::uint8_t> Execute(const std::vector<std::uint8_t>& command);
    std::vector<std::uint8_t> IdentifyReply() const;

    std::vector<std::uint8_t> m_pending;
    int m_records = 0;
    int m_lastLoadLength = 0;
    int m_lineBaud = 0;
};

}  // namespace SimDevices
