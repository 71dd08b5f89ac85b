#pragma once

#include <functional>
#include <memory>

class ISerialPort;

// Told of serial ports as a scan finds them come and go.
class ISerialPortEventHandler {
public:
    virtual void OnSerialPortArrived(ISerialPort* port) = 0;
    virtual void OnSerialPortRemoved(ISerialPort* port) = 0;

protected:
    ~ISerialPortEventHandler() = default;
};

// The serial-port managers of the computer as one list; the hardware manager
// owns one and lets it scan in every connection poll.
class ISerialportManagerList {
public:
    virtual ~ISerialportManagerList() = default;

    virtual void Scan(ISerialPortEventHandler& listener) = 0;
    virtual void ReleaseAll(ISerialPortEventHandler& listener) = 0;

    using Maker = std::function<std::unique_ptr<ISerialportManagerList>()>;
    // How a new hardware manager makes its list; the serial layer installs
    // it. Without one the manager has no serial ports to scan.
    static Maker& InstalledMaker()
    {
        static Maker maker;
        return maker;
    }
};
