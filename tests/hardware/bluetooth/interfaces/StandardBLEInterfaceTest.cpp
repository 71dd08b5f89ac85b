#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "hardware/bluetooth/interfaces/HeartRateMeasurement.h"
#include "hardware/bluetooth/interfaces/HeartRateRig.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "hardware/wired/serial/EventuallyTrue.h"
#include "sim/devices/radio/BgLibDongle.h"
#include "support/LogCapture.h"

namespace {

using HeartRateTestSupport::BeltAddress;
using HeartRateTestSupport::BeltName;
using HeartRateTestSupport::HeartRateRig;
using HeartRateTestSupport::HeartRateSensorId;
using SimDevices::HeartRatePeripheral;
using VirtualInterfaceTestSupport::DeliveryRecorder;
using VirtualInterfaceTestSupport::ErrorRecorder;

class StandardBLEInterfaceTest : public ::testing::Test {
protected:
    double LatestHeartRate() { return rig.interface->ReadSingleValue(rig.HeartRate()).value; }
    int ConnectionAttempts() const
    {
        return log.Count(QStringLiteral("StandardBLEInterface failed to connect to BLE device ") + BeltName) +
               log.Count(QStringLiteral("StandardBLEInterface successfully connected to ") + BeltName);
    }
    void AdvanceAndPoll(int milliseconds)
    {
        rig.clock.AdvanceMilliseconds(milliseconds);
        rig.interface->PollForConnections();
    }

    TestSupport::LogCapture log;
    HeartRateRig rig;
};

TEST_F(StandardBLEInterfaceTest, ConnectsToTheBeltByNameAndListensToItsHeartRate)
{
    StandardBLEInterface& belt = rig.Make();
    EXPECT_FALSE(belt.IsConnected());
    EXPECT_EQ(belt.GetDeviceAddress(), QString());
    ASSERT_TRUE(belt.ConnectToHardware(BeltName));
    EXPECT_TRUE(belt.IsConnected());
    EXPECT_EQ(belt.GetDeviceAddress(), BeltName);
    EXPECT_EQ(log.Count(QStringLiteral("StandardBLEInterface successfully connected to ") + BeltName), 1);
    EXPECT_EQ(rig.radio.NotifyingCharacteristics(BeltAddress),
              std::set<Platform::BleUuid>{Platform::BleUuidFromShort(0x2A37)});
    EXPECT_EQ(rig.Sensor(), nullptr) << "the sensors are built by the first connection poll";

    rig.manager.log.clear();
    belt.PollForConnections();
    ASSERT_NE(rig.Sensor(), nullptr);
    EXPECT_EQ(rig.Sensor()->GetId(), HeartRateSensorId);
    ASSERT_GE(rig.manager.log.size(), 2);
    EXPECT_EQ(rig.manager.log.mid(rig.manager.log.size() - 2),
              (QStringList{QStringLiteral("InterfaceConnected 24"), QStringLiteral("SensorConnected 2400")}));

    rig.manager.log.clear();
    belt.PollForConnections();
    EXPECT_TRUE(rig.manager.log.isEmpty()) << "the events are raised once, and the sensors built once";
}

TEST_F(StandardBLEInterfaceTest, ABeltNotFoundOrNotConnectingIsLoggedAndLeftUnclaimed)
{
    StandardBLEInterface& belt = rig.Make();
    EXPECT_FALSE(belt.ConnectToHardware(QStringLiteral("Polar OH1 99")));
    EXPECT_EQ(log.Count(QStringLiteral("StandardBLEInterface failed to find BLE device for Polar OH1 99")), 1);

    rig.radio.SetConnectable(BeltAddress, false);
    EXPECT_FALSE(belt.ConnectToHardware(BeltName));
    EXPECT_EQ(log.Count(QStringLiteral("StandardBLEInterface failed to connect to BLE device ") + BeltName), 1);
    EXPECT_FALSE(belt.IsConnected());
    // Given back unclaimed, the silent belt is pruned like any other device.
    rig.clock.AdvanceMilliseconds(WinBLEScanner::StaleTimeoutMs + 1);
    QVector<BLEDeviceSummary> listed;
    rig.systemScanner.GetDeviceList(listed);
    EXPECT_TRUE(listed.isEmpty());
}

TEST_F(StandardBLEInterfaceTest, NotificationsGiveTheHeartRateInEitherForm)
{
    rig.Connected();
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        double expected;
    } cases[] = {
        {"8-bit value", {0x00, 72}, 72},
        {"8-bit with contact, energy and RR fields", {0x1E, 91, 0x10, 0x00, 0x20, 0x03}, 91},
        {"8-bit, largest", {0x00, 0xFF}, 255},
        {"16-bit value", {0x01, 0x2C, 0x01}, 300},
        {"16-bit with further fields", {0x19, 0x5A, 0x00, 0x44, 0x03}, 90},
        {"16-bit, largest", {0x01, 0xFF, 0xFF}, 65535},
        {"zero 8-bit keeps the last", {0x00, 0x00}, 70},
        {"zero 16-bit keeps the last", {0x01, 0x00, 0x00}, 70},
        {"16-bit flag with one value byte is ignored", {0x01, 0x48}, 70},
        {"flags alone are ignored", {0x00}, 70},
        {"empty is ignored", {}, 70},
    };
    for (const auto& notification : cases) {
        rig.BeltSends(HeartRatePeripheral::EightBitMeasurement(70));
        rig.BeltSends(notification.bytes);
        EXPECT_EQ(LatestHeartRate(), notification.expected) << notification.what;
    }
}

