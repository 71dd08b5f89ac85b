#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/bluetooth/transport/WinBLEScanner.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "hardware/wired/balance/OhausBalanceDriver.h"
#include "hardware/wired/balance/OhausInterface.h"
#include "hardware/wired/serial/EventuallyTrue.h"
#include "hardware/wired/EventThreadRecorder.h"
#include "platform/bluetooth/SimulatedBleRadio.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/radio/BleBalance.h"
#include "support/LogCapture.h"

namespace {

using SerialTestSupport::EventuallyTrue;
using SimDevices::BleBalance;

constexpr std::uint64_t kBleBalanceAddress = 0x00B0A1A2A3A4;
const QString kBleBalanceName = QStringLiteral("OHBT_1");

class BleBalanceLostSink final : public IBalanceDriverEvents {
public:
    void OnBalanceLinkLost() override { lost = true; }
    std::atomic<bool> lost{false};
};

// A balance advertising on the system's radio, with the system's scanner
// and a dongle scanner (over a radio of its own) standing in for the
// process's two.
class BleBalanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BLEScanners::WindowsStandIn() = &systemScanner;
        BLEScanners::DongleStandIn() = &dongleScanner;
        ASSERT_TRUE(systemScanner.StartScan());
        ASSERT_TRUE(dongleScanner.StartScan());
        ASSERT_TRUE(balance.Advertise(kBleBalanceName, -60));
    }
    void TearDown() override
    {
        BLEScanners::WindowsStandIn() = nullptr;
        BLEScanners::DongleStandIn() = nullptr;
    }
    IBLEDevice* SystemDevice() { return systemScanner.FindDevice(kBleBalanceName); }

    Platform::SimulatedClock clock{2'000'000'000};
    TestSupport::LogCapture log;
    Platform::SimulatedBleRadio radio;
    Platform::SimulatedBleRadio dongleRadio;
    BleBalance balance{radio, kBleBalanceAddress};
    WinBLEScanner systemScanner{&radio};
    WinBLEScanner dongleScanner{&dongleRadio};
    BleBalanceLostSink sink;
};

TEST_F(BleBalanceTest, AFoundBalanceConnectsWithNotificationsAndAnswersItsCommands)
{
    balance.SetDisplay("  12.50 g\r\n");
    OhausBalanceDriver driver(&sink);
    ASSERT_TRUE(driver.Connect(kBleBalanceName));
    EXPECT_TRUE(driver.IsConnected());
    EXPECT_EQ(driver.GetName(), kBleBalanceName);
    IBLEDevice* device = driver.GetBleDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->claimed);
    EXPECT_EQ(radio.NotifyingCharacteristics(kBleBalanceAddress), std::set<Platform::BleUuid>{BleBalance::LineUuid()});

    // Greeted as an Ohaus balance on a 9600-baud cable, then read 200 ms on.
    ASSERT_TRUE(EventuallyTrue([&] { return balance.Commands().size() == 1; }));
    EXPECT_EQ(balance.Commands(), QStringList{QStringLiteral("0P")});
    clock.AdvanceMilliseconds(OhausBalanceDriver::CommandSpacingMs);
    const std::optional<double> grams = driver.GetReading();
    ASSERT_TRUE(grams.has_value());
    EXPECT_DOUBLE_EQ(*grams, 12.5);
    EXPECT_EQ(balance.Commands(), (QStringList{QStringLiteral("0P"), QStringLiteral("P")}));

    EXPECT_TRUE(driver.Disconnect());
    EXPECT_FALSE(device->IsConnected());
    EXPECT_FALSE(device->HasDriver());
    EXPECT_EQ(driver.GetBleDevice(), nullptr);
    EXPECT_FALSE(sink.lost) << "a disconnection asked for is no lost link";
}

TEST_F(BleBalanceTest, TheDongleIsAskedWhenTheSystemsScannerHasNoSuchBalance)
{
    BleBalance farBalance{dongleRadio, kBleBalanceAddress + 1};
    ASSERT_TRUE(farBalance.Advertise(QStringLiteral("OHBT_2"), -70));
    OhausBalanceDriver viaDongle(&sink);
    EXPECT_TRUE(viaDongle.Connect(QStringLiteral("OHBT_2")));
    EXPECT_EQ(dongleRadio.NotifyingCharacteristics(kBleBalanceAddress + 1).size(), 1u);

    OhausBalanceDriver nowhere(&sink);
    EXPECT_FALSE(nowhere.Connect(QStringLiteral("OHBT_9")));
    EXPECT_FALSE(nowhere.IsConnected());
    EXPECT_EQ(nowhere.GetName(), QStringLiteral("OHBT_9"));
    EXPECT_EQ(log.Count(QStringLiteral("OhausBalanceDriver failed to find BLE device for OHBT_9")), 1);
}

