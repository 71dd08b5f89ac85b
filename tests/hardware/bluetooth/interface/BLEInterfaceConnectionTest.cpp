/*
 * Drives a BLE interface through connecting, polling, errors and settings against a simulated
 * sensor and link, and checks what the rest of the program gets to hear. Tests build the interface
 * with Make, which leaves it in wireless, and call ConnectToHardware with the advertised name;
 * Connected gives a test an interface that is already up. Connecting just prepares the driver: the
 * transport connect, the announcements and the handling of errors come with later calls to
 * PollForConnections or PollForData. That is why tests often clear heard.log first and then poll,
 * so that the log holds that poll's events alone. The sensor, link and manager outlive a single
 * interface, so loops over several cases reset them between rounds.
 */
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"
#include "platform/keyboard/SimulatedKeyboard.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/bluetooth/SimulatedCabledSensor.h"
#include "updates/IFirmwareQueries.h"

#include <QtXml/QDomDocument>

#include <functional>
#include <memory>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;

// Keeps the order sent and any repeats, so callers can check positions as well as presence.
std::vector<int> Codes(const std::vector<Sim::SimulatedWirelessSensor::Command>& commands)
{
    std::vector<int> codes;
    for (const auto& command : commands)
        codes.push_back(command.code);
    return codes;
}

class BLEInterfaceConnectionTest : public WirelessInterfaceRig {};

// The firmware side, recording the wireless drivers it is offered; installed
// while it lives.
class OfferedDrivers final : public IFirmwareQueries {
public:
    OfferedDrivers() { Install(this); }
    // Puts back null and not an earlier instance, so two of these must not overlap; the test below
    // gives each loop round its own.
    ~OfferedDrivers() override { Install(nullptr); }
    IFirmwareDevice* FindDeviceByDriver(const UsbDriver*) const override { return nullptr; }
    IFirmwareDevice* FindDeviceByBleDriver(const QuarvoBLEDriver*) const override { return nullptr; }
    void PollDevices(UsbDriverEventHandler&) override {}
    bool AddDevice(UsbDriver*, QuarvoBLEDriver* ble) override
    {
        // The USB driver is ignored. Each call is kept, so a device offered twice would show up as
        // a size of 2.
        offered.push_back(ble);
        return true;
    }
    std::vector<QuarvoBLEDriver*> offered;
};

TEST_F(BLEInterfaceConnectionTest, OnlyADeviceWithoutLoggedDataIsOfferedForFirmwareChecks)
{
    struct Case {
        bool logging;
        int length;
        // Record 31 marks new logged data.
        bool newData;
        bool offered;
    };
    // Logging alone blocks the offer, even at length 0. Without logging it takes both a length and
    // the new data mark: 100 with the mark is held back, while 100 without it and 0 with it are
    // both offered.
    const std::vector<Case> cases = {{false, 0, false, true}, {true, 0, false, false}, {false, 100, true, false},
                                     {false, 100, false, true}, {false, 0, true, true}};
    for (const Case& c : cases) {
        OfferedDrivers firmware;
        SetLogStatus(c.logging, c.length);
        sensor.SetNvr(31, {quint8(c.newData ? 1 : 0)});
        BLEInterface& made = Make(1025);
        ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
        EXPECT_EQ(firmware.offered.size(), c.offered ? 1u : 0u) << c.logging << " " << c.length << " " << c.newData;
        if (c.offered) {
            EXPECT_EQ(firmware.offered.front(), made.GetBLEDriver());
        }
        // The interface goes while firmware is still installed, since firmware is destroyed at the
        // end of the loop body. The reference made is dead from here on.
        wireless.reset();
        manager.interfaces.clear();
    }
}

