// The data-source list, run, user-entered data-set and sensor-data methods
// of the data-engine handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/DataEngineController.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/engine/handler/UserEnteredColumns.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "data/analysis/ZDataSummary.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/measurements/transports/ZMultiMeasurementDataTransport.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QMap>

#include <memory>

namespace {

// Answers the page's questions about data sources, runs and sensor readings by turning repository
// state into JSON. Small builders in the unnamed namespace make the reply pieces, and the handler
// methods below pick the ones they need, so a single-purpose method and the combined
// GetDataEngineInfo return identical shapes. A method without a repository or with unusable
// parameters mostly leaves the reply untouched. The two methods for the runs of one measurement
// differ: they go through RunMethodMeasurement, which writes the reply itself when it finds no
// measurement. Nothing is cached here, so a request reads the repository afresh.
constexpr int kMissingParameterError = 2;
constexpr int kUnknownMeasurementError = 24;
constexpr int kConnectErrorFunction = 0;
// MeasurementRunNumbers drops a run-group data set that carries this number, so the page does not
// see it as a run.
constexpr int kLeftOutRunNumber = -2;

// Every data source of the repository, in summary order.
QList<ZData::IDataSource*> AllSummarySources(ZData::IRepository& repository)
{
    // The definition has a single level, so the children of the finished summary are the data
    // sources themselves and one flat loop reaches them.
    ZDataSummaryDefinition definition;
    definition.AddChild(ZDataSummaryDefinition::DataSourceKind);
    ZDataSummary summary;
    repository.ConstructDataSummary(&summary, &definition, 2, 1, -1, -1, {});
    QList<ZData::IDataSource*> sources;
    for (int index = 0; index < summary.GetChildCount(); ++index) {
        // Children without a source are skipped here, which lets the callers dereference the list
        // entries without a null check. The summary is gone once this returns, while the source
        // pointers stay in use; callers only borrow them and must not delete them.
        if (ZData::IDataSource* source = summary.GetChildSummary(index)->GetDataSource())
            sources.append(source);
    }
    return sources;
}

JsonArray AllDataSourceItems(ZData::IRepository& repository)
{
    JsonArray items;
    for (ZData::IDataSource* source : AllSummarySources(repository)) {
        JsonObject item;
        // The last argument is true for a single-value source or for one that has runs.
        // MeasurementHasRuns is asked only when the type test has already failed.
        BuildMeasurementJsonUnqualified(item, *source,
                                        IsSingleValueSourceType(source->GetDataSourceType()) ||
                                            MeasurementHasRuns(*source));
        items.emplace_back(std::move(item));
    }
    return items;
}

// EUID text to the run numbers of the column's runs, for every dependent
// measurement column.
JsonObject MeasurementRunNumbers(ZData::IRepository& repository)
{
    JsonObject runNumbers;
    for (ZData::IDataSource* source : AllSummarySources(repository)) {
        const int type = source->GetDataSourceType();
        // Independent columns, the data timer and sources that are no measurement get no key in
        // the map. A source that passes this test but fails the cast below still gets its key,
        // with an empty array.
        if (!IsMeasurementSourceType(type) || IsIndependentSourceType(type) || type == ZDataSourceType::DataTimer)
            continue;
        auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(source);
        JsonArray numbers;
        if (measurement != nullptr) {
            QList<ZData::IDataInfo*> dataSets;
            // The filter fetches data sets of whatever group, so the loop has to pick the run
            // group itself. A column with run sets 1, 2 and -2 and one set of another group yields
            // [1, 2].
            measurement->GetDataSetsOfGroupType(dataSets, ZDataMeasurement::AllDataSetsFilter);
            for (const ZData::IDataInfo* dataSet : dataSets) {
                if (dataSet->GetDataGroupType() == ZDataMeasurement::RunGroupType &&
                    dataSet->GetDataGroupNumber() != kLeftOutRunNumber)
                    numbers.emplace_back(dataSet->GetDataGroupNumber());
            }
        }
        runNumbers[HandlerParams::EuidText(source->GetEUID())] = std::move(numbers);
    }
    return runNumbers;
}

JsonArray NonProtectedUserEnteredEuids()
{
    JsonArray euids;
    for (const ZData::IDataMeasurement* measurement : CollectNonProtectedUserEnteredMeasurements())
        euids.emplace_back(HandlerParams::EuidText(measurement->GetEUID()));
    return euids;
}

// The measurement the run methods name, or the reply they give without
// one: connection error 2 without the key, an empty run list for a column
// deleted since the last reset, connection error 24 otherwise.
ZData::IDataMeasurement* RunMethodMeasurement(const JsonObject& params, JSONRPCResponse& reply)
{
    // A null return means the reply is already filled in, so callers just return and must not
    // write to it again. Text that parses to a null id and an absent repository both end in error
    // 24, as only a missing key counts as a missing parameter.
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    if (euidText == nullptr) {
        ViewModelBase::SetConnectError(reply, kConnectErrorFunction, kMissingParameterError);
        return nullptr;
    }
    const QUuid euid = HandlerParams::ParseEuid(*euidText);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // A null id is stopped here and again before IsDeletedSource, so neither lookup is run with
    // it.
    ZData::IDataMeasurement* measurement =
        repository != nullptr && !euid.isNull() ? repository->GetSourceWithDataSets(euid) : nullptr;
    if (measurement != nullptr)
        return measurement;
    // The deleted list is consulted only after the repository lookup has failed. A column that
    // exists again is therefore served normally even if its deletion is still on record.
    const DataEngineController* controller = DataEngineController::Instance();
    if (controller != nullptr && !euid.isNull() && controller->IsDeletedSource(euid))
        reply.result = JsonObject{{"RunItems", JsonArray()}};
    else
        ViewModelBase::SetConnectError(reply, kConnectErrorFunction, kUnknownMeasurementError);
    return nullptr;
}

int RunListGroupOf(const ZData::IDataMeasurement& measurement)
{
    // Run tracking outranks the source type. A user-entered column that tracks runs is listed
    // under the run group, and one that does not falls to the free group. Types other than
    // user-entered and calculated ones end in the run group either way.
    if (measurement.TracksRuns())
        return ZDataMeasurement::RunGroupType;
    const int type = measurement.GetDataSourceType();
    return type == ZDataSourceType::UserEnteredData || type == ZDataSourceType::Calculation
               ? ZUserEnteredDataMeasurement::FreeGroupType
               : ZDataMeasurement::RunGroupType;
}

// The sensor blocks of a transport, and whether more may come.
void AnswerSensorData(JsonObject& result, const ZMultiMeasurementDataTransport& transport,
                      const ZData::IRepository& repository)
{
    JsonArray blocks;
    const bool hasData = transport.HasValues();
    if (hasData)
        AppendSensorDataBlocks(blocks, transport);
    result["data"] = std::move(blocks);
    // The end is reported only by an answer without values, given while nothing is being
    // collected. When collection stops with values still to deliver, that answer says done =
    // false, and the next one, empty, says true. Reporting done along with data could make the
    // page stop before it has fetched the rest.
    result["done"] = !hasData && !repository.IsCollecting();
}

// The start indices of the page's map; nothing when a value is not a
// number in int range, so a bad map reads nothing.
std::optional<QMap<QUuid, int>> ReadStartIndices(const JsonObject& map)
{
    QMap<QUuid, int> startIndices;
    for (const auto& [euidText, value] : map) {
        const std::optional<int> start = value.IsNumber() ? HandlerParams::TruncateToInt(value.AsNumber())
                                                          : std::nullopt;
        if (!start)
            return std::nullopt;
        // Insert replaces an existing entry, so two spellings of one id collapse to a single start
        // index, the one read last.
        startIndices.insert(HandlerParams::ParseEuid(euidText), *start);
    }
    return startIndices;
}

std::optional<unsigned> RunNumberParam(const JsonObject& params)
{
    const std::optional<int> run = HandlerParams::Integer(params, "runNumber");
    // Zero is a valid run number. Negative values must be refused before the cast, because -1
    // would turn into 4294967295 and ask for a run far out of range.
    if (!run || *run < 0)
        return std::nullopt;
    return static_cast<unsigned>(*run);
}

}  // namespace

