// The manager's digital timing service as the manager keeps it: saved and
// loaded with the hardware settings, thrown away by a restore, reset when
// sampling starts, and never left holding channels of a deleted interface.
#include <gtest/gtest.h>

#include "core/support/XmlDocumentLoader.h"
#include "hardware/api/ICustomTimer.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/detection/DetectionFakes.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/SavedHardwareSettings.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MacroRig.h"
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

#include <QtXml/QDomDocument>

namespace {

using HardwareTestSupport::ManagedInterface;

constexpr int kDigitalPortsType = 5;

// Works on a manager whose interfaces come from the maker registered in SetUp. A test puts
// channels of such an interface into custom timers of the service, then saves, loads or samples
// and looks at what the timers still hold.
class QuarvoHardwareDigitalService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file has to be written before Load reads it. If nothing is loaded, the fatal
        // assertion in SetUp also keeps the test body from running.
        folder.Write(QStringLiteral("Sensors/datasheets.xml"),
                     "<Datasheets><Sensors><Sensor ID=\"21000\"/></Sensors></Datasheets>");
        ASSERT_GT(database.Load(), 0);
        hardware.SetDatasheetDatabase(&database);
        // Interfaces whose two channels (indexes 1 and 2) are digital.
        QuarvoHardware::RegisterInterfaceMaker(kDigitalPortsType, kDigitalPortsType, [this](int type, int subtype) {
            auto* made = new ManagedInterface(type, subtype, 2, &hardware);
            for (QuarvoInterfaceChannel* channel : made->GetChannelList())
                channel->SetKind(QuarvoInterfaceChannel::JxDigitalKind);
            return made;
        });
    }
    // The registered maker is static and captures this fixture, so it must not stay behind for the
    // next test.
    void TearDown() override { QuarvoHardware::ClearInterfaceMakers(); }

    QuarvoDigitalInterface& Service() { return *static_cast<QuarvoDigitalInterface*>(hardware.GetDigitalInterface()); }
    // The channel is a position in the list, not a channel index: position 1 is the channel with
    // index 2. The interface is looked up on each call, so after a load the answer comes from the
    // newly loaded one.
    QuarvoInterfaceChannel* DigitalChannel(int interfaceIndex, int channel) const
    {
        return dynamic_cast<QuarvoInterface*>(hardware.GetInterfaces()[interfaceIndex])->GetChannelList()[channel];
    }
    std::vector<Drosk::ICustomTimer*> Timers()
    {
        std::vector<Drosk::ICustomTimer*> timers;
        Service().GetCustomTimers(timers);
        return timers;
    }
    QDomElement Save() { return HardwareTestSupport::SaveHardwareSettings(hardware, written); }
    // Goes through XML text into a second document, so the load sees only what was really written
    // and shares no nodes with the saved tree. A failed assertion here leaves just this helper,
    // not the calling test.
    void LoadCopyOf(const QDomElement& saved)
    {
        ASSERT_TRUE(XmlDocumentLoader::Load(loaded, saved.ownerDocument().toString(), QStringLiteral("saved")));
        hardware.LoadSettings(loaded.documentElement());
    }

    // The manager is declared after the folder and the database, so it is destroyed before the
    // database it was given a pointer to.
    TestSupport::TemporaryResourceFolder folder{QStringLiteral("resources")};
    ZDatasheetDatabase database;
    QuarvoHardware hardware;
    QDomDocument written;
    QDomDocument loaded;
};

TEST_F(QuarvoHardwareDigitalService, CustomTimersAreSavedAfterTheInterfacesAndComeBackOnTheirChannels)
{
    hardware.CreateInterface(kDigitalPortsType, 0);
    // Has to be checked before the first call of Service(). The single interface is then the last
    // element written.
    EXPECT_TRUE(Save().firstChildElement(QStringLiteral("Interface")).nextSiblingElement().isNull())
        << "no service yet, no element for it";
    Drosk::ICustomTimer* timer = Service().CreateCustomTimer(QStringLiteral("Gate time"));
    ASSERT_NE(timer, nullptr);
    // Position 1 and kind 2 are both different from the first channel and from the 0 that kind
    // starts with below, so a value that was not loaded shows up.
    timer->AddTest(DigitalChannel(0, 1), 2);

    const QDomElement saved = Save();
    const QDomElement last = saved.lastChildElement(QStringLiteral("Interface"));
    // With the type-15 element last, a reader that goes through the elements in order has already
    // made the interface when it comes to the timer's reference to its channel.
    EXPECT_EQ(last.attribute(QStringLiteral("Type")), QStringLiteral("15"));
    EXPECT_EQ(last.previousSiblingElement(QStringLiteral("Interface")).attribute(QStringLiteral("Type")),
              QStringLiteral("5"));

    LoadCopyOf(saved);
    // One interface existed before the load as well, so a count of 1 also shows that the load
    // replaces interfaces and does not add to them.
    ASSERT_EQ(hardware.GetInterfaces().size(), 1) << "the type-15 element is no interface";
    const std::vector<Drosk::ICustomTimer*> timers = Timers();
    // Likewise a single timer: the loaded one has taken the place of the one created above.
    ASSERT_EQ(timers.size(), 1u);
    Drosk::IInterfaceChannel* source = nullptr;
    int kind = 0;
    ASSERT_TRUE(timers[0]->GetTest(0, &source, &kind));
    // DigitalChannel is evaluated after the load, so this compares with the new interface's
    // channel; a pointer kept from before the load would not match.
    EXPECT_EQ(source, DigitalChannel(0, 1)) << "the channel of the interface loaded with it";
    EXPECT_EQ(kind, 2);
}

