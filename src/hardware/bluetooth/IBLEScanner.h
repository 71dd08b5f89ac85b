#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <vector>

class IBLEDevice;

// One device a BLE scanner sees advertising.
struct BLEAdvertisement {
    QString name;
    int type = 0;
    int subtype = 0;
    int signalStrength = 0;
    qint64 distance = 0;
    // A connection was made and not dropped.
    bool connected = false;
    bool driverAttached = false;
    bool hasLoggedData = false;
};

// A Bluetooth LE scanner: the computer's own radio or the USB dongle.
class IBLEScanner {
public:
    virtual ~IBLEScanner() = default;

    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void ReleaseDevices() = 0;
    // Idle suspension pauses scanning; resume takes it up again.
    virtual void Sleep() = 0;
    virtual void Resume() = 0;
    virtual int GetScanResult() const = 0;
    // Appends the devices seen, in the order they were found.
    virtual void GetDevices(std::vector<BLEAdvertisement>& devices) const { (void)devices; }
    // The device of that name, marked in use; null when none was seen.
    virtual IBLEDevice* FindDevice(const QString& name)
    {
        (void)name;
        return nullptr;
    }
    // The dongle scanner holds the dongle's serial port once it found it.
    virtual bool HasOpenPort() const { return false; }
};

// The two process-wide scanners; null until the Bluetooth layer installs
// them.
struct BLEScanners {
    static IBLEScanner*& Windows()
    {
        static IBLEScanner* scanner = nullptr;
        return scanner;
    }
    static IBLEScanner*& Dongle()
    {
        static IBLEScanner* scanner = nullptr;
        return scanner;
    }
};
