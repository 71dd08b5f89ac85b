#pragma once

#include "platform/usb/UsbBus.h"

struct libusb_context;

namespace Platform {

// The machine's USB devices through libusb-1.0. Bulk transfers run
// asynchronously so that Cancel ends a blocked read and reader threads can
// always be joined. A device is keyed by its bus number and address, which
// change when it is plugged in again. Without a usable libusb the bus lists
// nothing. Non-root users need a udev rule granting access to the devices.
class LibUsbBus final : public UsbBus {
public:
    LibUsbBus();
    ~LibUsbBus() override;
    LibUsbBus(const LibUsbBus&) = delete;
    LibUsbBus& operator=(const LibUsbBus&) = delete;

    std::vector<UsbDeviceListing> ListDevices() override;
    std::unique_ptr<UsbDeviceHandle> Open(std::uint64_t key) override;

private:
    libusb_context* m_context = nullptr;
};

}  // namespace Platform
