/*
 * Moves bytes from a port to a sink on the calling thread until the stop flag is set or a read
 * fails. The caller owns the port, flag and sink and must keep them alive until the loop returns.
 */
#include "hardware/wired/serial/SerialReceiveLoop.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

#include "core/files/Log.h"

namespace {

constexpr int kReceiveTimeoutMs = 100;
constexpr unsigned kReceiveBufferBytes = 100;

std::atomic<bool> g_serialTrace{false};

}  // namespace

void SetSerialTrace(bool on)
{
    g_serialTrace = on;
}

bool IsSerialTraceOn()
{
    // Relaxed is enough, as the flag guards no other data.
    return g_serialTrace.load(std::memory_order_relaxed);
}

void RunSerialReceiveLoop(ISerialPort& port, const std::atomic<bool>& stop,
                          const std::atomic<ISerialPortEvents*>& sink, const std::function<int()>& lastError)
{
    char buffer[kReceiveBufferBytes];
    qDebug().noquote() << QStringLiteral("Start Recv Thread on ") + port.GetPortName();
    while (!stop) {
        int count = 0;
        if (!port.ReadData(buffer, kReceiveBufferBytes, &count, kReceiveTimeoutMs)) {
            qDebug().noquote() << QStringLiteral("Serial thread recv failed: err=%1").arg(lastError());
            // Closed before the sink hears of the error, so OnError already finds the port closed.
            port.ClosePort();
            if (ISerialPortEvents* receiver = sink)
                receiver->OnError(1);
            return;
        }
        if (count <= 0)
            continue;
        if (IsSerialTraceOn()) {
            qDebug().noquote() << QString::asprintf(
                "%d: Serial thread recvd %d bytes",
                static_cast<int>(reinterpret_cast<quintptr>(QThread::currentThreadId())), count);
            LogHexDump(reinterpret_cast<const quint8*>(buffer), count);
        }
        // Loaded once, so the null check and the call use the same pointer even if the sink is
        // cleared meanwhile. The bytes are valid only during the call, as the next read overwrites
        // the buffer.
        if (ISerialPortEvents* receiver = sink)
            receiver->OnDataReceived(buffer, count);
    }
}
