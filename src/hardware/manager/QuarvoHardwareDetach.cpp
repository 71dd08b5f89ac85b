#include "hardware/manager/QuarvoHardware.h"

#include <algorithm>
#include <utility>

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/IDigitalHub.h"

namespace {

constexpr int kDigitalTimerId = 1129;

}  // namespace

void QuarvoHardware::SetDetachedSensorChannels(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>& channels)
{
    m_detachedSensors.insert(sensor, channels);
}

void QuarvoHardware::ForgetDetachedSensor(QuarvoSensor* sensor)
{
    m_detachedSensors.remove(sensor);
}

void QuarvoHardware::UnlinkKeptFrom(const QuarvoInterface& gone)
{
    for (auto entry = m_detachedSensors.begin(); entry != m_detachedSensors.end(); ++entry) {
        if (entry.key()->GetQuarvoInterface() != &gone)
            continue;
        entry.key()->UnlinkFromInterface();
        entry.value().clear();
    }
    for (auto entry = m_detachedAccessories.begin(); entry != m_detachedAccessories.end(); ++entry) {
        if (entry.key()->GetQuarvoInterface() != &gone)
            continue;
        entry.key()->SetInterface(nullptr);
        entry.value() = nullptr;
    }
    for (QuarvoSensor* sensor : std::as_const(m_unconnectedSensors))
        if (sensor->GetQuarvoInterface() == &gone)
            sensor->UnlinkFromInterface();
}

void QuarvoHardware::ForgetDeletedSensor(QuarvoSensor* sensor)
{
    ForgetDetachedSensor(sensor);
    RemoveUnconnectedSensor(sensor);
    m_digitalIndexes.remove(sensor);
    // A timer's record on the hub would otherwise outlive the timer.
    if (m_digitalHub != nullptr)
        m_digitalHub->DetachSensor(sensor);
    if (sensor == m_specialSensor)
        m_specialSensor = nullptr;
}

bool QuarvoHardware::IsListedSensor(const QuarvoSensor& sensor) const
{
    auto* key = const_cast<QuarvoSensor*>(&sensor);
    return m_detachedSensors.contains(key) || m_unconnectedSensors.contains(key);
}

void QuarvoHardware::DeleteKeptSensorsAndAccessories()
{
    const QList<QuarvoSensor*> kept = std::exchange(m_detachedSensors, {}).keys();
    for (QuarvoSensor* sensor : kept)
        DestroySensor(sensor);
    qDeleteAll(m_detachedAccessories.keys());
    m_detachedAccessories.clear();
    DestroySensor(m_specialSensor);
}

void QuarvoHardware::TakeOffDigitalHub(QuarvoSensor& sensor)
{
    if (!sensor.IsDigitalSensor())
        return;
    if (IDigitalHub* hub = GetDigitalHub(false)) {
        m_digitalIndexes.insert(&sensor, hub->IndexOfSensor(&sensor));
        hub->DetachSensor(&sensor);
    }
}

void QuarvoHardware::PutBackOnDigitalHub(QuarvoSensor& sensor)
{
    IDigitalHub* hub = GetDigitalHub(false);
    if (hub == nullptr)
        return;
    if (auto entry = m_digitalIndexes.find(&sensor); entry != m_digitalIndexes.end()) {
        const int index = entry.value();
        m_digitalIndexes.erase(entry);
        hub->AssignSensorToPort(&sensor, index);
    } else {
        hub->AddDigitalSensor(&sensor, 0);
    }
}

bool QuarvoHardware::RemoveSensorBody(Drosk::ISensor* removed, bool keep, bool connected)
{
    auto* sensor = dynamic_cast<QuarvoSensor*>(removed);
    if (sensor != nullptr && RemoveUnconnectedSensor(sensor)) {
        sensor->RemoveMeasurements(keep);
        if (SensorRemoved.HandlerCount() > 0) {
            Drosk::SensorEventArgs args(sensor);
            SensorRemoved.Raise(*this, args);
        }
        if (keep)
            SetDetachedSensorChannels(sensor, {});
        else
            DestroySensor(sensor);
        return true;
    }
    std::vector<QuarvoSensor*> sensors;
    CollectInterfaceSensors(sensors);
    if (std::find(sensors.begin(), sensors.end(), removed) != sensors.end()) {
        const QVector<QuarvoInterface*> interfaces = m_interfaces;
        std::vector<QuarvoSensor*> held;
        for (QuarvoInterface* interface : interfaces) {
            interface->GetSensors(held);
            if (std::find(held.begin(), held.end(), removed) == held.end())
                continue;
            if (sensor != nullptr) {
                TakeOffDigitalHub(*sensor);
                interface->RemoveSensor(interface->FindChannelOfSensor(sensor), keep, connected, nullptr);
            } else {
                interface->RemoveSensor(nullptr, false, false, nullptr);
            }
        }
        return true;
    }
    return ForgetRememberedSensor(sensor, keep);
}

