#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <array>

// What component detection asks a wired device over its link: the device
// information (major, minor and a text whose first character is the mode),
// the hardware generation, the programmable-logic version, the handheld
// logger's three version words, whether a logger file opens, and the chip
// id of the BLE chip behind a wireless sensor's USB bridge. The wired-link
// driver answers it for a connected device; tests script it.
class IWiredDeviceQueries {
public:
    struct DeviceInfo {
        int major = 0;
        int minor = 0;
        // As far as it arrived.
        QString text;
    };

    virtual ~IWiredDeviceQueries() = default;
    // `value` 0 asks the device itself, 1 its BLE bridge.
    virtual bool GetDeviceInfo(int value, DeviceInfo& info) = 0;
    virtual int GetHardwareGeneration() = 0;
    virtual int GetCpldVersion(int value) = 0;
    virtual bool GetQvxVersions(std::array<quint32, 3>& words) = 0;
    // Opens the logger's file and closes it again at once.
    virtual bool OpenFile(const QString& path) = 0;
    // Asked of the BLE chip's ROM boot loader, which resets the chip
    // afterwards; 0 when the chip does not answer.
    virtual quint32 GetBleChipId() = 0;
};
