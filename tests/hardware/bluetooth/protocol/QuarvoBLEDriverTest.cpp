/*
 * Runs QuarvoBLEDriver against a simulated sensor and link and checks how it connects, settles the
 * packet size, sends commands, raises events and lets go of the device. A test scripts the sensor
 * or the link, calls the driver or injects a notification, then compares return values, recorded
 * events, log lines and the commands that the sensor took. Where a result comes through a
 * notification, the test waits for the sensor to go idle before it looks. Ids and services share
 * one numbering: service 0 is the device and service n + 1 is channel n, so 0x4A000203 comes from
 * channel 1.
 */
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"

#include <QtCore/QtEndian>

#include <cmath>

#include "core/threads/ZStopwatch.h"

namespace BleProtocolTest {
namespace {

using SensorPacket::CharacteristicId;
using Sim::SimulatedWirelessSensor;

class QuarvoBLEDriverConnection : public SensorLinkTest {};

// The device is registered with the system scanner alone, so a search count of 0 on the dongle
// scanner shows that the driver stopped at the first hit.
TEST_F(QuarvoBLEDriverConnection, ConnectsByNameThroughTheSystemScannerFirstAndEnablesEveryNotification)
{
    systemScanner.devices[QStringLiteral("Temp 123-456")] = &link;
    driver.SetEventHandler(&events);
    ASSERT_TRUE(driver.Connect(QStringLiteral("Temp 123-456")));
    sensor.WaitUntilIdle();

    EXPECT_EQ(dongleScanner.searches, 0);
    EXPECT_EQ(link.ConnectTimeout(), 5000);
    EXPECT_TRUE(link.claimed);
    // The list is compared in order: the device's own notification comes first, then for each of
    // the four channels the one ending in 04 before the one ending in 03.
    EXPECT_EQ(link.EnabledNotifications(),
              (std::vector<quint32>{0x4A000003, 0x4A000104, 0x4A000103, 0x4A000204, 0x4A000203, 0x4A000304,
                                    0x4A000303, 0x4A000404, 0x4A000403}));
    EXPECT_EQ(driver.GetDeviceName(), QStringLiteral("Temp 123-456"));
}

// Walks through the ways a connection can fail, one stage later each time: no name, device not
// found, link refused, notification refused. The last of them still counts as a connection.
TEST_F(QuarvoBLEDriverConnection, FallsBackToTheDongleAndReportsWhatItCouldNotDo)
{
    TestSupport::LogCapture log;
    EXPECT_FALSE(driver.Connect(QString()));
    EXPECT_EQ(systemScanner.searches, 0);

    EXPECT_FALSE(driver.Connect(QStringLiteral("Gone 111-222")));
    // The count of 1 also covers the call before: the empty name was turned down without a search
    // on either scanner.
    EXPECT_EQ(dongleScanner.searches, 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("QuarvoBLEDriver failed to find BLE device for Gone 111-222")));

    // The system scanner still knows no device, so this hit comes from the dongle scanner and the
    // failure that follows lies in the link.
    dongleScanner.devices[QStringLiteral("Temp 123-456")] = &link;
    link.refuseConnection = true;
    EXPECT_FALSE(driver.Connect(QStringLiteral("Temp 123-456")));
    EXPECT_TRUE(log.Contains(QStringLiteral("QuarvoBLEDriver failed to connect to Temp 123-456")));
    EXPECT_FALSE(link.claimed) << "a device that did not connect is released";

