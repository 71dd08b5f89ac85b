#include "hardware/wired/usb/tarvex/TarvexUsbDriver.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

#include <algorithm>

#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/WinBTScanner.h"

namespace {

constexpr std::uint8_t kTarvexOnlyF2Request = 0xF2;
constexpr std::uint8_t kTarvexRefusedRequest = 0xF0;
constexpr std::uint8_t kTarvexStreamStartRequest = 0x82;
constexpr std::uint8_t kTarvexStreamPollRequest = 0x08;
constexpr int kTarvexOnlyF2AnswerBytes = 64;

// Shared by every adapter driver, as the adapters expect them to run on
// across links.
std::atomic<int> g_iapFrameCounter{0};
std::atomic<std::uint8_t> g_iapToggle{0};
std::atomic<std::uint16_t> g_iapDataRequestCounter{0};

}  // namespace

TarvexUsbDriver::TarvexUsbDriver()
    : m_frame(IapFrames::MaxRequestFrameBytes), m_receiver([this] { ClosePort(); }), m_thread(*this)
{
    m_thread.start(QThread::HighPriority);
}

TarvexUsbDriver::~TarvexUsbDriver()
{
    m_stop = true;
    ClosePort();
    {
        std::lock_guard<std::mutex> lock(m_portMutex);
        m_port.reset();
    }
    m_thread.Join();
}

bool TarvexUsbDriver::Connect(const QString& deviceName)
{
    {
        std::lock_guard<std::mutex> lock(m_portMutex);
        if (!m_port) {
            if (const WinBTScanner* scanner = WinBTScanner::Instance())
                m_port = scanner->CreateSerialPort();
            if (!m_port)
                return false;
        }
        // Opening blocks for the link, while the receive thread only idles.
        m_port->ClosePort();
        m_port->OpenPort(deviceName);
        if (!m_port->IsOpen())
            return false;
    }
    m_productId = QueryProductId();
    if (m_productId < 0) {
        std::uint8_t answer[kTarvexOnlyF2AnswerBytes];
        int actual = 0;
        if (VendorRequestIn(kTarvexOnlyF2Request, 0, 0, answer, kTarvexOnlyF2AnswerBytes, &actual) && actual != 0)
            m_productId = OnlyF2ProductId;
    }
    if (m_productId < 0)
        ClosePort();
    return IsPortOpen();
}

bool TarvexUsbDriver::IsPortOpen() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    return m_port && m_port->IsOpen();
}

QString TarvexUsbDriver::GetDeviceName() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    return m_port ? m_port->GetPortName() : QString();
}

void TarvexUsbDriver::ClosePort()
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    if (m_port)
        m_port->ClosePort();
}

bool TarvexUsbDriver::SendRequestPacket(bool in, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                        const void* data, int length)
{
    if (!IsPortOpen() || length < 0 || length > IapFrames::MaxRequestDataBytes || request == kTarvexRefusedRequest)
        return false;
    if (!in && length > 0 && data == nullptr)
        return false;
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    const int counter = g_iapFrameCounter.fetch_add(1) + 1;
    const std::uint8_t toggle = g_iapToggle.fetch_xor(IapFrames::ToggleBit);
    const int frameLength = IapFrames::BuildRequestFrame(m_frame.data(), in, request, value, index,
                                                         static_cast<const std::uint8_t*>(data), length, counter,
                                                         toggle);
    bool written = false;
    {
        std::lock_guard<std::mutex> lock(m_portMutex);
        written = m_port && m_port->WriteData(reinterpret_cast<const char*>(m_frame.data()),
                                              static_cast<unsigned>(frameLength));
    }
    if (!written) {
        qDebug().noquote() << QStringLiteral("Serial Write failed: Closing serial port.");
        ClosePort();
    }
    return written;
}

int TarvexUsbDriver::AwaitResponse(const QString& timeoutMessage)
{
    const int received = m_receiver.AwaitResponse();
    if (received < 0) {
        qDebug().noquote() << timeoutMessage;
        ClosePort();
    }
    return received;
}

bool TarvexUsbDriver::VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer,
                                      int length, int* actual)
{
    std::lock_guard<std::mutex> requestLock(m_requestMutex);
    if (actual != nullptr)
        *actual = 0;
    m_receiver.BeginRequest(request, buffer, length, ResponseTimeoutMs);
    if (!SendRequestPacket(true, request, value, index, nullptr, length)) {
        m_receiver.CancelRequest();
        return false;
    }
    const int received = AwaitResponse(QStringLiteral("VendorRequestIn timed out: Closing serial port."));
    if (received < 0)
        return false;
    if (actual != nullptr)
        *actual = received;
    return true;
}

bool TarvexUsbDriver::VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                       const void* data, int length)
{
    std::lock_guard<std::mutex> requestLock(m_requestMutex);
    m_receiver.BeginRequest(request, nullptr, 0, ResponseTimeoutMs);
    if (request == kTarvexStreamStartRequest)
        m_receiver.ClearStream();
    if (!SendRequestPacket(false, request, value, index, data, length)) {
        m_receiver.CancelRequest();
        return false;
    }
    return AwaitResponse(QStringLiteral("VendorRequestOut timed out: Closing serial port.")) >= 0;
}

bool TarvexUsbDriver::ReadPipe(std::uint8_t /*endpoint*/, void* buffer, int length, int* actual)
{
    const std::uint16_t dataRequest = static_cast<std::uint16_t>(g_iapDataRequestCounter.fetch_add(1) + 1);
    if (m_productId == OnlyF2ProductId)
        return VendorRequestIn(kTarvexStreamPollRequest, dataRequest, 0, buffer, length, actual);
    const int got = length > 0 ? m_receiver.TakeStream(static_cast<std::uint8_t*>(buffer), length) : 0;
    if (actual != nullptr)
        *actual = got;
    return got > 0 || IsPortOpen();
}

void TarvexUsbDriver::ReceiveLoop()
{
    std::vector<char> chunk(ReadChunkBytes);
    while (!m_stop) {
        int read = 0;
        {
            std::lock_guard<std::mutex> lock(m_portMutex);
            if (m_port && m_port->IsOpen() && !m_port->ReadData(chunk.data(), ReadChunkBytes, &read, 0)) {
                qDebug().noquote() << QStringLiteral("Serial Read failed: Closing serial port.");
                m_port->ClosePort();
                m_stop = true;
                return;
            }
        }
        if (read <= 0) {
            QThread::msleep(IdleSleepMs);
            continue;
        }
        m_receiver.Feed(reinterpret_cast<const std::uint8_t*>(chunk.data()), read);
    }
}
