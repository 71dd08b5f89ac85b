/*
 * Makes sensors from datasheet entries, keeps those without a channel in m_unconnectedSensors and
 * answers questions about sensors, measurements and channels. Many queries build a fresh flat
 * list, with unconnected sensors first, then those on the interfaces, then the custom timer
 * sensor, and filter or search it. Taking a sensor off the unconnected list leaves the caller
 * responsible for it, while the deleting methods end in DestroySensor. The lists hold plain
 * pointers, so a sensor has to leave them before it is deleted.
 */
#include "hardware/manager/QuarvoHardware.h"

#include <QtXml/QDomDocument>

#include <set>

#include "data/values/ZRestoredSensorList.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

namespace {

// The sensor created with this id is remembered in m_specialSensor, and FindSensorById answers
// from there.
constexpr int kSpecialSensorId = 33002;
// Asked for by a channel, this id also takes the sensors it stands for.
constexpr int kStandInSensorId = 221;
constexpr int kDigitalTimerSensorId = 1129;

// Id 22128 also takes the sensors of these two id ranges.
bool MatchesUnconnectedId(int wanted, int id)
{
    if (id == wanted)
        return true;
    // The match works one way: a request for 22128 accepts 21005 but not 21020, and a request for
    // 21005 accepts nothing but 21005.
    return wanted == 22128 && ((id >= 21001 && id <= 21010) || (id >= 21030 && id <= 21035));
}

// Keeps the order of the given list, so callers that pass the result of CollectAllSensors get
// unconnected sensors first.
template <class Predicate>
QVector<Drosk::ISensor*> SensorsWhere(const std::vector<QuarvoSensor*>& sensors, Predicate keep)
{
    QVector<Drosk::ISensor*> kept;
    for (QuarvoSensor* sensor : sensors)
        if (keep(*sensor))
            kept.append(sensor);
    return kept;
}

// The channels of the interfaces, interface by interface, that pass the test.
template <class Predicate>
QVector<Drosk::IInterfaceChannel*> ChannelsWhere(const QVector<QuarvoInterface*>& interfaces, Predicate keep)
{
    QVector<Drosk::IInterfaceChannel*> kept;
    for (const QuarvoInterface* interface : interfaces)
        for (QuarvoInterfaceChannel* channel : interface->GetChannelList())
            if (keep(*channel))
                kept.append(channel);
    return kept;
}

}  // namespace

const ZDatasheetDatabase& QuarvoHardware::Datasheets() const
{
    // A database set on this manager takes precedence over the shared instance.
    return m_datasheets != nullptr ? *m_datasheets : ZDatasheetDatabase::Instance();
}

void QuarvoHardware::DestroySensor(QuarvoSensor* sensor)
{
    if (sensor == nullptr)
        return;
    // Has to run while the sensor still exists, before the pointer becomes invalid.
    ForgetDeletedSensor(sensor);
    delete sensor;
}

// ---- Collections ----

void QuarvoHardware::AppendInterfaceSensors(std::vector<QuarvoSensor*>& sensors,
                                           std::vector<QuarvoSensor*>& channelSensors) const
{
    for (const QuarvoInterface* interface : m_interfaces) {
        // channelSensors is a scratch list used again for each interface. The loop needs
        // GetSensors to replace its contents, or the sensors of earlier interfaces would be added
        // once more.
        interface->GetSensors(channelSensors);
        for (QuarvoSensor* sensor : channelSensors)
            if (sensor != nullptr)
                sensors.push_back(sensor);
    }
}

void QuarvoHardware::CollectInterfaceSensors(std::vector<QuarvoSensor*>& sensors) const
{
    std::vector<QuarvoSensor*> channelSensors;
    // Cleared here because AppendInterfaceSensors adds to what the list already holds.
    sensors.clear();
    AppendInterfaceSensors(sensors, channelSensors);
}

void QuarvoHardware::CollectAllSensors(std::vector<QuarvoSensor*>& sensors) const
{
    std::vector<QuarvoSensor*> channelSensors;
    CollectAllSensors(sensors, channelSensors);
}

