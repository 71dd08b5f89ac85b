#pragma once

#include <QtCore/QtGlobal>

class QuarvoFirmwareDevice;
class UsbDriver;

// What a firmware device learns by asking the device itself over its
// drivers: its unique ID, whether it runs a boot loader, its components.
// The wired-link programmer's detection implements it and the manager is
// given it; without one no device can be asked, so none registers.
class IFirmwareDeviceProbe {
public:
    virtual ~IFirmwareDeviceProbe() = default;
    // 0 when the device has none or cannot be asked.
    virtual quint32 ReadDeviceUniqueId(UsbDriver* usb) = 0;
    // Sets the device's boot-mode flags; false when it cannot be asked.
    virtual bool DetectBootMode(QuarvoFirmwareDevice& device) = 0;
    // Rebuilds the device's component list (without the table's columns);
    // false when the device cannot be asked.
    virtual bool ReadFirmwareInfo(QuarvoFirmwareDevice& device) = 0;
    // Gives the device a new unique ID (kept in its record) and writes it
    // into the device, so the device is recognised on its return from a
    // boot loader; answers whether the write succeeded.
    virtual bool WriteUniqueId(QuarvoFirmwareDevice& device) = 0;
};
