/*
 * Wraps one serial line behind a reader-writer lock and runs the inherited receive loop on it.
 * Reads, writes, purges and the interrupt share the lock; opening, configuring and closing hold it
 * alone and so wait for transfers in progress. The receive thread calls ReadData and, after a
 * failure, ClosePort on this same object, so no method may keep the lock while calling another
 * that takes it.
 */
#include "hardware/wired/serial/SerialPort.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "core/threads/TickCount.h"
#include "platform/serial/SerialDevices.h"
#include "platform/serial/SerialLine.h"

namespace {

constexpr int kWriteTimeoutMs = 5000;
const QString kDongleUsbId = QStringLiteral("VID_2458&PID_0001");

QChar ParityLetter(int parity)
{
    switch (parity) {
    case 1: return QLatin1Char('E');
    case 2: return QLatin1Char('O');
    default: return QLatin1Char('N');
    }
}

}  // namespace

// The original platform raised the system timer resolution for every port;
// poll() here waits to the millisecond without it.
SerialPort::SerialPort() : SerialPort(QString(), QString()) {}

SerialPort::SerialPort(const QString& hardwareId, const QString& portName)
    : m_hardwareId(hardwareId), m_portName(portName), m_line(std::make_unique<Platform::SerialLine>())
{
}

SerialPort::~SerialPort()
{
    // A thread left running would outlive its object.
    if (isRunning())
        WaitReceiveThread();
    // Comes after the join, so the receive thread can no longer be using the line.
    ClosePort();
}

bool SerialPort::Open()
{
    // Uses the stored name. A failed OpenPort or the closing of an open line clears it, and Open()
    // then fails until OpenPort succeeds with a name.
    const QString name = GetPortName();
    return !name.isEmpty() && OpenPort(name);
}

bool SerialPort::OpenPort(const QString& name)
{
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    const bool opened = m_line->Open(name);
    m_portName = opened ? name : QString();
    return opened;
}

bool SerialPort::IsOpen() const
{
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return m_line->IsOpen();
}

QString SerialPort::CommStateText(int baud, int parity, int dataBits, int stopBits)
{
    // For 9600, 0, 8, 1 this gives "baud=9600 parity=N data=8 stop=1".
    return QStringLiteral("baud=%1 parity=%2 data=%3 stop=%4").arg(baud).arg(ParityLetter(parity)).arg(dataBits).arg(stopBits);
}

bool SerialPort::Configure(int baud, int parity, int dataBits, int stopBits)
{
    if (!IsOpen())
        return false;
    qDebug().noquote() << QStringLiteral("Comm State: %1").arg(CommStateText(baud, parity, dataBits, stopBits));
    bool applied = false;
    {
        // The inner block releases the lock before ClosePort and IsOpen take it again;
        // std::shared_mutex is not recursive, so holding it on would deadlock.
        std::unique_lock<std::shared_mutex> lock(m_portLock);
        applied = m_line->Configure(baud, ParityLetter(parity).toLatin1(), dataBits, stopBits);
    }
    if (!applied)
        ClosePort();
    return IsOpen();
}

void SerialPort::ClosePort()
{
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    // A second close ends here, which lets the destructor close a port that the receive thread has
    // already closed after an error.
    if (!m_line->IsOpen())
        return;
    m_portName.clear();
    m_line->PurgeReceive();
    m_line->PurgeTransmit();
    m_line->Close();
}

QString SerialPort::GetPortName() const
{
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return m_portName;
}

void SerialPort::Flush()
{
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    m_line->Flush();
}

void SerialPort::PurgeReceive()
{
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    m_line->PurgeReceive();
}

void SerialPort::PurgeTransmit()
{
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    m_line->PurgeTransmit();
}

bool SerialPort::ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs)
{
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    unsigned count = 0;
    const bool read = m_line->Read(buffer, length, count, timeoutMs);
    // Callers that poll with time-out 0 would otherwise spin on a quiet line. The shared lock
    // stays held, so writes still go ahead but a close waits.
    if (count == 0)
        SleepMs(1);
    if (bytesRead != nullptr)
        *bytesRead = static_cast<int>(count);
    if (IsTraceOn())
        qDebug().noquote() << QString::asprintf("SerialPort::ReadData: Read %d/%d bytes, timeout=%d\n",
                                                static_cast<int>(count), static_cast<int>(length), timeoutMs);
    return read;
}

bool SerialPort::WriteData(const char* buffer, unsigned length)
{
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    unsigned count = 0;
    const bool written = m_line->Write(buffer, length, count, kWriteTimeoutMs);
    if (IsTraceOn())
        qDebug().noquote() << QString::asprintf("SerialPort::WriteData: Wrote %d/%d bytes\n", static_cast<int>(count),
                                                static_cast<int>(length));
    // A partial write counts as a failure: 40 of 64 bytes out by the time-out answers false,
    // although those 40 were sent.
    return written && count == length;
}

bool SerialPort::StartReceiveThread(ISerialPortEvents* sink)
{
    return StartReceiving(sink);
}

bool SerialPort::WaitReceiveThread()
{
    return StopReceiving();
}

void SerialPort::InterruptRead()
{
    // Shared on purpose: the read to be ended holds the lock shared too, and an exclusive lock
    // here would wait for that very read.
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    m_line->Interrupt();
}

int SerialPort::LastReceiveError() const
{
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return m_line->LastError();
}

void SerialPort::EnumeratePorts(QStringList& names)
{
    for (const Platform::SerialDeviceInfo& device : Platform::CurrentSerialDevices().ListDevices())
        names.append(device.portName);
    // Sorts the whole list, including names the caller had put in before.
    std::sort(names.begin(), names.end());
}

QString SerialPort::FindDonglePort()
{
    // The first match wins when several dongles are listed.
    for (const Platform::SerialDeviceInfo& device : Platform::CurrentSerialDevices().ListDevices())
        if (device.hardwareId.contains(kDongleUsbId))
            return device.portName;
    return QString();
}
