#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "hardware/wired/usb/ByteRingBuffer.h"
#include "hardware/wired/usb/tarvex/IapFrames.h"

// The receiving side of one link adapter: cuts the bytes read from the link
// into frames, answers the request that waits with its response, and keeps
// the stream data the adapter sends on its own for the reader. One request
// waits at a time (the driver's request lock sees to it). Feed runs on the
// receive thread, everything else on the requesters' threads.
class IapLinkReceiver {
public:
    static constexpr int StreamBufferBytes = 65536;
    static constexpr std::uint8_t StreamDataRequest = 0x08;

    // closeLink is called, on the receive thread, when a frame's checksum
    // is bad.
    explicit IapLinkReceiver(std::function<void()> closeLink);

    // The request now waiting: its response data go into buffer (null for
    // an OUT request), at most capacity bytes, within timeoutMs of the
    // platform clock from now.
    void BeginRequest(std::uint8_t request, void* buffer, int capacity, int timeoutMs);
    // Waits until the response came or the time-out passed; the request no
    // longer waits either way. The bytes copied, or -1 without a response.
    int AwaitResponse();
    // The request no longer waits (it never went out).
    void CancelRequest();

    void Feed(const std::uint8_t* bytes, int count);

    // Up to length buffered stream bytes, oldest first; the count taken.
    int TakeStream(std::uint8_t* buffer, int length);
    void ClearStream();

private:
    // streamLock is the stream buffer's, held or not.
    void OnFrame(const std::uint8_t* frame, int length, bool checksumGood, std::unique_lock<std::mutex>& streamLock);
    void OnAdapterPacket(const IapFrames::RequestPacket& packet, std::unique_lock<std::mutex>& streamLock);
    void OnResponse(const IapFrames::RequestPacket& packet);

    const std::function<void()> m_closeLink;
    IapFrames::Parser m_parser;

    std::mutex m_streamMutex;
    ByteRingBuffer m_stream;

    // The waiting request, 0 when none.
    std::mutex m_responseMutex;
    std::condition_variable m_responseArrived;
    int m_pendingRequest = 0;
    void* m_pendingBuffer = nullptr;
    int m_pendingCapacity = 0;
    int m_received = 0;
    std::int64_t m_deadlineMs = 0;
};
