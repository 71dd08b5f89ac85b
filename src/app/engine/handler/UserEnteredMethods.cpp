// The user-entered measurement methods of the data-engine handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/engine/handler/UserEnteredColumns.h"
#include "data/datasets/IDataEdit.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/measurements/transports/ZMultiMeasurementDataTransport.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZNamespaceFactory.h"
#include "data/values/ZNumberedObjectID.h"
#include "data/values/ZStringDataValue.h"
#include "experiment/ZExperimentControl.h"

#include <memory>
#include <vector>

namespace {

// The edit face of the column's data set of run group number runNumber;
// null when the column is no user-entered one or has no such data set.
ZData::IDataEdit* UserEnteredRunEdit(const QUuid& euid, int runNumber)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* measurement =
        repository != nullptr && !euid.isNull() ? repository->GetSourceWithDataSets(euid) : nullptr;
    // Other kinds of column can have run data sets too, so the type is tested to keep page edits
    // away from measured data.
    if (measurement == nullptr || measurement->GetDataSourceType() != ZDataSourceType::UserEnteredData)
        return nullptr;
    ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(ZDataMeasurement::RunGroupType, runNumber);
    return dataSet != nullptr ? measurement->GetDataEdit(dataSet->GetDataSetID()) : nullptr;
}

// One block of "sensorData" as the page sent it.
struct IncomingBlock {
    // ReadIncomingBlocks fills this struct by position, so the order of the fields here must match
    // the order of the values there.
    int layout = 0;
    unsigned start = 0;
    int count = 0;
    QUuid euid;
    // The bytes of the page's text, passed on without being decoded here.
    QByteArray data;
    double timeOffset = 0.0;
};

// Every element read; nothing when one is not a complete block, so a bad
// request writes nothing at all.
std::optional<std::vector<IncomingBlock>> ReadIncomingBlocks(const JsonArray& elements)
{
    std::vector<IncomingBlock> blocks;
    blocks.reserve(elements.size());
    for (const JsonValue& element : elements) {
        if (!element.IsObject())
            return std::nullopt;
        const JsonObject& fields = element.AsObject();
        const std::optional<int> layout = HandlerParams::Integer(fields, "type");
        const std::optional<int> start = HandlerParams::Integer(fields, "start");
        const std::optional<int> count = HandlerParams::Integer(fields, "count");
        const std::string* euid = HandlerParams::Text(fields, "EUID");
        const std::string* data = HandlerParams::Text(fields, "data");
        // A negative start is refused because it is cast to unsigned below, where -1 would become
        // 4294967295. Only timeOffset is optional and counts as 0 when absent.
        if (!layout || !start || *start < 0 || !count || euid == nullptr || data == nullptr)
            return std::nullopt;
        blocks.push_back({*layout, static_cast<unsigned>(*start), *count, HandlerParams::ParseEuid(*euid),
                          QByteArray::fromStdString(*data), HandlerParams::Number(fields, "timeOffset").value_or(0.0)});
    }
    return blocks;
}

// A negative number is ignored, since the cast to unsigned would turn it into a huge run number.
void DeleteRun(ZData::IRepositoryRunControl& runControl, int runNumber)
{
    if (runNumber >= 0)
        runControl.DeleteRunByNumber(ZDataMeasurement::RunGroupType, static_cast<unsigned>(runNumber), false, 1);
}

}  // namespace

// Creates a column from the page's settings and answers its JSON with the list of its runs,
// including the first data set just made. All six settings are required; without one of them
// nothing is created and no reply is written.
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
    // The EUID is the only optional parameter. Absent, it is passed as null, which asks for a new
    // one.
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

// Writes or clears one cell of a run's data set and answers whether that worked. Missing
// parameters leave the reply untouched, while a bad row, an unknown column or a missing run
// answers false.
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
    // The lookup is reached only when both numbers fit and the row is not negative, so one null
    // test covers every refusal.
    ZData::IDataEdit* edit =
        run && row && *row >= 0 ? UserEnteredRunEdit(HandlerParams::ParseEuid(*euidText), *run) : nullptr;
    if (edit == nullptr) {
        reply.result = false;
        return;
    }
    const unsigned index = static_cast<unsigned>(*row);
    // An empty text clears the point instead of storing an empty string. Otherwise the row number
    // also serves as the value paired with the text, so row 4 is written with 4.0.
    const ZDataResultCode code =
        value->isEmpty()
            ? edit->ClearPoint(index)
            : edit->WriteStringPoint(index, ZDataValue(static_cast<double>(index)), ZStringDataValue(*value));
    reply.result = code == ZDataResultCode::NoError;
}

// Answers the JSON of an existing user-entered column and creates nothing. For any other EUID no
// reply is written.
void DataEngineHandler::GetDefaultUEDMeasurement(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    ZData::IDataMeasurement* measurement =
        euidText != nullptr ? UserEnteredMeasurement(HandlerParams::ParseEuid(*euidText)) : nullptr;
    if (measurement == nullptr)
        return;
    JsonObject result;
    BuildMeasurementJsonUnqualified(result, *measurement, MeasurementHasRuns(*measurement));
    reply.result = std::move(result);
}

