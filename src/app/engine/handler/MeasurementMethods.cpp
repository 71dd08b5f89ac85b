// The default-measurement, measurement-item and summary methods of the
// data-engine handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/engine/handler/SummaryGroups.h"
#include "data/analysis/ZDataSummary.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/scopes/ICalculationScopeContainer.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <algorithm>

namespace {

constexpr int kMainCalculationScope = 1;
// The two values that have a meaning as the excluded kind in GetCalcMeasurementItems, where the
// parameter is one number and not a list; any other number, such as the fallback 0, excludes
// nothing.
constexpr int kExcludeSingleValues = 100;
constexpr int kExcludeMeasurements = 1000;
// The group kinds are used twice: they are put into the summary definition and then compared with
// the kind of each group that comes back.
constexpr int kUserEnteredGroupKind = 17;
constexpr int kCalculationsWithConstantsGroupKind = 18;
constexpr int kCalculationsGroupKind = 19;
constexpr int kSenseAndControlGroupKind = 29;
// Value types a user-entered column can report; the collector below matches them against the
// numeric and text choices of the request.
constexpr int kTextUserEnteredValueType = 0;
constexpr int kNumericUserEnteredValueType = 1;
constexpr int kMixedUserEnteredValueType = 2;
// Category numbers passed on with the finished user-entered and calculation groups of
// GetMeasurementSummary.
constexpr int kUserEnteredCategory = 1001;
constexpr int kCalculationCategory = 1007;

// The optional number under the key: fallback when absent or not a number;
// nothing when it is a number that does not fit an int.
std::optional<int> OptionalInteger(const JsonObject& params, std::string_view key, int fallback)
{
    // With fallback 0, an absent key gives 0, 3.7 gives 3 and 1e10 gives nothing, which lets
    // callers refuse a bad number but accept a missing one.
    const std::optional<double> number = HandlerParams::Number(params, key);
    return number ? HandlerParams::TruncateToInt(*number) : std::optional<int>(fallback);
}

// The measurement objects of the main scope's rows from first, at most
// count of them, leaving out unknown columns and the excluded kind.
void AppendCalculationMeasurementItems(JsonArray& out, int first, int count, int excluded)
{
    ZCalcManager* calculator = ZCalcManager::Instance();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZCalcParserLib::ICalculationScopeContainer* scope =
        calculator != nullptr ? calculator->GetScopeContainer(kMainCalculationScope) : nullptr;
    // Without a calculator, scope or repository nothing is appended, and a negative first is
    // refused before it can be used as a row number.
    if (scope == nullptr || repository == nullptr || first < 0)
        return;
    // A negative count means up to the last row. With 10 rows, first 4 and count 1 give end 5,
    // which is one row; first 4 and count -1 give rows 4 to 9.
    const int end = count < 0 ? scope->GetRowCount() : std::min(scope->GetRowCount(), first + count);
    for (int row = first; row < end; ++row) {
        ZCalcParserLib::ICalculationExpressionAccess* expression = scope->GetExpressionAccess(row);
        // A row yields only the EUID of its target column; the column itself comes from the
        // repository. A row without an expression is passed over like one whose column is unknown.
        ZData::IDataSource* source = expression != nullptr ? repository->GetDataSource(expression->GetTargetEUID())
                                                           : nullptr;
        if (source == nullptr)
            continue;
        const int type = source->GetDataSourceType();
        // Each excluded value drops only its own kind of source, so the test needs both the value
        // and the source type to match.
        if ((excluded == kExcludeSingleValues && IsSingleValueSourceType(type)) ||
            (excluded == kExcludeMeasurements && IsMeasurementSourceType(type)))
            continue;
        JsonObject item;
        BuildMeasurementJsonUnqualified(item, *source, MeasurementHasRuns(*source));
        out.emplace_back(std::move(item));
    }
}

// The two lists are filled in one pass over one summary but kept apart, because the callers put
// them under different keys or into different groups.
struct UserEnteredAndCalculationItems {
    JsonArray userEntered;
    JsonArray calculations;
};

// AddChild returns the new child, so the second call nests the data-source level under the group.
// The resulting two levels, groups and their entries, are what the collector's loops walk.
void AppendDataSourceKindEntry(ZDataSummaryDefinition& definition, int groupKind)
{
    definition.AddChild(groupKind)->AddChild(ZDataSummaryDefinition::DataSourceKind);
}

// Asks the repository for a summary of three groups and sorts its sources into the two lists. The
// numeric and text flags filter only user-entered columns; calculations are collected whatever the
// flags say, so a caller that does not want them must ignore that list. Without a repository both
// lists are empty.
UserEnteredAndCalculationItems CollectUserEnteredAndCalculationItems(bool numeric, bool text, bool withConstants)
{
    UserEnteredAndCalculationItems items;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return items;
    ZDataSummaryDefinition definition;
    AppendDataSourceKindEntry(definition, kUserEnteredGroupKind);
    // Just one of the two calculation kinds is requested, chosen by withConstants, so a
    // calculation is not collected once through each kind.
    AppendDataSourceKindEntry(definition, withConstants ? kCalculationsWithConstantsGroupKind : kCalculationsGroupKind);
    AppendDataSourceKindEntry(definition, kSenseAndControlGroupKind);
    ZDataSummary summary;
    repository->ConstructDataSummary(&summary, &definition, 2, 1, -1, -1, {});
    for (int group = 0; group < summary.GetChildCount(); ++group) {
        const ZDataSummary& entries = *summary.GetChildSummary(group);
        // The group is recognised by its kind and not by its position. Groups of any other kind,
        // sense-and-control included, take the user-entered path below.
        const bool calculations = entries.GetKind() == kCalculationsWithConstantsGroupKind ||
                                  entries.GetKind() == kCalculationsGroupKind;
        for (int index = 0; index < entries.GetChildCount(); ++index) {
            ZData::IDataSource* source = entries.GetChildSummary(index)->GetDataSource();
            // An entry of the summary need not carry a data source; such entries are left out.
            if (source == nullptr)
                continue;
            const int type = source->GetDataSourceType();
            JsonObject item;
            if (calculations) {
                // A single-value source counts as having data without being asked for runs; the
                // other calculations are checked through MeasurementHasRuns.
                BuildMeasurementJsonUnqualified(item, *source,
                                                IsSingleValueSourceType(type) || MeasurementHasRuns(*source));
                items.calculations.emplace_back(std::move(item));
                // Calculations leave the loop body here, so the value-type and measurement checks
                // below apply to user-entered columns alone.
                continue;
            }
            const int valueType = source->GetValueType();
            // Value type 1 follows the numeric flag, types 0 and 2 follow the text flag, and any
            // other type is dropped. With numeric true and text false, a column of type 1 is kept
            // and a mixed one of type 2 is not.
            const bool wanted = valueType == kNumericUserEnteredValueType
                                    ? numeric
                                    : text && (valueType == kTextUserEnteredValueType || valueType == kMixedUserEnteredValueType);
            if (!IsMeasurementSourceType(type) || !wanted)
                continue;
            BuildMeasurementJsonUnqualified(item, *source, MeasurementHasRuns(*source));
            items.userEntered.emplace_back(std::move(item));
        }
    }
    return items;
}

// The first default measurement of the first sensor that has one, interface
// by interface in channel order (parked sensors are on no interface); the
// null EUID when there is none.
QUuid FirstDefaultSensorMeasurementEuid(bool includeDisconnectedSensors)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return {};
    for (Drosk::ISensor* sensor : hardware->GetInterfaceSensors()) {
        // Disconnected sensors are passed over before their measurements are looked at, unless the
        // caller asked to include them.
        if (!includeDisconnectedSensors && !sensor->IsConnected())
            continue;
        const auto* quarvo = dynamic_cast<const QuarvoSensor*>(sensor);
        // A sensor of another class has no measurement list to search here and is skipped, not
        // treated as the end of the search.
        if (quarvo == nullptr)
            continue;
        for (const QuarvoMeasurement* measurement : quarvo->GetMeasurementList(true)) {
            // The first hit ends both loops; a sensor without a default measurement just hands the
            // search on to the next one.
            if (measurement->IsDefault())
                return measurement->GetUuid();
        }
    }
    return {};
}

}  // namespace

