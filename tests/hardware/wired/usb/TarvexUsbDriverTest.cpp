#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "hardware/wired/WinBTScanner.h"
#include "hardware/wired/serial/ClassicBTScanner.h"
#include "hardware/wired/serial/EventuallyTrue.h"
#include "hardware/wired/usb/RecordingUsbListener.h"
#include "hardware/wired/usb/TarvexUsbDriverMgr.h"
#include "hardware/wired/usb/tarvex/TarvexUsbDriver.h"
#include "platform/bluetooth/classic/SimulatedClassicRadio.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/serial/SimulatedLinkAdapter.h"
#include "support/LogCapture.h"

namespace {

using SerialTestSupport::EventuallyTrue;
using namespace std::chrono_literals;

constexpr quint64 kFirstLinkAdapter = 0x0011223355A1;
constexpr quint64 kSecondLinkAdapter = 0x0011223355A2;
const QString kFirstLinkAdapterName = QStringLiteral("Link Adapter 10234");
const QString kSecondLinkAdapterName = QStringLiteral("Link Adapter 20345");

// Two link adapters in range of the simulated classic radio, reached through
// the classic scanner's links; each adapter's far end is served by a
// simulated adapter once the driver opens its link.
class LinkAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        radio.AddDevice({kFirstLinkAdapterName, kFirstLinkAdapter, true, true, QStringLiteral("8096")});
        radio.AddDevice({kSecondLinkAdapterName, kSecondLinkAdapter, true, true, QStringLiteral("8096")});
        WinBTScanner::Instance() = &ClassicBTScanner::GetInstance();
        for (SimulatedLinkAdapter* adapter : {&first, &second})
            adapter->SetAnswer(0xED, QByteArray("\x0C\x00", 2));
    }
    void TearDown() override
    {
        first.HangUp();
        second.HangUp();
        WinBTScanner::Instance() = nullptr;
        ClassicBTScanner::DestroyInstance();
    }

    // Runs the connecting call while the simulated adapter takes up the far
    // end of the link it opens.
    template <typename Call>
    auto WithAdapter(SimulatedLinkAdapter& adapter, quint64 address, Call call)
    {
        auto result = std::async(std::launch::async, call);
        EXPECT_TRUE(EventuallyTrue([&] {
            const int farEnd = radio.TakeFarEnd(address);
            if (farEnd >= 0)
                adapter.Attach(farEnd);
            return farEnd >= 0;
        }));
        return result.get();
    }
    bool ConnectFirst(TarvexUsbDriver& driver)
    {
        return WithAdapter(first, kFirstLinkAdapter, [&] { return driver.Connect(kFirstLinkAdapterName); });
    }

    Platform::SimulatedClock clock{4'000'000'000};
    TestSupport::LogCapture log;
    Platform::SimulatedClassicRadio radio;
    SimulatedLinkAdapter first;
    SimulatedLinkAdapter second;
};

TEST_F(LinkAdapterTest, ConnectingLearnsTheProductAndEveryRequestTravelsInItsOwnFrame)
{
    TarvexUsbDriver driver;
    EXPECT_EQ(driver.GetProductId(), 0);
    ASSERT_TRUE(ConnectFirst(driver));
    EXPECT_EQ(driver.GetProductId(), 12);
    EXPECT_EQ(driver.GetDeviceName(), kFirstLinkAdapterName);
    EXPECT_EQ(driver.GetVendorId(), 0x0945);
    EXPECT_EQ(driver.GetConnectionType(), 2);

    first.SetAnswer(0x20, "wxyz");
    char answer[8] = {};
    int actual = -1;
    ASSERT_TRUE(driver.VendorRequestIn(0x20, 5, 6, answer, 4, &actual));
    EXPECT_EQ(QByteArray(answer, actual), QByteArray("wxyz"));
    ASSERT_TRUE(driver.VendorRequestOut(0x21, 1, 2, "abc", 3));

    const std::vector<SimulatedLinkAdapter::Request> requests = first.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].code, 0xED);
    EXPECT_EQ(requests[0].flags & ~0x10, 0xC2);
    EXPECT_EQ(requests[0].length, 2);
    EXPECT_EQ(requests[1].value, 5);
    EXPECT_EQ(requests[1].index, 6);
    EXPECT_EQ(requests[2].flags & ~0x10, 0x42);
    EXPECT_EQ(requests[2].data, QByteArray("abc"));
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].counter, (requests[i - 1].counter + 1) & 0xFFFF) << i;
        EXPECT_EQ((requests[i].flags ^ requests[i - 1].flags) & 0x10, 0x10) << "the toggle bit alternates";
    }
}

