/*
 * Keeps the plugged kind and the command log under one mutex, so a plug change and an answer on
 * different threads never overlap.
 */
#include "sim/devices/bluetooth/SimulatedAccessoryPort.h"

namespace Sim {

namespace {

constexpr quint8 KindQuery = 0xA5;
constexpr quint8 NothingPlugged = 0x80;

}  // namespace

void SimulatedAccessoryPort::Plug(int kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kind = kind;
    m_plugged = kind != 0;
}

quint8 SimulatedAccessoryPort::PortState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_plugged ? 0 : NothingPlugged;
}

std::vector<quint8> SimulatedAccessoryPort::Answer(int service, const std::vector<quint8>& command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (command.empty() || command[0] != KindQuery)
        m_commands.push_back({service, command});
    std::vector<quint8> answer = command;
    // Until the first Plug this byte is UnknownKind, after Plug(0) it is 0. A command of one byte
    // has no room for it and is echoed unchanged.
    if (answer.size() > 1)
        answer[1] = quint8(m_kind);
    return answer;
}

std::vector<SimulatedAccessoryPort::Command> SimulatedAccessoryPort::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

}  // namespace Sim
