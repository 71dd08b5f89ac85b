#pragma once

#include <QtCore/QString>

// What component detection asks a wireless device over its BLE driver: the
// firmware version of its BLE chip (major, minor and the text after them),
// the chip's generation and the device type its name gives. The BLE driver
// answers it for a connected device; tests script it.
class IBleDeviceQueries {
public:
    virtual ~IBleDeviceQueries() = default;
    // Leaves the arguments as they were when it fails.
    virtual bool GetFirmwareVersion(int& major, int& minor, QString& text) = 0;
    // 1 when the device does not say.
    virtual int GetChipGeneration() = 0;
    // 0 without a device.
    virtual int GetDeviceTypeId() = 0;
};
