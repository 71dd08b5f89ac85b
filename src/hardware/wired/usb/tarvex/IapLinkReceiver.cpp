#include "hardware/wired/usb/tarvex/IapLinkReceiver.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <algorithm>
#include <cstring>

#include "platform/clock/ClockWaits.h"

IapLinkReceiver::IapLinkReceiver(std::function<void()> closeLink) : m_closeLink(std::move(closeLink))
{
    m_stream.Init(StreamBufferBytes);
}

void IapLinkReceiver::BeginRequest(std::uint8_t request, void* buffer, int capacity, int timeoutMs)
{
    std::lock_guard<std::mutex> lock(m_responseMutex);
    m_deadlineMs = Platform::NowMilliseconds() + timeoutMs;
    m_pendingRequest = request;
    m_pendingBuffer = buffer;
    m_pendingCapacity = buffer != nullptr ? capacity : 0;
    m_received = 0;
}

int IapLinkReceiver::AwaitResponse()
{
    std::unique_lock<std::mutex> lock(m_responseMutex);
    const bool answered = Platform::WaitUntilMilliseconds(m_responseArrived, lock, m_deadlineMs,
                                               [this] { return m_pendingRequest == 0; });
    // A late response must not write into a buffer its caller gave up.
    m_pendingRequest = 0;
    m_pendingBuffer = nullptr;
    return answered ? m_received : -1;
}

void IapLinkReceiver::CancelRequest()
{
    std::lock_guard<std::mutex> lock(m_responseMutex);
    m_pendingRequest = 0;
    m_pendingBuffer = nullptr;
}

void IapLinkReceiver::Feed(const std::uint8_t* bytes, int count)
{
    // Taken at the first stream packet and held for the rest of these
    // bytes' stream packets, not once a packet; let go before anything else.
    std::unique_lock<std::mutex> streamLock(m_streamMutex, std::defer_lock);
    m_parser.Feed(bytes, count, [&](const std::uint8_t* frame, int length, bool checksumGood) {
        OnFrame(frame, length, checksumGood, streamLock);
    });
}

void IapLinkReceiver::OnFrame(const std::uint8_t* frame, int length, bool checksumGood,
                              std::unique_lock<std::mutex>& streamLock)
{
    if (!checksumGood) {
        qDebug().noquote() << QStringLiteral("Recv IAP Checksum Failed\r\n");
        if (streamLock.owns_lock())
            streamLock.unlock();
        m_closeLink();
        return;
    }
    const int command = IapFrames::FrameCommand(frame, length);
    if (command == IapFrames::AdapterIgnoredCommand)
        return;
    if (command != IapFrames::AdapterPacketCommand) {
        // A payload too short to name its command is logged as command 00.
        qDebug().noquote() << QString::asprintf("Unexpected iAP packet: %02x", command < 0 ? 0 : command);
        return;
    }
    IapFrames::RequestPacket packet;
    if (!IapFrames::ReadRequestPacket(frame, length, packet)) {
        qDebug().noquote() << QStringLiteral("Invalid Quarvo packet header");
        return;
    }
    if ((packet.flags & IapFrames::FlagOwnInitiative) != 0) {
        OnAdapterPacket(packet, streamLock);
        return;
    }
    if (streamLock.owns_lock())
        streamLock.unlock();
    OnResponse(packet);
}

void IapLinkReceiver::OnAdapterPacket(const IapFrames::RequestPacket& packet, std::unique_lock<std::mutex>& streamLock)
{
    if (packet.request != StreamDataRequest) {
        qDebug().noquote() << QString::asprintf("Unexpected Quarvo request packet: %02x", packet.request);
        return;
    }
    if (!streamLock.owns_lock())
        streamLock.lock();
    // What does not fit is dropped.
    m_stream.Put(packet.data, packet.length);
}

void IapLinkReceiver::OnResponse(const IapFrames::RequestPacket& packet)
{
    {
        std::lock_guard<std::mutex> lock(m_responseMutex);
        if (m_pendingRequest == 0 || m_pendingRequest != packet.request) {
            qDebug().noquote() << QString::asprintf("Invalid Quarvo packet response:L %02x|%02x", m_pendingRequest,
                                                    packet.request);
            return;
        }
        if (m_pendingBuffer != nullptr) {
            m_received = std::min(packet.length, m_pendingCapacity);
            if (m_received > 0)
                std::memcpy(m_pendingBuffer, packet.data, static_cast<std::size_t>(m_received));
        }
        m_pendingRequest = 0;
        m_pendingBuffer = nullptr;
    }
    m_responseArrived.notify_all();
}

int IapLinkReceiver::TakeStream(std::uint8_t* buffer, int length)
{
    int got = 0;
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_stream.Get(buffer, length, &got);
    return got;
}

void IapLinkReceiver::ClearStream()
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_stream.Clear();
}
