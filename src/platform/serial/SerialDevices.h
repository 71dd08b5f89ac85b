#pragma once

#include <QtCore/QString>

#include <vector>

namespace Platform {

// One serial line the machine offers: the name it is opened by ("ttyUSB0",
// or a full device path) and its first hardware id in the form Windows
// writes it ("FTDIBUS\COMPORT&VID_0403&PID_6001", "USB\VID_1A86&PID_7523";
// empty for a line without USB ids), so matches on those ids hold here too.
struct SerialDeviceInfo {
    QString portName;
    QString hardwareId;
};

// The serial lines present at this moment.
class ISerialDeviceSource {
public:
    virtual ~ISerialDeviceSource() = default;
    virtual std::vector<SerialDeviceInfo> ListDevices() const = 0;
};

// The hardware id Windows gives a USB serial line of that vendor and
// product: FTDI's own bus driver for vendor 0x0403, the plain USB form for
// every other, upper-case hex.
QString WindowsFormHardwareId(quint16 vendorId, quint16 productId);

// The source the process reads: the machine's own (QSerialPortInfo) unless
// a test installed another.
const ISerialDeviceSource& CurrentSerialDevices();

// Installs a source (null restores the machine's). It must outlive its
// installation.
void InstallSerialDevices(const ISerialDeviceSource* source);

}  // namespace Platform
