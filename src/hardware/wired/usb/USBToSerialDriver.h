#pragma once

#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/usb/UsbDriver.h"

// The serial line of a USB-serial bridge device, made by the hardware
// manager when the bridge arrives and deleted when it leaves. The line's
// transfers come with the serial layer; the manager needs only the device
// it runs over.
class USBToSerialDriver final : public ISerialPort {
public:
    explicit USBToSerialDriver(UsbDriver& device) : m_device(device) {}
    QString GetDeviceIdentifier() const override { return m_device.GetDeviceName(); }
    UsbDriver& GetUsbDevice() const { return m_device; }

private:
    UsbDriver& m_device;
};
