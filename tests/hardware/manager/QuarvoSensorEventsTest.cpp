/*
 * Drives sensors through a manager and checks their names, their connection and availability
 * answers, their mask changes, their channel moves and the events these raise. The fixture writes
 * a small string table, builds the manager, has ManagerSensors make the sensors and records events
 * in a HardwareEventLog. NamingInterface stands in for a device, and its public fields script what
 * a sensor learns when it asks its interface. Sensors put in the owned list are detached and then
 * deleted at teardown. Tests clear the log just before a step, so the comparison covers that
 * step's events alone.
 */
#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/RefuseSensors.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"

namespace {

using HardwareTestSupport::HardwareEventLog;
using HardwareTestSupport::ManagedInterface;
using HardwareTestSupport::ManagedInterfaceMaker;
using HardwareTestSupport::ManagerSensors;

// The channel's text as its datasheet gives it.
void NameChannel(QuarvoInterfaceChannel& channel, const QString& text, int displayOrder = -1)
{
    // The text goes through the datasheet reader, with the channel's own index as the ID. It is
    // inserted unescaped and before the last placeholder is filled, so it must hold neither XML
    // special characters nor markers such as %1. For the text A and order 1 the element carries
    // ChannelIDTag="A" and SensorDisplayOrder="1".
    QDomDocument document;
    document.setContent(QStringLiteral("<Channel ID=\"%1\" ChannelIDTag=\"%2\" SensorDisplayOrder=\"%3\"/>")
                            .arg(channel.GetIndex())
                            .arg(text)
                            .arg(displayOrder));
    channel.FillFromDatasheet(document.documentElement(), true, ZHWResourceInfo::Instance());
}

// A scripted interface answering the naming and order questions.
class NamingInterface final : public QuarvoInterface {
public:
    // The base owns both channels, and the members first and second only refer to them. Members
    // are initialised in the order of their declaration, so first must stay declared above second
    // for channel 1 to be appended before channel 2.
    NamingInterface(int type, int subtype)
        : QuarvoInterface(type),
          subtypeValue(subtype),
          first(*AppendChannel(std::make_unique<QuarvoInterfaceChannel>(1, this))),
          second(*AppendChannel(std::make_unique<QuarvoInterfaceChannel>(2, this)))
    {
    }
    // The test owns the sensors: the base must not delete them.
    ~NamingInterface() override
    {
        // This body runs before the base destructor, so the channels still exist and can let go of
        // their sensors.
        first.SetSensor(nullptr);
        second.SetSensor(nullptr);
    }
    // Live hardware: a sensor on its channels counts as connected.
    bool IsConnected() const override { return true; }
    int GetSubType() const override { return subtypeValue; }
    QString GetLabel() const override { return label; }
    QString GetDeviceName() const override { return deviceName; }
    bool HasLabel() const override { return deviceId; }
    bool HasSensorDisplayOrder() const override { return channelOrder; }
    int GetMeasurementMask(const QuarvoSensor*) override { return mask; }
    // Gives a zero-based place: 0 for the first channel, 1 for the second, -1 for a sensor on
    // neither. A sensor on both channels gets 0.
    int GetSensorOrdinal(const QuarvoSensor* sensor) const override
    {
        return first.GetSensor() == sensor ? 0 : second.GetSensor() == sensor ? 1 : -1;
    }

    // The fields are public so that a test can change one between two calls and see the sensor
    // answer differently without being attached again.
    int subtypeValue;
    QString label;
    QString deviceName;
    bool deviceId = false;
    bool channelOrder = false;
    // -1 stands for a failed read, so a sensor learns no mask until a test sets one.
    int mask = -1;
    QuarvoInterfaceChannel& first;
    QuarvoInterfaceChannel& second;
};

class QuarvoSensorEvents : public ::testing::Test {
protected:
    // Links both directions: the channels point at the sensor, and the sensor knows its interface
    // and its channels in order. The caller gets a raw pointer and must take ownership, which the
    // tests do by adding it to the owned list. The name Temp is the one the long-name checks
    // expect.
    QuarvoSensor* OnBoth(NamingInterface& interface, int id = 7, const QString& attributes = {}, int measurements = 1)
    {
        QuarvoSensor* sensor = sensors.Make(id, attributes, measurements);
        interface.first.SetSensor(sensor);
        interface.second.SetSensor(sensor);
        sensor->AttachToInterface(&interface);
        sensor->SetChannels({&interface.first, &interface.second});
        sensor->SetName(QStringLiteral("Temp"));
        return sensor;
    }

