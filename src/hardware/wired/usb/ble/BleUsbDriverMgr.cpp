#include "hardware/wired/usb/ble/BleUsbDriverMgr.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <memory>

#include "hardware/wired/usb/ble/BleUsbDriver.h"

BleUsbDriverMgr::~BleUsbDriverMgr()
{
    for (BleUsbDriver* driver : m_active)
        delete driver;
    for (BleUsbDriver* driver : m_stash)
        delete driver;
}

void BleUsbDriverMgr::ScanForDevices(UsbDriverEventHandler& listener)
{
    // Each driver is looked at once, so neighbours of a removed one are not
    // skipped.
    std::vector<BleUsbDriver*> staying;
    for (BleUsbDriver* driver : m_active) {
        if (driver->IsLinkConnected()) {
            staying.push_back(driver);
            continue;
        }
        listener.OnUsbDeviceRemoved(driver);
        delete driver;
    }
    m_active = std::move(staying);
    for (BleUsbDriver* driver : m_stash) {
        driver->Reclaim();
        m_active.push_back(driver);
        listener.OnUsbDeviceArrived(driver);
    }
    m_stash.clear();
}

void BleUsbDriverMgr::GetDrivers(std::vector<UsbDriver*>& drivers, int) const
{
    drivers.insert(drivers.end(), m_active.begin(), m_active.end());
}

void BleUsbDriverMgr::StashDriver(UsbDriverEventHandler& listener, UsbDriver* driver)
{
    TakeOut(&listener, driver, true);
}

void BleUsbDriverMgr::ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver)
{
    TakeOut(&listener, driver, false);
}

void BleUsbDriverMgr::TakeOut(UsbDriverEventHandler* listener, UsbDriver* driver, bool keep)
{
    for (auto it = m_active.begin(); it != m_active.end();) {
        BleUsbDriver* active = *it;
        if (driver != nullptr && active != driver) {
            ++it;
            continue;
        }
        it = m_active.erase(it);
        if (listener != nullptr)
            listener->OnUsbDeviceRemoved(active);
        if (keep)
            m_stash.push_back(active);
        else
            delete active;
        if (driver != nullptr)
            return;
    }
}

UsbDriver* BleUsbDriverMgr::FindStashedDriver(UsbDriverEventHandler* listener, QString deviceName)
{
    const auto named = [&deviceName](const BleUsbDriver* driver) { return driver->GetDeviceName() == deviceName; };
    const auto active = std::find_if(m_active.begin(), m_active.end(), named);
    if (active != m_active.end()) {
        BleUsbDriver* driver = *active;
        if (driver->IsLinkConnected())
            return driver;
        // Still listed but its link went: connect it again; a driver that
        // cannot be reached rests in the stash until the next scan.
        if (!driver->Open(deviceName))
            TakeOut(listener, driver, true);
        return nullptr;
    }
    const auto stashed = std::find_if(m_stash.begin(), m_stash.end(), named);
    if (stashed != m_stash.end()) {
        BleUsbDriver* driver = *stashed;
        qDebug().noquote() << QStringLiteral("Found stashed driver: %1").arg(deviceName);
        m_stash.erase(stashed);
        if (listener != nullptr)
            listener->OnUsbDeviceArrived(driver);
        m_active.push_back(driver);
        return driver;
    }
    auto created = std::make_unique<BleUsbDriver>();
    if (!created->Open(deviceName))
        return nullptr;
    BleUsbDriver* driver = created.release();
    if (listener != nullptr)
        listener->OnUsbDeviceArrived(driver);
    m_active.push_back(driver);
    return driver;
}
