#include "sim/devices/older/SimulatedKv300.h"

#include <algorithm>
#include <cstring>

namespace SimDevices {
namespace {

constexpr int kIdentifyLength = 31;
constexpr int kPatchLength = 118;

}  // namespace

std::vector<std::uint8_t> SimulatedKv300::IdentifyReply() const
{
    std::vector<std::uint8_t> reply(kIdentifyLength, 0);
    std::memcpy(reply.data(), "Kv300i", 6);
    std::memcpy(reply.data() + 8, version.data(), std::min<std::size_t>(version.size(), 4));
    const char* location = runsFromRam ? "RAM" : "BOOT";
    std::memcpy(reply.data() + 12, location, std::strlen(location));
    return reply;
}

int SimulatedKv300::CommandLength() const
{
    switch (m_pending[0]) {
    case 0x02:
        return m_pending.size() < 2 ? 0 : 2 + m_pending[1];
    case 0x11:
        return 3;
    case 0x12:
        return 12;
    case 0x13:
        return 5;
    case 0x14:
        return 2;
    default:
        return 1;
    }
}

std::vector<std::uint8_t> SimulatedKv300::Execute(const std::vector<std::uint8_t>& command)
{
    switch (command[0]) {
    case 0x01:
        ++identifyCount;
        if (silent)
            return {};
        return IdentifyReply();
    case 0x02: {
        const int length = command[1] - 4;
        const std::uint32_t address = std::uint32_t(command[2]) << 16 | std::uint32_t(command[3]) << 8 | command[4];
        std::uint8_t sum = 0;
        for (std::size_t i = 1; i + 1 < command.size(); ++i)
            sum = std::uint8_t(sum + command[i]);
        for (int i = 0; i < length; ++i)
            memory[address + std::uint32_t(i)] = command[std::size_t(5 + i)];
        recordLengths.push_back(length);
        m_lastLoadLength = address == 512 ? length : m_lastLoadLength + length;
        const std::uint8_t echo = std::uint8_t(~sum + (m_records == wrongEchoAt ? 1 : 0));
        ++m_records;
        return {echo};
    }
    case 0x03:
        ++executeCount;
        if (m_lastLoadLength == kPatchLength) {
            patched = true;
            deviceBaud = memory[512 + 35] == 3 ? 125000 : 19200;
        }
        else if (m_lastLoadLength > 0)
            runsFromRam = true;
        m_lastLoadLength = 0;
        return {};
    default:
        commands.push_back(command);
        if (command[0] == 0x27 || (command[0] == 0x21 && runsFromRam))
            return reading;
        return {};
    }
}

std::vector<std::uint8_t> SimulatedKv300::Receive(const std::uint8_t* bytes, int length)
{
    std::vector<std::uint8_t> reply;
    if (m_lineBaud != 0 && m_lineBaud != deviceBaud)
        return reply;
    m_pending.insert(m_pending.end(), bytes, bytes + length);
    while (!m_pending.empty()) {
        const int needed = CommandLength();
        if (needed == 0 || int(m_pending.size()) < needed)
            break;
        const std::vector<std::uint8_t> command(m_pending.begin(), m_pending.begin() + needed);
        m_pending.erase(m_pending.begin(), m_pending.begin() + needed);
        const std::vector<std::uint8_t> answer = Execute(command);
        reply.insert(reply.end(), answer.begin(), answer.end());
    }
    return reply;
}

std::vector<std::uint8_t> SimulatedKv300::LoadedAt(std::uint32_t address) const
{
    std::vector<std::uint8_t> bytes;
    for (auto it = memory.find(address); it != memory.end() && it->first == address + bytes.size(); ++it)
        bytes.push_back(it->second);
    return bytes;
}

}  // namespace SimDevices
