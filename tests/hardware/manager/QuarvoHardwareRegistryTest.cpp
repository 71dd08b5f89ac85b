/*
 * Checks how the manager makes, registers, finds and gives up its interfaces. Most tests create
 * interfaces through the makers installed by the fixture, change the public fields of the
 * resulting test interface, call the manager, and compare its interface list and the event log
 * with what is expected. Removal has two stages that the tests keep apart: an interface leaves the
 * list at once, but is deleted in a later PollForConnections unless it was kept detached or
 * registered again. The digital hub follows its own path, with a separate maker and a single
 * instance.
 */
#include <gtest/gtest.h>

#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/wired/IDigitalHub.h"
#include "support/LogCapture.h"

#include <algorithm>

namespace {

using HardwareTestSupport::AsManaged;
using HardwareTestSupport::HardwareEventLog;
using HardwareTestSupport::ManagedInterface;
using HardwareTestSupport::ManagedInterfaceMaker;
using HardwareTestSupport::ManagerSensors;

// A digital hub that only records where its sensors are.
class RecordingHub final : public IDigitalHub {
public:
    int IndexOfSensor(const QuarvoSensor* sensor) const override
    {
        const auto found = std::find(places.begin(), places.end(), sensor);
        return found == places.end() ? -1 : static_cast<int>(found - places.begin());
    }
    bool DetachSensor(QuarvoSensor* sensor) override
    {
        // The slot is emptied, not erased, so the other sensors keep their indexes: after
        // detaching a from {a, b}, b is still at 1. The answer is true even if the sensor was not
        // there.
        std::replace(places.begin(), places.end(), sensor, (QuarvoSensor*)nullptr);
        return true;
    }
    bool AddDigitalSensor(QuarvoSensor* sensor, int) override
    {
        places.push_back(sensor);
        return true;
    }
    void ApplyPortValues() override {}
    bool HoldsAnySensor() const override
    {
        // Emptied slots stay in the list, so its size says nothing about whether a sensor is held.
        return std::any_of(places.begin(), places.end(), [](const QuarvoSensor* sensor) { return sensor != nullptr; });
    }
    void AssignSensorToPort(QuarvoSensor* sensor, int index) override
    {
        // Grows the list when needed and never shrinks it: index 3 on an empty list gives four
        // slots, the first three null. The index must not be negative.
        places.resize(std::max(places.size(), static_cast<size_t>(index) + 1));
        places[static_cast<size_t>(index)] = sensor;
    }
    bool SetTimeOffsetOfMeasurement(const QuarvoMeasurement*, double) override { return false; }
    QuarvoSensor* GetSensorOnInput(const QuarvoSensor*, int) const override { return nullptr; }
    void TakeSensor(QuarvoSensor* sensor) override { places.push_back(sensor); }
    QuarvoSensor* FindSensorOnChannel(int) const override { return nullptr; }
    int GetInputOnChannel(int) const override { return -1; }
    void ReadGateSpacing(QuarvoSensor*, double*) override {}
    bool PrepareSampling() override { return prepareAnswer; }

