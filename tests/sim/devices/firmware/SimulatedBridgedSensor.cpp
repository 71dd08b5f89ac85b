/*
 * Passes each USB call on unchanged to one of two devices and hands back that device's result. The
 * direction and kind of transfer settle the route, except for control writes, where the request
 * and index do.
 */
#include "sim/devices/firmware/SimulatedBridgedSensor.h"

#include "sim/devices/firmware/SimulatedFirmwareDevice.h"

namespace FirmwareSim {

namespace {

constexpr std::uint8_t kBridgedCableRequest = 0xFB;
constexpr std::uint16_t kBridgedCableDetachIndex = 0x3300;

}  // namespace

// Both devices are held by reference, so they must outlive this object.
SimulatedBridgedSensor::SimulatedBridgedSensor(SimulatedFirmwareDevice& bridge, Platform::SimulatedUsbDevice& cable)
    : m_bridge(bridge), m_cable(cable)
{
}

std::array<std::uint8_t, 18> SimulatedBridgedSensor::Descriptor() const
{
    // The host identifies the pair by the bridge's vendor and product ids.
    return m_bridge.Descriptor();
}

bool SimulatedBridgedSensor::OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                         std::uint8_t* buffer, int length, int& actual)
{
    return m_bridge.OnControlIn(request, value, index, buffer, length, actual);
}

bool SimulatedBridgedSensor::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                          const std::uint8_t* data, int length)
{
    // Both values must match: the bridge has commands of its own under 0xFB, told apart by the
    // index. Index 0x3300 goes to the cable, 0x0100 to the bridge.
    if (request == kBridgedCableRequest && index == kBridgedCableDetachIndex)
        return m_cable.OnControlOut(request, value, index, data, length);
    return m_bridge.OnControlOut(request, value, index, data, length);
}

bool SimulatedBridgedSensor::OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual)
{
    return m_cable.OnBulk(endpoint, buffer, length, actual);
}

}  // namespace FirmwareSim
