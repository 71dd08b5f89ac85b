#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <array>

class QuarvoBLEDriver;
class UsbDriver;
class UsbDriverEventHandler;

// A four-part firmware version; compared part by part, the first unequal
// part deciding.
using FirmwareVersion = std::array<int, 4>;

// One firmware component of a device: what is installed and what the
// firmware table offers.
struct FirmwareComponent {
    QString name;
    FirmwareVersion installed{};
    FirmwareVersion available{};
};

// A device's components with the value the firmware side keeps beside them.
struct FirmwareComponentList {
    QVector<FirmwareComponent> components;
    int companionValue = 0;
};

// The firmware side's record of one connected device, as interfaces read it.
class IFirmwareDevice {
public:
    virtual ~IFirmwareDevice() = default;
    // One line per component.
    virtual bool GetVersionText(QString& text) = 0;
    virtual const FirmwareComponentList& GetComponents() const = 0;
    // 0 idle; an interface sets 3 to ask for a check.
    virtual int GetUpdateState() const = 0;
    virtual void SetUpdateState(int state) = 0;
};

// What the hardware library asks of the firmware manager, which lives in a
// library above it and installs itself here at start-up. Without an
// installed manager no interface has a firmware device.
class IFirmwareQueries {
public:
    virtual ~IFirmwareQueries() = default;
    // The device registered for that connection, or null.
    virtual IFirmwareDevice* FindDeviceByDriver(const UsbDriver* driver) const = 0;
    virtual IFirmwareDevice* FindDeviceByInterface(const QuarvoBLEDriver* driver) const = 0;
    // The hardware manager's connection poll: devices in a firmware update
    // are polled with the manager's USB listener.
    virtual void PollDevices(UsbDriverEventHandler& listener) = 0;
    // A device the firmware side is working on (an update re-connects it);
    // the hardware manager leaves it alone.
    virtual bool HoldsDevice(const UsbDriver* driver) const
    {
        (void)driver;
        return false;
    }
    // A newly attached device to check for a newer firmware, and one that
    // left.
    virtual void AddDevice(UsbDriver* driver) { (void)driver; }
    virtual void RemoveDevice(UsbDriver* driver) { (void)driver; }

    static IFirmwareQueries* Installed() { return s_installed; }
    static void Install(IFirmwareQueries* queries) { s_installed = queries; }

private:
    static inline IFirmwareQueries* s_installed = nullptr;
};
