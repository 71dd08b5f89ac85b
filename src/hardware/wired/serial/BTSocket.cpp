/*
 * Opens a classic Bluetooth serial link to a device found by name and passes reads and writes to
 * it. OpenPort finds the scanner's record, pairs if necessary, connects, and only then stores the
 * link under m_linkMutex. Reads and writes take their own shared hold through Link and run without
 * the mutex, so a waiting read does not block ClosePort. The PIN is shared by all sockets and has
 * a mutex of its own.
 */
#include "hardware/wired/serial/BTSocket.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/wired/serial/ClassicBTScanner.h"
#include "platform/bluetooth/classic/ClassicRadio.h"

namespace {

std::mutex g_bluetoothPinMutex;
QString g_bluetoothPin = QStringLiteral("8096");

}  // namespace

BTSocket::~BTSocket()
{
    // The receive thread is ended before the link and the other members go away.
    if (isRunning())
        WaitReceiveThread();
    ClosePort();
}

QString BTSocket::BluetoothPin()
{
    std::lock_guard<std::mutex> lock(g_bluetoothPinMutex);
    return g_bluetoothPin;
}

void BTSocket::SetBluetoothPin(const QString& pin)
{
    std::lock_guard<std::mutex> lock(g_bluetoothPinMutex);
    g_bluetoothPin = pin;
}

bool BTSocket::OpenPort(const QString& deviceName)
{
    // The old link goes first, so a failed open leaves the socket closed.
    ClosePort();
    // A local list, so the record found in it stays valid through pairing and connecting. The name
    // must match exactly, and the first match wins.
    const std::vector<BTDeviceRecord> records = ClassicBTScanner::GetInstance().GetDeviceRecords();
    const auto record = std::find_if(records.cbegin(), records.cend(),
                                     [&](const BTDeviceRecord& candidate) { return candidate.name == deviceName; });
    if (record == records.cend()) {
        qDebug().noquote() << QStringLiteral("BTSocket::OpenPort: Could not find device ") + deviceName;
        return false;
    }
    Platform::ClassicRadio& radio = Platform::CurrentClassicRadio();
    if (!record->device.paired) {
        const int result = radio.Pair(record->device.address, BluetoothPin());
        qDebug().noquote() << QStringLiteral("Authenticating Bluetooth device: %1 (err=%2)").arg(deviceName).arg(result);
        if (result != 0)
            return false;
    }
    int error = 0;
    std::unique_ptr<Platform::ClassicLink> link = radio.ConnectSerial(record->device.address, error);
    if (!link) {
        qDebug().noquote() << QString::asprintf("Error 0x%08x connecting to bluetooth socket %x", error, -1);
        return false;
    }
    // Locked only to store the result; pairing and connecting run without it, so IsOpen and
    // GetPortName need not wait for them.
    std::lock_guard<std::mutex> lock(m_linkMutex);
    m_link = std::move(link);
    m_portName = deviceName;
    return true;
}

std::shared_ptr<Platform::ClassicLink> BTSocket::Link() const
{
    std::lock_guard<std::mutex> lock(m_linkMutex);
    return m_link;
}

bool BTSocket::IsOpen() const
{
    return Link() != nullptr;
}

void BTSocket::ClosePort()
{
    std::shared_ptr<Platform::ClassicLink> link;
    {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        // Taken out under the lock but closed after it. A second call finds no link and does
        // nothing.
        link = std::move(m_link);
        m_link.reset();
        m_portName.clear();
    }
    // A reader on another thread keeps its own hold on the link; shutting it
    // down wakes that reader.
    if (link)
        link->Close();
}

QString BTSocket::GetPortName() const
{
    std::lock_guard<std::mutex> lock(m_linkMutex);
    return m_portName;
}

bool BTSocket::ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs)
{
    // This hold keeps the link object alive until the read returns, even if ClosePort runs
    // meanwhile.
    const std::shared_ptr<Platform::ClassicLink> link = Link();
    if (!link)
        return false;
    unsigned count = 0;
    const bool read = link->Read(buffer, length, count, timeoutMs);
    if (!read)
        m_lastError = link->LastError();
    // The count is reported after a failed read too, but without a link *bytesRead is left
    // unwritten.
    if (bytesRead != nullptr)
        *bytesRead = static_cast<int>(count);
    return read;
}

bool BTSocket::WriteData(const char* buffer, unsigned length)
{
    const std::shared_ptr<Platform::ClassicLink> link = Link();
    return link && link->Write(buffer, length);
}

bool BTSocket::StartReceiveThread(ISerialPortEvents* sink)
{
    return StartReceiving(sink);
}

bool BTSocket::WaitReceiveThread()
{
    return StopReceiving();
}
