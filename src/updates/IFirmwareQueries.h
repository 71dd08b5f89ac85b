#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <array>

class QuarvoBLEDriver;
class UsbDriver;
class UsbDriverEventHandler;

// A four-part firmware version: major, minor and two further parts; compared
// part by part, the first unequal part deciding.
using FirmwareVersion = std::array<int, 4>;

// One firmware image of a device: what the device runs and what the
// firmware table offers for it.
struct FirmwareComponent {
    // From the firmware table.
    QString label;
    QString file;
    // As the device reported it; may be empty.
    QString buildDate;
    // Firmware type id of the firmware table.
    int type = 0;
    FirmwareVersion current{};
    // The installed versions for which the update is optional: a low end of
    // 0.0 means none, a high end of 0.0 an open end.
    FirmwareVersion optionalLow{};
    FirmwareVersion optionalHigh{};
    FirmwareVersion latest{};
    // Read while the device ran its boot loader.
    bool bootMode = false;
    // Read over BLE without a USB driver.
    bool bleOnly = false;
    // Hardware generation, or the BLE chip's for a BLE module.
    int generation = 0;

    // The device runs an older version than the shipped image.
    bool IsOutdated() const { return current < latest; }
    // The installed version lies in the optional range.
    bool IsOptionalUpdate() const
    {
        const auto isZero = [](const FirmwareVersion& v) { return v[0] == 0 && v[1] == 0; };
        if (isZero(optionalLow) || current < optionalLow)
            return false;
        return isZero(optionalHigh) || !(optionalHigh < current);
    }
};

// A device's components with the value it keeps beside them: whether it is
// reached through a wireless bridge (1) or not (0).
struct FirmwareComponentList {
    QVector<FirmwareComponent> components;
    int companionValue = 0;
};

// The firmware side's record of one connected device, as interfaces read it
// on the data-engine thread while an update may run on another.
class IFirmwareDevice {
public:
    virtual ~IFirmwareDevice() = default;
    // One line per component.
    virtual bool GetVersionText(QString& text) = 0;
    // A copy, taken under the device's lock.
    virtual FirmwareComponentList GetComponents() const = 0;
    // 0 idle; an interface sets 3 to ask for a check.
    virtual int GetUpdateState() const = 0;
    virtual void SetUpdateState(int state) = 0;
};

// What the hardware library asks of the firmware manager, which lives in a
// library above it and installs itself here when it is made. Without an
// installed manager no interface has a firmware device.
class IFirmwareQueries {
public:
    virtual ~IFirmwareQueries() = default;
    // The device registered for that connection, or null. Valid until the
    // caller returns to the data-engine thread's loop.
    virtual IFirmwareDevice* FindDeviceByDriver(const UsbDriver* driver) const = 0;
    virtual IFirmwareDevice* FindDeviceByBleDriver(const QuarvoBLEDriver* driver) const = 0;
    // The hardware manager's connection poll: hands at most one update step
    // to the firmware side's own thread; a device the step asked to be
    // announced again reaches the listener here.
    virtual void PollDevices(UsbDriverEventHandler& listener) = 0;
    // A device the firmware side is working on (an update re-connects it);
    // the hardware manager builds no ordinary interface for it.
    virtual bool HoldsDevice(const UsbDriver* driver) const
    {
        (void)driver;
        return false;
    }
    // A newly attached device to check for a newer firmware, and one that
    // left.
    virtual bool AddDevice(UsbDriver* usb, QuarvoBLEDriver* ble = nullptr)
    {
        (void)usb;
        (void)ble;
        return false;
    }
    virtual void RemoveDevice(UsbDriver* usb, QuarvoBLEDriver* ble = nullptr)
    {
        (void)usb;
        (void)ble;
    }
    // The version text of the device on those drivers, read from the device
    // now by a firmware device made for the question (not registered); empty
    // when the device cannot be asked.
    virtual QString ReadVersionText(UsbDriver* usb, QuarvoBLEDriver* ble)
    {
        (void)usb;
        (void)ble;
        return {};
    }
    // The device known for the cable is now reached through that wireless
    // driver as well (null: through none, as its interface deletes the
    // driver); false when no device is known for the cable.
    virtual bool LinkBleDriver(const UsbDriver* usb, QuarvoBLEDriver* ble)
    {
        (void)usb;
        (void)ble;
        return false;
    }

    static IFirmwareQueries* Installed() { return s_installed; }
    static void Install(IFirmwareQueries* queries) { s_installed = queries; }

private:
    static inline IFirmwareQueries* s_installed = nullptr;
};
