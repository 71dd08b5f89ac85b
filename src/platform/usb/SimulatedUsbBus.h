#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/usb/UsbBus.h"

namespace Platform {

// The device side of a simulated USB device: what it answers on each
// request. Called on the thread of the transfer.
class SimulatedUsbDevice {
public:
    virtual ~SimulatedUsbDevice() = default;
    virtual std::array<std::uint8_t, 18> Descriptor() const = 0;
    virtual bool IsHighSpeed() const { return false; }
    // Fills at most `length` bytes; false stalls the request.
    virtual bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                             int length, int& actual) = 0;
    virtual bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                              const std::uint8_t* data, int length) = 0;
    virtual bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) = 0;
    // The product string descriptor's text; empty: the device has none.
    virtual std::string ProductString() const { return {}; }
};

// A bus that simulated devices plug into and out of. A handle to an unplugged
// device fails every transfer, as a real one does after removal.
class SimulatedUsbBus final : public UsbBus {
public:
    // The device stays the caller's and must outlive its plugging.
    std::uint64_t Plug(SimulatedUsbDevice& device);
    void Unplug(std::uint64_t key);
    // Whether the device can be opened (a device the host cannot open stays
    // listed).
    void SetOpenable(std::uint64_t key, bool openable);
    int OpenHandleCount() const;

    std::vector<UsbDeviceListing> ListDevices() override;
    std::unique_ptr<UsbDeviceHandle> Open(std::uint64_t key) override;

private:
    class Handle;
    struct Slot {
        SimulatedUsbDevice* device = nullptr;
        bool openable = true;
    };
    SimulatedUsbDevice* PluggedDevice(std::uint64_t key) const;

    mutable std::mutex m_mutex;
    std::map<std::uint64_t, Slot> m_devices;
    std::uint64_t m_nextKey = 1;
    int m_openHandles = 0;
};

}  // namespace Platform
