#pragma once

#include <QtCore/QtGlobal>

#include <mutex>
#include <vector>

namespace Sim {

// The accessory port of a simulated wireless sensor: what is plugged in, as
// the port reports it, and the accessory commands the host sent, in order.
// The sensor's thread answers through it while a test changes the plug.
class SimulatedAccessoryPort {
public:
    // The byte that stands in for no answer of a kind the host knows.
    static constexpr int UnknownKind = 7;

    // Kind 0 unplugs; any byte is reported as it is.
    void Plug(int kind);
    // SET_ACCESSORY_PORT's answer byte: bit 7 set while nothing is plugged.
    quint8 PortState() const;
    // The answer to an accessory command: the bytes echoed, byte 1 the kind.
    std::vector<quint8> Answer(int service, const std::vector<quint8>& command);

    struct Command {
        int service = 0;
        std::vector<quint8> bytes;
    };
    // Every command but the kind queries.
    std::vector<Command> Commands() const;

private:
    mutable std::mutex m_mutex;
    int m_kind = UnknownKind;
    bool m_plugged = false;
    std::vector<Command> m_commands;
};

}  // namespace Sim
