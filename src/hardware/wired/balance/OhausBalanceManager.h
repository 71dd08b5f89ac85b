#pragma once

#include <QtCore/QString>

#include <memory>
#include <vector>

#include "hardware/wired/serial/ISerialPortManager.h"

class SerialPort;

// The serial ports of balance cables (FTDI 6001 and 6015, CH340): new ones
// are created and announced, vanished ones announced and deleted at every
// scan. A port its driver closed has lost its name and is replaced by a
// fresh one.
class OhausBalanceManager final : public ISerialPortManager {
public:
    OhausBalanceManager();
    ~OhausBalanceManager() override;

    bool ScanPorts(ISerialPortEventHandler& listener) override;
    bool RemovePorts(ISerialPortEventHandler& listener, ISerialPort* port) override;

    static bool IsBalanceCable(const QString& hardwareId);

private:
    void AddNewPorts(ISerialPortEventHandler& listener);
    void RemoveVanishedPorts(ISerialPortEventHandler& listener);
    // Takes the port at index out, after telling the listener.
    void RemoveAt(ISerialPortEventHandler& listener, std::size_t index);

    std::vector<std::unique_ptr<SerialPort>> m_ports;
};
