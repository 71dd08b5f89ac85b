#pragma once

#include "hardware/wired/older/Kv710Driver.h"

class ISerialPort;

// The larger older interface's protocol over a serial line: blocks and data
// go out as bytes, a data phase to the device is answered by one status
// byte, and the stream arrives on the same line.
class Kv710SerialDriver final : public Kv710Driver {
public:
    // The port stays the manager's and outlives the driver; null: every
    // command fails.
    explicit Kv710SerialDriver(ISerialPort* port);

    bool ExecuteCommand(const Cdb& cdb, bool toDevice, std::uint8_t* data, int length, int* received,
                        int timeoutMs) override;
    // Without waiting; true only while streaming and the read succeeded.
    bool ReadSamples(std::uint8_t* buffer, int size, int* delivered) override;
    // 19,200 baud 8N1, then the inquiry.
    bool Probe() override;
    ISerialPort* GetSerialPort() const override { return m_port; }

    // The hardware manager's probe of a free port.
    static bool ProbePort(ISerialPort& port);

private:
    ISerialPort* m_port;
};