void DataEngineHandler::GetFirstDefaultSensorMeasurement(const JsonObject& params, JSONRPCResponse& reply)
{
    // The flag is required: without it, or without a repository, no result is set. That differs
    // from finding no sensor, which is answered with an object.
    const std::optional<bool> includeDisconnected = HandlerParams::Flag(params, "includeDisconnectedSensors");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!includeDisconnected || repository == nullptr)
        return;
    const QUuid euid = FirstDefaultSensorMeasurementEuid(*includeDisconnected);
    // The hardware can name a measurement the repository has no column for; that case is answered
    // just like having no default measurement.
    ZData::IDataSource* source = euid.isNull() ? nullptr : repository->GetDataSource(euid);
    JsonObject result;
    // With no column the object holds measurementEUID alone, as the null EUID text
    // {00000000-0000-0000-0000-000000000000}.
    if (source != nullptr)
        BuildMeasurementJsonUnqualified(result, *source, false);
    else
        result["measurementEUID"] = HandlerParams::EuidText(QUuid());
    reply.result = std::move(result);
}

void DataEngineHandler::GetMeasurementItems(const JsonObject& params, JSONRPCResponse& reply)
{
    // A missing array sets no result, while an empty one is answered with an empty list.
    const JsonArray* euids = HandlerParams::Array(params, "measurementEUIDs");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (euids == nullptr || repository == nullptr)
        return;
    // Items follow the order of the request and a repeated EUID gives a repeated item. Unknown
    // ones are dropped, so three EUIDs with one unknown give two items; the page cannot match
    // items to its request by position.
    JsonArray items;
    for (const JsonValue& text : *euids) {
        // An element that is not a text names no column, like an unknown EUID.
        if (!text.IsString())
            continue;
        const QUuid euid = HandlerParams::ParseEuid(text.AsString());
        // Text that does not parse becomes the null EUID, which is not looked up.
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
    // Options that are not assigned below, such as withIndex and withSensors, keep the defaults of
    // SensorSummaryOptions; a change of those defaults changes this reply.
    SensorSummaryOptions options;
    options.withTime = *withTime;
    // The one time flag of the request drives both time options.
    options.allTimeMeasurements = *withTime;
    options.excludedTypes = *excludedTypes;
    // Searched by hand and not through OptionalInteger, so that an absent or non-numeric filter
    // leaves the default of the options in place instead of a fallback named here.
    if (const JsonObject::const_iterator generic = params.find("SpecifiedGenericMeasType");
        generic != params.end() && generic->second.IsNumber()) {
        const std::optional<int> genericFilter = HandlerParams::TruncateToInt(generic->second.AsNumber());
        // A filter that is a number but does not fit an int refuses the whole request, as a bad
        // excluded type does.
        if (!genericFilter)
            return;
        options.genericFilter = *genericFilter;
    }
    JsonArray groups;
    AppendSensorSummaryGroups(groups, options);
    reply.result = std::move(groups);
}

void DataEngineHandler::GetDefaultMeasurements(const JsonObject&, JSONRPCResponse& reply)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The master time column is found through the EUID of the repository's token. The conditional
    // also keeps a missing repository from being dereferenced, so one null test covers both cases.
    ZData::IDataSource* masterTime =
        repository != nullptr ? repository->GetDataSource(repository->GetMasterTimeToken().GetEUID()) : nullptr;
    if (masterTime == nullptr)
        return;
    JsonObject item;
    BuildMeasurementJsonUnqualified(item, *masterTime, false);
    JsonObject result;
    // The item is nested under its own key, with the success flag beside it; when there is no
    // master time column neither is sent.
    result["TimeMeasurementItem"] = std::move(item);
    result["result"] = true;
    reply.result = std::move(result);
}

