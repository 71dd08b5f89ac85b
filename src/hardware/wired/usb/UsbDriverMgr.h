#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <vector>

class UsbDriver;
namespace Platform {
class KernelDeviceFiles;
class UsbBus;
}  // namespace Platform

// Told of USB devices as a driver manager finds them come and go, on the
// thread that called the manager. Removal comes before the driver is
// stashed or deleted; after it nobody may use the driver.
class UsbDriverEventHandler {
public:
    virtual void OnUsbDeviceArrived(UsbDriver* driver) = 0;
    virtual void OnUsbDeviceRemoved(UsbDriver* driver) = 0;

protected:
    ~UsbDriverEventHandler() = default;
};

// One family of USB drivers (WinUSB-style cable, the maker's kernel driver,
// wireless link, BLE tunnel): finds its devices, owns their drivers and
// reports arrivals and removals. The managers have no locks: the hardware
// manager serialises its calls.
class UsbDriverMgr {
public:
    virtual ~UsbDriverMgr() = default;

    // Compares what the family sees with the drivers it holds: gone ones
    // are reported and deleted, new ones made and reported.
    virtual void ScanForDevices(UsbDriverEventHandler& listener) = 0;
    // Tells the listener of each released driver (all for null) and
    // deletes it.
    virtual void ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver) = 0;
    // Takes the driver (all for null) out of the active set after telling
    // the listener. The cable families keep no stash, so for them this is a
    // release; the wireless links keep the driver connected for
    // FindStashedDriver or the next scan.
    virtual void StashDriver(UsbDriverEventHandler& listener, UsbDriver* driver) { ReleaseDevices(listener, driver); }
    // Appends the drivers of the manager's devices of this product (all for
    // -1).
    virtual void GetDrivers(std::vector<UsbDriver*>& drivers, int productId) const
    {
        (void)drivers;
        (void)productId;
    }
    // The driver whose GetDeviceName is the text, reported as arrived to the
    // listener (none when null); null when the family has none.
    virtual UsbDriver* FindStashedDriver(UsbDriverEventHandler* listener, QString deviceName)
    {
        (void)listener;
        (void)deviceName;
        return nullptr;
    }

    // The process-wide managers, in scanning order; not owned. Empty until
    // the driver layer installs its managers.
    static std::vector<UsbDriverMgr*>& Managers()
    {
        static std::vector<UsbDriverMgr*> managers;
        return managers;
    }
};

// What the cable families run over: the machine's USB bus (libusb) or a
// simulated one, the kernel driver's device objects, and the link
// controller's image (empty when missing). Installed before the hardware
// manager is made; neither is owned.
struct UsbCablePlatform {
    Platform::UsbBus* bus = nullptr;
    Platform::KernelDeviceFiles* kernelFiles = nullptr;
    std::function<QByteArray()> linkImage;
};

// The operations the hardware manager runs over every installed manager at
// once, in list order.
struct UsbDriverMgrList {
    static UsbCablePlatform& InstalledCablePlatform();
    // Fills an empty list once (a second call changes nothing): unless
    // wireless only, the WinUSB-style cable manager and the kernel driver's,
    // over the installed platform (none without a bus); then the wireless
    // links' managers. The list owns what it makes.
    static void CreateManagers(bool wirelessOnly);
    // Deletes the managers CreateManagers made (and their drivers), taking
    // them off the list; for the program's end and tests.
    static void DeleteManagers();
    static void ScanForDevices(UsbDriverEventHandler& listener);
    static void StashDriver(UsbDriverEventHandler& listener, UsbDriver* driver);
    static void ReleaseDriver(UsbDriverEventHandler& listener, UsbDriver* driver);
    // Empties the list first, so a second call does not repeat entries.
    static void GetDrivers(std::vector<UsbDriver*>& drivers, int productId);
    // The first manager's answer; the later ones are not asked.
    static UsbDriver* FindStashedDriver(UsbDriverEventHandler* listener, const QString& deviceName);
};
