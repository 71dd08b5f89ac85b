/*
 * Commands go out on the caller's thread as vendor requests, while a reader thread moves bulk
 * transfers into a ring that ReadSamples empties. The ring has its own mutex; the stop, overflow
 * and error flags are atomic, and a second mutex with a condition variable wakes the reader.
 * Starting clears the ring and the flags before the request goes out. The reader ends streaming on
 * a stop request, a full ring or a failed read.
 */
#include "hardware/wired/older/Kv710USBDriver.h"

#include <chrono>
#include <vector>

#include "hardware/wired/usb/UsbDriver.h"

namespace {

constexpr int kKv710TransferSize = 2048;
constexpr std::uint8_t kOverflowMarker = 0x62;
constexpr auto kStreamingPoll = std::chrono::milliseconds(10);
constexpr auto kKv710IdleWait = std::chrono::milliseconds(5000);

}  // namespace

Kv710USBDriver::Kv710USBDriver(UsbDriver* device) : m_device(device)
{
    // The ring has to be ready before the thread that fills it starts.
    m_ring.Init(kRingCapacity);
    m_thread.start(QThread::HighPriority);
}

Kv710USBDriver::~Kv710USBDriver()
{
    // The flag is set before the wake-up and the abort, so whichever of the two waits the reader
    // is in, it finds the flag set when it comes out. The join must finish before the members the
    // reader uses are destroyed.
    m_quit.store(true);
    WakeReader();
    if (m_device != nullptr)
        m_device->AbortPipe(kStreamPipe);
    m_thread.Join();
}

void Kv710USBDriver::WakeReader()
{
    {
        // Setting the flag under the mutex keeps a wake-up from slipping in between the reader's
        // test of it and its wait.
        const std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wakePending = true;
    }
    m_wake.notify_all();
}

bool Kv710USBDriver::ExecuteCommand(const Cdb& cdb, bool toDevice, std::uint8_t* data, int length, int* received,
                                    int /*timeoutMs*/)
{
    if (m_device == nullptr)
        return false;
    // Low byte first: bytes 1 and 2 of 0x80 and 0x01 give 0x0180.
    const auto value = std::uint16_t(cdb[1] | cdb[2] << 8);
    const auto index = std::uint16_t(cdb[3] | cdb[4] << 8);
    if (!toDevice && length > 0) {
        // Stream data come from the ring, because the reader thread is the one that reads the
        // pipe.
        if (cdb[0] == kReadData && cdb[1] == 0x00)
            return ReadSamples(data, length, received);
        return m_device->VendorRequestIn(cdb[0], value, index, data, length, received);
    }
    switch (cdb[0]) {
    case kStartStreaming: {
        {
            // Samples left from an earlier run must not appear at the head of the new one.
            const std::lock_guard<std::mutex> lock(m_ringMutex);
            m_ring.Clear();
        }
        m_device->ResetPipe(kStreamPipe);
        m_overflow.store(false);
        m_readError.store(false);
        const bool sent = m_device->VendorRequestOut(cdb[0], value, index, nullptr, 0);
        if (sent) {
            SetStreaming(true);
            m_stopRequested.store(false);
            WakeReader();
        }
        return sent;
    }
    case kStopStreaming:
        // The streaming flag is not cleared here but by the reader on its next pass, so
        // IsStreaming can stay true for a moment after this call returns.
        m_stopRequested.store(true);
        WakeReader();
        return m_device->VendorRequestOut(cdb[0], value, index, nullptr, 0);
    default:
        return m_device->VendorRequestOut(cdb[0], value, index, toDevice ? data : nullptr, toDevice ? length : 0);
    }
}

bool Kv710USBDriver::ReadSamples(std::uint8_t* buffer, int size, int* delivered)
{
    int got = 0;
    {
        const std::lock_guard<std::mutex> lock(m_ringMutex);
        m_ring.Get(buffer, size, &got, 1);
    }
    if (delivered != nullptr)
        *delivered = got;
    // After streaming has ended this stays true while bytes come out, so a caller can drain the
    // ring before it sees false.
    return got > 0 || IsStreaming();
}

void Kv710USBDriver::StoreTransfer(const std::uint8_t* bytes, int count)
{
    const std::lock_guard<std::mutex> lock(m_ringMutex);
    // A transfer of 2,048 bytes is stored only while the ring holds fewer than 262,144 - 20 -
    // 2,048 = 260,076 bytes. The reserve of 20 therefore always has room for the 15 markers.
    if (m_ring.Count() + kRingReserve + count >= kRingCapacity) {
        SetStreaming(false);
        m_overflow.store(true);
        // The markers take the place of the whole transfer. A record cut off before them swallows
        // the first few, so one alone could be lost to the parser.
        for (int i = 0; i < kOverflowMarkerCount; ++i)
            m_ring.PutByte(kOverflowMarker);
        return;
    }
    m_ring.Put(bytes, count);
}

void Kv710USBDriver::RunReader()
{
    std::vector<std::uint8_t> transfer(kKv710TransferSize);
    bool backlog = false;
    while (!m_quit.load()) {
        // A full transfer leaves more waiting in the device: read on at once.
        if (!backlog) {
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            // The predicate returns at once for a wake-up given before the wait began. While
            // streaming, the time-out is what makes the reader poll the pipe every 10 ms.
            m_wake.wait_for(lock, IsStreaming() ? kStreamingPoll : kKv710IdleWait, [this] { return m_wakePending; });
            m_wakePending = false;
        }
        if (m_quit.load())
            break;
        if (m_stopRequested.exchange(false))
            SetStreaming(false);
        if (!IsStreaming() || m_device == nullptr)
            continue;
        int got = 0;
        backlog = false;
        if (m_device->ReadPipe(kStreamPipe, transfer.data(), kKv710TransferSize, &got)) {
            StoreTransfer(transfer.data(), got);
            backlog = got == kKv710TransferSize;
        } else if (!m_quit.load()) {
            // A failed read ends streaming, and the error stays set until the next start. While
            // quitting a failure is ignored, since the destructor aborts the pipe itself.
            SetStreaming(false);
            m_readError.store(true);
            m_device->ResetPipe(kStreamPipe);
        }
    }
}