// The subtype changes the manager hears: (previous, new).
class SubtypeChanges : public ZEventHandlerHost {
public:
    explicit SubtypeChanges(InterfaceTestSupport::FakeManager& manager)
    {
        // The delegate holds a plain pointer to this object, and it hears just the changes raised
        // after this point.
        manager.InterfaceSubtypeChanged.AddHandler(
            ZTwoArgDelegate<SubtypeChanges, SubtypeChanges, Drosk::IDrosk&, Drosk::InterfaceSubtypeChangedEventArgs&>(
                this, &SubtypeChanges::OnChanged));
    }
    std::vector<std::pair<int, int>> heard;

private:
    void OnChanged(Drosk::IDrosk&, Drosk::InterfaceSubtypeChangedEventArgs& args)
    {
        heard.emplace_back(args.oldSubtype, args.newSubtype);
    }
};

TEST_F(BLEInterfaceConnectionTest, ACartTakesItsSubtypeFromRecordTenAndSaysWhenItChanged)
{
    struct Case {
        std::vector<quint8> record;
        int subtype;
    };
    // No record and a zero keep the subtype made with; 1 is 1, any other 2.
    const std::vector<Case> cases = {{{}, 0}, {{0}, 0}, {{1}, 1}, {{7}, 2}};
    for (const Case& c : cases) {
        constexpr int SubtypeRecord = 10;
        if (c.record.empty())
            sensor.SetNvr(SubtypeRecord, {});
        else
            sensor.SetNvr(SubtypeRecord, c.record);
        // Listens before the interface exists, so a change raised while it is built or while it
        // connects would be caught either way.
        SubtypeChanges changes(manager);
        BLEInterface& made = Make(1029);
        ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
        EXPECT_EQ(made.GetSubType(), c.subtype);
        // The whole list is compared, so a repeated event fails too. Record {7} must give exactly
        // one entry, (0, 2), and record {0} must give none.
        const std::vector<std::pair<int, int>> expected =
            c.subtype != 0 ? std::vector<std::pair<int, int>>{{0, c.subtype}} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(changes.heard, expected);
        wireless.reset();
        manager.interfaces.clear();
    }
}

TEST_F(BLEInterfaceConnectionTest, ConstructionTakesLoggingSupportAndRequestedIdsFromTheDatasheet)
{
    BLEInterface& made = Make(1025);
    EXPECT_TRUE(made.SupportsLogging());
    // Channel 0 of a 1025 starts with sensor 30 requested; a 0, as on channel 1, means that no
    // sensor is requested there.
    EXPECT_EQ(made.RequestedSensorId(0), 30);
    EXPECT_EQ(made.RequestedSensorId(1), 0);
    EXPECT_FALSE(made.IsConnected());
    // In use does not mean connected: a new interface counts as in use before it has tried any
    // device, and a failed connect ends that.
    EXPECT_TRUE(made.IsInUse());
}

TEST_F(BLEInterfaceConnectionTest, ConnectingAsksBatteryNameAndLogStatusAndTakesTheNameCutToSevenCharacters)
{
    BLEInterface& made = Make(1025);
    TestSupport::LogCapture capture;
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    const std::vector<int> codes = Codes(NewCommands());
    const std::vector<int> expectedStart = {SensorCommand::RequestBatteryInfo, SensorCommand::ReadDeviceName};
    // Guards the iterators below, and puts the last command at index 3 or later. The name request
    // found there is therefore a second one, not the one at index 2.
    ASSERT_GE(codes.size(), 4u);
    // Skips the first command, whose code this test leaves open, and compares the second and
    // third.
    EXPECT_EQ(std::vector<int>(codes.begin() + 1, codes.begin() + 3), expectedStart);
    EXPECT_NE(std::find(codes.begin(), codes.end(), SensorCommand::LogStatus), codes.end());
    EXPECT_EQ(codes.back(), SensorCommand::ReadDeviceName);
    // The name read from the device and the advertised name are kept apart; the second is the one
    // used to find the device.
    EXPECT_EQ(made.GetDeviceName(), QStringLiteral("TempSen"));
    EXPECT_EQ(made.GetAdvertisedName(), QStringLiteral("Thermo1"));
    // Connecting raises an update and nothing more. InterfaceConnected has to wait for the first
    // connection poll.
    EXPECT_EQ(heard.log, QStringList{QStringLiteral("InterfaceUpdated")});
    EXPECT_TRUE(capture.Contains(QStringLiteral("BLEInterface successfully connected to Thermo1")));
    EXPECT_TRUE(made.GetLastTimeSync().isValid());
}

