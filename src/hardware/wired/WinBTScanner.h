#pragma once

#include <QtCore/QString>

#include <memory>
#include <vector>

#include "hardware/wired/ISerialPort.h"

// A paired classic Bluetooth device.
struct ClassicBluetoothDevice {
    QString name;
    int reserved = 0;
    bool authenticated = false;
    bool connected = false;
};

// The classic Bluetooth scanner of the computer; the wired layer installs
// the process-wide one. Without it no classic device is listed.
class WinBTScanner {
public:
    virtual ~WinBTScanner() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void GetDevices(std::vector<ClassicBluetoothDevice>& devices) const = 0;
    // A new, closed serial link to one of the listed devices; the caller
    // owns it. Null when the scanner makes none.
    virtual std::unique_ptr<ISerialPort> CreateSerialPort() const { return nullptr; }

    static WinBTScanner*& Instance()
    {
        static WinBTScanner* scanner = nullptr;
        return scanner;
    }
};