TEST_F(LinkAdapterTest, AnAdapterThatAnswersOnlyF2IsProductElevenPolledForItsStream)
{
    first.SetAnswer(0xED, QByteArray());
    first.SetAnswer(0xF2, "1");
    first.SetAnswer(0x08, "data");
    TarvexUsbDriver driver;
    ASSERT_TRUE(ConnectFirst(driver));
    EXPECT_EQ(driver.GetProductId(), TarvexUsbDriver::OnlyF2ProductId);
    char read[8] = {};
    int actual = 0;
    ASSERT_TRUE(driver.ReadPipe(0x82, read, 8, &actual));
    EXPECT_EQ(QByteArray(read, actual), QByteArray("data"));
    ASSERT_TRUE(driver.ReadPipe(0x82, read, 8, &actual));
    const std::vector<SimulatedLinkAdapter::Request> requests = first.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].code, 0xF2);
    EXPECT_EQ(requests[1].length, 64);
    EXPECT_EQ(requests[2].code, 0x08);
    EXPECT_EQ(requests[3].value, requests[2].value + 1) << "the data-request counter counts the reads";
}

TEST_F(LinkAdapterTest, AnAdapterThatNamesNoProductIsClosed)
{
    first.SetAnswer(0xED, QByteArray());
    TarvexUsbDriver driver;
    EXPECT_FALSE(ConnectFirst(driver));
    EXPECT_LT(driver.GetProductId(), 0);
    EXPECT_FALSE(driver.IsPortOpen());
    EXPECT_TRUE(driver.GetDeviceName().isEmpty());
}

TEST_F(LinkAdapterTest, StreamDataAreReadFromTheBufferAndTheStreamStartEmptiesIt)
{
    TarvexUsbDriver driver;
    ASSERT_TRUE(ConnectFirst(driver));
    ASSERT_TRUE(first.SendStream("old"));
    char read[8] = {};
    int actual = 0;
    ASSERT_TRUE(EventuallyTrue([&] { return driver.ReadPipe(0x82, read, 2, &actual) && actual == 2; }));
    EXPECT_EQ(QByteArray(read, 2), QByteArray("ol"));
    ASSERT_TRUE(first.SendStream("stale"));
    ASSERT_TRUE(driver.VendorRequestOut(0x21, 0, 0, nullptr, 0)) << "the stream arrives before this answer";
    ASSERT_TRUE(driver.VendorRequestOut(0x82, 0, 0, nullptr, 0));
    ASSERT_TRUE(first.SendStream("new"));
    ASSERT_TRUE(EventuallyTrue([&] { return driver.ReadPipe(0x82, read, 8, &actual) && actual > 0; }));
    EXPECT_EQ(QByteArray(read, actual), QByteArray("new"));
    EXPECT_TRUE(driver.ReadPipe(0x82, read, 8, &actual)) << "an open port reads nothing successfully";
    EXPECT_EQ(actual, 0);
}

