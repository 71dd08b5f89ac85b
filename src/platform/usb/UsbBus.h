#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// A device the bus lists: a key that names it while it stays plugged in,
// its speed and its 18-byte device descriptor as the device gave it.
struct UsbDeviceListing {
    std::uint64_t key = 0;
    bool highSpeed = false;
    std::array<std::uint8_t, 18> descriptor{};
};

// An open device. Transfers may run on several threads at once; Cancel ends
// a transfer blocked on that endpoint.
class UsbDeviceHandle {
public:
    virtual ~UsbDeviceHandle() = default;
    // Vendor control transfers on endpoint 0 (request type 0xC0 IN, 0x40
    // OUT); `actual` receives the bytes moved.
    virtual bool ControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                           int length, int& actual) = 0;
    virtual bool ControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                            const std::uint8_t* data, int length) = 0;
    // One bulk transfer; the endpoint address says the direction (0x80 IN).
    virtual bool Bulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) = 0;
    // The time-out of later transfers on that endpoint; 0 waits for ever.
    virtual void SetTimeout(std::uint8_t endpoint, int milliseconds) = 0;
    virtual bool ClearHalt(std::uint8_t endpoint) = 0;
    virtual bool Cancel(std::uint8_t endpoint) = 0;
    // The product string the device reports (its iProduct string
    // descriptor, in ASCII); empty when it names none or the read fails.
    virtual std::string ReadProductString() = 0;
};

// The machine's USB devices: libusb for real ones, a simulated bus in tests.
class UsbBus {
public:
    virtual ~UsbBus() = default;
    virtual std::vector<UsbDeviceListing> ListDevices() = 0;
    // Null when the device has gone or cannot be opened.
    virtual std::unique_ptr<UsbDeviceHandle> Open(std::uint64_t key) = 0;
};

}  // namespace Platform