void DataEngineHandler::GetCalcMeasurementItems(const JsonObject& params, JSONRPCResponse& reply)
{
    // Both indexes are read as plain numbers and truncated later, which keeps "not given" apart
    // from "does not fit": a targetIndex of 1e10 lists nothing and does not fall through to
    // calcStartIndex.
    const std::optional<double> target = HandlerParams::Number(params, "targetIndex");
    const std::optional<double> start = HandlerParams::Number(params, "calcStartIndex");
    const std::optional<int> excluded = OptionalInteger(params, "ExcludedMeasurementTypes", 0);
    if (ZData::IRepository::Instance() == nullptr || !excluded)
        return;
    JsonArray items;
    // An index that does not fit, or lies outside the scope, lists nothing.
    if (target) {
        // targetIndex wins when both indexes are given and lists at most one row.
        if (const std::optional<int> first = HandlerParams::TruncateToInt(*target))
            AppendCalculationMeasurementItems(items, *first, 1, *excluded);
    } else if (start) {
        // A start index lists from that row to the end of the scope, since the count of -1 sets no
        // limit.
        if (const std::optional<int> first = HandlerParams::TruncateToInt(*start))
            AppendCalculationMeasurementItems(items, *first, -1, *excluded);
    }
    // When neither index is given the reply is still an array, an empty one.
    reply.result = std::move(items);
}

