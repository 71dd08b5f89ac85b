#pragma once

#include "hardware/wired/universal/Nx630Driver.h"
#include "hardware/wired/universal/Nx630Pause.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/universal/SimulatedNx630Device.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace UniversalTestSupport {

// A pause that moves the simulated clock instead of sleeping, and counts.
class ClockPause final : public Nx630Pause {
public:
    void Pause(int milliseconds) override
    {
        if (milliseconds <= 0)
            return;
        clock.AdvanceMilliseconds(milliseconds);
        // The length first: a waiter that sees the count reads it next.
        last.store(milliseconds);
        pauses.fetch_add(1);
    }
    double ElapsedMs() const { return double(clock.Nanoseconds()) / 1e6; }

    Platform::SimulatedClock clock;
    std::atomic<int> pauses{0};
    std::atomic<int> last{0};
};

// Waits, bounded, for a state another thread sets (no fixed sleep).
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

// The simulated universal interface on the simulated bus, its USB driver
// and a protocol driver attached to it.
struct DriverRig {
    static constexpr int LargerProductId = 0x0013;

    explicit DriverRig(int productId = LargerProductId)
        : device(productId),
          usb(bus.Open(bus.Plug(device)), 0x0945, productId, false)
    {
        driver.SetUsbDriver(&usb);
    }

    ClockPause pause;
    Platform::SimulatedUsbBus bus;
    SimulatedDevices::SimulatedNx630Device device;
    WinUsbDriver usb;
    Nx630Driver driver{pause};
};

}  // namespace UniversalTestSupport