bool QuarvoHardware::ForgetRememberedSensor(QuarvoSensor* sensor, bool keep)
{
    if (keep || sensor == nullptr || !m_detachedSensors.contains(sensor))
        return false;
    m_detachedSensors.remove(sensor);
    m_digitalIndexes.remove(sensor);
    DestroySensor(sensor);
    return true;
}

bool QuarvoHardware::RemoveSensor(Drosk::ISensor* sensor, bool keep, int)
{
    return RemoveSensorBody(sensor, keep, false);
}

bool QuarvoHardware::RemoveConnectedSensor(Drosk::ISensor* removed, bool keep, int)
{
    if (auto* sensor = dynamic_cast<QuarvoSensor*>(removed); sensor != nullptr && sensor->IsConnected()) {
        sensor->SetRemoved(true);
        Drosk::SensorEventArgs disconnected(sensor);
        SensorDisconnected.Raise(*this, disconnected);
    }
    return RemoveSensorBody(removed, keep, true);
}

bool QuarvoHardware::DetachSensor(Drosk::ISensor* detached, bool keep)
{
    std::vector<QuarvoSensor*> sensors;
    CollectInterfaceSensors(sensors);
    auto* sensor = dynamic_cast<QuarvoSensor*>(detached);
    if (std::find(sensors.begin(), sensors.end(), detached) == sensors.end())
        return ForgetRememberedSensor(sensor, keep);
    if (sensor == nullptr)
        return false;
    const QVector<QuarvoInterface*> interfaces = m_interfaces;
    std::vector<QuarvoSensor*> held;
    for (QuarvoInterface* interface : interfaces) {
        interface->GetSensors(held);
        if (std::find(held.begin(), held.end(), sensor) == held.end())
            continue;
        TakeOffDigitalHub(*sensor);
        interface->DetachSensor(interface->FindChannelOfSensor(sensor), keep);
    }
    return true;
}

bool QuarvoHardware::ReattachSensor(Drosk::ISensor* reattached)
{
    auto* sensor = dynamic_cast<QuarvoSensor*>(reattached);
    if (sensor == nullptr)
        return false;
    // Looked up first, so that a sensor without an entry stays where it is.
    auto entry = m_detachedSensors.find(sensor);
    if (entry == m_detachedSensors.end())
        return false;
    RemoveUnconnectedSensor(sensor);
    const QVector<Drosk::IInterfaceChannel*> channels = entry.value();
    m_detachedSensors.erase(entry);
    QuarvoInterface* target = sensor->GetQuarvoInterface();
    // A sensor whose channels were taken meanwhile becomes unconnected
    // rather than lost.
    const bool placed = target != nullptr && !channels.isEmpty() && IsRegistered(target) &&
                        target->ReattachSensor(sensor, channels);
    if (placed) {
        if (sensor->IsDigitalSensor())
            PutBackOnDigitalHub(*sensor);
    } else {
        sensor->RaiseMeasurementEvents();
        m_unconnectedSensors.append(sensor);
    }
    if (SensorReattached.HandlerCount() > 0) {
        Drosk::SensorEventArgs args(sensor);
        SensorReattached.Raise(*this, args);
    }
    return true;
}

bool QuarvoHardware::ReattachSensorToChannels(Drosk::ISensor* reattached, Drosk::IInterface* target,
                                              QVector<Drosk::IInterfaceChannel*> channels)
{
    if (reattached != nullptr && !GetChannelsOfSensor(reattached).isEmpty() && reattached->IsInterfaceReady())
        return false;
    auto* sensor = dynamic_cast<QuarvoSensor*>(reattached);
    if (sensor == nullptr)
        return false;
    const bool wasDetached = sensor->IsDetached();
    auto* interface = dynamic_cast<QuarvoInterface*>(target);
    if (interface == nullptr || channels.isEmpty()) {
        sensor->RaiseMeasurementEvents();
        // One place only: a remembered sensor leaves the detached map.
        ForgetDetachedSensor(sensor);
        if (!m_unconnectedSensors.contains(sensor))
            m_unconnectedSensors.append(sensor);
        return false;
    }
    const bool wasUnconnected = RemoveUnconnectedSensor(sensor);
    const bool ok = interface->ReattachSensor(sensor, channels);
    if (!ok && wasUnconnected)
        m_unconnectedSensors.append(sensor);
    if (sensor->GetId() == kDigitalTimerId)
        PutBackOnDigitalHub(*sensor);
    if (ok) {
        RemoveUnconnectedSensor(sensor);
        if (SensorReattached.HandlerCount() > 0) {
            Drosk::SensorEventArgs args(sensor);
            SensorReattached.Raise(*this, args);
        }
        if (wasDetached) {
            sensor->SetDetached(false);
            if (sensor->IsConnected()) {
                Drosk::SensorEventArgs args(sensor);
                SensorConnected.Raise(*this, args);
            }
        }
    }
    return ok;
}

