#include "hardware/wired/usb/TarvexUsbDriverMgr.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/wired/usb/tarvex/TarvexUsbDriver.h"

namespace {

bool TarvexDriverMatches(const std::unique_ptr<TarvexUsbDriver>& held, const UsbDriver* driver)
{
    return driver == nullptr || held.get() == driver;
}

}  // namespace

TarvexUsbDriverMgr::TarvexUsbDriverMgr()
{
    InstalledNameLookup() = [this](const QString& deviceName) { return IsConnected(deviceName); };
}

TarvexUsbDriverMgr::~TarvexUsbDriverMgr()
{
    InstalledNameLookup() = nullptr;
}

std::unique_ptr<TarvexUsbDriver> TarvexUsbDriverMgr::ConnectNew(const QString& deviceName)
{
    auto driver = std::make_unique<TarvexUsbDriver>();
    if (!driver->Connect(deviceName))
        return nullptr;
    return driver;
}

TarvexUsbDriver* TarvexUsbDriverMgr::Activate(UsbDriverEventHandler* listener, std::unique_ptr<TarvexUsbDriver> driver)
{
    TarvexUsbDriver* activated = driver.get();
    m_active.push_back(std::move(driver));
    if (listener != nullptr)
        listener->OnUsbDeviceArrived(activated);
    return activated;
}

void TarvexUsbDriverMgr::ScanForDevices(UsbDriverEventHandler& listener)
{
    for (std::size_t i = 0; i < m_active.size();) {
        if (m_active[i]->IsPortOpen()) {
            ++i;
            continue;
        }
        // Taken out before the next is looked at, so neighbours both go.
        std::unique_ptr<TarvexUsbDriver> dead = std::move(m_active[i]);
        m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
        listener.OnUsbDeviceRemoved(dead.get());
    }
    for (std::unique_ptr<TarvexUsbDriver>& stashed : std::exchange(m_stash, {}))
        Activate(&listener, std::move(stashed));
    for (const QString& name : std::exchange(m_pendingNames, {}))
        if (std::unique_ptr<TarvexUsbDriver> driver = ConnectNew(name))
            Activate(&listener, std::move(driver));
}

void TarvexUsbDriverMgr::ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver)
{
    // The drivers taken go with the returned list, each after its notice.
    TakeOutActive(listener, driver);
    // Stashed drivers were reported removed when they were stashed.
    m_stash.erase(std::remove_if(m_stash.begin(), m_stash.end(),
                                 [driver](const std::unique_ptr<TarvexUsbDriver>& held) {
                                     return TarvexDriverMatches(held, driver);
                                 }),
                  m_stash.end());
}

void TarvexUsbDriverMgr::StashDriver(UsbDriverEventHandler& listener, UsbDriver* driver)
{
    // A stash ends what the pending names were waiting for.
    m_pendingNames.clear();
    for (std::unique_ptr<TarvexUsbDriver>& stashed : TakeOutActive(listener, driver))
        m_stash.push_back(std::move(stashed));
}

TarvexUsbDriverMgr::Drivers TarvexUsbDriverMgr::TakeOutActive(UsbDriverEventHandler& listener, UsbDriver* driver)
{
    Drivers taken;
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (!TarvexDriverMatches(*it, driver)) {
            ++it;
            continue;
        }
        taken.push_back(std::move(*it));
        it = m_active.erase(it);
        listener.OnUsbDeviceRemoved(taken.back().get());
        if (driver != nullptr)
            break;
    }
    return taken;
}

void TarvexUsbDriverMgr::GetDrivers(std::vector<UsbDriver*>& drivers, int) const
{
    for (const std::unique_ptr<TarvexUsbDriver>& driver : m_active)
        drivers.push_back(driver.get());
}

bool TarvexUsbDriverMgr::IsConnected(const QString& deviceName) const
{
    return std::any_of(m_active.cbegin(), m_active.cend(), [&](const std::unique_ptr<TarvexUsbDriver>& driver) {
        return driver->GetDeviceName() == deviceName;
    });
}

UsbDriver* TarvexUsbDriverMgr::FindStashedDriver(UsbDriverEventHandler* listener, QString deviceName)
{
    const auto active = std::find_if(m_active.begin(), m_active.end(), [&](const std::unique_ptr<TarvexUsbDriver>& driver) {
        return driver->GetDeviceName() == deviceName;
    });
    if (active != m_active.end())
        return active->get();
    const auto stashed = std::find_if(m_stash.begin(), m_stash.end(), [&](const std::unique_ptr<TarvexUsbDriver>& driver) {
        return driver->GetDeviceName() == deviceName;
    });
    if (stashed != m_stash.end()) {
        qDebug().noquote() << QString::asprintf("Found stashed driver: %s", qPrintable(deviceName));
        std::unique_ptr<TarvexUsbDriver> found = std::move(*stashed);
        m_stash.erase(stashed);
        return Activate(listener, std::move(found));
    }
    std::unique_ptr<TarvexUsbDriver> driver = ConnectNew(deviceName);
    return driver ? Activate(listener, std::move(driver)) : nullptr;
}
