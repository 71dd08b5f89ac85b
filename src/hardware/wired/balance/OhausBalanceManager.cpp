/*
 * Keeps owned serial port objects for the balance cables the platform lists and tells a listener
 * as they come and go. A scan first adds ports for unknown names, then drops those whose name is
 * no longer listed, and each step takes a fresh device list. Ports are matched by name alone. The
 * listener gets plain pointers into this ownership, usable until its removal call returns.
 */
#include "hardware/wired/balance/OhausBalanceManager.h"

#include <algorithm>

#include "hardware/wired/ISerialportManagerList.h"
#include "hardware/wired/balance/OhausBalanceDriver.h"
#include "hardware/wired/serial/SerialPort.h"
#include "platform/serial/SerialDevices.h"

namespace {

std::vector<Platform::SerialDeviceInfo> PresentBalanceCables()
{
    std::vector<Platform::SerialDeviceInfo> cables = Platform::CurrentSerialDevices().ListDevices();
    cables.erase(std::remove_if(cables.begin(), cables.end(),
                                [](const Platform::SerialDeviceInfo& device) {
                                    return !OhausBalanceManager::IsBalanceCable(device.hardwareId);
                                }),
                 cables.end());
    return cables;
}

}  // namespace

OhausBalanceManager::OhausBalanceManager() = default;

OhausBalanceManager::~OhausBalanceManager() = default;

bool OhausBalanceManager::IsBalanceCable(const QString& hardwareId)
{
    return OhausBalanceDriver::BalanceTypeFromHardwareId(hardwareId) != 0;
}

bool OhausBalanceManager::ScanPorts(ISerialPortEventHandler& listener)
{
    // Adding comes first, so a port whose driver closed it gets its replacement here before the
    // old, nameless one is dropped.
    AddNewPorts(listener);
    RemoveVanishedPorts(listener);
    return true;
}

bool OhausBalanceManager::RemovePorts(ISerialPortEventHandler& listener, ISerialPort* port)
{
    // Runs from the back because erasing shifts later entries down: with ports 0, 1 and 2, taking
    // out 1 moves only port 2, which was already looked at.
    for (std::size_t i = m_ports.size(); i-- > 0;)
        if (port == nullptr || m_ports[i].get() == port)
            RemoveAt(listener, i);
    return true;
}

void OhausBalanceManager::AddNewPorts(ISerialPortEventHandler& listener)
{
    for (const Platform::SerialDeviceInfo& cable : PresentBalanceCables()) {
        const bool known = std::any_of(m_ports.cbegin(), m_ports.cend(), [&](const std::unique_ptr<SerialPort>& port) {
            return port->GetPortName() == cable.portName;
        });
        if (known)
            continue;
        m_ports.push_back(std::make_unique<SerialPort>(cable.hardwareId, cable.portName));
        listener.OnSerialPortArrived(m_ports.back().get());
    }
}

void OhausBalanceManager::RemoveVanishedPorts(ISerialPortEventHandler& listener)
{
    const std::vector<Platform::SerialDeviceInfo> cables = PresentBalanceCables();
    for (std::size_t i = m_ports.size(); i-- > 0;) {
        const QString name = m_ports[i]->GetPortName();
        const bool present = std::any_of(cables.cbegin(), cables.cend(),
                                         [&](const Platform::SerialDeviceInfo& cable) { return cable.portName == name; });
        if (!present)
            RemoveAt(listener, i);
    }
}

void OhausBalanceManager::RemoveAt(ISerialPortEventHandler& listener, std::size_t index)
{
    // The erase destroys the port, so the listener is told while the pointer is still good.
    listener.OnSerialPortRemoved(m_ports[index].get());
    m_ports.erase(m_ports.begin() + static_cast<std::ptrdiff_t>(index));
}
