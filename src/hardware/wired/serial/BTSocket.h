#pragma once

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <mutex>

#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/serial/SerialReceiveThread.h"

namespace Platform {
class ClassicLink;
}

// A serial line over a classic Bluetooth serial-port-profile link to one of
// the devices the classic scanner lists, pairing with the shared PIN first
// when the device is not paired yet. Nothing to configure.
class BTSocket final : public SerialReceiveThread, public ISerialPort {
public:
    BTSocket() = default;
    // Stops a receive thread still running and closes the link.
    ~BTSocket() override;

    // The pairing PIN of every socket: the one the system's own modules are
    // provisioned with unless changed. It never appears in a log line.
    static QString BluetoothPin();
    static void SetBluetoothPin(const QString& pin);

    QString GetDeviceIdentifier() const override { return QString(); }
    bool Open() override { return false; }
    // Opens the link to the listed device of exactly that name.
    bool OpenPort(const QString& deviceName) override;
    bool IsOpen() const override;
    bool Configure(int, int, int, int) override { return true; }
    void ClosePort() override;
    QString GetPortName() const override;
    // Honours the time-out (0 returns at once), which the callers' polling
    // loops rely on; a failed link or a peer that closed it fails the read.
    bool ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs) override;
    bool WriteData(const char* buffer, unsigned length) override;
    bool StartReceiveThread(ISerialPortEvents* sink) override;
    // Joins the receive thread without a limit; its reads end within 100 ms.
    bool WaitReceiveThread() override;

protected:
    ISerialPort& ReceivingPort() override { return *this; }
    int LastReceiveError() const override { return m_lastError; }

private:
    std::shared_ptr<Platform::ClassicLink> Link() const;

    mutable std::mutex m_linkMutex;
    std::shared_ptr<Platform::ClassicLink> m_link;
    QString m_portName;
    std::atomic<int> m_lastError{0};
};