// The order of the result matters to the finds, which return the first match. The second parameter
// is working space whose contents mean nothing to the caller afterwards.
void QuarvoHardware::CollectAllSensors(std::vector<QuarvoSensor*>& sensors,
                                      std::vector<QuarvoSensor*>& channelSensors) const
{
    sensors.clear();
    for (QuarvoSensor* sensor : m_unconnectedSensors)
        if (sensor != nullptr)
            sensors.push_back(sensor);
    AppendInterfaceSensors(sensors, channelSensors);
    if (QuarvoSensor* customTimers = CustomTimerSensor())
        sensors.push_back(customTimers);
}

QuarvoSensor* QuarvoHardware::CustomTimerSensor() const
{
    // Null without a digital interface, so callers have to check the result.
    return m_digitalInterface ? m_digitalInterface->GetCustomTimerSensor() : nullptr;
}

void QuarvoHardware::CollectAllMeasurements(std::vector<QuarvoMeasurement*>& measurements) const
{
    std::vector<QuarvoSensor*> sensors;
    std::vector<QuarvoSensor*> channelSensors;
    CollectAllMeasurements(measurements, sensors, channelSensors);
}

// Leaves out internal measurements and those of the custom timer sensor, although that sensor is
// in the collected list. StartSampling adds the custom timers itself and would otherwise handle
// them twice.
void QuarvoHardware::CollectAllMeasurements(std::vector<QuarvoMeasurement*>& measurements,
                                           std::vector<QuarvoSensor*>& sensors,
                                           std::vector<QuarvoSensor*>& channelSensors) const
{
    CollectAllSensors(sensors, channelSensors);
    measurements.clear();
    const QuarvoSensor* customTimers = CustomTimerSensor();
    // The test for the custom timer sensor sits in the inner loop's condition, so for that sensor
    // the loop ends before its first pass.
    for (const QuarvoSensor* sensor : sensors)
        for (int i = 0; sensor != customTimers && i < sensor->GetMeasurementCount(); ++i)
            if (QuarvoMeasurement* measurement = sensor->GetMeasurementAt(i); !measurement->IsInternal())
                measurements.push_back(measurement);
}

// ---- Sensor creation and the unconnected list ----

QuarvoSensor* QuarvoHardware::CreateSensorFromElement(const QDomElement& element)
{
    // Held by a unique_ptr until the load has succeeded, so the early return deletes a sensor that
    // was only half set up.
    auto sensor = std::make_unique<QuarvoSensor>(0, SensorEnvironment{this, nullptr, {}, &m_settingsLoad});
    const MeasurementMacroServices services{&m_derivativeSettings};
    if (!sensor->LoadFromDatasheet(element, Datasheets(), services, &m_triggerState))
        return nullptr;
    // Set after the load, so that the member does not point to a sensor deleted by the early
    // return. It does not own the sensor; ownership goes to the caller with release.
    if (sensor->GetId() == kSpecialSensorId)
        m_specialSensor = sensor.get();
    return sensor.release();
}

QuarvoSensor* QuarvoHardware::CreateSensorById(int id)
{
    QDomElement element;
    // An id without a datasheet entry gives null, which AddUnconnectedSensorOfId passes on.
    if (!Datasheets().GetSensorElement(id, element))
        return nullptr;
    return CreateSensorFromElement(element);
}

void QuarvoHardware::AddUnconnectedSensor(QuarvoSensor* sensor)
{
    // A sensor is listed at most once, and a second call for it raises no event.
    if (sensor == nullptr || m_unconnectedSensors.contains(sensor))
        return;
    m_unconnectedSensors.append(sensor);
    Drosk::SensorEventArgs named(sensor);
    SensorNameChanged.Raise(*this, named);
}

bool QuarvoHardware::RemoveUnconnectedSensor(QuarvoSensor* sensor)
{
    if (sensor == nullptr)
        return false;
    // The result tells whether the sensor was on the list; AddInterface uses it to put a refused
    // sensor back.
    return m_unconnectedSensors.removeOne(sensor);
}

