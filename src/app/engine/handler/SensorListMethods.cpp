// The sensor measurement list, generic type and engine setting methods of
// the data-engine handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/DataEngineController.h"
#include "app/engine/handler/HandlerParams.h"
#include "data/repository/IRepository.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <vector>

namespace {

// Matches the page's sensor selection against the hardware and answers questions about measurement
// types and sensor models. The selection is first read whole into plain structs, then checked
// entry by entry against the sensors present, and finally topped up with switched-on sensors the
// page did not mention. The list of pending sensors links these steps: a sensor found through the
// selection is taken off it, so it is not added a second time with its default measurement. The
// remaining methods are short lookups or pass a setting on.
constexpr int kUnitWithoutDefault = 0x8000;

bool IsActiveSensor(const Drosk::ISensor& sensor)
{
    // Both conditions are needed: a sensor may be switched on but unplugged, or plugged in but
    // switched off, and neither belongs in the reply.
    return sensor.IsConnected() && sensor.IsSwitchedOn();
}

// One "measList" entry of the page.
struct SelectedMeasurement {
    // The parsed id serves the hardware lookup, while the text is kept so that the reply returns
    // the id exactly as the page wrote it.
    QUuid euid;
    std::string euidText;
    int unit = 0;
    std::string unitName;
};

// Both lists keep the page's order, which matters because the first unknown entry cuts its list
// short.
struct SelectedState {
    std::vector<SelectedMeasurement> measurements;
    std::vector<std::string> sensors;
};

// The page's selection read whole; nothing when a list is missing or an
// entry is incomplete, so a bad request changes nothing.
std::optional<SelectedState> ReadSelectedState(const JsonObject& params)
{
    // The key is tested before at() is called, since at() on a missing key would throw.
    const JsonValue* state = params.contains("selectedState") ? &params.at("selectedState") : nullptr;
    if (state == nullptr || !state->IsObject())
        return std::nullopt;
    const JsonArray* measurements = HandlerParams::Array(state->AsObject(), "measList");
    const JsonArray* sensors = HandlerParams::Array(state->AsObject(), "sensorList");
    if (measurements == nullptr || sensors == nullptr)
        return std::nullopt;
    SelectedState selected;
    for (const JsonValue& entry : *measurements) {
        if (!entry.IsObject())
            return std::nullopt;
        const std::string* euid = HandlerParams::Text(entry.AsObject(), "measEUID");
        const JsonObject::const_iterator unitItem = entry.AsObject().find("unitItem");
        if (euid == nullptr || unitItem == entry.AsObject().end() || !unitItem->second.IsObject())
            return std::nullopt;
        const std::optional<int> unit = HandlerParams::Integer(unitItem->second.AsObject(), "unitType");
        const std::string* unitName = HandlerParams::Text(unitItem->second.AsObject(), "unitName");
        if (!unit || unitName == nullptr)
            return std::nullopt;
        // Only the presence of the id text is required here. Whether it names a real measurement
        // shows later in the hardware lookup, where a miss ends the list but does not reject the
        // request.
        selected.measurements.push_back({HandlerParams::ParseEuid(*euid), *euid, *unit, *unitName});
    }
    for (const JsonValue& entry : *sensors) {
        if (!entry.IsString())
            return std::nullopt;
        selected.sensors.push_back(entry.AsString());
    }
    return selected;
}

JsonObject MeasurementEntry(const std::string& euidText, int unit, const std::string& unitName)
{
    // The nesting mirrors what ReadSelectedState expects, so the page can send an entry back
    // unchanged in its next request.
    return JsonObject{{"unitItem", JsonObject{{"unitType", unit}, {"unitName", unitName}}}, {"measEUID", euidText}};
}

void RemoveAll(QVector<Drosk::ISensor*>& sensors, const Drosk::ISensor* sensor)
{
    // The const_cast only matches the vector's element type. The pointer is compared and the
    // sensor itself is not modified.
    sensors.removeAll(const_cast<Drosk::ISensor*>(sensor));
}

}  // namespace