TEST_F(QuarvoHardwareDigitalService, ATimerLosesTheChannelsOfAnInterfaceALoadDeletes)
{
    hardware.CreateInterface(kDigitalPortsType, 0);
    Drosk::ICustomTimer* timer = Service().CreateCustomTimer(QStringLiteral("A"));
    timer->AddTest(DigitalChannel(0, 0), 1);
    QDomDocument empty;
    ASSERT_TRUE(XmlDocumentLoader::Load(empty, QStringLiteral("<Hardware/>"), QStringLiteral("empty")));
    hardware.LoadSettings(empty.documentElement());
    ASSERT_TRUE(hardware.GetInterfaces().isEmpty());

    Drosk::IInterfaceChannel* source = nullptr;
    int kind = 0;
    // The entry itself stays in the timer, which is why GetTest still succeeds; only its channel
    // has become null.
    ASSERT_TRUE(timer->GetTest(0, &source, &kind));
    EXPECT_EQ(source, nullptr);
    // Runs the service's channel update while a timer has an entry without a channel, a state it
    // must cope with.
    Service().UpdateDigitalChannels();
    const QDomElement custom = Save().lastChildElement(QStringLiteral("Interface"));
    EXPECT_EQ(custom.attribute(QStringLiteral("Type")), QStringLiteral("15"));
    // The service is still saved with its timer, but an entry without a channel writes no Event
    // element.
    EXPECT_EQ(custom.elementsByTagName(QStringLiteral("Event")).size(), 0);
}

TEST_F(QuarvoHardwareDigitalService, ARestoreThrowsTheCustomTimersAway)
{
    Service().CreateCustomTimer(QStringLiteral("A"));
    hardware.RestoreHardware();
    // No Interface element of any type may be left, so this covers the service's type-15 element
    // too. An empty load, in the test above, keeps the timer.
    EXPECT_TRUE(Save().firstChildElement(QStringLiteral("Interface")).isNull());
    EXPECT_TRUE(Timers().empty());
}

TEST_F(QuarvoHardwareDigitalService, ACustomTimerIsReadyWhileTheDeviceOfItsChannelIsThere)
{
    HardwareTestSupport::FakeUsbDevice cable(0x0945, 0x0003, QStringLiteral("USB:1"));
    hardware.OnUsbDeviceArrived(&cable);
    ASSERT_EQ(hardware.GetInterfaces().size(), 1);
    // The cast holds because the maker from SetUp built the interface for this device.
    auto* interface = static_cast<ManagedInterface*>(dynamic_cast<QuarvoInterface*>(hardware.GetInterfaces()[0]));
    // Lets the interface, and with it the timer's channel, outlast the removal of the cable.
    // Otherwise the timer would lose its channel and the return of the device could not make it
    // ready again.
    interface->keepWhenDisconnected = true;
    Drosk::ICustomTimer* timer = Service().CreateCustomTimer(QStringLiteral("A"));
    timer->AddTest(DigitalChannel(0, 0), 1);
    // The same measurement is watched through removal and return, so its availability has to
    // follow the device without the timer being made again.
    const QuarvoMeasurement& measurement = *Service().GetCustomTimerSensor()->GetMeasurementAt(0);
    ASSERT_TRUE(measurement.IsAvailable());

    // Without its cable the interface reports itself disconnected.
    interface->connected = false;
    hardware.OnUsbDeviceRemoved(&cable);
    EXPECT_FALSE(measurement.IsAvailable());
    // Set before the arrival is reported, so the interface already answers as connected while the
    // manager handles the device.
    interface->connected = true;
    hardware.OnUsbDeviceArrived(&cable);
    EXPECT_EQ(interface->attachedUsb, &cable) << "the kept interface is reused";
    EXPECT_TRUE(measurement.IsAvailable());
}

