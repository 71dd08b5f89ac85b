/*
 * Drives a BLE interface against a simulated sensor whose accessory port can be plugged and
 * unplugged, and checks what the interface makes of it. A test usually plugs a kind, connects,
 * then compares three views: the announcements the manager raised, the bytes the sensor or port
 * received, and what the interface's own accessors report. Later changes need a fixed order: port
 * state, event, wait until idle, poll. The log is cleared between steps so that a comparison
 * covers one step only. The last fixture checks the declination that a position fix gives to the
 * compass.
 */
#include "hardware/bluetooth/interface/WirelessInterfaceRig.h"

#include "hardware/api/IHardwareAsset.h"
#include "hardware/bluetooth/geomagnetic/MagneticDeclination.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "support/ShippedResources.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>

namespace WirelessInterfaceTest {
namespace {

using BleProtocolTest::Bytes;

// The accessory and output announcements the manager heard, in order, and
// its answers to the queries.
class AccessoryLog : public ZEventHandlerHost {
public:
    // Subscribes during construction, so announcements raised while a test is still connecting are
    // already in the log.
    explicit AccessoryLog(Drosk::IDrosk& hardware)
    {
        using Self = AccessoryLog;
        using Accessory = ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::AccessoryChangedEventArgs&>;
        using Output = ZTwoArgDelegate<Self, Self, Drosk::IOutput&, Drosk::OutputChangedEventArgs&>;
        hardware.AccessoryAdded.AddHandler(Accessory(this, &Self::OnAdded));
        hardware.AccessoryRemoved.AddHandler(Accessory(this, &Self::OnRemoved));
        hardware.AccessoryConnected.AddHandler(Accessory(this, &Self::OnAttached));
        hardware.AccessoryDisconnected.AddHandler(Accessory(this, &Self::OnDetached));
        hardware.OutputAttached.AddHandler(Output(this, &Self::OnOutputAdded));
        hardware.OutputDetached.AddHandler(Output(this, &Self::OnOutputRemoved));
        hardware.OutputConnected.AddHandler(Output(this, &Self::OnOutputPresent));
        hardware.OutputDisconnected.AddHandler(Output(this, &Self::OnOutputGone));
        hardware.AccessoryQuery.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::AccessoryQueryEventArgs&>(this, &Self::OnAccessoryQuery));
        hardware.OutputQuery.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::OutputQueryEventArgs&>(this, &Self::OnOutputQuery));
        hardware.InterfaceQuery.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::InterfaceQueryEventArgs&>(this, &Self::OnInterfaceQuery));
    }
    // One entry per call, as text and number. Accessory entries carry the accessory kind, output
    // entries the output type, so the same fan shows as "added 1" and "output added 7".
    QStringList log;
    // The three answers are read when a query arrives, so a test can change them halfway. True
    // lets the thing go, false makes the interface keep it.
    bool accessoryAnswer = true;
    bool outputAnswer = true;
    bool interfaceAnswer = true;

