#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinRequestCodes.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <algorithm>
#include <vector>

#include "core/threads/TickCount.h"
#include "hardware/wired/sensorbus/QuadrinThread.h"
#include "hardware/wired/sensorbus/QuadrinTunnel.h"
#include "hardware/wired/usb/ByteRingBuffer.h"
#include "hardware/wired/usb/UsbDriver.h"

namespace {

constexpr std::uint8_t kStreamEndpoint = 0x82;
constexpr int kFifoBytes = 0x40000;
constexpr int kStreamReadBytes = 4096;
constexpr int kBusyPassesAfterStart = 5;
constexpr unsigned long kStreamingWaitMs = 10;
constexpr unsigned long kIdleWaitMs = 5000;
// How often a blocked stream read is aborted again while the reader is
// joined (it may have entered the read just after the first abort).
constexpr unsigned long kJoinRetryMs = 50;
constexpr int kDrainReads = 2;
constexpr int kDrainBytes = 1000;

constexpr int kDrainProductId = 8;

}  // namespace

QuadrinDriver::QuadrinDriver(UsbDriver* device, bool startReader) : m_device(device)
{
    if (startReader) {
        m_reader = std::make_unique<QuadrinThread>(*this);
        m_reader->start(QThread::HighPriority);
    }
}

QuadrinDriver::~QuadrinDriver()
{
    StopReader();
    DeleteFifos();
}

void QuadrinDriver::StopReader()
{
    if (!m_reader)
        return;
    m_quit = true;
    WakeReader();
    // A read held up in the USB layer ends when its transfer is cancelled;
    // the FIFOs it fills must outlive it, so the reader is always joined.
    do {
        if (UsbDriver* device = m_device.load())
            device->AbortPipe(kStreamEndpoint);
    } while (!m_reader->Join(kJoinRetryMs));
    m_reader.reset();
}

void QuadrinDriver::SetUsbDriver(UsbDriver* device)
{
    m_device = device;
}

void QuadrinDriver::SetWaiter(Waiter waiter)
{
    m_waiter = std::move(waiter);
}

void QuadrinDriver::Wait(int milliseconds) const
{
    if (m_waiter)
        m_waiter(milliseconds);
    else
        SleepMs(milliseconds);
}

// ---- Routes ----

bool QuadrinDriver::VendorIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer,
                             int length, int* actual)
{
    UsbDriver* device = m_device.load();
    if (!device)
        return false;
    if (!IsTunnelled())
        return device->VendorRequestIn(request, value, index, buffer, length, actual);
    return TunnelIn(request, value, index, buffer, length, actual);
}

bool QuadrinDriver::VendorOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                              int length)
{
    UsbDriver* device = m_device.load();
    if (!device)
        return false;
    if (!IsTunnelled())
        return device->VendorRequestOut(request, value, index, data, length);
    return TunnelOut(request, value, index, data, length);
}

bool QuadrinDriver::TunnelIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer,
                             int length, int* actual)
{
    UsbDriver* device = m_device.load();
    if (length < 0 || length > 0xFFFF)
        return false;
    QMutexLocker lock(&m_tunnelMutex);
    std::uint8_t header[QuadrinTunnel::kHeaderBytes];
    QuadrinTunnel::WriteHeader({QuadrinSequenceCounter::TunnelIn().Take(), QuadrinTunnel::kTypeIn, request, value,
                                index, std::uint16_t(length)},
                               header);
    std::uint8_t replyBytes[QuadrinTunnel::kReplyBytes] = {};
    int replied = 0;
    QuadrinTunnel::Reply reply;
    if (!device->WritePipe(m_tunnelOut, header, sizeof header, nullptr) ||
        !device->ReadPipe(m_tunnelIn, replyBytes, sizeof replyBytes, &replied) ||
        !QuadrinTunnel::ReadReply(replyBytes, replied, reply) || reply.status != 0 || reply.length > length)
        return false;
    if (reply.length == 0)
        return true;
    return device->ReadPipe(m_tunnelIn, buffer, reply.length, actual);
}