// Adds the next data set to a column and answers its run item and number. Without an EUID the
// reply is an empty object; when no data set was made it holds only runNumber 0.
void DataEngineHandler::CreateNextUEDRun(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    if (euidText == nullptr) {
        reply.result = JsonObject();
        return;
    }
    ZData::IDataInfo* dataSet = CreateNextUserEnteredDataSet(HandlerParams::ParseEuid(*euidText));
    JsonObject result;
    JsonObject run;
    // dataSet may be null at this point, so it is dereferenced only after BuildRunItem has
    // returned true.
    if (BuildRunItem(run, dataSet)) {
        result["runItem"] = std::move(run);
        result["runNumber"] = dataSet->GetDataGroupNumber();
    } else {
        result["runNumber"] = 0;
    }
    reply.result = std::move(result);
}

// Deletes one run or all of them, then makes sure the columns that follow run deletion have a data
// set to type into again. Protected columns are not in the list and are not touched by the
// clean-up here.
void DataEngineHandler::DeleteNonProtectedUEDRuns(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> runNumber = HandlerParams::Integer(params, "runNumber");
    const std::optional<int> highestRunNumber = HandlerParams::Integer(params, "highestRunNumber");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IRepositoryRunControl* runControl = repository != nullptr ? repository->GetRunControl() : nullptr;
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    if (!runNumber || !highestRunNumber || runControl == nullptr)
        return;
    // Collected before anything is deleted; the same list then serves the clean-up and the
    // restore.
    const QList<ZData::IDataMeasurement*> measurements = CollectNonProtectedUserEnteredMeasurements();
    // Run number 0 together with a non-zero highest number means all runs. Run 3 with highest 5
    // deletes only run 3, while run 0 with highest 5 takes the other branch.
    if (*runNumber != 0 || *highestRunNumber == 0) {
        DeleteRun(*runControl, *runNumber);
        // Data sets are put back only if this deletion left some column with none; otherwise the
        // remaining sets stay as they are.
        RestoreWhenOneLostAllDataSets(measurements);
    } else {
        // Runs above the highest existing number are none to delete, so one
        // request cannot loop two thousand million times.
        int highest = 0;
        // Without a parameter manager highest stays 0, so the loop below deletes no run, but the
        // columns are still emptied and restored.
        if (parameters != nullptr) {
            for (int number : parameters->GetRunNumbers())
                highest = std::max(highest, number);
        }
        // Goes from the highest number down to 1. With a request for 5 and runs existing up to 3,
        // it deletes 3, 2 and 1.
        for (int run = std::min(*highestRunNumber, highest); run >= 1; --run)
            DeleteRun(*runControl, run);
        // Removes what the run deletions left behind, such as free sets, so that each column holds
        // just the one restored data set afterwards. The cast needs no test because the list holds
        // only columns for which it succeeded.
        for (ZData::IDataMeasurement* measurement : measurements) {
            auto* userEntered = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(measurement);
            QList<QUuid> ids;
            // The ids are copied into a list of their own first, so deleting data sets does not
            // disturb the loop.
            measurement->GetDataSetIDsOfGroupType(ids, ZDataMeasurement::AllDataSetsFilter);
            for (const QUuid& id : ids)
                userEntered->DeleteUserDataSet(id, false);
        }
        if (!measurements.isEmpty())
            RestoreUserEnteredDataSets(measurements);
    }
    reply.result = true;
}

// Takes blocks of sensor data from the page, applies them to one run in a single transport and
// moves the replay time. The response parameter is unnamed because this method writes no result,
// not even when it refuses the request.
void DataEngineHandler::SetSensorData(const JsonObject& params, JSONRPCResponse&)
{
    const std::optional<int> runNumber = HandlerParams::Integer(params, "runNumber");
    const std::optional<double> clockTime = HandlerParams::Number(params, "clockTime");
    const JsonArray* elements = HandlerParams::Array(params, "sensorData");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!runNumber || !clockTime || elements == nullptr || repository == nullptr)
        return;
    // All blocks are read before the transport is created, so one incomplete block stops the
    // request while the repository is still unchanged.
    const std::optional<std::vector<IncomingBlock>> blocks = ReadIncomingBlocks(*elements);
    if (!blocks)
        return;
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    // A negative run number, or no parameter manager, gives a null run id, which is handed on with
    // every block.
    const QUuid runId = parameters != nullptr && *runNumber >= 0
                            ? parameters->GetRunIDForRunNumber(static_cast<uint>(*runNumber))
                            : QUuid();
    // The unique_ptr owns the transport and frees it on return; ApplyDataTransport only gets a
    // reference.
    std::unique_ptr<ZMultiMeasurementDataTransport> transport(repository->CreateDataTransport());
    for (const IncomingBlock& block : *blocks)
        transport->AddIncomingTransport(block.euid, runId, block.start, block.count, block.layout, block.data,
                                        block.timeOffset);
    repository->ApplyDataTransport(*transport);
    // Raised after the data is applied, so whatever reacts to the new time finds the blocks
    // already handed over.
    repository->RaiseReplayTimeUpdated(ZDataValue(*clockTime));
    // The target moves only when the page sends an index. The row is set on a local copy of the
    // token, which then becomes the active manual target.
    if (const std::optional<int> targetIndex = HandlerParams::Integer(params, "targetIndex")) {
        ZDataToken target = repository->GetAnySourceToken();
        target.SetRow(*targetIndex);
        ZExperimentControl::Instance()->SetActiveManualTarget(target);
    }
}
