#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

class IBLEDevice;

// One device a BLE scanner lists for the hardware manager.
struct BLEDeviceSummary {
    QString name;
    QString spareText1;
    QString spareText2;
    int typeId = 0;
    int subKind = 0;
    int averageRssi = 0;
    double distance = 0;
    bool connected = false;
    // A driver listens to the device.
    bool inUse = false;
    // The device holds logged data.
    bool logFlag = false;
    QVector<quint32> serviceIds;
    QVector<quint32> characteristicIds;
};

// A Bluetooth LE scanner: the computer's own stack or the USB dongle. It
// owns the devices it found and lends them to drivers by name.
class IBLEScanner {
public:
    virtual ~IBLEScanner() = default;

    virtual bool StartScan() = 0;
    virtual bool StopScan() = 0;
    virtual bool IsScanning() = 0;
    virtual bool Advertise(const QString& text) = 0;
    // Appends the devices seen, then sorts the whole vector by name (stable,
    // so a second scanner's entries join the first's in order).
    virtual void GetDeviceList(QVector<BLEDeviceSummary>& devices) = 0;
    // The first device of exactly that name, marked claimed; null when none.
    virtual IBLEDevice* FindDevice(const QString& name) = 0;
    // Detaches the drivers of the connected devices.
    virtual void DetachConnectedDevices() = 0;
    // Idle suspension pauses scanning; Resume takes it up again.
    virtual void Sleep() = 0;
    virtual void Resume() = 0;
    // Deletes the device (null: every device).
    virtual void RemoveDevice(IBLEDevice* device) { (void)device; }
    // Deletes the devices no driver holds, when the hardware is set up
    // afresh; a claimed device stays with the driver that borrowed it,
    // which would otherwise go on using a deleted device.
    virtual void ReleaseDevices() {}
    virtual bool IsAvailable() { return true; }
    // The dongle scanner holds the dongle's serial port once it found it.
    virtual bool HasOpenPort() const { return false; }
};

// The two scanners the hardware manager talks to: the process-wide
// WinBLEScanner and BLEDScanner, unless a test put stand-ins in their place.
struct BLEScanners {
    static IBLEScanner* Windows();
    static IBLEScanner* Dongle();
    // A non-null scanner here is answered instead of the process-wide one.
    static IBLEScanner*& WindowsStandIn();
    static IBLEScanner*& DongleStandIn();
};