TEST_F(LinkAdapterTest, LinkFailuresCloseThePort)
{
    TarvexUsbDriver driver;
    ASSERT_TRUE(ConnectFirst(driver));

    // No answer within 10 s of the platform clock.
    first.Ignore(0x30);
    auto request = std::async(std::launch::async, [&] { return driver.VendorRequestOut(0x30, 0, 0, nullptr, 0); });
    ASSERT_TRUE(first.WaitForRequests(2, 2000));
    clock.AdvanceMilliseconds(TarvexUsbDriver::ResponseTimeoutMs);
    EXPECT_FALSE(request.get());
    EXPECT_EQ(log.Count(QStringLiteral("VendorRequestOut timed out: Closing serial port.")), 1);
    EXPECT_FALSE(driver.IsPortOpen());
    EXPECT_FALSE(driver.VendorRequestIn(0x20, 0, 0, nullptr, 0, nullptr)) << "nothing goes out on a closed port";
}

TEST_F(LinkAdapterTest, ABadChecksumAndAHungUpPeerCloseThePort)
{
    TarvexUsbDriver checked;
    ASSERT_TRUE(ConnectFirst(checked));
    ASSERT_TRUE(first.SendRaw(QByteArray("\x55\x02\x00\x38\xC5", 5)));
    EXPECT_TRUE(EventuallyTrue([&] { return !checked.IsPortOpen(); }));
    EXPECT_EQ(log.Count(QStringLiteral("Recv IAP Checksum Failed\r\n")), 1);

    TarvexUsbDriver hungUp;
    ASSERT_TRUE(WithAdapter(second, kSecondLinkAdapter, [&] { return hungUp.Connect(kSecondLinkAdapterName); }));
    second.HangUp();
    EXPECT_TRUE(EventuallyTrue([&] { return !hungUp.IsPortOpen(); }));
    EXPECT_EQ(log.Count(QStringLiteral("Serial Read failed: Closing serial port.")), 1);
}

TEST_F(LinkAdapterTest, OversizedAndRefusedRequestsSendNothing)
{
    TarvexUsbDriver driver;
    ASSERT_TRUE(ConnectFirst(driver));
    const QByteArray tooMuch(8193, 'x');
    EXPECT_FALSE(driver.VendorRequestOut(0x21, 0, 0, tooMuch.constData(), tooMuch.size()));
    EXPECT_FALSE(driver.VendorRequestOut(0xF0, 0, 0, nullptr, 0));
    char answer[4];
    EXPECT_FALSE(driver.VendorRequestIn(0xF0, 0, 0, answer, 4, nullptr));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(first.Requests().size(), 1u);
    EXPECT_TRUE(driver.IsPortOpen());
}

class TarvexUsbDriverMgrTest : public LinkAdapterTest {
protected:
    UsbDriver* FindFirst(UsbDriverEventHandler* listener)
    {
        return WithAdapter(first, kFirstLinkAdapter,
                           [&] { return manager.FindStashedDriver(listener, kFirstLinkAdapterName); });
    }

    TarvexUsbDriverMgr manager;
    WiredTestSupport::RecordingUsbListener listener;
};

TEST_F(TarvexUsbDriverMgrTest, ANewNameIsConnectedStashedAndFoundAgain)
{
    UsbDriver* driver = FindFirst(&listener);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(listener.arrived, std::vector<UsbDriver*>{driver});
    EXPECT_TRUE(TarvexUsbDriverMgr::KnowsDevice(kFirstLinkAdapterName));
    EXPECT_EQ(manager.FindStashedDriver(&listener, kFirstLinkAdapterName), driver);
    EXPECT_EQ(listener.arrived.size(), 1u) << "an active driver is handed out without a notice";

    manager.StashDriver(listener, driver);
    EXPECT_EQ(listener.removed, std::vector<UsbDriver*>{driver});
    EXPECT_FALSE(manager.IsConnected(kFirstLinkAdapterName));
    std::vector<UsbDriver*> listed;
    manager.GetDrivers(listed, -1);
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(manager.FindStashedDriver(&listener, kFirstLinkAdapterName), driver);
    EXPECT_EQ(log.Count(QStringLiteral("Found stashed driver: Link Adapter 10234")), 1);
    EXPECT_EQ(listener.arrived.size(), 2u);
    manager.GetDrivers(listed, 12);
    EXPECT_EQ(listed, std::vector<UsbDriver*>{driver});

    manager.StashDriver(listener, nullptr);
    manager.ScanForDevices(listener);
    EXPECT_EQ(listener.arrived.size(), 3u) << "the scan brings the stash back";
    EXPECT_TRUE(manager.IsConnected(kFirstLinkAdapterName));
    manager.ReleaseDevices(listener, nullptr);
    EXPECT_FALSE(TarvexUsbDriverMgr::KnowsDevice(kFirstLinkAdapterName));
}