bool QuarvoHardware::IsSensorKnown(const QUuid& id, Drosk::ISensor* sensor) const
{
    if (sensor == nullptr)
        return false;
    if (FindSensorByUuid(id) == sensor)
        return true;
    for (auto entry = m_detachedSensors.cbegin(); entry != m_detachedSensors.cend(); ++entry)
        if (entry.key() == sensor && sensor->GetUuid() == id)
            return true;
    return false;
}

void QuarvoHardware::DetachInterfaceSensors(Drosk::IInterface* detached, Drosk::SensorChannelMap sensors,
                                            bool keepDetached)
{
    auto* interface = dynamic_cast<QuarvoInterface*>(detached);
    for (auto entry = sensors.cbegin(); entry != sensors.cend(); ++entry) {
        auto* sensor = dynamic_cast<QuarvoSensor*>(entry.key());
        if (sensor == nullptr)
            continue;
        // Kept for an undo, its columns hidden; one that holds a recorded
        // run is handed over like any other, its columns shown and saved.
        if (sensor->IsPhotogateTimer() && sensor->CanBeDeleted()) {
            RemoveSensor(sensor, true, 0);
            continue;
        }
        // A digital sensor whose hub channels are all empty is left alone.
        if (sensor->IsDigitalSensor() && !HoldsUsedHubChannel(*sensor))
            continue;
        if (sensor->IsInSensorGroup3() && interface != nullptr && interface->ReleasesGroupThreeSensors())
            interface->DetachToUnconnected(sensor, false, !sensor->CanBeDeleted());
        else
            AddUnconnectedSensor(sensor);
    }
    if (interface == nullptr)
        return;
    const std::vector<QuarvoInterfaceChannel*> channels = interface->GetChannelList();
    RemoveInterface(interface, true, keepDetached);
    for (QuarvoInterfaceChannel* channel : channels) {
        QuarvoSensor* held = channel->GetSensor();
        if (held == nullptr)
            continue;
        channel->DropSensorReference();
        // A sensor nothing else holds (a digital one off the hub) is never
        // lost: it stays unconnected.
        if (!IsHeldElsewhere(*held))
            AddUnconnectedSensor(held);
        // Only a parked interface outlives the walk: what it held lets go
        // of the one that is deleted.
        if (!keepDetached)
            held->UnlinkFromInterface();
        Drosk::SensorEventArgs disconnected(held);
        SensorDisconnected.Raise(*this, disconnected);
    }
}

bool QuarvoHardware::IsHeldElsewhere(const QuarvoSensor& sensor) const
{
    auto* key = const_cast<QuarvoSensor*>(&sensor);
    if (m_detachedSensors.contains(key) || (m_digitalHub != nullptr && m_digitalHub->IndexOfSensor(&sensor) >= 0))
        return true;
    std::vector<QuarvoSensor*> sensors;
    CollectAllSensors(sensors);
    return std::find(sensors.begin(), sensors.end(), key) != sensors.end();
}

bool QuarvoHardware::HoldsUsedHubChannel(const QuarvoSensor& sensor)
{
    IDigitalHub* hub = GetDigitalHub(false);
    if (hub == nullptr)
        return false;
    const std::vector<QuarvoInterfaceChannel*> channels = hub->GetChannelList();
    for (int index = 0; index < int(channels.size()); ++index) {
        const QuarvoInterfaceChannel* channel = channels[std::size_t(index)];
        if (channel == nullptr || hub->FindSensorOnChannel(index) != &sensor)
            continue;
        if (channel->GetSensor() != nullptr || channel->GetProbeId() != 0 || !channel->GetProbes().isEmpty())
            return true;
    }
    return false;
}

bool QuarvoHardware::AddDigitalSensor(Drosk::IInterfaceChannel* target)
{
    IDigitalHub* hub = GetDigitalHub(false);
    auto* channel = dynamic_cast<QuarvoInterfaceChannel*>(target);
    if (hub == nullptr || channel == nullptr || channel->GetInterface() == nullptr || channel->GetSensor() == nullptr)
        return false;
    hub->TakeSensor(channel->GetSensor());
    return true;
}

bool QuarvoHardware::RemoveDigitalSensor(Drosk::ISensor* removed)
{
    auto* sensor = dynamic_cast<QuarvoSensor*>(removed);
    if (sensor == nullptr || m_digitalHub == nullptr || !m_interfaces.contains(m_digitalHub))
        return false;
    if (m_digitalHub->IndexOfSensor(sensor) == -1)
        return false;
    m_digitalHub->DetachSensor(sensor);
    return true;
}
