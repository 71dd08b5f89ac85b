#pragma once

#include <QtCore/QString>

// What a serial line tells the one who listens to it, on the line's receive
// thread.
class ISerialPortEvents {
public:
    // The bytes of one read; copy what you keep.
    virtual void OnDataReceived(const char* data, int length) = 0;
    // The receive thread gave up; code 1 is a read failure.
    virtual void OnError(int code) = 0;

protected:
    ~ISerialPortEvents() = default;
};

// One byte stream to a device: a serial line of the computer, a classic
// Bluetooth link or the maker's USB-serial bridge. What a line does not do
// answers false or empty.
class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    // The device identifier the system gives the port, such as
    // "FTDIBUS\COMPORT&VID_0403&PID_6001"; empty when it has none.
    virtual QString GetDeviceIdentifier() const = 0;
    QString GetHardwareId() const { return GetDeviceIdentifier(); }

    // Opens the port under its stored name.
    virtual bool Open() { return false; }
    virtual bool OpenPort(const QString& /*name*/) { return false; }
    virtual bool IsOpen() const { return false; }
    // Parity is 0 none, 1 even, 2 odd.
    virtual bool Configure(int /*baud*/, int /*parity*/, int /*dataBits*/, int /*stopBits*/) { return false; }
    virtual void ClosePort() {}
    // Empty once the port is closed.
    virtual QString GetPortName() const { return QString(); }
    virtual void Flush() {}
    virtual void PurgeReceive() {}
    virtual void PurgeTransmit() {}
    // Up to length bytes; bytesRead may be null. A time-out of 0 returns at
    // once with what is waiting.
    virtual bool ReadData(char* /*buffer*/, unsigned /*length*/, int* /*bytesRead*/, int /*timeoutMs*/)
    {
        return false;
    }
    // True only when every byte went out.
    virtual bool WriteData(const char* /*buffer*/, unsigned /*length*/) { return false; }
    // Reads on a thread of the port's own and hands the bytes to sink.
    virtual bool StartReceiveThread(ISerialPortEvents* /*sink*/) { return false; }
    // Stops that thread and waits for it to end.
    virtual bool WaitReceiveThread() { return false; }
};
