/*
 * Follows a BLEInterfaceMatcher from the appearance of a simulated wireless sensor to its match
 * with a saved interface and its exit from the manager's list. Most tests first put saved,
 * disconnected interfaces into the manager, then let a matcher appear, then call
 * PollForConnections, because the match is made inside a poll and not during connecting. The
 * fixture's makers decide whether the manager gets a plain managed interface or a matcher, and
 * they keep a pointer to the matcher made last. A listener on the manager's two match events
 * answers queries and records completions together with the list's state at that moment. Other
 * tests build a matcher on the stack and poll it directly, which leaves the manager's list out of
 * play.
 */
#include "hardware/bluetooth/BLEInterfaceMatcher.h"

#include <gtest/gtest.h>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/bluetooth/protocol/SensorLinkFixture.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "support/LogCapture.h"

namespace {

using BleProtocolTest::Bytes;
using BleProtocolTest::NamedDeviceScanner;
using HardwareTestSupport::AsManaged;
using HardwareTestSupport::ManagedInterface;
using HardwareTestSupport::ManagerSensors;
using Sim::SimulatedWirelessSensor;

constexpr int kPlainType = 1040;
constexpr int kTwoPortType = BLEInterfaceMatcher::SensorType;
constexpr int kCartType = BLEInterfaceMatcher::CartType;
constexpr int kTripleType = BLEInterfaceMatcher::TripleType;

// 1040 has no plug-detect channel; 1024 detects both of its sensors; the
// cart's port detects its sensor; 1057 names four datasheet ids and detects
// the first two.
const char* const kMatcherDatasheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="5" Tag="Thermo" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="41" Tag="Left" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="42" Tag="Right" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="43" Tag="Tilt" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
  </Sensors>
  <SensorGroups>
    <Group ID="28" SensorIDs="41,42"/>
    <Group ID="29" SensorIDs="43"/>
  </SensorGroups>
  <Interfaces>
    <Interface ID="1040" NameTag="Plain">
      <Channel ID="0" Type="Quadrin" SensorID="5"/>
      <Channel ID="1" Type="Quadrin" SensorID="x"/>
    </Interface>
    <Interface ID="1024" NameTag="TwoPort">
      <Channel ID="0" Type="Quadrin" PlugDetect="1"/>
      <Channel ID="1" Type="Quadrin" PlugDetect="1"/>
    </Interface>
    <Interface ID="1029" NameTag="Cart">
      <Channel ID="0" Type="Quadrin" PlugDetect="1"/>
    </Interface>
    <Interface ID="1057" NameTag="Triple">
      <Channel ID="0" Type="Quadrin" SensorID="28" PlugDetect="1"/>
      <Channel ID="1" Type="Quadrin" SensorID="28" PlugDetect="1"/>
      <Channel ID="2" Type="Quadrin" SensorID="29"/>
      <Channel ID="3" Type="Quadrin" SensorID="30"/>
    </Interface>
  </Interfaces>
</Datasheets>
)";

// Serves both as the name the scanner finds the simulated link under and as the address a
// connected matcher reports back.
const QString kAddress = QStringLiteral("Temp 123-456");

// What InterfaceMatchComplete carried, and whether the matcher was still
// in the manager's list when it was raised.
struct MatchRecord {
    int type = 0;
    int subtype = 0;
    QString address;
    // Borrowed pointer, kept for comparison with the interface that Saved returned. The record
    // does not own it.
    Drosk::IInterface* matched = nullptr;
    bool matcherListed = false;
};