bool QuadrinDriver::TunnelOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                              int length)
{
    UsbDriver* device = m_device.load();
    if (length < 0 || length > 0xFFFF)
        return false;
    const bool hasData = data != nullptr && length > 0;
    QMutexLocker lock(&m_tunnelMutex);
    std::uint8_t header[QuadrinTunnel::kHeaderBytes];
    QuadrinTunnel::WriteHeader({QuadrinSequenceCounter::TunnelOut().Take(), QuadrinTunnel::kTypeOut, request, value,
                                index, std::uint16_t(hasData ? length : 0)},
                               header);
    bool written = device->WritePipe(m_tunnelOut, header, sizeof header, nullptr);
    if (written && hasData)
        written = device->WritePipe(m_tunnelOut, data, length, nullptr);
    std::uint8_t replyBytes[QuadrinTunnel::kReplyBytes] = {};
    int replied = 0;
    QuadrinTunnel::Reply reply;
    return written && device->ReadPipe(m_tunnelIn, replyBytes, sizeof replyBytes, &replied) &&
           QuadrinTunnel::ReadReply(replyBytes, replied, reply) && reply.length == 0 && reply.status == 0;
}

bool QuadrinDriver::QueryTunnelEndpoints()
{
    std::uint8_t answer[2] = {};
    int got = 0;
    if (!VendorIn(QuadrinRequest::kTunnelEndpoints, 0, 0, answer, 2, &got) || got < 2)
        return false;
    const bool firstIn = (answer[0] & 0x80) != 0;
    const bool secondIn = (answer[1] & 0x80) != 0;
    if (firstIn == secondIn)
        return false;
    m_tunnelIn = firstIn ? answer[0] : answer[1];
    m_tunnelOut = firstIn ? answer[1] : answer[0];
    return true;
}

bool QuadrinDriver::ConfigureForProduct()
{
    m_oneByteStopPayload = false;
    m_drainAfterStop = false;
    UsbDriver* device = m_device.load();
    if (device && device->GetProductId() == kDrainProductId) {
        m_oneByteStopPayload = true;
        std::int8_t info[QuadrinRequest::kDeviceInfoBytes] = {};
        VendorIn(QuadrinRequest::kDeviceInfo, 0, 0, info, QuadrinRequest::kDeviceInfoBytes);
        m_drainAfterStop = info[0] * 256 + info[1] >= 2;
    }
    return true;
}

// ---- FIFOs ----

bool QuadrinDriver::CreateChannelFifos(int count)
{
    std::lock_guard lock(m_fifoMutex);
    m_fifos.clear();
    m_fifoViews.clear();
    for (int i = 0; i < count; ++i) {
        auto fifo = std::make_unique<ByteRingBuffer>();
        fifo->Init(kFifoBytes);
        m_fifoViews.push_back(fifo.get());
        m_fifos.push_back(std::move(fifo));
    }
    return true;
}

void QuadrinDriver::DeleteFifos()
{
    std::lock_guard lock(m_fifoMutex);
    m_fifoViews.clear();
    m_fifos.clear();
}

int QuadrinDriver::GetFifoCount() const
{
    std::lock_guard lock(m_fifoMutex);
    return int(m_fifos.size());
}

ByteRingBuffer* QuadrinDriver::FifoOf(int channel) const
{
    return channel >= 0 && channel < int(m_fifoViews.size()) ? m_fifoViews[std::size_t(channel)] : nullptr;
}

// ---- Streaming ----

bool QuadrinDriver::StartStreaming(const std::array<std::int16_t, kStreamChannels>* startValues)
{
    if (!startValues)
        return false;
    int fifoCount = 0;
    bool anySampled = false;
    {
        std::lock_guard lock(m_fifoMutex);
        m_demux.Reset();
        fifoCount = int(m_fifos.size());
        for (int channel = 0; channel < fifoCount; ++channel) {
            if (ByteRingBuffer* fifo = FifoOf(channel)) {
                fifo->Clear();
                anySampled = anySampled || (channel < kStreamChannels && (*startValues)[std::size_t(channel)] != -1);
            }
        }
    }
    if (!anySampled)
        return true;
    m_streamError = QuadrinStreamError::kNone;
    if (UsbDriver* device = m_device.load())
        device->ResetPipe(kStreamEndpoint);
    bool sent = false;
    if (fifoCount < 2) {
        sent = VendorOut(QuadrinRequest::kStartStream, std::uint16_t((*startValues)[0]), 0);
    } else {
        const int entries = std::min(fifoCount, kStreamChannels);
        std::uint8_t data[2 * kStreamChannels];
        for (int i = 0; i < entries; ++i)
            qToLittleEndian<qint16>((*startValues)[std::size_t(i)], data + 2 * i);
        sent = VendorOut(QuadrinRequest::kStartStream, 0, 0, data, 2 * entries);
    }
    if (sent) {
        m_stopRequest = false;
        m_streaming = true;
        m_busyPasses = kBusyPassesAfterStart;
        WakeReader();
    }
    return sent;
}

