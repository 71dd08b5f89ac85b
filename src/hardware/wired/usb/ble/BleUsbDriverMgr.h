#pragma once

#include <QtCore/QString>

#include <vector>

#include "hardware/wired/usb/UsbDriverMgr.h"

class BleUsbDriver;

// The manager of the BLE-tunnelled USB drivers. Drivers do not come from
// scanning: FindStashedDriver connects a radio device by name (or brings a
// stashed driver back); a scan deletes the drivers whose radio device is no
// longer connected and returns the stash to the active list. Stashed
// drivers stay connected and owned by the manager.
class BleUsbDriverMgr final : public UsbDriverMgr {
public:
    BleUsbDriverMgr() = default;
    ~BleUsbDriverMgr() override;
    BleUsbDriverMgr(const BleUsbDriverMgr&) = delete;
    BleUsbDriverMgr& operator=(const BleUsbDriverMgr&) = delete;

    void ScanForDevices(UsbDriverEventHandler& listener) override;
    // Every active driver, whatever the product id.
    void GetDrivers(std::vector<UsbDriver*>& drivers, int productId) const override;
    void StashDriver(UsbDriverEventHandler& listener, UsbDriver* driver) override;
    void ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver) override;
    UsbDriver* FindStashedDriver(UsbDriverEventHandler* listener, QString deviceName) override;

private:
    // Takes the given active driver (all for null) out after telling the
    // listener; stashed or deleted.
    void TakeOut(UsbDriverEventHandler* listener, UsbDriver* driver, bool keep);

    std::vector<BleUsbDriver*> m_active;
    std::vector<BleUsbDriver*> m_stash;
};
