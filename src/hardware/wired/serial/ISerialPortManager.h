#pragma once

class ISerialPort;
class ISerialPortEventHandler;

// Finds the serial ports of one kind of device, owns them and tells the
// listener as they come and go.
class ISerialPortManager {
public:
    virtual ~ISerialPortManager() = default;
    virtual bool ScanPorts(ISerialPortEventHandler& listener) = 0;
    // A null port removes every port of the manager.
    virtual bool RemovePorts(ISerialPortEventHandler& listener, ISerialPort* port) = 0;
};