void DataEngineHandler::GetDataSourceAndUnitNames(const JsonObject&, JSONRPCResponse& reply)
{
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        reply.result = AllDataSourceItems(*repository);
}

void DataEngineHandler::GetMeasurementsRunList(const JsonObject&, JSONRPCResponse& reply)
{
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        reply.result = MeasurementRunNumbers(*repository);
}

void DataEngineHandler::RestoreUEDDataSets(const JsonObject&, JSONRPCResponse& reply)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    // The restore has to come before the map is built, otherwise the reply would lack the runs of
    // the data sets just brought back.
    RestoreWhenOneLostAllDataSets(CollectNonProtectedUserEnteredMeasurements());
    reply.result = MeasurementRunNumbers(*repository);
}

void DataEngineHandler::GetNonProtectedUEDList(const JsonObject&, JSONRPCResponse& reply)
{
    // The repository serves only as a gate here. The builder collects the columns without it, but
    // the method stays silent, like its neighbours, when there is none.
    if (ZData::IRepository::Instance() != nullptr)
        reply.result = NonProtectedUserEnteredEuids();
}

void DataEngineHandler::GetDataEngineInfo(const JsonObject&, JSONRPCResponse& reply)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    reply.result = JsonObject{
        {"dataSourceNameList", AllDataSourceItems(*repository)},
        {"measurementToRunList", MeasurementRunNumbers(*repository)},
        {"nonProtectedUEDList", NonProtectedUserEnteredEuids()},
    };
}

