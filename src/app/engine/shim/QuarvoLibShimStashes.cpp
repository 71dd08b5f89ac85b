/*
 * Remembers how sensors were set up on their interfaces so that the setup can be applied again to
 * an interface of the same type. RebuildChannelMap discards m_channelMap and refills it from the
 * hardware's current sensors, PruneChannelMap drops stashes that the sensors now present rule out,
 * and the three Restore methods take stashes out as they apply them. A stash's digital and
 * adapterPlacement flags decide which Restore method it belongs to. Entries are keyed by interface
 * UUID but matched by interface type.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace {

constexpr int kDigitalAdapterInterfaceType = 1;
constexpr int kLaserSwitchInterfaceType = 1048;
constexpr int kLaserSwitchChannelIndex = 3;
constexpr int kAnalogChannelKind = 2;
// Channel kinds of port stashes: an analog port of a multi-port interface,
// or a place behind an adapter.
constexpr int kMultiPortChannelKind = 22;
constexpr int kAdapterChannelKind = 2;
constexpr int kDigitalChannelKind = 1;

// Stashes keep gain indexes; the channel configuration takes gain factors.
int GainFactorOfIndex(int index)
{
    // Index n from 1 to 3 gives 10 to the power n, so 2 gives 100; 0 and indexes outside the table
    // fall back to 1.
    switch (index) {
    case 1:
        return 10;
    case 2:
        return 100;
    case 3:
        return 1000;
    default:
        return 1;
    }
}

bool IsPortStash(const QuarvoLibShim::SensorStash& stash)
{
    return !stash.digital && !stash.adapterPlacement;
}

bool IsChannelStash(const QuarvoLibShim::SensorStash& stash)
{
    return stash.digital && !stash.adapterPlacement;
}

// Only the library's own sensors are placed through adapters.
bool IsPlacedOnAdapter(const Drosk::ISensor& sensor)
{
    // The cast yields null for an ISensor that is not a QuarvoSensor, which then counts as not
    // placed on an adapter.
    const auto* own = dynamic_cast<const QuarvoSensor*>(&sensor);
    return own != nullptr && own->IsAdapterPlacedSensor();
}

}  // namespace

// One sensor can leave two stashes, since the group 6 test and the digital test are independent.
// The first channel alone decides kind and index; the others only add to the digital stash's
// channel count.
void QuarvoLibShim::RebuildChannelMap()
{
    m_channelMap.clear();
    if (m_hardware == nullptr)
        return;
    for (Drosk::ISensor* sensor : m_hardware->GetSensors()) {
        if (sensor == nullptr || sensor->GetChannels().empty() || sensor->GetChannels().front() == nullptr)
            continue;
        const std::vector<Drosk::IInterfaceChannel*> channels = sensor->GetChannels();
        const Drosk::IInterfaceChannel& first = *channels.front();
        if (sensor->IsInSensorGroup6()) {
            const bool onAnalogPort = first.GetKind() == kAnalogChannelKind;
            AddChannelMapEntry(*sensor, false, onAnalogPort ? kMultiPortChannelKind : kAdapterChannelKind,
                               first.GetIndex(), 1, !onAnalogPort);
        }
        if (first.GetKind() == kDigitalChannelKind && first.GetInterface() != nullptr) {
            // For a digital stash the kind field holds the interface's type, not a channel kind.
            // PruneChannelMap relies on this: type 1 equals kDigitalChannelKind and type 22 equals
            // kMultiPortChannelKind, while a type such as 1048 matches neither of its groups and
            // is kept.
            const int type = first.GetInterface()->GetType();
            AddChannelMapEntry(*sensor, true, type, first.GetIndex(), static_cast<int>(channels.size()),
                               type == kDigitalAdapterInterfaceType);
        }
    }
}

// Appends one stash to the entry of the sensor's interface, creating the entry on first use, so
// sensors of one interface share it. A sensor without an interface leaves nothing.
void QuarvoLibShim::AddChannelMapEntry(Drosk::ISensor& sensor, bool digital, int channelKind, int channelIndex,
                                       int channelCount, bool adapterPlacement)
{
    const Drosk::IInterface* key = sensor.GetInterface();
    if (key == nullptr)
        return;
    // A gate's combined sensor is remembered under the interface of the
    // gate that leads it.
    if (key->GetType() == kDigitalAdapterInterfaceType)
        for (const QLSSensor* record : m_sensors)
            if (record->partner != nullptr && record->partner->sensor == &sensor && record->sensor != nullptr &&
                record->sensor->GetInterface() != nullptr) {
                // The entry then carries the gate's interface type, which RestoreDigitalSensor
                // compares with, while the stash keeps the kind the caller passed. Without a
                // matching record the adapter's own interface stays the key.
                key = record->sensor->GetInterface();
                break;
            }
    SensorStash stash;
    stash.sensorId = sensor.GetId();
    stash.digital = digital;
    stash.adapterPlacement = adapterPlacement;
    stash.channelIndex = channelIndex;
    stash.channelCount = channelCount;
    stash.channelKind = channelKind;
    const std::vector<Drosk::IInterfaceChannel*>& channels = sensor.GetChannels();
    // The type tested is that of key, which may by now be the leading gate's interface rather than
    // the sensor's own.
    stash.laserSwitch = key->GetType() == kLaserSwitchInterfaceType && channels.size() == 1 &&
                        channels.front() != nullptr && channels.front()->GetIndex() == kLaserSwitchChannelIndex;
    // Digital stashes carry the constants that SetTimerProperties gets on restoring, in the
    // sensor's order; analog ones carry gain indexes, the second only with more than one gain
    // input.
    if (digital) {
        for (const Drosk::IMeasurement* constant : sensor.GetConstantMeasurements())
            if (constant != nullptr)
                stash.constantValues.append(constant->GetCurrentValue());
    } else {
        stash.gainIndex0 = sensor.GetGain();
        if (sensor.GetGainInputCount() > 1)
            stash.gainIndex1 = sensor.GetGain2();
    }
    auto entry = m_channelMap.find(key->GetUuid());
    if (entry == m_channelMap.end())
        entry = m_channelMap.insert(key->GetUuid(), ChannelMapEntry{key->GetType(), {}});
    entry->stashes.append(stash);
}

// The first pass finds which sensors are present, the second removes stashes by kind. An
// adapter-placed sensor clears the port kinds; a photogate timer clears the digital kinds except
// stashes with the timer's own id.
void QuarvoLibShim::PruneChannelMap()
{
    if (m_channelMap.isEmpty() || m_hardware == nullptr)
        return;
    bool timerPresent = false;
    int timerId = 0;
    bool adapterSensorPresent = false;
    for (const Drosk::ISensor* sensor : m_hardware->GetSensors()) {
        if (sensor == nullptr)
            continue;
        if (sensor->IsPhotogateTimer()) {
            timerPresent = true;
            timerId = sensor->GetId();
        }
        // The timer's id is left out so that a timer alone does not clear the port stashes.
        if (sensor->GetId() != kPhotogateTimerId && IsPlacedOnAdapter(*sensor))
            adapterSensorPresent = true;
    }
    if (!timerPresent && !adapterSensorPresent)
        return;
    for (auto entry = m_channelMap.begin(); entry != m_channelMap.end();) {
        QList<SensorStash>& stashes = entry->stashes;
        // Runs backwards so that a removal shifts only stashes already checked.
        for (int i = stashes.size() - 1; i >= 0; --i) {
            const SensorStash& stash = stashes.at(i);
            // Kind 22 occurs in both groups, and the digital flag tells them apart: 22 without it
            // is a port, 22 with it a digital channel.
            const bool portKind = stash.channelKind == kAdapterChannelKind ||
                                  (stash.channelKind == kMultiPortChannelKind && !stash.digital);
            const bool channelKind = stash.channelKind == kDigitalChannelKind ||
                                     (stash.channelKind == kMultiPortChannelKind && stash.digital);
            if ((portKind && adapterSensorPresent) || (channelKind && timerPresent && stash.sensorId != timerId))
                stashes.removeAt(i);
        }
        entry = stashes.isEmpty() ? m_channelMap.erase(entry) : std::next(entry);
    }
}

// Applies the port stashes of the first entry of this type that yields at least one sensor, then
// stops, so one call does not mix sensors of two remembered interfaces. Returns false when nothing
// could be configured.
bool QuarvoLibShim::RestoreAnalogSensors(Drosk::IInterface& interface)
{
    const int type = interface.GetType();
    for (auto entry = m_channelMap.begin(); entry != m_channelMap.end();) {
        if (entry->interfaceType != type) {
            ++entry;
            continue;
        }
        bool restored = false;
        QList<SensorStash>& stashes = entry->stashes;
        for (int i = stashes.size() - 1; i >= 0; --i) {
            const SensorStash stash = stashes.at(i);
            if (!IsPortStash(stash))
                continue;
            int portCode = stash.channelIndex;
            if (type == kMultiPortInterfaceType && (portCode == 2 || portCode == 3))
                portCode = portCode == 2 ? kFirstAnalogPortCode : kSecondAnalogPortCode;
            QUuid created;
            // A stash whose configuration fails stays in the map for a later call, unlike in the
            // two methods below.
            if (!ConfigureChannelAsSensor(portCode, stash.sensorId, GainFactorOfIndex(stash.gainIndex0), created))
                continue;
            stashes.removeAt(i);
            restored = true;
        }
        entry = stashes.isEmpty() ? m_channelMap.erase(entry) : std::next(entry);
        if (restored)
            return true;
    }
    return false;
}

// Takes the first adapter stash whose digital flag equals the sensor's, from the entries of its
// interface type. True means that a stash was used up, not that a sensor was created.
bool QuarvoLibShim::RestoreDigitalSensor(QLSSensor& record)
{
    Drosk::ISensor* sensor = record.sensor;
    if (m_channelMap.isEmpty() || sensor == nullptr || sensor->GetInterface() == nullptr ||
        !(sensor->IsDigitalSensor() || IsPlacedOnAdapter(*sensor)))
        return false;
    const int type = sensor->GetInterface()->GetType();
    const bool digital = sensor->IsDigitalSensor();
    for (auto entry = m_channelMap.begin(); entry != m_channelMap.end(); ++entry) {
        if (entry->interfaceType != type)
            continue;
        QList<SensorStash>& stashes = entry->stashes;
        for (int i = 0; i < stashes.size(); ++i) {
            if (!stashes.at(i).adapterPlacement || stashes.at(i).digital != digital)
                continue;
            // Used up whatever the configuration answers.
            const SensorStash stash = stashes.takeAt(i);
            // Erasing destroys the list behind stashes and invalidates entry, so the rest works on
            // the copied stash and returns without another loop step.
            if (stashes.isEmpty())
                m_channelMap.erase(entry);
            QUuid created;
            if (ConfigureAdapterAsSensor(record, stash.sensorId, GainFactorOfIndex(stash.gainIndex0),
                                         stash.laserSwitch, created) &&
                !created.isNull())
                SetTimerProperties(stash.sensorId, created, stash.constantValues);
            return true;
        }
    }
    return false;
}

bool QuarvoLibShim::RestoreSensorOnChannel(Drosk::IInterfaceChannel& channel)
{
    const Drosk::IInterface* interface = channel.GetInterface();
    if (m_channelMap.isEmpty() || interface == nullptr)
        return false;
    const int type = interface->GetType();
    const int index = channel.GetIndex();
    // Only the port code is translated; the search below compares the raw index, as stashes store
    // it. A stash of channel 6 is therefore not applied to channel 7, though both share a port
    // code on a multi-port interface.
    const int portCode = type == kMultiPortInterfaceType && (index == 6 || index == 7) ? kDigitalPortCode : index;
    for (auto entry = m_channelMap.begin(); entry != m_channelMap.end(); ++entry) {
        if (entry->interfaceType != type)
            continue;
        QList<SensorStash>& stashes = entry->stashes;
        for (int i = 0; i < stashes.size(); ++i) {
            if (!IsChannelStash(stashes.at(i)) || stashes.at(i).channelIndex != index)
                continue;
            // Taken out before configuring, so a failed attempt also uses up the stash and returns
            // true.
            const SensorStash stash = stashes.takeAt(i);
            if (stashes.isEmpty())
                m_channelMap.erase(entry);
            QUuid created;
            if (ConfigureChannelAsSensor(portCode, stash.sensorId, GainFactorOfIndex(stash.gainIndex0), created))
                SetTimerProperties(stash.sensorId, created, stash.constantValues);
            return true;
        }
    }
    return false;
}
