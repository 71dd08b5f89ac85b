/*
 * Runs a port's receive loop on its own thread. StartReceiving sets the sink and stop flag,
 * RunThread reads and reports, and StopReceiving ends and joins it. The derived class supplies the
 * port, its error number and, if it can, a way to interrupt a read.
 */
#include "hardware/wired/serial/SerialReceiveThread.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

#include "core/files/Log.h"

namespace {

constexpr int kReceiveTimeoutMs = 100;
constexpr unsigned kReceiveBufferBytes = 100;

std::atomic<bool> g_serialTrace{false};

}  // namespace

void SerialReceiveThread::SetTrace(bool on)
{
    g_serialTrace = on;
}

bool SerialReceiveThread::IsTraceOn()
{
    return g_serialTrace.load(std::memory_order_relaxed);
}

bool SerialReceiveThread::StartReceiving(ISerialPortEvents* sink)
{
    // Sink and flag are set before start(), so the new thread sees both from its first pass.
    m_receiveSink = sink;
    m_receiveStop = false;
    start(QThread::InheritPriority);
    return true;
}

bool SerialReceiveThread::StopReceiving()
{
    // The flag goes up before the interrupt, or the loop could begin another read after being
    // woken. The sink is cleared only after the join, when no callback can be running. Call this
    // from another thread, as a QThread cannot wait for itself.
    m_receiveStop = true;
    InterruptRead();
    Join();
    m_receiveSink = nullptr;
    return true;
}

void SerialReceiveThread::RunThread()
{
    ISerialPort& port = ReceivingPort();
    char buffer[kReceiveBufferBytes];
    qDebug().noquote() << QStringLiteral("Start Recv Thread on ") + port.GetPortName();
    while (!m_receiveStop) {
        int count = 0;
        if (!port.ReadData(buffer, kReceiveBufferBytes, &count, kReceiveTimeoutMs)) {
            qDebug().noquote() << QStringLiteral("Serial thread recv failed: err=%1").arg(LastReceiveError());
            port.ClosePort();
            if (ISerialPortEvents* receiver = m_receiveSink)
                receiver->OnError(1);
            return;
        }
        if (count <= 0)
            continue;
        if (IsTraceOn()) {
            qDebug().noquote() << QString::asprintf(
                "%d: Serial thread recvd %d bytes",
                static_cast<int>(reinterpret_cast<quintptr>(QThread::currentThreadId())), count);
            LogHexDump(reinterpret_cast<const quint8*>(buffer), count);
        }
        if (ISerialPortEvents* receiver = m_receiveSink)
            receiver->OnDataReceived(buffer, count);
    }
}
