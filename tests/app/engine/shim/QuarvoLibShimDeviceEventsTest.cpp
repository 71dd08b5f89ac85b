/*
 * Drives the shim by raising the fake hardware's events and checks what comes out: the
 * signal-generator record, the sensor records, the remembered cart settings, and the text of the
 * events posted for the page, read back by name through Bodies(). The fixture supplies the shim
 * and the hardware, while the interfaces, sensors and carts are mostly locals of each test.
 * DeviceStateStore is a singleton shared by all tests, so the tests that change it put a fresh
 * store in place before and after. An event raised on the test's own thread is handled before
 * Raise returns; one test raises from a second thread, where handling waits for the event loop.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/engine/shim/CartFakes.h"
#include "app/engine/shim/DeviceStateStore.h"
#include "app/engine/shim/ShimFakes.h"
#include "support/EventLoop.h"

#include <QtXml/QDomDocument>

#include <thread>

namespace {

using ShimTestSupport::FakeShimInterface;
using ShimTestSupport::FakeShimOutput;
using ShimTestSupport::FakeShimSensor;
using ShimTestSupport::ShimFixture;

using ShimTestSupport::kAnalog;
using ShimTestSupport::kDigital;

// Gives the id in the form the event bodies use, braces included, so expected texts can be built
// from a fake's uuid.
std::string Braced(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toStdString();
}

class ShimDeviceEvents : public ShimFixture {};

// ---- The signal-generator record ----

TEST_F(ShimDeviceEvents, TheFirstGeneratorIsBoundAndASecondOneIsIgnored)
{
    FakeShimInterface multiPort(QuarvoLibShim::kMultiPortInterfaceType, &hardware);
    // Output 3 comes first but is passed over: on a multi-port interface the generator is output
    // 6, so neither position nor mere presence decides the binding.
    multiPort.AddOutput(3);
    FakeShimOutput& generator = multiPort.AddOutput(6);
    generator.on = true;
    generator.mode = 2;
    hardware.Raise(hardware.InterfaceAdded, multiPort);

    // Held by reference, so the checks further down see the record as each later event leaves it.
    const QLSSigGenOutput& record = shim->GetSigGenOutput();
    ASSERT_EQ(record.output, &generator);
    // Refreshed from the output: wave type truncated, frequency, amplitude,
    // its on state.
    EXPECT_EQ(record.outputState, 2);
    // The test sets just the on state and the mode, so this and the following values come from the
    // defaults of the fakes and the shim.
    EXPECT_EQ(record.firstParameter, 3);
    EXPECT_EQ(record.secondParameter, 440.0);
    EXPECT_EQ(record.thirdParameter, 2.5);
    EXPECT_EQ(record.maximumFrequency, 20000.0);
    EXPECT_TRUE(record.connected);

    FakeShimInterface second(QuarvoLibShim::kSignalGeneratorInterfaceType, &hardware);
    second.AddOutput(3);
    // On this interface type the generator is output 9, and its uuid is the one reported, not that
    // of output 3.
    FakeShimOutput& secondGenerator = second.AddOutput(9);
    hardware.Raise(hardware.InterfaceAdded, second);
    EXPECT_EQ(Bodies("OutputIgnored"), std::vector<std::string>{"DeviceEUID:'" + Braced(secondGenerator.uuid) + "'"});
    EXPECT_EQ(record.output, &generator);

    // An interface of those types without a generator output is no second
    // generator.
    ClearEvents();
    FakeShimInterface plain(QuarvoLibShim::kMultiPortInterfaceType, &hardware);
    // Number 9 is the generator on the other interface type; on a multi-port one it does not
    // count, so there is nothing to ignore.
    plain.AddOutput(9);
    hardware.Raise(hardware.InterfaceAdded, plain);
    EXPECT_TRUE(Bodies("OutputIgnored").empty());

    // The bound interface again: connected, nothing reported.
    ClearEvents();
    // Cleared by hand so that the true checked below can only come from the repeated announcement.
    shim->GetSigGenOutput().connected = false;
    hardware.Raise(hardware.InterfaceAdded, multiPort);
    EXPECT_TRUE(record.connected);
    EXPECT_TRUE(Bodies("OutputIgnored").empty());

    // Removal drops the pointer as well as the flag, unlike a disconnection, which leaves the
    // output bound.
    Drosk::InterfaceRemovedEventArgs removed(&multiPort, true);
    hardware.InterfaceRemoved.Raise(hardware, removed);
    EXPECT_EQ(record.output, nullptr);
    EXPECT_FALSE(record.connected);
}

// A removal raised on another thread is handled on the shim's thread, later:
// what it needs is read at once, so an interface the manager has meanwhile
// emptied or deleted is never read again.
TEST_F(ShimDeviceEvents, ARemovalFromAnotherThreadUnbindsTheGeneratorItHadWhenRaised)
{
    FakeShimInterface multiPort(QuarvoLibShim::kMultiPortInterfaceType, &hardware);
    multiPort.AddOutput(6);
    hardware.Raise(hardware.InterfaceAdded, multiPort);
    const QLSSigGenOutput& record = shim->GetSigGenOutput();
    ASSERT_NE(record.output, nullptr);

    std::thread raiser([&] {
        Drosk::InterfaceRemovedEventArgs removed(&multiPort, true);
        hardware.InterfaceRemoved.Raise(hardware, removed);
    });
    raiser.join();
    // The raising thread has finished, but this thread has not run its event loop since, so the
    // binding must still stand. A null here would mean the record was changed from the other
    // thread.
    EXPECT_NE(record.output, nullptr);
    // As the manager's end of the walk takes the interface apart.
    multiPort.outputs.clear();
    // Running the loop delivers the queued removal. The outputs are gone by now, so the match has
    // to rest on what was read when the event was raised; looking for output 6 at this point would
    // find nothing and the binding would stay.
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return record.output == nullptr; }, 3000));
}

TEST_F(ShimDeviceEvents, TheGeneratorsConnectionFollowsItsInterface)
{
    FakeShimInterface multiPort(QuarvoLibShim::kMultiPortInterfaceType, &hardware);
    multiPort.AddOutput(6);
    FakeShimSensor voltage(QuarvoLibShim::kOutputVoltageSensorId, &multiPort);
    FakeShimSensor current(QuarvoLibShim::kOutputCurrentSensorId, &multiPort);
    FakeShimSensor other(1000, &multiPort);
    // The sensors are added before the interface is announced, so the shim can already find them
    // when the connection events arrive.
    for (FakeShimSensor* sensor : {&voltage, &current, &other})
        hardware.AddSensor(*sensor);
    hardware.Raise(hardware.InterfaceAdded, multiPort);
    const QLSSigGenOutput& record = shim->GetSigGenOutput();

    hardware.Raise(hardware.InterfaceDisconnected, multiPort);
    EXPECT_FALSE(record.connected);
    hardware.Raise(hardware.InterfaceConnected, multiPort);
    EXPECT_TRUE(record.connected);
    // One entry for each event, in order: false from the disconnection, true from the
    // reconnection. The sensor with id 1000 shares the interface but is told nothing, as it
    // measures neither output voltage nor current.
    EXPECT_EQ(voltage.active, (QList<bool>{false, true}));
    EXPECT_EQ(current.active, (QList<bool>{false, true}));
    EXPECT_TRUE(other.active.isEmpty());

    // Another generator interface does not touch the binding.
    FakeShimInterface generator(QuarvoLibShim::kSignalGeneratorInterfaceType, &hardware);
    // Has a proper generator output but was never bound, so its disconnection must be told apart
    // by interface, not by type.
    generator.AddOutput(9);
    hardware.Raise(hardware.InterfaceDisconnected, generator);
    EXPECT_TRUE(record.connected);
}

// ---- Disconnected interfaces ----

TEST_F(ShimDeviceEvents, ADisconnectedInterfaceLetsGoOfItsDigitalAndShownAsConnectedSensors)
{
    // One sensor on one channel per case. The channel type and the sensor id are separate reasons
    // for letting go, and each has its own effect: a digital port takes the sensor off the
    // channel, while id 1128 on an analog port goes to the adapter's list instead.
    struct ClearCase {
        const char* what;
        int sensorId;
        int channelType;
        bool locked;
        bool removedFromChannel;
        bool removedFromAdapter;
    };
    for (const ClearCase& c : {ClearCase{"digital port", 1000, kDigital, false, true, false},
                               ClearCase{"analog port", 1000, kAnalog, false, false, false},
                               ClearCase{"digital sensor", 1128, kAnalog, false, false, true},
                               ClearCase{"locked", 1000, kDigital, true, false, false}}) {
        SCOPED_TRACE(c.what);
        // The lock stays in the shim from one case to the next, so it is set in each round. In the
        // last case it keeps a sensor that the first case, otherwise the same, lets go.
        shim->SetSensorsLocked(c.locked);
        // The hardware is shared by the cases, while the interface and its removedOn list are new
        // each time; without this the third case's entry would be counted again in the fourth.
        hardware.digitalRemoved.clear();
        FakeShimInterface interface(5, &hardware);
        FakeShimSensor sensor(c.sensorId);
        interface.Place(sensor, interface.AddChannel(1, c.channelType));
        hardware.AddSensor(sensor);
        hardware.Raise(hardware.InterfaceDisconnected, interface);
        EXPECT_EQ(interface.removedOn.size(), c.removedFromChannel ? 1 : 0);
        EXPECT_EQ(hardware.digitalRemoved.size(), c.removedFromAdapter ? 1 : 0);
        // The shim's record goes with the channel removal: it is gone for the digital port, but
        // still there for id 1128, which is just removed from the adapter.
        EXPECT_EQ(shim->FindSensorRecord(sensor.uuid) == nullptr, c.removedFromChannel);
        // The sensor dies at the end of the round, so the shim must drop any record of it first.
        // In the digital port case the record is already gone and the event finds nothing to
        // remove.
        hardware.Raise(hardware.SensorRemoved, sensor);
    }
}

// ---- Logged-data harvest ----

TEST_F(ShimDeviceEvents, TheHarvestOfferNamesTheDeviceAsItsConnectionAllows)
{
    // The two driver flags choose the source of the name: the advertised one for wireless alone,
    // the one read from the device for wireless on a cable, otherwise the interface's own. The %1
    // in the body is replaced by the device's uuid.
    struct HarvestCase {
        const char* what;
        bool ble;
        bool usb;
        int subtype;
        const char* body;
    };
    const HarvestCase cases[] = {
        {"wired", false, true, 0, "ID:1051, name:'It\\'s mine', EUID:'%1', usbConnected: 1"},
        {"wireless", true, false, 0, "ID:1051, name:'Advertised', EUID:'%1', usbConnected: 0"},
        {"wireless on a cable", true, true, 0, "ID:1051, name:'Part0 Part1', EUID:'%1', usbConnected: 1"},
        {"with its image", false, false, 1,
         "ID:1051, name:'It\\'s mine', EUID:'%1', usbConnected: 0, IconName: './images/Icon1051r.png'"},
    };
    // Shared by all the cases, so the check after the loop also proves that no other case reads
    // from the device.
    QList<int> partsRead;
    shim->SetDeviceNameReader([&](Drosk::IInterface&, int part) {
        partsRead.append(part);
        // The text is cut at the '>', so part 1 counts as "Part1"; joined to part 0 by a space it
        // gives 'Part0 Part1'.
        return part == 0 ? QStringLiteral("Part0") : QStringLiteral("Part1>ignored");
    });
    for (const HarvestCase& c : cases) {
        SCOPED_TRACE(c.what);
        ClearEvents();
        FakeShimInterface device(1051, &hardware);
        // The apostrophe would end the quoted name in the body, so it must arrive there with a
        // backslash before it.
        device.name = QStringLiteral("It's mine");
        device.advertisedName = QStringLiteral("Advertised");
        device.bleDriver = c.ble;
        device.usbDriver = c.usb;
        device.subtype = c.subtype;
        Drosk::ConnectAndHarvestDataQueryEventArgs query(&device);
        hardware.ConnectAndHarvestDataQuery.Raise(hardware, query);
        const std::string expected = QString::fromUtf8(c.body).arg(QString::fromStdString(Braced(device.uuid))).toStdString();
        EXPECT_EQ(Bodies("ShouldConnectAndHarvestData"), std::vector<std::string>{expected});
        // The page answers later, through the sensor handler.
        EXPECT_TRUE(query.connect);
        EXPECT_FALSE(query.harvest);
    }
    // Four offers but one read of each part, in this order: the parts are fetched just for the
    // device that is both wireless and on a cable.
    EXPECT_EQ(partsRead, (QList<int>{0, 1}));
}

TEST_F(ShimDeviceEvents, AWirelessNameThatCannotBeReadKeepsTheInterfacesName)
{
    // Both driver flags are set below, so the name is sought from the device; with both parts
    // empty the body falls back to the fake's default name instead of showing an empty one.
    shim->SetDeviceNameReader([](Drosk::IInterface&, int) { return QString(); });
    FakeShimInterface device(1051, &hardware);
    device.bleDriver = true;
    device.usbDriver = true;
    Drosk::ConnectAndHarvestDataQueryEventArgs query(&device);
    hardware.ConnectAndHarvestDataQuery.Raise(hardware, query);
    EXPECT_EQ(Bodies("ShouldConnectAndHarvestData"),
              std::vector<std::string>{"ID:1051, name:'Interface', EUID:'" + Braced(device.uuid) +
                                       "', usbConnected: 1"});
}

TEST_F(ShimDeviceEvents, WithoutAReaderOfItsOwnTheShimAsksTheInterfacesDriver)
{
    // The fake's driver has no device, so both parts come back empty.
    FakeShimInterface device(1051, &hardware);
    device.bleDriver = true;
    device.usbDriver = true;
    Drosk::ConnectAndHarvestDataQueryEventArgs query(&device);
    hardware.ConnectAndHarvestDataQuery.Raise(hardware, query);
    EXPECT_EQ(Bodies("ShouldConnectAndHarvestData"),
              std::vector<std::string>{"ID:1051, name:'Interface', EUID:'" + Braced(device.uuid) +
                                       "', usbConnected: 1"});
}

TEST_F(ShimDeviceEvents, AnOfferArrivingWhileADeviceNameIsReadIsNotBlocked)
{
    FakeShimInterface slow(1051, &hardware);
    slow.bleDriver = true;
    slow.usbDriver = true;
    FakeShimInterface next(1052, &hardware);
    bool nested = false;
    // The read waits for the device; meanwhile the thread handles the next
    // offer.
    shim->SetDeviceNameReader([&](Drosk::IInterface& interface, int part) {
        // The flag limits this to one inner offer, raised during the first part's read, when the
        // outer offer has no name yet.
        if (&interface == &slow && part == 0 && !nested) {
            nested = true;
            // This device has neither driver set, so its offer needs no read and can be completed
            // inside the outer one.
            Drosk::ConnectAndHarvestDataQueryEventArgs query(&next);
            hardware.ConnectAndHarvestDataQuery.Raise(hardware, query);
        }
        return QStringLiteral("Slow");
    });
    Drosk::ConnectAndHarvestDataQueryEventArgs query(&slow);
    hardware.ConnectAndHarvestDataQuery.Raise(hardware, query);
    // The inner offer is posted first because the outer one is still waiting for its name. A shim
    // that held a lock or a busy mark across the read would hang here or lose the 1052 entry. Both
    // parts read "Slow", hence the doubled name.
    EXPECT_EQ(Bodies("ShouldConnectAndHarvestData"),
              (std::vector<std::string>{
                  "ID:1052, name:'Interface', EUID:'" + Braced(next.uuid) + "', usbConnected: 0",
                  "ID:1051, name:'Slow Slow', EUID:'" + Braced(slow.uuid) + "', usbConnected: 1"}));
}

TEST_F(ShimDeviceEvents, HarvestProgressGivesTheFlagsDoneCancelledError)
{
    FakeShimInterface device(1051, &hardware);
    // The fields follow the event's constructor, with done and failed first, whereas the text puts
    // cancelled in the middle. In the first case done and failed are both true, which must give
    // done:1, cancelled:0, error:1.
    struct ProgressCase {
        int percent;
        bool done, failed, cancel;
        const char* flags;
    };
    for (const ProgressCase& c : {ProgressCase{42, true, true, false, "done:1, cancelled:0, error:1"},
                                  ProgressCase{7, false, false, true, "done:0, cancelled:1, error:0"}}) {
        ClearEvents();
        Drosk::HarvestDataProgressEventArgs progress(&device, c.percent, c.done, c.failed);
        // Cancelling is not a constructor argument but a field of the event, set before it is
        // raised.
        progress.cancel = c.cancel;
        hardware.HarvestDataProgress.Raise(hardware, progress);
        EXPECT_EQ(Bodies("HarvestDataProgressUpdate"),
                  std::vector<std::string>{"EUID:'" + Braced(device.uuid) + "', percent:" + std::to_string(c.percent) +
                                           ", " + c.flags});
    }
}

// ---- Hardware-wide notices ----

TEST_F(ShimDeviceEvents, TheResetNoticeStartsTheShimAndResetsTheMaximumFrequency)
{
    // A value other than the default, so that the 20000 below proves a reset.
    shim->GetSigGenOutput().maximumFrequency = 100.0;
    hardware.HardwareRestored.Raise(hardware);
    EXPECT_EQ(shim->GetSigGenOutput().maximumFrequency, 20000.0);
    EXPECT_TRUE(shim->IsStarted());
    EXPECT_TRUE(shim->GetChannelWaitList().isEmpty());
}

// Uses no fixture, as the path is built by a static function: type 22 with a subtype of 1 gives
// Icon22r.png.
TEST(ShimIconPaths, AnInterfaceImageBecomesAPagePath)
{
    EXPECT_EQ(QuarvoLibShim::GetInterfaceIconPath(22, 1), QStringLiteral("./images/Icon22r.png"));
    // Without a datasheet image there is no icon.
    EXPECT_EQ(QuarvoLibShim::GetInterfaceIconPath(22, 0), QString());
}

// ---- Cart accessories ----

TEST_F(ShimDeviceEvents, ACartsFanOrMotorIsRecordedOnceAndKeepsItsSettingWhenItGoes)
{
    DeviceStateStore& store = DeviceStateStore::Instance();
    // Other tests use the same store, so a fan or setting left there could make the checks below
    // pass or fail wrongly.
    store = DeviceStateStore();
    CartTestSupport::FakeCart cart;
    CartTestSupport::FakeCartOutput fan(7);
    cart.variant = 1;
    cart.outputs = {&fan};
    hardware.Raise(hardware.InterfaceAdded, cart);
    ASSERT_TRUE(store.Fans().contains(fan.uuid));
    // Announcing the cart records its fan but switches nothing on; active turns true with the
    // stored state.
    EXPECT_FALSE(store.Fans().value(fan.uuid).active);

    // A remembered setting survives the cart's leaving.
    store.StoreFanState(fan.uuid, 35.0, 2, &hardware);
    // The cart goes in three ways in turn, disconnected, removed and its output detached, and none
    // of them may erase or reset the fan's entry.
    hardware.Raise(hardware.InterfaceDisconnected, cart);
    Drosk::InterfaceRemovedEventArgs removed(&cart, false);
    hardware.InterfaceRemoved.Raise(hardware, removed);
    Drosk::OutputChangedEventArgs detached(&cart, false);
    // The sender here is the output itself, not the hardware as in the events above.
    hardware.OutputDetached.Raise(fan, detached);
    EXPECT_TRUE(store.Fans().value(fan.uuid).active);
    EXPECT_EQ(store.Fans().value(fan.uuid).thrust, 35.0);
    store = DeviceStateStore();
}

TEST_F(ShimDeviceEvents, AnAnnouncedLauncherOrVectorDisplayGetsItsRememberedSetting)
{
    DeviceStateStore& store = DeviceStateStore::Instance();
    store = DeviceStateStore();
    CartTestSupport::FakeCart cart;
    CartTestSupport::FakeAccessory launcher(2);
    // Each call raises one announcement for this cart, and the state number selects what the shim
    // may send it.
    const auto announce = [&](int state) {
        Drosk::AccessoryChangedEventArgs args(&cart, state);
        hardware.AccessoryModeAnnounced.Raise(hardware, args);
    };
    // Run before anything is loaded, to show that an announcement alone sends no default setting.
    announce(2);
    announce(3);
    EXPECT_EQ(cart.sent, QStringList()) << "nothing remembered";

    QDomDocument document;
    document.setContent(QStringLiteral(R"(<TrundleAccessoryState><LobberState LobberTriggerType="1"
        LobberTriggerDistance="0.4"/></TrundleAccessoryState>)"));
    // From here on a launcher setting is remembered, but the cart's accessory list is still empty,
    // so the next announcement must send nothing.
    store.LoadFromXml(document.documentElement(), nullptr);
    announce(2);
    EXPECT_EQ(cart.sent, QStringList()) << "the cart carries no launcher";
    cart.accessories = {&launcher};
    announce(2);
    announce(3);
    announce(4);
    // Three announcements lead to two messages, the trigger before the display. The 1 and 0.4 are
    // the attributes loaded above; the display's 2 and 5 do not appear in that XML.
    EXPECT_EQ(cart.sent, (QStringList{QStringLiteral("trigger 1 0.4"), QStringLiteral("display 2 5")}));
    store = DeviceStateStore();
}

}  // namespace