    std::vector<QuarvoSensor*> places;
    // Set to false to make the hub refuse preparation, which shows whether StartSampling asked it.
    bool prepareAnswer = true;
};

class QuarvoHardwareRegistry : public ::testing::Test {
protected:
    // Receives the address of a member that is constructed after it, so the maker's constructor
    // may keep the pointer but not call through it. Declared first, it also outlives the manager
    // on destruction.
    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    HardwareEventLog log{hardware};
};

TEST_F(QuarvoHardwareRegistry, TheHardwareTypeFilterKeepsTheOlderSerialInterfacesApart)
{
    struct Case {
        int current;
        int type;
        bool accepted;
    };
    // With no current type (0) each type tried is accepted. Types 9 and 10 accept themselves but
    // not each other, and 5 refuses both while accepting 13. The last two rows show that 1030
    // refuses 9 and that 13 takes 22.
    const Case cases[] = {{0, 9, true},   {0, 10, true},  {0, 13, true}, {0, 5, true},  {9, 10, false},
                          {9, 3, false},  {9, 13, false}, {9, 9, true},  {10, 9, false}, {10, 10, true},
                          {5, 10, false}, {5, 9, false},  {5, 13, true}, {1030, 9, false}, {13, 22, true}};
    for (const Case& test : cases) {
        // A fresh capture for each case, so that a rejection logged by an earlier row cannot
        // satisfy the check of this one.
        TestSupport::LogCapture capture;
        hardware.SetCurrentHardwareType(test.current);
        QuarvoInterface* made = hardware.CreateInterfaceOfType(test.type, 0, false);
        EXPECT_EQ(made != nullptr, test.accepted) << test.current << " " << test.type;
        EXPECT_EQ(capture.Contains(QStringLiteral("Reject interface - current hardware type: %1").arg(test.current)),
                  !test.accepted);
        EXPECT_EQ(hardware.GetCurrentHardwareType(), test.current);
        // An interface made this way is not registered, so the test owns it; after a rejection
        // this deletes null, which does nothing.
        delete made;
    }
    TestSupport::LogCapture capture;
    hardware.SetCurrentHardwareType(9);
    EXPECT_EQ(hardware.CreateInterfaceOfType(10, 0, false), nullptr);
    // The order shows that the filter works on a finished interface: it is made first, then
    // refused and deleted.
    EXPECT_EQ(capture.Messages(), QStringList({QStringLiteral("Reject interface - current hardware type: 9"),
                                               QStringLiteral("interface being deleted: 1")}));
}

TEST_F(QuarvoHardwareRegistry, CreateInterfaceBypassesTheFilterRegistersAndDecidesTheFamily)
{
    // Type 9 would make CreateInterfaceOfType refuse a 10, as in the table above; CreateInterface
    // lets it through and moves the current type to 10.
    hardware.SetCurrentHardwareType(9);
    Drosk::IInterface* created = hardware.CreateInterface(10, 0);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(hardware.GetInterfaces(), QVector<Drosk::IInterface*>{created});
    EXPECT_EQ(hardware.GetCurrentHardwareType(), 10);
    EXPECT_EQ(log.Count("InterfaceAdded"), 1);
    // A later interface of type 11 does not displace the 10 already decided.
    hardware.CreateInterface(11, 0);
    EXPECT_EQ(hardware.GetCurrentHardwareType(), 10);
    QuarvoHardware::ClearInterfaceMakers();
    // Without a maker for the type the answer is null.
    EXPECT_EQ(hardware.CreateInterface(5, 0), nullptr);
}

TEST_F(QuarvoHardwareRegistry, PlaceholderNamesCountToNineHundredNinetyNineAndStartAgain)
{
    // The number is padded to three digits, so 12 gives xxx-012. 999 is the last one, and the
    // following index is 1, not 1000.
    const std::pair<int, const char*> cases[] = {{1, "xxx-001"}, {12, "xxx-012"}, {999, "xxx-999"}};
    for (const auto& [index, name] : cases) {
        hardware.SetVirtualWirelessSensorIndex(index);
        auto* made = AsManaged(hardware.CreateAndRegisterInterface(1030, 2, true, true));
        EXPECT_EQ(made->deviceName, QString::fromLatin1(name));
        EXPECT_EQ(made->GetSubType(), 2);
    }
    EXPECT_EQ(hardware.GetVirtualWirelessSensorIndex(), 1);
    // A type 5 interface gets no placeholder name and must not use up a number.
    auto* wired = AsManaged(hardware.CreateAndRegisterInterface(5, 0, true, true));
    EXPECT_TRUE(wired->deviceName.isEmpty());
    EXPECT_EQ(hardware.GetVirtualWirelessSensorIndex(), 1);
}

TEST_F(QuarvoHardwareRegistry, AddInterfaceRegistersItsSensorsAndKeepsTheRefusedOnesUnconnected)
{
    ManagerSensors sensors(hardware);
    QuarvoSensor* taken = sensors.Make(10);
    QuarvoSensor* refused = sensors.Make(11);
    hardware.AddUnconnectedSensor(taken);
    hardware.AddUnconnectedSensor(refused);
    auto* interface = new ManagedInterface(5, 0, 2, &hardware);
    // The channel list decides each sensor's fate: taken has a channel to go to, while refused has
    // none and therefore stays on the unconnected list.
    Drosk::SensorChannelMap map;
    map.insert(taken, {interface->Channel(0)});
    map.insert(refused, {});
    // Drops the events of the setup calls, so the counts below belong to AddInterface alone.
    log.Clear();
    EXPECT_EQ(hardware.AddInterface(interface, map), interface);
    EXPECT_EQ(hardware.GetInterfaces(), QVector<Drosk::IInterface*>{interface});
    EXPECT_EQ(interface->Channel(0)->GetSensor(), taken);
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{refused});
    EXPECT_EQ(log.Count("InterfaceAdded"), 1);
    // One event for two sensors: the one left without a channel is not announced as reattached.
    EXPECT_EQ(log.Count("SensorReattached"), 1);
}

