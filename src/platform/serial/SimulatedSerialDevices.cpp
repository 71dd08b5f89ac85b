/*
 * Keeps a mutex-guarded list that stands in for the machine's serial lines while the object lives.
 * ListDevices hands out a copy, so later plugging leaves a caller's list unchanged.
 */
#include "platform/serial/SimulatedSerialDevices.h"

#include <algorithm>

namespace Platform {

SimulatedSerialDevices::SimulatedSerialDevices()
{
    InstallSerialDevices(this);
}

SimulatedSerialDevices::~SimulatedSerialDevices()
{
    InstallSerialDevices(nullptr);
}

std::vector<SerialDeviceInfo> SimulatedSerialDevices::ListDevices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices;
}

void SimulatedSerialDevices::Plug(const SerialDeviceInfo& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.push_back(device);
}

void SimulatedSerialDevices::Unplug(const QString& portName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removes every entry of that name, since Plug accepts duplicates; an unknown name changes
    // nothing.
    m_devices.erase(std::remove_if(m_devices.begin(), m_devices.end(),
                                   [&](const SerialDeviceInfo& device) { return device.portName == portName; }),
                    m_devices.end());
}

}  // namespace Platform