TEST_F(BLEInterfaceConnectionTest, TheFirstPollAnnouncesTheInterfaceThenItsSensorsAndTheBattery)
{
    sensor.SetBattery(3700, 80, 2);
    BLEInterface& made = Make(1025);
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    // The battery answer is an event of its own, which may still be on its way.
    sensor.WaitUntilIdle();
    // Drops the InterfaceUpdated left by ConnectToHardware, because the poll's events are compared
    // as a complete, ordered list.
    heard.log.clear();
    TestSupport::LogCapture capture;
    made.PollForConnections();
    EXPECT_TRUE(capture.Contains(QStringLiteral("QuarvoBLEInterface: Connection succeeded")));
    EXPECT_EQ(heard.log, (QStringList{QStringLiteral("InterfaceConnected"), QStringLiteral("SensorConnected 30"),
                                      QStringLiteral("Battery 1")}));
    bool charging = false;
    bool full = false;
    EXPECT_EQ(made.GetBatteryLevel(charging, full), 80);
    EXPECT_TRUE(made.IsBatteryLow());
}

TEST_F(BLEInterfaceConnectionTest, LoggedDataRaisesTheHarvestQuestionBeforeAnySensorAndNoDisconnects)
{
    SetLogStatus(true, 100);
    // Answers the harvest question with no. Left alone, the rig answers yes, which the next test
    // relies on.
    heard.connectAnswer = false;
    BLEInterface& made = Make(1025);
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    heard.log.clear();
    made.PollForConnections();
    // Stops the test here if nothing was heard, since first() must not be called on an empty list.
    ASSERT_FALSE(heard.log.isEmpty());
    EXPECT_EQ(heard.log.first(), QStringLiteral("ConnectAndHarvestDataQuery"));
    EXPECT_FALSE(heard.log.contains(QStringLiteral("SensorConnected 30")));
    EXPECT_FALSE(made.IsConnected());
    EXPECT_EQ(made.GetChannel(0)->GetSensor(), nullptr);
}

TEST_F(BLEInterfaceConnectionTest, LoggedDataAnsweredYesConnectsAsUsual)
{
    SetLogStatus(true, 100);
    BLEInterface& made = Make(1025);
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    heard.log.clear();
    made.PollForConnections();
    // Compares the first three events and leaves open what follows them, such as a battery event.
    EXPECT_EQ(heard.log.mid(0, 3), (QStringList{QStringLiteral("ConnectAndHarvestDataQuery"),
                                                QStringLiteral("InterfaceConnected"),
                                                QStringLiteral("SensorConnected 30")}));
    EXPECT_TRUE(made.IsConnected());
}

TEST_F(BLEInterfaceConnectionTest, AFailedTransportConnectInThePollDropsTheDriver)
{
    BLEInterface& made = Make(1025);
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    // Refusing after a successful ConnectToHardware still works, because the transport is not
    // opened until the poll.
    link.refuseConnection = true;
    TestSupport::LogCapture capture;
    made.PollForConnections();
    EXPECT_TRUE(capture.Contains(QStringLiteral("QuarvoBLEInterface: Connection failed")));
    EXPECT_FALSE(made.IsConnected());
}

