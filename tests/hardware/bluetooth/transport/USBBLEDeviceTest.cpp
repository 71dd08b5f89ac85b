#include "hardware/bluetooth/transport/USBBLEDevice.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "hardware/wired/usb/UsbDriver.h"

namespace {

using Packet = std::vector<quint8>;

// A cable connection whose IN pipe blocks until a packet is queued or the
// pipe is aborted, and which ignores the detach request: a reader left
// blocked would hang the join.
class ScriptedCableDriver final : public UsbDriver {
public:
    int GetProductId() const override { return 1034; }
    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void*, int) override
    {
        Log(QStringLiteral("vendor %1 %2 %3").arg(request, 0, 16).arg(value).arg(index, 0, 16));
        return true;
    }
    bool WritePipe(std::uint8_t endpoint, const void* data, int length, int* actual) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (failWrites)
            return false;
        written.emplace_back(static_cast<const quint8*>(data), static_cast<const quint8*>(data) + length);
        writtenEndpoints.push_back(endpoint);
        *actual = length;
        return true;
    }
    bool ReadPipe(std::uint8_t, void* buffer, int length, int* actual) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_packets.empty() || m_aborted || failReads; });
        if (m_packets.empty())
            return false;
        const Packet packet = m_packets.front();
        m_packets.pop_front();
        *actual = std::min(length, int(packet.size()));
        std::memcpy(buffer, packet.data(), size_t(*actual));
        return true;
    }
    bool ResetPipe(std::uint8_t endpoint) override
    {
        Log(QStringLiteral("reset %1").arg(endpoint, 0, 16));
        return true;
    }
    bool AbortPipe(std::uint8_t endpoint) override
    {
        Log(QStringLiteral("abort %1").arg(endpoint, 0, 16));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aborted = true;
        m_changed.notify_all();
        return true;
    }

    void Queue(Packet packet)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_packets.push_back(std::move(packet));
        m_changed.notify_all();
    }
    void FailReads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        failReads = true;
        m_changed.notify_all();
    }
    QStringList Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    bool failWrites = false;
    bool failReads = false;
    std::vector<Packet> written;
    std::vector<int> writtenEndpoints;

private:
    void Log(const QString& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls << call;
    }
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Packet> m_packets;
    bool m_aborted = false;
    QStringList m_calls;
};

class RecordingDeviceEvents final : public IBLEDeviceEvents {
public:
    void OnDataReceived(quint32 id, const quint8* bytes, int length) override
    {
        Add(QStringLiteral("data %1 %2").arg(id, 0, 16).arg(length), Packet(bytes, bytes + length));
    }
    void OnLinkError(int code) override { Add(QStringLiteral("link error %1").arg(code), {}); }
    void OnError(quint32 id, int code) override { Add(QStringLiteral("error %1 %2").arg(id, 0, 16).arg(code), {}); }

    // Waits (real time, bounded) for the count of events.
    QStringList WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_added.wait_for(lock, std::chrono::seconds(5), [&] { return m_events.size() >= count; });
        return m_events;
    }
    Packet LastBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastBytes;
    }

private:
    void Add(const QString& event, Packet bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << event;
        if (!bytes.empty())
            m_lastBytes = std::move(bytes);
        m_added.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_added;
    QStringList m_events;
    Packet m_lastBytes;
};

TEST(USBBLEDevice, WritesAndReadRequestsGoOutFramedOnTheOutPipe)
{
    ScriptedCableDriver cable;
    USBBLEDevice device;
    device.SetUsbDriver(&cable);
    Packet payload(70);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = quint8(i);
    EXPECT_TRUE(device.SendData(0x4A000102, payload.data(), 70));
    EXPECT_TRUE(device.RecvDataReq(0x4A000203, 20));
    ASSERT_EQ(cable.written.size(), 2u);
    Packet expected{0x01, 0x02};
    expected.insert(expected.end(), payload.begin(), payload.begin() + 62);
    EXPECT_EQ(cable.written[0], expected);
    EXPECT_EQ(cable.written[1], (Packet{0x82, 0x03, 0x14}));
    EXPECT_EQ(cable.writtenEndpoints, (std::vector<int>{0x03, 0x03}));
}

TEST(USBBLEDevice, InPacketsReachTheReceiverOnTheirCharacteristic)
{
    ScriptedCableDriver cable;
    USBBLEDevice device;
    RecordingDeviceEvents events;
    device.SetDriver(&events);
    device.SetUsbDriver(&cable);
    Packet samples(18);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = quint8(0xA0 + i);
    // A one-byte packet has no address and is skipped.
    cable.Queue({0x01});
    Packet packet{0x01, 0x04};
    packet.insert(packet.end(), samples.begin(), samples.end());
    cable.Queue(packet);
    EXPECT_EQ(events.WaitFor(1), QStringList{QStringLiteral("data 4a000104 18")});
    EXPECT_EQ(events.LastBytes(), samples);
    device.SetDriver(nullptr);
}

TEST(USBBLEDevice, AttachingTakesTheProductAndDetachingAbortsTheReaderBeforeJoining)
{
    ScriptedCableDriver cable;
    {
        USBBLEDevice device;
        EXPECT_FALSE(device.IsConnected());
        device.SetUsbDriver(&cable);
        EXPECT_EQ(device.typeId, 1034);
        EXPECT_TRUE(device.IsConnected());
        EXPECT_TRUE(device.Connect(5000));
        EXPECT_TRUE(device.Disconnect());
        device.SetUsbDriver(nullptr);
        EXPECT_FALSE(device.IsConnected());
        EXPECT_FALSE(device.SendData(0x4A000002, nullptr, 0));
        EXPECT_EQ(cable.Calls(), (QStringList{QStringLiteral("reset 82"), QStringLiteral("reset 3"),
                                              QStringLiteral("vendor fb 0 3300"), QStringLiteral("abort 82")}));
    }
    // Destroyed while detached: nothing more goes to the cable.
    EXPECT_EQ(cable.Calls().size(), 4);
}

TEST(USBBLEDevice, PipeFailuresReachTheReceiver)
{
    ScriptedCableDriver cable;
    USBBLEDevice device;
    RecordingDeviceEvents events;
    device.SetDriver(&events);
    device.SetUsbDriver(&cable);
    cable.failWrites = true;
    EXPECT_FALSE(device.SendData(0x4A000002, nullptr, 0));
    EXPECT_FALSE(device.RecvDataReq(0x4A000103, 4));
    cable.FailReads();
    EXPECT_EQ(events.WaitFor(3), (QStringList{QStringLiteral("error 4a000002 -1"), QStringLiteral("error 4a000103 -1"),
                                              QStringLiteral("link error -1")}));
    device.SetDriver(nullptr);
}

}  // namespace