private:
    void Add(const char* what, int value) { log << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(value); }
    void OnAdded(Drosk::IDrosk&, Drosk::AccessoryChangedEventArgs& args) { Add("added", args.state); }
    void OnRemoved(Drosk::IDrosk&, Drosk::AccessoryChangedEventArgs& args) { Add("removed", args.state); }
    void OnAttached(Drosk::IDrosk&, Drosk::AccessoryChangedEventArgs& args) { Add("attached", args.state); }
    void OnDetached(Drosk::IDrosk&, Drosk::AccessoryChangedEventArgs& args) { Add("detached", args.state); }
    void OnOutputAdded(Drosk::IOutput& output, Drosk::OutputChangedEventArgs&) { Add("output added", output.GetType()); }
    void OnOutputRemoved(Drosk::IOutput& output, Drosk::OutputChangedEventArgs&)
    {
        Add("output removed", output.GetType());
    }
    void OnOutputPresent(Drosk::IOutput& output, Drosk::OutputChangedEventArgs&)
    {
        Add("output present", output.GetType());
    }
    void OnOutputGone(Drosk::IOutput& output, Drosk::OutputChangedEventArgs&) { Add("output gone", output.GetType()); }
    void OnAccessoryQuery(Drosk::IDrosk&, Drosk::AccessoryQueryEventArgs& args)
    {
        // Logged before the answer is given, so a refused removal still leaves its "may go" entry,
        // with no "removed" after it.
        Add("may go", args.accessoryType);
        args.answer = accessoryAnswer;
    }
    void OnOutputQuery(Drosk::IDrosk&, Drosk::OutputQueryEventArgs& args)
    {
        Add("output may go", args.output->GetType());
        args.answer = outputAnswer;
    }
    // Unlike the other two queries this one leaves no entry, so calling IsInUse does not add an
    // interface line to the exact log comparisons.
    void OnInterfaceQuery(Drosk::IDrosk&, Drosk::InterfaceQueryEventArgs& args) { args.answer = interfaceAnswer; }
};

class BLEInterfaceAccessoriesTest : public WirelessInterfaceRig {
protected:
    // A cart connected with the kind plugged into its port.
    BLEInterface& CartWith(int kind)
    {
        // Plugged before connecting and without an event, so the connection itself has to discover
        // the accessory.
        sensor.AccessoryPort().Plug(kind);
        return Connected(1029);
    }
    // The device reports the port empty; the next poll notices.
    void Unplug()
    {
        // The port is emptied first, so that it already agrees with the event. The event's second
        // byte is 0 for empty and 1 for plugged. Waiting lets the event arrive before the caller
        // polls; without that poll nothing is announced.
        sensor.AccessoryPort().Plug(0);
        sensor.SendEvent(0, Bytes({0x88, 0}));
        sensor.WaitUntilIdle();
    }
    // Counts over the whole session, not since the last call. The full payload is compared because
    // other transfers to the accessory may use the same command code.
    int KindQueries() const
    {
        int count = 0;
        for (const auto& command : WithCode(sensor.Commands(), SensorCommand::XferAccessoryCmd))
            count += command.payload == Bytes({0xA5, 0, 0, 0}) ? 1 : 0;
        return count;
    }
    // The newest bytes that reached the port. With none sent it returns an empty vector, so a
    // comparison fails cleanly instead of calling back() on an empty list.
    std::vector<quint8> LastAccessoryCommand()
    {
        const auto commands = sensor.AccessoryPort().Commands();
        return commands.empty() ? std::vector<quint8>() : commands.back().bytes;
    }

    // Being a member of the derived fixture, it is built after the rig's manager and destroyed
    // before it.
    AccessoryLog accessories{manager};
};

TEST_F(BLEInterfaceAccessoriesTest, APassiveAccessoryIsAnnouncedWhilePluggedAndGoesWhenUnplugged)
{
    BLEInterface& cart = CartWith(2);
    EXPECT_EQ(KindQueries(), 1);
    EXPECT_EQ(accessories.log, (QStringList{QStringLiteral("added 2"), QStringLiteral("attached 2")}));
    EXPECT_EQ(cart.GetAccessoryType(), 2);
    EXPECT_TRUE(cart.IsAccessoryAttached());

    // Known once: no more queries while plugged.
    cart.PollForConnections();
    EXPECT_EQ(KindQueries(), 1);

    // Firing reports true only while there is an accessory to fire; the same call after the
    // removal below returns false and is checked there.
    EXPECT_TRUE(cart.FireAccessory());
    EXPECT_EQ(LastAccessoryCommand(), Bytes({177, 0}));

    accessories.log.clear();
    Unplug();
    cart.PollForConnections();
    // The order matters: the loss is announced first, then the manager is asked, and only its
    // consent leads to the removal.
    EXPECT_EQ(accessories.log,
              (QStringList{QStringLiteral("detached 2"), QStringLiteral("may go 2"), QStringLiteral("removed 2")}));
    EXPECT_EQ(cart.GetAccessoryType(), 0);
    EXPECT_FALSE(cart.IsAccessoryAttached());
    EXPECT_FALSE(cart.FireAccessory());
}

