#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "hardware/bluetooth/transport/WinBLEDevice.h"
#include "platform/bluetooth/SimulatedBleRadio.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/radio/GattPeripheral.h"
#include "support/LogCapture.h"

namespace {

using Platform::BleUuidFromShort;
using Platform::BleWriteResult;
using SimDevices::GattPeripheral;
using SimDevices::MakerUuid;

constexpr quint64 kDeviceTestAddress = 0x00A0500B1C2D;
constexpr quint32 kDeviceTestResponseId = 0x4A000003;
constexpr quint32 kDeviceTestCommandId = 0x4A000002;
constexpr quint32 kDeviceTestHeartRateId = 0x372A;

std::vector<Platform::SimulatedBlePeripheral::Service> DeviceTestGattTable()
{
    return {
        {BleUuidFromShort(0x1800), {BleUuidFromShort(0x2A00)}},
        {BleUuidFromShort(0x1801), {BleUuidFromShort(0x2A05)}},
        {BleUuidFromShort(0x180A), {BleUuidFromShort(0x2A29)}},
        {MakerUuid(0, 1), {MakerUuid(0, 2), MakerUuid(0, 3)}},
        {BleUuidFromShort(0x180D), {BleUuidFromShort(0x2A37)}},
    };
}

// What the device told its driver, in order.
class DeviceTestRecordingDriver final : public IBLEDeviceEvents {
public:
    void OnDataReceived(quint32 characteristicId, const quint8* bytes, int length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.emplace_back(characteristicId, std::vector<quint8>(bytes, bytes + length));
    }
    void OnLinkError(int code) override { linkErrors.push_back(code); }
    void OnDisconnected(int code) override { disconnects.push_back(code); }

    std::mutex mutex;
    std::vector<std::pair<quint32, std::vector<quint8>>> received;
    std::vector<int> linkErrors;
    std::vector<int> disconnects;
};

class WinBLEDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { device.SetDriver(&driver); }

    bool Send(quint32 id, std::vector<quint8> bytes)
    {
        return device.SendData(id, bytes.data(), static_cast<int>(bytes.size()));
    }

