#pragma once

#include <memory>
#include <vector>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/universal/Nx630Driver.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/firmware/SimulatedFirmwareDevice.h"
#include "updates/programmer/FirmwarePause.h"

// A pause that moves the simulated clock by the time asked and records it.
class ClockPause final : public FirmwarePause {
public:
    explicit ClockPause(Platform::SimulatedClock& clock) : m_clock(clock) {}
    void Pause(int milliseconds) override
    {
        pauses.push_back(milliseconds);
        m_clock.AdvanceMilliseconds(milliseconds);
    }
    std::vector<int> pauses;

private:
    Platform::SimulatedClock& m_clock;
};

// A simulated firmware device plugged into the simulated bus, its USB
// driver, and the wired link's driver on it (no stream reader). The
// universal interface's protocol object is made when first asked for.
class FirmwareLinkRig {
public:
    explicit FirmwareLinkRig(int productId) : device(productId), pause(clock)
    {
        m_key = bus.Plug(device);
        Reconnect();
    }

    // A new USB driver on the same device, as after the device's return.
    void Reconnect()
    {
        link.reset();
        usb = std::make_unique<WinUsbDriver>(bus.Open(m_key), FirmwareSim::SimulatedFirmwareDevice::kVendorId,
                                             device.ProductId(), false);
        link = std::make_unique<QuadrinDriver>(usb.get());
        link->SetWaiter([](int) {});
        if (m_nx)
            m_nx->SetUsbDriver(usb.get());
    }

    Nx630Driver& Nx()
    {
        if (!m_nx) {
            m_nx = std::make_unique<Nx630Driver>();
            m_nx->SetUsbDriver(usb.get());
        }
        return *m_nx;
    }

    Platform::SimulatedUsbBus bus;
    FirmwareSim::SimulatedFirmwareDevice device;
    Platform::SimulatedClock clock;
    ClockPause pause;
    std::unique_ptr<WinUsbDriver> usb;
    std::unique_ptr<QuadrinDriver> link;

private:
    std::uint64_t m_key = 0;
    std::unique_ptr<Nx630Driver> m_nx;
};
