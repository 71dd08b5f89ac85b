/*
 * Checks where the manager keeps its sensors and how they move between three places: the
 * unconnected list, a channel of an interface, and the detached list of sensors kept for a return.
 * The tests put sensors in one of these places, call the add, take, detach, remove or reattach
 * methods, and compare the lists and the order of the logged events. The keep argument of removal
 * and detachment decides whether a sensor can return or is given up. A second fixture adds
 * datasheets so that sensors can be made by id or from saved XML, and a random walk at the end
 * compares the manager with a simple model.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/support/XmlDocumentLoader.h"
#include "data/values/ZRestoredSensorList.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoMeasurement.h"

namespace {

using HardwareTestSupport::AsManaged;
using HardwareTestSupport::HardwareEventLog;
using HardwareTestSupport::ManagedInterface;
using HardwareTestSupport::ManagedInterfaceMaker;
using HardwareTestSupport::ManagerSensors;

class QuarvoHardwareSensors : public ::testing::Test {
protected:
    // Builds the interface directly instead of through CreateInterface, because the tests choose
    // the number of channels. The manager owns it once it is added.
    ManagedInterface* AddInterface(int type = 5, int channels = 2)
    {
        auto* interface = new ManagedInterface(type, 0, channels, &hardware);
        hardware.AddInterface(interface, {});
        return interface;
    }
    // Adding the sensor raises events of its own, so a test that compares the log clears it after
    // calling this.
    QuarvoSensor* Unconnected(int id)
    {
        QuarvoSensor* sensor = sensors.Make(id);
        hardware.AddUnconnectedSensor(sensor);
        return sensor;
    }

    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    ManagerSensors sensors{hardware};
    HardwareEventLog log{hardware};
};

TEST_F(QuarvoHardwareSensors, AnUnconnectedSensorIsListedOnceAndFoundBeforeALiveOne)
{
    ManagedInterface* interface = AddInterface();
    QuarvoSensor* live = sensors.Make(7);
    interface->Place(*live, 0);
    QuarvoSensor* remembered = sensors.Make(7);
    log.Clear();
    hardware.AddUnconnectedSensor(remembered);
    hardware.AddUnconnectedSensor(remembered);
    hardware.AddUnconnectedSensor(nullptr);
    // Three calls, one event: the repeated sensor and the null are both ignored without a trace.
    EXPECT_EQ(log.Count("SensorNameChanged"), 1);
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{remembered});
    // Unconnected sensors come before those on channels. That order is why the search for id 7,
    // which both sensors carry, finds the remembered one below, while a UUID still reaches the
    // live one.
    EXPECT_EQ(hardware.GetSensors(), (QVector<Drosk::ISensor*>{remembered, live}));
    EXPECT_EQ(hardware.GetInterfaceSensors(), QVector<Drosk::ISensor*>{live});
    EXPECT_EQ(hardware.FindSensorById(7), remembered);
    EXPECT_EQ(hardware.FindSensorByUuid(live->GetUuid()), live);
    EXPECT_EQ(hardware.FindSensorById(8), nullptr);
    EXPECT_EQ(hardware.FindMeasurementByUuid(live->GetMeasurementList(true).front()->GetUuid()),
              live->GetMeasurementList(true).front());
    EXPECT_EQ(hardware.GetMeasurements().size(), 2);
    EXPECT_EQ(hardware.GetChannelsOfSensor(live), QVector<Drosk::IInterfaceChannel*>{interface->Channel(0)});
    // The remembered sensor has the same id but sits on no channel, so it adds nothing here.
    EXPECT_EQ(hardware.GetChannelsWithSensorId(7), QVector<Drosk::IInterfaceChannel*>{interface->Channel(0)});
}

TEST_F(QuarvoHardwareSensors, TakingAnUnconnectedSensorById)
{
    QuarvoSensor* other = Unconnected(300);
    QuarvoSensor* ranged = Unconnected(21005);
    // A failed search must leave the list as it was, which the size check confirms.
    EXPECT_EQ(hardware.TakeUnconnectedSensorById(999), nullptr);
    EXPECT_EQ(hardware.GetUnconnectedSensors().size(), 2);
    // Sensor 21005 answers to 22128: the search accepts an equivalent id, not just an equal one.
    EXPECT_EQ(hardware.TakeUnconnectedSensorById(22128), ranged);
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{other});
    // Asked for by a channel, the sensor also leaves the list.
    EXPECT_EQ(hardware.TakeUnconnectedSensorForChannel(300), other);
    EXPECT_TRUE(hardware.GetUnconnectedSensors().isEmpty());
    EXPECT_EQ(hardware.TakeUnconnectedSensorForChannel(221), nullptr);
    // A sensor that was taken has left the manager, so whoever took it has to delete it.
    delete ranged;
    delete other;
}

// Asked for the generic sensor, a channel takes only a sensor that may stand
// in for it: one of group 6.
TEST_F(QuarvoHardwareSensors, TheGenericSensorTakesOnlyASensorThatMayStandInForIt)
{
    TestSupport::TemporaryResourceFolder folder{QStringLiteral("resources")};
    folder.Write(QStringLiteral("Sensors/datasheets.xml"),
                 "<Datasheets><Sensors/><SensorGroups><Group ID=\"6\" SensorIDs=\"30,221\"/></SensorGroups>"
                 "</Datasheets>");
    ZDatasheetDatabase groups;
    // The datasheet lists groups but no sensors, so a result of 0 is a good load here, unlike in
    // the tests that ask for more than 0.
    ASSERT_GE(groups.Load(), 0);
    QuarvoSensor* other = Unconnected(300);
    QuarvoSensor* standIn = Unconnected(30);
    hardware.SetDatasheetDatabase(&groups);
    // 221 is the id of the generic sensor. Sensor 300 stands first in the list but is passed over,
    // since group 6 contains 30 and not 300.
    EXPECT_EQ(hardware.TakeUnconnectedSensorForChannel(221), standIn);
    EXPECT_EQ(hardware.TakeUnconnectedSensorForChannel(221), nullptr) << "300 is not of group 6";
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{other});
    // The database is local and is destroyed before the manager, so the manager must let go of it
    // first.
    hardware.SetDatasheetDatabase(nullptr);
    delete standIn;
    delete hardware.TakeUnconnectedSensorById(300);
}

TEST_F(QuarvoHardwareSensors, TheSpecialSensorIsFoundWhereverItIs)
{
    // Making the sensor is enough for the manager to know it; the test adds it to no list.
    QuarvoSensor* special = sensors.Make(33002);
    EXPECT_EQ(hardware.GetSpecialSensor(), special);
    EXPECT_EQ(hardware.FindSensorById(33002), special);
    // It can be found by id, but a walk over the sensors does not show it.
    EXPECT_TRUE(hardware.GetSensors().isEmpty());
}

TEST_F(QuarvoHardwareSensors, AnUnknownIdMakesNoSensor)
{
    // No datasheets are set in this fixture, so the id cannot be resolved. The failure leaves no
    // entry in the list and raises no event.
    EXPECT_EQ(hardware.AddSensorById(4242), nullptr);
    EXPECT_TRUE(hardware.GetUnconnectedSensors().isEmpty());
    EXPECT_TRUE(log.Events().isEmpty());
}

TEST_F(QuarvoHardwareSensors, TwinSensorsCountTheirEquivalentId)
{
    ManagedInterface* first = AddInterface();
    ManagedInterface* second = AddInterface();
    first->Place(*sensors.Make(2041), 0);
    int id = 2041;
    EXPECT_FALSE(hardware.HasTwinSensors(id));
    // 2097 counts as the same sensor as 2041, so this makes the pair. Both are still on one
    // interface, and the second question stays false until the next sensor is placed on the other.
    first->Place(*sensors.Make(2097), 1);
    EXPECT_TRUE(hardware.HasTwinSensors(id));
    EXPECT_FALSE(hardware.TwinSensorsOnDifferentInterfaces(id));
    second->Place(*sensors.Make(2097), 0);
    EXPECT_TRUE(hardware.TwinSensorsOnDifferentInterfaces(id));
}

TEST_F(QuarvoHardwareSensors, LoggedDataIsExportedOncePerInterfaceUntilOneFails)
{
    ManagedInterface* first = AddInterface();
    ManagedInterface* second = AddInterface();
    QuarvoSensor* a = sensors.Make(1);
    QuarvoSensor* b = sensors.Make(2);
    QuarvoSensor* c = sensors.Make(3);
    first->Place(*a, 0);
    first->Place(*b, 1);
    second->Place(*c, 0);
    // Has no interface to export from; it is skipped without making the whole export fail.
    QuarvoSensor* loose = Unconnected(4);
    EXPECT_TRUE(hardware.ExportLoggedDataForSensors({a, b, loose, c}, true));
    // a and b share this interface, so two sensors in the list lead to one export.
    EXPECT_EQ(first->exports, 1);
    EXPECT_EQ(second->exports, 1);
    first->exportAnswer = false;
    EXPECT_FALSE(hardware.ExportLoggedDataForSensors({a, c}, true));
    EXPECT_EQ(first->exports, 2);
    // Still 1: the failure of the first interface ends the walk before the second is asked.
    EXPECT_EQ(second->exports, 1);
    // Nothing to export counts as success.
    EXPECT_TRUE(hardware.ExportLoggedDataForSensors({}, true));
}

// A free channel is of the kind asked, plugged (available), and holds
// neither a sensor nor a probe id (a digital channel's sensor id); the kind-2
// search skips output channels and the kind-5 search finds nothing.
TEST_F(QuarvoHardwareSensors, FreeChannelsOfAKind)
{
    struct Case {
        const char* name;
        int kind;
        // Spoils channel 0 in one way, or leaves it as it is. Channel 1 remains free, so the
        // search must answer channel 0 or move on to channel 1, and never null.
        std::function<void(ManagedInterface&)> first;
        bool firstFree;
    };
    const Case cases[] = {
        {"plugged and empty", 1, [](ManagedInterface&) {}, true},
        {"not plugged", 1, [](ManagedInterface& in) { in.Channel(0)->SetPlugged(false); }, false},
        {"holds a sensor", 1, [this](ManagedInterface& in) { in.Place(*sensors.Make(1), 0); }, false},
        {"digital sensor id", 1, [](ManagedInterface& in) { in.Channel(0)->RestoreProbe(22016, {}); }, false},
        {"other kind", 1, [](ManagedInterface& in) { in.Channel(0)->SetKind(3); }, false},
        {"analog input", 2, [](ManagedInterface&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagedInterface* interface = AddInterface(5, 2);
        for (int i = 0; i < 2; ++i) {
            interface->Channel(i)->SetKind(c.kind);
            interface->Channel(i)->SetPlugged(true);
        }
        c.first(*interface);
        EXPECT_EQ(hardware.FindFreeChannel(c.kind), c.firstFree ? interface->Channel(0) : interface->Channel(1));
        EXPECT_EQ(hardware.FindFreeChannel(5), nullptr);
        // The next case would otherwise find the free channels of this interface first.
        hardware.RemoveInterface(interface, false, false);
    }

    // Indexes 41 to 44 are output channels: never free for an analog sensor.
    ManagedInterface* outputs = AddInterface(5, 44);
    for (QuarvoInterfaceChannel* channel : outputs->GetChannelList()) {
        channel->SetPlugged(true);
        // Only the output channels get kind 2. The null below can therefore come from nothing but
        // the output check, since each of them is plugged and empty.
        channel->SetKind(channel->IsOutputChannel() ? 2 : 3);
    }
    EXPECT_EQ(hardware.FindFreeChannel(2), nullptr);
    EXPECT_EQ(hardware.FindFreeChannel(3), outputs->Channel(0));
}

// A probe object that never moves in these tests.
struct QuarvoHardwareSensorsProbe final : Drosk::IProbe {
    void MoveChannel(int, Drosk::IInterfaceChannel*) override {}
};

TEST_F(QuarvoHardwareSensors, TheChannelsListingAProbeComeInterfaceByInterface)
{
    ManagedInterface* first = AddInterface();
    ManagedInterface* second = AddInterface();
    QuarvoHardwareSensorsProbe shared;
    QuarvoHardwareSensorsProbe alone;
    QuarvoHardwareSensorsProbe unlisted;
    // Added to the second interface before the first one, so that a result in order of adding
    // would differ from the expected order of registration.
    second->Channel(0)->AddProbe(&shared);
    first->Channel(1)->AddProbe(&alone);
    first->Channel(1)->AddProbe(&shared);

    EXPECT_EQ(hardware.GetChannelsWithProbe(&shared),
              (QVector<Drosk::IInterfaceChannel*>{first->Channel(1), second->Channel(0)}));
    EXPECT_EQ(hardware.GetChannelsWithProbe(&alone), QVector<Drosk::IInterfaceChannel*>{first->Channel(1)});
    EXPECT_TRUE(hardware.GetChannelsWithProbe(&unlisted).isEmpty());
    // A null probe matches no channel, not even those with an empty probe list.
    EXPECT_TRUE(hardware.GetChannelsWithProbe(nullptr).isEmpty());

    // Takes the probe off one channel only; its entry on the other interface has to survive.
    second->Channel(0)->RemoveProbe(&shared);
    EXPECT_EQ(hardware.GetChannelsWithProbe(&shared), QVector<Drosk::IInterfaceChannel*>{first->Channel(1)});
}

TEST_F(QuarvoHardwareSensors, AddedSensorsAnnounceThemselvesAndTheirPublicMeasurements)
{
    QuarvoSensor* sensor = sensors.Make(7, {}, 2);
    // Of the two measurements one is now internal, which is why a single MeasurementAdded appears
    // between the two bracketing events.
    sensor->GetMeasurementList(true).back()->SetInternal(true);
    log.Clear();
    hardware.RaiseSensorAdded(sensor);
    EXPECT_EQ(log.Events(), (QStringList{"SensorAdded", "SensorMeasurementsAdding", "MeasurementAdded",
                                         "SensorMeasurementsAdded"}));
    // Announcing a sensor does not put it in a list, so the test still owns it.
    delete sensor;
}

// ---- Sensors made by id from the manager's datasheets ----

class QuarvoHardwareSensorsById : public ::testing::Test {
protected:
    // Offers two sensors that differ in their group: 12 is in group 3 and 9 is not. EXPECT is used
    // because an ASSERT returns from the function, which a constructor does not allow.
    QuarvoHardwareSensorsById()
    {
        folder.Write(QStringLiteral("Sensors/datasheets.xml"),
                     "<Datasheets><Sensors><Sensor ID=\"9\" Tag=\"Probe\">"
                     "<Measurement ID=\"0\" Type=\"RawDigital\" DataSize=\"1\"/></Sensor>"
                     "<Sensor ID=\"12\" Tag=\"Probe\"><Measurement ID=\"0\" Type=\"RawDigital\" DataSize=\"1\"/>"
                     "</Sensor></Sensors><SensorGroups><Group ID=\"3\" SensorIDs=\"12\"/></SensorGroups></Datasheets>");
        folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), "[SensorStrings]\nProbe=Probe\n");
        EXPECT_GT(database.Load(), 0);
        hardware.SetDatasheetDatabase(&database);
    }
    // Parses the text and passes on the root element. A broken text fails the test here but does
    // not stop it, since ASSERT cannot be used in a function that returns a value.
    Drosk::ISensor* AddFromXml(const QString& text)
    {
        QDomDocument document;
        EXPECT_TRUE(XmlDocumentLoader::Load(document, text, QStringLiteral("saved sensor")));
        return hardware.AddUnconnectedSensorFromXml(document.documentElement());
    }

    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase database;
    QuarvoHardware hardware;
    HardwareEventLog log{hardware};
};

// The manager's announcements while an interface is taken out of service.
class DetachAnnouncements : public ZEventHandlerHost {
public:
    // Listens from construction on, so it is created after the setup whose events are not meant to
    // count.
    explicit DetachAnnouncements(Drosk::IDrosk& hardware)
    {
        using Self = DetachAnnouncements;
        hardware.SensorsChanged.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::SensorEventArgs&>(this, &Self::OnSensorsChanged));
        hardware.SensorCleared.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::SensorClearedEventArgs&>(this, &Self::OnSensorCleared));
    }
    int sensorsChanged = 0;
    int sensorCleared = 0;

private:
    void OnSensorsChanged(Drosk::IDrosk&, Drosk::SensorEventArgs&) { ++sensorsChanged; }
    void OnSensorCleared(Drosk::IDrosk&, Drosk::SensorClearedEventArgs&) { ++sensorCleared; }
};

// A group-3 sensor of an interface that releases such sensors itself goes
// through the interface's own hand-over (which announces the changed
// sensors); every other sensor goes straight to the unconnected list. The
// cleared channels are announced as disconnected only.
TEST_F(QuarvoHardwareSensorsById, DetachingAnInterfaceHandsGroupThreeSensorsToTheInterfacesRelease)
{
    struct Case {
        const char* what;
        int sensorId;
        bool interfaceReleases;
        // Expected number of SensorsChanged events. It is 1 only when the sensor is in group 3 and
        // the interface releases such sensors; either condition alone gives 0.
        int sensorsChanged;
    };
    const Case cases[] = {
        {"plain sensor, releasing interface", 9, true, 0},
        {"group-3 sensor, other interface", 12, false, 0},
        {"group-3 sensor, releasing interface", 12, true, 1},
    };
    // The sensors read their groups from the process's datasheets.
    struct ProcessDatasheets {
        explicit ProcessDatasheets(const IDatasheetDatabase& database) { IDatasheetDatabase::SetInstance(&database); }
        ~ProcessDatasheets() { IDatasheetDatabase::SetInstance(previous); }
        // This initializer runs before the constructor's body, so it still reads the old instance.
        const IDatasheetDatabase* previous = IDatasheetDatabase::Instance();
    } installed(database);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* interface = new ManagedInterface(5, 0, 2, &hardware);
        interface->releasesGroupThree = c.interfaceReleases;
        hardware.AddInterface(interface, {});
        QuarvoSensor* sensor = hardware.CreateSensorById(c.sensorId);
        ASSERT_NE(sensor, nullptr);
        // Guards the setup: if the group were not read from the datasheet, the third case would
        // quietly test the same thing as the others.
        ASSERT_EQ(sensor->IsInSensorGroup3(), c.sensorId == 12);
        interface->Place(*sensor, 0);
        Drosk::SensorChannelMap map;
        map.insert(sensor, {interface->Channel(0)});
        DetachAnnouncements heard(hardware);
        log.Clear();

        // With false the interface is not kept, so it is due for deletion at the next poll.
        hardware.DetachInterfaceSensors(interface, map, false);

        EXPECT_TRUE(hardware.GetUnconnectedSensors().contains(sensor));
        EXPECT_EQ(heard.sensorsChanged, c.sensorsChanged);
        EXPECT_EQ(heard.sensorCleared, 0);
        // One event for the cleared channel, and a second where the interface's own release
        // announces the sensor as well.
        EXPECT_EQ(log.Count(QStringLiteral("SensorDisconnected")), 1 + c.sensorsChanged);
        // The interface is deleted at the end of the next walk: the sensor
        // handed over keeps no link into it.
        hardware.PollForConnections();
        EXPECT_EQ(sensor->GetQuarvoInterface(), nullptr);
        EXPECT_TRUE(sensor->GetChannels().empty());
        EXPECT_FALSE(sensor->IsConnected());
        // Deletes the sensor, so the next case starts with an empty unconnected list.
        hardware.RemoveSensor(sensor, false, 0);
    }
}

// A sensor taken off with its data kept remembers its interface and channels
// to go back to; once that interface is deleted it comes back unconnected
// instead of through freed channels.
TEST_F(QuarvoHardwareSensorsById, ASensorKeptFromAnInterfaceThatIsDeletedComesBackUnconnected)
{
    auto* interface = new ManagedInterface(5, 0, 2, &hardware);
    hardware.AddInterface(interface, {});
    QuarvoSensor* sensor = hardware.CreateSensorById(9);
    ASSERT_NE(sensor, nullptr);
    interface->Place(*sensor, 0);
    // Keeps the sensor together with its way back, which refers to an interface that is about to
    // be deleted.
    ASSERT_TRUE(hardware.DetachSensor(sensor, true));
    ASSERT_TRUE(hardware.IsDetachedSensor(sensor));

    bool deleted = false;
    interface->deleted = &deleted;
    hardware.RemoveInterface(interface, true, false);
    hardware.PollForConnections();
    ASSERT_TRUE(deleted);
    // The link must be cut when the interface is deleted. Otherwise the reattachment below would
    // follow a dangling pointer.
    EXPECT_EQ(sensor->GetQuarvoInterface(), nullptr);

    EXPECT_TRUE(hardware.ReattachSensor(sensor));
    EXPECT_TRUE(hardware.GetUnconnectedSensors().contains(sensor));
    EXPECT_FALSE(sensor->IsConnected());
    hardware.RemoveSensor(sensor, false, 0);
    EXPECT_FALSE(hardware.GetUnconnectedSensors().contains(sensor));
}

TEST_F(QuarvoHardwareSensorsById, ASavedSensorElementMakesAnUnconnectedSensorThatReadsItsSettings)
{
    const QUuid saved = QUuid::createUuid();
    auto* sensor = dynamic_cast<QuarvoSensor*>(AddFromXml(QStringLiteral("<Sensor ID=\"9\" EUID=\"%1\"/>").arg(saved.toString())));
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetId(), 9);
    // The EUID attribute becomes the sensor's identity, so references saved by UUID still find it
    // after loading.
    EXPECT_EQ(sensor->GetUuid(), saved);
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{sensor});
    EXPECT_EQ(log.Count(QStringLiteral("SensorAdded")), 1);

    // Three ways to fail: an id not in the datasheets, an id that is not a number, and no id at
    // all. Each gives null and leaves the list with its one sensor.
    EXPECT_EQ(AddFromXml(QStringLiteral("<Sensor ID=\"4242\"/>")), nullptr);
    EXPECT_EQ(AddFromXml(QStringLiteral("<Sensor ID=\"nine\"/>")), nullptr);
    EXPECT_EQ(AddFromXml(QStringLiteral("<Sensor/>")), nullptr);
    EXPECT_EQ(hardware.GetUnconnectedSensors().size(), 1);
}

TEST_F(QuarvoHardwareSensorsById, SavedSettingsBringTheUnconnectedSensorsBackAndSkipUnknownIds)
{
    QDomDocument document;
    ASSERT_TRUE(XmlDocumentLoader::Load(
        document,
        QStringLiteral("<Hardware Version=\"1\"><UnconnectedSensor><Sensor ID=\"4242\"/><Sensor ID=\"9\"/>"
                       "</UnconnectedSensor></Hardware>"),
        QStringLiteral("saved settings")));
    hardware.LoadSettings(document.documentElement());
    const QVector<Drosk::ISensor*> unconnected = hardware.GetUnconnectedSensors();
    ASSERT_EQ(unconnected.size(), 1);
    EXPECT_EQ(dynamic_cast<QuarvoSensor*>(unconnected[0])->GetId(), 9);
    EXPECT_EQ(log.Count(QStringLiteral("SensorAdded")), 1);
}

TEST(QuarvoHardwareRestoredNames, ANameIsRestoredOnceTheLoaderListedIt)
{
    QuarvoHardware hardware;
    // The list is one instance for the whole process and keeps the name after this test, so the
    // name must be one that no other test uses.
    const QString name = QStringLiteral("Restored names test sensor");
    EXPECT_FALSE(hardware.IsRestoredSensorName(name));
    ZRestoredSensorList::Instance().Add(name);
    EXPECT_TRUE(hardware.IsRestoredSensorName(name));
}

// ---- Detachment ----

TEST_F(QuarvoHardwareSensors, AnUnconnectedSensorKeptByRemovalComesBackUnconnected)
{
    QuarvoSensor* sensor = Unconnected(9);
    log.Clear();
    EXPECT_TRUE(hardware.RemoveSensor(sensor, true, 0));
    EXPECT_TRUE(hardware.IsDetachedSensor(sensor));
    EXPECT_TRUE(hardware.GetUnconnectedSensors().isEmpty());
    // Removal is announced although the sensor is kept, the measurement first and then the sensor.
    // The 1 marks the kept case; a measurement that goes for good is logged with 0.
    EXPECT_EQ(log.Events(), (QStringList{"MeasurementRemoved 1", "SensorRemoved"}));
    // A kept sensor is in no visible list, but its UUID still counts as in use.
    EXPECT_TRUE(hardware.IsSensorKnown(sensor->GetUuid(), sensor));
    log.Clear();
    EXPECT_TRUE(hardware.ReattachSensor(sensor));
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{sensor});
    // A return is announced with events of its own, not as a newly added sensor.
    EXPECT_EQ(log.Events(), (QStringList{"MeasurementShown", "SensorReattached"}));
    EXPECT_FALSE(hardware.IsDetachedSensor(sensor));
}

TEST_F(QuarvoHardwareSensors, ARestoreDeletesTheSensorsKeptForAReturn)
{
    QuarvoSensor* removed = Unconnected(9);
    // One sensor is kept by removal and the other, below, by detachment, because a restore has to
    // clear out both kinds.
    ASSERT_TRUE(hardware.RemoveSensor(removed, true, 0));
    ManagedInterface* interface = AddInterface();
    QuarvoSensor* detached = sensors.Make(8);
    interface->Place(*detached, 0);
    ASSERT_TRUE(hardware.DetachSensor(detached, true));
    log.Clear();
    // Deletes both sensors. After this the pointers may be compared but no longer followed.
    hardware.RestoreHardware();
    EXPECT_FALSE(hardware.IsDetachedSensor(removed));
    EXPECT_FALSE(hardware.IsDetachedSensor(detached));
    EXPECT_EQ(log.Count(QStringLiteral("MeasurementRemoved 0")), 2) << "each sensor's end announces its measurement";
}

TEST_F(QuarvoHardwareSensors, RemovingASensorHeldNowhereChangesNothing)
{
    QuarvoSensor* stranger = sensors.Make(9);
    EXPECT_FALSE(hardware.RemoveSensor(stranger, false, 0));
    EXPECT_FALSE(hardware.DetachSensor(stranger, false));
    EXPECT_FALSE(hardware.ReattachSensor(stranger));
    EXPECT_FALSE(hardware.IsSensorKnown(stranger->GetUuid(), stranger));
    // Reading the id shows that the refused calls did not delete the sensor; it still belongs to
    // the test.
    EXPECT_EQ(stranger->GetId(), 9);
    delete stranger;
}

TEST_F(QuarvoHardwareSensors, ADetachedSensorGoesBackToItsChannelOrIsForgotten)
{
    ManagedInterface* interface = AddInterface();
    QuarvoSensor* sensor = sensors.Make(9);
    // Placed on channel 1, not 0, so that a return to the first free channel would be noticed.
    interface->Place(*sensor, 1);
    EXPECT_TRUE(hardware.DetachSensor(sensor, true));
    EXPECT_EQ(interface->Channel(1)->GetSensor(), nullptr);
    EXPECT_TRUE(hardware.IsDetachedSensor(sensor));
    EXPECT_TRUE(hardware.ReattachSensor(sensor));
    EXPECT_EQ(interface->Channel(1)->GetSensor(), sensor);

    EXPECT_TRUE(hardware.DetachSensor(sensor, true));
    // Called on a sensor that is already detached: without keep, it gives up the way back, and the
    // pointer must not be used afterwards.
    EXPECT_TRUE(hardware.DetachSensor(sensor, false));
    EXPECT_FALSE(hardware.IsDetachedSensor(sensor));
    EXPECT_TRUE(hardware.GetSensors().isEmpty());
}

TEST_F(QuarvoHardwareSensors, ReattachingToChannels)
{
    ManagedInterface* interface = AddInterface();
    QuarvoSensor* sensor = Unconnected(9);
    // No channels: unconnected, false.
    EXPECT_FALSE(hardware.ReattachSensorToChannels(sensor, interface, {}));
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{sensor});
    // Refused by the interface: unconnected still.
    interface->acceptsSensors = false;
    EXPECT_FALSE(hardware.ReattachSensorToChannels(sensor, interface, {interface->Channel(0)}));
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{sensor});
    interface->acceptsSensors = true;
    log.Clear();
    // Set by hand, so that the check below proves that a successful reattachment clears it.
    sensor->SetDetached(true);
    EXPECT_TRUE(hardware.ReattachSensorToChannels(sensor, interface, {interface->Channel(0)}));
    EXPECT_TRUE(hardware.GetUnconnectedSensors().isEmpty());
    EXPECT_FALSE(sensor->IsDetached());
    // The move is announced first and the connection second; listeners may rely on this order.
    EXPECT_EQ(log.Events(), (QStringList{"SensorReattached", "SensorConnected"}));
    // Already on a ready interface: nothing changes.
    EXPECT_FALSE(hardware.ReattachSensorToChannels(sensor, interface, {interface->Channel(1)}));
    EXPECT_EQ(interface->Channel(1)->GetSensor(), nullptr);
}

TEST_F(QuarvoHardwareSensors, RemovingAConnectedSensorMarksItAndKeepsIt)
{
    ManagedInterface* interface = AddInterface();
    QuarvoSensor* sensor = sensors.Make(9);
    interface->Place(*sensor, 0);
    log.Clear();
    EXPECT_TRUE(hardware.RemoveConnectedSensor(sensor, true, 0));
    EXPECT_TRUE(sensor->IsRemoved());
    // The measurements are not announced as removed here, unlike when an unconnected sensor is
    // removed.
    EXPECT_EQ(log.Events(), QStringList{"SensorDisconnected"});
    EXPECT_TRUE(hardware.IsDetachedSensor(sensor));
    // The search by UUID reaches the detached list too, where this sensor now waits.
    EXPECT_TRUE(hardware.RemoveSensorByUuid(sensor->GetUuid()));
    EXPECT_FALSE(hardware.RemoveSensorByUuid(QUuid::createUuid()));
}

TEST_F(QuarvoHardwareSensors, DetachingAnInterfaceKeepsItsSensors)
{
    ManagedInterface* interface = AddInterface();
    QuarvoSensor* plain = sensors.Make(9);
    // The photogate timer is the exception: it goes to the detached list, while the plain sensor
    // goes to the unconnected one.
    QuarvoSensor* gate = sensors.Make(10, QStringLiteral("IsPhotogateTimer=\"1\""));
    interface->Place(*plain, 0);
    interface->Place(*gate, 1);
    Drosk::SensorChannelMap map;
    map.insert(plain, {interface->Channel(0)});
    map.insert(gate, {interface->Channel(1)});
    log.Clear();
    // With true the interface survives without being registered, so the checks below may still
    // look at its channels.
    hardware.DetachInterfaceSensors(interface, map, true);
    EXPECT_TRUE(hardware.GetInterfaces().isEmpty());
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{plain});
    EXPECT_TRUE(hardware.IsDetachedSensor(gate));
    EXPECT_EQ(interface->Channel(0)->GetSensor(), nullptr);
    // One event for two sensors, since the two take different routes off the interface.
    EXPECT_EQ(log.Count("SensorDisconnected"), 1);
    EXPECT_EQ(log.Count("InterfaceRemoved 1"), 1);
    // Kept detached; registering it again brings it back.
    EXPECT_EQ(hardware.AddInterface(interface, {}), interface);
}

// ---- A sensor is in one place at most, and never lost ----

TEST_F(QuarvoHardwareSensors, RandomMovesKeepEverySensorInExactlyOnePlace)
{
    enum class Place { Unconnected, Channel, Detached };
    struct Entry {
        QuarvoSensor* sensor;
        Place place;
    };
    // By sensor id, so that the walk does not depend on addresses; a sensor
    // the manager deleted leaves the table.
    std::map<int, Entry> model;
    ManagedInterface* interface = AddInterface(5, 4);
    // A fixed seed, and a generator whose output the standard defines, so a failure at some step
    // repeats on every run and platform.
    std::mt19937 random(54);
    // Null when all four channels are taken, in which case the step that wanted one does nothing.
    auto freeChannel = [&]() -> QuarvoInterfaceChannel* {
        for (int c = 0; c < 4; ++c)
            if (interface->Channel(c)->GetSensor() == nullptr)
                return interface->Channel(c);
        return nullptr;
    };
    int nextId = 1;
    for (int step = 0; step < 2000; ++step) {
        const int action = static_cast<int>(random() % 5);
        // True in about two of three steps, so that sensors build up faster than they are given
        // up.
        const bool keep = random() % 3 != 0;
        // An empty model forces a new sensor; this also protects the modulo by model.size() below
        // from dividing by zero. Such a step skips the checks, which the next step then makes for
        // it.
        if (action == 0 || model.empty()) {
            model[nextId] = {Unconnected(nextId), Place::Unconnected};
            ++nextId;
            continue;
        }
        auto chosen = model.begin();
        std::advance(chosen, static_cast<long>(random() % model.size()));
        QuarvoSensor* sensor = chosen->second.sensor;
        const Place place = chosen->second.place;
        switch (action) {
        case 1:
            hardware.RemoveSensor(sensor, keep, 0);
            // Removal with keep leads to the detached list from any of the three places; without
            // keep the sensor is deleted, so its entry must go before the checks touch it.
            if (keep)
                chosen->second.place = Place::Detached;
            else
                model.erase(chosen);
            break;
        case 2:
            hardware.DetachSensor(sensor, keep);
            // Detaching does not affect an unconnected sensor, with or without keep. One on a
            // channel becomes detached when kept and is deleted otherwise; one already detached
            // stays there or is deleted.
            if (!keep && place != Place::Unconnected)
                model.erase(chosen);
            else if (place == Place::Channel)
                chosen->second.place = Place::Detached;
            break;
        case 3:
            hardware.ReattachSensor(sensor);
            // Only a detached sensor moves. Where it lands depends on whether its old channel can
            // take it back, so the model asks the manager instead of predicting it.
            if (place == Place::Detached)
                chosen->second.place =
                    hardware.GetChannelsOfSensor(sensor).isEmpty() ? Place::Unconnected : Place::Channel;
            break;
        default:
            if (QuarvoInterfaceChannel* channel = freeChannel()) {
                sensor->AttachToInterface(interface);
                // The model changes only when the answer is true. A refusal, for instance because
                // the sensor is already on the interface, must leave it where it was.
                if (hardware.ReattachSensorToChannels(sensor, interface, {channel}))
                    chosen->second.place = Place::Channel;
            }
            break;
        }
        const QVector<Drosk::ISensor*> unconnected = hardware.GetUnconnectedSensors();
        const QVector<Drosk::ISensor*> onChannels = hardware.GetInterfaceSensors();
        // Checks every sensor after each move, not just the chosen one, since a move could push
        // another sensor off its channel.
        for (const auto& [id, entry] : model) {
            QuarvoSensor* held = entry.sensor;
            // A sum of 0 means that the sensor was lost, and 2 or more that it is held twice; both
            // would break ownership when the manager deletes it.
            const int places = unconnected.count(held) + onChannels.count(held) + (hardware.IsDetachedSensor(held) ? 1 : 0);
            ASSERT_EQ(places, 1) << "step " << step << " action " << action << " keep " << keep << " sensor " << id;
            const Place actual = unconnected.contains(held) ? Place::Unconnected
                                 : onChannels.contains(held) ? Place::Channel
                                                             : Place::Detached;
            ASSERT_EQ(actual, entry.place) << "step " << step << " action " << action << " sensor " << id;
        }
    }
}

}  // namespace
