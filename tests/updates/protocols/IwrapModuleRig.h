#pragma once

#include <memory>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/firmware/SimulatedIwrapModule.h"

// An interface with a simulated Bluetooth module behind its pass-through,
// on the simulated bus, its wired link's driver, and the simulated clock
// installed as the process clock while the rig lives.
class IwrapModuleRig {
public:
    static constexpr int kProductId = 0x0011;

    IwrapModuleRig() : module(kProductId)
    {
        Platform::InstallClock(&clock);
        usb = std::make_unique<WinUsbDriver>(bus.Open(bus.Plug(module)), FirmwareSim::SimulatedIwrapModule::kVendorId,
                                             kProductId, false);
        link = std::make_unique<QuadrinDriver>(usb.get());
        link->SetWaiter([](int) {});
    }
    ~IwrapModuleRig() { Platform::InstallClock(nullptr); }

    double Seconds() const { return double(clock.Nanoseconds()) / 1e9; }

    Platform::SimulatedClock clock;
    Platform::SimulatedUsbBus bus;
    FirmwareSim::SimulatedIwrapModule module;
    std::unique_ptr<WinUsbDriver> usb;
    std::unique_ptr<QuadrinDriver> link;
};
