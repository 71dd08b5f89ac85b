#pragma once

#include "updates/IFirmwareDeviceProbe.h"

// Asks wired devices over their USB drivers: each question makes the wired
// link's driver on the device's USB driver for its duration. The manager is
// given one so that wired devices register; the BLE side of a wireless
// sensor is not asked here, so a device with a BLE driver alone cannot be
// read.
class WiredDeviceProbe final : public IFirmwareDeviceProbe {
public:
    quint32 ReadDeviceUniqueId(UsbDriver* usb) override;
    bool DetectBootMode(QuarvoFirmwareDevice& device) override;
    bool ReadFirmwareInfo(QuarvoFirmwareDevice& device) override;
    bool WriteUniqueId(QuarvoFirmwareDevice& device) override;
};