    // Members are destroyed in reverse order, so the log and the sensor maker, which refer to the
    // manager, go before it.
    TestSupport::TemporaryResourceFolder folder{QStringLiteral("resources")};
    QuarvoHardware hardware;
    ManagerSensors sensors{hardware};
    HardwareEventLog log{hardware};
    std::vector<std::unique_ptr<QuarvoSensor>> owned;

    void SetUp() override
    {
        // The file has to exist before the reload below, which makes the shared resource object
        // pick up these patterns. Each expected text in the tests comes from one of them: A and B
        // become "A & B", port A with channel 2 becomes "A:2", and the third loose sensor becomes
        // "Unplugged 3".
        folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"),
                     "[InterfaceStrings]\nNoChannelID=Unplugged %1\nMultiChanJoin=%1 & %2\nIfChanJoin=%1:%2\n");
        ZHWResourceInfo::Instance().Reload();
    }
    void TearDown() override
    {
        // Interfaces local to a test body are already gone at this point, so each sensor drops its
        // link before it is deleted.
        for (auto& sensor : owned)
            sensor->AttachToInterface(nullptr);
        owned.clear();
    }
};

TEST_F(QuarvoSensorEvents, LongNamesJoinTheChannelsThePortOrTheLabel)
{
    NamingInterface interface(5, 0);
    NameChannel(interface.first, QStringLiteral("A"));
    NameChannel(interface.second, QStringLiteral("B"));
    QuarvoSensor* sensor = OnBoth(interface);
    owned.emplace_back(sensor);
    EXPECT_EQ(sensor->GetChannelText(), QStringLiteral("A & B"));
    // With subtype 0 and no label on the interface, the channel text gets the prefix Ch. Either a
    // subtype of 2 or a label is enough to drop it, and the two are tried separately below.
    EXPECT_EQ(sensor->GetLongName(), QStringLiteral("Temp, Ch A & B"));
    interface.subtypeValue = 2;
    EXPECT_EQ(sensor->GetLongName(), QStringLiteral("Temp, A & B"));
    interface.subtypeValue = 0;
    interface.deviceId = true;
    EXPECT_EQ(sensor->GetLongName(), QStringLiteral("Temp, A & B"));
}

TEST_F(QuarvoSensorEvents, PortSensorsShowTheirPortAndTheDeviceWhenTwinsAreApart)
{
    ManagedInterfaceMaker maker{&hardware};
    auto* first = new ManagedInterface(5, 0);
    auto* second = new ManagedInterface(5, 0);
    hardware.AddInterface(first, {});
    hardware.AddInterface(second, {});
    QuarvoSensor* port = sensors.Make(2501);
    first->Place(*port, 0);
    port->SetName(QStringLiteral("Force"));
    NameChannel(*first->Channel(0), QStringLiteral("2"));
    first->deviceName = QStringLiteral("Hub 1");
    // Two interfaces: the first is lettered A.
    EXPECT_EQ(port->GetLongName(), QStringLiteral("Force, Port A:2"));
    // Now a second port sensor sits on the other interface. The port letter no longer suffices, so
    // the first sensor's name gains its device name, although nothing about that sensor itself has
    // changed.
    second->Place(*sensors.Make(2502), 0);
    EXPECT_EQ(port->GetLongName(), QStringLiteral("Force, Port A:2, Hub 1"));
}