TEST_F(QuarvoHardwareDigitalService, StartingSamplingStartsTheCustomTimersAfresh)
{
    hardware.CreateInterface(kDigitalPortsType, 0);
    QuarvoInterfaceChannel* gate = DigitalChannel(0, 0);
    Drosk::ICustomTimer* timer = Service().CreateCustomTimer(QStringLiteral("A"));
    // One sequence of this timer is kind 1 and then kind 2 on the same gate, and its value is the
    // time between the two.
    timer->AddTest(gate, 1);
    timer->AddTest(gate, 2);
    QuarvoMeasurement& measurement = *Service().GetCustomTimerSensor()->GetMeasurementAt(0);
    TestSupport::DeliveryRecorder samples(measurement);
    // Half a sequence before the start.
    Service().DispatchTransition({0.5, 0, gate, 1});

    ASSERT_EQ(hardware.StartSampling(false), 0);
    EXPECT_TRUE(measurement.GetMacro()->GetDeliveryBuffer().IsDirect());
    // Had the kind 1 at 0.5 survived the start, this kind 2 would complete the sequence and
    // deliver 1.0 - 0.5 = 0.5. After the reset it has no beginning and gives nothing; the next
    // pair gives 2.25 - 2.0 = 0.25, the only value expected.
    Service().DispatchTransition({1.0, 0, gate, 2});
    Service().DispatchTransition({2.0, 0, gate, 1});
    Service().DispatchTransition({2.25, 0, gate, 2});
    EXPECT_EQ(samples.Values(), std::vector<double>{0.25});
    hardware.StopSampling(false, false);
}

// The manager with the real digital adapter as its hub, a timer on it and a
// photogate on the timer's first input.
class QuarvoHardwareDigitalHub : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sensor 2200 is the photogate. It has a spacing measurement and a plain one, so a test
        // can tell a rule for the spacing from one for the whole sensor.
        folder.Write(QStringLiteral("Sensors/datasheets.xml"),
                     "<Datasheets><Sensors><Sensor ID=\"21000\"/><Sensor ID=\"266\"/><Sensor ID=\"2055\"/>"
                     "<Sensor ID=\"1129\"/><Sensor ID=\"2200\"><Measurement ID=\"1\" IsPhotogateSpacing=\"1\"/>"
                     "<Measurement ID=\"2\"/></Sensor></Sensors></Datasheets>");
        ASSERT_GT(database.Load(), 0);
        hardware.SetDatasheetDatabase(&database);
        QuarvoHardware::RegisterInterfaceMaker(1, 1, [this](int, int) {
            return new QuadrinDigitalInterface(InterfaceEnvironment{&hardware, &database});
        });
    }
    void TearDown() override
    {
        // The hub belongs to the manager but the gate and the timer belong to the fixture, which
        // destroys them first. The hub therefore has to let go of both here. A null hub means the
        // test never asked for one.
        if (hub != nullptr) {
            for (QuarvoInterfaceChannel* channel : hub->GetChannelList())
                channel->SetSensor(nullptr);
            // Also runs for a timer the hub no longer has a record of, as after the reset test.
            if (timer)
                hub->DetachSensor(timer.get());
        }
        QuarvoHardware::ClearInterfaceMakers();
    }

    // Passing true makes the hub if there is none yet. The result is also kept in the member,
    // which is how TearDown knows there is something to take apart.
    QuadrinDigitalInterface& Hub() { return *(hub = dynamic_cast<QuadrinDigitalInterface*>(hardware.GetDigitalHub(true))); }
    // Replacing the timer deletes the one before it, so a test that places several must detach
    // each from the hub first.
    void PlaceTimer(int id)
    {
        timer.reset(hardware.CreateSensorById(id));
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(Hub().AddDigitalSensor(timer.get(), 0));
    }
    // Needs a placed timer, as the channel is looked up by the timer and its zero-based input. The
    // link is set on both sides, channel to gate and gate to channel, because neither call here is
    // relied on to do the other's part.
    void PlaceGateOnInput(int input)
    {
        gate.reset(hardware.CreateSensorById(2200));
        ASSERT_NE(gate, nullptr);
        QuarvoInterfaceChannel* channel = Hub().GetChannelOfSensorInput(timer.get(), input);
        ASSERT_NE(channel, nullptr);
        channel->SetSensor(gate.get());
        gate->SetChannels({channel});
    }

    TestSupport::TemporaryResourceFolder folder{QStringLiteral("resources")};
    ZDatasheetDatabase database;
    QuarvoHardware hardware;
    QuadrinDigitalInterface* hub = nullptr;
    // Declared after the manager, so both sensors are destroyed while it still exists.
    std::unique_ptr<QuarvoSensor> gate;
    std::unique_ptr<QuarvoSensor> timer;
};

