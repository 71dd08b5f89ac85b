#include "hardware/wired/usb/QuarvoUsbDriverMgr.h"

#include "hardware/wired/usb/QuarvoUsbDriver.h"
#include "platform/usb/KernelDeviceFiles.h"

QuarvoUsbDriverMgr::QuarvoUsbDriverMgr(Platform::KernelDeviceFiles& files) : m_files(files) {}

QuarvoUsbDriverMgr::~QuarvoUsbDriverMgr() = default;

QString QuarvoUsbDriverMgr::DeviceObjectName(int number)
{
    return QStringLiteral("\\\\.\\qvusb-%1").arg(number);
}

void QuarvoUsbDriverMgr::ScanForDevices(UsbDriverEventHandler& listener)
{
    for (int number = 0; number < int(m_slots.size()); ++number) {
        std::unique_ptr<QuarvoUsbDriver>& slot = m_slots[std::size_t(number)];
        std::unique_ptr<Platform::KernelDeviceChannel> control = m_files.Open(DeviceObjectName(number));
        if (slot) {
            // The opens only test presence; the slot's driver keeps its own.
            if (!control) {
                listener.OnUsbDeviceRemoved(slot.get());
                slot.reset();
            }
            continue;
        }
        if (!control)
            continue;
        auto driver = std::make_unique<QuarvoUsbDriver>(std::move(control), m_files.Open(DeviceObjectName(number)));
        if (!driver->ReadIdentity())
            continue;
        if (driver->GetVendorId() == 0x0945 && driver->GetProductId() == 2) {
            if (const int asked = driver->QueryProductId(); asked >= 0)
                driver->SetProductId(asked);
        }
        slot = std::move(driver);
        listener.OnUsbDeviceArrived(slot.get());
    }
}

void QuarvoUsbDriverMgr::ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver)
{
    for (std::unique_ptr<QuarvoUsbDriver>& slot : m_slots) {
        if (slot && (!driver || slot.get() == driver)) {
            listener.OnUsbDeviceRemoved(slot.get());
            slot.reset();
        }
    }
}

void QuarvoUsbDriverMgr::GetDrivers(std::vector<UsbDriver*>& drivers, int productId) const
{
    for (const std::unique_ptr<QuarvoUsbDriver>& slot : m_slots) {
        if (slot && (productId == -1 || slot->GetProductId() == productId))
            drivers.push_back(slot.get());
    }
}