// The payload in sent is compared whole; an empty one means that no trigger command may be sent at
// all.
struct AccessoryTriggerCase {
    const char* name;
    int accessory;
    int triggerKind;
    // Metres for triggerKind 1, seconds for triggerKind 2, and ignored for 0.
    double triggerValue;
    std::vector<quint8> sent;
};

class BLEInterfaceAccessoryTriggerTest : public BLEInterfaceAccessoriesTest,
                                         public ::testing::WithParamInterface<AccessoryTriggerCase> {};

// CUSTOM_CMD 2 with [kind | 0x80, value low, value high]: a distance in
// tenths of a metre, a time in milliseconds, 0 without a trigger; only the
// accessories that fire take it.
TEST_P(BLEInterfaceAccessoryTriggerTest, APreparedRunTellsAFiringAccessoryItsTrigger)
{
    const AccessoryTriggerCase& c = GetParam();
    BLEInterface& cart = CartWith(c.accessory);
    cart.SetAccessoryTrigger(c.triggerKind, c.triggerValue);
    // The result is dropped on purpose: this moves past the commands sent while connecting, so the
    // next call returns those of PrepareSampling.
    NewCommands();
    ASSERT_TRUE(cart.PrepareSampling());
    std::vector<quint8> sent;
    // The first payload byte tells the custom commands apart, and 2 selects the trigger. The
    // emptiness check must come before the index. If several match, the last one counts.
    for (const auto& command : WithCode(NewCommands(), SensorCommand::CustomCmd))
        if (!command.payload.empty() && command.payload[0] == 2)
            sent = command.payload;
    EXPECT_EQ(sent, c.sent);
}

