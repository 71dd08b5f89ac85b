/*
 * Exercises the simulated Bluetooth LE radio from both ends: a test peer registered with the radio
 * takes the writes, while a link opened through the radio discovers, subscribes and writes. The
 * fixture registers the peer before each test, and the tests steer the radio by peer address to
 * refuse, drop or notify. Service discovery is what brings a link up, so tests that need traffic
 * call it first. The counts kept by the handlers and the peer are atomic, since a notification can
 * arrive from another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/bluetooth/SimulatedBleRadio.h"

namespace {

using Platform::BleUuid;
using Platform::BleUuidFromShort;
using Platform::BleWriteResult;

constexpr std::uint64_t kRadioTestPeerAddress = 0xA1B2C3D4E5F6;

const BleUuid kRadioTestService = {0x4A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Differs from the service's UUID in the sixth byte alone, 6 instead of 5, so mixing up the two or
// comparing only a prefix would show.
const BleUuid kRadioTestCharacteristic = {0x4A, 1, 2, 3, 4, 6, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// A peer with one service of one characteristic that counts what it is
// written.
class WriteCountingPeripheral final : public Platform::SimulatedBlePeripheral {
public:
    std::uint64_t Address() const override { return kRadioTestPeerAddress; }
    QString StackName() const override { return QStringLiteral("Stack name"); }
    std::vector<Service> Services() const override { return {{kRadioTestService, {kRadioTestCharacteristic}}}; }
    // Adds up bytes, not calls: one write of three bytes leaves 3.
    void OnWrite(const BleUuid&, const std::vector<std::uint8_t>& bytes) override { written += bytes.size(); }

    std::atomic<std::size_t> written{0};
};

struct RadioTestLinkEvents {
    std::atomic<int> notifications{0};
    std::atomic<int> lost{0};

    // The handlers capture this object by pointer, so it has to outlive every link that was given
    // them.
    Platform::BleLinkHandlers Handlers()
    {
        Platform::BleLinkHandlers handlers;
        handlers.notification = [this](const BleUuid&, const std::uint8_t*, int) { ++notifications; };
        handlers.linkLost = [this] { ++lost; };
        return handlers;
    }
};

class SimulatedBleRadioTest : public ::testing::Test {
protected:
    void SetUp() override { radio.Register(peer); }

    // Destroyed last of the three members. A link held in a test body goes before all of them, so
    // its handlers never point at dead counters.
    Platform::SimulatedBleRadio radio;
    WriteCountingPeripheral peer;
    RadioTestLinkEvents events;
};

TEST(BleUuidFromShort, ExpandsOntoTheBluetoothBaseUuid)
{
    // The short value fills the third and fourth bytes, high byte first: 0x180D becomes 0x18,
    // 0x0D. The other fourteen bytes come from the base UUID.
    const BleUuid expected = {0x00, 0x00, 0x18, 0x0D, 0x00, 0x00, 0x10, 0x00,
                              0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
    EXPECT_EQ(BleUuidFromShort(0x180D), expected);
}

TEST_F(SimulatedBleRadioTest, AdvertisementsReachOnlyARunningScan)
{
    Platform::BleAdvertisement advertisement;
    advertisement.address = kRadioTestPeerAddress;
    // Advertise tells whether a scan took the advertisement: false before the scan and after it,
    // true during it, which leaves one heard out of three sent.
    EXPECT_FALSE(radio.Advertise(advertisement));
    int heard = 0;
    ASSERT_TRUE(radio.StartScan([&](const Platform::BleAdvertisement& a) { heard += a.address == kRadioTestPeerAddress; }));
    EXPECT_TRUE(radio.Advertise(advertisement));
    radio.StopScan();
    EXPECT_FALSE(radio.Advertise(advertisement));
    EXPECT_EQ(heard, 1);
}

TEST_F(SimulatedBleRadioTest, ALinkDiscoversTheTableAndCarriesWrites)
{
    auto link = radio.OpenLink(kRadioTestPeerAddress, events.Handlers());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Name(), QStringLiteral("Stack name"));
    EXPECT_FALSE(link->IsConnected());
    const std::uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(link->WriteWithoutResponse(kRadioTestCharacteristic, bytes, 3, 2000), BleWriteResult::Unreachable)
        << "nothing goes out before the connection";
    // Discovery makes the connection: IsConnected is false before this call and true after it.
    const auto services = link->DiscoverServices(1000);
    ASSERT_TRUE(services.has_value());
    EXPECT_EQ(*services, std::vector<BleUuid>{kRadioTestService});
    EXPECT_TRUE(link->IsConnected());
    EXPECT_EQ(link->DiscoverCharacteristics(kRadioTestService, 1000), std::vector<BleUuid>{kRadioTestCharacteristic});
    // An unknown service gives an empty optional, which a caller can tell apart from a service
    // that has no characteristics.
    EXPECT_FALSE(link->DiscoverCharacteristics(kRadioTestCharacteristic, 1000).has_value()) << "not a service";
    EXPECT_EQ(link->WriteWithoutResponse(kRadioTestCharacteristic, bytes, 3, 2000), BleWriteResult::Written);
    EXPECT_EQ(peer.written, 3u);
    // The scripted result takes the place of delivery: the peer's count stays at 3 instead of
    // growing to 6.
    radio.SetWriteResult(kRadioTestPeerAddress, BleWriteResult::TimedOut);
    EXPECT_EQ(link->WriteWithoutResponse(kRadioTestCharacteristic, bytes, 3, 2000), BleWriteResult::TimedOut);
    EXPECT_EQ(peer.written, 3u);
}

TEST_F(SimulatedBleRadioTest, ScriptedFailures)
{
    // Two kinds of failure: a peer that can't be opened gives no link at all, as an unknown
    // address does, while one that can't be connected gives a link whose discovery fails.
    radio.SetOpenable(kRadioTestPeerAddress, false);
    EXPECT_EQ(radio.OpenLink(kRadioTestPeerAddress, {}), nullptr);
    EXPECT_EQ(radio.OpenLink(0x1234, {}), nullptr) << "nobody at that address";
    radio.SetOpenable(kRadioTestPeerAddress, true);
    radio.SetConnectable(kRadioTestPeerAddress, false);
    auto link = radio.OpenLink(kRadioTestPeerAddress, {});
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->DiscoverServices(1000).has_value());
    // IsConnected answers for the device, not for this link's own efforts: it turns true although
    // discovery over the link has just failed.
    radio.SetConnectedElsewhere(kRadioTestPeerAddress, true);
    EXPECT_TRUE(link->IsConnected());
}

TEST_F(SimulatedBleRadioTest, NotificationsFlowOnlyWhileEnabled)
{
    auto link = radio.OpenLink(kRadioTestPeerAddress, events.Handlers());
    ASSERT_TRUE(link->DiscoverServices(1000).has_value());
    // Of the three notifications sent in this test only the middle one, between enabling and
    // disabling, counts; the return value says whether it was delivered.
    EXPECT_FALSE(radio.Notify(kRadioTestPeerAddress, kRadioTestCharacteristic, {1}));
    ASSERT_TRUE(link->SetNotifications(kRadioTestCharacteristic, true, 1000));
    EXPECT_EQ(radio.NotifyingCharacteristics(kRadioTestPeerAddress), std::set<BleUuid>{kRadioTestCharacteristic});
    EXPECT_TRUE(radio.Notify(kRadioTestPeerAddress, kRadioTestCharacteristic, {1}));
    ASSERT_TRUE(link->SetNotifications(kRadioTestCharacteristic, false, 1000));
    EXPECT_FALSE(radio.Notify(kRadioTestPeerAddress, kRadioTestCharacteristic, {1}));
    EXPECT_TRUE(radio.NotifyingCharacteristics(kRadioTestPeerAddress).empty());
    EXPECT_EQ(events.notifications, 1);
}

TEST_F(SimulatedBleRadioTest, ADroppedLinkReportsOnceAndAClosedOneNever)
{
    auto link = radio.OpenLink(kRadioTestPeerAddress, events.Handlers());
    ASSERT_TRUE(link->DiscoverServices(1000).has_value());
    EXPECT_EQ(radio.OpenLinkCount(), 1);
    radio.DropLinks(kRadioTestPeerAddress);
    // The second drop finds the link already down and must not report the loss again.
    radio.DropLinks(kRadioTestPeerAddress);
    EXPECT_EQ(events.lost, 1);
    EXPECT_FALSE(link->IsConnected());

    // Shares its counters with the first link, so the loss count goes on from 1 and must stay
    // there.
    auto second = radio.OpenLink(kRadioTestPeerAddress, events.Handlers());
    ASSERT_TRUE(second->DiscoverServices(1000).has_value());
    second->Disconnect();
    radio.DropLinks(kRadioTestPeerAddress);
    EXPECT_EQ(events.lost, 1) << "a requested disconnection is no loss";
    link.reset();
    second.reset();
    EXPECT_EQ(radio.OpenLinkCount(), 0);
}

// The peer notifies from a thread of its own while the link ends: once the
// link is gone no handler runs, whatever the interleaving.
TEST_F(SimulatedBleRadioTest, NoCallbackOutlivesTheLink)
{
    for (int round = 0; round < 20; ++round) {
        // On the heap so that it can be destroyed in mid-round, before the notifying thread stops.
        auto counter = std::make_unique<RadioTestLinkEvents>();
        auto link = radio.OpenLink(kRadioTestPeerAddress, counter->Handlers());
        ASSERT_TRUE(link->DiscoverServices(1000).has_value());
        ASSERT_TRUE(link->SetNotifications(kRadioTestCharacteristic, true, 1000));
        std::atomic<bool> stop{false};
        // Started after the assertions above: a failed one returns from the test, and destroying a
        // thread that was not joined would end the process.
        std::thread notifier([&] {
            while (!stop)
                radio.Notify(kRadioTestPeerAddress, kRadioTestCharacteristic, {7});
        });
        // At least one notification has to arrive first, so that the link is torn down under live
        // traffic.
        while (counter->notifications == 0)
            std::this_thread::yield();
        // The order matters: the link goes first, then the counters its handlers write to, and
        // only then is the notifier stopped. A handler still running after this reset would write
        // to freed memory.
        link.reset();
        const int seen = counter->notifications;
        counter.reset();
        stop = true;
        notifier.join();
        EXPECT_GT(seen, 0);
    }
}

}  // namespace
