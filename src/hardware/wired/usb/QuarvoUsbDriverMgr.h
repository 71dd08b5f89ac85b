#pragma once

#include <array>
#include <memory>

#include "hardware/wired/usb/UsbDriverMgr.h"

namespace Platform {
class KernelDeviceFiles;
}
class QuarvoUsbDriver;

// The devices bound to the maker's own kernel USB driver: device objects
// "\\.\qvusb-0" to "\\.\qvusb-9", one driver slot each. The family keeps no
// stash and no identity text: stashing deletes, and the next scan finds the
// device again. That driver does not exist on this platform, where the scan
// finds nothing.
class QuarvoUsbDriverMgr final : public UsbDriverMgr {
public:
    explicit QuarvoUsbDriverMgr(Platform::KernelDeviceFiles& files);
    ~QuarvoUsbDriverMgr() override;

    static QString DeviceObjectName(int number);

    void ScanForDevices(UsbDriverEventHandler& listener) override;
    void ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver) override;
    void GetDrivers(std::vector<UsbDriver*>& drivers, int productId) const override;

private:
    Platform::KernelDeviceFiles& m_files;
    std::array<std::unique_ptr<QuarvoUsbDriver>, 10> m_slots;
};