    link.refuseConnection = false;
    // 0x4A000104 is the second notification to be enabled. Its refusal ends the round, so the list
    // below holds the first id and none of the seven after it.
    link.refusedNotifications.insert(0x4A000104);
    EXPECT_TRUE(driver.Connect(QStringLiteral("Temp 123-456"))) << "the connection goes on without notifications";
    EXPECT_TRUE(log.Contains(QStringLiteral("QuarvoBLEDriver could not enable sensor notifications")));
    EXPECT_EQ(link.EnabledNotifications(), std::vector<quint32>{0x4A000003});
}

// The negotiation's three outcomes, as the device answers the probe and the
// connection-information request.
TEST_F(QuarvoBLEDriverConnection, NegotiatesThePacketSize)
{
    struct Case {
        const char* name;
        int probePayload;
        std::vector<quint8> connectionInfo;
        int infoError;
        int send, recv;
        bool extended;
        QString logLine;
    };
    // A response is three bytes longer than its payload, so a probe payload of 137 makes a full
    // 140-byte packet, while 136 makes 139 and sends the driver to the connection info. There byte
    // 4 is the receive size (100), byte 5 the send size (60), and the 40 at byte 6 is logged as
    // interval 50, since BLE counts connection intervals in steps of 1.25 ms. An info of four
    // bytes is too short to use but still logs the line with interval 0; a failed request logs the
    // default instead.
    const std::vector<Case> cases = {
        {"large packets", 137, {}, 0, 140, 140, true, QStringLiteral("BLE Packet Size: 140")},
        {"136 bytes fall back to the connection info", 136, Bytes({0, 1, 2, 3, 100, 60, 40, 0, 0, 1}), 0, 60, 100,
         true, QStringLiteral("BLE Packet Size: send=60, recv=100, interval=50")},
        {"a short info keeps 20/20", 1, Bytes({0, 1, 2, 3}), 0, 20, 20, false,
         QStringLiteral("BLE Packet Size: send=20, recv=20, interval=0")},
        {"no info at all", 1, {}, 5, 20, 20, false, QStringLiteral("BLE Packet Size: Default(20)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::LogCapture log;
        sensor.SetReply(SensorCommand::ProbeMaxPacketSize, {0, std::vector<quint8>(size_t(c.probePayload), 0)});
        sensor.SetReply(SensorCommand::GetUsbBleInfo, {c.infoError, c.connectionInfo});
        // The sensor and its command list are shared by the cases, so the search further down
        // starts at this position and doesn't find the set command of an earlier case.
        const size_t before = sensor.Commands().size();
        // Each case gets a new driver, so the sizes one case settles on can't carry over into the
        // next. The fixture's own driver stays unattached in this test.
        QuarvoBLEDriver negotiating;
        negotiating.AttachDevice(&link);
        sensor.WaitUntilIdle();
        EXPECT_EQ(negotiating.GetSendPacketSize(), c.send);
        EXPECT_EQ(negotiating.GetRecvPacketSize(), c.recv);
        EXPECT_EQ(negotiating.HasExtendedPackets(), c.extended);
        EXPECT_TRUE(log.Contains(c.logLine)) << log.Messages().join('\n').toStdString();
        const auto commands = sensor.Commands();
        const bool setSent = std::any_of(commands.begin() + long(before), commands.end(), [](const auto& command) {
            return command.code == SensorCommand::SetMaxPacketSize && command.payload == Bytes({140});
        });
        // The device is told to use 140 in the first case alone; sizes taken from the connection
        // info or from the default are not followed by that command.
        EXPECT_EQ(setSent, c.send == 140);
        sensor.WaitUntilIdle();
    }
}

class QuarvoBLEDriverExchange : public SensorLinkTest {};

// At 20-byte packets 19 bytes are left for the payload, so 25 bytes lose their last six.
// SendCommand still answers true, so the caller gets no sign of the cut. Each byte holds its own
// index, which shows that the front part is the one kept.
TEST_F(QuarvoBLEDriverExchange, CutsThePayloadToThePacketSize)
{
    AttachDriver();
    std::vector<quint8> payload(25);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = quint8(i);
    EXPECT_TRUE(driver.SendCommand(2, 0x30, payload.data(), int(payload.size()), true, 1000));
    const auto command = LastCommand();
    EXPECT_EQ(command.service, 2);
    EXPECT_EQ(command.payload, std::vector<quint8>(payload.begin(), payload.begin() + 19));
}

// The third field of the reply is the command that the response claims to answer. If the driver
// took it for its own, GetFirmwareGeneration would give the payload's 9; with the response
// dropped, the wait runs out and the method falls back to 1.
TEST_F(QuarvoBLEDriverExchange, DropsAResponseToAnotherCommandAndTimesOut)
{
    AttachDriver();
    TestSupport::LogCapture log;
    sensor.SetReply(SensorCommand::GetFwGeneration, {0, Bytes({9}), SensorCommand::GetFirmwareVersion});
    // This is simulated time, which the sensor moves on when it will not answer, so the full
    // second of waiting costs the test run no real second.
    const qint64 before = clock.Nanoseconds();
    EXPECT_EQ(driver.GetFirmwareGeneration(), 1);
    EXPECT_GE(clock.Nanoseconds() - before, 1'000'000'000) << "the wait ran its full second on the clock";
    // The code -1 stands for a wait that got no matching response. The blanks after the command
    // name belong to the logged text, so the search string has to keep them.
    EXPECT_TRUE(log.Contains(QStringLiteral("Error -1 response to generic BLE cmd 0x41 (GET_FW_GENERATION     )")));
}

// A response with a nonzero code counts as failed even though it carries a payload: the 9 is
// ignored and the fallback 1 comes back. The code appears in the log as the device sent it.
TEST_F(QuarvoBLEDriverExchange, ErrorResponsesFailWithTheCommandName)
{
    AttachDriver();
    TestSupport::LogCapture log;
    sensor.SetReply(SensorCommand::GetFwGeneration, {4, Bytes({9})});
    EXPECT_EQ(driver.GetFirmwareGeneration(), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Error 4 response to generic BLE cmd 0x41 (GET_FW_GENERATION     )")));
}

// Probes both ends of the accepted response length. The sizes include the three leading bytes, so
// payloads of 0, 141 and 140 bytes make responses of 3, 144 and 143 bytes.
TEST_F(QuarvoBLEDriverExchange, ResponsesOfThreeAndOf144BytesCarryNoPayload)
{
    AttachDriver();
    sensor.SetReply(SensorCommand::GetFwGeneration, {0, {}});
    EXPECT_EQ(driver.GetFirmwareGeneration(), 1) << "3 bytes: success without payload";
    // The fallback value would look the same if nothing had been sent, so this makes sure that the
    // request reached the sensor.
    EXPECT_EQ(LastCommand().code, SensorCommand::GetFwGeneration);

    sensor.SetReply(SensorCommand::GetFwGeneration, {0, std::vector<quint8>(141, 7)});
    EXPECT_EQ(driver.GetFirmwareGeneration(), 1) << "144 bytes: taken as empty";
    sensor.SetReply(SensorCommand::GetFwGeneration, {0, std::vector<quint8>(140, 7)});
    EXPECT_EQ(driver.GetFirmwareGeneration(), 7) << "143 bytes still count";
}

TEST_F(QuarvoBLEDriverExchange, AFailedWriteIsReportedAndAnswersFalse)
{
    AttachDriver();
    driver.SetEventHandler(&events);
    TestSupport::LogCapture log;
    link.refuseWrites = true;
    EXPECT_FALSE(driver.SendCommand(0, SensorCommand::GetFwGeneration, nullptr, 0, true, 1000));
    // The log writes the command in decimal: 65 is the 0x41 that the response errors show in hex.
    EXPECT_TRUE(log.Contains(QStringLiteral("Failed to send generic data: ch=0, gcmd=65, size=0, needResp=1")));
    EXPECT_TRUE(log.Contains(QStringLiteral("QuarvoBLEDriver::OnError with event handler")));
    // A refused write also reaches the receiver as a device error, with the characteristic's id in
    // hex and code 1. The whole list is compared here, before the second refused write below can
    // add to it.
    EXPECT_EQ(events.Events(), QStringList{QStringLiteral("device error 4a000002 1")});
    // The temporary vector lives until the end of the full expression, so its data pointer stays
    // valid during the call and no longer.
    EXPECT_FALSE(driver.SendChannelData(1, 5, Bytes({1}).data(), 1, false));
    EXPECT_TRUE(log.Contains(QStringLiteral("Failed to send data: ch=1, cmd=5, size=1, needResp=0")));
}

// The fixture's driver is used without AttachDriver here, so these calls must answer at once with
// false or 0 and touch no device.
TEST_F(QuarvoBLEDriverExchange, WithoutADeviceNothingIsSent)
{
    EXPECT_FALSE(driver.SendCommand(0, 0, nullptr, 0, false, 0));
    EXPECT_FALSE(driver.Disconnect());
    EXPECT_EQ(driver.GetDeviceTypeId(), 0);
}

// Starts each test with an attached driver and a receiver. The receiver is set after the
// attachment, so whatever the negotiation raises stays out of the list and the tests can compare
// it from its first entry.
class QuarvoBLEDriverDispatch : public SensorLinkTest {
protected:
    void SetUp() override
    {
        AttachDriver();
        driver.SetEventHandler(&events);
    }
    // Returns the events recorded since the test began, not just those that this notification
    // raised. The wait is needed so that the notification has been handled before the list is
    // copied.
    QStringList Deliver(quint32 id, std::vector<quint8> bytes)
    {
        sensor.Notify(id, std::move(bytes));
        sensor.WaitUntilIdle();
        return events.Events();
    }
};

TEST_F(QuarvoBLEDriverDispatch, RaisesEachDeviceEventFromItsFields)
{
    struct Case {
        quint32 id;
        std::vector<quint8> bytes;
        QStringList expected;
    };
    // The first byte selects the event and the id tells where it came from. Numbers are
    // little-endian: 0x34, 0x12 is 0x1234 or 4660, and 0x10, 0x0E is 0x0E10 or 3600. The last
    // battery byte holds three flags, so 7 records as 111. Battery data counts from the device
    // service alone, while an accessory event is also taken from a channel. Bursts take their
    // channel from the service, so 0x4A000403 ends channel 3. Rows that expect nothing are too
    // short, have a type without an event, or come from service 5 or a foreign id.
    const std::vector<Case> cases = {
        {0x4A000203, Bytes({0x82, 0x34, 0x12, 0x02, 0x00, 0xFF, 0xFF}),
         {"id 0 4660", "id 1 2", "id 2 65535"}},
        {0x4A000003, Bytes({0x82, 1, 0}), {}},
        {0x4A000003, Bytes({0x85, 0x10, 0x0E, 50, 0, 0x07}), {"battery 3600 50 111"}},
        {0x4A000003, Bytes({0x85, 0x10, 0x0E, 50, 0}), {}},
        {0x4A000103, Bytes({0x85, 0x10, 0x0E, 50, 0, 0x07}), {}},
        {0x4A000303, Bytes({0x88, 1}), {"accessory 1"}},
        {0x4A000003, Bytes({0x83, 9}), {"device error 0 9"}},
        {0x4A000003, Bytes({0x8A, 2, 3}), {"glyphet 2 3"}},
        {0x4A000003, Bytes({0x8A, 2}), {}},
        {0x4A000003, Bytes({0x8B, 4}), {"melt 4"}},
        {0x4A000003, Bytes({0x8C, 5}), {"gm 5"}},
        {0x4A000003, Bytes({0x89, 0}), {"overload"}},
        {0x4A000003, Bytes({0x89}), {}},
        {0x4A000003, Bytes({0x84, 0}), {}},
        {0x4A000203, Bytes({0x86, 0x78, 0x56, 0x34, 0x12}), {"burst begin 1 305419896"}},
        {0x4A000203, Bytes({0x86, 0x78, 0x56, 0x34}), {}},
        {0x4A000403, Bytes({0x87}), {"burst end 3"}},
        {0x4A000503, Bytes({0x88, 1}), {}},
        {0x0D180003, Bytes({0x88, 1}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.id, 16).toStdString() + " " + std::to_string(c.bytes[0]));
        // The list grows over the rows, so each row compares just the part added after this count.
        // An event that was not expected shows up there as well.
        const int before = events.Events().size();
        const QStringList all = Deliver(c.id, c.bytes);
        EXPECT_EQ(all.mid(before), c.expected);
    }
    // The row with four bytes of burst begin came after the full one for the same channel. A
    // partly read timestamp would have replaced the stored value.
    EXPECT_EQ(driver.GetBurstTimestamp(1), 305419896u) << "the shorter burst begin left it alone";
    EXPECT_EQ(driver.GetBurstTimestamp(0), 0u);
    // Channels run from 0 to 3, so 4 is out of range and answers 0, as a channel without a burst
    // does.
    EXPECT_EQ(driver.GetBurstTimestamp(4), 0u);
}

// The answer to the request is a sensor id event, not an ordinary response, and that event is what
// ends the wait with true. One event carries the ids of channels 0 to 2, so asking for channel 1
// records three entries.
TEST_F(QuarvoBLEDriverDispatch, ASensorIdEventEndsTheSensorIdWait)
{
    sensor.SetSensorIds({7, 8, 9});
    EXPECT_TRUE(driver.RequestSensorIdQuick(1, 1000));
    EXPECT_EQ(LastCommand().service, 2);
    sensor.WaitUntilIdle();
    EXPECT_EQ(events.Events(), (QStringList{"id 0 7", "id 1 8", "id 2 9"}));
}

// Burst ends change the driver's own streams as well as the receiver's view. With no receiver the
// events vanish, but the end of a burst must still release the samples held back for it.
TEST_F(QuarvoBLEDriverDispatch, WithoutAReceiverEventsAreDroppedButBurstsStillCount)
{
    driver.SetEventHandler(nullptr);
    Deliver(0x4A000103, Bytes({0x86, 1, 0, 0, 0}));
    EXPECT_TRUE(events.Events().isEmpty());
    // A trigger mode other than 0 makes the channel hold its samples. The packet below is header 0
    // and two sample bytes, which read as 0 until the burst end arrives and as 2 afterwards.
    driver.SetTriggerMode(0, 1, 0, 0, 0, 0);
    driver.ProcessSamplePacket(0, Bytes({0, 1, 2}).data(), 3);
    EXPECT_EQ(driver.ReadSamples(0, nullptr, 10, 1), 0);
    Deliver(0x4A000103, Bytes({0x87}));
    EXPECT_EQ(driver.ReadSamples(0, nullptr, 10, 1), 2);

    driver.SetTriggerMode(1, 2, 0, 0, 0, 0);
    driver.ProcessSamplePacket(1, Bytes({0, 1, 2}).data(), 3);
    link.refuseWrites = true;
    EXPECT_FALSE(driver.SetTriggerMode(1, 0, 0, 0, 0, 0));
    EXPECT_EQ(driver.ReadSamples(1, nullptr, 10, 1), 2) << "mode 0 clears the flag though the write failed";
}

// Each sync event reports an offset and the largest one is kept, not the last: 5, 9, 7 gives 9.
// The receiver hears of it once for the whole series.
TEST_F(QuarvoBLEDriverDispatch, TimeSynchronisationKeepsTheLargestOffsetModulo2048)
{
    sensor.SetSyncOffsets({5, 9, 7});
    EXPECT_TRUE(driver.SendSyncEvents(3, 31000, 0));
    sensor.WaitUntilIdle();
    EXPECT_EQ(driver.GetTimeOffset(), 9);
    EXPECT_EQ(events.Events(), QStringList{"sync"});
    const auto command = LastCommand();
    // The payload is the count 3, then 31000 as 0x7918 with the low byte first, and zeros for the
    // rest.
    EXPECT_EQ(command.payload, Bytes({3, 0x18, 0x79, 0, 0, 0, 0, 0, 0}));

    // The wrap has to come before the comparison. Comparing the raw values would pick 2050, which
    // wraps to 2, instead of the 2045 that -3 becomes.
    sensor.SetSyncOffsets({-3, 2050});
    driver.SendSyncEvents(2, 0, 0);
    sensor.WaitUntilIdle();
    EXPECT_EQ(driver.GetTimeOffset(), 2045) << "-3 wraps to 2045, 2050 to 2";
}

TEST_F(QuarvoBLEDriverDispatch, TransportCallbacksReleaseTheDeviceAndReport)
{
    link.Connect(100);
    EXPECT_EQ(events.Events(), QStringList{"connected"});
    // Taking the receiver away and setting it again raises no event of its own; the next
    // comparison would show one between the two entries.
    driver.SetEventHandler(nullptr);
    driver.SetEventHandler(&events);
    link.FailLink(6);
    EXPECT_EQ(events.Events(), (QStringList{"connected", "interface error 6"}));
    sensor.Notify(0x4A000003, Bytes({0x89, 0}));
    sensor.WaitUntilIdle();
    EXPECT_EQ(events.Events().size(), 2) << "after a link error the device no longer reaches the driver";

    // The link error made the driver let go of the device, so it has to be attached again before
    // the loss of the link can be tested.
    AttachDriver();
    // Set by hand because the device was attached directly and not found through a scanner;
    // otherwise the release below would have nothing to show.
    link.claimed = true;
    link.Lose();
    EXPECT_EQ(events.Events().last(), QStringLiteral("disconnected -1"));
    EXPECT_FALSE(link.claimed);
    EXPECT_EQ(driver.GetDeviceTypeId(), 0) << "the device is forgotten";

    // With the device already forgotten, the callback must still get through to the receiver and
    // pass its code on.
    driver.OnDisconnected(0);
    EXPECT_EQ(events.Events().last(), QStringLiteral("disconnected 0"));
}

// The inner block ends the driver's life while the link, the sensor and the receiver still exist,
// so what the destructor does to them can be checked. The notification afterwards would record an
// overload if the link still led to the driver.
TEST(QuarvoBLEDriverLifetime, ReleasesTheDeviceAndSaysItIsGoing)
{
    Platform::SimulatedClock clock;
    Sim::SimulatedWirelessSensor sensor(&clock);
    Sim::SimulatedSensorLink link(sensor);
    RecordingDriverEvents events;
    {
        QuarvoBLEDriver driver;
        driver.AttachDevice(&link);
        link.claimed = true;
        driver.SetEventHandler(&events);
    }
    EXPECT_FALSE(link.claimed);
    EXPECT_EQ(events.Events(), QStringList{"removed"});
    sensor.Notify(0x4A000003, Bytes({0x89, 0}));
    sensor.WaitUntilIdle();
    EXPECT_EQ(events.Events().size(), 1);
}

// The maker takes a link and hands over a driver that the caller owns and that is already
// attached, so a command goes out without a further call.
TEST(QuarvoBLEDriverMakers, TheDeviceMakerAttachesARealDriver)
{
    Platform::SimulatedClock clock;
    Sim::SimulatedWirelessSensor sensor(&clock);
    Sim::SimulatedSensorLink link(sensor);
    const auto& maker = QuarvoBLEDriver::InstalledDeviceMaker();
    ASSERT_TRUE(maker);
    const std::unique_ptr<QuarvoBLEDriver> driver = maker(link);
    ASSERT_NE(driver, nullptr);
    sensor.WaitUntilIdle();
    quint8 command[4] = {0xA5, 0, 0, 0};
    EXPECT_TRUE(driver->SendAccessoryCommand(command, 4));
    // SendAccessoryCommand writes into the caller's buffer: byte 1 goes in as 0 and comes back as
    // 7. Callers therefore have to pass memory that may be changed.
    EXPECT_EQ(command[1], 7);
}

}  // namespace
}  // namespace BleProtocolTest
