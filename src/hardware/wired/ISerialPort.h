#pragma once

#include <QtCore/QString>

// One serial line of the computer, or of a USB-serial bridge device. Only
// what the hardware manager reads is declared so far; reading and writing
// come with the serial layer.
class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    // The device identifier the system gives the port, such as
    // "FTDIBUS\COMPORT&VID_0403&PID_6001".
    virtual QString GetDeviceIdentifier() const = 0;
};