// Whatever road takes the interface's driver away, the firmware side is
// told to let it go; a driver that takes its place is the only one held.
TEST_F(BLEInterfaceConnectionTest, TheFirmwareSideKeepsNoDriverTheInterfaceLetGo)
{
    // The cable of the last road: its sensor answers there, not on the radio.
    std::unique_ptr<Sim::SimulatedCabledSensor> cabled;
    // Locals are destroyed in reverse order: the USB driver first, then the bus it was opened on,
    // then the sensor plugged into that bus.
    Platform::SimulatedUsbBus bus;
    std::unique_ptr<WinUsbDriver> cable;
    // One way for the interface to lose its radio driver. The function runs after Make, so it
    // reads wireless at that moment and meets the current interface.
    struct Road {
        const char* what;
        std::function<void()> away;
    };
    const Road roads[] = {
        {"the poll's transport connect fails",
         [this] {
             link.refuseConnection = true;
             wireless->PollForConnections();
         }},
        {"the link is lost",
         [this] {
             // The first poll brings the link up, so that there is one to lose; the second poll
             // notices the loss.
             wireless->PollForConnections();
             link.Lose();
             wireless->PollForConnections();
         }},
        {"the interface is deleted", [this] { wireless.reset(); }},
        {"the cable takes over from the radio",
         [&] {
             cabled = std::make_unique<Sim::SimulatedCabledSensor>(sensor, 1034);
             cable = std::make_unique<WinUsbDriver>(bus.Open(bus.Plug(*cabled)), 0x0945, 1034, false);
             // The interface gets a plain pointer while cable stays the owner, so the interface
             // has to be gone before cable is. The reset at the end of the round sees to that.
             wireless->AttachUsbDriver(cable.get());
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // Has to be there before the connect, or the offer of the new driver would be missed.
        HeldDrivers firmware;
        // The first road leaves refusal switched on, which would spoil the rounds after it.
        link.refuseConnection = false;
        BLEInterface& made = Make(1025);
        ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
        // Fixes the starting point: without one held driver here, the empty list expected later
        // would prove nothing.
        ASSERT_EQ(firmware.held, std::vector<const QuarvoBLEDriver*>{made.GetBLEDriver()});
        road.away();
        // The road may have deleted the interface, so it is looked up through wireless and not
        // through made. No interface and no driver both lead to an empty list.
        const QuarvoBLEDriver* now = wireless ? wireless->GetBLEDriver() : nullptr;
        EXPECT_EQ(firmware.held, now ? std::vector<const QuarvoBLEDriver*>{now} : std::vector<const QuarvoBLEDriver*>{});
        wireless.reset();
        manager.interfaces.clear();
        EXPECT_TRUE(firmware.held.empty());
    }
}

TEST_F(BLEInterfaceConnectionTest, AnUnknownDeviceLeavesTheInterfaceWithoutDriver)
{
    BLEInterface& made = Make(1025);
    // A failed search leaves no trace of the name that was tried, and the interface no longer
    // counts as in use.
    EXPECT_FALSE(made.ConnectToHardware(QStringLiteral("Nobody")));
    EXPECT_EQ(made.GetAdvertisedName(), QString());
    EXPECT_FALSE(made.IsConnected());
    EXPECT_FALSE(made.IsInUse());
}

TEST_F(BLEInterfaceConnectionTest, AnEmptyNameDisconnectsAndClearsOnlyTheFirstThreeRequestedIds)
{
    BLEInterface& made = Make(1057);
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    // An empty name is the order to disconnect. The result is false because no device is connected
    // afterwards, not because the call failed.
    EXPECT_FALSE(made.ConnectToHardware(QString()));
    EXPECT_FALSE(made.IsConnected());
    EXPECT_EQ(made.RequestedSensorId(0), 0);
    EXPECT_EQ(made.RequestedSensorId(1), 0);
    EXPECT_EQ(made.RequestedSensorId(2), 0);
    // Clearing stops after channel 2, so the 60 requested on channel 3 survives the disconnect.
    EXPECT_EQ(made.RequestedSensorId(3), 60);
}

TEST_F(BLEInterfaceConnectionTest, ARequestedDisconnectHappensInTheNextConnectionPoll)
{
    BLEInterface& made = Connected(1025);
    // Merely notes the wish. The driver stays until the connection poll, so callers still see a
    // connected interface in between.
    made.RequestDisconnect();
    EXPECT_TRUE(made.IsConnected());
    made.PollForConnections();
    EXPECT_FALSE(made.IsConnected());
}

// The device going away is told in the polls after it: the error in the
// first, which drops the driver, and the interface's removal in the next.
// A driver made again for the device keeps the interface.
TEST_F(BLEInterfaceConnectionTest, AnInterfaceWhoseDeviceWentAwayIsAnnouncedOnce)
{
    BLEInterface& made = Connected(1025);
    heard.log.clear();
    link.Lose();
    made.PollForConnections();
    EXPECT_FALSE(made.IsConnected());
    EXPECT_EQ(made.GetBLEDriver(), nullptr);
    made.PollForConnections();
    // By now the removal has been told. This extra poll would bring a second InterfaceRemoved if
    // each poll without a driver announced it.
    made.PollForConnections();
    EXPECT_EQ(heard.log.filter(QStringLiteral("InterfaceRemoved")), QStringList{QStringLiteral("InterfaceRemoved")})
        << heard.log.join(QStringLiteral(" | ")).toStdString();

    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    heard.log.clear();
    // Connects again with no poll in between, so one driver takes the place of another. The poll
    // after it must not take the swap for a lost device.
    ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
    made.PollForConnections();
    EXPECT_TRUE(heard.log.filter(QStringLiteral("InterfaceRemoved")).isEmpty())
        << heard.log.join(QStringLiteral(" | ")).toStdString();
}

// Which poll keeps the driver for which error kind.
struct ErrorCase {
    // Becomes the last part of the test's name, so GoogleTest needs it unique and made of letters,
    // digits or underscores.
    const char* name;
    bool dataPoll;
    int deviceErrorCode;
    // Expected both in the event text and from GetErrorCode.
    int expectedKind;
    bool driverKept;
};

class BLEInterfaceErrorTest : public WirelessInterfaceRig, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BLEInterfaceErrorTest, TheNextPollRaisesTheErrorAndKeepsOrDropsTheDriver)
{
    const ErrorCase& tested = GetParam();
    BLEInterface& made = Connected(1025);
    // Stores the error without raising it; the event comes out of the next poll of either sort.
    made.OnDeviceError(0, tested.deviceErrorCode);
    if (tested.dataPoll)
        made.PollForData();
    else
        made.PollForConnections();
    // Compares the complete log without clearing it first, so this also needs Connected to leave
    // the log empty.
    EXPECT_EQ(heard.log, QStringList{QStringLiteral("HardwareError %1 1025").arg(tested.expectedKind)});
    EXPECT_EQ(made.IsConnected(), tested.driverKept);
    EXPECT_EQ(made.GetErrorCode(), tested.expectedKind);
    heard.log.clear();
    // The event is raised once, although GetErrorCode still gave the kind after the first poll.
    made.PollForConnections();
    EXPECT_FALSE(heard.log.contains(QStringLiteral("HardwareError %1 1025").arg(tested.expectedKind)));
}

// Just one of the four pairings drops the driver: device code 5, which is kind 2, met by the
// connection poll. The same code in a data poll keeps it, and code 3 keeps it in both polls.
INSTANTIATE_TEST_SUITE_P(Kinds, BLEInterfaceErrorTest,
                         ::testing::Values(ErrorCase{"HardwareSideInDataPoll", true, 5, 2, true},
                                           ErrorCase{"HardwareSideInConnectionPoll", false, 5, 2, false},
                                           ErrorCase{"DriverSideInDataPoll", true, 3, 3, true},
                                           ErrorCase{"DriverSideInConnectionPoll", false, 3, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BLEInterfaceConnectionTest, InterfaceErrorCodesMapToTheirKinds)
{
    BLEInterface& made = Make(1025);
    // These codes take effect at once, without a poll or a connection, and each replaces the one
    // before: 0x1E240 gives kind 6, 1 gives 1 and 7 gives 2.
    made.OnInterfaceError(0x1E240);
    EXPECT_EQ(made.GetErrorCode(), 6);
    made.OnInterfaceError(1);
    EXPECT_EQ(made.GetErrorCode(), 1);
    made.OnInterfaceError(7);
    EXPECT_EQ(made.GetErrorCode(), 2);
}

TEST_F(BLEInterfaceConnectionTest, AZeroIdWhilePendingIsIgnoredAndTheRequestedIdRaisesOneSensorEvent)
{
    BLEInterface& made = Connected(1057);
    // Leaves channel 1 waiting for sensor 11. The zero reported next must not wipe out that
    // request.
    ASSERT_NE(made.AddSensor({made.GetChannel(1)}, 11, true, false), nullptr);
    heard.log.clear();
    made.OnSensorID(1, 0);
    EXPECT_EQ(made.RequestedSensorId(1), 11);
    made.OnSensorID(1, 11);
    made.PollForConnections();
    EXPECT_EQ(heard.log.filter(QStringLiteral("SensorConnected")), QStringList{QStringLiteral("SensorConnected 11")});
    heard.log.clear();
    // Nothing new was reported since the last poll, so the sensor must not be announced again.
    made.PollForConnections();
    EXPECT_TRUE(heard.log.filter(QStringLiteral("SensorConnected")).isEmpty());
}

TEST_F(BLEInterfaceConnectionTest, AReportedIdAttachesItsSensorInTheNextPoll)
{
    BLEInterface& made = Connected(1025);
    // Channel 1 of a 1025 requests no sensor, so the reported id alone decides what is attached.
    // The report is stored, and the poll creates the sensor.
    made.OnSensorID(1, 10);
    made.PollForConnections();
    ASSERT_NE(made.GetChannel(1)->GetSensor(), nullptr);
    EXPECT_EQ(made.GetChannel(1)->GetSensor()->GetId(), 10);
}

TEST_F(BLEInterfaceConnectionTest, TheDataPollKeepsTheLinkAliveEveryFifteenSeconds)
{
    BLEInterface& made = Connected(1025);
    made.PollForData();
    made.PollForData();
    // The first data poll sends a Nop straight away and the second, at the same clock time, sends
    // none. NewCommands also empties the list, so the later checks see only what came after.
    EXPECT_EQ(Codes(NewCommands()), std::vector<int>{SensorCommand::Nop});
    clock.AdvanceMilliseconds(14'000);
    made.PollForData();
    EXPECT_TRUE(NewCommands().empty());
    // 14,000 plus 1,000 ms makes exactly 15,000, so the interval counts as over at its limit and
    // not just beyond it.
    clock.AdvanceMilliseconds(1'000);
    made.PollForData();
    EXPECT_EQ(Codes(NewCommands()), std::vector<int>{SensorCommand::Nop});
}

TEST_F(BLEInterfaceConnectionTest, SyncTimeAsksForTwoHundredEventsAndIsBusyUntilTheDeviceIsDone)
{
    BLEInterface& made = Make(1025);
    // Without a connection there is nothing to send to, so the call refuses.
    EXPECT_FALSE(made.SyncTime());
    Connected(1025);
    EXPECT_TRUE(wireless->SyncTime());
    const auto commands = NewCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, SensorCommand::SendSyncEvents);
    // The first of the nine payload bytes is the number of events, 200.
    EXPECT_EQ(commands[0].payload, Bytes({200, 0x18, 0x79, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(wireless->IsTimeSyncBusy());
    // Called here in the device's place. Sending the request does not end the busy state; this
    // answer does.
    wireless->OnTimeSync();
    EXPECT_FALSE(wireless->IsTimeSyncBusy());
}

TEST_F(BLEInterfaceConnectionTest, SerialNumberAndLinkStatisticsComeFromTheConnectionInfo)
{
    BLEInterface& made = Make(1025);
    EXPECT_EQ(made.GetSerialNumber(), QString());
    Connected(1025);
    // The serial number starts at the second byte, low byte first, so 7, 0, 0 reads as 000-007.
    // The interval of 40 counts in Bluetooth's units of 1.25 ms, which makes 50 ms, and 0x10, 0x27
    // is 0x2710, or 10000.
    sensor.SetConnectionInfo(Bytes({1, 7, 0, 0, 20, 23, 40, 0, 0x10, 0x27}));
    EXPECT_EQ(wireless->GetSerialNumber(), QStringLiteral("000-007"));
    EXPECT_EQ(wireless->GetConnectionInfoText(), QStringLiteral("tx/rx=20/23 interval=50ms heap=10000"));
    // Four bytes are enough for the serial number: 0x39, 0x30, 0 is 0x3039, or 12345, padded to
    // six digits. The new value shows without reconnecting.
    sensor.SetConnectionInfo(Bytes({1, 0x39, 0x30, 0}));
    EXPECT_EQ(wireless->GetSerialNumber(), QStringLiteral("012-345"));
}

TEST_F(BLEInterfaceConnectionTest, SettingsKeepTheVirtualDeviceNameAndTheRequestedIds)
{
    BLEInterface& made = Make(1025);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Interface"));
    element.setAttribute(QStringLiteral("VirtualDeviceName"), QStringLiteral("xDemo"));
    made.LoadSettings(element);
    // The loaded name is enough to make the interface virtual; no connect is needed.
    EXPECT_TRUE(made.IsVirtualDevice());
    QDomElement saved = document.createElement(QStringLiteral("Interface"));
    made.SaveSettings(saved);
    EXPECT_EQ(saved.attribute(QStringLiteral("VirtualDeviceName")), QStringLiteral("xDemo"));

    QDomElement channel = document.createElement(QStringLiteral("Channel"));
    channel.setAttribute(QStringLiteral("RequestedID"), 40);
    made.LoadChannelSettings(5, channel);
    EXPECT_EQ(made.RequestedSensorId(5), 40);
    QDomElement savedChannel = document.createElement(QStringLiteral("Channel"));
    made.SaveChannelSettings(5, savedChannel);
    EXPECT_EQ(savedChannel.attribute(QStringLiteral("RequestedID")), QStringLiteral("40"));
    QDomElement emptyChannel = document.createElement(QStringLiteral("Channel"));
    // Channel 1 has no requested sensor, and an id of 0 is left out of the settings instead of
    // being written as "0".
    made.SaveChannelSettings(1, emptyChannel);
    EXPECT_FALSE(emptyChannel.hasAttribute(QStringLiteral("RequestedID")));
}

TEST_F(BLEInterfaceConnectionTest, HoldingShiftOffersLoggedDataWithoutASession)
{
    Platform::SimulatedKeyboard keyboard;
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "shift held" : "no key");
        // Set before connecting and held through the poll, so the test does not depend on which of
        // the two looks at the key.
        keyboard.SetShiftHeld(shift);
        // A length of 100 with no logging under way does not raise the question by itself, as the
        // round without the key shows.
        SetLogStatus(false, 100);
        manager.interfaces.clear();
        BLEInterface& made = Make(1025);
        ASSERT_TRUE(made.ConnectToHardware(QStringLiteral("Thermo1")));
        heard.log.clear();
        made.PollForConnections();
        EXPECT_EQ(heard.log.contains(QStringLiteral("ConnectAndHarvestDataQuery")), shift);
    }
}

}  // namespace
}  // namespace WirelessInterfaceTest
