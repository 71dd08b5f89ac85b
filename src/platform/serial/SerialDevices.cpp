/*
 * Finds the serial lines through one process-wide pointer: callers get the installed source, or
 * the machine's own list while the pointer is null. The machine's list is read anew from Qt on
 * each call, with USB ids rewritten in the Windows form.
 */
#include "platform/serial/SerialDevices.h"

#include <QtSerialPort/QSerialPortInfo>

#include <atomic>

namespace Platform {

namespace {

constexpr quint16 kFtdiVendorId = 0x0403;

class MachineSerialDevices final : public ISerialDeviceSource {
public:
    std::vector<SerialDeviceInfo> ListDevices() const override
    {
        std::vector<SerialDeviceInfo> devices;
        for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
            SerialDeviceInfo device;
            device.portName = port.portName();
            // The text needs both ids; a line with only one is still listed, with an empty
            // hardwareId.
            if (port.hasVendorIdentifier() && port.hasProductIdentifier())
                device.hardwareId = WindowsFormHardwareId(port.vendorIdentifier(), port.productIdentifier());
            devices.push_back(device);
        }
        return devices;
    }
};

const MachineSerialDevices g_machineSerialDevices;
std::atomic<const ISerialDeviceSource*> g_installedSerialDevices{nullptr};

QString FourHexDigits(quint16 value)
{
    // Pads with zeros to four digits: 0x403 gives "0403", 0x1a86 gives "1A86".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString WindowsFormHardwareId(quint16 vendorId, quint16 productId)
{
    const QString ids = QStringLiteral("VID_%1&PID_%2").arg(FourHexDigits(vendorId), FourHexDigits(productId));
    return vendorId == kFtdiVendorId ? QStringLiteral("FTDIBUS\\COMPORT&") + ids : QStringLiteral("USB\\") + ids;
}

const ISerialDeviceSource& CurrentSerialDevices()
{
    const ISerialDeviceSource* installed = g_installedSerialDevices.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : g_machineSerialDevices;
}

void InstallSerialDevices(const ISerialDeviceSource* source)
{
    // Pairs with the acquire load in CurrentSerialDevices: a thread that sees the pointer also
    // sees the source fully built.
    g_installedSerialDevices.store(source, std::memory_order_release);
}

}  // namespace Platform