TEST_F(BleBalanceTest, ABalanceThatDoesNotConnectIsLetGo)
{
    radio.SetConnectable(kBleBalanceAddress, false);
    OhausBalanceDriver driver(&sink);
    EXPECT_FALSE(driver.Connect(kBleBalanceName));
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_EQ(driver.GetBleDevice(), nullptr);
    EXPECT_EQ(log.Count(QStringLiteral("OhausBalanceDriver failed to connect to OHBT_1")), 1);
    IBLEDevice* device = SystemDevice();
    ASSERT_NE(device, nullptr) << "the scanner still lists it";
    EXPECT_FALSE(device->HasDriver());
}

TEST_F(BleBalanceTest, ALostLinkLetsTheDeviceGoAndTellsTheSink)
{
    OhausBalanceDriver driver(&sink);
    ASSERT_TRUE(driver.Connect(kBleBalanceName));
    IBLEDevice* device = driver.GetBleDevice();
    radio.DropLinks(kBleBalanceAddress);
    EXPECT_TRUE(sink.lost);
    EXPECT_EQ(driver.GetBleDevice(), nullptr);
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_FALSE(device->HasDriver());
    clock.AdvanceMilliseconds(OhausBalanceDriver::CommandSpacingMs);
    EXPECT_FALSE(driver.GetReading().has_value()) << "no link, no command";
}

// The interface over the shipped datasheets: a type-18 interface reaches its
// balance by name, delivers its readings and lets it go on an empty address.
TEST_F(BleBalanceTest, AType18InterfaceSamplesABalanceOverBluetooth)
{
    // Its clock is the one the platform reads while it lives.
    VirtualInterfaceTestSupport::ShippedDatasheetRig rig;
    balance.SetDisplay("  -1.2 kg\r\n");
    OhausInterface interface(OhausInterface::OhausType, {&rig.manager, &rig.database});
    // The radio's and the driver's threads carry the readings; every event
    // waits for a poll.
    WiredTestSupport::EventThreadRecorder events(rig.manager);
    ASSERT_TRUE(interface.ConnectToHardware(kBleBalanceName));
    EXPECT_TRUE(interface.IsConnected());
    EXPECT_TRUE(interface.IsWirelessConnection());
    EXPECT_EQ(interface.GetSerialPort(), nullptr);
    EXPECT_EQ(interface.GetDeviceAddress(), kBleBalanceName);
    interface.PollForConnections();
    QuarvoSensor* sensor = interface.GetChannel(0)->GetSensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetId(), 3002);
    VirtualInterfaceTestSupport::DeliveryRecorder deliveries;
    deliveries.Follow(*sensor->GetMeasurementList(true).front());
    events.Follow(*sensor->GetMeasurementList(true).front());
    ASSERT_TRUE(EventuallyTrue([&] { return balance.Commands().size() == 1; }));
    ASSERT_TRUE(interface.PrepareSampling());
    rig.clock.AdvanceMilliseconds(OhausBalanceDriver::CommandSpacingMs);
    ASSERT_TRUE(interface.StartSampling(0));
    ASSERT_TRUE(EventuallyTrue([&] {
        interface.PollForData();
        return !deliveries.values.empty();
    }));
    EXPECT_DOUBLE_EQ(deliveries.values.front(), -1200.0);

    ASSERT_TRUE(interface.ConnectToHardware(QString()));
    EXPECT_FALSE(interface.IsConnected());
    EXPECT_FALSE(interface.IsWirelessConnection());
    EXPECT_EQ(radio.OpenLinkCount(), 0);
    EXPECT_NE(events.Counts()[QStringLiteral("data")], 0);
    EXPECT_TRUE(events.RaisedElsewhere().empty()) << events.RaisedElsewhere().front().toStdString();
}

}  // namespace
