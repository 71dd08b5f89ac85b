#pragma once

#include <QtCore/QStringList>

#include <memory>
#include <shared_mutex>

#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/serial/SerialReceiveThread.h"

namespace Platform {
class SerialLine;
}

// A serial line of the computer (on this platform a tty under /dev, or a
// pseudo-terminal by path), with a receive thread of its own that hands
// what it reads to one sink.
class SerialPort final : public SerialReceiveThread, public ISerialPort {
public:
    SerialPort();
    SerialPort(const QString& hardwareId, const QString& portName);
    // Stops a receive thread still running and closes the port.
    ~SerialPort() override;

    QString GetDeviceIdentifier() const override { return m_hardwareId; }
    bool Open() override;
    bool OpenPort(const QString& name) override;
    bool IsOpen() const override;
    // Logs "Comm State: baud=… parity=… data=… stop=…"; settings the line
    // refuses close it. The result is whether the port is still open.
    bool Configure(int baud, int parity, int dataBits, int stopBits) override;
    void ClosePort() override;
    QString GetPortName() const override;
    void Flush() override;
    void PurgeReceive() override;
    void PurgeTransmit() override;
    // Time-out 0 returns at once (after 1 ms when nothing came); t > 0 ends
    // t ms after the last byte. A quiet line is a success.
    bool ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs) override;
    // Fails when not every byte went out within 5 s.
    bool WriteData(const char* buffer, unsigned length) override;
    bool StartReceiveThread(ISerialPortEvents* sink) override;
    // The thread's read is interrupted, so it ends at once; it is joined
    // without a limit, never left running.
    bool WaitReceiveThread() override;

    // The names of the serial lines present, sorted.
    static void EnumeratePorts(QStringList& names);
    // The line of the BLE dongle (USB id VID_2458&PID_0001); empty without one.
    static QString FindDonglePort();

    // The "Comm State" text of those settings: parity 1 is E, 2 is O, any
    // other N.
    static QString CommStateText(int baud, int parity, int dataBits, int stopBits);

protected:
    ISerialPort& ReceivingPort() override { return *this; }
    int LastReceiveError() const override;
    void InterruptRead() override;

private:
    // Shared by reads and writes, which may run at once on two threads (the
    // receive thread's 100 ms reads would otherwise hold writes back);
    // opening, setting and closing take it alone.
    mutable std::shared_mutex m_portLock;
    const QString m_hardwareId;
    QString m_portName;
    std::unique_ptr<Platform::SerialLine> m_line;
};