QuarvoSensor* QuarvoHardware::TakeUnconnectedSensorById(int id)
{
    return TakeUnconnectedSensorWhere(
        [id](const QuarvoSensor& sensor) { return MatchesUnconnectedId(id, sensor.GetId()); });
}

QuarvoSensor* QuarvoHardware::TakeUnconnectedSensorByUuid(int id, const QUuid& uuid)
{
    // A null UUID identifies nothing, and without this check it would match a sensor whose own
    // UUID is null.
    if (uuid.isNull())
        return nullptr;
    return TakeUnconnectedSensorWhere(
        [id, &uuid](const QuarvoSensor& sensor) { return sensor.GetId() == id && sensor.GetUuid() == uuid; });
}

// Removes the first match from the list and returns it. The sensor is no longer tracked there, so
// the caller has to place it, list it again or delete it.
QuarvoSensor* QuarvoHardware::TakeUnconnectedSensorWhere(const std::function<bool(const QuarvoSensor&)>& matches)
{
    for (int i = 0; i < m_unconnectedSensors.size(); ++i) {
        QuarvoSensor* sensor = m_unconnectedSensors[i];
        if (sensor != nullptr && matches(*sensor)) {
            // Removing shifts the later entries down, which does no harm here because the search
            // ends at once.
            m_unconnectedSensors.remove(i);
            return sensor;
        }
    }
    return nullptr;
}

QuarvoSensor* QuarvoHardware::TakeUnconnectedSensorForChannel(int id)
{
    // A sensor of group 6 may stand in for the generic one; no other sensor
    // is taken for it.
    return TakeUnconnectedSensorWhere([this, id](const QuarvoSensor& sensor) {
        // The id ranges of MatchesUnconnectedId do not apply here: 22128 takes just a sensor with
        // exactly that id.
        return sensor.GetId() == id || (id == kStandInSensorId && Datasheets().IsSensorInGroup(sensor.GetId(), 6));
    });
}

// Looks for a sensor that still sits on a channel but is not connected. The two indexes are
// written only on success, and they are positions in the current lists, so they have to be used
// before an interface or channel is added or removed.
QuarvoSensor* QuarvoHardware::FindDisconnectedSensor(int id, int& interfaceIndex, int& channelIndex) const
{
    for (int i = 0; i < m_interfaces.size(); ++i) {
        const QuarvoInterface* interface = m_interfaces[i];
        const std::vector<QuarvoInterfaceChannel*> channels = interface->GetChannelList();
        for (size_t c = 0; c < channels.size(); ++c) {
            QuarvoSensor* sensor = channels[c]->GetSensor();
            if (sensor == nullptr || sensor->IsConnected())
                continue;
            // Standing in for the generic id takes more than group 6 here: the interface must also
            // be of a type that can carry sensors. An exact id match needs neither.
            const bool standsIn = id == kStandInSensorId && Datasheets().IsSensorInGroup(sensor->GetId(), 6) &&
                                  QuarvoInterface::IsSensorCapableType(interface->GetType());
            if (sensor->GetId() == id || standsIn) {
                interfaceIndex = i;
                channelIndex = static_cast<int>(c);
                return sensor;
            }
        }
    }
    return nullptr;
}

// Takes a pair of indexes such as FindDisconnectedSensor gives; a pair outside the current lists
// is ignored.
void QuarvoHardware::ClearChannelSensor(int interfaceIndex, int channelIndex)
{
    if (interfaceIndex < 0 || interfaceIndex >= m_interfaces.size())
        return;
    const std::vector<QuarvoInterfaceChannel*> channels = m_interfaces[interfaceIndex]->GetChannelList();
    if (channelIndex >= 0 && channelIndex < static_cast<int>(channels.size()))
        channels[static_cast<size_t>(channelIndex)]->DropSensorReference();
}

Drosk::ISensor* QuarvoHardware::AddSensorById(int id)
{
    return AddUnconnectedSensorOfId(id, nullptr, false);
}

Drosk::ISensor* QuarvoHardware::AddUnconnectedSensorFromXml(const QDomElement& element)
{
    // A missing or non-numeric attribute reads as 0, and that id then goes to the datasheet lookup
    // like any other.
    return AddUnconnectedSensorOfId(element.attribute(QStringLiteral("ID")).toInt(nullptr, 10), &element, false);
}