TEST_F(QuarvoHardwareRegistry, LostInterfacesAreDroppedUnlessTheyAskToStay)
{
    auto* kept = AsManaged(hardware.CreateInterface(5, 0));
    auto* lost = AsManaged(hardware.CreateInterface(5, 0));
    auto* live = AsManaged(hardware.CreateInterface(5, 0));
    kept->connected = false;
    // Disconnected like lost, so this flag is the only difference between the two.
    kept->keepWhenDisconnected = true;
    lost->connected = false;
    log.Clear();
    hardware.RemoveUnusedInterfaces();
    EXPECT_EQ(hardware.GetInterfaces(), (QVector<Drosk::IInterface*>{kept, live}));
    EXPECT_EQ(log.Count("InterfaceRemoved 1"), 1);
}

TEST_F(QuarvoHardwareRegistry, RemoveInterfaceResetsAndKeepsOnlyRegisteredInterfaces)
{
    auto* interface = AsManaged(hardware.CreateInterface(5, 0));
    // Lives on the stack and was never registered; the manager must neither reset it nor take it
    // over for deletion.
    ManagedInterface stranger(5, 0);
    log.Clear();
    hardware.RemoveInterface(&stranger, true, true);
    EXPECT_TRUE(log.Events().isEmpty());
    EXPECT_TRUE(stranger.connectTargets.isEmpty());

    hardware.RemoveInterface(interface, true, true);
    EXPECT_TRUE(hardware.GetInterfaces().isEmpty());
    // The reset shows up as a single recorded connect call, which the stranger did not get.
    EXPECT_EQ(interface->connectTargets, QStringList{QString()});
    EXPECT_EQ(log.Count("InterfaceRemoved 1"), 1);
    // Kept detached: registering it again takes it out of that list.
    EXPECT_EQ(hardware.AddInterface(interface, {}), interface);
}