TEST_F(QuarvoSensorEvents, EachMeasurementNamesItsChannelAndWhetherAQualifierNamedIt)
{
    NamingInterface interface(5, 0);
    NameChannel(interface.first, QStringLiteral("A"));
    QDomDocument qualified;
    // The second channel gets a qualifier where the first has an id tag. That difference is what
    // IsChannelQualified reports.
    qualified.setContent(QStringLiteral("<Channel ID=\"2\" ChannelQualifier=\"Left\"/>"));
    interface.second.FillFromDatasheet(qualified.documentElement(), true, ZHWResourceInfo::Instance());
    // The Ordinal attribute counts from 1 and picks the channel: 1 leads to the first, 2 to the
    // second. The third measurement has none, so with two channels it can't be tied to either.
    QuarvoSensor* sensor = sensors.Make(
        7, {}, 0,
        QStringLiteral("<Measurement ID=\"0\" Type=\"RawDigital\" DataSize=\"1\" Ordinal=\"1\"/>"
                       "<Measurement ID=\"1\" Type=\"RawDigital\" DataSize=\"1\" Ordinal=\"2\"/>"
                       "<Measurement ID=\"2\" Type=\"RawDigital\" DataSize=\"1\"/>"));
    interface.first.SetSensor(sensor);
    interface.second.SetSensor(sensor);
    sensor->AttachToInterface(&interface);
    sensor->SetChannels({&interface.first, &interface.second});
    owned.emplace_back(sensor);
    const QuarvoMeasurement* onFirst = sensor->FindMeasurementById(0);
    const QuarvoMeasurement* onSecond = sensor->FindMeasurementById(1);
    const QuarvoMeasurement* onBoth = sensor->FindMeasurementById(2);
    EXPECT_EQ(onFirst->GetChannelIdName(), QStringLiteral("A"));
    EXPECT_FALSE(onFirst->IsChannelQualified());
    EXPECT_EQ(onSecond->GetChannelIdName(), interface.second.GetDisplayName(ZHWResourceInfo::Instance()));
    EXPECT_TRUE(onSecond->IsChannelQualified());
    EXPECT_FALSE(onBoth->IsChannelQualified()) << "no ordinal among two channels";

    // With a single channel left the ordinal no longer matters: the measurement with Ordinal 1 now
    // takes its answer from the second channel, which is the qualified one.
    sensor->SetChannels({&interface.second});
    EXPECT_TRUE(onFirst->IsChannelQualified()) << "one channel answers for every measurement";
    // A measurement that belongs to no sensor has no channel to ask and answers with false and an
    // empty name.
    EXPECT_FALSE(QuarvoMeasurement().IsChannelQualified());
    EXPECT_TRUE(QuarvoMeasurement().GetChannelIdName().isEmpty());
}

TEST_F(QuarvoSensorEvents, AnUnconnectedSensorIsNamedAfterItsPlaceInTheList)
{
    for (int i = 0; i < 3; ++i)
        hardware.AddUnconnectedSensor(sensors.Make(10 + i));
    const QVector<Drosk::ISensor*> unconnected = hardware.GetUnconnectedSensors();
    // The number is the place in the manager's list plus one, so index 2 reads 3. Asking for the
    // last sensor before the first shows that it isn't a counter that grows with each call.
    EXPECT_EQ(static_cast<QuarvoSensor*>(unconnected[2])->GetChannelText(), QStringLiteral("Unplugged 3"));
    EXPECT_EQ(static_cast<QuarvoSensor*>(unconnected[0])->GetChannelText(), QStringLiteral("Unplugged 1"));
}