void DataEngineHandler::GetMeasurementRunList(const JsonObject& params, JSONRPCResponse& reply)
{
    // On null the reply already holds the error or the empty run list.
    ZData::IDataMeasurement* measurement = RunMethodMeasurement(params, reply);
    if (measurement == nullptr)
        return;
    JsonArray runs;
    AppendRunItems(runs, *measurement);
    reply.result = JsonObject{{"RunItems", std::move(runs)}};
}

void DataEngineHandler::GetMeasurementRun(const JsonObject& params, JSONRPCResponse& reply)
{
    // The run number is checked before the measurement, so a request without it gets error 2 even
    // for a deleted column, which would otherwise be answered with an empty list. It is read as a
    // double so that a number outside int range is not mistaken for a missing one.
    const std::optional<double> runNumber = HandlerParams::Number(params, "runNumber");
    if (!runNumber) {
        ViewModelBase::SetConnectError(reply, kConnectErrorFunction, kMissingParameterError);
        return;
    }
    ZData::IDataMeasurement* measurement = RunMethodMeasurement(params, reply);
    if (measurement == nullptr)
        return;
    // A number that does not fit an int leaves this empty. The loop then matches nothing and the
    // page gets an empty RunItems list instead of an error.
    const std::optional<int> run = HandlerParams::TruncateToInt(*runNumber);
    const int group = RunListGroupOf(*measurement);
    QList<ZData::IDataInfo*> dataSets;
    measurement->GetDataSetsOfGroupType(dataSets, ZDataMeasurement::AllDataSetsFilter);
    JsonArray runs;
    for (ZData::IDataInfo* dataSet : dataSets) {
        const int dataGroup = dataSet->GetDataGroupType();
        // Cross-run sets count as listed beside the column's own group. Since only group and
        // number are compared, asking for run 3 can return several items, such as the run itself
        // and a cross-run set also numbered 3.
        const bool listedGroup = dataGroup == group || dataGroup == ZDataMeasurement::CrossRunGroupType ||
                                 dataGroup == ZDataMeasurement::CrossRunStdDevGroupType;
        JsonObject item;
        // BuildRunItem stands last so that it runs only for matching sets; a set for which it
        // returns false is left out. The item is declared inside the loop because it is moved away
        // on success.
        if (run && listedGroup && dataSet->GetDataGroupNumber() == *run && BuildRunItem(item, dataSet))
            runs.emplace_back(std::move(item));
    }
    reply.result = JsonObject{{"RunItems", std::move(runs)}};
}

void DataEngineHandler::GetPeriodicSensorData(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<unsigned> run = RunNumberParam(params);
    const JsonValue* map = params.contains("startIndicesMap") ? &params.at("startIndicesMap") : nullptr;
    const std::optional<bool> encodeAll = HandlerParams::Flag(params, "encodeAllData");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The test on encodeAll is for presence, so false is a valid value. The map must be there and
    // be an object, but it may be empty. Anything less leaves the reply unset, since an empty data
    // list with done = true would look like the end of the run.
    if (!run || map == nullptr || !map->IsObject() || !encodeAll || repository == nullptr)
        return;
    std::unique_ptr<ZMultiMeasurementDataTransport> transport;
    // An empty map means there are no start indices to honour, so the plain transport is used,
    // with 0 where GetManualSensorData passes its preview points.
    if (map->AsObject().empty()) {
        transport.reset(repository->CreateSensorDataTransport(*run, *encodeAll, 0));
    } else {
        const std::optional<QMap<QUuid, int>> startIndices = ReadStartIndices(map->AsObject());
        if (!startIndices)
            return;
        // The unique_ptr takes over the transport the repository created, so it is deleted on
        // every way out of this method.
        transport.reset(repository->CreateSensorDataTransportWithRates(*run, *encodeAll, *startIndices));
    }
    if (transport == nullptr)
        return;
    JsonObject result;
    AnswerSensorData(result, *transport, *repository);
    reply.result = std::move(result);
}

void DataEngineHandler::GetManualSensorData(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<unsigned> run = RunNumberParam(params);
    const std::optional<int> previewPoints = HandlerParams::Integer(params, "numPreviewPoints");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!run || !previewPoints || repository == nullptr)
        return;
    // A negative preview count is raised to 0, so -5 asks for the same as 0. The encode-all choice
    // is fixed to false and not open to the page here.
    std::unique_ptr<ZMultiMeasurementDataTransport> transport(
        repository->CreateSensorDataTransport(*run, false, std::max(*previewPoints, 0)));
    if (transport == nullptr)
        return;
    JsonObject result;
    AnswerSensorData(result, *transport, *repository);
    ZData::IRepositoryRunControl* runControl = repository->GetRunControl();
    const ZDataToken target = runControl != nullptr ? runControl->GetManualSamplingTarget() : ZDataToken();
    // A target with a null EUID is reported as -1, which keeps "no target" apart from row 0.
    result["targetIndex"] = target.GetEUID().isNull() ? -1 : target.GetRow();
    reply.result = std::move(result);
}
