#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <atomic>
#include <memory>
#include <thread>

#include <QtCore/QStringList>

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/transport/BLEDScanner.h"
#include "hardware/bluetooth/transport/WinBLEDevice.h"
#include "hardware/bluetooth/transport/WinBLEScanner.h"
#include "platform/bluetooth/SimulatedBleRadio.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/radio/GattPeripheral.h"

namespace {

using SimDevices::GattPeripheral;
using SimDevices::MakerUuid;

constexpr std::uint64_t kScannerTestFirstAddress = 0x00A050010203;
constexpr std::uint64_t kScannerTestSecondAddress = 0x00A050040506;
constexpr std::uint64_t kScannerTestBeltAddress = 0xC0DE0B1C2D3E;
constexpr quint16 kScannerTestPolarCompany = 107;

std::vector<Platform::SimulatedBlePeripheral::Service> ScannerTestGattTable()
{
    return {{MakerUuid(0, 1), {MakerUuid(0, 2), MakerUuid(0, 3)}}};
}

QStringList ListedDeviceNames(const QVector<BLEDeviceSummary>& list)
{
    QStringList names;
    for (const BLEDeviceSummary& summary : list)
        names.append(summary.name);
    return names;
}

class WinBLEScannerTest : public ::testing::Test {
protected:
    QVector<BLEDeviceSummary> List()
    {
        QVector<BLEDeviceSummary> list;
        scanner.GetDeviceList(list);
        return list;
    }
    void Advance(int ms) { clock.AdvanceMilliseconds(ms); }

    Platform::SimulatedClock clock{10'000'000'000};
    Platform::SimulatedBleRadio radio;
    GattPeripheral first{radio, kScannerTestFirstAddress, ScannerTestGattTable()};
    GattPeripheral second{radio, kScannerTestSecondAddress, ScannerTestGattTable()};
    WinBLEScanner scanner{&radio};
};

TEST_F(WinBLEScannerTest, ANewDeviceIsListedWithWhatItsNameSays)
{
    ASSERT_TRUE(scanner.StartScan());
    EXPECT_TRUE(radio.IsScanning());
    ASSERT_TRUE(first.Advertise(QStringLiteral("pH 123-456>53"), -70));
    const QVector<BLEDeviceSummary> list = List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, QStringLiteral("pH 123-456"));
    EXPECT_EQ(list[0].typeId, 1029);
    EXPECT_EQ(list[0].subKind, 1);
    EXPECT_TRUE(list[0].logFlag);
    EXPECT_EQ(list[0].averageRssi, -70);
    EXPECT_EQ(list[0].distance, 0);
    EXPECT_FALSE(list[0].connected);
    EXPECT_FALSE(list[0].inUse);
    IBLEDevice* device = scanner.FindDevice(QStringLiteral("pH 123-456"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->staleTimeout, 15000u);
    EXPECT_TRUE(device->claimed);
}

TEST_F(WinBLEScannerTest, AKnownAddressRefreshesItsDevice)
{
    scanner.StartScan();
    first.Advertise(QStringLiteral("Temp 123-456>K"), -80);
    Advance(1000);
    first.Advertise(QStringLiteral("Temp 123-456>K"), -60);
    ASSERT_EQ(List().size(), 1);
    EXPECT_EQ(List()[0].averageRssi, -70);
    IBLEDevice* device = scanner.FindDevice(QStringLiteral("Temp 123-456"));
    EXPECT_EQ(device->lastSeen.load(), 11000u);
}

TEST_F(WinBLEScannerTest, AdvertisementsItCannotUseAreDropped)
{
    scanner.StartScan();
    first.Advertise(QString(), -60);
    first.Advertise(QStringLiteral("AB-123>K"), -60);
    radio.SetOpenable(kScannerTestSecondAddress, false);
    second.Advertise(QStringLiteral("Temp 123-456>K"), -60);
    EXPECT_TRUE(List().isEmpty());
    radio.SetOpenable(kScannerTestSecondAddress, true);
    second.Advertise(QStringLiteral("Temp 123-456>K"), -60);
    EXPECT_EQ(List().size(), 1) << "the next advertisement tries again";
}

TEST_F(WinBLEScannerTest, ADeviceConnectedElsewhereIsNotOffered)
{
    scanner.StartScan();
    radio.SetConnectedElsewhere(kScannerTestFirstAddress, true);
    first.Advertise(QStringLiteral("Temp 123-456>K"), -60);
    EXPECT_TRUE(List().isEmpty());
}

TEST_F(WinBLEScannerTest, APolarBeltTakesTheStacksName)
{
    GattPeripheral belt{radio, kScannerTestBeltAddress, {}, QStringLiteral("Polar H10 0B1C2D3E")};
    GattPeripheral unnamedBelt{radio, kScannerTestBeltAddress + 1, {}};
    scanner.StartScan();
    belt.Advertise(QString(), -55, {{kScannerTestPolarCompany, {1, 2}}});
    unnamedBelt.Advertise(QString(), -55, {{kScannerTestPolarCompany, {}}});
    first.Advertise(QString(), -55, {{kScannerTestPolarCompany + 1, {}}});
    const QVector<BLEDeviceSummary> list = List();
    EXPECT_EQ(ListedDeviceNames(list), (QStringList{"Polar 0b1c2d3f", "Polar H10 0B1C2D3E"}));
    for (const BLEDeviceSummary& summary : list)
        EXPECT_EQ(summary.typeId, 24);
}

TEST_F(WinBLEScannerTest, FindDeviceHandsOutTheFirstOfEqualNames)
{
    scanner.StartScan();
    first.Advertise(QStringLiteral("Temp 123-456>K"), -60);
    second.Advertise(QStringLiteral("Temp 123-456>K"), -90);
    EXPECT_EQ(scanner.FindDevice(QStringLiteral("Temp 123-45")), nullptr) << "names match exactly";
    auto* found = dynamic_cast<WinBLEDevice*>(scanner.FindDevice(QStringLiteral("Temp 123-456")));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->bluetoothAddress, kScannerTestFirstAddress);
    const QVector<BLEDeviceSummary> list = List();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].averageRssi, -60) << "equal names keep the order they were found in";
    EXPECT_EQ(list[1].averageRssi, -90);
}

