#pragma once

#include <vector>

#include "hardware/wired/usb/UsbDriverMgr.h"

namespace WiredTestSupport {

// Keeps the drivers a manager reports, in order.
class RecordingUsbListener final : public UsbDriverEventHandler {
public:
    void OnUsbDeviceArrived(UsbDriver* driver) override { arrived.push_back(driver); }
    void OnUsbDeviceRemoved(UsbDriver* driver) override { removed.push_back(driver); }
    std::vector<UsbDriver*> arrived;
    std::vector<UsbDriver*> removed;
};

}  // namespace WiredTestSupport
