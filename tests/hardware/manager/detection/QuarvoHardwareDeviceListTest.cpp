/*
 * Checks how the hardware manager lists devices, starts wireless discovery and picks an interface
 * for a wireless device, with scripted scanners in place of radios. The fixture fills the classic,
 * Windows and dongle scanners with a few known devices, and each test adjusts them, calls the
 * manager and looks at the records or interfaces that result. Later tests add waiting carts to see
 * which one a device is given to. The final test stands outside the fixture because it has to
 * watch the manager being destroyed while the scanners still exist.
 */
#include <gtest/gtest.h>

#include "hardware/bluetooth/BLEInterfaceMatcher.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/detection/DetectionFakes.h"
#include "hardware/wired/ComPortNames.h"
#include "hardware/wired/usb/TarvexUsbDriverMgr.h"

namespace {

using namespace HardwareTestSupport;

constexpr int kListTestSensorType = 1030;
constexpr int kListTestCartType = 1029;

// Keeps the order of the records, so one comparison checks both the content and the sorting of a
// list.
QStringList ListedNames(const QVector<Drosk::DeviceRecord>& devices)
{
    QStringList names;
    for (const Drosk::DeviceRecord& device : devices)
        names.append(device.DisplayName);
    return names;
}

class QuarvoHardwareDeviceList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These two hooks are global and have no owning object to clear them, so TearDown must do
        // it or they would leak into later tests.
        ComPortNames::Installed() = [] { return QStringList{"COM1", "COM4"}; };
        TarvexUsbDriverMgr::InstalledNameLookup() = [](const QString& name) { return name == "Tarvex 1"; };
        // The three entries differ only in name, so the name alone decides what becomes of them:
        // Tarvex 1 is known to the lookup and gets type 17, Heatlet 9 gets type 1025, and Headset
        // is left out.
        classic.paired = {{QStringLiteral("Tarvex 1"), 0, true, false},
                          {QStringLiteral("Headset"), 0, true, false},
                          {QStringLiteral("Heatlet 9"), 0, true, false}};
        BLEDeviceSummary sensor = Advertised(QStringLiteral("KV-123"), kListTestSensorType);
        sensor.averageRssi = -60;
        sensor.distance = 3;
        sensor.logFlag = true;
        windows.advertised = {sensor};
        dongle.advertised = {Advertised(QStringLiteral("KV-456"), kListTestCartType, true)};
    }
    void TearDown() override
    {
        ComPortNames::Installed() = nullptr;
        TarvexUsbDriverMgr::InstalledNameLookup() = nullptr;
    }

    // Members are built in this order and destroyed in reverse. The maker is therefore in place
    // before the manager is built and remains until the manager is gone, while the scanners clear
    // their slots before the manager is destroyed.
    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    ScriptedClassicScanner classic;
    ScriptedBLEScanner windows{BLEScanners::WindowsStandIn()};
    ScriptedBLEScanner dongle{BLEScanners::DongleStandIn()};
};

TEST_F(QuarvoHardwareDeviceList, ClassicDevicesByNameThenAdvertisements)
{
    QVector<Drosk::DeviceRecord> devices;
    hardware.GetDeviceList(nullptr, devices);
    // The checks below index into the list, so a wrong length has to end the test here. With a
    // null filter the COM ports of SetUp do not appear.
    ASSERT_EQ(ListedNames(devices), (QStringList{"Tarvex 1", "Heatlet 9", "KV-123", "KV-456"}));
    EXPECT_EQ(devices[0].InterfaceType, 17);
    EXPECT_TRUE(devices[0].IsConnected);
    EXPECT_TRUE(devices[0].paired);
    EXPECT_EQ(devices[1].InterfaceType, 1025);
    // Paired like the first device, but its name is unknown to the lookup, so it is not shown as
    // connected.
    EXPECT_FALSE(devices[1].IsConnected);
    EXPECT_EQ(devices[2].InterfaceType, kListTestSensorType);
    EXPECT_EQ(devices[2].RSSI, -60);
    EXPECT_EQ(devices[2].distance, 3);
    EXPECT_TRUE(devices[2].HasLoggedData);
    EXPECT_TRUE(devices[2].paired);
    EXPECT_TRUE(devices[3].IsConnected);
}

