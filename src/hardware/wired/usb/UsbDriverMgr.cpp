#include "hardware/wired/usb/UsbDriverMgr.h"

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