TEST_F(StandardBLEInterfaceTest, OnlyTheHeartRateCharacteristicIsRead)
{
    StandardBLEInterface& belt = rig.Connected();
    rig.BeltSends(HeartRatePeripheral::EightBitMeasurement(64));
    const quint8 battery[] = {0x00, 99};
    constexpr quint32 batteryLevelId = 0x192A;
    belt.OnDataReceived(batteryLevelId, battery, 2);
    EXPECT_EQ(LatestHeartRate(), 64);
}

TEST_F(StandardBLEInterfaceTest, ASingleReadDecodesTheLatestRateWithoutDeliveringIt)
{
    StandardBLEInterface& belt = rig.Make();
    EXPECT_EQ(belt.ReadSingleValue(nullptr).value, 0.0);
    belt.ConnectToHardware(BeltName);
    belt.PollForConnections();
    DeliveryRecorder delivered;
    delivered.Follow(*rig.HeartRate());
    rig.BeltSends(HeartRatePeripheral::SixteenBitMeasurement(181));
    EXPECT_EQ(LatestHeartRate(), 181);
    EXPECT_TRUE(delivered.values.empty());

    // A measurement of a sensor elsewhere, or with the belt gone, reads 0.
    InterfaceTestSupport::InterfaceRig other;
    QuarvoSensor* foreign = other.Attach(other.Add(5), 0, 10);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(belt.ReadSingleValue(foreign->FindMeasurementById(0)).value, 0.0);
    belt.ConnectToHardware(QString());
    EXPECT_EQ(LatestHeartRate(), 0.0);
}

TEST_F(StandardBLEInterfaceTest, SamplesAtItsPeriodOnAFixedScheduleAndDeliversAllButTheNewest)
{
    StandardBLEInterface& belt = rig.Connected();
    QuarvoSensor* sensor = rig.Sensor();
    ASSERT_EQ(sensor->SetSampleRate(1.0), 0);
    DeliveryRecorder delivered;
    delivered.Follow(*rig.HeartRate());
    rig.BeltSends(HeartRatePeripheral::EightBitMeasurement(72));

    ASSERT_TRUE(belt.PrepareSampling());
    ASSERT_TRUE(belt.StartSampling(0xfffe));
    ASSERT_TRUE(rig.WaitForQueuedReadings(1)) << "the first reading falls at the start";
    belt.PollForData();
    EXPECT_TRUE(delivered.values.empty()) << "one queued reading delivers nothing";

    rig.BeltSends(HeartRatePeripheral::EightBitMeasurement(80));
    rig.clock.AdvanceMilliseconds(1000);
    ASSERT_TRUE(rig.WaitForQueuedReadings(2));
    rig.BeltSends(HeartRatePeripheral::EightBitMeasurement(90));
    rig.clock.AdvanceMilliseconds(1000);
    ASSERT_TRUE(rig.WaitForQueuedReadings(3));
    belt.PollForData();
    EXPECT_EQ(delivered.values, (std::vector<double>{72, 80})) << "three queued readings deliver two";
    EXPECT_EQ(belt.QueuedReadingCount(), 1);

    rig.clock.AdvanceMilliseconds(1000);
    ASSERT_TRUE(rig.WaitForQueuedReadings(2));
    belt.PollForData();
    EXPECT_EQ(delivered.values, (std::vector<double>{72, 80, 90}));
    EXPECT_EQ(delivered.times, (std::vector<double>{0, 1, 2}));

    EXPECT_FALSE(belt.StopSampling());
    rig.clock.AdvanceMilliseconds(5000);
    EXPECT_EQ(belt.QueuedReadingCount(), 1) << "a stopped thread queues nothing";
}