bool QuadrinDriver::StopStreaming(int channel, int value)
{
    m_busyPasses = 0;
    m_stopRequest = true;
    WakeReader();
    const std::uint8_t payload = 0;
    const bool stopped = VendorOut(QuadrinRequest::kStopStream, std::uint16_t(value & 0x7FF), std::uint16_t(channel),
                                   m_oneByteStopPayload ? &payload : nullptr, m_oneByteStopPayload ? 1 : 0);
    UsbDriver* device = m_device.load();
    if (m_drainAfterStop && device) {
        std::uint8_t scratch[kDrainBytes];
        for (int i = 0; i < kDrainReads; ++i)
            device->ReadPipe(kStreamEndpoint, scratch, kDrainBytes, nullptr);
    }
    return stopped;
}

bool QuadrinDriver::ReadChannelFifo(int channel, std::uint8_t* buffer, int capacity, int granule, int& count)
{
    count = 0;
    {
        std::lock_guard lock(m_fifoMutex);
        ByteRingBuffer* fifo = FifoOf(channel);
        if (!fifo)
            return false;
        fifo->Get(buffer, capacity, &count, granule);
    }
    return count > 0 || m_streaming.load();
}

void QuadrinDriver::StopStreamWithError(int error)
{
    m_streamError = error;
    m_streaming = false;
}

void QuadrinDriver::ServiceStreamOnce(std::uint8_t* buffer, int capacity)
{
    if (m_stopRequest.exchange(false))
        m_streaming = false;
    UsbDriver* device = m_device.load();
    if (!device || !m_streaming.load() || m_quit.load())
        return;
    int got = 0;
    if (!device->ReadPipe(kStreamEndpoint, buffer, capacity, &got)) {
        qDebug() << "Quadrin stream read error";
        std::uint8_t channel = 0;
        {
            std::lock_guard lock(m_fifoMutex);
            channel = m_demux.CurrentChannel();
        }
        ChannelStatus status;
        const bool answered = ReadChannelStatus(channel, status);
        StopStreamWithError(answered && status.state == 2 ? QuadrinStreamError::kDeviceStopped
                                                          : QuadrinStreamError::kReadFailure);
        device->ResetPipe(kStreamEndpoint);
        return;
    }
    got = std::clamp(got, 0, capacity);
    int error = QuadrinStreamError::kNone;
    {
        std::lock_guard lock(m_fifoMutex);
        if (m_fifos.size() == 1)
            error = QuadrinStreamDemux::FeedRaw(buffer, got, *m_fifos.front());
        else if (!m_fifos.empty() && m_streamError.load() == QuadrinStreamError::kNone)
            error = m_demux.Feed(buffer, got, m_fifoViews.data(), int(m_fifoViews.size()));
    }
    if (error != QuadrinStreamError::kNone)
        StopStreamWithError(error);
}

void QuadrinDriver::WakeReader()
{
    QMutexLocker lock(&m_wakeMutex);
    m_wake.wakeAll();
}

void QuadrinDriver::PaceReader()
{
    if (m_busyPasses.load() > 0) {
        --m_busyPasses;
        return;
    }
    QMutexLocker lock(&m_wakeMutex);
    if (!m_quit.load())
        m_wake.wait(&m_wakeMutex, m_streaming.load() ? kStreamingWaitMs : kIdleWaitMs);
}

void QuadrinDriver::RunReaderLoop()
{
    std::vector<std::uint8_t> buffer(kStreamReadBytes);
    while (!m_quit.load()) {
        PaceReader();
        if (m_quit.load())
            break;
        ServiceStreamOnce(buffer.data(), kStreamReadBytes);
    }
}