// Shared path of the public ways to add a sensor. The saved settings are loaded after the
// defaults, so they have the last word, and listeners are told once the sensor is set up and
// listed. An unknown id returns null before anything has changed.
QuarvoSensor* QuarvoHardware::AddUnconnectedSensorOfId(int id, const QDomElement* saved, bool attachDefaults)
{
    QuarvoSensor* sensor = CreateSensorById(id);
    if (sensor == nullptr)
        return nullptr;
    if (attachDefaults)
        sensor->ApplyAttachDefaults();
    // Done before the settings are loaded, so a digital sensor is already on the hub when
    // LoadSettings runs.
    PlaceDigitalSensorOnHub(*sensor);
    if (saved != nullptr)
        sensor->LoadSettings(*saved);
    AddUnconnectedSensor(sensor);
    RaiseSensorAdded(sensor);
    return sensor;
}

bool QuarvoHardware::IsRestoredSensorName(const QString& name) const
{
    return ZRestoredSensorList::Instance().Contains(name);
}

void QuarvoHardware::PlaceDigitalSensorOnHub(QuarvoSensor& sensor)
{
    if (!sensor.IsDigitalSensor())
        return;
    // Registers the hub too if it was not on the list yet. If no hub can be made, the sensor is
    // left without one and is still added as unconnected.
    if (IDigitalHub* hub = GetDigitalHub(true))
        hub->AddDigitalSensor(&sensor, -1);
}

Drosk::ISensor* QuarvoHardware::AddUnconnectedSensorForward(int id)
{
    return AddSensorById(id);
}

// Raises the events from the outside in: the sensor, the start of its measurements, each
// measurement that is not internal, then their end. A handler can therefore rely on the sensor
// being known before its measurements arrive.
void QuarvoHardware::RaiseSensorAdded(QuarvoSensor* sensor)
{
    Drosk::SensorEventArgs added(sensor);
    SensorAdded.Raise(*this, added);
    SensorMeasurementsAdding.Raise(*this, added);
    for (int i = 0; i < sensor->GetMeasurementCount(); ++i) {
        QuarvoMeasurement* measurement = sensor->GetMeasurementAt(i);
        if (measurement->IsInternal())
            continue;
        Drosk::MeasurementAddedEventArgs measurementAdded(measurement, false);
        MeasurementAdded.Raise(*this, measurementAdded);
    }
    SensorMeasurementsAdded.Raise(*this, added);
    // The rest concerns the choice of configuration, which applies to digital sensors and to id
    // 221.
    if (!sensor->IsDigitalSensor() && sensor->GetId() != kStandInSensorId)
        return;
    // During a load the sensor is collected in m_restoredSensors and no configuration is
    // requested. Outside a load the request is raised if the timer inputs are free.
    if (m_loading)
        m_restoredSensors.append(sensor);
    else if (sensor->GetTimerInputsFree())
        SensorConfigurationRequested.Raise(*this, added);
}

// Searches the detached sensors only; a sensor on an interface or on the unconnected list is not
// found and gives false.
bool QuarvoHardware::RemoveSensorByUuid(const QUuid& id)
{
    for (auto entry = m_detachedSensors.begin(); entry != m_detachedSensors.end(); ++entry) {
        QuarvoSensor* sensor = entry.key();
        if (sensor->GetUuid() != id)
            continue;
        // Just this id is taken off as a digital sensor and announced; the others are deleted
        // without an event. The event comes while the sensor still exists.
        if (sensor->GetId() == kDigitalTimerSensorId) {
            RemoveDigitalSensor(sensor);
            Drosk::SensorEventArgs removed(sensor);
            SensorRemoved.Raise(*this, removed);
        }
        // Both maps use the pointer as their key, so the entries go before the sensor does. The
        // erased iterator is not used again, because the method returns from inside the loop.
        m_detachedSensors.erase(entry);
        m_digitalIndexes.remove(sensor);
        DestroySensor(sensor);
        return true;
    }
    return false;
}