TEST_F(QuarvoSensorEvents, ConnectionPrimaryOrderAndLead)
{
    // Sensor 21000 counts as connected with no interface at all, while its neighbour 21001 does
    // not.
    QuarvoSensor* loose = sensors.Make(21000);
    owned.emplace_back(loose);
    EXPECT_TRUE(loose->IsConnected());
    owned.emplace_back(sensors.Make(21001));
    EXPECT_FALSE(owned.back()->IsConnected());

    // Type 1030 is used because on this interface the lead depends on the channel's display order.
    // On type 5, at the end of the test, it doesn't.
    NamingInterface interface(1030, 0);
    QuarvoSensor* sensor = sensors.Make(7);
    owned.emplace_back(sensor);
    interface.first.SetSensor(sensor);
    sensor->AttachToInterface(&interface);
    sensor->SetChannels({&interface.first});
    EXPECT_TRUE(sensor->IsConnected());
    // The detached flag wins over an interface that reports itself connected.
    sensor->SetDetached(true);
    EXPECT_FALSE(sensor->IsConnected());
    sensor->SetDetached(false);

    EXPECT_TRUE(sensor->IsPrimarySensor());
    // While the interface reports no display order, the sensor answers -1 and still counts as the
    // lead.
    EXPECT_EQ(sensor->GetChannelOrder(), -1);
    EXPECT_TRUE(sensor->IsLeadSensor());
    // A display order of 1 ends the primary role at once, even though the interface doesn't yet
    // report that it has an order. The lead is checked only after that switch is on: order 1 is
    // not the lead, order 0 is.
    NameChannel(interface.first, QStringLiteral("A"), 1);
    EXPECT_FALSE(sensor->IsPrimarySensor());
    interface.channelOrder = true;
    EXPECT_EQ(sensor->GetChannelOrder(), 1);
    EXPECT_FALSE(sensor->IsLeadSensor());
    NameChannel(interface.first, QStringLiteral("A"), 0);
    EXPECT_TRUE(sensor->IsLeadSensor());
    // Interfaces outside 24, 29 and the wireless sensors: always the lead.
    NamingInterface wired(5, 0);
    sensor->AttachToInterface(&wired);
    EXPECT_TRUE(sensor->IsLeadSensor());
}

using TestSupport::RefuseSensors;

TEST_F(QuarvoSensorEvents, AvailabilityForUse)
{
    QuarvoSensor* sensor = sensors.Make(7);
    owned.emplace_back(sensor);
    EXPECT_TRUE(sensor->IsAvailableForUse());
    // Each obstacle is undone before the next is tried, so a single cause explains each refusal: a
    // reference held, the lock, then a listener that says no.
    sensor->AddRef();
    EXPECT_FALSE(sensor->IsAvailableForUse());
    sensor->Release();
    sensor->SetLocked(true);
    EXPECT_FALSE(sensor->IsAvailableForUse());
    sensor->SetLocked(false);
    {
        RefuseSensors refuse(hardware);
        EXPECT_FALSE(sensor->IsAvailableForUse());
    }
    // This sensor is free and unlocked and nobody refuses it. The photogate timer attribute in its
    // definition alone makes it unavailable.
    QuarvoSensor* gate = sensors.Make(8, QStringLiteral("IsPhotogateTimer=\"1\""));
    owned.emplace_back(gate);
    EXPECT_FALSE(gate->IsAvailableForUse());
}

// Deletion asks its own query: a listener that refuses a detected sensor the
// channel has no say in it, and one that holds the sensor's data keeps it.
TEST_F(QuarvoSensorEvents, ASensorMayBeDeletedUnlessLockedUsedOrRefusedByADeleteListener)
{
    QuarvoSensor* sensor = sensors.Make(7);
    owned.emplace_back(sensor);
    EXPECT_TRUE(sensor->CanBeDeleted());
    sensor->AddRef();
    EXPECT_FALSE(sensor->CanBeDeleted());
    sensor->Release();
    sensor->SetLocked(true);
    EXPECT_FALSE(sensor->CanBeDeleted());
    sensor->SetLocked(false);
    {
        // The two blocks mirror each other. A refusal on the delete query blocks deletion and
        // leaves use possible, and a refusal on the sensor query does the reverse. If both answers
        // came from one query, one of the blocks would fail.
        RefuseSensors refuse(hardware, &Drosk::IDrosk::SensorDeleteQuery);
        EXPECT_FALSE(sensor->CanBeDeleted());
        EXPECT_TRUE(sensor->IsAvailableForUse());
    }
    {
        RefuseSensors refuse(hardware, &Drosk::IDrosk::SensorQuery);
        EXPECT_TRUE(sensor->CanBeDeleted());
        EXPECT_FALSE(sensor->IsAvailableForUse());
    }
    // Once the listeners are gone the sensor can be deleted again, so a refusal is asked for anew
    // and not remembered.
    EXPECT_TRUE(sensor->CanBeDeleted());
}