// 1.55 m is 15.5 tenths, cut to 15 and not rounded to 16. 0.25 s is 250 ms, which is 0xFA with a
// zero high byte. The 7.0 in the case without a trigger shows that a leftover value is not sent.
INSTANTIATE_TEST_SUITE_P(
    Triggers, BLEInterfaceAccessoryTriggerTest,
    ::testing::Values(AccessoryTriggerCase{"DistanceOnType2", 2, 1, 1.55, Bytes({2, 0x82, 15, 0})},
                      AccessoryTriggerCase{"TimeOnType5", 5, 2, 0.25, Bytes({2, 0x83, 0xFA, 0})},
                      AccessoryTriggerCase{"NoneOnType2", 2, 0, 7.0, Bytes({2, 0, 0, 0})},
                      AccessoryTriggerCase{"Type3TakesNone", 3, 2, 0.25, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BLEInterfaceAccessoriesTest, AnUnknownKindCountsAsNone)
{
    BLEInterface& cart = CartWith(9);
    // The unknown answer is accepted after a single query. The four channels checked below are the
    // cart's own; an accessory with an output would add a fifth.
    EXPECT_EQ(KindQueries(), 1);
    EXPECT_EQ(cart.GetAccessoryType(), 0);
    EXPECT_TRUE(accessories.log.isEmpty());
    EXPECT_EQ(cart.GetChannelList().size(), 4u);
}

TEST_F(BLEInterfaceAccessoriesTest, AnAccessoryTheManagerKeepsStaysCurrentWhenUnplugged)
{
    BLEInterface& cart = CartWith(2);
    accessories.log.clear();
    // Set after connecting and before the poll that asks, so the refusal applies to this removal.
    accessories.accessoryAnswer = false;
    Unplug();
    cart.PollForConnections();
    EXPECT_EQ(accessories.log, (QStringList{QStringLiteral("detached 2"), QStringLiteral("may go 2")}));
    EXPECT_EQ(cart.GetAccessoryType(), 2);
    EXPECT_FALSE(cart.IsAccessoryAttached());

    // Plugged again: attached again, not added a second time.
    accessories.log.clear();
    // The reverse of Unplug, with the event's second byte as 1. The kept accessory is reused,
    // which is why "attached 2" stands alone in the log.
    sensor.AccessoryPort().Plug(2);
    sensor.SendEvent(0, Bytes({0x88, 1}));
    sensor.WaitUntilIdle();
    cart.PollForConnections();
    EXPECT_EQ(accessories.log, (QStringList{QStringLiteral("attached 2")}));
}

// The passive kinds have no output, so only this accessor reaches them.
TEST_F(BLEInterfaceAccessoriesTest, APassiveAccessoryIsListedByItsKindAttachedWhilePlugged)
{
    BLEInterface& cart = CartWith(3);
    // GetAccessories lists outputs, so a display without one is missing there even though it is
    // plugged in.
    EXPECT_TRUE(cart.GetAccessories(3).isEmpty());
    const QVector<Drosk::IHardwareAccessory*> displays = cart.GetAccessoriesOfKind(3);
    ASSERT_EQ(displays.size(), 1);
    EXPECT_EQ(displays.first()->GetAccessoryType(), 3);
    EXPECT_EQ(displays.first()->GetOutput(), nullptr);
    EXPECT_TRUE(displays.first()->IsAttached());
    // Kind 0 is no wildcard here, while GetAccessories(0) returns outputs of every kind.
    for (const int other : {0, 1, 2, 4, 5})
        EXPECT_TRUE(cart.GetAccessoriesOfKind(other).isEmpty()) << other;

    // Held, it stays listed when unplugged, no longer attached.
    displays.first()->GetHardwareAsset()->AddRef();
    Unplug();
    cart.PollForConnections();
    EXPECT_EQ(cart.GetAccessoriesOfKind(3), displays);
    EXPECT_FALSE(displays.first()->IsAttached());
}

TEST_F(BLEInterfaceAccessoriesTest, TheFanIsAnOutputOnANewLastChannelAndItsLevelIsASignedByte)
{
    BLEInterface& cart = CartWith(1);
    ASSERT_EQ(cart.GetChannelList().size(), 5u);
    // The cart's own channels are 0 to 3, so the output's new channel has index 4.
    QuarvoOutput* fan = cart.GetChannel(4)->GetOutput();
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->GetType(), 7);
    EXPECT_EQ(fan->GetName(), QStringLiteral("AirvaneAccessory"));
    EXPECT_TRUE(fan->IsAttached());
    // The output is announced and present before the accessory that carries it is added.
    EXPECT_EQ(accessories.log, (QStringList{QStringLiteral("output added 7"), QStringLiteral("output present 7"),
                                            QStringLiteral("added 1"), QStringLiteral("attached 1")}));
    EXPECT_EQ(cart.GetAccessories(0), (QVector<Drosk::IOutput*>{fan}));
    EXPECT_EQ(cart.GetAccessories(1), (QVector<Drosk::IOutput*>{fan}));
    EXPECT_TRUE(cart.GetAccessories(4).isEmpty());
    const QVector<Drosk::IHardwareAccessory*> fans = cart.GetAccessoriesOfKind(1);
    ASSERT_EQ(fans.size(), 1);
    EXPECT_EQ(fans.first()->GetOutput(), fan);

    // The level is limited to -100 before it is sent: as a signed byte that is 256 - 100 = 156, or
    // 0x9C. It is set before enabling, and the command is checked once the output is enabled.
    fan->SetDCVoltage(-250);
    EXPECT_TRUE(fan->SetEnabled(true));
    EXPECT_EQ(LastAccessoryCommand(), Bytes({166, 0x9C}));
    // On an enabled output a new level is sent at once. The fraction is cut off, so 42.9 becomes
    // 42.
    fan->SetDCVoltage(42.9);
    EXPECT_EQ(LastAccessoryCommand(), Bytes({166, 42}));

    // Unplugged: gone, and with nobody holding it, taken away with its channel.
    accessories.log.clear();
    Unplug();
    cart.PollForConnections();
    // Removal runs the other way round from adding: the accessory goes first, then its output,
    // each with its own query. The channel is dropped as well, leaving four.
    EXPECT_EQ(accessories.log, (QStringList{QStringLiteral("detached 1"), QStringLiteral("may go 1"),
                                            QStringLiteral("removed 1"), QStringLiteral("output gone 7"),
                                            QStringLiteral("output may go 7"), QStringLiteral("output removed 7")}));
    EXPECT_EQ(cart.GetChannelList().size(), 4u);
    EXPECT_TRUE(cart.GetAccessories(0).isEmpty());
}

TEST_F(BLEInterfaceAccessoriesTest, AHeldFanStaysOnItsChannelWhenUnplugged)
{
    BLEInterface& cart = CartWith(1);
    QuarvoOutput* fan = cart.GetChannel(4)->GetOutput();
    ASSERT_NE(fan, nullptr);
    // This reference alone makes the difference to the previous test: the output turns absent but
    // keeps its channel, so a later plug finds the same object.
    fan->AddRef();
    Unplug();
    cart.PollForConnections();
    EXPECT_EQ(cart.GetChannelList().size(), 5u);
    EXPECT_EQ(cart.GetChannel(4)->GetOutput(), fan);
    EXPECT_FALSE(fan->IsAttached());
    EXPECT_TRUE(cart.IsInUse()) << "a held output on a channel without a sensor";

    // Plugged again: the same output is present again.
    accessories.log.clear();
    sensor.AccessoryPort().Plug(1);
    sensor.SendEvent(0, Bytes({0x88, 1}));
    sensor.WaitUntilIdle();
    cart.PollForConnections();
    EXPECT_EQ(cart.GetChannelList().size(), 5u);
    EXPECT_EQ(cart.GetChannel(4)->GetOutput(), fan);
    EXPECT_TRUE(fan->IsAttached());
    EXPECT_TRUE(accessories.log.contains(QStringLiteral("output present 7")));
    // Balances the AddRef above, after the last use of the pointer.
    fan->Release();
}

TEST_F(BLEInterfaceAccessoriesTest, TheMotorLevelIsTenTimesTheAmplitudeAsSixteenBits)
{
    BLEInterface& cart = CartWith(4);
    QuarvoOutput* motor = cart.GetChannelList().back()->GetOutput();
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(motor->GetType(), 12);
    EXPECT_EQ(motor->GetName(), QStringLiteral("TorqletAccessory"));
    motor->SetDCVoltage(150);
    EXPECT_TRUE(motor->SetEnabled(true));
    // 150 is limited to 100, times ten is 1000, or 0x03E8, sent low byte first as E8 03.
    EXPECT_EQ(LastAccessoryCommand(), Bytes({177, 0xE8, 0x03}));
    motor->SetDCVoltage(-12.34);
    // -12.34 times ten is -123.4, cut to -123. As sixteen bits that is 0xFF85, sent as 85 FF.
    EXPECT_EQ(LastAccessoryCommand(), Bytes({177, 0x85, 0xFF})) << "-123";
}

TEST_F(BLEInterfaceAccessoriesTest, SelectingAnOutputKindOnlyChangesTheCurrentType)
{
    BLEInterface& cart = Connected(1029);
    // The return value is 0 although the current type changes: kinds 1 and 4 come with an output,
    // and selecting them neither adds an accessory nor announces one.
    EXPECT_EQ(cart.SelectAccessory(1), 0);
    EXPECT_EQ(cart.SelectAccessory(4), 0);
    EXPECT_EQ(cart.GetAccessoryType(), 4);
    EXPECT_TRUE(accessories.log.isEmpty());

    EXPECT_EQ(cart.SelectAccessory(3), 1);
    // Leaving kind 4 is announced as a removal even though its selection was never announced as an
    // addition.
    EXPECT_EQ(accessories.log, (QStringList{QStringLiteral("removed 4"), QStringLiteral("added 3")}));
    EXPECT_EQ(cart.SelectAccessory(3), 0) << "already current";
    accessories.log.clear();
    EXPECT_EQ(cart.SelectAccessory(0), 1);
    EXPECT_EQ(accessories.log, (QStringList{QStringLiteral("removed 3")}));
    EXPECT_EQ(cart.GetAccessoryType(), 0);
    // Removing a kind that is no longer there returns 0 and can be repeated.
    EXPECT_EQ(cart.RemoveAccessory(3), 0);
    EXPECT_EQ(cart.RemoveAccessory(3), 0);
}

TEST_F(BLEInterfaceAccessoriesTest, TheDisplayTakesTheDefaultModeAndScale)
{
    BLEInterface& cart = CartWith(3);
    // Neither argument shows up in the payload: the mode 0 and the scale 99.0 give way to the
    // defaults worked out below.
    EXPECT_TRUE(cart.SetVectorDisplayScale(0, 99.0));
    const auto custom = WithCode(NewCommands(), SensorCommand::CustomCmd);
    ASSERT_EQ(custom.size(), 1u);
    // Mode 2 as 1; without its calibrated measurement, slope 1 × 5.5 / 2.
    std::vector<quint8> expected = {4, 1};
    const float slope = 2.75f;
    const float offset = 0.0f;
    // The floats are copied as they lie in memory, so the payload is 2 + 4 + 4 = 10 bytes. On a
    // little-endian host 2.75 gives 00 00 30 40.
    const auto* slopeBytes = reinterpret_cast<const quint8*>(&slope);
    const auto* offsetBytes = reinterpret_cast<const quint8*>(&offset);
    expected.insert(expected.end(), slopeBytes, slopeBytes + 4);
    expected.insert(expected.end(), offsetBytes, offsetBytes + 4);
    EXPECT_EQ(custom[0].payload, expected);
}

TEST_F(BLEInterfaceAccessoriesTest, AccessoriesBesideTheLastChannelsOutputAreSavedAndRestored)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Interface"));
    {
        // The inner scope ends the use of this reference before the interface behind it is reset
        // below.
        BLEInterface& cart = CartWith(1);
        // Puts a display beside the plugged fan, so the interface has one accessory on a channel
        // and one without.
        cart.SetAccessory(3);
        ASSERT_TRUE(cart.SaveSettings(element));
    }
    QStringList saved;
    for (QDomElement child = element.firstChildElement(QStringLiteral("HWAccessory")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("HWAccessory")))
        saved << child.attribute(QStringLiteral("AccessoryDeviceType"));
    EXPECT_EQ(saved, (QStringList{QStringLiteral("3")})) << "the fan is the last channel's, saved with it";

    // A fan beside it in the file, and kinds that are not accessories.
    for (const int kind : {1, 9, 3}) {
        // Three different checks: 1 competes with the fan on the channel, 9 is no known kind, and
        // 3 repeats the entry already saved, so "added 3" may appear only once.
        QDomElement extra = document.createElement(QStringLiteral("HWAccessory"));
        extra.setAttribute(QStringLiteral("AccessoryDeviceType"), kind);
        element.appendChild(extra);
    }
    // The manager's list is emptied before the interface is let go. The log is cleared last, so
    // that it holds nothing but the restore.
    manager.interfaces.clear();
    wireless.reset();
    accessories.log.clear();
    BLEInterface& restored = Make(1029);
    restored.LoadSettings(element);
    EXPECT_EQ(accessories.log.count(QStringLiteral("added 3")), 1);
    // The fan comes back on its channel and stays the current accessory;
    // the second fan of the file gives way to it.
    ASSERT_EQ(restored.GetChannelList().size(), 5u);
    QuarvoOutput* fan = restored.GetChannelList().back()->GetOutput();
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->GetType(), 7);
    EXPECT_EQ(restored.GetAccessoryType(), 1);
    EXPECT_EQ(restored.GetAccessories(0), (QVector<Drosk::IOutput*>{fan}));
    // Selecting 0 removes the current accessory, which proves that the fan and not the restored
    // display was current.
    EXPECT_EQ(restored.SelectAccessory(0), 1);
    EXPECT_EQ(accessories.log.last(), QStringLiteral("removed 1"));
}