void DataEngineHandler::UpdateMeasurementListForSensors(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<SelectedState> selected = ReadSelectedState(params);
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (!selected || hardware == nullptr)
        return;
    QVector<Drosk::ISensor*> pending;
    // Interface by interface in channel order: parked sensors have no place
    // among them.
    for (Drosk::ISensor* sensor : hardware->GetInterfaceSensors()) {
        // Only the switch is tested at this point; the connection is checked when the remaining
        // sensors are added at the end.
        if (sensor->IsSwitchedOn())
            pending.append(sensor);
    }
    JsonArray measurements;
    JsonArray sensors;
    // An entry that names nothing ends its list; the entries before it stay.
    for (const std::string& text : selected->sensors) {
        const Drosk::ISensor* sensor = hardware->FindSensorByUuid(HandlerParams::ParseEuid(text));
        if (sensor == nullptr)
            break;
        // Removal comes before the activity test on purpose. A selected sensor that is now
        // inactive drops out of the reply, and it must not stay among the candidates for a default
        // entry either.
        RemoveAll(pending, sensor);
        if (IsActiveSensor(*sensor))
            sensors.emplace_back(text);
    }
    for (const SelectedMeasurement& entry : selected->measurements) {
        const Drosk::IMeasurement* measurement = hardware->FindMeasurementByUuid(entry.euid);
        const Drosk::ISensor* sensor = measurement != nullptr ? measurement->GetSensor() : nullptr;
        if (sensor == nullptr)
            break;
        // A sensor named only through one of its measurements also counts as known. With A, B and
        // C active and only a measurement of A selected, A keeps the page's unit and just B and C
        // can get defaults. Sensors named after a break are not removed and may return with their
        // default.
        RemoveAll(pending, sensor);
        if (IsActiveSensor(*sensor))
            measurements.emplace_back(MeasurementEntry(entry.euidText, entry.unit, entry.unitName));
    }
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    for (const Drosk::ISensor* sensor : pending) {
        const auto* quarvo = dynamic_cast<const QuarvoSensor*>(sensor);
        // Default measurements are available only through QuarvoSensor, so active sensors of
        // another class are not added.
        if (!IsActiveSensor(*sensor) || quarvo == nullptr)
            continue;
        const QVector<QuarvoMeasurement*> defaults = quarvo->GetDefaultMeasurements();
        // Skipping here, before either list is touched, ensures that a newly added sensor appears
        // in both lists or in neither.
        if (defaults.isEmpty())
            continue;
        // Only the first default is offered, even if the sensor has several, together with that
        // measurement's own default unit.
        const int unit = defaults.first()->GetDefaultUnit();
        measurements.emplace_back(MeasurementEntry(HandlerParams::EuidText(defaults.first()->GetUuid()), unit,
                                                   HandlerParams::Utf8(resources.GetUnitName(unit))));
        sensors.emplace_back(HandlerParams::EuidText(sensor->GetUuid()));
    }
    reply.result = JsonObject{{"measList", std::move(measurements)}, {"sensorList", std::move(sensors)}};
}

void DataEngineHandler::GetGenericMeasurementTypes(const JsonObject&, JSONRPCResponse& reply)
{
    ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    const QMap<QString, ZHWResourceInfo::GenericMeasurementUnit>& units = resources.GetGenericMeasurementUnits();
    const QMap<QString, QString>& strings = resources.GetGenericMeasurementStrings();
    JsonObject types;
    for (auto entry = strings.cbegin(); entry != strings.cend(); ++entry) {
        // A tag without a localized name is left out, as the page would have nothing to show for
        // it.
        if (entry.value().isEmpty())
            continue;
        // Set to 0 beforehand so that the entry has a defined number should the lookup not write
        // one.
        int genericId = 0;
        resources.GetGenericMeasurementIdByTag(entry.key(), genericId);
        // The unit map is searched by the localized name, not by the tag. Both maps must therefore
        // hold the same wording, or the entry falls back to 0x8000, sent as 32768.
        const auto unit = units.constFind(entry.value());
        types[HandlerParams::Utf8(entry.key())] = JsonObject{
            {"localedMeasurementType", HandlerParams::Utf8(entry.value())},
            {"genericMeasurementType", HandlerParams::Utf8(entry.key())},
            {"measurementType", genericId},
            {"unitType", unit != units.cend() ? unit->unit : kUnitWithoutDefault},
        };
    }
    reply.result = std::move(types);
}

void DataEngineHandler::GetSensorModelFromMeasurementID(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (euidText == nullptr || hardware == nullptr)
        return;
    const Drosk::IMeasurement* measurement = hardware->FindMeasurementByUuid(HandlerParams::ParseEuid(*euidText));
    // The reply is set only if the measurement is known and has a sensor; otherwise it stays
    // untouched and no empty model name is sent.
    if (const Drosk::ISensor* sensor = measurement != nullptr ? measurement->GetSensor() : nullptr)
        reply.result = HandlerParams::Utf8(sensor->GetModel());
}

void DataEngineHandler::SetAutoReferenceSensorMeasurements(const JsonObject& params, JSONRPCResponse&)
{
    const std::optional<bool> flag = HandlerParams::Flag(params, "autoReferenceSensors");
    // The flag is tested for presence, not value, so an explicit false reaches the repository and
    // switches the setting off.
    if (ZData::IRepository* repository = ZData::IRepository::Instance(); flag && repository != nullptr)
        repository->SetRetainSensorMeasurements(*flag);
}

void DataEngineHandler::SetSupportedSensorInterfaceTypes(const JsonObject& params, JSONRPCResponse&)
{
    // The setter is static, so the value can be stored before a controller instance exists. The
    // number is passed on without a range check.
    if (const std::optional<int> types = HandlerParams::Integer(params, "supportedSensorInterfaceTypes"))
        DataEngineController::SetSupportedSensorInterfaceTypes(*types);
}

void DataEngineHandler::DoThatThing(const JsonObject&, JSONRPCResponse& reply)
{
    reply.result = true;
}