// The sensor must not be null; both callers check this. Its measurements go first, then its list
// entries, and the event is raised before the deletion so that handlers still receive a live
// object.
void QuarvoHardware::DeleteUnconnectedSensor(QuarvoSensor* sensor)
{
    sensor->RemoveMeasurements(false);
    m_unconnectedSensors.removeAll(sensor);
    m_detachedSensors.remove(sensor);
    Drosk::SensorEventArgs removed(sensor);
    SensorRemoved.Raise(*this, removed);
    DestroySensor(sensor);
}

void QuarvoHardware::RemoveDeletableUnconnectedSensors()
{
    // DeleteUnconnectedSensor takes entries out of the member list, so the loop walks a copy.
    const QVector<QuarvoSensor*> sensors = m_unconnectedSensors;
    for (QuarvoSensor* sensor : sensors)
        if (sensor != nullptr && sensor->CanBeDeleted())
            DeleteUnconnectedSensor(sensor);
    // The loop skips null entries, and they are swept out here.
    m_unconnectedSensors.removeAll(nullptr);
}

void QuarvoHardware::RemoveAllUnconnectedSensors()
{
    const QVector<QuarvoSensor*> sensors = m_unconnectedSensors;
    for (QuarvoSensor* sensor : sensors)
        if (sensor != nullptr)
            DeleteUnconnectedSensor(sensor);
    // The deletions have already removed the sensors themselves; this drops null entries that the
    // loop passed over.
    m_unconnectedSensors.clear();
}

// ---- Lists ----

QVector<Drosk::ISensor*> QuarvoHardware::GetSensors() const
{
    std::vector<QuarvoSensor*> sensors;
    CollectAllSensors(sensors);
    return SensorsWhere(sensors, [](const QuarvoSensor&) { return true; });
}

QVector<Drosk::ISensor*> QuarvoHardware::GetInterfaceSensors() const
{
    // Unlike GetSensors, this leaves out unconnected sensors and the custom timer sensor.
    std::vector<QuarvoSensor*> sensors;
    CollectInterfaceSensors(sensors);
    return SensorsWhere(sensors, [](const QuarvoSensor&) { return true; });
}

QVector<Drosk::ISensor*> QuarvoHardware::GetSwitchedOnInterfaceSensors() const
{
    std::vector<QuarvoSensor*> sensors;
    CollectInterfaceSensors(sensors);
    return SensorsWhere(sensors, [](const QuarvoSensor& sensor) { return sensor.IsSwitchedOn(); });
}

QVector<Drosk::ISensor*> QuarvoHardware::GetNonDigitalInterfaceSensors() const
{
    std::vector<QuarvoSensor*> sensors;
    CollectInterfaceSensors(sensors);
    return SensorsWhere(sensors, [](const QuarvoSensor& sensor) { return !sensor.IsDigitalSensor(); });
}

QVector<Drosk::ISensor*> QuarvoHardware::GetNonDigitalSensors() const
{
    std::vector<QuarvoSensor*> sensors;
    CollectAllSensors(sensors);
    return SensorsWhere(sensors, [](const QuarvoSensor& sensor) { return !sensor.IsDigitalSensor(); });
}

// Keeps what is left after digital sensors, photogate timers and the datasheet groups 16 and 13
// are taken out. The custom timer sensor goes through the same tests as the others.
QVector<Drosk::ISensor*> QuarvoHardware::GetPlainAnalogSensors() const
{
    std::vector<QuarvoSensor*> sensors;
    CollectAllSensors(sensors);
    const ZDatasheetDatabase& datasheets = Datasheets();
    return SensorsWhere(sensors, [&datasheets](const QuarvoSensor& sensor) {
        const int id = sensor.GetId();
        return !sensor.IsDigitalSensor() && !sensor.IsPhotogateTimer() && !datasheets.IsSensorInGroup(id, 16) &&
               !datasheets.IsSensorInGroup(id, 13);
    });
}

QVector<Drosk::ISensor*> QuarvoHardware::GetUnconnectedSensors() const
{
    QVector<Drosk::ISensor*> sensors;
    for (QuarvoSensor* sensor : m_unconnectedSensors)
        sensors.append(sensor);
    return sensors;
}

