#pragma once

#include <QtCore/QByteArray>

#include <array>
#include <functional>
#include <memory>

#include "hardware/wired/usb/UsbDriverMgr.h"

namespace Platform {
class UsbBus;
}
class WinUsbDriver;

// The maker's devices on a USB cable, found on the platform's USB bus (libusb
// on this platform): vendor 0x0945 and the spectrometers of vendors 0x2457
// and 0x8866, up to ten at once. The sensor-bus adapter
// without its program (product 1) is given the link controller image and
// comes back as a new device; it is never reported. Drivers have no stash:
// stashing closes and deletes them, and the next scan finds the device again.
class WinUsbDriverMgr final : public UsbDriverMgr {
public:
    // The link controller image, read where the device maker's firmware
    // lies; empty when it is missing.
    using LinkImageSource = std::function<QByteArray()>;

    WinUsbDriverMgr(Platform::UsbBus& bus, LinkImageSource linkImage);
    ~WinUsbDriverMgr() override;

    void ScanForDevices(UsbDriverEventHandler& listener) override;
    void ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver) override;
    void GetDrivers(std::vector<UsbDriver*>& drivers, int productId) const override;
    // The live driver whose GetDeviceName is the text ("USB:" and a non-zero
    // hexadecimal identity), reported as arrived.
    UsbDriver* FindStashedDriver(UsbDriverEventHandler* listener, QString deviceName) override;

private:
    struct DeviceRecord {
        std::unique_ptr<WinUsbDriver> driver;
        std::uint64_t key = 0;
    };
    void RemoveGoneDevices(UsbDriverEventHandler& listener, const std::vector<std::uint64_t>& present);
    bool IsKnown(std::uint64_t key) const;
    DeviceRecord* FreeRecord();

    Platform::UsbBus& m_bus;
    LinkImageSource m_linkImage;
    std::array<DeviceRecord, 10> m_records;
};