TEST_F(QuarvoHardwareDigitalHub, APhotogateSpacingFromATimersPortIsNotTypedIn)
{
    struct Case {
        int timerId;
        bool spacingEditable;
    };
    // Timers 266 and 2055 make the spacing fixed, while 1129 leaves it to the user. Measurement 2
    // stays editable with all three, so the rule touches the spacing alone.
    for (const Case c : {Case{266, false}, Case{2055, false}, Case{1129, true}}) {
        PlaceTimer(c.timerId);
        PlaceGateOnInput(0);
        EXPECT_EQ(gate->FindMeasurementById(1)->IsValueEditable(), c.spacingEditable) << c.timerId;
        EXPECT_TRUE(gate->FindMeasurementById(2)->IsValueEditable()) << c.timerId;
        // The gate leaves the channel and the timer leaves the hub before the next pass, which
        // deletes both objects when it places new ones.
        Hub().GetChannelOfSensorInput(timer.get(), 0)->SetSensor(nullptr);
        Hub().DetachSensor(timer.get());
    }
    // A gate on no channel of a timer: the spacing is the user's.
    gate->SetChannels({});
    EXPECT_TRUE(gate->FindMeasurementById(1)->IsValueEditable());
}

// The hub's consent counts in both of the timer's answers: whether it may be
// used by another and whether it may be deleted.
TEST_F(QuarvoHardwareDigitalHub, ATimerWithASensorOnItsInputsIsNotForDeletion)
{
    PlaceTimer(1129);
    EXPECT_TRUE(timer->IsAvailableForUse());
    EXPECT_TRUE(timer->CanBeDeleted());
    // Uses the second input, so a check that looked at the first one only would not pass.
    PlaceGateOnInput(1);
    EXPECT_FALSE(timer->IsAvailableForUse());
    EXPECT_FALSE(timer->CanBeDeleted());
    EXPECT_FALSE(Hub().AreInputsFree(timer.get()));
    Hub().GetChannelOfSensorInput(timer.get(), 1)->SetSensor(nullptr);
    // Here the answers part: AreInputsFree counts sensors only, while the timer's own two answers
    // also take a probe into account.
    Hub().GetChannelOfSensorInput(timer.get(), 0)->RestoreProbe(22016, QString());
    EXPECT_TRUE(Hub().AreInputsFree(timer.get())) << "a probe takes no input";
    EXPECT_FALSE(timer->IsAvailableForUse()) << "but the adapter keeps a timer with a probe";
    EXPECT_FALSE(timer->CanBeDeleted()) << "and does not let it be deleted";
    // Id 0 takes the probe off the input again.
    Hub().GetChannelOfSensorInput(timer.get(), 0)->RestoreProbe(0, QString());
    EXPECT_TRUE(timer->CanBeDeleted()) << "with its inputs empty again";
}

// A reset of the adapter takes its timers' records away; a sensor on their
// channels that may not be deleted goes to the unconnected list with its
// data instead.
TEST_F(QuarvoHardwareDigitalHub, AResetParksASensorThatMayNotBeDeletedInTheUnconnectedList)
{
    PlaceTimer(1129);
    PlaceGateOnInput(0);
    // The lock is what forbids deletion and so sends the gate to the unconnected list when its
    // channel goes.
    gate->SetLocked(true);
    const int measurements = gate->GetMeasurementCount();
    Hub().ResetInterface();
    // Only the hub's record of the timer is gone; the timer object still belongs to the fixture.
    EXPECT_TRUE(Hub().GetRecords().empty());
    EXPECT_TRUE(Hub().GetChannelList().empty());
    const QVector<Drosk::ISensor*> unconnected = hardware.GetUnconnectedSensors();
    ASSERT_TRUE(unconnected.contains(gate.get()));
    EXPECT_EQ(gate->GetMeasurementCount(), measurements) << "its data stay";
    EXPECT_EQ(gate->GetQuarvoInterface(), nullptr);
    // Without the release the fixture would delete a sensor that the manager still lists.
    gate.release();  // the manager holds it now
}

