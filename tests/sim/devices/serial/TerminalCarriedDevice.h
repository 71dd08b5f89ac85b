#pragma once

#include <QtCore/QString>

#include <atomic>
#include <thread>

#include "sim/devices/serial/PseudoTerminal.h"

class ISerialPort;

namespace SimDevices {

// Puts a simulated device that speaks through an in-memory line (such as the
// BLE dongle) at the far end of a pseudo-terminal, so the program reaches it
// through a real serial port and its system calls. Two threads carry the
// bytes each way until the carrier goes; the device must outlive it.
class TerminalCarriedDevice {
public:
    // The name of both carrying threads, so a measurement can leave them out.
    static const char* const kThreadName;

    explicit TerminalCarriedDevice(ISerialPort& device);
    ~TerminalCarriedDevice();
    TerminalCarriedDevice(const TerminalCarriedDevice&) = delete;
    TerminalCarriedDevice& operator=(const TerminalCarriedDevice&) = delete;

    bool IsValid() const { return m_terminal.IsValid(); }
    QString LinePath() const { return m_terminal.LinePath(); }

private:
    void CarryToDevice();
    void CarryToProgram();

    ISerialPort& m_device;
    PseudoTerminal m_terminal;
    std::atomic<bool> m_stop{false};
    std::thread m_toDevice;
    std::thread m_toProgram;
};

}  // namespace SimDevices
