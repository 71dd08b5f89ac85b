#pragma once

#include <mutex>

#include "platform/serial/SerialDevices.h"

namespace Platform {

// Serial lines a test plugs in and pulls out. Installs itself for its
// lifetime.
class SimulatedSerialDevices final : public ISerialDeviceSource {
public:
    SimulatedSerialDevices();
    ~SimulatedSerialDevices() override;
    SimulatedSerialDevices(const SimulatedSerialDevices&) = delete;
    SimulatedSerialDevices& operator=(const SimulatedSerialDevices&) = delete;

    std::vector<SerialDeviceInfo> ListDevices() const override;
    void Plug(const SerialDeviceInfo& device);
    void Unplug(const QString& portName);

private:
    mutable std::mutex m_mutex;
    std::vector<SerialDeviceInfo> m_devices;
};

}  // namespace Platform