// Subscribes in its constructor, so the hardware it is given must already exist; the fixture
// ensures that by declaring the listener after the hardware. It holds the hardware by reference
// and asks it for the interface list while an event is running.
class MatchListener final : public ZEventHandlerHost {
public:
    explicit MatchListener(QuarvoHardware& hardware) : m_hardware(hardware)
    {
        hardware.InterfaceMatchComplete.AddHandler(
            ZTwoArgDelegate<MatchListener, MatchListener, Drosk::IDrosk&, Drosk::InterfaceMatchCompleteEventArgs&>(
                this, &MatchListener::OnComplete));
        hardware.InterfaceMatchQuery.AddHandler(
            ZTwoArgDelegate<MatchListener, MatchListener, Drosk::IDrosk&, Drosk::InterfaceMatchQueryEventArgs&>(
                this, &MatchListener::OnQuery));
    }
    // Grows by one for each completion and is not reset between polls. Tests that loop over cases
    // clear it at the start of a pass, or an earlier match would count for the next case.
    std::vector<MatchRecord> completed;
    // Set by the fixture's matcher maker. It stays null for a matcher built on the stack, so
    // matcherListed says nothing useful in those tests.
    Drosk::IInterface* watched = nullptr;
    // The answer to a match query: -1 declines.
    int chosenIndex = 0;
    int queries = 0;
    // Overwritten by each query, so it shows the candidates of the latest one, while queries
    // counts them all.
    QVector<Drosk::IInterface*> offered;

private:
    // The list has to be looked at here, inside the event. After the poll returns, a matcher that
    // left before the announcement and one that left after it would look the same.
    void OnComplete(Drosk::IDrosk&, Drosk::InterfaceMatchCompleteEventArgs& args)
    {
        completed.push_back({args.interfaceType, args.interfaceSubtype, args.deviceName, args.matched,
                             m_hardware.GetInterfaces().contains(watched)});
    }
    void OnQuery(Drosk::IDrosk&, Drosk::InterfaceMatchQueryEventArgs& args)
    {
        ++queries;
        offered = args.candidates;
        // The answer travels back through the event arguments. With the default 0 the first
        // candidate is taken, so a test that wants a refusal sets -1 before it polls.
        args.chosenIndex = chosenIndex;
    }
    QuarvoHardware& m_hardware;
};

// A manager holding saved, disconnected interfaces, a simulated wireless
// sensor found by name, and matchers the manager lists the way it lists
// them after a wireless device appeared.
class BLEInterfaceMatcherTest : public ::testing::Test {
protected:
    // The datasheets must be on disk before Load runs, since matchers take their channels and
    // sensor ids from this database. The check for a positive result stops a broken XML text from
    // showing up later as a puzzling match failure.
    BLEInterfaceMatcherTest()
    {
        folder.Write(QStringLiteral("Sensors/datasheets.xml"), kMatcherDatasheets);
        EXPECT_GT(database.Load(), 0);
        systemScanner.devices[kAddress] = &link;
        // One maker serves both kinds of interface. While makeMatcher is false the manager gets a
        // ManagedInterface, which plays the saved one; while it is true the call is passed on to
        // the matcher maker installed below, with the simulated sensor's address.
        QuarvoHardware::RegisterInterfaceMaker(2, 0x7fffffff, [this](int type, int subtype) -> QuarvoInterface* {
            if (makeMatcher)
                return BLEInterfaceMatcher::InstalledMaker()(type, subtype, kAddress, 0);
            return new ManagedInterface(type, subtype, 2, &hardware);
        });
        // Replaces the maker behind InstalledMaker, so that a matcher made by the manager on its
        // own path is caught as well as one made through the lambda above. The int mode becomes
        // the constructor's bool, and made and watched both point to the new matcher.
        BLEInterfaceMatcher::InstalledMaker() = [this](int type, int subtype, const QString& name, int mode) {
            made = new BLEInterfaceMatcher(type, subtype, name, mode != 0, {&hardware, &database});
            listener.watched = made;
            return made;
        };
    }
    // Both makers capture this fixture but are held in static places that outlive it. They are
    // cleared before the members go, so that a later test cannot call into a destroyed fixture.
    ~BLEInterfaceMatcherTest() override
    {
        BLEInterfaceMatcher::InstalledMaker() = nullptr;
        QuarvoHardware::ClearInterfaceMakers();
    }

