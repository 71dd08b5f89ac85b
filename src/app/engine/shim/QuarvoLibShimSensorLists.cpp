/*
 * Answers the page's questions about which sensors exist, which ports are free and which timers
 * still wait for configuration, as JSON. Sensors and ports are read from the hardware layer, while
 * the shim's own records decide whether a digital sensor is listed and whether a timer is still
 * waiting. The full sensor list and the plain channel request share AddFreeChannelLists, so both
 * describe ports alike.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/bridge/JSONRPCInterface.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZDatasheetDatabase.h"

#include <QtCore/QMutexLocker>

using HandlerParams::EuidText;
using HandlerParams::Utf8;

namespace {

// Sensors of this datasheet group are never offered on the page's lists.
constexpr int kUnlistedSensorGroup = 30;
// The two analog indexes and the digital one below are the only ports AddFreeChannelLists offers,
// and only on multi-port interfaces.
constexpr int kFirstAnalogChannelIndex = 2;
constexpr int kSecondAnalogChannelIndex = 3;
constexpr int kFirstDigitalChannelIndex = 6;

bool IsConfiguredByChannel(int sensorId)
{
    return sensorId == 221 || sensorId == 266 || sensorId == 1129 || sensorId == 2055;
}

bool IsConfigurableId(int sensorId)
{
    // These ids count as configurable whatever the sensor itself reports about zeroing, sign or
    // gain.
    switch (sensorId) {
    case 1130:
    case 1131:
    case 21130:
    case 21131:
    case 23012:
    case 23013:
    case 2033:
    case 2045:
    case 2047:
    case 2048:
    case 2049:
    case 2075:
    case 2090:
    case 236:
    case 267:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool QuarvoLibShim::IsCalibratableSensor(int sensorId)
{
    return sensorId == 2041 || sensorId == 2042 || sensorId == 2097;
}

bool QuarvoLibShim::IsConfigurableSensor(const Drosk::ISensor& sensor)
{
    // Either the id or one capability is enough. Id 2047 qualifies by its number; id 2041
    // qualifies only if the sensor supports zeroing, a sign change or gain.
    return IsConfigurableId(sensor.GetId()) || sensor.SupportsZeroOnStart() || sensor.CanChangeSign() ||
           sensor.SupportsGain();
}

// A null interfaceId means every interface and also adds the free channel lists. If both
// measurement flags are set, allMeasurements wins.
void QuarvoLibShim::GetSensorAndChannelList(bool allMeasurements, bool calibratableMeasurements, bool getConfigInfo,
                                            const QUuid& interfaceId, JSONRPCResponse& reply)
{
    JsonObject out;
    JsonArray list;
    // Without hardware the loop runs over an empty list, so the reply still carries an empty
    // sensorList.
    const QVector<Drosk::ISensor*> sensors = m_hardware != nullptr ? m_hardware->GetSensors() : QVector<Drosk::ISensor*>();
    for (Drosk::ISensor* sensor : sensors) {
        if (sensor == nullptr || m_datasheets->IsSensorInGroup(sensor->GetId(), kUnlistedSensorGroup))
            continue;
        const Drosk::IInterface* interface = sensor->GetInterface();
        // With a filter given, a sensor that has no interface is dropped too.
        if (!interfaceId.isNull() && (interface == nullptr || interface->GetUuid() != interfaceId))
            continue;
        // A gate that joined a combined sensor has no record of its own.
        if (sensor->IsDigitalSensor() && FindSensorRecord(sensor->GetUuid()) == nullptr)
            continue;
        const int id = sensor->GetId();
        const bool configurable = IsConfigurableSensor(*sensor);
        JsonObject object;
        BuildSensorJson(object, *sensor);
        object["configureISE"] = id == 2021 || id == 2088;
        object["configureChannel"] = IsConfiguredByChannel(id);
        object["configureSensor"] = configurable;
        object["calibrateSensor"] = IsCalibratableSensor(id);
        object["isDefaultSensorForInterface"] = sensor->IsPrimarySensor();
        // Configuration keys appear only on request and only for configurable sensors. Within
        // them, gain, constant and sign keys depend on what the sensor offers, so the page has to
        // treat them as optional.
        if (getConfigInfo && configurable) {
            object["shouldZeroOnStart"] = sensor->GetZeroOnStart();
            object["supportsZeroing"] = sensor->SupportsZeroOnStart();
            if (sensor->SupportsGain())
                object["gainIndex"] = sensor->GetGain();
            double value = 0.0;
            QString name;
            // The value and name are filled only when this returns true.
            if (GetSensorConstantValue(*sensor, value, name)) {
                object["sensorConstantValue"] = value;
                object["sensorConstantName"] = Utf8(name);
            }
            if (sensor->CanChangeSign())
                object["changeSign"] = sensor->IsSignChanged();
        }
        JsonArray measurements;
        // Sensors whose id IsCalibratableSensor accepts get no entries in the calibratable mode:
        // id 2041 is then listed with an empty measurements array. The key is present in every
        // case.
        if (allMeasurements)
            AppendMeasurementEntries(*sensor, false, measurements);
        else if (calibratableMeasurements && !IsCalibratableSensor(id))
            AppendMeasurementEntries(*sensor, true, measurements);
        object["measurements"] = std::move(measurements);
        list.emplace_back(std::move(object));
    }
    out["sensorList"] = std::move(list);
    if (interfaceId.isNull())
        AddFreeChannelLists(true, true, out);
    reply.result = std::move(out);
}

void QuarvoLibShim::GetHardwareChannels(bool checkDigital, bool checkAnalog, JSONRPCResponse& reply)
{
    JsonObject out;
    AddFreeChannelLists(checkDigital, checkAnalog, out);
    reply.result = std::move(out);
}

void QuarvoLibShim::AddFreeChannelLists(bool checkDigital, bool checkAnalog, JsonObject& out)
{
    // With no counted digital port connected, the search for digital ports is skipped, yet the
    // caller still gets an empty digitalChannels array.
    const bool digitalCounts = checkDigital && m_digitalPortCount > 0;
    JsonArray digital;
    JsonArray analog;
    if ((digitalCounts || checkAnalog) && m_hardware != nullptr) {
        // Held while interfaces and channels are walked. Callers must not already hold m_startLock
        // unless it is recursive.
        QMutexLocker lock(&m_startLock);
        for (const Drosk::IInterface* interface : m_hardware->GetInterfaces()) {
            if (interface == nullptr || interface->GetType() != kMultiPortInterfaceType || !interface->IsConnected())
                continue;
            // Numbering starts again for each interface, so ports of two interfaces can carry the
            // same code.
            int analogCode = kFirstAnalogPortCode;
            for (const Drosk::IInterfaceChannel* channel : interface->GetChannels()) {
                if (channel == nullptr)
                    continue;
                const int index = channel->GetIndex();
                const bool free = channel->GetSensor() == nullptr;
                if (checkAnalog && (index == kFirstAnalogChannelIndex || index == kSecondAnalogChannelIndex) &&
                    channel->IsAnalogInputPort()) {
                    // The code advances for occupied ports as well, which ties it to the port and
                    // not to the free ones. If index 2 is taken and index 3 is free, index 3 is
                    // still reported as kFirstAnalogPortCode + 1, given channels in index order.
                    const int code = analogCode++;
                    if (free)
                        analog.emplace_back(JsonObject{{"channelIdString", Utf8(channel->GetDisplayName())},
                                                    {"analogChIndex", code}});
                }
                // Index 7 is counted with index 6 but is not offered; only a free index 6 makes an
                // entry.
                if (digitalCounts && index == kFirstDigitalChannelIndex && free)
                    digital.emplace_back(JsonObject{{"channelIdString", Utf8(channel->GetDisplayName())},
                                                 {"digitalChIndex", kDigitalPortCode},
                                                 {"channelID", kDigitalPortCode},
                                                 {"sensorId", kDigitalTimerId}});
            }
        }
    }
    // Each key follows its request flag, so an absent key means the kind was not asked for and an
    // empty array means nothing is free.
    if (checkDigital)
        out["digitalChannels"] = std::move(digital);
    if (checkAnalog)
        out["analogChannels"] = std::move(analog);
}

bool QuarvoLibShim::HasSensors(bool connectedOnly, const QUuid& ignoreInterface) const
{
    if (m_hardware == nullptr)
        return false;
    for (const Drosk::ISensor* sensor : m_hardware->GetSensors()) {
        if (sensor == nullptr)
            continue;
        const Drosk::IInterface* interface = sensor->GetInterface();
        // A sensor without an interface counts even when an interface is to be ignored, since it
        // cannot belong to it.
        if ((interface == nullptr || interface->GetUuid() != ignoreInterface) &&
            (!connectedOnly || sensor->IsConnected()))
            return true;
    }
    return false;
}

void QuarvoLibShim::GetAssociatedSensorList(JsonArray& out) const
{
    if (m_hardware == nullptr)
        return;
    for (const Drosk::ISensor* sensor : m_hardware->GetSensors()) {
        if (sensor == nullptr)
            continue;
        const QVector<Drosk::ISensor*> associated = sensor->GetRateLinkedSensors();
        // Sensors without links are left out altogether. Null links are skipped one by one, so an
        // entry may have a shorter list than the sensor reports.
        if (associated.isEmpty())
            continue;
        JsonArray uuids;
        for (const Drosk::ISensor* other : associated)
            if (other != nullptr)
                uuids.emplace_back(EuidText(other->GetUuid()));
        out.emplace_back(JsonObject{{"sensorEUID", EuidText(sensor->GetUuid())}, {"associatedSensors", uuids}});
    }
}

void QuarvoLibShim::GetUnconfiguredTimerSensors(JSONRPCResponse& reply) const
{
    JsonArray list;
    for (const QLSSensor* record : m_sensors) {
        if (record->sensor == nullptr || record->configured)
            continue;
        const int id = record->sensor->GetId();
        // A photogate timer waits until its record is marked configured, whatever its partner. The
        // other three ids stop waiting as soon as they have a partner.
        const bool waits = id == kPhotogateTimerId ||
                           ((id == kDigitalTimerId || id == kFirstGateId || id == kSecondGateId) &&
                            record->partner == nullptr);
        if (!waits)
            continue;
        JsonObject object{{"sensorEUID", EuidText(record->sensor->GetUuid())}, {"sensorId", id}};
        if (record->timerType != 0)
            object["timerType"] = record->timerType;
        list.emplace_back(std::move(object));
    }
    // With nothing waiting the reply is a plain boolean: true if there are sensor records at all,
    // false if there are none. The page must therefore accept either a boolean or an array.
    if (list.empty())
        reply.result = !m_sensors.isEmpty();
    else
        reply.result = std::move(list);
}
