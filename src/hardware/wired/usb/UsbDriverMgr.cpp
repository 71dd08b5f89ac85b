#include "hardware/wired/usb/UsbDriverMgr.h"

#include <algorithm>
#include <memory>

#include "hardware/wired/usb/QuarvoUsbDriverMgr.h"
#include "hardware/wired/usb/TarvexUsbDriverMgr.h"
#include "hardware/wired/usb/WinUsbDriverMgr.h"
#include "hardware/wired/usb/ble/BleUsbDriverMgr.h"

namespace {

std::vector<std::unique_ptr<UsbDriverMgr>>& OwnedUsbDriverMgrs()
{
    static std::vector<std::unique_ptr<UsbDriverMgr>> owned;
    return owned;
}

void AppendOwnedUsbDriverMgr(std::unique_ptr<UsbDriverMgr> manager)
{
    UsbDriverMgr::Managers().push_back(manager.get());
    OwnedUsbDriverMgrs().push_back(std::move(manager));
}

}  // namespace

UsbCablePlatform& UsbDriverMgrList::InstalledCablePlatform()
{
    static UsbCablePlatform platform;
    return platform;
}

void UsbDriverMgrList::CreateManagers(bool wirelessOnly)
{
    if (!UsbDriverMgr::Managers().empty())
        return;
    const UsbCablePlatform& platform = InstalledCablePlatform();
    if (!wirelessOnly && platform.bus != nullptr) {
        AppendOwnedUsbDriverMgr(std::make_unique<WinUsbDriverMgr>(*platform.bus, platform.linkImage));
        if (platform.kernelFiles != nullptr)
            AppendOwnedUsbDriverMgr(std::make_unique<QuarvoUsbDriverMgr>(*platform.kernelFiles));
    }
    AppendOwnedUsbDriverMgr(std::make_unique<TarvexUsbDriverMgr>());
    AppendOwnedUsbDriverMgr(std::make_unique<BleUsbDriverMgr>());
}

void UsbDriverMgrList::DeleteManagers()
{
    std::vector<UsbDriverMgr*>& managers = UsbDriverMgr::Managers();
    std::vector<std::unique_ptr<UsbDriverMgr>>& owned = OwnedUsbDriverMgrs();
    for (const std::unique_ptr<UsbDriverMgr>& manager : owned)
        managers.erase(std::remove(managers.begin(), managers.end(), manager.get()), managers.end());
    // The later managers go first, as they were made after the earlier.
    while (!owned.empty())
        owned.pop_back();
}

void UsbDriverMgrList::ScanForDevices(UsbDriverEventHandler& listener)
{
    for (UsbDriverMgr* manager : UsbDriverMgr::Managers())
        manager->ScanForDevices(listener);
}

void UsbDriverMgrList::StashDriver(UsbDriverEventHandler& listener, UsbDriver* driver)
{
    for (UsbDriverMgr* manager : UsbDriverMgr::Managers())
        manager->StashDriver(listener, driver);
}

void UsbDriverMgrList::ReleaseDriver(UsbDriverEventHandler& listener, UsbDriver* driver)
{
    for (UsbDriverMgr* manager : UsbDriverMgr::Managers())
        manager->ReleaseDevices(listener, driver);
}

void UsbDriverMgrList::GetDrivers(std::vector<UsbDriver*>& drivers, int productId)
{
    drivers.clear();
    for (const UsbDriverMgr* manager : UsbDriverMgr::Managers())
        manager->GetDrivers(drivers, productId);
}

UsbDriver* UsbDriverMgrList::FindStashedDriver(UsbDriverEventHandler* listener, const QString& deviceName)
{
    for (UsbDriverMgr* manager : UsbDriverMgr::Managers()) {
        if (UsbDriver* driver = manager->FindStashedDriver(listener, deviceName))
            return driver;
    }
    return nullptr;
}
