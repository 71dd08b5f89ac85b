#pragma once

#include <QtCore/QString>

// One connection to a USB device, whatever carries it. Only the identity
// queries the interface base needs are declared so far; the transfers come
// with the USB driver layer. The base is the null driver: every query
// answers its empty value.
class UsbDriver {
public:
    virtual ~UsbDriver() = default;
    virtual int GetVendorId() const { return 0; }
    virtual int GetProductId() const { return 0; }
    // The text by which the device is found again ("USB:" and a hexadecimal
    // identity on a direct cable).
    virtual QString GetDeviceName() const { return {}; }
    // 0 none, 1 a USB cable, 2 a wireless link.
    virtual int GetConnectionType() const { return 0; }
    // The bus's 11-bit frame counter; -1 for a driver that cannot read it.
    virtual int GetCurrentFrameNumber() const { return -1; }
};

// USB requests carried over a Bluetooth LE connection.
class BleUsbDriver : public UsbDriver {
public:
    int GetConnectionType() const override { return 2; }
};