// An interface taken out of service with a digital timer on its port: the
// timer whose hub inputs are in use waits unconnected; one whose inputs are
// all empty stays the hub's; one the hub never had is not lost either.
TEST_F(QuarvoHardwareDigitalHub, DetachingAnInterfaceMovesItsTimerByWhatItsHubInputsHold)
{
    struct Case {
        const char* what;
        bool onHub;
        bool gateOnInput;
        bool unconnected;
    };
    const Case cases[] = {
        {"gate on an input", true, true, true},
        {"inputs empty", true, false, false},
        {"not on the hub", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onHub)
            PlaceTimer(1129);
        else
            timer.reset(hardware.CreateSensorById(1129));
        if (c.gateOnInput)
            PlaceGateOnInput(0);
        auto* port = new ManagedInterface(5, 0, 2, &hardware);
        // The manager keeps the port, so each case adds a new one and the ports of earlier cases
        // stay in its list.
        hardware.AddInterface(port, {});
        port->Place(*timer, 0);
        // The map tells the manager which channels of the port each sensor sat on. The timer is on
        // the port and, in the first two cases, on the hub at the same time.
        Drosk::SensorChannelMap map;
        map.insert(timer.get(), {port->Channel(0)});

        hardware.DetachInterfaceSensors(port, map, true);

        EXPECT_EQ(port->Channel(0)->GetSensor(), nullptr);
        EXPECT_EQ(hardware.GetUnconnectedSensors().contains(timer.get()), c.unconnected);
        // The test's again for the next case.
        hardware.RemoveUnconnectedSensor(timer.get());
        if (c.gateOnInput)
            Hub().GetChannelOfSensorInput(timer.get(), 0)->SetSensor(nullptr);
        if (c.onHub)
            Hub().DetachSensor(timer.get());
    }
}

TEST_F(QuarvoHardwareDigitalHub, ARestoredTimerAsksToBeConfiguredOrIsRemovedUnderTheFlag)
{
    HardwareTestSupport::HardwareEventLog log(hardware);
    QDomDocument document;
    ASSERT_TRUE(XmlDocumentLoader::Load(
        document, QStringLiteral("<Hardware Version=\"1\"><UnconnectedSensor><Sensor ID=\"1129\"/></UnconnectedSensor></Hardware>"),
        QStringLiteral("saved settings")));
    hardware.LoadSettings(document.documentElement());
    EXPECT_EQ(log.Count(QStringLiteral("SensorConfigurationRequested")), 1);
    // A listener is asked to configure the timer only after it has been told that the settings are
    // loaded.
    EXPECT_LT(log.Events().indexOf(QStringLiteral("SettingsLoaded")),
              log.Events().indexOf(QStringLiteral("SensorConfigurationRequested")));
    ASSERT_EQ(hardware.GetUnconnectedSensors().size(), 1);

    // Limits the count below to the second load.
    log.Clear();
    hardware.SetRemoveRestoredSensors(true);
    hardware.LoadSettings(document.documentElement());
    EXPECT_EQ(log.Count(QStringLiteral("SensorConfigurationRequested")), 0);
    // The same document is loaded twice and the first timer stays listed, so a second timer that
    // was kept would make this 2.
    EXPECT_EQ(hardware.GetUnconnectedSensors().size(), 1) << "the second timer went again; the first stays listed";
}

TEST_F(QuarvoHardwareDigitalHub, TheFreeDigitalChannelIsTheHubsFirstWithoutASensor)
{
    // Has to come before PlaceTimer, whose call of Hub() makes the hub.
    EXPECT_EQ(hardware.FindFreeDigitalChannel(), nullptr) << "no hub";
    PlaceTimer(1129);
    EXPECT_EQ(hardware.FindFreeDigitalChannel(), Hub().GetChannelList()[0]);
    PlaceGateOnInput(0);
    // The gate takes position 0 of the hub's list, so the answer moves on to position 1.
    EXPECT_EQ(hardware.FindFreeDigitalChannel(), Hub().GetChannelList()[1]);
}

TEST_F(QuarvoHardwareDigitalHub, TheCustomTimerSensorIsAmongTheManagersSensors)
{
    Drosk::ICustomTimer* timer = hardware.GetDigitalInterface()->CreateCustomTimer(QStringLiteral("A"));
    ASSERT_NE(timer, nullptr);
    QuarvoSensor* customTimers =
        static_cast<QuarvoDigitalInterface*>(hardware.GetDigitalInterface())->GetCustomTimerSensor();
    EXPECT_TRUE(hardware.GetSensors().contains(customTimers));
    const QuarvoMeasurement* measurement = customTimers->GetMeasurementAt(0);
    // The search by UUID has to reach the service's sensor as well, or a reference kept as a UUID
    // could not find a custom timer's measurement.
    EXPECT_EQ(hardware.FindMeasurementByUuid(measurement->GetUuid()), measurement);
}

}  // namespace
