#include "app/viewmodels/map/GISMapViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/ZDataToken.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <optional>

namespace {

// The request functions of the map.
enum MapFunction {
    ConnectGpsSensorFunction = 1,
    AttachMeasurementFunction = 2,
    ReadPositionsFunction = 3,
    ReadWholeRunFunction = 4,
    ListRunsFunction = 5,
    CurrentPositionFunction = 6,
};

constexpr int kMapRunDataSetFilter = 13;

Drosk::ISensor* FindMapGpsSensor()
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return nullptr;
    Drosk::ISensor* fallback = nullptr;
    for (Drosk::ISensor* sensor : hardware->GetSensors()) {
        if (sensor == nullptr)
            continue;
        const int kind = sensor->GetId();
        if (kind == GISMapViewModel::kGpsSensorWithFarPosition || kind == GISMapViewModel::kGpsSensor)
            return sensor;
        if (kind == GISMapViewModel::kGpsSensorAskedOnly && fallback == nullptr)
            fallback = sensor;
    }
    return fallback;
}

double MapCurrentValueOf(ZDataMeasurement* column)
{
    const auto* sensorColumn = dynamic_cast<ZData::ISensorMeasurement*>(column);
    Drosk::IMeasurement* hardware = sensorColumn != nullptr ? sensorColumn->GetHardwareMeasurement() : nullptr;
    return hardware != nullptr ? hardware->GetCurrentValue() : 0.0;
}

bool MapHasHardwareMeasurement(ZDataMeasurement* column)
{
    const auto* sensorColumn = dynamic_cast<ZData::ISensorMeasurement*>(column);
    return sensorColumn != nullptr && sensorColumn->GetHardwareMeasurement() != nullptr;
}

}  // namespace

void GISMapViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> function = HandlerParams::Integer(params, JsonKeys::Function);
    if (!function)
        return;
    const std::optional<int> run = HandlerParams::Integer(params, JsonKeys::RunNumber);
    switch (*function) {
    case ConnectGpsSensorFunction: {
        if (!run)
            return;
        JsonObject result;
        ConnectGpsSensor(*run, result);
        reply.result = std::move(result);
        return;
    }
    case AttachMeasurementFunction: {
        const std::optional<int> unit = HandlerParams::Integer(params, JsonKeys::UnitType);
        if (!unit || !run)
            return;
        const std::string* euidText = HandlerParams::Text(params, JsonKeys::MeasurementEUID);
        JsonObject result;
        AttachMeasurement(euidText != nullptr ? HandlerParams::ParseEuid(*euidText) : QUuid(), *unit, *run, result);
        reply.result = std::move(result);
        return;
    }
    case ReadPositionsFunction: {
        const std::optional<int> first = HandlerParams::Integer(params, JsonKeys::MapBeginDataIndex);
        const std::optional<int> count = HandlerParams::Integer(params, JsonKeys::ReadCount);
        if (first && count && run)
            ReadPositions(*run, *first, *count, reply);
        return;
    }
    case ReadWholeRunFunction:
        if (run)
            ReadWholeRun(*run, reply);
        return;
    case ListRunsFunction: {
        const std::string* euidText = HandlerParams::Text(params, JsonKeys::MeasurementEUID);
        if (euidText == nullptr)
            return;
        JsonObject result;
        ListRuns(HandlerParams::ParseEuid(*euidText), result);
        reply.result = std::move(result);
        return;
    }
    case CurrentPositionFunction: {
        JsonObject result;
        ReadCurrentPosition(result);
        reply.result = std::move(result);
        return;
    }
    default:
        return;
    }
}

void GISMapViewModel::ConnectGpsSensor(int runNumber, JsonObject& result)
{
    Drosk::ISensor* sensor = FindMapGpsSensor();
    if (sensor == nullptr || m_bundle == nullptr) {
        result[JsonKeys::IsConnected] = false;
        return;
    }
    m_bundle->BeginUpdate();
    BindSensorPosition(*sensor, MapRunId(runNumber), &result);
    m_bundle->EndUpdate(false);
    result[JsonKeys::IsConnected] = sensor->IsConnected();
}