TEST_F(StandardBLEInterfaceTest, ALateSamplerCatchesUpWithoutSkippingAPeriod)
{
    StandardBLEInterface& belt = rig.Connected();
    rig.Sensor()->SetSampleRate(1.0);
    rig.BeltSends(HeartRatePeripheral::EightBitMeasurement(60));
    ASSERT_TRUE(belt.PrepareSampling());
    ASSERT_TRUE(belt.StartSampling(0xfffe));
    const std::int64_t start = rig.clock.Nanoseconds();
    // The clock moves only once the sampler waits for its next reading: a
    // wait it begins after the move would start from the moved time.
    const auto samplerWaitsUntil = [&](std::int64_t deadline) {
        return SerialTestSupport::EventuallyTrue([&] { return rig.clock.EarliestDeadline() == deadline; });
    };
    ASSERT_TRUE(rig.WaitForQueuedReadings(1));
    ASSERT_TRUE(samplerWaitsUntil(start + 1'000'000'000));
    rig.clock.AdvanceMilliseconds(3500);
    EXPECT_TRUE(rig.WaitForQueuedReadings(4)) << "the readings of 1 s, 2 s and 3 s, none for 3.5 s";
    ASSERT_TRUE(samplerWaitsUntil(start + 4'000'000'000));
    rig.clock.AdvanceMilliseconds(500);
    EXPECT_TRUE(rig.WaitForQueuedReadings(5));
    belt.StopSampling();
}

TEST_F(StandardBLEInterfaceTest, ASensorOffTheSampleClockQueuesNothingAndStopsAtOnce)
{
    StandardBLEInterface& belt = rig.Connected();
    rig.Sensor()->SetTurnedOn(false);
    rig.BeltSends(HeartRatePeripheral::EightBitMeasurement(60));
    ASSERT_TRUE(belt.PrepareSampling());
    ASSERT_TRUE(belt.StartSampling(0xfffe));
    for (int second = 0; second < 5; ++second)
        rig.clock.AdvanceMilliseconds(1000);
    // The thread waits without a time limit and ends on the stop's wake-up.
    EXPECT_FALSE(belt.StopSampling());
    EXPECT_EQ(belt.QueuedReadingCount(), 0);
}

TEST_F(StandardBLEInterfaceTest, DestroyingTheInterfaceWhileItSamplesEndsItsThreadFirst)
{
    StandardBLEInterface& belt = rig.Connected();
    rig.Sensor()->SetSampleRate(1.0);
    ASSERT_TRUE(belt.PrepareSampling());
    ASSERT_TRUE(belt.StartSampling(0xfffe));
    ASSERT_TRUE(rig.WaitForQueuedReadings(1));
    IBLEDevice* device = rig.systemScanner.FindDevice(BeltName);
    log.Clear();
    rig.interface.reset();
    EXPECT_EQ(log.Messages(), (QStringList{QStringLiteral("StandardBLEInterface destroyed"),
                                           QStringLiteral("StandardBLEInterface::ResetInterface")}));
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->HasDriver());
    EXPECT_TRUE(device->IsConnected()) << "the belt stays with its scanner";
}

TEST_F(StandardBLEInterfaceTest, SamplingNeedsTheBeltAndItsSensor)
{
    StandardBLEInterface& belt = rig.Make();
    EXPECT_FALSE(belt.PrepareSampling());
    EXPECT_FALSE(belt.StartSampling(0xfffe));
    ASSERT_TRUE(belt.ConnectToHardware(BeltName));
    EXPECT_FALSE(belt.PrepareSampling()) << "no sensor before the first connection poll";
    EXPECT_FALSE(belt.StartSampling(0xfffe));
    EXPECT_FALSE(belt.StopSampling());
    belt.PollForConnections();
    EXPECT_TRUE(belt.PrepareSampling());
}

TEST_F(StandardBLEInterfaceTest, ALostLinkIsReportedAtTheNextPollsAndRetriedEveryTwoSeconds)
{
    StandardBLEInterface& belt = rig.Connected();
    rig.Sensor()->SetSampleRate(1.0);
    ASSERT_TRUE(belt.PrepareSampling());
    ASSERT_TRUE(belt.StartSampling(0xfffe));
    ErrorRecorder errors(rig.manager);
    rig.radio.SetConnectable(BeltAddress, false);
    rig.radio.DropLinks(BeltAddress);
    EXPECT_FALSE(belt.IsConnected());

    belt.PollForData();
    belt.PollForData();
    EXPECT_EQ(errors.codes, std::vector<int>{2}) << "one report, at the next data poll";
    EXPECT_TRUE(errors.lastFlag);
    belt.StopSampling();

    rig.manager.log.clear();
    belt.PollForConnections();
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("InterfaceDisconnected 24"), QStringLiteral("SensorDisconnected 2400")}));

    const int before = ConnectionAttempts();
    AdvanceAndPoll(1);
    EXPECT_EQ(ConnectionAttempts(), before + 1);
    AdvanceAndPoll(2000);
    EXPECT_EQ(ConnectionAttempts(), before + 1) << "not before 2000 ms have passed";
    AdvanceAndPoll(1);
    EXPECT_EQ(ConnectionAttempts(), before + 2);

    rig.radio.SetConnectable(BeltAddress, true);
    rig.manager.log.clear();
    AdvanceAndPoll(2001);
    EXPECT_TRUE(belt.IsConnected());
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("InterfaceConnected 24"), QStringLiteral("SensorConnected 2400")}));
    rig.BeltSends(HeartRatePeripheral::EightBitMeasurement(77));
    EXPECT_EQ(LatestHeartRate(), 77);
}