// One owner for what is removed: kept detached, the interface waits in the
// detached list; otherwise the manager deletes it once the walk of the list
// under way (the remover may be polling inside it) has ended.
TEST_F(QuarvoHardwareRegistry, ARemovedInterfaceIsDeletedByTheManagerUnlessKeptDetached)
{
    struct Case {
        const char* what;
        bool reset;
        bool keepDetached;
        bool deletedAfterAPoll;
    };
    // Keeping needs both flags. The last row asks to keep without a reset and is deleted all the
    // same, just like a plain drop.
    const Case cases[] = {
        {"dropped", false, false, true},
        {"reset, not kept", true, false, true},
        {"reset and kept detached", true, true, false},
        {"kept without reset", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool deleted = false;
        auto* interface = new ManagedInterface(5, 0, 2, &hardware);
        // The interface reports its own destruction through this pointer to a local flag. Each
        // pass ends with the interface deleted, so the pointer does not outlive the flag.
        interface->deleted = &deleted;
        hardware.AddInterface(interface, {});
        hardware.RemoveInterface(interface, c.reset, c.keepDetached);
        EXPECT_FALSE(deleted) << "never while the remover may still run";
        hardware.PollForConnections();
        EXPECT_EQ(deleted, c.deletedAfterAPoll);
        // The interface is gone in these cases, so the steps below may not touch it.
        if (deleted)
            continue;
        EXPECT_EQ(hardware.AddInterface(interface, {}), interface) << "back from the detached list";
        // Registered again before the poll, an interface is not deleted.
        hardware.RemoveInterface(interface, false, false);
        hardware.AddInterface(interface, {});
        hardware.PollForConnections();
        EXPECT_FALSE(deleted);
        // The earlier rescue does not last: a new removal followed by a poll deletes it after all.
        hardware.RemoveInterface(interface, false, false);
        hardware.PollForConnections();
        EXPECT_TRUE(deleted);
    }
}

TEST_F(QuarvoHardwareRegistry, TheDigitalHubIsMadeOnceAndRegisteredOnce)
{
    // No maker for the hub is registered yet, so even a request to create it gives null.
    EXPECT_EQ(hardware.GetDigitalHub(true), nullptr);
    QuarvoHardware::RegisterInterfaceMaker(1, 1, [](int, int) { return new RecordingHub; });
    // With false the hub is made but left out of the interface list. The later calls return this
    // same object, and the list then holds it once.
    IDigitalHub* hub = hardware.GetDigitalHub(false);
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hardware.GetInterfaces().isEmpty());
    EXPECT_EQ(hardware.CreateInterface(1, 0), hub);
    EXPECT_EQ(hardware.GetDigitalHub(true), hub);
    EXPECT_EQ(hardware.GetInterfaces(), QVector<Drosk::IInterface*>{hub});
    // Prepared before every other interface.
    static_cast<RecordingHub*>(hub)->prepareAnswer = false;
    // A refusing hub is enough to fail the start with 5, the answer also given when an ordinary
    // interface cannot prepare.
    EXPECT_EQ(hardware.StartSampling(false), 5);
    hardware.DeleteDigitalHub();
    EXPECT_FALSE(hardware.HasDigitalHub());
    EXPECT_TRUE(hardware.GetInterfaces().isEmpty());
}

TEST_F(QuarvoHardwareRegistry, CartModesAreAppliedOnlyToCartsAndAlwaysAnswerFalse)
{
    auto* cart = AsManaged(hardware.CreateInterface(1029, 1));
    auto* other = AsManaged(hardware.CreateInterface(5, 0));
    cart->mode = 3;
    EXPECT_FALSE(hardware.ApplyInterfaceMode(3, cart, 0));
    EXPECT_FALSE(hardware.ApplyInterfaceMode(5, cart, 0));
    EXPECT_FALSE(hardware.ApplyInterfaceMode(4, cart, 0));
    EXPECT_FALSE(hardware.ApplyInterfaceMode(2, other, 0));
    // Three calls on the cart leave two recorded modes, so not every request reaches the
    // interface. Since the answer is false even when a mode was passed on, a caller cannot read it
    // as success or failure.
    EXPECT_EQ(cart->modeCalls, (std::vector<int>{-1, 5}));
    EXPECT_TRUE(other->modeCalls.empty());
}

TEST_F(QuarvoHardwareRegistry, BusyAndTypeQueriesAskEveryInterface)
{
    auto* interface = AsManaged(hardware.CreateInterface(5, 0));
    // Asked before and after the change, so that a constant answer would fail one of the two
    // halves.
    EXPECT_FALSE(hardware.AnyInterfaceBusy());
    EXPECT_FALSE(hardware.HasInterfaceType24());
    interface->busy = true;
    hardware.CreateInterface(24, 0);
    EXPECT_TRUE(hardware.AnyInterfaceBusy());
    EXPECT_TRUE(hardware.HasInterfaceType24());
    interface->connectionId = QStringLiteral("usb:1-2");
    EXPECT_EQ(hardware.FindInterfaceByConnectionId(QStringLiteral("usb:1-2")), interface);
    EXPECT_EQ(hardware.FindInterfaceByUuid(interface->uuid), interface);
    // A fresh UUID matches nothing, and the search answers null.
    EXPECT_EQ(hardware.FindInterfaceByUuid(QUuid::createUuid()), nullptr);
}

}  // namespace