TEST_F(BLEInterfaceAccessoriesTest, TheInterfaceStaysWhileRestoredHeldOrWantedByTheManager)
{
    BLEInterface& made = Make(1025);
    // Each reason for staying in use is switched on alone and undone before the next, so every
    // true result has a single cause.
    EXPECT_TRUE(made.IsInUse()) << "restored from the settings";
    made.ConnectToHardware(QString());
    EXPECT_FALSE(made.IsInUse());
    accessories.interfaceAnswer = false;
    EXPECT_TRUE(made.IsInUse()) << "the manager keeps it";
    accessories.interfaceAnswer = true;
    made.AddRef();
    EXPECT_TRUE(made.IsInUse());
    made.Release();
    BLEInterface other(1025, 0, InterfaceEnvironment{&manager, &database});
    manager.SetInterfaceBeingConnected(&other);
    EXPECT_TRUE(made.IsInUse()) << "the manager hands a device over to another interface";
    // Taken back before the next check, and before the local interface it points to goes out of
    // scope.
    manager.SetInterfaceBeingConnected(nullptr);
    EXPECT_FALSE(made.IsInUse());
    made.SetAccessory(2);
    accessories.accessoryAnswer = false;
    EXPECT_TRUE(made.IsInUse()) << "an accessory that may not go";
}