void DataEngineHandler::GetUEDCalcSummary(const JsonObject& params, JSONRPCResponse& reply)
{
    if (ZData::IRepository::Instance() == nullptr)
        return;
    // This flag is optional, unlike those of GetMeasurementSummary: when it is missing or not a
    // bool, the calculation group without constants is used.
    const bool withConstants = HandlerParams::Flag(params, "sourceListIncludesConstants").value_or(false);
    UserEnteredAndCalculationItems items = CollectUserEnteredAndCalculationItems(true, true, withConstants);
    JsonObject result;
    // Both keys are written even when their lists are empty, so an empty list means there were no
    // columns of that sort.
    result["UEDMeasurementList"] = std::move(items.userEntered);
    result["calcMeasurementList"] = std::move(items.calculations);
    reply.result = std::move(result);
}

void DataEngineHandler::GetMeasurementSummary(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> withTime = HandlerParams::Flag(params, "sourceListIncludesTime");
    const std::optional<bool> withIndex = HandlerParams::Flag(params, "sourceListIncludesIndex");
    const std::optional<bool> withSensors = HandlerParams::Flag(params, "sourceListIncludesSensors");
    const std::optional<bool> numeric = HandlerParams::Flag(params, "sourceListIncludesNUEDs");
    const std::optional<bool> text = HandlerParams::Flag(params, "sourceListIncludesTUEDs");
    const std::optional<bool> calculations = HandlerParams::Flag(params, "sourceListIncludesCalcs");
    const std::optional<bool> disconnected = HandlerParams::Flag(params, "sourceListIncludesDisconnected");
    const JsonArray* excluded = HandlerParams::Array(params, "ExcludedMeasurementTypes");
    // All seven flags and the array must be present with the right kind; a single missing one
    // leaves the result unset.
    if (!withTime || !withIndex || !withSensors || !numeric || !text || !calculations || !disconnected ||
        excluded == nullptr || ZData::IRepository::Instance() == nullptr)
        return;
    const std::optional<QList<int>> excludedTypes = HandlerParams::IntegerList(*excluded);
    // The filter may be left out, which gives -1, but a number too large for an int refuses the
    // request, as does an excluded type that is no integer.
    const std::optional<int> genericFilter = OptionalInteger(params, "SpecifiedGenericMeasType", -1);
    if (!excludedTypes || !genericFilter)
        return;
    // allTimeMeasurements is not assigned here and keeps its default, whereas GetSensorSummary
    // sets it from the time flag.
    SensorSummaryOptions options;
    options.withTime = *withTime;
    options.withIndex = *withIndex;
    options.withDisconnected = *disconnected;
    options.genericFilter = *genericFilter;
    options.excludedTypes = *excludedTypes;
    options.withSensors = *withSensors;
    JsonArray groups;
    // The sensor groups are appended first, then the user-entered group, then the calculations;
    // the page receives them in this order.
    AppendSensorSummaryGroups(groups, options);
    // The repository summary is built only when at least one of the three kinds is wanted, and
    // once for all of them.
    if (*numeric || *text || *calculations) {
        UserEnteredAndCalculationItems items = CollectUserEnteredAndCalculationItems(*numeric, *text, false);
        JsonObject group;
        // A group is added only when it has items and the fill succeeds, so the page gets no empty
        // user-entered group.
        if ((*numeric || *text) && !items.userEntered.empty() &&
            FillSummaryGroupObject(group, std::move(items.userEntered), QStringLiteral("!!!UED!!!"),
                                   kUserEnteredCategory))
            groups.emplace_back(std::move(group));
        JsonObject calculationGroup;
        // The calculations flag must be tested here because the collector fills that list even
        // when only user-entered columns were asked for.
        if (*calculations && !items.calculations.empty() &&
            FillSummaryGroupObject(calculationGroup, std::move(items.calculations), QStringLiteral("!!!Calcs!!!"),
                                   kCalculationCategory))
            groups.emplace_back(std::move(calculationGroup));
    }
    reply.result = std::move(groups);
}

void DataEngineHandler::GetMeasurementNameExists(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QString> name = HandlerParams::QText(params, "measurementName");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!name || repository == nullptr)
        return;
    constexpr int kLongNameKind = 2;
    // The name exists when the search finds a column; only names of the kind passed here are
    // searched, and the column itself is not returned.
    reply.result = repository->FindDataSourceByName(*name, kLongNameKind) != nullptr;
}
