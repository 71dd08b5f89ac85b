#pragma once

#include <QtCore/QtGlobal>

#include <array>
#include <functional>
#include <memory>

class IBLEDevice;
class UsbDriver;

// What a wireless device's driver tells its event handler; the manager's
// sensor-id acquirer listens while it identifies a device.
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

// The link to one wireless sensor over Bluetooth LE, or over its USB cable.
// The sensor model uses the probe's non-volatile records and the optical
// dissolved-oxygen cap coefficients, the hardware manager what identifies a
// device and its accessory; until the Bluetooth layer drives a device every
// command answers that the probe did not take it.
class QuarvoBLEDriver {
public:
    // Nine coefficients, then the check value.
    using OdoCapCoefficients = std::array<double, 10>;

    virtual ~QuarvoBLEDriver() = default;

    // How the manager makes a temporary driver over a USB device it must
    // identify, and over a device a scanner found; the Bluetooth layer
    // installs them. Without one the device is taken as it is.
    using UsbMaker = std::function<std::unique_ptr<QuarvoBLEDriver>(UsbDriver& device)>;
    static UsbMaker& InstalledUsbMaker()
    {
        static UsbMaker maker;
        return maker;
    }
    using DeviceMaker = std::function<std::unique_ptr<QuarvoBLEDriver>(IBLEDevice& device)>;
    static DeviceMaker& InstalledDeviceMaker()
    {
        static DeviceMaker maker;
        return maker;
    }

    // Reads at most maxBytes (1 to 16) of the record into buffer; count gets
    // the number of bytes the probe returned.
    virtual bool ReadNvr(int /*recordTag*/, quint8* /*buffer*/, int /*maxBytes*/, int* /*count*/) { return false; }
    // Writes length (1 to 16) bytes as the record.
    virtual bool WriteNvr(int /*recordTag*/, const quint8* /*bytes*/, int /*length*/) { return false; }
    virtual bool WriteOdoCapCoefficients(const OdoCapCoefficients& /*values*/) { return false; }

    // The device's connection information: whether it is connected over
    // its radio link already.
    virtual bool ReadConnectionInfo(bool& bleConnected)
    {
        bleConnected = false;
        return false;
    }
    // A vendor query of answerLength bytes.
    virtual bool Query(int /*request*/, quint8* /*answer*/, int /*answerLength*/) { return false; }
    // The interface type the device reports; 0 when it does not answer.
    virtual int GetDeviceTypeId() { return 0; }
    // The one handler of the driver's events; null for none.
    virtual void SetEventHandler(IQuarvoBLEDriverEvents* /*handler*/) {}
    // Asks for the channels' sensor ids, waiting up to timeoutMs; the ids
    // arrive through the event handler.
    virtual bool RequestSensorIds(int /*timeoutMs*/) { return false; }
    virtual BLELogStatus GetLogStatus() { return {}; }
    // Sends the four bytes to the accessory and waits up to 1000 ms for the
    // answer, which replaces them; false when the device refused it.
    virtual bool SendAccessoryCommand(quint8* /*buffer*/, int /*length*/) { return false; }
};
