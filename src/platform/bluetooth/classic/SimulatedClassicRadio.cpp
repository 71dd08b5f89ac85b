/*
 * Plays a radio in memory and records what callers do with it. The constructor makes it the
 * process's current radio; a test adds devices, the code under test discovers, pairs and connects
 * through the ClassicRadio interface, and the test then reads the recorded passes and PINs. A link
 * is one end of a local socket pair, the other end waiting in a map until TakeFarEnd hands it
 * over. One mutex guards this state, so the test and the code may run on different threads.
 */
#include "platform/bluetooth/classic/SimulatedClassicRadio.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/bluetooth/classic/SocketLink.h"

namespace Platform {

SimulatedClassicRadio::SimulatedClassicRadio()
{
    InstallClassicRadio(this);
}

SimulatedClassicRadio::~SimulatedClassicRadio()
{
    // Uninstalled first, so new lookups no longer get this radio; then the far ends nobody took
    // are closed.
    InstallClassicRadio(nullptr);
    for (const auto& farEnd : m_farEnds)
        ::close(farEnd.second);
}

void SimulatedClassicRadio::SetRadioPresent(bool present)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_present = present;
}

void SimulatedClassicRadio::AddDevice(const Device& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.push_back(device);
}

bool SimulatedClassicRadio::HasRadio() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_present;
}

std::vector<ClassicDevice> SimulatedClassicRadio::Discover(int inquiryMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<ClassicDevice> found;
    if (!m_present)
        return found;
    m_passes.push_back(inquiryMs);
    for (Device& device : m_devices) {
        // An inquiry makes the device remembered from then on, so a later pass with 0 still
        // reports it.
        if (inquiryMs > 0)
            device.remembered = true;
        if (device.remembered)
            found.push_back({device.name, device.address, device.paired, false});
    }
    return found;
}

int SimulatedClassicRadio::Pair(quint64 address, const QString& pin)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the check, so refused PINs and unknown addresses show up too.
    m_pairingAttempts[address].push_back(pin);
    Device* device = Find(address);
    if (device == nullptr || device->pin != pin)
        return PairingRefused;
    device->paired = true;
    return 0;
}

std::unique_ptr<ClassicLink> SimulatedClassicRadio::ConnectSerial(quint64 address, int& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Device* device = Find(address);
    if (device == nullptr || !device->acceptsLinks) {
        error = ECONNREFUSED;
        return nullptr;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = errno;
        return nullptr;
    }
    // An earlier far end that was not taken is replaced; closing it makes the earlier link read as
    // closed by its peer.
    if (const auto old = m_farEnds.find(address); old != m_farEnds.end())
        ::close(old->second);
    m_farEnds[address] = ends[1];
    error = 0;
    return std::make_unique<SocketLink>(ends[0]);
}

std::vector<int> SimulatedClassicRadio::Passes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_passes;
}

std::vector<QString> SimulatedClassicRadio::PairingAttempts(quint64 address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_pairingAttempts.find(address);
    return found != m_pairingAttempts.end() ? found->second : std::vector<QString>();
}

int SimulatedClassicRadio::TakeFarEnd(quint64 address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_farEnds.find(address);
    if (found == m_farEnds.end())
        return -1;
    const int descriptor = found->second;
    m_farEnds.erase(found);
    return descriptor;
}

// The caller holds m_mutex, which is not recursive, and must not keep the pointer after unlocking:
// AddDevice may move the devices. Of two devices with one address, the first added wins.
SimulatedClassicRadio::Device* SimulatedClassicRadio::Find(quint64 address)
{
    for (Device& device : m_devices)
        if (device.address == address)
            return &device;
    return nullptr;
}

}  // namespace Platform
