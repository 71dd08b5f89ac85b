#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "hardware/wired/usb/USBToSerialDriver.h"
#include "hardware/wired/older/ReaderWait.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/older/SimulatedUsbSerialBridge.h"
#include "support/LogCapture.h"

namespace {

using SimDevices::SimulatedUsbSerialBridge;
using OlderTestSupport::Eventually;
using TestSupport::LogCapture;

// Answers every byte with the byte plus one.
class IncrementingPeer final : public SimDevices::SimulatedSerialPeer {
public:
    std::vector<std::uint8_t> Receive(const std::uint8_t* bytes, int length) override
    {
        std::vector<std::uint8_t> answer(bytes, bytes + length);
        for (std::uint8_t& byte : answer)
            ++byte;
        return answer;
    }
};

struct BridgeRig {
    BridgeRig() : key(bus.Plug(device)), usb(bus.Open(key), 0x0945, 256, false) {}

    std::vector<std::uint8_t> RequestCodes(std::size_t from = 0) const
    {
        std::vector<std::uint8_t> codes;
        const auto requests = device.Requests();
        for (std::size_t i = from; i < requests.size(); ++i)
            codes.push_back(requests[i].request);
        return codes;
    }

    IncrementingPeer peer;
    SimulatedUsbSerialBridge device{&peer};
    Platform::SimulatedUsbBus bus;
    std::uint64_t key;
    WinUsbDriver usb;
};

TEST(USBToSerialDriver, ConfigureSendsFlowControlRateAndApply)
{
    struct Case {
        int baud;
        std::uint8_t rateRequest;
        std::uint16_t rateValue;
    };
    for (const Case& c : {Case{19200, 0x11, 19200}, Case{9600, 0x11, 9600}, Case{57600, 0x12, 13},
                          Case{115200, 0x12, 6}, Case{125000, 0x12, 6}}) {
        BridgeRig rig;
        USBToSerialDriver bridge(false);
        bridge.AttachDevice(&rig.usb);
        EXPECT_TRUE(bridge.Configure(c.baud, 0, 8, 1));
        const auto requests = rig.device.Requests();
        ASSERT_EQ(requests.size(), 4u) << c.baud;
        EXPECT_EQ(requests[0].request, 0x16);
        EXPECT_EQ(requests[0].value, 1);
        EXPECT_EQ(requests[1].request, 0x13);
        EXPECT_EQ(requests[2].request, c.rateRequest) << c.baud;
        EXPECT_EQ(requests[2].value, c.rateValue) << c.baud;
        EXPECT_EQ(requests[3].request, 0x10);
        EXPECT_EQ(requests[3].value, 0);
    }
    USBToSerialDriver unattached(false);
    EXPECT_FALSE(unattached.Configure(19200, 0, 8, 1)) << "the null driver refuses the flow control";
}

TEST(USBToSerialDriver, DeviceIsNullUntilAttachedAndForTheNullDriver)
{
    BridgeRig rig;
    USBToSerialDriver bridge(true);
    EXPECT_EQ(bridge.GetUsbDriver(), nullptr);
    EXPECT_EQ(&bridge.GetUsbDevice(), &UsbDriver::Null());
    EXPECT_TRUE(bridge.AttachDevice(&rig.usb));
    EXPECT_EQ(bridge.GetUsbDriver(), &rig.usb);
    EXPECT_TRUE(bridge.AttachDevice(nullptr));
    EXPECT_EQ(bridge.GetUsbDriver(), nullptr);
    EXPECT_TRUE(bridge.StopReader());
}

TEST(USBToSerialDriver, WrittenBytesComeBackThroughTheReader)
{
    BridgeRig rig;
    USBToSerialDriver bridge(rig.usb);
    const char hello[] = {1, 2, 3};
    EXPECT_TRUE(bridge.WriteData(hello, 3));
    char answer[3] = {};
    int got = 0;
    Platform::SimulatedClock clock;
    // The three bytes arrive before the time-out, which the clock never
    // reaches.
    EXPECT_TRUE(bridge.ReadData(answer, 3, &got, 500));
    EXPECT_EQ(got, 3);
    EXPECT_EQ(answer[2], 4);
}

TEST(USBToSerialDriver, AShortReadReturnsWhatCameOnceTheTimeOutHasPassed)
{
    BridgeRig rig;
    USBToSerialDriver bridge(rig.usb);
    Platform::SimulatedClock clock;
    rig.device.Deliver({9, 9, 9, 9});
    ASSERT_TRUE(Eventually([&] { return rig.device.Undelivered() == 0; }));
    std::atomic<bool> returned{false};
    int got = -1;
    bool read = false;
    std::thread reader([&] {
        char buffer[10];
        read = bridge.ReadData(buffer, 10, &got, 200);
        returned = true;
    });
    // The reader may start its wait late (a loaded machine may not run it for
    // a while): the clock moves on in steps until it returns, which it does
    // only once 200 ms have passed on its clock. A real-time guard keeps a
    // reader that never returns from hanging the run.
    int advanced = 0;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!returned.load() && std::chrono::steady_clock::now() < guard) {
        clock.AdvanceMilliseconds(1);
        ++advanced;
        std::this_thread::yield();
    }
    ASSERT_TRUE(returned.load());
    EXPECT_GE(advanced, 200);
    reader.join();
    EXPECT_TRUE(read);
    EXPECT_EQ(got, 4);
}

