#pragma once

#include "platform/usb/SimulatedUsbBus.h"

namespace FirmwareSim {

class SimulatedFirmwareDevice;

// A wireless sensor on its USB cable as one device on the bus: the bridge's
// vendor requests (device information, memory, its boot loader, the BLE
// chip's ROM boot loader behind it) reach the bridge, the cable's detach
// request and the bulk pipes of the sensor protocol reach the cabled
// sensor. Neither is owned.
class SimulatedBridgedSensor final : public Platform::SimulatedUsbDevice {
public:
    SimulatedBridgedSensor(SimulatedFirmwareDevice& bridge, Platform::SimulatedUsbDevice& cable);

    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override;

private:
    SimulatedFirmwareDevice& m_bridge;
    Platform::SimulatedUsbDevice& m_cable;
};

}  // namespace FirmwareSim
