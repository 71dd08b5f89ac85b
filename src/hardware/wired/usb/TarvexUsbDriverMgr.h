#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "hardware/wired/usb/UsbDriverMgr.h"

class TarvexUsbDriver;

// The wireless link adapters, each a TarvexUsbDriver over a classic
// Bluetooth link named by the adapter's device name. Drivers are active or
// stashed: a stashed driver stays connected until FindStashedDriver asks
// for its name or the next scan brings it back. A name neither list knows
// is connected anew by FindStashedDriver. The process has one of these; the
// hardware manager asks it by name whether an adapter is connected.
class TarvexUsbDriverMgr final : public UsbDriverMgr {
public:
    TarvexUsbDriverMgr();
    // Deletes the drivers of both lists.
    ~TarvexUsbDriverMgr() override;
    TarvexUsbDriverMgr(const TarvexUsbDriverMgr&) = delete;
    TarvexUsbDriverMgr& operator=(const TarvexUsbDriverMgr&) = delete;

    // Removes the active drivers whose port closed, brings back the stash
    // and connects the pending names.
    void ScanForDevices(UsbDriverEventHandler& listener) override;
    void ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver) override;
    // Forgets the pending names, then takes the driver (every one for null)
    // off the active list into the stash.
    void StashDriver(UsbDriverEventHandler& listener, UsbDriver* driver) override;
    // Every active driver: an adapter does not tell products apart.
    void GetDrivers(std::vector<UsbDriver*>& drivers, int productId) const override;
    UsbDriver* FindStashedDriver(UsbDriverEventHandler* listener, QString deviceName) override;

    // An active driver has that device name.
    bool IsConnected(const QString& deviceName) const;
    // Names the next scan connects.
    void AddPendingName(const QString& deviceName) { m_pendingNames.append(deviceName); }

    // Whether the process's manager has an adapter of that name connected;
    // the manager installs the lookup while it lives.
    using NameLookup = std::function<bool(const QString& deviceName)>;
    static NameLookup& InstalledNameLookup()
    {
        static NameLookup lookup;
        return lookup;
    }
    static bool KnowsDevice(const QString& deviceName)
    {
        const NameLookup& lookup = InstalledNameLookup();
        return lookup && lookup(deviceName);
    }

private:
    using Drivers = std::vector<std::unique_ptr<TarvexUsbDriver>>;

    // The given active driver (every one for null), in list order, each
    // reported removed as it is taken.
    Drivers TakeOutActive(UsbDriverEventHandler& listener, UsbDriver* driver);
    TarvexUsbDriver* Activate(UsbDriverEventHandler* listener, std::unique_ptr<TarvexUsbDriver> driver);
    // A new driver connected to the name, null when it does not connect.
    static std::unique_ptr<TarvexUsbDriver> ConnectNew(const QString& deviceName);

    QStringList m_pendingNames;
    Drivers m_active;
    Drivers m_stash;
};