TEST_F(BLEInterfaceAccessoriesTest, OutputsComeAndGoAsAccessoriesOfTheirKind)
{
    BLEInterface& cart = Connected(1029);
    // The flag decides whether the output is registered as an accessory. Output type 7 belongs to
    // accessory kind 1, and type 12 to kind 4.
    ASSERT_TRUE(cart.AddOutputChannel(7, true));
    QuarvoOutput* fan = cart.GetChannelList().back()->GetOutput();
    EXPECT_EQ(cart.GetAccessoryType(), 1);
    EXPECT_EQ(cart.GetAccessories(1), (QVector<Drosk::IOutput*>{fan}));
    ASSERT_TRUE(cart.AddOutputChannel(12, false));
    EXPECT_TRUE(cart.GetAccessories(4).isEmpty()) << "not registered";

    // Only the output is taken: the channel keeps its place in the list, and its output is null
    // afterwards.
    EXPECT_TRUE(cart.RemoveChannelOutput(cart.GetChannel(4), false));
    EXPECT_EQ(cart.GetAccessoryType(), 0);
    EXPECT_TRUE(cart.GetAccessories(1).isEmpty());
    EXPECT_EQ(cart.GetChannel(4)->GetOutput(), nullptr);

    // Without a channel: the map holds it and the manager hears of it.
    auto motor = std::make_unique<QuarvoOutput>(12, &database, &manager);
    accessories.log.clear();
    EXPECT_TRUE(cart.AttachOutput(motor.get(), nullptr));
    EXPECT_EQ(accessories.log, (QStringList{QStringLiteral("output added 12")}));
    EXPECT_EQ(cart.GetAccessoryType(), 4);
    // The test owns the motor through its unique_ptr and lends out a bare pointer, so it must be
    // detached before the test ends. A second detach finds nothing and returns false.
    EXPECT_TRUE(cart.DetachOutput(motor.get()));
    EXPECT_EQ(accessories.log.last(), QStringLiteral("output removed 12"));
    EXPECT_FALSE(cart.DetachOutput(motor.get())) << "no longer held";

    // A channel of another interface refuses it, and nothing stays changed.
    BLEInterface other(1025, 0, InterfaceEnvironment{&manager, &database});
    // The refusal must also undo the bookkeeping: an entry left for kind 4 would show up in the
    // next line.
    EXPECT_FALSE(cart.AttachOutput(motor.get(), other.GetChannel(0)));
    EXPECT_TRUE(cart.GetAccessories(4).isEmpty());
}

