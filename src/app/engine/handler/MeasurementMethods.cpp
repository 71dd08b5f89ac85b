// The default-measurement, measurement-item and summary methods of the
// data-engine handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/engine/handler/SummaryGroups.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace {

// The first default measurement of the first sensor that has one, in the
// manager's order; the null EUID when there is none.
QUuid FirstDefaultSensorMeasurementEuid(bool includeDisconnectedSensors)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return {};
    for (Drosk::ISensor* sensor : hardware->GetSensors()) {
        if (!includeDisconnectedSensors && !sensor->IsConnected())
            continue;
        const auto* quarvo = dynamic_cast<const QuarvoSensor*>(sensor);
        if (quarvo == nullptr)
            continue;
        for (const QuarvoMeasurement* measurement : quarvo->GetMeasurementList(true)) {
            if (measurement->IsDefault())
                return measurement->GetUuid();
        }
    }
    return {};
}

}  // namespace

void DataEngineHandler::GetFirstDefaultSensorMeasurement(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> includeDisconnected = HandlerParams::Flag(params, "includeDisconnectedSensors");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!includeDisconnected || repository == nullptr)
        return;
    const QUuid euid = FirstDefaultSensorMeasurementEuid(*includeDisconnected);
    ZData::IDataSource* source = euid.isNull() ? nullptr : repository->GetDataSource(euid);
    JsonObject result;
    if (source != nullptr)
        BuildMeasurementJsonUnqualified(result, *source, false);
    else
        result["measurementEUID"] = HandlerParams::EuidText(QUuid());
    reply.result = std::move(result);
}

void DataEngineHandler::GetMeasurementItems(const JsonObject& params, JSONRPCResponse& reply)
{
    const JsonArray* euids = HandlerParams::Array(params, "measurementEUIDs");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (euids == nullptr || repository == nullptr)
        return;
    JsonArray items;
    for (const JsonValue& text : *euids) {
        // An element that is not a text names no column, like an unknown EUID.
        if (!text.IsString())
            continue;
        const QUuid euid = HandlerParams::ParseEuid(text.AsString());
        ZData::IDataSource* source = euid.isNull() ? nullptr : repository->GetDataSource(euid);
        if (source == nullptr)
            continue;
        JsonObject item;
        BuildMeasurementJsonUnqualified(item, *source, MeasurementHasRuns(*source));
        items.emplace_back(std::move(item));
    }
    reply.result = std::move(items);
}

void DataEngineHandler::GetSensorSummary(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> withTime = HandlerParams::Flag(params, "sourceListIncludesTime");
    const JsonArray* excluded = HandlerParams::Array(params, "ExcludedMeasurementTypes");
    if (!withTime || excluded == nullptr || ZData::IRepository::Instance() == nullptr)
        return;
    // An excluded type that is no integer refuses the request whole.
    const std::optional<QList<int>> excludedTypes = HandlerParams::IntegerList(*excluded);
    if (!excludedTypes)
        return;
    SensorSummaryOptions options;
    options.withTime = *withTime;
    options.allTimeMeasurements = *withTime;
    options.excludedTypes = *excludedTypes;
    if (const JsonObject::const_iterator generic = params.find("SpecifiedGenericMeasType");
        generic != params.end() && generic->second.IsNumber()) {
        const std::optional<int> genericFilter = HandlerParams::TruncateToInt(generic->second.AsNumber());
        if (!genericFilter)
            return;
        options.genericFilter = *genericFilter;
    }
    JsonArray groups;
    AppendSensorSummaryGroups(groups, options);
    reply.result = std::move(groups);
}