TEST_F(TarvexUsbDriverMgrTest, AScanRemovesNeighbouringDeadDriversAndConnectsPendingNames)
{
    UsbDriver* one = FindFirst(&listener);
    UsbDriver* two = WithAdapter(second, kSecondLinkAdapter,
                                 [&] { return manager.FindStashedDriver(&listener, kSecondLinkAdapterName); });
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    first.HangUp();
    second.HangUp();
    ASSERT_TRUE(EventuallyTrue([&] {
        return !dynamic_cast<TarvexUsbDriver*>(one)->IsPortOpen() && !dynamic_cast<TarvexUsbDriver*>(two)->IsPortOpen();
    }));
    manager.ScanForDevices(listener);
    EXPECT_EQ(listener.removed, (std::vector<UsbDriver*>{one, two}));
    std::vector<UsbDriver*> listed;
    manager.GetDrivers(listed, -1);
    EXPECT_TRUE(listed.empty());

    SimulatedLinkAdapter again;
    again.SetAnswer(0xED, QByteArray("\x0C\x00", 2));
    manager.AddPendingName(kFirstLinkAdapterName);
    WithAdapter(again, kFirstLinkAdapter, [&] {
        manager.ScanForDevices(listener);
        return 0;
    });
    EXPECT_EQ(listener.arrived.size(), 3u);
    EXPECT_TRUE(manager.IsConnected(kFirstLinkAdapterName));
    manager.ReleaseDevices(listener, nullptr);
}

TEST_F(TarvexUsbDriverMgrTest, AllDriversAreListedStashingDropsThePendingNamesAndReleaseGoesInListOrder)
{
    UsbDriver* one = FindFirst(&listener);
    UsbDriver* two = WithAdapter(second, kSecondLinkAdapter,
                                 [&] { return manager.FindStashedDriver(&listener, kSecondLinkAdapterName); });
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Adapters do not tell their product apart: every one is listed.
    for (const int productId : {-1, 12, 4711}) {
        std::vector<UsbDriver*> listed;
        manager.GetDrivers(listed, productId);
        EXPECT_EQ(listed, (std::vector<UsbDriver*>{one, two})) << productId;
    }

    // A name waiting for the next scan is forgotten once a driver is
    // stashed: the scan brings back only the stash and opens no link.
    constexpr quint64 kThirdLinkAdapter = 0x0011223355A3;
    radio.AddDevice({QStringLiteral("Link Adapter 30456"), kThirdLinkAdapter, true, true, QStringLiteral("8096")});
    manager.AddPendingName(QStringLiteral("Link Adapter 30456"));
    manager.StashDriver(listener, one);
    EXPECT_EQ(listener.removed, std::vector<UsbDriver*>{one});
    EXPECT_TRUE(manager.IsConnected(kSecondLinkAdapterName));
    manager.ScanForDevices(listener);
    EXPECT_EQ(listener.arrived, (std::vector<UsbDriver*>{one, two, one}));
    EXPECT_LT(radio.TakeFarEnd(kThirdLinkAdapter), 0);

    listener.removed.clear();
    manager.ReleaseDevices(listener, nullptr);
    EXPECT_EQ(listener.removed, (std::vector<UsbDriver*>{two, one})) << "active list order: two, then the returned one";
}

TEST_F(TarvexUsbDriverMgrTest, ANameThatDoesNotConnectGivesNoDriver)
{
    EXPECT_EQ(manager.FindStashedDriver(&listener, QStringLiteral("Link Adapter 99999")), nullptr);
    EXPECT_TRUE(listener.arrived.empty());
}

}  // namespace