TEST(USBToSerialDriver, AnOverflowIsReportedOnceAfterTheBytesBeforeIt)
{
    BridgeRig rig;
    USBToSerialDriver bridge(rig.usb);
    LogCapture capture;
    // 63,488 bytes fit; the next 2,048 reach the reserve and are lost.
    rig.device.Deliver(std::vector<std::uint8_t>(31 * 2048, 7));
    ASSERT_TRUE(Eventually([&] { return rig.device.Undelivered() == 0; }));
    rig.device.Deliver(std::vector<std::uint8_t>(2048, 8));
    ASSERT_TRUE(Eventually([&] { return capture.Count(QStringLiteral("UsbToSerial Data thread overflow")) == 1; }));
    std::vector<char> buffer(65536);
    int got = 0;
    EXPECT_TRUE(bridge.ReadData(buffer.data(), unsigned(buffer.size()), &got, 0));
    EXPECT_EQ(got, 31 * 2048);
    EXPECT_EQ(buffer[std::size_t(got - 1)], 7);
    EXPECT_FALSE(bridge.ReadData(buffer.data(), 16, &got, 0));
    EXPECT_EQ(capture.Count(QStringLiteral("ReadData failed due to overflow")), 1);
    rig.device.Deliver({5});
    ASSERT_TRUE(Eventually([&] { return rig.device.Undelivered() == 0; }));
    EXPECT_TRUE(Eventually([&] { return bridge.ReadData(buffer.data(), 16, &got, 0) && got == 1; }))
        << "reads work again";
}

TEST(USBToSerialDriver, PurgesFlushAndStop)
{
    BridgeRig rig;
    USBToSerialDriver bridge(rig.usb);
    rig.device.pendingStatusReads = 3;
    bridge.Flush();
    EXPECT_EQ(rig.RequestCodes(), (std::vector<std::uint8_t>{0x17, 0x17, 0x17, 0x17}))
        << "reads status until nothing is pending";
    rig.device.pendingStatusReads = 50;
    bridge.Flush();
    EXPECT_EQ(rig.RequestCodes(4).size(), 10u) << "ten rounds at most";
    bridge.PurgeReceive();
    bridge.PurgeTransmit();
    const auto requests = rig.device.Requests();
    EXPECT_EQ(requests[requests.size() - 2].value, 1);
    EXPECT_EQ(requests[requests.size() - 1].value, 2);
    EXPECT_TRUE(bridge.StopReader());
    EXPECT_EQ(rig.device.Requests().back().request, 0x10);
}

TEST(USBToSerialDriver, FailingReadsResetThePipeAndNeverEndTheReader)
{
    BridgeRig rig;
    rig.device.failReads = true;
    USBToSerialDriver bridge(rig.usb);
    const char byte = 1;
    EXPECT_TRUE(bridge.WriteData(&byte, 1));
    rig.device.failReads = false;
    char answer = 0;
    int got = 0;
    Platform::SimulatedClock clock;
    EXPECT_TRUE(Eventually([&] { return bridge.ReadData(&answer, 1, &got, 0) && got == 1; }));
    EXPECT_EQ(answer, 2);
}

}  // namespace