TEST_F(QuarvoHardwareDeviceList, ABalanceListsOnlyComPorts)
{
    // An interface of type 18 as the filter replaces the whole wireless list with the port names,
    // and the records take over its type.
    auto* balance = hardware.CreateAndRegisterInterface(18, 0, true, false);
    QVector<Drosk::DeviceRecord> devices;
    hardware.GetDeviceList(balance, devices);
    EXPECT_EQ(ListedNames(devices), (QStringList{"COM1", "COM4"}));
    EXPECT_EQ(devices[1].InterfaceType, 18);
    EXPECT_FALSE(devices[1].paired);
}

TEST_F(QuarvoHardwareDeviceList, AnotherFilterFirstOffersAnUnclaimedUsbDeviceOfItsType)
{
    hardware.SetLabelTextA(QStringLiteral("USB"));
    FakeUsbDriverManager manager;
    FakeUsbDevice held(0x0945, 0x0003);
    FakeUsbDevice other(0x0945, 0x0005);
    FakeUsbDevice free(0x0945, 0x0003);
    // Only free qualifies for a filter of type 5: held is claimed by the arrival reported next,
    // and other has a different product id.
    manager.devices = {&held, &other, &free};
    hardware.OnUsbDeviceArrived(&held);
    auto* filter = hardware.CreateAndRegisterInterface(5, 0, true, false);
    QVector<Drosk::DeviceRecord> devices;
    hardware.GetDeviceList(filter, devices);
    // One USB entry plus the four wireless ones from the first test make 5. If the claimed device
    // were offered as well, there would be 6.
    ASSERT_EQ(devices.size(), 5);
    EXPECT_EQ(devices[0].DisplayName, QStringLiteral("USB"));
    EXPECT_EQ(devices[0].InterfaceType, 5);
}

TEST_F(QuarvoHardwareDeviceList, ThePollReconnectsAtMostTwoAdvertisedDevices)
{
    // The candidates in order are a, quiet, held, b and c. The poll passes over quiet as not
    // connected and held as in use, takes a and b, and reaches its limit of two before c. That a
    // comes first shows that the Windows list is read before the dongle's.
    windows.advertised = {Advertised(QStringLiteral("a"), kListTestSensorType, true),
                          Advertised(QStringLiteral("quiet"), kListTestSensorType, false)};
    BLEDeviceSummary withDriver = Advertised(QStringLiteral("held"), kListTestSensorType, true);
    withDriver.inUse = true;
    dongle.advertised = {withDriver, Advertised(QStringLiteral("b"), kListTestSensorType, true),
                         Advertised(QStringLiteral("c"), kListTestSensorType, true)};
    hardware.PollForConnections();
    const QVector<Drosk::IInterface*> made = hardware.GetInterfaces();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(AsManaged(made[0])->connectTargets, QStringList{"a"});
    EXPECT_EQ(AsManaged(made[1])->connectTargets, QStringList{"b"});
}

TEST_F(QuarvoHardwareDeviceList, DiscoveryStartsTheDongleOrElseTheComputersScanner)
{
    EXPECT_EQ(hardware.StartWirelessDiscovery(), 1);
    EXPECT_EQ(classic.starts, 1);
    EXPECT_EQ(dongle.starts, 1);
    // The computer's scanner must stay idle as long as the dongle starts; it is tried only after
    // the dongle refuses, as the second call shows.
    EXPECT_EQ(windows.starts, 0);
    dongle.startAnswer = false;
    windows.startAnswer = false;
    EXPECT_EQ(hardware.StartWirelessDiscovery(), 0);
    EXPECT_EQ(windows.starts, 1);
    hardware.StopWirelessDiscovery();
    // One stop for each of the three scanners gives 3, including the two whose last start was
    // refused. Only the total is checked.
    EXPECT_EQ(classic.stops + windows.stops + dongle.stops, 3);
    EXPECT_EQ(hardware.GetWirelessScanResult(), 0);
    windows.scanning = true;
    EXPECT_EQ(hardware.GetWirelessScanResult(), 1);
    EXPECT_FALSE(hardware.HasWirelessDongle());
    dongle.openPort = true;
    EXPECT_TRUE(hardware.HasWirelessDongle());
}