class BLEInterfaceDeclinationTest : public BLEInterfaceAccessoriesTest {
protected:
    void InstallModel()
    {
        // Puts the model where the interface looks for it, so call this before the poll that
        // computes the declination. A failed assertion here ends this helper but not the calling
        // test.
        QFile shipped(TestSupport::ShippedFilePath(QStringLiteral("WMM.COF")));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        folder.Write(QStringLiteral("WorldMagneticModel/WMM.COF"), shipped.readAll());
    }
    void SetPosition(BLEInterface& made, double latitude, double longitude, double altitudeMetres)
    {
        // The position sensor sits on channel 0, and its measurements 5, 6 and 7 take latitude,
        // longitude and altitude. Call it only once connected, since the sensor must exist.
        QuarvoSensor* position = made.GetChannel(0)->GetSensor();
        ASSERT_NE(position, nullptr);
        position->FindMeasurementById(5)->SetCurrentValue(latitude);
        position->FindMeasurementById(6)->SetCurrentValue(longitude);
        position->FindMeasurementById(7)->SetCurrentValue(altitudeMetres);
    }
    double ShownDeclination(BLEInterface& made) const
    {
        // The compass is on channel 1; its measurement 3 holds the declination and reads 0 until
        // one has been computed.
        return made.GetChannel(1)->GetSensor()->FindMeasurementById(3)->GetCurrentValue();
    }
};