QVector<Drosk::IMeasurement*> QuarvoHardware::GetMeasurements() const
{
    // The result therefore holds neither internal measurements nor those of the custom timers,
    // although FindMeasurementByUuid does find them.
    std::vector<QuarvoMeasurement*> measurements;
    CollectAllMeasurements(measurements);
    QVector<Drosk::IMeasurement*> found;
    for (QuarvoMeasurement* measurement : measurements)
        found.append(measurement);
    return found;
}

QVector<double> QuarvoHardware::GetAuxiliaryValues() const
{
    // Every sensor of this system has an empty auxiliary list.
    return {};
}

// ---- Finds ----

Drosk::ISensor* QuarvoHardware::FindSensorById(int id) const
{
    // Answered without a search, so the result is null until such a sensor has been created.
    if (id == kSpecialSensorId)
        return m_specialSensor;
    std::vector<QuarvoSensor*> sensors;
    CollectAllSensors(sensors);
    // If several sensors share the id, an unconnected one is returned before one on an interface.
    for (QuarvoSensor* sensor : sensors)
        if (sensor->GetId() == id)
            return sensor;
    return nullptr;
}

Drosk::ISensor* QuarvoHardware::FindSensorByUuid(const QUuid& id) const
{
    std::vector<QuarvoSensor*> sensors;
    CollectAllSensors(sensors);
    for (QuarvoSensor* sensor : sensors)
        if (sensor->GetUuid() == id)
            return sensor;
    return nullptr;
}

Drosk::IMeasurement* QuarvoHardware::FindMeasurementByUuid(const QUuid& id) const
{
    std::vector<QuarvoSensor*> sensors;
    CollectAllSensors(sensors);
    // Walks the measurements of each sensor directly instead of using CollectAllMeasurements, so
    // internal ones and those of the custom timers can be found too.
    for (const QuarvoSensor* sensor : sensors)
        for (int i = 0; i < sensor->GetMeasurementCount(); ++i)
            if (QuarvoMeasurement* measurement = sensor->GetMeasurementAt(i); measurement->GetUuid() == id)
                return measurement;
    return nullptr;
}

// Returns the first free channel in the order of the interfaces. Whether the interface is
// connected is not asked; interfaces of type 1057 are passed over, and kind 5 has no free channel
// at all.
Drosk::IInterfaceChannel* QuarvoHardware::FindFreeChannel(int kind) const
{
    if (kind == 5)
        return nullptr;
    for (const QuarvoInterface* interface : m_interfaces) {
        if (interface->GetType() == 1057)
            continue;
        for (QuarvoInterfaceChannel* channel : interface->GetChannelList()) {
            // Available is the plugged flag; a digital channel's sensor id
            // is its probe id, which counts as use.
            if (channel->GetKind() != kind || !channel->IsPlugged() || channel->IsInUse())
                continue;
            // For kind 2, an output channel does not count as free even when it is plugged and
            // unused.
            if (kind == 2 && channel->IsOutputChannel())
                continue;
            return channel;
        }
    }
    return nullptr;
}

QVector<Drosk::IInterfaceChannel*> QuarvoHardware::GetChannelsWithSensorId(int id) const
{
    return ChannelsWhere(m_interfaces, [id](const QuarvoInterfaceChannel& channel) {
        return channel.GetSensor() != nullptr && channel.GetSensor()->GetId() == id;
    });
}

QVector<Drosk::IInterfaceChannel*> QuarvoHardware::GetChannelsOfSensor(Drosk::ISensor* sensor) const
{
    // Without this check a null argument would match the channels that carry no sensor.
    if (sensor == nullptr)
        return {};
    return ChannelsWhere(m_interfaces, [sensor](const QuarvoInterfaceChannel& channel) {
        return channel.GetSensor() == sensor;
    });
}

QVector<Drosk::IInterfaceChannel*> QuarvoHardware::GetChannelsWithProbe(Drosk::IProbe* probe) const
{
    if (probe == nullptr)
        return {};
    return ChannelsWhere(m_interfaces,
                         [probe](const QuarvoInterfaceChannel& channel) { return channel.GetProbes().contains(probe); });
}

