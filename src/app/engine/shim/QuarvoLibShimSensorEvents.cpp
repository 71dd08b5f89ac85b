/*
 * Keeps the shim's sensor and measurement records in step with the hardware events and raises page
 * events when something needs zeroing, configuring or placing. Handlers that touch the records
 * first offer the call to HandOnToHomeThread and stop if it takes it. A disconnected sensor loses
 * its record at once or has its UUID queued for the timer, which then asks the interface to remove
 * the sensor; the removal event that follows deletes the record. Records point at each other as
 * partners and may also sit in the channel wait list, so they are deleted through
 * DeleteSensorRecord.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/EnginePageEvents.h"
#include "app/engine/shim/SensorRecordOrder.h"
#include "core/threads/ZTimer.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"

#include <QtCore/QMutexLocker>

namespace {


bool IsTimerOrGateSensor(int id)
{
    return id == QuarvoLibShim::kPhotogateTimerId || id == QuarvoLibShim::kDigitalTimerId ||
           id == QuarvoLibShim::kFirstGateId || id == QuarvoLibShim::kSecondGateId;
}

bool IsGateSensor(int id)
{
    return id == QuarvoLibShim::kFirstGateId || id == QuarvoLibShim::kSecondGateId;
}

Drosk::IInterfaceChannel* FirstChannelOf(const Drosk::ISensor& sensor)
{
    // A sensor may have no channels, so callers have to expect null here.
    const std::vector<Drosk::IInterfaceChannel*>& channels = sensor.GetChannels();
    return channels.empty() ? nullptr : channels.front();
}

QString OwnSensorName(const Drosk::ISensor& sensor)
{
    return sensor.GetName();
}

// The digital ports 6 and 7 of a multi-port interface are counted, never
// offered for configuration.
bool IsCountedDigitalPort(const Drosk::IInterfaceChannel& channel)
{
    // The connect and disconnect handlers share this test, so a port that raised the count on
    // connection is the kind that lowers it on disconnection. A channel without an interface is
    // not counted.
    const Drosk::IInterface* interface = channel.GetInterface();
    return channel.GetKind() == QuarvoLibShim::kDigitalChannelType && interface != nullptr &&
           interface->GetType() == QuarvoLibShim::kMultiPortInterfaceType &&
           (channel.GetIndex() == 6 || channel.GetIndex() == 7);
}

}  // namespace

// ---- Sensor records ----

QLSSensor* QuarvoLibShim::FindRecordOfSensor(const Drosk::ISensor* sensor) const
{
    for (QLSSensor* record : m_sensors)
        if (record->sensor == sensor)
            return record;
    return nullptr;
}

QLSSensor* QuarvoLibShim::FindRecordByUuid(const QUuid& sensorId) const
{
    // Matches by UUID instead of by address, which still works when the event hands over a
    // different object for the same sensor. Records without a sensor are skipped.
    for (QLSSensor* record : m_sensors)
        if (record->sensor != nullptr && record->sensor->GetUuid() == sensorId)
            return record;
    return nullptr;
}

void QuarvoLibShim::AddSensorRecord(Drosk::ISensor& sensor, bool fromAddition)
{
    // The record is owned by m_sensors from the append below until DeleteSensorRecord; the sensor
    // itself is only pointed at.
    auto* record = new QLSSensor;
    record->sensor = &sensor;
    QString name = ZHWResourceInfo::Instance().GetSensorName(sensor.GetId());
    // The sensor's own name stands in only for an added sensor; a merely connected one without a
    // resource name keeps an empty name.
    if (name.isEmpty() && fromAddition)
        name = OwnSensorName(sensor);
    record->name = name.toStdString();
    const bool timerOrGate = IsTimerOrGateSensor(sensor.GetId());
    // Timers and gates start unconfigured, which lets GetUnconfiguredTimerSensors report them. For
    // example, a first gate that comes in through OnSensorAdded gets configured false and
    // pairingState 0, through OnSensorConnected false and -1, while an ordinary sensor gets true
    // and -1 either way.
    record->configured = !timerOrGate;
    record->pairingState = timerOrGate && fromAddition ? 0 : -1;
    m_sensors.append(record);
    // Sorting moves only the pointers in the list, so partner links between records stay valid.
    SortSensorRecords(m_sensors);
}

void QuarvoLibShim::DeleteSensorRecord(QLSSensor* record)
{
    // Every reference held in the two lists and in other records' partner fields has to go before
    // the delete, or it would dangle. A gate that loses its partner this way counts as unpartnered
    // again.
    m_sensors.removeOne(record);
    m_channelWaitList.removeAll(record);
    for (QLSSensor* other : m_sensors)
        if (other->partner == record)
            other->partner = nullptr;
    delete record;
}

void QuarvoLibShim::OnSensorAdded(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args)
{
    // The null test runs only when the call was not handed on, because a true result
    // short-circuits it.
    if (HandOnToHomeThread(&QuarvoLibShim::OnSensorAdded, sender, args) || args.sensor == nullptr)
        return;
    // An earlier connection may already have made the record; a second one would list the sensor
    // twice.
    if (FindRecordOfSensor(args.sensor) != nullptr)
        return;
    AddSensorRecord(*args.sensor, true);
    NotifySensorsZeroable();
}

void QuarvoLibShim::OnSensorConnected(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnSensorConnected, sender, args) || args.sensor == nullptr)
        return;
    // A known sensor keeps its record with name, pairing and configured state, so reconnecting
    // does not reset them.
    if (FindRecordOfSensor(args.sensor) == nullptr)
        AddSensorRecord(*args.sensor, false);
    NotifySensorsZeroable();
}

void QuarvoLibShim::OnSensorRemoved(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnSensorRemoved, sender, args))
        return;
    if (QLSSensor* record = FindRecordOfSensor(args.sensor))
        DeleteSensorRecord(record);
    NotifySensorsZeroable();
}

bool QuarvoLibShim::QualifiesForDelayedRemoval(const Drosk::ISensor& sensor) const
{
    const Drosk::IInterfaceChannel* first = FirstChannelOf(sensor);
    // The timer handler later needs the interface and passes it the first channel, so a sensor
    // lacking either is not queued. Locked sensors are not queued either; their record is deleted
    // at once.
    if (first == nullptr || sensor.GetInterface() == nullptr || m_sensorsLocked)
        return false;
    return m_datasheets->IsSensorInGroup(sensor.GetId(), kShownAsConnectedSensorGroup) ||
           first->GetKind() == kDigitalChannelType;
}

void QuarvoLibShim::OnSensorDisconnected(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnSensorDisconnected, sender, args) || args.sensor == nullptr)
        return;
    // The same lock is taken by OnTimerElapsed, so the queue cannot be emptied between the timer
    // check and the append.
    QMutexLocker lock(&m_removalLock);
    if (QLSSensor* record = FindRecordByUuid(args.sensor->GetUuid())) {
        if (QualifiesForDelayedRemoval(*args.sensor)) {
            // A later disconnection joins the batch of the first.
            if (!m_timer->QtTimer().isActive())
                m_timer->Start();
            // Only the UUID is kept, since the sensor object may be gone when the timer fires. The
            // record stays in m_sensors meanwhile.
            m_removalQueue.append(args.sensor->GetUuid());
        } else {
            DeleteSensorRecord(record);
        }
    }
    NotifySensorsZeroable();
}

void QuarvoLibShim::OnSensorTurnedOnOrOff(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnSensorTurnedOnOrOff, sender, args))
        return;
    NotifySensorsZeroable();
}

void QuarvoLibShim::OnTimerElapsed(ZTimer&, ZTimerElapsedEventArgs&)
{
    // Held through the whole batch. OnSensorRemoved, which the removals below lead to, does not
    // take this lock.
    QMutexLocker lock(&m_removalLock);
    m_timer->Stop();
    // The queue is emptied before the batch is worked through, so each entry is handled once and
    // the next disconnection begins a new batch. Two sensors unplugged shortly after each other
    // are thus removed in one pass.
    const QList<QUuid> queued = std::exchange(m_removalQueue, {});
    for (const QUuid& sensorId : queued) {
        Drosk::ISensor* sensor = m_hardware != nullptr ? m_hardware->FindSensorByUuid(sensorId) : nullptr;
        Drosk::IInterface* interface = sensor != nullptr ? sensor->GetInterface() : nullptr;
        if (interface == nullptr)
            continue;
        // Raises SensorRemoved, which deletes the record. A sensor whose
        // data are still wanted frees its channel and waits, unconnected and
        // with its measurements, for the user to delete them.
        const bool kept = !sensor->CanBeDeleted();
        interface->RemoveSensor(FirstChannelOf(*sensor), kept, kept, nullptr);
    }
}

void QuarvoLibShim::NotifySensorsZeroable()
{
    // One sensor that supports zeroing, is connected and is turned on is enough. The event is
    // raised even if the answer has not changed, and an empty list reports 0.
    bool zeroable = false;
    for (const QLSSensor* record : m_sensors) {
        const Drosk::ISensor* sensor = record->sensor;
        if (sensor != nullptr && sensor->SupportsZeroOnStart() && sensor->IsConnected() && sensor->IsUserTurnedOn()) {
            zeroable = true;
            break;
        }
    }
    RaiseEnginePageEvent("SensorsAreZeroable", FormatEventBody("isZeroable:%1", {zeroable ? 1 : 0}));
}

// ---- Measurement records ----

void QuarvoLibShim::OnMeasurementAdded(Drosk::IDrosk& sender, Drosk::MeasurementAddedEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnMeasurementAdded, sender, args) || args.measurement == nullptr)
        return;
    Drosk::IMeasurement& measurement = *args.measurement;
    // Only measurements that deliver data are kept.
    if (measurement.GetDataStreamProvider() == nullptr)
        return;
    auto* record = new QLSMeasurement(&measurement);
    // A measurement without a sensor is looked up under sensor id 0, and the measurement's own
    // name is used if that finds nothing.
    const Drosk::ISensor* sensor = measurement.GetSensor();
    QString name = ZHWResourceInfo::Instance().GetMeasurementName(sensor != nullptr ? sensor->GetId() : 0,
                                                                  measurement.GetId());
    if (name.isEmpty())
        name = measurement.GetName();
    record->name = name.toStdString();
    m_measurements.append(record);
    double scale = 1.0;
    double offset = 0.0;
    // The two values reach the record only when a conversion exists; otherwise it keeps those it
    // was constructed with. GetOneSample later reports reading * unitScale + unitOffset.
    if (m_datasheets->GetUnitConversion(measurement.GetUnitType(), measurement.GetDefaultUnit(),
                                                         scale, offset)) {
        record->unitScale = scale;
        record->unitOffset = offset;
    }
}

void QuarvoLibShim::OnMeasurementRemoved(Drosk::IDrosk& sender, Drosk::MeasurementRemovedEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnMeasurementRemoved, sender, args))
        return;
    for (QLSMeasurement* record : m_measurements) {
        if (record->measurement == args.measurement) {
            m_measurements.removeOne(record);
            delete record;
            // Returning right away is needed because removeOne has changed the list this loop is
            // walking.
            return;
        }
    }
}

// ---- Configuration requests ----

QLSSensor* QuarvoLibShim::FindPartneredGate(const Drosk::ISensor& other) const
{
    for (QLSSensor* record : m_sensors)
        if (record->sensor != nullptr && record->sensor != &other && IsGateSensor(record->sensor->GetId()) &&
            record->partner != nullptr)
            return record;
    return nullptr;
}

void QuarvoLibShim::OnSensorConfigurationRequested(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnSensorConfigurationRequested, sender, args) || args.sensor == nullptr)
        return;
    Drosk::ISensor& sensor = *args.sensor;
    if (m_suppressedSensors.contains(sensor.GetUuid()))
        return;
    QLSSensor* record = FindRecordOfSensor(&sensor);
    // Restoring comes before any pairing or question to the page; success ends the request.
    if (record != nullptr && RestoreDigitalSensor(*record))
        return;
    if (IsGateSensor(sensor.GetId())) {
        // Once another gate has a partner, this gate joins the same one and the page is not asked.
        // If gate A is partnered with record T, a request for gate B links B to T: pairingState
        // becomes 2 and B's partner T, or 3 with no new partner if linking fails. With no
        // partnered gate the request goes on to the page.
        if (const QLSSensor* led = FindPartneredGate(sensor)) {
            if (record == nullptr)
                return;
            QLSSensor* partner = led->partner;
            if (LinkGateSensors(*record, *partner)) {
                record->pairingState = 2;
                record->partner = partner;
            } else {
                record->pairingState = 3;
            }
            return;
        }
    }
    RaiseEnginePageEvent("AdapterConfigurationRequested",
                         FormatEventBody("ID:%1, name:\"%2\", EUID:'%3'",
                                         {sensor.GetId(), OwnSensorName(sensor),
                                          sensor.GetUuid().toString(QUuid::WithBraces)}));
}

// ---- Channels ----

void QuarvoLibShim::OnChannelConnected(Drosk::IDrosk& sender, Drosk::ChannelEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnChannelConnected, sender, args) || args.channel == nullptr)
        return;
    Drosk::IInterfaceChannel& channel = *args.channel;
    if (channel.GetKind() != kDigitalChannelType)
        return;
    // A multi-port interface's own digital port is counted and never asks
    // the page; it may still bring back a sensor remembered on it.
    if (IsCountedDigitalPort(channel)) {
        // AddFreeChannelLists offers a digital port only while this count is above zero.
        ++m_digitalPortCount;
        if (channel.GetSensor() == nullptr)
            RestoreSensorOnChannel(channel);
        return;
    }
    // Waiting sensors get the channel first. The sensor test below is made afterwards, so a
    // channel filled here raises no question.
    if (!m_channelWaitList.isEmpty())
        PlacePendingSensor(channel);
    const Drosk::IInterface* interface = channel.GetInterface();
    // The order of the conditions matters: RestoreSensorOnChannel acts on the channel, so it is
    // tried only on an empty one, and the page is asked only if it fails.
    if (interface != nullptr && interface->GetType() > 2 && channel.GetSensor() == nullptr &&
        !RestoreSensorOnChannel(channel))
        RaiseEnginePageEvent("ChannelConfigurationRequested",
                             FormatEventBody("digital: true, channelIndex: %1, channelType: %2",
                                             {channel.GetIndex(), channel.GetKind()}));
}

void QuarvoLibShim::OnChannelDisconnected(Drosk::IDrosk& sender, Drosk::ChannelEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnChannelDisconnected, sender, args) || args.channel == nullptr)
        return;
    if (IsCountedDigitalPort(*args.channel))
        --m_digitalPortCount;
}

// Answers true until m_started is set. It is not handed to the home thread, because the asker
// reads the answer from args.
void QuarvoLibShim::OnSensorQuery(Drosk::IDrosk&, Drosk::SensorQueryEventArgs& args)
{
    // Answered in place from any thread: the flag is atomic.
    args.answer = !m_started;
}