    Platform::SimulatedClock clock{1'000'000'000};
    Platform::SimulatedBleRadio radio;
    GattPeripheral sensor{radio, kDeviceTestAddress, DeviceTestGattTable()};
    DeviceTestRecordingDriver driver;
    WinBLEDevice device{radio, kDeviceTestAddress};
};

TEST_F(WinBLEDeviceTest, ConnectsWithTheCharacteristicsOfTheDevicesOwnServices)
{
    ASSERT_TRUE(device.Connect(5000));
    EXPECT_TRUE(device.IsConnected());
    EXPECT_TRUE(Send(kDeviceTestCommandId, {1, 2}));
    EXPECT_TRUE(Send(kDeviceTestHeartRateId, {3}));
    EXPECT_FALSE(Send(0x002A, {4})) << "Generic Access was skipped";
    EXPECT_FALSE(Send(0x292A, {4})) << "Device Information was skipped";
    const auto writes = sensor.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].first, MakerUuid(0, 2));
    EXPECT_EQ(writes[0].second, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(WinBLEDeviceTest, ConnectingAgainOnlyRefreshesLastSeen)
{
    ASSERT_TRUE(device.Connect(5000));
    clock.AdvanceMilliseconds(300);
    radio.SetConnectable(kDeviceTestAddress, false);
    EXPECT_TRUE(device.Connect(5000));
    EXPECT_EQ(device.lastSeen.load(), 1300u);
    EXPECT_EQ(radio.OpenLinkCount(), 1);
}

TEST_F(WinBLEDeviceTest, OnlyStandardInformationServicesGiveNoConnection)
{
    GattPeripheral plain{radio,
                         0x42,
                         {{BleUuidFromShort(0x1800), {BleUuidFromShort(0x2A00)}},
                          {BleUuidFromShort(0x1801), {BleUuidFromShort(0x2A05)}},
                          {BleUuidFromShort(0x180A), {BleUuidFromShort(0x2A29)}}}};
    WinBLEDevice plainDevice(radio, 0x42);
    EXPECT_FALSE(plainDevice.Connect(5000));
    EXPECT_FALSE(plainDevice.IsConnected());
    EXPECT_EQ(radio.OpenLinkCount(), 0) << "a failed connection holds no link";
}

TEST_F(WinBLEDeviceTest, FailuresToReachTheDeviceAreLogged)
{
    struct FailureCase {
        const char* label;
        std::vector<Platform::SimulatedBlePeripheral::Service> table;
        std::function<void(Platform::SimulatedBleRadio&)> script;
        const char* log;
    };
    const auto noScript = [](Platform::SimulatedBleRadio&) {};
    const std::vector<FailureCase> cases = {
        {"no device object", DeviceTestGattTable(), [](auto& r) { r.SetOpenable(kDeviceTestAddress, false); },
         "WinBLEDevice::Connect Failed to get Device"},
        {"no services", DeviceTestGattTable(), [](auto& r) { r.SetConnectable(kDeviceTestAddress, false); },
         "WinBLEDevice::Connect Failed to get Gatt Services"},
        {"an empty table", {}, noScript, "WinBLEDevice::Connect We don't have any GATT services"},
        {"no characteristics",
         DeviceTestGattTable(),
         [](auto& r) { r.SetCharacteristicsDiscoverable(kDeviceTestAddress, false); },
         "WinBLEDevice::Connect Failed to get Characteristics for Gatt service id = "
         "{4a5b6c00-0001-1000-8000-001122334455}"},
    };
    for (const FailureCase& c : cases) {
        Platform::SimulatedBleRadio failingRadio;
        GattPeripheral peer{failingRadio, kDeviceTestAddress, c.table};
        c.script(failingRadio);
        WinBLEDevice failing(failingRadio, kDeviceTestAddress);
        TestSupport::LogCapture log;
        EXPECT_FALSE(failing.Connect(5000)) << c.label;
        EXPECT_FALSE(failing.IsConnected()) << c.label;
        EXPECT_EQ(log.Count(QString::fromLatin1(c.log)), 1) << c.label << "\n"
                                                            << log.Messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(failingRadio.OpenLinkCount(), 0) << c.label;
    }
}

TEST_F(WinBLEDeviceTest, NotificationsReachTheDriverUnderTheirIds)
{
    ASSERT_TRUE(device.Connect(5000));
    EXPECT_TRUE(device.EnableNotifications(kDeviceTestResponseId, true));
    EXPECT_TRUE(sensor.Notify(MakerUuid(0, 3), {9, 8, 7}));
    {
        std::lock_guard<std::mutex> lock(driver.mutex);
        ASSERT_EQ(driver.received.size(), 1u);
        EXPECT_EQ(driver.received[0].first, kDeviceTestResponseId);
        EXPECT_EQ(driver.received[0].second, (std::vector<quint8>{9, 8, 7}));
    }
    EXPECT_TRUE(device.EnableNotifications(kDeviceTestResponseId, false));
    EXPECT_TRUE(radio.NotifyingCharacteristics(kDeviceTestAddress).empty()) << "no registration left";
    EXPECT_FALSE(sensor.Notify(MakerUuid(0, 3), {1}));
}

TEST_F(WinBLEDeviceTest, AnUnknownIdEnablesNothing)
{
    ASSERT_TRUE(device.Connect(5000));
    EXPECT_TRUE(device.EnableNotifications(0x4A000707, true));
    EXPECT_TRUE(radio.NotifyingCharacteristics(kDeviceTestAddress).empty());
}

TEST_F(WinBLEDeviceTest, WritesGoOutOnlyToAListedIdWithADriver)
{
    ASSERT_TRUE(device.Connect(5000));
    EXPECT_FALSE(Send(0x4A000707, {1}));
    device.SetDriver(nullptr);
    EXPECT_FALSE(Send(kDeviceTestCommandId, {1}));
    EXPECT_TRUE(sensor.Writes().empty());
}

TEST_F(WinBLEDeviceTest, AnUnreachableWriteIsALinkError)
{
    ASSERT_TRUE(device.Connect(5000));
    radio.SetWriteResult(kDeviceTestAddress, BleWriteResult::Unreachable);
    EXPECT_FALSE(Send(kDeviceTestCommandId, {1}));
    EXPECT_EQ(driver.linkErrors, std::vector<int>{1});
    radio.SetWriteResult(kDeviceTestAddress, BleWriteResult::TimedOut);
    EXPECT_FALSE(Send(kDeviceTestCommandId, {1}));
    EXPECT_EQ(driver.linkErrors, std::vector<int>{1}) << "a write that timed out is no link error";
}

TEST_F(WinBLEDeviceTest, ALostLinkIsReportedOnce)
{
    ASSERT_TRUE(device.Connect(5000));
    radio.DropLinks(kDeviceTestAddress);
    EXPECT_FALSE(device.IsConnected());
    EXPECT_EQ(driver.disconnects, std::vector<int>{-1});
    EXPECT_TRUE(device.Disconnect());
    EXPECT_EQ(driver.disconnects, std::vector<int>{-1}) << "no second callback";
    EXPECT_FALSE(Send(kDeviceTestCommandId, {1})) << "the lost link's characteristics are gone";
    EXPECT_EQ(radio.OpenLinkCount(), 0);
    EXPECT_TRUE(device.Connect(5000)) << "the device comes back";
}

TEST_F(WinBLEDeviceTest, ARequestedDisconnectionReportsZero)
{
    EXPECT_TRUE(device.Disconnect()) << "not connected: nothing to do";
    EXPECT_TRUE(driver.disconnects.empty());
    ASSERT_TRUE(device.Connect(5000));
    EXPECT_TRUE(device.Disconnect());
    EXPECT_EQ(driver.disconnects, std::vector<int>{0});
    EXPECT_EQ(radio.OpenLinkCount(), 0);
}

TEST_F(WinBLEDeviceTest, DestructionClosesTheLinkWithoutACallback)
{
    {
        WinBLEDevice temporary(radio, kDeviceTestAddress);
        temporary.SetDriver(&driver);
        ASSERT_TRUE(temporary.Connect(5000));
        EXPECT_EQ(radio.OpenLinkCount(), 1);
    }
    EXPECT_EQ(radio.OpenLinkCount(), 0);
    EXPECT_TRUE(driver.disconnects.empty());
}

// The peer notifies from its own thread while the driver writes and then
// detaches: the driver sees whole notifications and none after detaching.
TEST_F(WinBLEDeviceTest, NotificationsFromThePeersThreadStopAtDetach)
{
    ASSERT_TRUE(device.Connect(5000));
    ASSERT_TRUE(device.EnableNotifications(kDeviceTestResponseId, true));
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        while (!stop)
            sensor.Notify(MakerUuid(0, 3), {1, 2, 3, 4});
    });
    for (int i = 0; i < 200; ++i)
        Send(kDeviceTestCommandId, {static_cast<quint8>(i)});
    device.SetDriver(nullptr);
    std::size_t seen = 0;
    {
        std::lock_guard<std::mutex> lock(driver.mutex);
        seen = driver.received.size();
        for (const auto& notification : driver.received)
            EXPECT_EQ(notification.second.size(), 4u);
    }
    stop = true;
    peer.join();
    std::lock_guard<std::mutex> lock(driver.mutex);
    EXPECT_EQ(driver.received.size(), seen);
}

}  // namespace
