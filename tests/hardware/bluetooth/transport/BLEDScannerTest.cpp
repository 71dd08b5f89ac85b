/*
 * Runs a BLEDScanner against a simulated dongle and checks the commands it sends, the devices it
 * lists and what a device's driver hears. A test starts the scan, feeds scan responses, attribute
 * values or link drops into the dongle, and reads the results from the device list, the recorded
 * commands, the driver and the log. Incoming events take effect some time after they are sent, so
 * tests poll for them with EventuallyTrue, while time-outs run on a simulated clock that the test
 * moves. A device must be listed before FindDevice is asked for it, and a driver must be detached
 * before it goes out of scope if its device lives on.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <future>
#include <memory>

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/transport/BLEDDevice.h"
#include "hardware/bluetooth/transport/BLEDScanner.h"
#include "hardware/wired/serial/EventuallyTrue.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/radio/BgLibDongle.h"
#include "support/LogCapture.h"

namespace {

using SerialTestSupport::EventuallyTrue;
using SimDevices::BgLibDongle;
namespace Ids = BgLib::Ids;

const BgLib::BdAddress kDongleTestBelt = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
// Unlike the belt's address, this one is no peer by default; a test that wants to connect to it
// adds the peer itself.
const BgLib::BdAddress kDongleTestOther = {0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};
const QString kDongleTestBeltName = QStringLiteral("Polar H10 1A2B3C4D");
// UUID 0x2A37 with its two bytes swapped, the form in which ids are keyed here. The battery level,
// 0x2A19, likewise appears as 0x192A.
constexpr quint32 kHeartRateMeasurementId = 0x372A;

QByteArray NamedAdvertisement(const QString& name)
{
    // Record type 0x01 holds the flags and 0x09 the complete local name, so a single response is
    // enough to name the device.
    return BgLibDongle::AdvertisingData({{0x01, QByteArray("\x06", 1)}, {0x09, name.toUtf8()}});
}

QByteArray MakersAdvertisement(quint16 company)
{
    // Type 0xFF is manufacturer data: a company number and one more byte. It carries no name, so
    // the scanner has just the company to go by.
    return BgLibDongle::AdvertisingData({{0xFF, BgLib::PayloadWriter().U16(company).U8(1).Bytes()}});
}

// What a driver of a dongle device hears.
class RecordingDriver final : public IBLEDeviceEvents {
public:
    void OnDataReceived(quint32 id, const quint8* bytes, int length) override
    {
        // A callback may come on another thread while the test polls, so each access to the three
        // lists takes the mutex.
        std::lock_guard<std::mutex> lock(mutex);
        // Id and bytes become one hex text, so a test compares both at once: id 0x372A with the
        // bytes 00 48 gives "372a:0048".
        received.append(QStringLiteral("%1:%2").arg(id, 0, 16).arg(QString::fromLatin1(
                            QByteArray(reinterpret_cast<const char*>(bytes), length).toHex())));
    }
    void OnLinkError(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        linkErrors.push_back(code);
    }
    void OnDisconnected(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        disconnections.push_back(code);
    }
    // Returns a copy made under the lock, so the caller can compare it while further events
    // arrive.
    QStringList Received() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    std::vector<int> LinkErrors() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return linkErrors;
    }
    std::vector<int> Disconnections() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return disconnections;
    }

private:
    mutable std::mutex mutex;
    QStringList received;
    std::vector<int> linkErrors;
    std::vector<int> disconnections;
};

class BLEDScannerTest : public ::testing::Test {
protected:
    void SetUp() override { dongle.AddPeer(BgLibDongle::HeartRateBelt(kDongleTestBelt)); }
    // Ends the scanner while the dongle, the port name and the clock it works with still exist.
    void TearDown() override { scanner.reset(); }

    BLEDScanner& Make()
    {
        // Both callables capture the fixture and look at it when they are called, so a change to
        // portName after Make() still reaches the scanner. The assignment destroys an earlier
        // scanner.
        scanner = std::make_unique<BLEDScanner>(
            BLEDScanner::DongleLine{[this] { return portName; }, [this] { return dongle.MakeLine(); }});
        return *scanner;
    }
    BLEDScanner& Scanning()
    {
        EXPECT_TRUE(Make().StartScan());
        return *scanner;
    }
    // Dereferences the scanner, so Make() or Scanning() must have run before.
    QStringList Listed()
    {
        QVector<BLEDeviceSummary> list;
        scanner->GetDeviceList(list);
        QStringList names;
        for (const BLEDeviceSummary& summary : list)
            names.append(summary.name);
        return names;
    }
    // The belt heard under its full name, connected and discovered.
    BLEDDevice* ConnectedBelt()
    {
        Scanning();
        dongle.SendScanResponse(kDongleTestBelt, -60, NamedAdvertisement(kDongleTestBeltName));
        // The response is handled asynchronously; asking for the device before it is listed could
        // find nothing.
        EXPECT_TRUE(EventuallyTrue([this] { return Listed() == QStringList{kDongleTestBeltName}; }));
        // The cast is unchecked and holds as long as the scanner's devices are BLEDDevice objects.
        auto* belt = static_cast<BLEDDevice*>(scanner->FindDevice(kDongleTestBeltName));
        EXPECT_NE(belt, nullptr);
        // The ASSERT macros need a function that returns void, so a missing device is merely
        // recorded here, and callers assert the returned pointer themselves.
        if (belt != nullptr) {
            EXPECT_TRUE(belt->Connect(5000));
        }
        return belt;
    }

    // Moves the clock on in steps of 100 ms while `work` runs, as far as a
    // waiter's deadline and no further: on a loaded machine a waiter may see
    // its deadline pass late, and the time it measures must not run on
    // meanwhile. Answers the seconds the clock moved.
    template <typename Result>
    double AdvanceWhileRunning(std::future<Result>& work)
    {
        const std::int64_t start = clock.Nanoseconds();
        // These 2 ms are real time: they let the worker reach its next wait before the simulated
        // clock moves again.
        while (work.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
            clock.AdvanceToEarliestDeadline(100'000'000);
        // Nanoseconds to seconds: 50 full steps of 100 ms come to 5.0.
        return (clock.Nanoseconds() - start) / 1e9;
    }

    // Declared first, so the clock is in place before the dongle and the scanner are built and
    // outlives them both.
    Platform::SimulatedClock clock{3'000'000'000};
    TestSupport::LogCapture log;
    BgLibDongle dongle;
    // An empty name stands for no dongle being present.
    QString portName = QStringLiteral("ttyACM0");
    std::unique_ptr<BLEDScanner> scanner;
};

TEST_F(BLEDScannerTest, WithoutADongleOrItsLineNothingScans)
{
    portName.clear();
    EXPECT_FALSE(Make().StartScan());
    EXPECT_FALSE(scanner->HasOpenPort());
    EXPECT_EQ(log.Count(QStringLiteral("Dongle serial port name: ")), 1);

    // The same scanner is used again; it sees the new name because it asks for it at each start.
    portName = QStringLiteral("ttyACM0");
    dongle.SetOpenable(false);
    EXPECT_FALSE(scanner->StartScan());
    EXPECT_TRUE(log.Contains(QStringLiteral("BLEDScanner::run: Could not open serial port ttyACM0")));
    // Two starts have failed by now, yet this message is expected once.
    EXPECT_EQ(log.Count(QStringLiteral("BLEDScanner::StartScan: Failed to open BLED device")), 1);
    EXPECT_FALSE(scanner->IsScanning());

    dongle.SetOpenable(true);
    EXPECT_TRUE(scanner->StartScan()) << "the next start opens the line anew";
}

TEST_F(BLEDScannerTest, StartingOpensTheLineAndScansPassively)
{
    BLEDScanner& dongleScanner = Scanning();
    EXPECT_TRUE(dongleScanner.HasOpenPort());
    EXPECT_TRUE(dongleScanner.IsScanning());
    EXPECT_EQ(dongle.ConfiguredLine(), QStringLiteral("115200 0 8 1"));
    const std::vector<BgLibDongle::Command> commands = dongle.Commands();
    // Asserted, not just expected, because the next lines index into the list.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].messageId, Ids::SetScanParameters);
    // Two little-endian words come first, the scan interval 0x004B = 75 and the window 0x0032 =
    // 50, then a byte that is 0 for a passive scan and 1 for an active one.
    EXPECT_EQ(commands[0].payload, QByteArray::fromHex("4b00320000"));
    EXPECT_EQ(commands[1].messageId, Ids::Discover);
    EXPECT_EQ(commands[1].payload, QByteArray::fromHex("01"));
    EXPECT_TRUE(dongleScanner.StartScan());
    EXPECT_EQ(dongle.Commands().size(), 2u) << "already scanning";

    EXPECT_TRUE(dongleScanner.StopScan());
    // Stopping sends the third command; the second stop below must leave the count at 3.
    EXPECT_EQ(dongle.Commands().back().messageId, Ids::EndProcedure);
    EXPECT_TRUE(dongleScanner.StopScan());
    EXPECT_EQ(dongle.Commands().size(), 3u) << "stopping while idle does nothing";
}

TEST_F(BLEDScannerTest, ScanResponsesMakeAndRefreshDevices)
{
    Scanning();
    // The last argument is the address type: 1 is a random address, which shows below as
    // publicAddress being false.
    dongle.SendScanResponse(kDongleTestBelt, -60, NamedAdvertisement(kDongleTestBeltName), 1);
    // Neither this response nor the next carries a name, and the expected list holds the belt
    // alone.
    dongle.SendScanResponse(kDongleTestOther, -70, MakersAdvertisement(0x004C));
    dongle.SendScanResponse(kDongleTestOther, -70, BgLibDongle::AdvertisingData({{0x0A, QByteArray("\x04", 1)}}));
    ASSERT_TRUE(EventuallyTrue([this] { return Listed() == QStringList{kDongleTestBeltName}; }));
    auto* belt = static_cast<BLEDDevice*>(scanner->FindDevice(kDongleTestBeltName));
    ASSERT_NE(belt, nullptr);
    EXPECT_EQ(belt->typeId, 24);
    EXPECT_FALSE(belt->publicAddress);
    EXPECT_EQ(belt->staleTimeout, BLEDDevice::StaleTimeoutMs);
    BLERssiStats stats;
    // The first response gave a sample although it had no Tx Power Level; for a device already
    // listed, the checks below expect one only from a response that has it.
    EXPECT_EQ(belt->GetRssiStats(stats).count, 1);

    // Without this step lastSeen would already equal the current time, and the wait below would
    // pass before the refresh was handled.
    clock.AdvanceMilliseconds(1000);
    dongle.SendScanResponse(kDongleTestBelt, -50, BgLibDongle::AdvertisingData({{0x01, QByteArray("\x06", 1)}}));
    ASSERT_TRUE(EventuallyTrue([&] { return belt->lastSeen == IBLEDevice::NowMs(); }));
    EXPECT_EQ(belt->GetRssiStats(stats).count, 1) << "no Tx power, no RSSI sample";
    dongle.SendScanResponse(kDongleTestBelt, -50, BgLibDongle::AdvertisingData({{0x0A, QByteArray("\x04", 1)}}));
    EXPECT_TRUE(EventuallyTrue([&] { return belt->GetRssiStats(stats).count == 2; }));

    // A claimed device is not pruned, so the claim has to go before silence can remove it.
    belt->claimed = false;
    // One millisecond past the limit, because a device exactly as old as its time-out is still
    // fresh. The belt pointer must not be used after this.
    clock.AdvanceMilliseconds(BLEDDevice::StaleTimeoutMs + 1);
    EXPECT_TRUE(Listed().isEmpty()) << "a silent, unclaimed device is pruned";
}

// A response without a name lists the belt under a placeholder, and hearing the placeholder again
// switches to an active scan, which asks advertisers for more data. Once the full name is known,
// the next response switches back to passive.
TEST_F(BLEDScannerTest, APolarPlaceholderScansActivelyUntilItsNameComes)
{
    Scanning();
    dongle.SendScanResponse(kDongleTestBelt, -60, MakersAdvertisement(107));
    ASSERT_TRUE(EventuallyTrue([this] { return Listed() == QStringList{QStringLiteral("Polar")}; }));
    dongle.SendScanResponse(kDongleTestBelt, -60, MakersAdvertisement(107));
    ASSERT_TRUE(EventuallyTrue([this] { return log.Count(QStringLiteral("Start active scan")) == 1; }));
    // The log entry does not prove that the commands have gone out, so they are polled separately.
    // The first parameters are those of StartScan; the second differ in the last byte, 1 for
    // active.
    ASSERT_TRUE(EventuallyTrue([this] {
        const auto parameters = dongle.Commands(Ids::GapClass, Ids::SetScanParameters);
        return parameters.size() == 2 && parameters.back().payload == QByteArray::fromHex("4b00320001");
    }));

    dongle.SendScanResponse(kDongleTestBelt, -60, NamedAdvertisement(kDongleTestBeltName));
    ASSERT_TRUE(EventuallyTrue([this] { return Listed() == QStringList{kDongleTestBeltName}; }));
    // This response brings nothing new about the belt; it gives the scanner the occasion to notice
    // that no placeholder is left.
    dongle.SendScanResponse(kDongleTestBelt, -60, MakersAdvertisement(107));
    ASSERT_TRUE(EventuallyTrue([this] { return log.Count(QStringLiteral("Stop active scan")) == 1; }));
    // Changing the parameters is not enough: Discover has to be the last command, or the scan
    // would not be running again.
    EXPECT_TRUE(EventuallyTrue([this] {
        const auto parameters = dongle.Commands(Ids::GapClass, Ids::SetScanParameters);
        return parameters.size() == 3 && parameters.back().payload == QByteArray::fromHex("4b00320000") &&
               dongle.Commands().back().messageId == Ids::Discover;
    }));
}

TEST_F(BLEDScannerTest, ABeltConnectsWithOnlyItsHeartRateCharacteristic)
{
    BLEDDevice* belt = ConnectedBelt();
    ASSERT_NE(belt, nullptr);
    EXPECT_TRUE(belt->IsConnected());
    EXPECT_TRUE(belt->servicesDiscovered);
    // Handle 12 is 0x000C, inside the range 0x000A to 0x000E that the search below covers.
    EXPECT_EQ(belt->HandleOf(kHeartRateMeasurementId), 12u);
    EXPECT_EQ(belt->HandleOf(0x192A), 0u) << "the battery service is not one it knows";
    EXPECT_EQ(belt->HandleOf(0x002A), 0u);
    const auto searches = dongle.Commands(Ids::AttClientClass, Ids::FindInformation);
    ASSERT_EQ(searches.size(), 1u) << "only the Heart Rate service is searched";
    // Connection 0, then the first handle 0x000A and the last handle 0x000E, both little-endian.
    EXPECT_EQ(searches[0].payload, QByteArray::fromHex("000a000e00"));

    // Counted before the refused call, so that any command sent in spite of the missing handle
    // would show.
    const std::size_t before = dongle.Commands().size();
    EXPECT_FALSE(belt->EnableNotifications(0x192A, true));
    EXPECT_EQ(dongle.Commands().size(), before) << "no handle, nothing sent";
    EXPECT_TRUE(belt->EnableNotifications(kHeartRateMeasurementId, true));
    const auto writes = dongle.Commands(Ids::AttClientClass, Ids::WriteCommand);
    ASSERT_EQ(writes.size(), 1u);
    // Connection 0, handle 0x000D, length 2, value 0x0001. The handle is the one after the
    // measurement's value at 0x000C: the descriptor in which a 1 turns notifications on.
    EXPECT_EQ(writes[0].payload, QByteArray::fromHex("000d00020100"));
    EXPECT_TRUE(belt->Connect(5000)) << "a second connect finds the link up";
}

// The distance is 10 to the power of (Tx power - RSSI) / 20. With 0 dBm and -60 dBm the exponent
// is 60 / 20 = 3, which gives 1000.
TEST_F(BLEDScannerTest, TheListTellsADevicesDistanceLinkAndWhatItsDiscoveryFound)
{
    BLEDDevice* belt = ConnectedBelt();
    ASSERT_NE(belt, nullptr);
    QVector<BLEDeviceSummary> list;
    scanner->GetDeviceList(list);
    ASSERT_EQ(list.size(), 1);
    // Heard once at -60 dBm without a Tx Power Level, which counts as 0 dBm.
    EXPECT_DOUBLE_EQ(list[0].distance, 1000.0);
    EXPECT_TRUE(list[0].connected);
    // Of the belt's three services only Heart Rate is one the dongle path
    // knows, and of its characteristics the measurement.
    EXPECT_EQ(list[0].serviceIds, QVector<quint32>{0x0D18});
    EXPECT_EQ(list[0].characteristicIds, QVector<quint32>{kHeartRateMeasurementId});
}

TEST_F(BLEDScannerTest, NotificationsReadsAndTheirFailuresReachTheDriver)
{
    BLEDDevice* belt = ConnectedBelt();
    ASSERT_NE(belt, nullptr);
    RecordingDriver driver;
    belt->SetDriver(&driver);
    dongle.SendAttributeValue(belt->Connection(), 12, QByteArray::fromHex("0048"));
    // Handle 22 belongs to no characteristic the device knows, so its value must not reach the
    // driver.
    dongle.SendAttributeValue(belt->Connection(), 22, QByteArray::fromHex("63"));
    EXPECT_TRUE(EventuallyTrue([&] { return driver.Received() == QStringList{QStringLiteral("372a:0048")}; }));
    // A read's value arrives through the same callback as a notification, so it becomes the second
    // entry.
    EXPECT_TRUE(belt->RecvDataReq(kHeartRateMeasurementId, 2));
    EXPECT_TRUE(EventuallyTrue([&] { return driver.Received().size() == 2; }));
    dongle.SetAttributeResult(0x0401);
    // The request itself still succeeds; the failure goes to the driver as a link error. It is
    // checked without polling, so it has to be reported before the call returns.
    EXPECT_TRUE(belt->RecvDataReq(kHeartRateMeasurementId, 2));
    EXPECT_EQ(driver.LinkErrors(), std::vector<int>{0x0401});
    EXPECT_FALSE(belt->SendData(0x192A, reinterpret_cast<const quint8*>("\x01"), 1));
    // The driver is local to the test while the belt lives on in the scanner until TearDown, so it
    // has to be detached here.
    belt->SetDriver(nullptr);
}

// Each trace switch adds its own messages to the log; both are off unless
// set.
TEST_F(BLEDScannerTest, TraceSwitchesLogTheirMessages)
{
    struct Case {
        const char* name;
        bool send, discovery;
    };
    const Case cases[] = {{"off", false, false}, {"send", true, false}, {"discovery", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switches are static and must be set before the belt connects, as much of the
        // discovery trace comes from connecting.
        BLEDDevice::SetSendTrace(c.send);
        BLEDDevice::SetDiscoveryTrace(c.discovery);
        // Drops the messages of the round before, which would otherwise satisfy or spoil the
        // checks of this one.
        log.Clear();
        BLEDDevice* belt = ConnectedBelt();
        ASSERT_NE(belt, nullptr);
        RecordingDriver driver;
        belt->SetDriver(&driver);
        // "Z" is 0x5A, the byte the hex dump below has to show.
        EXPECT_TRUE(belt->SendData(kHeartRateMeasurementId, reinterpret_cast<const quint8*>("Z"), 1));
        EXPECT_TRUE(belt->RecvDataReq(kHeartRateMeasurementId, 2));
        EXPECT_FALSE(belt->EnableNotifications(0x192A, true));
        // The unknown handle goes first: once the value for handle 12 has reached the driver, this
        // one has been dealt with too and its message is in the log.
        dongle.SendAttributeValue(belt->Connection(), 22, QByteArray::fromHex("63"));
        dongle.SendAttributeValue(belt->Connection(), 12, QByteArray::fromHex("0048"));
        // The read's value and the notification.
        EXPECT_TRUE(EventuallyTrue([&] { return driver.Received().size() == 2; }));
        belt->SetDriver(nullptr);

        const QString connection = QString::number(belt->Connection());
        const QStringList sendMessages = {
            QStringLiteral("BLEDDevice::SendData: 1 bytes, charID=0x0000372a, attrHandle=000c"),
            QStringLiteral("0000: 5a "),
            QStringLiteral("BLEDDevice::RecvDataReq: 2 bytes, charID=0x0000372a, attrHandle=000c"),
            QStringLiteral("Attr Value: connection=%1, type=1, hattr=0x000c, charID=0x0000372a").arg(connection),
        };
        const QStringList discoveryMessages = {
            // The simulated dongle reports a link as connected and completed (5).
            QStringLiteral("Connection Status: stat=5, hnd=%1, bdaddr=").arg(connection),
            QStringLiteral("Group Found: connection=%1, start=0x000a, end=0x000e").arg(connection),
            QStringLiteral("Service id = 0x00000d18 (3352)"),
            QStringLiteral("Info Found: connection=%1, chrhandle=0x000c").arg(connection),
            QStringLiteral("Char id = 0x0000372a (14122)"),
            QStringLiteral("Add Characteristic: 0000372a"),
            QStringLiteral("Could not find attribute handle for ID 0x0000192a"),
            QStringLiteral("Could not find characteristic ID for handle 0x0016"),
        };
        // Comparing with the switch checks both directions: the message is there when its switch
        // is on and absent when it is off.
        for (const QString& message : sendMessages)
            EXPECT_EQ(log.Contains(message), c.send) << message.toStdString();
        for (const QString& message : discoveryMessages)
            EXPECT_EQ(log.Contains(message), c.discovery) << message.toStdString();
        // Either switch brings out this message.
        EXPECT_EQ(log.Contains(QStringLiteral("Procedure Completed: connection=%1, result=0x0000").arg(connection)),
                  c.send || c.discovery);
        // Ends this round's scanner before the next round clears the log; left to Make(), it would
        // be destroyed after the clearing and could still write into the new round's log.
        scanner.reset();
    }
    // Static switches outlast the test, so they are put back for the tests that follow.
    BLEDDevice::SetSendTrace(false);
    BLEDDevice::SetDiscoveryTrace(false);
}

TEST_F(BLEDScannerTest, DisconnectionsByReason)
{
    BLEDDevice* belt = ConnectedBelt();
    ASSERT_NE(belt, nullptr);
    RecordingDriver driver;
    belt->SetDriver(&driver);
    EXPECT_TRUE(belt->Disconnect());
    EXPECT_FALSE(belt->IsConnected());
    EXPECT_TRUE(EventuallyTrue([&] { return driver.Disconnections() == std::vector<int>{0}; }))
        << "the local host's end is reported as 0";
    EXPECT_EQ(Listed(), QStringList{kDongleTestBeltName});
    const std::size_t sent = dongle.Commands().size();
    // Disconnecting twice succeeds both times; the unchanged command count shows that the second
    // call stays local.
    EXPECT_TRUE(belt->Disconnect());
    EXPECT_EQ(dongle.Commands().size(), sent) << "not connected: nothing is sent";

    // The same object connects again: ending the link did not remove the device.
    ASSERT_TRUE(belt->Connect(5000));
    dongle.DropLink(belt->Connection(), 0x0208);
    EXPECT_TRUE(EventuallyTrue([&] { return driver.Disconnections().size() == 2; }));
    EXPECT_EQ(driver.Disconnections().back(), 0x0208);
    EXPECT_EQ(Listed(), QStringList{kDongleTestBeltName}) << "claimed by its driver, it is not deleted under it";
    belt->SetDriver(nullptr);

    // The flag alone lets the device be deleted. After the drop below belt no longer points to a
    // device.
    belt->claimed = false;
    ASSERT_TRUE(belt->Connect(5000));
    dongle.DropLink(belt->Connection(), 0x0208);
    EXPECT_TRUE(EventuallyTrue([this] { return Listed().isEmpty(); })) << "a supervision time-out removes it";
}

// Drops the link once for each reason and checks both the code the driver gets and whether the
// device stays listed. Reason 0x0216 is the local host's own end and is reported as 0; the others
// are passed on unchanged.
TEST_F(BLEDScannerTest, DisconnectReasonsDecideWhetherAnUnclaimedDeviceStays)
{
    struct Case {
        quint16 reason;
        int reported;
        bool kept;
    };
    // The removing reason comes last: it deletes the device.
    const Case cases[] = {{0x0216, 0, true}, {0x0213, 0x0213, true}, {0x023E, 0x023E, true}, {0x0208, 0x0208, false}};
    BLEDDevice* belt = ConnectedBelt();
    ASSERT_NE(belt, nullptr);
    RecordingDriver driver;
    belt->SetDriver(&driver);
    int other = 0;
    for (const Case& c : cases) {
        // In the first round the belt is still connected; later rounds reconnect the device that
        // the round before kept.
        if (!belt->IsConnected()) {
            ASSERT_TRUE(belt->Connect(5000)) << c.reason;
        }
        // Cleared right before the drop, so that a claim cannot be what keeps the device.
        belt->claimed = false;
        dongle.DropLink(belt->Connection(), c.reason);
        // Events are handled in order: once a later advertiser is listed,
        // the disconnection has been dealt with.
        const QString marker = QStringLiteral("Polar OH1 %1").arg(++other);
        dongle.SendScanResponse({0x77, 0x88, 0x99, 0xAA, 0xBB, quint8(other)}, -80, NamedAdvertisement(marker));
        ASSERT_TRUE(EventuallyTrue([&] { return Listed().contains(marker); })) << c.reason;
        EXPECT_EQ(driver.Disconnections().back(), c.reported) << c.reason;
        EXPECT_EQ(Listed().contains(kDongleTestBeltName), c.kept) << c.reason;
    }
}

TEST_F(BLEDScannerTest, AnUnansweredCommandIsGivenUpAfterFiveSeconds)
{
    Scanning();
    dongle.SetSilent(true);
    // The call blocks on the simulated clock, so it runs on another thread while this one moves
    // the clock.
    std::future<void> sent = std::async(std::launch::async, [this] { scanner->EndProcedure(); });
    const double seconds = AdvanceWhileRunning(sent);
    EXPECT_GE(seconds, 5.0);
    EXPECT_LT(seconds, 6.0);
    EXPECT_EQ(log.Count(QStringLiteral("BLEDScanner::BgLibOutput: Timed out waiting for response")), 1);
    dongle.SetSilent(false);
    // Called directly, with nobody moving the clock: it returns because the dongle answers again.
    scanner->EndProcedure();
    EXPECT_EQ(log.Count(QStringLiteral("BLEDScanner::BgLibOutput: Timed out waiting for response")), 1)
        << "an answered command waits no more";
}

TEST_F(BLEDScannerTest, FourPassesWithoutAConnectionTakeTwentyFourSeconds)
{
    BgLibDongle::Peer away = BgLibDongle::HeartRateBelt(kDongleTestOther);
    // The peer exists and can be heard, but no link to it comes up, so each attempt runs into its
    // time-out.
    away.reachable = false;
    dongle.AddPeer(away);
    Scanning();
    dongle.SendScanResponse(kDongleTestOther, -80, NamedAdvertisement(QStringLiteral("Polar OH1 5")));
    ASSERT_TRUE(EventuallyTrue([this] { return Listed().size() == 1; }));
    IBLEDevice* device = scanner->FindDevice(QStringLiteral("Polar OH1 5"));
    ASSERT_NE(device, nullptr);
    std::future<bool> connected = std::async(std::launch::async, [device] { return device->Connect(5000); });
    const double seconds = AdvanceWhileRunning(connected);
    EXPECT_FALSE(connected.get());
    // Four passes in 24 seconds are 6 seconds each on average, a second more than the 5000 ms
    // asked for.
    EXPECT_GE(seconds, 24.0);
    EXPECT_LT(seconds, 26.0);
    // Passes count from 0, so pass 3 is the fourth and last.
    EXPECT_EQ(log.Count(QStringLiteral("Timed out waiting for connection: pass 3")), 1);
    EXPECT_EQ(dongle.Commands(Ids::GapClass, Ids::ConnectDirect).size(), 4u);
    EXPECT_FALSE(device->IsConnected());
    // This flag and IsConnected() differ on purpose: the flag shields the device from going stale,
    // while IsConnected() tells of the link.
    EXPECT_TRUE(device->connected) << "kept from pruning";
    QVector<BLEDeviceSummary> list;
    scanner->GetDeviceList(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_FALSE(list[0].connected) << "the list tells of the link, not of the flag that keeps the device";
}

TEST_F(BLEDScannerTest, AnUnpluggedDongleEndsEveryLink)
{
    BLEDDevice* belt = ConnectedBelt();
    ASSERT_NE(belt, nullptr);
    RecordingDriver driver;
    belt->SetDriver(&driver);
    // A second device that no driver holds, to show that losing the dongle removes one and keeps
    // the other.
    dongle.SendScanResponse(kDongleTestOther, -80, NamedAdvertisement(QStringLiteral("Polar OH1 5")));
    ASSERT_TRUE(EventuallyTrue([this] { return Listed().size() == 2; }));
    dongle.Unplug();
    ASSERT_TRUE(EventuallyTrue([this] { return !scanner->HasOpenPort(); }));
    // The closed port and the driver's event are polled one after the other, as the first does not
    // prove the second. A lost dongle is reported as -1.
    EXPECT_TRUE(EventuallyTrue([&] { return driver.Disconnections() == std::vector<int>{-1}; }));
    EXPECT_TRUE(log.Contains(QStringLiteral("BLEDScanner::ReadNextPacket: read data failed")));
    EXPECT_FALSE(scanner->IsScanning());
    EXPECT_EQ(Listed(), QStringList{kDongleTestBeltName}) << "only the device a driver holds stays";
    EXPECT_FALSE(belt->IsConnected());
    belt->SetDriver(nullptr);
}

}  // namespace