TEST_F(BLEInterfaceDeclinationTest, ThePositionSensorsFixGivesTheCompassItsDeclinationOnce)
{
    InstallModel();
    BLEInterface& made = Connected(1036);
    ASSERT_NE(made.GetChannel(1)->GetSensor(), nullptr);
    EXPECT_EQ(ShownDeclination(made), 0.0) << "no fix yet";

    SetPosition(made, 45.0, -120.0, 1500.0);
    made.PollForConnections();
    // Altitude goes in as kilometres here, so the 1500 m set on the sensor becomes 1.5. The model
    // depends on the date, so the expected value is computed for today instead of written down.
    const MagneticDeclination::Result expected =
        MagneticDeclination(TestSupport::ShippedFilePath(QStringLiteral("WMM.COF")))
            .Compute(45.0, -120.0, 1.5, QDate::currentDate());
    ASSERT_EQ(expected.outcome, MagneticDeclination::Outcome::Computed);
    // Guards the comparison below: with a declination near 0, an interface that had computed
    // nothing could hardly be told apart.
    EXPECT_GT(std::abs(expected.degrees), 1.0) << "a place with a declination to see";
    EXPECT_DOUBLE_EQ(ShownDeclination(made), expected.degrees);

    // Computed once per connection.
    made.GetChannel(1)->GetSensor()->FindMeasurementById(3)->SetCurrentValue(0.0);
    // The 0 just written is a marker: a second computation would overwrite it with the
    // declination.
    made.PollForConnections();
    EXPECT_EQ(ShownDeclination(made), 0.0);
}

TEST_F(BLEInterfaceDeclinationTest, AMissingModelIsLoggedAndNothingIsShown)
{
    TestSupport::LogCapture log;
    BLEInterface& made = Connected(1036);
    // A full fix is given and InstallModel is not called, so the model file is the only thing
    // lacking.
    SetPosition(made, 45.0, -120.0, 0.0);
    made.PollForConnections();
    // Exactly one entry is expected for the poll, and the text is matched character by character.
    EXPECT_EQ(log.Count(QStringLiteral("WMM.COF not found.  Magnetic Declenation can not be found.")), 1);
    EXPECT_EQ(ShownDeclination(made), 0.0);
}

}  // namespace
}  // namespace WirelessInterfaceTest