TEST_F(QuarvoSensorEvents, AMaskChangeAnnouncesLostMeasurementsFirstAndNeverInternalOnes)
{
    NamingInterface interface(5, 0);
    // This sensor's definition has no command for reading a mask. The interface offers 3, but the
    // stored mask stays at -1.
    QuarvoSensor* withoutMask = OnBoth(interface, 8, {}, 3);
    owned.emplace_back(withoutMask);
    interface.mask = 3;
    withoutMask->UpdateMeasurementMask();
    EXPECT_EQ(withoutMask->GetStoredMeasurementMask(), -1);
    withoutMask->AttachToInterface(nullptr);

    // It reports its active measurements as a one-byte mask.
    QuarvoSensor* sensor = sensors.Make(7, {}, 3, QStringLiteral("<SupportedCmd ID=\"64\" Size=\"1\"/>"));
    owned.emplace_back(sensor);
    // Without a read size the updates below would change nothing and the checks would mean little,
    // so the test stops here if it is zero.
    ASSERT_GT(sensor->GetMaskReadSize(), 0);
    interface.first.SetSensor(sensor);
    sensor->AttachToInterface(&interface);
    sensor->SetChannels({&interface.first});
    // The interface still answers 3, binary 011, so measurements 0 and 1 form the starting point.
    // The log is cleared afterwards because only changes from that state are of interest.
    sensor->UpdateMeasurementMask();
    log.Clear();
    // 6 is binary 110: bit 0 goes, bit 1 stays and bit 2 arrives. The loss of measurement 0 is
    // announced before the gain of measurement 2, and the unchanged measurement 1 stays silent.
    interface.mask = 6;
    sensor->UpdateMeasurementMask();
    EXPECT_EQ(log.Events(), (QStringList{"MeasurementAvailabilityChanged 0", "MeasurementMaskChanged 2"}));
    log.Clear();
    // Reading the same mask again raises nothing, since events follow differences and not reads.
    sensor->UpdateMeasurementMask();
    EXPECT_TRUE(log.Events().isEmpty());
    // Going from 110 back to 011 loses measurement 2 and gains measurement 0. Measurement 2 is now
    // internal, so its loss goes unannounced, but the stored mask still becomes 3.
    sensor->GetMeasurementList(true)[2]->SetInternal(true);
    interface.mask = 3;
    sensor->UpdateMeasurementMask();
    EXPECT_EQ(log.Events(), QStringList{"MeasurementMaskChanged 0"});
    EXPECT_EQ(sensor->GetStoredMeasurementMask(), 3);

    // A read that fails says nothing: no measurement is announced.
    interface.mask = -1;
    log.Clear();
    sensor->UpdateMeasurementMask();
    sensor->ResetMeasurementMask();
    EXPECT_TRUE(log.Events().isEmpty());
    EXPECT_EQ(sensor->GetStoredMeasurementMask(), 3);
}

