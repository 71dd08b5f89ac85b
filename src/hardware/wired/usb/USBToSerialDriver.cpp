#include "hardware/wired/usb/USBToSerialDriver.h"

#include <QtCore/QDebug>

#include <chrono>
#include <vector>

#include "platform/clock/IMonotonicClock.h"

namespace {

constexpr int kBridgeTransferSize = 2048;
constexpr std::uint8_t kReceivePipe = 0x82;
constexpr std::uint8_t kTransmitPipe = 0x02;
constexpr int kIdleReadsBeforeWaiting = 10;
constexpr auto kBridgeIdleWait = std::chrono::milliseconds(100);
// How often a waiting ReadData looks at the platform clock.
constexpr auto kClockCheck = std::chrono::milliseconds(5);
constexpr int kFlushRounds = 10;
constexpr std::uint32_t kBaudGeneratorClock = 0xB71B0;

}  // namespace

USBToSerialDriver::USBToSerialDriver(bool startReader)
    : m_device(&UsbDriver::Null()),
      m_readerDevice(&UsbDriver::Null())
{
    m_received.Init(kReceiveCapacity);
    if (startReader)
        m_thread.start(QThread::HighPriority);
}

USBToSerialDriver::USBToSerialDriver(UsbDriver& device) : USBToSerialDriver(true)
{
    AttachDevice(&device);
}

USBToSerialDriver::~USBToSerialDriver()
{
    StopReader();
}

bool USBToSerialDriver::AttachDevice(UsbDriver* driver)
{
    UsbDriver* device = driver != nullptr ? driver : &UsbDriver::Null();
    m_device.store(device);
    m_readerDevice.store(device->GetSecondaryDriver());
    m_attached.store(true);
    WakeReader();
    return true;
}

UsbDriver* USBToSerialDriver::GetUsbDriver() const
{
    UsbDriver* device = m_device.load();
    return device == &UsbDriver::Null() ? nullptr : device;
}

bool USBToSerialDriver::StopReader()
{
    m_stop.store(true);
    WakeReader();
    SendRequest(kApplyLine, 0);
    m_readerDevice.load()->AbortPipe(kReceivePipe);
    return m_thread.Join();
}

void USBToSerialDriver::WakeReader()
{
    {
        const std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wakePending = true;
    }
    m_wake.notify_all();
}

bool USBToSerialDriver::SendRequest(std::uint8_t request, std::uint16_t value)
{
    return m_device.load()->VendorRequestOut(request, value, 0, nullptr, 0);
}

// ---- Line settings ----

bool USBToSerialDriver::Configure(int baud, int, int, int)
{
    qDebug().noquote() << QString::asprintf("Set Flow Control: RTS=%d, CTS=%d", 1, 0);
    const bool flowControl = SendRequest(kFlowControlFirst, 1) && SendRequest(kFlowControlSecond, 1);
    if (!flowControl || baud <= 0)
        return false;
    if (baud == 9600 || baud == 19200 || baud == 38400) {
        qDebug().noquote() << QString::asprintf("Set Baud Rate: %d", baud);
        if (!SendRequest(kStandardBaud, std::uint16_t(baud)))
            return false;
    } else {
        const std::uint32_t divisor = kBaudGeneratorClock / std::uint32_t(baud);
        qDebug().noquote() << QString::asprintf("Set BRG Divisor: %d", int(divisor));
        if (!SendRequest(kBaudDivisor, std::uint16_t(divisor)))
            return false;
    }
    {
        const std::lock_guard<std::mutex> lock(m_receiveMutex);
        m_received.Clear();
    }
    return SendRequest(kApplyLine, 0);
}

void USBToSerialDriver::Flush()
{
    for (int round = 0; round < kFlushRounds; ++round) {
        std::uint8_t status[4] = {};
        int got = 0;
        if (!m_device.load()->VendorRequestIn(kStatus, 0, 0, status, 4, &got) || got != 4 ||
            (status[2] | status[3]) == 0)
            return;
    }
}

void USBToSerialDriver::PurgeReceive()
{
    SendRequest(kDiscard, 1);
    const std::lock_guard<std::mutex> lock(m_receiveMutex);
    m_received.Clear();
    m_overflow.store(false);
}

void USBToSerialDriver::PurgeTransmit()
{
    SendRequest(kDiscard, 2);
}

// ---- Data ----

bool USBToSerialDriver::ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    std::unique_lock<std::mutex> lock(m_receiveMutex);
    if (m_overflow.load() && m_received.Count() == 0) {
        qDebug().noquote() << QStringLiteral("ReadData failed due to overflow");
        m_overflow.store(false);
        return false;
    }
    const int wanted = int(std::min<unsigned>(length, kReceiveCapacity));
    if (m_received.Count() < wanted && timeoutMs > 0) {
        // A reader that idles would leave the wait to its next round.
        WakeReader();
        const Platform::IMonotonicClock& clock = Platform::CurrentClock();
        const std::int64_t end = clock.Nanoseconds() + std::int64_t(timeoutMs) * 1'000'000;
        while (m_received.Count() < wanted && clock.Nanoseconds() < end && !m_stop.load())
            m_dataArrived.wait_for(lock, kClockCheck);
    }
    int got = 0;
    m_received.Get(reinterpret_cast<std::uint8_t*>(buffer), wanted, &got, 1);
    if (bytesRead != nullptr)
        *bytesRead = got;
    return true;
}

bool USBToSerialDriver::WriteData(const char* buffer, unsigned length)
{
    int written = 0;
    const bool sent = m_device.load()->WritePipe(kTransmitPipe, buffer, int(length), &written);
    // A reply is expected: the reader stops idling. Woken once the bytes
    // are out, it cannot use up its quick reads before the reply can come.
    WakeReader();
    return sent;
}

// ---- Reader thread ----

void USBToSerialDriver::StoreTransfer(const std::uint8_t* bytes, int count)
{
    {
        const std::lock_guard<std::mutex> lock(m_receiveMutex);
        if (m_received.Count() + kReceiveReserve + count >= kReceiveCapacity) {
            qDebug().noquote() << QStringLiteral("UsbToSerial Data thread overflow");
            m_overflow.store(true);
        } else {
            m_received.Put(bytes, count);
        }
    }
    m_dataArrived.notify_all();
}

void USBToSerialDriver::RunReader()
{
    std::vector<std::uint8_t> transfer(kBridgeTransferSize);
    int idleReads = 0;
    while (!m_stop.load()) {
        const bool attached = m_attached.load();
        if (!attached || idleReads > kIdleReadsBeforeWaiting) {
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            // A write or a stop ends the idling.
            if (m_wake.wait_for(lock, kBridgeIdleWait, [this] { return m_wakePending; }))
                idleReads = 0;
            m_wakePending = false;
        }
        if (!attached || m_stop.load())
            continue;
        int got = 0;
        UsbDriver* reader = m_readerDevice.load();
        if (reader->ReadPipe(kReceivePipe, transfer.data(), kBridgeTransferSize, &got)) {
            if (m_overflow.load())
                continue;
            idleReads = got > 0 ? 0 : idleReads + 1;
            if (got > 0)
                StoreTransfer(transfer.data(), got);
        } else {
            m_device.load()->ResetPipe(kReceivePipe);
            ++idleReads;
        }
    }
}
