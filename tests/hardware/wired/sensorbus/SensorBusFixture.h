#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"

namespace SensorBusTestSupport {

// A sensor-bus device plugged into the simulated bus, reached through the
// cable family's driver, and a protocol driver on it without a reader (its
// stream passes are run by the test). Waits are recorded, not slept.
class SensorBusFixture : public testing::Test {
protected:
    explicit SensorBusFixture(int productId = 2) : m_device(productId)
    {
        const std::uint64_t key = m_bus.Plug(m_device);
        m_usb = std::make_unique<WinUsbDriver>(m_bus.Open(key), SensorBusSim::SimulatedSensorBusDevice::kVendorId,
                                               productId, false);
        m_driver = std::make_unique<QuadrinDriver>(m_usb.get());
        m_driver->SetWaiter([this](int milliseconds) { m_waits.push_back(milliseconds); });
    }

    // Requests of one code the device received, in order.
    std::vector<SensorBusSim::SimulatedSensorBusDevice::Request> RequestsOf(std::uint8_t request) const
    {
        std::vector<SensorBusSim::SimulatedSensorBusDevice::Request> found;
        for (const auto& sent : m_device.Requests())
            if (sent.request == request)
                found.push_back(sent);
        return found;
    }

    void PassStream()
    {
        std::uint8_t buffer[4096];
        m_driver->ServiceStreamOnce(buffer, sizeof buffer);
    }

    Platform::SimulatedUsbBus m_bus;
    SensorBusSim::SimulatedSensorBusDevice m_device;
    std::unique_ptr<WinUsbDriver> m_usb;
    std::unique_ptr<QuadrinDriver> m_driver;
    std::vector<int> m_waits;
};

}  // namespace SensorBusTestSupport
