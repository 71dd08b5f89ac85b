#pragma once

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

class IBLEDevice;
class UsbDriver;

// What a wireless device's driver tells its listeners; the manager's sensor
// id acquirer listens while it identifies a device.
class IQuarvoBLEDriverEvents {
public:
    virtual void OnSensorChannelId(int index, int sensorId) = 0;

protected:
    ~IQuarvoBLEDriverEvents() = default;
};

// The device's data logging, as its driver reads it.
struct BLELogStatus {
    bool loggingActive = false;
    bool hasStoredData = false;
};

// The driver of one wireless sensor, over its own radio link or over the USB
// cable. Only what the hardware manager asks is declared so far; the
// Bluetooth layer completes it. The base is a device that answers nothing.
class QuarvoBLEDriver {
public:
    virtual ~QuarvoBLEDriver() = default;

    // How the manager makes a temporary driver over a USB device it must
    // identify; the Bluetooth layer installs it. Without one a wireless
    // sensor on a cable is taken as it is.
    using UsbMaker = std::function<std::unique_ptr<QuarvoBLEDriver>(UsbDriver& device)>;
    static UsbMaker& InstalledUsbMaker()
    {
        static UsbMaker maker;
        return maker;
    }
    // The same over a device found by a scanner.
    using DeviceMaker = std::function<std::unique_ptr<QuarvoBLEDriver>(IBLEDevice& device)>;
    static DeviceMaker& InstalledDeviceMaker()
    {
        static DeviceMaker maker;
        return maker;
    }

    // Sends the four bytes to the accessory and waits up to 1000 ms for the
    // answer, which replaces them; false when the device refused it.
    virtual bool SendAccessoryCommand(quint8* buffer, int length)
    {
        (void)buffer;
        (void)length;
        return false;
    }

    // The device's connection information: whether it is connected over
    // its radio link already.
    virtual bool ReadConnectionInfo(bool& bleConnected)
    {
        bleConnected = false;
        return false;
    }
    // A vendor query of answerLength bytes.
    virtual bool Query(int request, quint8* answer, int answerLength)
    {
        (void)request;
        (void)answer;
        (void)answerLength;
        return false;
    }
    // A non-volatile record of the device: at most maxBytes (1 to 16) of it
    // into buffer, the count read into count.
    virtual bool ReadNvr(int tag, quint8* buffer, int maxBytes, int* count)
    {
        (void)tag;
        (void)buffer;
        (void)maxBytes;
        if (count)
            *count = 0;
        return false;
    }
    // The interface type the device reports; 0 when it does not answer.
    virtual int GetDeviceTypeId() { return 0; }
    // The one listener to the driver's events; null for none.
    virtual void SetEventHandler(IQuarvoBLEDriverEvents* handler) { (void)handler; }
    // Asks for the channels' sensor ids, waiting up to timeoutMs; the ids
    // arrive through the event handler.
    virtual bool RequestSensorIds(int timeoutMs)
    {
        (void)timeoutMs;
        return false;
    }
    virtual BLELogStatus GetLogStatus() { return {}; }
};