    // Builds the counterpart a match should find: registered through the maker, then marked as
    // disconnected. Its channels get their kind before a sensor is placed. A sensor id of 0 means
    // that no sensor is placed. Saved(kPlainType, 0, 5) puts sensor 5 on channel 0, the same id
    // that the datasheet names for channel 0 of type 1040. The manager owns the result.
    ManagedInterface* Saved(int type, int subtype, int sensorOnFirstChannel = 0)
    {
        auto* saved = AsManaged(hardware.CreateAndRegisterInterface(type, subtype, true, false));
        saved->connected = false;
        for (QuarvoInterfaceChannel* channel : saved->GetChannelList())
            channel->SetKind(QuarvoInterfaceChannel::QuadrinKind);
        if (sensorOnFirstChannel != 0)
            saved->Place(*sensors.Make(sensorOnFirstChannel), 0);
        return saved;
    }
    // The manager's own path for the types it matches (made, connected,
    // then listed); other types are listed first, then connected.
    BLEInterfaceMatcher* Appear(int type)
    {
        // Cleared so that a run in which no matcher is made returns null instead of the one from
        // an earlier call. The tests assert on that before they use the pointer.
        made = nullptr;
        if (type == kCartType || type == kTripleType) {
            // On this path the manager returns null even though a matcher was made, so the matcher
            // is reached through the pointer that the maker stored.
            EXPECT_EQ(hardware.ConnectWirelessDevice(type, 0, kAddress, true, 0), nullptr);
        } else {
            // Raised just around this one call. If it stayed on, a later Saved would receive a
            // matcher where it expects a ManagedInterface.
            makeMatcher = true;
            hardware.CreateAndRegisterInterface(type, 0, true, false);
            makeMatcher = false;
            if (made != nullptr)
                made->ConnectToHardware(kAddress);
        }
        // Commands and answers of the connection may still be under way. Waiting here lets tests
        // inspect the command list and the matcher's state directly after Appear.
        sensor.WaitUntilIdle();
        return made;
    }
    // Compares pointer values in the list and does not look into the matcher, so tests can ask
    // about one that a poll has just removed. The const_cast is needed because the list holds
    // non-const pointers.
    bool Listed(const BLEInterfaceMatcher* matcher) const
    {
        return hardware.GetInterfaces().contains(const_cast<BLEInterfaceMatcher*>(matcher));
    }
    std::vector<int> CommandCodes() const
    {
        std::vector<int> codes;
        for (const SimulatedWirelessSensor::Command& command : sensor.Commands())
            codes.push_back(command.code);
        return codes;
    }
    bool Sent(int code) const
    {
        // CommandCodes returns a new vector on each call, so the result is kept in a local; begin
        // and end must come from the same vector.
        const std::vector<int> codes = CommandCodes();
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }

    // Declaration order matters from here on. The hardware precedes the sensors and the listener
    // that refer to it, and the clock precedes the sensor, which precedes its link. Destruction
    // runs the other way round, so that users go before what they use.
    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase database;
    QuarvoHardware hardware;
    ManagerSensors sensors{hardware};
    MatchListener listener{hardware};
    Platform::SimulatedClock clock{1'000'000'000};
    SimulatedWirelessSensor sensor{&clock};
    Sim::SimulatedSensorLink link{sensor};
    NamedDeviceScanner systemScanner{BLEScanners::WindowsStandIn()};
    // Gets no device, which leaves the system scanner as the one place where the simulated sensor
    // can be found.
    NamedDeviceScanner dongleScanner{BLEScanners::DongleStandIn()};
    BLEInterfaceMatcher* made = nullptr;
    bool makeMatcher = false;
};

TEST_F(BLEInterfaceMatcherTest, ReadsTheDatasheetIdsAndStartsInUseWithoutAnything)
{
    BLEInterfaceMatcher matcher(kTripleType, 3, kAddress, false, {&hardware, &database});
    // The ids are the SensorID attributes in channel order and are kept as written: 28 appears
    // twice because two channels name it, and 30 is kept although the datasheets define no group
    // or sensor 30.
    EXPECT_EQ(matcher.GetSensorIds(), (QVector<int>{28, 28, 29, 30}));
    EXPECT_EQ(matcher.GetChannelList().size(), 4u);
    EXPECT_EQ(matcher.GetSubType(), 3);
    EXPECT_TRUE(matcher.IsInUse());
    EXPECT_FALSE(matcher.IsConnected());
    EXPECT_EQ(matcher.GetConnectionInfoText(), QString()) << "no driver, no statistics";
    EXPECT_EQ(matcher.GetDeviceAddress(), QString());
    EXPECT_FALSE(matcher.IsSavedInSettings());
    EXPECT_FALSE(matcher.PrepareSampling());
    EXPECT_EQ(matcher.AddSensor({}, 5, false, false), nullptr);

    BLEInterfaceMatcher unreadable(kPlainType, 0, kAddress, false, {&hardware, &database});
    EXPECT_EQ(unreadable.GetSensorIds(), (QVector<int>{5, 0})) << "an unreadable SensorID is 0";
}

// What a matcher answers apart from a device: the triple type's channel
// measurements by channel, nothing for other types, no accessory status,
// a move that always passes and no pairing partners outside the paired type.
TEST_F(BLEInterfaceMatcherTest, TheMatchersOwnAnswersOfTheInterface)
{
    using Names = QList<QPair<QString, int>>;
    BLEInterfaceMatcher triple(kTripleType, 0, kAddress, false, {&hardware, &database});
    // Channels 0 and 1 name group 28, which expands to sensors 41 and 42, and channel 2 names
    // group 29, which holds sensor 43. Channel 3 names 30, which matches nothing. Channels 4 and
    // -1 lie outside the interface. The last three still return true and leave the list empty, so
    // callers cannot use the return value to check a channel number.
    const struct {
        int channel;
        std::vector<int> ids;
    } cases[] = {
        {0, {41, 42}}, {1, {41, 42}}, {2, {43}}, {3, {}}, {4, {}}, {-1, {}},
    };
    for (const auto& c : cases) {
        Names names;
        EXPECT_TRUE(triple.GetChannelMeasurementNames(c.channel, names)) << c.channel;
        std::vector<int> ids;
        for (const auto& [name, id] : names)
            ids.push_back(id);
        EXPECT_EQ(ids, c.ids) << c.channel;
    }
    BLEInterfaceMatcher plain(kPlainType, 0, kAddress, false, {&hardware, &database});
    Names names;
    EXPECT_TRUE(plain.GetChannelMeasurementNames(0, names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(plain.GetAccessoryStatus());
    EXPECT_TRUE(plain.MoveSensor(nullptr, nullptr));
    EXPECT_TRUE(plain.GetCompatibleSensors(nullptr).isEmpty());
    // The base answers the other way.
    ManagedInterface* saved = Saved(kPlainType, 0);
    EXPECT_FALSE(saved->MoveSensor(nullptr, nullptr));
    EXPECT_FALSE(saved->GetChannelMeasurementNames(0, names));
}

// Traces the shortest route: type 1040 has no channel to wait for, so one poll connects the
// transport, finds the saved interface by sensor id 5, releases the driver, leaves the list and
// then announces the match.
TEST_F(BLEInterfaceMatcherTest, WithoutPlugDetectChannelsTheFirstPollMatchesAndTheMatcherLeavesBeforeTheAnnouncement)
{
    ManagedInterface* saved = Saved(kPlainType, 0, 5);
    BLEInterfaceMatcher* matcher = Appear(kPlainType);
    ASSERT_NE(matcher, nullptr);
    EXPECT_TRUE(Listed(matcher));
    EXPECT_TRUE(matcher->IsConnected());
    EXPECT_TRUE(matcher->IsInUse()) << "a connection that succeeds keeps it in use until it lets go";
    EXPECT_EQ(matcher->GetDeviceAddress(), kAddress);
    EXPECT_TRUE(Sent(SensorCommand::ReadDeviceName));
    EXPECT_FALSE(Sent(SensorCommand::RequestSensorId)) << "only 1024 and 1057 ask for ids";

    // Capture starts after Appear, so the success message has to come from the poll and not from
    // the earlier connection.
    TestSupport::LogCapture log;
    hardware.PollForConnections();
    ASSERT_EQ(listener.completed.size(), 1u);
    const MatchRecord& record = listener.completed.front();
    EXPECT_EQ(record.type, kPlainType);
    EXPECT_EQ(record.address, kAddress);
    EXPECT_EQ(record.matched, saved) << "the datasheet id 5 on the first channel finds the saved interface";
    EXPECT_FALSE(record.matcherListed) << "releasing the driver took the matcher out of the list first";
    EXPECT_FALSE(Listed(matcher));
    EXPECT_TRUE(log.Contains(QStringLiteral("BLEInterfaceMatcher: Connection succeeded")));
    EXPECT_FALSE(link.claimed) << "the link was given up";
}

// Feeds sensor ids by hand to a matcher without a driver. Two of the four channels of type 1057
// have plug detection, so two reports are needed: id 0 on channel 0 is the first, the report for
// channel 7 does not count, and id 12 on channel 1 is the second.
TEST_F(BLEInterfaceMatcherTest, PlugDetectChannelsMatchOnceEachReportedAndIdZeroClearsTheMarkButCounts)
{
    ManagedInterface* saved = Saved(kTripleType, 0);
    // Must be set before Appear. A connected triple sensor is asked for its ids at once, and its
    // answers would mix with the reports made by hand below.
    link.refuseConnection = true;
    BLEInterfaceMatcher* matcher = Appear(kTripleType);
    ASSERT_NE(matcher, nullptr);
    EXPECT_FALSE(matcher->IsConnected());
    EXPECT_TRUE(Listed(matcher)) << "a failure inside the first connection leaves the matcher listed without driver";

    // Marked as plugged first, so that the cleared mark further down is visibly the work of id 0
    // and not the starting state.
    matcher->GetChannel(0)->SetPlugged(true);
    TestSupport::LogCapture log;
    matcher->OnSensorID(0, 0);
    matcher->OnSensorID(7, 99);
    EXPECT_FALSE(matcher->GetChannel(0)->IsPlugged());
    EXPECT_TRUE(log.Contains(QStringLiteral("Sensor ID: 0")));
    EXPECT_FALSE(log.Contains(QStringLiteral("Sensor ID: 99"))) << "a channel outside the list is ignored";
    hardware.PollForConnections();
    EXPECT_TRUE(listener.completed.empty()) << "the second plug-detect channel has not reported";

    matcher->OnSensorID(1, 12);
    EXPECT_TRUE(matcher->GetChannel(1)->IsPlugged());
    hardware.PollForConnections();
    ASSERT_EQ(listener.completed.size(), 1u);
    EXPECT_EQ(listener.completed.front().matched, saved);
    // The offered list is filled in the query handler alone, so this also shows that the query is
    // raised for a single candidate.
    EXPECT_EQ(listener.offered, QVector<Drosk::IInterface*>{saved}) << "the listed matcher is no candidate of its own match";
    EXPECT_TRUE(listener.completed.front().matcherListed) << "without a driver nothing asked for its removal";

    // Matched without a driver, it lets go on every later poll, zeroing at
    // most the first three ids.
    hardware.PollForConnections();
    EXPECT_EQ(listener.completed.size(), 1u) << "the match runs once";
    EXPECT_TRUE(Listed(matcher));
    // The ids began as 28, 28, 29, 30. The first three are zeroed and the fourth keeps its value.
    EXPECT_EQ(matcher->GetSensorIds(), (QVector<int>{0, 0, 0, 30}));
}

TEST_F(BLEInterfaceMatcherTest, TheTwoPortSensorAsksForItsIdsOnTheFirstPollAndMatchesWhenBothArrive)
{
    Saved(kTwoPortType, 0, 0);
    // Must precede the poll. The request and both answers fall within that single poll, which also
    // completes the match. The second id is 0 and still counts as a report.
    sensor.SetSensorIds({0x0E, 0});
    BLEInterfaceMatcher* matcher = Appear(kTwoPortType);
    ASSERT_NE(matcher, nullptr);
    EXPECT_FALSE(Sent(SensorCommand::RequestSensorId));
    hardware.PollForConnections();
    EXPECT_TRUE(Sent(SensorCommand::RequestSensorId));
    ASSERT_EQ(listener.completed.size(), 1u);
    EXPECT_EQ(listener.completed.front().type, kTwoPortType);
    EXPECT_FALSE(Listed(matcher));
}

// Two saved carts differ in subtype alone, so the subtype read from the device matters for the
// choice. The matcher appears with subtype 0, and record tag 10 turns that into 1.
TEST_F(BLEInterfaceMatcherTest, TheCartReadsItsSubtypeAndMatchesOnTheFirstAcceptedAccessoryAnswer)
{
    Saved(kCartType, 1);
    Saved(kCartType, 2);
    sensor.SetNvr(10, {1});
    sensor.SetReply(SensorCommand::SetAccessoryPort, {0, {0x01}});
    BLEInterfaceMatcher* matcher = Appear(kCartType);
    ASSERT_NE(matcher, nullptr);
    EXPECT_TRUE(Listed(matcher)) << "the manager lists the matcher it made";
    EXPECT_EQ(matcher->GetSubType(), 1) << "record tag 10 holding 1";
    EXPECT_TRUE(matcher->IsAccessoryPresent()) << "bit 7 of the port answer is clear";

    // Kind 7 is not an accessory: no match yet, the port not yet reported.
    hardware.PollForConnections();
    EXPECT_TRUE(listener.completed.empty());
    EXPECT_EQ(matcher->GetAccessoryType(), 0);
    const SimulatedWirelessSensor::Command query = sensor.Commands().back();
    EXPECT_EQ(query.code, SensorCommand::XferAccessoryCmd);
    EXPECT_EQ(query.payload, Bytes({0xA5, 0, 0, 0}));

    // The poll reads the accessory's kind from byte 1 of the answer. The reply is changed between
    // two polls: the first saw 7 and did nothing, the second sees 3 and matches.
    sensor.SetReply(SensorCommand::XferAccessoryCmd, {0, {0xA5, 3, 0, 0}});
    hardware.PollForConnections();
    ASSERT_EQ(listener.completed.size(), 1u) << "an accepted kind triggers the cart's match before any sensor id";
    EXPECT_EQ(listener.completed.front().type, kCartType);
    EXPECT_EQ(listener.completed.front().subtype, 1);
    EXPECT_FALSE(Listed(matcher));
}

TEST_F(BLEInterfaceMatcherTest, TheCartsSubtypeAndAccessoryPortAnswersAsTheyCome)
{
    struct Case {
        const char* name;
        std::vector<quint8> record;
        int portError;
        std::vector<quint8> portAnswer;
        int subtype;
        bool present;
    };
    // Each matcher starts with subtype 5. Record 2 replaces it with 2, record 0 leaves the 5, and
    // record 1 gives 1. For the port, 0x00 has bit 7 clear and means present, while 0x80 has it
    // set and means absent. Error 4 counts as absent too, yet the connection itself still
    // succeeds.
    const std::vector<Case> cases = {
        {"2 names the second kind", {2}, 0, {0x00}, 2, true},
        {"0 keeps the advertised subtype", {0}, 0, {0x80}, 5, false},
        {"a refused port counts as no accessory", {1}, 4, {}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensor.SetNvr(10, c.record);
        sensor.SetReply(SensorCommand::SetAccessoryPort, {c.portError, c.portAnswer});
        // Lives for one pass of the loop, so it is destroyed before the next case connects to the
        // same simulated sensor.
        BLEInterfaceMatcher matcher(kCartType, 5, kAddress, false, {&hardware, &database});
        ASSERT_TRUE(matcher.ConnectToHardware(kAddress));
        EXPECT_EQ(matcher.GetSubType(), c.subtype);
        EXPECT_EQ(matcher.IsAccessoryPresent(), c.present);
    }
}

// The cart's accessory answer: a kind below 6, or no kind at all (a short or
// refused answer gives 0), changes the accessory and so starts the match; 6
// and above are not accessories and change nothing.
TEST_F(BLEInterfaceMatcherTest, TheAccessoryAnswerDecidesWhetherTheCartMatches)
{
    // The reply holds an error code and then the answer bytes, with the kind in byte 1. An answer
    // of one byte and an error both read as kind 0, which is below 6 and so leads to a match.
    struct Case {
        const char* name;
        SimulatedWirelessSensor::Reply reply;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"kind 3", {0, {0xA5, 3, 0, 0}}, true},
        {"kind 6", {0, {0xA5, 6, 0, 0}}, false},
        {"an answer without byte 1", {0, {0xA5}}, true},
        {"a refused query", {2, {}}, true},
    };
    sensor.SetReply(SensorCommand::SetAccessoryPort, {0, {0x01}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.completed.clear();
        sensor.SetReply(SensorCommand::XferAccessoryCmd, c.reply);
        BLEInterfaceMatcher matcher(kCartType, 1, kAddress, false, {&hardware, &database});
        ASSERT_TRUE(matcher.ConnectToHardware(kAddress));
        // Polled directly, because this matcher was not registered and a poll of the manager would
        // not reach it.
        matcher.PollForConnections();
        EXPECT_EQ(listener.completed.size(), c.matches ? 1u : 0u);
        // Reads 0 in each of the four cases, so it cannot tell them apart. The number of
        // completions above does that.
        EXPECT_EQ(matcher.GetAccessoryType(), 0) << "kind 6 is none; a match released the driver";
    }
}

// The port reports no accessory at connection, so the first poll has nothing to match on. The
// event then marks one as present, and the next poll asks for its kind, gets 1 and matches.
TEST_F(BLEInterfaceMatcherTest, AnAccessoryEventTriggersTheCartsMatch)
{
    Saved(kCartType, 1);
    Saved(kCartType, 2);
    BLEInterfaceMatcher* matcher = Appear(kCartType);
    ASSERT_NE(matcher, nullptr);
    EXPECT_FALSE(matcher->IsAccessoryPresent());
    hardware.PollForConnections();
    EXPECT_TRUE(listener.completed.empty());

    sensor.SetReply(SensorCommand::XferAccessoryCmd, {0, {0xA5, 1, 0, 0}});
    sensor.SendEvent(0, {0x88, 1});
    // The event must have reached the matcher before the next check and the next poll, or both
    // would still see an empty port.
    sensor.WaitUntilIdle();
    EXPECT_TRUE(matcher->IsAccessoryPresent());
    hardware.PollForConnections();
    EXPECT_EQ(listener.completed.size(), 1u);
}

TEST_F(BLEInterfaceMatcherTest, ADeclinedMatchRemovesTheMatcherWithItsLinkAndAnnouncesNothing)
{
    Saved(kPlainType, 0);
    Saved(kPlainType, 0);
    // Turns the query's answer into a refusal. The two saved interfaces have equal type and
    // subtype and hold no sensors, so the matcher cannot choose between them by itself. One poll
    // then covers the query, the release of the driver and the removal from the list.
    listener.chosenIndex = -1;
    BLEInterfaceMatcher* matcher = Appear(kPlainType);
    ASSERT_NE(matcher, nullptr);
    TestSupport::LogCapture log;
    hardware.PollForConnections();
    EXPECT_EQ(listener.queries, 1) << "two equal candidates are offered to the user";
    EXPECT_TRUE(listener.completed.empty());
    EXPECT_FALSE(Listed(matcher));
    EXPECT_FALSE(link.claimed) << "the disconnect flag released the driver";
    EXPECT_TRUE(log.Contains(QStringLiteral("BLEInterface disconnecting via ConnectTo Hardware")));
}

TEST_F(BLEInterfaceMatcherTest, ALinkLostBeforeTheFirstPollDropsTheMatcherWithoutAMatch)
{
    // This saved interface would match on sensor 5, so the empty completion list below is due to
    // the lost link and not to a lack of candidates.
    Saved(kPlainType, 0, 5);
    BLEInterfaceMatcher* matcher = Appear(kPlainType);
    ASSERT_NE(matcher, nullptr);
    link.Lose();
    sensor.WaitUntilIdle();
    TestSupport::LogCapture log;
    hardware.PollForConnections();
    EXPECT_TRUE(log.Contains(QStringLiteral("BLEInterfaceMatcher: Connection failed")));
    EXPECT_TRUE(listener.completed.empty());
    EXPECT_FALSE(Listed(matcher)) << "deleting the driver asked for the matcher's removal";
}

// The first connection poll connects the transport (within 5000 ms) and
// matches only when it connects.
TEST_F(BLEInterfaceMatcherTest, TheFirstPollConnectsTheTransport)
{
    struct Case {
        const char* name;
        bool refused;
        const char* message;
        bool matched;
    };
    const Case cases[] = {
        {"connects", false, "BLEInterfaceMatcher: Connection succeeded", true},
        {"refused", true, "BLEInterfaceMatcher: Connection failed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.completed.clear();
        Saved(kPlainType, 0, 5);
        // Appear has to succeed in both passes, so refusal is off here and takes the case's value
        // afterwards. That way the refusal hits the connection attempt made by the poll, not the
        // one made while the matcher appears.
        link.refuseConnection = false;
        BLEInterfaceMatcher* matcher = Appear(kPlainType);
        ASSERT_NE(matcher, nullptr);
        link.refuseConnection = c.refused;
        TestSupport::LogCapture log;
        hardware.PollForConnections();
        sensor.WaitUntilIdle();
        // Checked in both passes, since the timeout is handed over with the attempt whether or not
        // the link accepts it.
        EXPECT_EQ(link.ConnectTimeout(), 5000);
        EXPECT_TRUE(log.Contains(QString::fromUtf8(c.message)));
        EXPECT_EQ(!listener.completed.empty(), c.matched);
        if (!c.matched) {
            EXPECT_FALSE(Listed(matcher));
        }
    }
    link.refuseConnection = false;
}

TEST_F(BLEInterfaceMatcherTest, TheLinkStatisticsComeFromTheDevicesLinkInformation)
{
    // Bytes 4 and 5 give tx 100 and rx 60. Bytes 6 and 7 hold the interval, low byte first, in
    // Bluetooth's units of 1.25 ms: 40 makes 50 ms. Bytes 8 and 9 are 0x10 and 0x27, read as
    // 0x2710, or 10000.
    sensor.SetConnectionInfo(Bytes({1, 1, 2, 3, 100, 60, 40, 0, 0x10, 0x27}));
    BLEInterfaceMatcher matcher(kPlainType, 0, kAddress, false, {&hardware, &database});
    ASSERT_TRUE(matcher.ConnectToHardware(kAddress));
    EXPECT_EQ(matcher.GetConnectionInfoText(), QStringLiteral("tx/rx=100/60 interval=50ms heap=10000"));
    // The link stays connected, yet the next text is empty: the statistics are requested from the
    // device again and not taken from the earlier answer.
    sensor.SetReply(SensorCommand::GetUsbBleInfo, {3, {}});
    EXPECT_EQ(matcher.GetConnectionInfoText(), QString()) << "a refused request gives no text";
}

TEST_F(BLEInterfaceMatcherTest, AnEmptyAddressZeroesAtMostTheFirstThreeIdsOfTheTripleSensor)
{
    BLEInterfaceMatcher matcher(kTripleType, 0, kAddress, false, {&hardware, &database});
    ASSERT_TRUE(matcher.ConnectToHardware(kAddress));
    // Lets the id request and its answers finish before the disconnect, so that the command list
    // is complete and no late id arrives after the zeroing.
    sensor.WaitUntilIdle();
    EXPECT_TRUE(Sent(SensorCommand::RequestSensorId)) << "1057 asks for its ids at once";
    // Asks for the disconnect. The poll that follows is part of the sequence, and the link and the
    // ids are checked after it.
    EXPECT_EQ(matcher.RequestDisconnect(), 1);
    matcher.PollForConnections();
    EXPECT_FALSE(matcher.IsConnected());
    EXPECT_FALSE(link.claimed);
    const QVector<int> ids = matcher.GetSensorIds();
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids.mid(0, 3), (QVector<int>{0, 0, 0}));
    EXPECT_NE(ids[3], 0) << "the fourth id stays";
}

// The manager keeps an interface that asked to go alive until its own poll
// has returned, and deletes it then.
TEST_F(BLEInterfaceMatcherTest, AnInterfaceDiscardedInsideItsPollIsDeletedAfterThePoll)
{
    ManagedInterface* going = Saved(kPlainType, 0);
    bool deleted = false;
    // Starts as true so that the test also fails if the poll callback does not run at all.
    bool deletedInsidePoll = true;
    going->deleted = &deleted;
    // Discards the interface from within its own poll and then writes to it. The write to label
    // would touch freed memory if the manager deleted the interface right inside DiscardInterface.
    going->onConnectionPoll = [&] {
        hardware.DiscardInterface(going, false);
        deletedInsidePoll = deleted;
        going->label = QStringLiteral("still here");
    };
    hardware.PollForConnections();
    EXPECT_FALSE(deletedInsidePoll);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(hardware.GetInterfaces().isEmpty());

    // Created without the manager's makers and not registered, so the test keeps ownership. The
    // delete at the end has to come while unlistedDeleted is still in scope, because the interface
    // holds a pointer to that flag.
    ManagedInterface* unlisted = new ManagedInterface(kPlainType, 0, 2, &hardware);
    bool unlistedDeleted = false;
    unlisted->deleted = &unlistedDeleted;
    hardware.DiscardInterface(unlisted, false);
    hardware.PollForConnections();
    EXPECT_FALSE(unlistedDeleted) << "an interface the manager does not list is not its to delete";
    delete unlisted;
}

}  // namespace