TEST_F(WinBLEScannerTest, SilentDevicesGoUnlessClaimedOrConnected)
{
    GattPeripheral third{radio, 0x00A050070809, ScannerTestGattTable()};
    scanner.StartScan();
    first.Advertise(QStringLiteral("Temp 111-111>K"), -60);
    second.Advertise(QStringLiteral("Temp 222-222>K"), -60);
    third.Advertise(QStringLiteral("Temp 333-333>K"), -60);
    IBLEDevice* claimed = scanner.FindDevice(QStringLiteral("Temp 222-222"));
    IBLEDevice* connected = scanner.FindDevice(QStringLiteral("Temp 333-333"));
    ASSERT_TRUE(connected->Connect(5000));
    connected->claimed = false;
    Advance(15000);
    EXPECT_EQ(List().size(), 3) << "15 s is not yet stale";
    Advance(1);
    EXPECT_EQ(ListedDeviceNames(List()), (QStringList{"Temp 222-222", "Temp 333-333"}));
    EXPECT_TRUE(claimed->claimed);
    EXPECT_EQ(connected->lastSeen.load(), 25001u) << "a connected device counts as heard";
}

TEST_F(WinBLEScannerTest, AFreshScanForgetsUnconnectedDevicesAndRestartsTheOthers)
{
    scanner.StartScan();
    first.Advertise(QStringLiteral("Temp 111-111>K"), -60);
    first.Advertise(QStringLiteral("Temp 111-111>K"), -80);
    second.Advertise(QStringLiteral("Temp 222-222>K"), -60);
    IBLEDevice* connected = scanner.FindDevice(QStringLiteral("Temp 111-111"));
    ASSERT_TRUE(connected->Connect(5000));
    scanner.StopScan();
    EXPECT_FALSE(radio.IsScanning());
    Advance(500);
    scanner.StartScan();
    const QVector<BLEDeviceSummary> list = List();
    ASSERT_EQ(ListedDeviceNames(list), QStringList{"Temp 111-111"});
    EXPECT_TRUE(list[0].connected);
    EXPECT_EQ(list[0].averageRssi, -80) << "only the newest sample is kept";
    EXPECT_EQ(connected->lastSeen.load(), 10500u);
}

TEST_F(WinBLEScannerTest, AListAppendsToAnotherScannersAndSortsTheWhole)
{
    Platform::SimulatedBleRadio otherRadio;
    GattPeripheral otherPeer{otherRadio, 0x77, ScannerTestGattTable()};
    WinBLEScanner other{&otherRadio};
    scanner.StartScan();
    other.StartScan();
    first.Advertise(QStringLiteral("b 123-456>K"), -60);
    second.Advertise(QStringLiteral("B 123-456>K"), -60);
    otherPeer.Advertise(QStringLiteral("a 123-456>K"), -60);
    QVector<BLEDeviceSummary> list;
    other.GetDeviceList(list);
    scanner.GetDeviceList(list);
    EXPECT_EQ(ListedDeviceNames(list), (QStringList{"B 123-456", "a 123-456", "b 123-456"})) << "by UTF-16 code units";
}

TEST_F(WinBLEScannerTest, SleepPausesOnlyARunningScan)
{
    scanner.Resume();
    EXPECT_FALSE(scanner.IsScanning()) << "no sleep, nothing to resume";
    scanner.Sleep();
    scanner.Resume();
    EXPECT_FALSE(scanner.IsScanning()) << "slept while idle";
    scanner.StartScan();
    scanner.Sleep();
    EXPECT_FALSE(scanner.IsScanning());
    EXPECT_FALSE(radio.IsScanning());
    scanner.Resume();
    EXPECT_TRUE(scanner.IsScanning());
    EXPECT_TRUE(radio.IsScanning());
}