// ---- Checks ----

bool QuarvoHardware::AreAllSensorsOff() const
{
    std::vector<QuarvoSensor*> sensors;
    CollectAllSensors(sensors);
    // One sensor that is turned on settles the answer; with no sensors at all the result is true.
    for (const QuarvoSensor* sensor : sensors)
        if (sensor->IsUserTurnedOn())
            return false;
    return true;
}

// Counts the sensors on the interfaces that have either the id or its equivalent, so one of each
// is enough for true. A sensor counts once even if both ids are the same. The id is read but not
// changed.
bool QuarvoHardware::HasTwinSensors(int& id) const
{
    const int twin = ZDatasheetDatabase::GetEquivalentSensorId(id);
    std::vector<QuarvoSensor*> sensors;
    CollectInterfaceSensors(sensors);
    int count = 0;
    for (const QuarvoSensor* sensor : sensors)
        if (sensor->GetId() == id || sensor->GetId() == twin)
            ++count;
    return count >= 2;
}

// Compares each matching sensor with the interface of the first one: matches on A, A and B give
// true at the third, while matches that are all on A give false.
bool QuarvoHardware::TwinSensorsOnDifferentInterfaces(int& id) const
{
    const int twin = ZDatasheetDatabase::GetEquivalentSensorId(id);
    std::vector<QuarvoSensor*> sensors;
    CollectInterfaceSensors(sensors);
    const QuarvoInterface* first = nullptr;
    for (const QuarvoSensor* sensor : sensors) {
        if (sensor->GetId() != id && sensor->GetId() != twin)
            continue;
        if (first == nullptr)
            first = sensor->GetQuarvoInterface();
        else if (sensor->GetQuarvoInterface() != first)
            return true;
    }
    return false;
}

bool QuarvoHardware::ExportLoggedDataForSensors(const QVector<Drosk::ISensor*>& sensors, bool flag)
{
    // Gathers each interface once, so two sensors on the same interface lead to one download.
    // Sensors that are null or have no interface of this system are skipped.
    QVector<QuarvoInterface*> interfaces;
    for (Drosk::ISensor* sensor : sensors) {
        auto* interface = sensor != nullptr ? dynamic_cast<QuarvoInterface*>(sensor->GetInterface()) : nullptr;
        if (interface != nullptr && !interfaces.contains(interface))
            interfaces.append(interface);
    }
    // A harvest uses its interfaces' drivers for as long as the download
    // takes: the connection poll, which may let a driver go (a link lost on
    // the way), waits for it as for any other use of the interfaces.
    std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
    // Stops at the first failure; interfaces later in the list are then not exported. An empty
    // list counts as success.
    for (QuarvoInterface* interface : interfaces)
        if (!interface->ExportLoggedData(flag))
            return false;
    return true;
}

// ---- What the data summaries ask ----

int QuarvoHardware::GetSensorId(const Drosk::ISensor* sensor) const
{
    // 0 stands for no sensor.
    return sensor != nullptr ? sensor->GetId() : 0;
}

bool QuarvoHardware::IsSensorEnabled(const Drosk::ISensor* sensor) const
{
    // The cast gives null for a null sensor and for one of another class, and both count as not
    // enabled.
    const auto* quarvoSensor = dynamic_cast<const QuarvoSensor*>(sensor);
    return quarvoSensor != nullptr && quarvoSensor->IsUserTurnedOn();
}

bool QuarvoHardware::IsFirstChannelInUse(const Drosk::ISensor* sensor) const
{
    const auto* quarvoSensor = dynamic_cast<const QuarvoSensor*>(sensor);
    if (quarvoSensor == nullptr || quarvoSensor->GetChannels().empty())
        return false;
    const auto* channel = dynamic_cast<const QuarvoInterfaceChannel*>(quarvoSensor->GetChannels().front());
    // The link is checked from both ends: the sensor names the channel, and the channel must name
    // this sensor in return. If another sensor has taken the channel over, the answer is false.
    return channel != nullptr && channel->GetSensor() == quarvoSensor;
}