TEST_F(StandardBLEInterfaceTest, AnEmptyAddressDisconnectsAndEndsTheRetries)
{
    StandardBLEInterface& belt = rig.Connected();
    EXPECT_FALSE(belt.ConnectToHardware(QString()));
    EXPECT_FALSE(belt.IsConnected());
    EXPECT_EQ(rig.radio.OpenLinkCount(), 0);
    rig.manager.log.clear();
    belt.PollForConnections();
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("InterfaceDisconnected 24"), QStringLiteral("SensorDisconnected 2400")}));

    const int before = ConnectionAttempts();
    for (int poll = 0; poll < 4; ++poll)
        AdvanceAndPoll(2500);
    EXPECT_EQ(ConnectionAttempts(), before);
    EXPECT_FALSE(belt.IsConnected());
    ErrorRecorder errors(rig.manager);
    belt.PollForData();
    EXPECT_TRUE(errors.codes.empty()) << "a disconnection asked for is no error";
}

TEST_F(StandardBLEInterfaceTest, LimitsPeriodsToWholeMicrosecondsAndAtLeastOneSecond)
{
    StandardBLEInterface& belt = rig.Connected();
    const struct {
        double period;
        double expected;
    } cases[] = {
        {0.5, 1.0},
        {1.0, 1.0},
        {2.0000004, 2.0},
        {2.5, 2.5},
        {3.9999999999, 4.0},
        {3600.0000019, 3600.000001},
        {-4.0, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    for (const auto& limit : cases)
        EXPECT_DOUBLE_EQ(belt.LimitSampleRate(rig.Sensor(), limit.period, false), limit.expected) << limit.period;

    InterfaceTestSupport::InterfaceRig other;
    QuarvoSensor* foreign = other.Attach(other.Add(5), 0, 10);
    EXPECT_EQ(belt.LimitSampleRate(foreign, 2.0, false), 0.0);
    EXPECT_EQ(belt.LimitSampleRate(nullptr, 2.0, false), 0.0);
}

TEST_F(StandardBLEInterfaceTest, ABeltHasNoBatteryAndIsAlwaysInUse)
{
    StandardBLEInterface& belt = rig.Connected();
    bool charging = true;
    bool full = true;
    EXPECT_EQ(belt.GetBatteryLevel(charging, full), 0);
    EXPECT_FALSE(charging);
    EXPECT_FALSE(belt.IsBatteryLow());
    EXPECT_EQ(belt.GetErrorCode(), 0);
    EXPECT_TRUE(belt.IsInUse());
    rig.manager.refuseDeletion = true;
    EXPECT_TRUE(belt.IsInUse());

    log.Clear();
    belt.ResetInterface();
    EXPECT_EQ(log.Messages(), QStringList{QStringLiteral("StandardBLEInterface::ResetInterface")});
    EXPECT_NE(rig.Sensor(), nullptr) << "a reset keeps the sensor and the belt";
    EXPECT_TRUE(belt.IsConnected());
}

TEST_F(StandardBLEInterfaceTest, ABeltBehindTheDongleIsFoundThereAndHeard)
{
    using SimDevices::BgLibDongle;
    const BgLib::BdAddress address = {0x51, 0x52, 0x53, 0x54, 0x55, 0x56};
    const QString name = QStringLiteral("Polar Verity 55");
    BgLibDongle dongle;
    dongle.AddPeer(BgLibDongle::HeartRateBelt(address));
    BLEDScanner dongleScanner{{[] { return QStringLiteral("ttyACM0"); }, [&dongle] { return dongle.MakeLine(); }}};
    BLEScanners::DongleStandIn() = &dongleScanner;
    ASSERT_TRUE(dongleScanner.StartScan());
    dongle.SendScanResponse(address, -60, BgLibDongle::AdvertisingData({{0x09, name.toUtf8()}}));
    ASSERT_TRUE(SerialTestSupport::EventuallyTrue([&dongleScanner] {
        QVector<BLEDeviceSummary> listed;
        dongleScanner.GetDeviceList(listed);
        return listed.size() == 1;
    }));

    StandardBLEInterface& belt = rig.Make();
    ASSERT_TRUE(belt.ConnectToHardware(name)) << "not known to the system stack, it is taken from the dongle";
    belt.PollForConnections();
    const auto writes = dongle.Commands(BgLib::Ids::AttClientClass, BgLib::Ids::WriteCommand);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].payload, QByteArray::fromHex("000d00020100")) << "notifications of the measurement";
    const int connection = dongle.ConnectionOf(address);
    dongle.SendAttributeValue(connection, 12, QByteArray::fromHex("1058"));
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([this] { return LatestHeartRate() == 88; }));

    rig.manager.log.clear();
    dongle.DropLink(connection, 0x0208);
    ASSERT_TRUE(SerialTestSupport::EventuallyTrue([&belt] { return !belt.IsConnected(); }));
    belt.PollForConnections();
    EXPECT_EQ(rig.manager.log,
              (QStringList{QStringLiteral("InterfaceDisconnected 24"), QStringLiteral("SensorDisconnected 2400")}));
    rig.interface.reset();
    BLEScanners::DongleStandIn() = &rig.dongleScanner;
}

TEST(HeartRateMeasurementDecoding, ReadsOnlyTheBytesThereAre)
{
    EXPECT_EQ(DecodeHeartRateMeasurement(nullptr, 2), 0);
    const quint8 sixteenBit[] = {0x01, 0x34, 0x12};
    EXPECT_EQ(DecodeHeartRateMeasurement(sixteenBit, 3), 0x1234);
    EXPECT_EQ(DecodeHeartRateMeasurement(sixteenBit, 2), 0);
    EXPECT_EQ(DecodeHeartRateMeasurement(sixteenBit, -1), 0);
}

}  // namespace