void GISMapViewModel::AttachMeasurement(const QUuid& measurementEuid, int unitType, int runNumber,
                                        JsonObject& result)
{
    int boundRun = 0;
    int symbol = -1;
    if (HasAllInputs()) {
        const QUuid runId = MapRunId(runNumber);
        const int tokenMode = m_bundle->GetGenericTokenMode();
        m_bundle->SetGenericTokenMode(0);
        m_bundle->BeginUpdate();
        BindInput(kAttachedInput, measurementEuid, runId, unitType);
        ZData::IDataRead* read = m_bundle->GetInputUpstream(kAttachedInput);
        ZData::IDataInfo* dataSet = read != nullptr ? read->GetDataInfo() : nullptr;
        boundRun = dataSet != nullptr ? dataSet->GetDataGroupNumber() : 0;
        symbol = RunSymbol(static_cast<unsigned>(boundRun));
        RebindInputToRun(kLongitudeInput, runId);
        RebindInputToRun(kLatitudeInput, runId);
        m_bundle->EndUpdate(false);
        m_bundle->SetGenericTokenMode(tokenMode);
    }
    result[JsonKeys::RunNumber] = boundRun;
    result[JsonKeys::DataSymbol] = HandlerParams::Utf8(MapRunSymbolText(symbol));
}

void GISMapViewModel::ListRuns(const QUuid& measurementEuid, JsonObject& result)
{
    JsonArray runs;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* position =
        HasAllInputs() && repository != nullptr
            ? repository->GetSourceWithDataSets(m_bundle->GetInputToken(kLongitudeInput).GetEUID())
            : nullptr;
    ZData::IDataMeasurement* measurement =
        position != nullptr && !measurementEuid.isNull() ? repository->GetSourceWithDataSets(measurementEuid) : nullptr;
    if (measurement != nullptr) {
        QList<ZData::IDataInfo*> positionRuns;
        position->GetDataSetsOfGroupType(positionRuns, kMapRunDataSetFilter);
        for (ZData::IDataInfo* positionRun : positionRuns) {
            if (positionRun == nullptr || positionRun->GetDataGroupType() != ZDataGroupType::Run)
                continue;
            const int run = positionRun->GetDataGroupNumber();
            ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(ZDataGroupType::Run, run);
            if (dataSet == nullptr)
                continue;
            const auto key = static_cast<unsigned>(run);
            const int symbol = m_runSymbols.contains(key) ? m_runSymbols.value(key) : AssignRunSymbol(key);
            runs.push_back(JsonObject{{JsonKeys::RunName, HandlerParams::Utf8(dataSet->GetName())},
                                      {JsonKeys::DataSymbol, HandlerParams::Utf8(MapRunSymbolText(symbol))},
                                      {JsonKeys::RunNumber, run}});
        }
    }
    result[JsonKeys::RunList] = std::move(runs);
}

void GISMapViewModel::ReadCurrentPosition(JsonObject& result)
{
    ZDataMeasurement* longitude = m_bundle != nullptr ? m_bundle->GetInputSensorMeasurement(kLongitudeInput) : nullptr;
    ZDataMeasurement* latitude = m_bundle != nullptr ? m_bundle->GetInputSensorMeasurement(kLatitudeInput) : nullptr;
    const bool connected = MapHasHardwareMeasurement(longitude) && MapHasHardwareMeasurement(latitude);
    result[JsonKeys::IsConnected] = connected;
    result[JsonKeys::Longitude] = connected ? MapCurrentValueOf(longitude) : 0.0;
    result[JsonKeys::Latitude] = connected ? MapCurrentValueOf(latitude) : 0.0;
}
