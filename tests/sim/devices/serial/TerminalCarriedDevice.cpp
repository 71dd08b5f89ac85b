#include "sim/devices/serial/TerminalCarriedDevice.h"

#include <QtCore/QByteArray>

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "hardware/wired/ISerialPort.h"

namespace SimDevices {

namespace {
// How long each carrying thread waits before it looks at the stop flag.
constexpr int kTerminalCarrierWaitMs = 20;
}  // namespace

const char* const TerminalCarriedDevice::kThreadName = "sim-carrier";

TerminalCarriedDevice::TerminalCarriedDevice(ISerialPort& device) : m_device(device)
{
    if (!m_terminal.IsValid() || !m_device.OpenPort(m_terminal.LinePath()))
        return;
    m_toDevice = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), kThreadName);
        CarryToDevice();
    });
    m_toProgram = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), kThreadName);
        CarryToProgram();
    });
}

TerminalCarriedDevice::~TerminalCarriedDevice()
{
    m_stop = true;
    if (m_toDevice.joinable())
        m_toDevice.join();
    if (m_toProgram.joinable())
        m_toProgram.join();
    m_device.ClosePort();
}

void TerminalCarriedDevice::CarryToDevice()
{
    char bytes[512];
    while (!m_stop) {
        pollfd ready{m_terminal.DeviceDescriptor(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, kTerminalCarrierWaitMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0 || (ready.revents & POLLIN) == 0)
            continue;
        const ssize_t count = ::read(m_terminal.DeviceDescriptor(), bytes, sizeof bytes);
        if (count > 0)
            m_device.WriteData(bytes, unsigned(count));
    }
}

void TerminalCarriedDevice::CarryToProgram()
{
    char bytes[512];
    while (!m_stop) {
        int count = 0;
        if (!m_device.ReadData(bytes, sizeof bytes, &count, kTerminalCarrierWaitMs))
            return;
        if (count > 0)
            m_terminal.Send(QByteArray(bytes, count));
    }
}

}  // namespace SimDevices