TEST_F(QuarvoSensorEvents, ShowingHidingAndRemovingMeasurements)
{
    QuarvoSensor* sensor = sensors.Make(7, {}, 2);
    owned.emplace_back(sensor);
    QuarvoMeasurement* measurement = sensor->GetMeasurementList(true).front();
    struct Case {
        bool internalBefore;
        bool enabled;
        bool shown;
        bool announce;
        QStringList events;
    };
    // The columns are internal before, enabled, shown and announce. Only a measurement that ends
    // up both disabled and hidden is reported removed; just hidden or just disabled stays silent.
    // Turning an internal one visible reports it as added, and one already visible is reported as
    // shown only when announce is set. The cases share one measurement, so its enabled state
    // carries over from one to the next.
    const Case cases[] = {
        {true, true, true, false, {"MeasurementAdded"}},  {false, true, true, false, {}},
        {false, true, true, true, {"MeasurementShown"}},  {false, false, false, false, {"MeasurementRemoved 1"}},
        {false, true, false, false, {}},                  {false, false, true, false, {}},
    };
    for (const Case& test : cases) {
        measurement->SetInternal(test.internalBefore);
        // Cleared after the internal flag is set up, so the log holds only what the call below
        // raises.
        log.Clear();
        EXPECT_TRUE(sensor->SetMeasurementShown(measurement->GetId(), test.enabled, test.shown, test.announce, true));
        EXPECT_EQ(log.Events(), test.events) << test.enabled << test.shown << test.announce << test.internalBefore;
        EXPECT_EQ(measurement->IsInternal(), !test.shown);
        EXPECT_EQ(measurement->IsVisible(), test.shown);
        EXPECT_EQ(measurement->IsEnabled(), test.enabled);
    }
    // An id the sensor doesn't have is refused with false.
    EXPECT_FALSE(sensor->SetMeasurementShown(99, true, true, true, true));

    QuarvoSensor* other = sensors.Make(8);
    owned.emplace_back(other);
    // A sensor refuses to show or remove a measurement that belongs to another sensor.
    EXPECT_FALSE(sensor->ShowMeasurement(other->GetMeasurementList(true).front()));
    EXPECT_FALSE(sensor->RemoveMeasurement(other->GetMeasurementList(true).front(), false));
    measurement->SetInternal(true);
    log.Clear();
    EXPECT_TRUE(sensor->ShowMeasurement(measurement));
    // With true the measurement remains with the sensor, so the repeated call succeeds as well.
    // Being hidden already, it raises no second event.
    EXPECT_TRUE(sensor->RemoveMeasurement(measurement, true));
    EXPECT_TRUE(sensor->RemoveMeasurement(measurement, true));
    EXPECT_EQ(log.Events(), (QStringList{"MeasurementShown", "MeasurementRemoved 1"}));
    // With false it leaves the list for good, which takes the count from 2 to 1. The pointer is
    // not used after this.
    EXPECT_TRUE(sensor->RemoveMeasurement(measurement, false));
    EXPECT_EQ(sensor->GetMeasurementList(true).size(), 1u);
}

TEST_F(QuarvoSensorEvents, MovingChannelsCarriesTheProbe)
{
    NamingInterface interface(5, 0);
    NamingInterface target(5, 0);
    QuarvoSensor* sensor = OnBoth(interface);
    owned.emplace_back(sensor);
    interface.second.SetProbe(5, ZHWResourceInfo::Instance());
    // The two lists pair up by position, so one source without a target is refused, and so is an
    // empty move. Neither attempt alters the sensor's channels.
    EXPECT_FALSE(sensor->MoveChannels({&interface.first}, {}));
    EXPECT_FALSE(sensor->MoveChannels({}, {}));
    EXPECT_EQ(sensor->GetChannels().size(), 2u);

    EXPECT_TRUE(sensor->MoveChannels({&interface.second}, {&target.second}));
    // The new channel takes the place of the old one, so the order of the list is kept. The probe
    // id 5 moves along, and the channel left behind has neither sensor nor probe.
    EXPECT_EQ(sensor->GetChannels(), (std::vector<Drosk::IInterfaceChannel*>{&interface.first, &target.second}));
    EXPECT_EQ(target.second.GetSensor(), sensor);
    EXPECT_EQ(target.second.GetProbeId(), 5);
    EXPECT_EQ(interface.second.GetSensor(), nullptr);
    EXPECT_EQ(interface.second.GetProbeId(), 0);
    sensor->RemoveChannel(&interface.first);
    EXPECT_EQ(sensor->GetChannels(), std::vector<Drosk::IInterfaceChannel*>{&target.second});
}

}  // namespace

