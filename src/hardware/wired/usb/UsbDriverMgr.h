#pragma once

#include <vector>

class UsbDriver;

// Told of USB devices as a driver manager's scan finds them come and go.
class UsbDriverEventHandler {
public:
    virtual void OnUsbDeviceArrived(UsbDriver* driver) = 0;
    virtual void OnUsbDeviceRemoved(UsbDriver* driver) = 0;

protected:
    ~UsbDriverEventHandler() = default;
};

// One family of USB drivers (direct, vendor, wireless link, BLE dongle). The
// driver layer installs the process-wide managers once; the hardware
// manager's connection poll lets each scan with itself as listener.
class UsbDriverMgr {
public:
    virtual ~UsbDriverMgr() = default;

    virtual void ScanForDevices(UsbDriverEventHandler& listener) = 0;
    // Tells the listener of each released driver (all for null) and
    // deletes it.
    virtual void ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver) = 0;
    // Appends the drivers of the manager's devices of this product (all for
    // -1).
    virtual void GetDrivers(std::vector<UsbDriver*>& drivers, int productId) const
    {
        (void)drivers;
        (void)productId;
    }

    // The process-wide managers, in scanning order; not owned. Empty until
    // the driver layer installs its managers.
    static std::vector<UsbDriverMgr*>& Managers()
    {
        static std::vector<UsbDriverMgr*> managers;
        return managers;
    }
};
