// The run symbol, colour and name methods and the data-presence questions
// of the data-engine handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/EnginePageEvents.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/UserEnteredColumns.h"
#include "core/support/ColorValue.h"
#include "data/analysis/ZDataSummary.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataSymbol.h"
#include "experiment/ZExperimentControl.h"

#include <QtCore/QVariant>

namespace {

// Looks up and changes how runs appear to the page, in symbol, colour and name, and tells whether
// there is data at all. The methods check their parameters and the repository or parameter manager
// first and return without a reply if one is missing. Symbol and colour belong to the data set of
// one measurement in one run, whereas a name belongs to the run and is kept by the parameter
// manager. Renaming therefore also raises a page event for each run it renames.
constexpr int kUserEnteredSummaryKind = 17;

bool UserEnteredColumnHoldsData(ZData::IRepository& repository)
{
    // The definition has two levels, a group of the user-entered kind with data sources below it,
    // so the search needs two nested loops.
    ZDataSummaryDefinition definition;
    definition.AddChild(kUserEnteredSummaryKind)->AddChild(ZDataSummaryDefinition::DataSourceKind);
    ZDataSummary summary;
    repository.ConstructDataSummary(&summary, &definition, 2, 1, -1, -1, {});
    for (int group = 0; group < summary.GetChildCount(); ++group) {
        const ZDataSummary& entries = *summary.GetChildSummary(group);
        // Top-level children of another kind are passed over, as their entries are not
        // user-entered columns.
        if (entries.GetKind() != kUserEnteredSummaryKind)
            continue;
        for (int index = 0; index < entries.GetChildCount(); ++index) {
            const ZDataSummary& entry = *entries.GetChildSummary(index);
            const auto* measurement = dynamic_cast<const ZData::IDataMeasurement*>(entry.GetDataSource());
            // The cast gives null for an entry without a source as well as for a source that is no
            // measurement, so this one check covers both. The first column with data ends the
            // search.
            if (entry.GetKind() == ZDataSummaryDefinition::DataSourceKind && measurement != nullptr &&
                measurement->HasData())
                return true;
        }
    }
    return false;
}

}  // namespace

void DataEngineHandler::GetDataSymbolAndRunColor(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    const std::optional<double> runNumber = HandlerParams::Number(params, "runNumber");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (euidText == nullptr || !runNumber || repository == nullptr)
        return;
    // These values stand when the measurement, run, data set or symbol is not found. A complete
    // request thus gets both keys in its reply, with shape -1 for "no symbol".
    int shape = -1;
    ColorValue color = kNoColor;
    const QUuid euid = HandlerParams::ParseEuid(*euidText);
    ZData::IDataMeasurement* measurement = euid.isNull() ? nullptr : repository->GetSourceWithDataSets(euid);
    const ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    const std::optional<int> run = HandlerParams::TruncateToInt(*runNumber);
    // The sign is tested before the cast to uint, as -1 would otherwise become 4294967295 and be
    // looked up as a run number.
    if (measurement != nullptr && parameters != nullptr && run && *run >= 0) {
        // Data sets are found by run ID, not by the run number the page sends, so the number has
        // to be translated first.
        ZData::IDataInfo* dataSet = measurement->GetDataSet(parameters->GetRunIDForRunNumber(uint(*run)));
        if (const ZDataSymbol* symbol = dataSet != nullptr ? dataSet->GetSymbol() : nullptr) {
            shape = symbol->GetShape();
            color = symbol->GetColor();
        }
    }
    reply.result = JsonObject{{"DataSymbolShape", shape},
                              {"DataSymbolColor", HandlerParams::Utf8(ColorToHexString(color))}};
}

void DataEngineHandler::SetCustomColorForRunsMeasurement(const JsonObject& params, JSONRPCResponse&)
{
    const std::optional<int> group = HandlerParams::Integer(params, "RunGroupType");
    const std::optional<int> run = HandlerParams::Integer(params, "RunNumber");
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    const std::optional<QString> color = HandlerParams::QText(params, "CustomColor");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // All four parameters are required. The group and run number are passed on as given, negative
    // ones included, unlike in GetDataSymbolAndRunColor.
    if (!group || !run || euidText == nullptr || !color || repository == nullptr)
        return;
    const QUuid euid = HandlerParams::ParseEuid(*euidText);
    ZData::IDataSource* source = euid.isNull() ? nullptr : repository->GetDataSource(euid);
    if (source == nullptr)
        return;
    // Group and run number together pick one data set of this source, and the colour is set for
    // that id on the source. The method sends no reply, whether or not it got this far.
    source->SetDataSetColor(repository->GetDataSetIdForGroup(euid, *group, *run), ColorFromHexString(*color));
}

void DataEngineHandler::LocalizeRunNames(const JsonObject&, JSONRPCResponse& reply)
{
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    if (parameters == nullptr)
        return;
    // The template is fetched once, so the runs renamed in one call share the same wording. The
    // name a run had before is overwritten.
    const QString nameTemplate = RunNameTemplate();
    const QVector<int> runNumbers = parameters->GetRunNumbers();
    // The smaller of the two counts bounds the index: with a run count of 5 but only 3 numbers in
    // the list, the loop stops after 3 and stays inside the vector.
    const int count = std::min(parameters->GetRunCount(), int(runNumbers.size()));
    for (int index = 0; index < count; ++index) {
        const int run = runNumbers[index];
        // -1 and -2 mark data sets no run list shows; no run is addressed by
        // a negative number.
        if (run < 0)
            continue;
        const QString name = nameTemplate.arg(run);
        // The name is stored before the event goes out, so a listener that reads it back on the
        // event finds the new one.
        parameters->SetRunParameterValueByRunNumber(unsigned(run), RunNameParameterID, name);
        RaiseEnginePageEvent("RunRenamed", FormatEventBody("RunNumber: %1,RunName: '%2'", {run, name}));
    }
    // The result is true even when there was no run to rename.
    reply.result = JsonObject{{"result", true}};
}

void DataEngineHandler::HasAnyData(const JsonObject&, JSONRPCResponse& reply)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    const ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    // Recorded runs are checked first, and the summary is built only when there are none. Without
    // an experiment control the user-entered columns alone decide.
    reply.result = (control != nullptr && !control->GetRunNumbers().isEmpty()) || UserEnteredColumnHoldsData(*repository);
}

void DataEngineHandler::HasGPSData(const JsonObject&, JSONRPCResponse& reply)
{
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        reply.result = repository->HasRecordedGroup24SensorData();
}
