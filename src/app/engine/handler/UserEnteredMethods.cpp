// The user-entered measurement methods of the data-engine handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/engine/handler/UserEnteredColumns.h"
#include "data/datasets/IDataEdit.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZStringDataValue.h"

namespace {

// The edit face of the column's data set of run group number runNumber;
// null when the column is no user-entered one or has no such data set.
ZData::IDataEdit* UserEnteredRunEdit(const QUuid& euid, int runNumber)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* measurement =
        repository != nullptr && !euid.isNull() ? repository->GetSourceWithDataSets(euid) : nullptr;
    if (measurement == nullptr || measurement->GetDataSourceType() != ZDataSourceType::UserEnteredData)
        return nullptr;
    ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(ZDataMeasurement::RunGroupType, runNumber);
    return dataSet != nullptr ? measurement->GetDataEdit(dataSet->GetDataSetID()) : nullptr;
}

}  // namespace

void DataEngineHandler::CreateUEDMeasurement(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QString> name = HandlerParams::QText(params, "measurementName");
    const std::optional<QString> unitName = HandlerParams::QText(params, "unitName");
    const std::optional<bool> tracksRuns = HandlerParams::Flag(params, "isRunTracked");
    const std::optional<bool> takesPriorData = HandlerParams::Flag(params, "getNewSetGetsPriorSetDataBool");
    const std::optional<bool> protectedData = HandlerParams::Flag(params, "protectDataFromRunDeletion");
    const std::optional<QString> setNameFormat = HandlerParams::QText(params, "SetNameFormat");
    if (!name || !unitName || !tracksRuns || !takesPriorData || !protectedData || !setNameFormat)
        return;
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    const QUuid euid = euidText != nullptr ? HandlerParams::ParseEuid(*euidText) : QUuid();
    ZData::IDataMeasurement* measurement = CreateUserEnteredMeasurementWithFirstSet(
        *name, *unitName, *tracksRuns, *takesPriorData, *protectedData, *setNameFormat, euid);
    if (measurement == nullptr)
        return;
    JsonObject result;
    BuildMeasurementJsonUnqualified(result, *measurement, MeasurementHasRuns(*measurement));
    JsonArray runs;
    AppendRunItems(runs, *measurement);
    result["runList"] = std::move(runs);
    reply.result = std::move(result);
}

void DataEngineHandler::SetUserEnteredDataValue(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    const std::optional<double> runNumber = HandlerParams::Number(params, "runNumber");
    const std::optional<double> dataIndex = HandlerParams::Number(params, "dataIndex");
    const std::optional<QString> value = HandlerParams::QText(params, "stringValue");
    if (euidText == nullptr || !runNumber || !dataIndex || !value)
        return;
    // Numbers that do not fit are refused, not converted: a row index below
    // 0 would wrap to a huge unsigned row.
    const std::optional<int> run = HandlerParams::TruncateToInt(*runNumber);
    const std::optional<int> row = HandlerParams::TruncateToInt(*dataIndex);
    ZData::IDataEdit* edit =
        run && row && *row >= 0 ? UserEnteredRunEdit(HandlerParams::ParseEuid(*euidText), *run) : nullptr;
    if (edit == nullptr) {
        reply.result = false;
        return;
    }
    const unsigned index = static_cast<unsigned>(*row);
    const ZDataResultCode code =
        value->isEmpty()
            ? edit->ClearPoint(index)
            : edit->WriteStringPoint(index, ZDataValue(static_cast<double>(index)), ZStringDataValue(*value));
    reply.result = code == ZDataResultCode::NoError;
}