namespace {

TEST(QuarvoSensorCustomTimers, AnUnnamedTimerIsNumberedAfterTheMeasurementsAndAnnounced)
{
    QuarvoHardware hardware;
    HardwareTestSupport::ManagerSensors sensors(hardware);
    HardwareEventLog log(hardware);
    std::unique_ptr<QuarvoSensor> sensor(sensors.Make(1129, {}, 2));
    log.Clear();
    // The sensor has two measurements, so the new one becomes number 3, both in its name and as
    // its id. The second argument asks for the announcement: with true the adding and added events
    // enclose the one for the measurement itself, and with false, below, none is raised.
    QuarvoMeasurement* timer = sensor->AddCustomTimerMeasurement(QString(), true);
    EXPECT_EQ(timer->GetName(), QStringLiteral("Custom Timer #3"));
    EXPECT_EQ(timer->GetId(), 3);
    EXPECT_EQ(timer->GetDefaultUnit(), 256);
    EXPECT_TRUE(timer->IsVisible());
    EXPECT_EQ(timer->GetSensor(), sensor.get());
    EXPECT_EQ(log.Events(), (QStringList{"SensorMeasurementsAdding", "MeasurementAdded", "SensorMeasurementsAdded"}));
    log.Clear();
    EXPECT_EQ(sensor->AddCustomTimerMeasurement(QStringLiteral("Lap"), false)->GetName(), QStringLiteral("Lap"));
    EXPECT_TRUE(log.Events().isEmpty());
}

}  // namespace

namespace {

// The codes and details of the HardwareError events raised.
class ErrorRecorder final : public ZEventHandlerHost {
public:
    explicit ErrorRecorder(QuarvoHardware& hardware)
    {
        hardware.HardwareError.AddHandler(
            ZTwoArgDelegate<ErrorRecorder, ErrorRecorder, Drosk::IDrosk&, Drosk::ErrorEventArgs&>(
                this, &ErrorRecorder::OnError));
    }
    std::vector<std::pair<int, int>> errors;

private:
    // Code and detail are kept in the order raised, so a test can check both the values and the
    // number of errors.
    void OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs& args) { errors.emplace_back(args.code, args.detail); }
};

TEST(QuarvoSensorErrors, OneErrorPerRunWithTheInterfacesCode)
{
    // Each pair is an interface type and the error code expected for it. The first four types have
    // a code of their own, while 5 and 1030 show the general code 1. The detail is the interface
    // type in each case.
    const std::pair<int, int> cases[] = {{1059, 7}, {1060, 8}, {1072, 9}, {1074, 10}, {5, 1}, {1030, 1}};
    for (const auto& [type, code] : cases) {
        QuarvoHardware hardware;
        HardwareTestSupport::ManagerSensors sensors(hardware);
        ErrorRecorder recorder(hardware);
        ManagedInterface interface(type, 0);
        std::unique_ptr<QuarvoSensor> sensor(sensors.Make(3));
        sensor->AttachToInterface(&interface);
        sensor->ReportSensorError();
        // The second report in the same run is swallowed. ResetForStart opens a new run, so the
        // next report gets through and the count reaches 2.
        sensor->ReportSensorError();
        EXPECT_EQ(recorder.errors, (std::vector<std::pair<int, int>>{{code, type}})) << type;
        sensor->ResetForStart();
        sensor->ReportSensorError();
        EXPECT_EQ(recorder.errors.size(), 2u) << type;
        sensor->AttachToInterface(nullptr);
    }
}

}  // namespace

namespace {

TEST(QuarvoSensorEnd, ADeletedSensorAnnouncesItsMeasurementsRemoved)
{
    QuarvoHardware hardware;
    HardwareTestSupport::ManagerSensors sensors(hardware);
    HardwareEventLog log(hardware);
    // Held by a raw pointer because the deletion itself is the step under test. The log has to
    // outlive the sensor to record it.
    QuarvoSensor* sensor = sensors.Make(3, {}, 2);
    log.Clear();
    delete sensor;
    // One event for each of the two measurements, with 0 where hiding a measurement logs 1.
    EXPECT_EQ(log.Events(), (QStringList{"MeasurementRemoved 0", "MeasurementRemoved 0"}));
}

}  // namespace