TEST_F(WinBLEScannerTest, RemoveDeviceDeletesOneOrAll)
{
    scanner.StartScan();
    first.Advertise(QStringLiteral("Temp 111-111>K"), -60);
    second.Advertise(QStringLiteral("Temp 222-222>K"), -60);
    scanner.RemoveDevice(scanner.FindDevice(QStringLiteral("Temp 111-111")));
    EXPECT_EQ(ListedDeviceNames(List()), QStringList{"Temp 222-222"});
    scanner.RemoveDevice(nullptr);
    EXPECT_TRUE(List().isEmpty());
    EXPECT_TRUE(scanner.IsAvailable());
}

TEST_F(WinBLEScannerTest, ReleasingDeletesTheDevicesNoDriverHolds)
{
    scanner.StartScan();
    first.Advertise(QStringLiteral("Temp 111-111>K"), -60);
    second.Advertise(QStringLiteral("Temp 222-222>K"), -60);
    IBLEDevice* borrowed = scanner.FindDevice(QStringLiteral("Temp 222-222"));
    ASSERT_NE(borrowed, nullptr);
    scanner.ReleaseDevices();
    EXPECT_EQ(ListedDeviceNames(List()), QStringList{"Temp 222-222"});
    EXPECT_TRUE(borrowed->claimed) << "still the driver's";
    borrowed->claimed = false;
    scanner.ReleaseDevices();
    EXPECT_TRUE(List().isEmpty());
}

TEST_F(WinBLEScannerTest, DetachingLeavesOnlyUnconnectedDevicesTheirDrivers)
{
    IBLEDeviceEvents connectedDriver;
    IBLEDeviceEvents idleDriver;
    scanner.StartScan();
    first.Advertise(QStringLiteral("Temp 111-111>K"), -60);
    second.Advertise(QStringLiteral("Temp 222-222>K"), -60);
    IBLEDevice* connected = scanner.FindDevice(QStringLiteral("Temp 111-111"));
    IBLEDevice* idle = scanner.FindDevice(QStringLiteral("Temp 222-222"));
    connected->SetDriver(&connectedDriver);
    idle->SetDriver(&idleDriver);
    ASSERT_TRUE(connected->Connect(5000));
    EXPECT_TRUE(List()[0].inUse);
    scanner.DetachConnectedDevices();
    EXPECT_FALSE(connected->HasDriver());
    EXPECT_TRUE(idle->HasDriver());
}

// Advertisements arrive on the radio's thread while the manager lists,
// claims and prunes on its own.
TEST_F(WinBLEScannerTest, AdvertisementsOnTheRadioThreadWhileTheManagerLists)
{
    scanner.StartScan();
    std::atomic<bool> stop{false};
    std::thread radioThread([&] {
        for (int i = 0; !stop; ++i) {
            first.Advertise(QStringLiteral("Temp 111-111>K"), -60 - i % 10);
            second.Advertise(QStringLiteral("Temp 222-222>K"), -70);
        }
    });
    while (List().size() < 2)
        std::this_thread::yield();
    for (int i = 0; i < 300; ++i) {
        EXPECT_LE(List().size(), 2) << "one device per address";
        if (IBLEDevice* device = scanner.FindDevice(QStringLiteral("Temp 111-111")))
            device->claimed = false;
        Advance(20000);
    }
    stop = true;
    radioThread.join();
}

TEST(BLEDScanner, FindsNoDongleAndListsNothing)
{
    BLEDScanner dongle;
    EXPECT_FALSE(dongle.StartScan());
    QVector<BLEDeviceSummary> list(1);
    list[0].name = QStringLiteral("kept");
    dongle.GetDeviceList(list);
    EXPECT_EQ(ListedDeviceNames(list), QStringList{"kept"});
    EXPECT_FALSE(dongle.HasOpenPort());
    EXPECT_EQ(dongle.FindDevice(QStringLiteral("kept")), nullptr);
}

TEST(BLEScanners, StandInsTakeThePlaceOfTheProcessWideScanners)
{
    EXPECT_EQ(BLEScanners::Windows(), &WinBLEScanner::Instance());
    EXPECT_EQ(BLEScanners::Dongle(), &BLEDScanner::Instance());
    BLEDScanner standIn;
    BLEScanners::WindowsStandIn() = &standIn;
    EXPECT_EQ(BLEScanners::Windows(), &standIn);
    BLEScanners::WindowsStandIn() = nullptr;
    WinBLEScanner::DestroyInstance();
    BLEDScanner::DestroyInstance();
}

}  // namespace