TEST_F(QuarvoHardwareDeviceList, SeveralWaitingCartsAreLeftToTheInterfaceMatcher)
{
    int matchers = 0;
    // The maker captures a local counter by reference, so the hook must be cleared before the test
    // ends.
    BLEInterfaceMatcher::InstalledMaker() = [&](int type, int subtype, const QString&, int) -> QuarvoInterface* {
        ++matchers;
        return new ManagedInterface(type, subtype, 0, &hardware);
    };
    auto* only = AsManaged(hardware.CreateAndRegisterInterface(kListTestCartType, 1, true, false));
    // Marking the cart as not connected is what makes it a waiting one that a device can be given
    // to.
    only->connected = false;
    // One waiting cart without accessory is found directly.
    EXPECT_EQ(hardware.ConnectWirelessDevice(kListTestCartType, 1, QStringLiteral("cart"), true, 0), only);
    EXPECT_EQ(matchers, 0);
    AsManaged(hardware.CreateAndRegisterInterface(kListTestCartType, 2, true, false))->connected = false;
    // With two carts waiting the choice is left open: the call returns null and the matcher is
    // asked once.
    EXPECT_EQ(hardware.ConnectWirelessDevice(kListTestCartType, 1, QStringLiteral("cart"), true, 0), nullptr);
    EXPECT_EQ(matchers, 1);
    // The two carts plus one new interface make 3, and it is the new one that carries the name of
    // the device to connect.
    ASSERT_EQ(hardware.GetInterfaces().size(), 3);
    EXPECT_EQ(AsManaged(hardware.GetInterfaces().last())->connectTargets, QStringList{"cart"});
    BLEInterfaceMatcher::InstalledMaker() = nullptr;
}

TEST_F(QuarvoHardwareDeviceList, ACartReportingItsAccessoryIsGivenTheCartThatHasIt)
{
    ScriptedBLEDevice device;
    // The answer travels from the dongle's device, found by name, through the driver made over it,
    // which returns 5 to the accessory command.
    device.script.reportedAccessory = 5;
    dongle.devices = {{QStringLiteral("KV-456"), &device}};
    auto* red = AsManaged(hardware.CreateAndRegisterInterface(kListTestCartType, 1, true, false));
    red->connected = false;
    red->accessoryType = 3;
    auto* blue = AsManaged(hardware.CreateAndRegisterInterface(kListTestCartType, 2, true, false));
    blue->connected = false;
    blue->accessoryType = 5;
    // Red comes first and has the subtype asked for, but its accessory is 3. The reported 5
    // matches blue, so the accessory outweighs both order and subtype.
    EXPECT_EQ(hardware.ConnectWirelessDevice(kListTestCartType, 1, QStringLiteral("KV-456"), false, 0), blue);
    // Exactly one connection attempt is made, with a wait of 5000 milliseconds.
    EXPECT_EQ(device.connectWaits, std::vector<int>{5000});
    // A device that does not connect reports nothing: the list decides.
    device.connects = false;
    EXPECT_EQ(hardware.ConnectWirelessDevice(kListTestCartType, 1, QStringLiteral("KV-456"), false, 0), red);
}

}  // namespace

namespace {

// The scanners are declared before the manager's inner block, so they are still installed when it
// is destroyed. In the fixture they would be gone by then.
TEST(QuarvoHardwareShutDown, TheClassicScannerTheDiscoveryStartedStopsWithTheManager)
{
    // Scripted radios only: the computer's own scanners must not start here.
    HardwareTestSupport::ScriptedClassicScanner classic;
    HardwareTestSupport::ScriptedBLEScanner windows{BLEScanners::WindowsStandIn()};
    HardwareTestSupport::ScriptedBLEScanner dongle{BLEScanners::DongleStandIn()};
    // Lives outside the block so that the count taken just before the manager's destruction can be
    // compared after it. The difference of 1 belongs to the destructor alone, whatever stops
    // happened earlier.
    int stopsBeforeShutDown = 0;
    {
        QuarvoHardware hardware;
        hardware.StartWirelessDiscovery();
        ASSERT_EQ(classic.starts, 1);
        stopsBeforeShutDown = classic.stops;
    }
    EXPECT_EQ(classic.stops, stopsBeforeShutDown + 1);
}

}  // namespace
