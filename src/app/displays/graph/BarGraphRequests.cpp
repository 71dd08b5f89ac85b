// The requests the bar graph answers itself.
#include "app/displays/graph/BarGraphViewModel.h"

#include "app/displays/graph/BarGraphKeys.h"
#include "app/displays/graph/GraphKeys.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/engine/handler/UserEnteredColumns.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/support/ZExperimentUIDManager.h"
#include "core/text/StringTable.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Result codes of the bundles' reads and of the checks here.
constexpr int kBarRowMissing = 2;
constexpr int kBarNoSource = 8;
// Not a result code: the bundle kind ReadBars demands of a data interface before it reads bars
// from it.
constexpr int kNDimensionalKind = 2;

// Request errors.
constexpr int kBarWrongType = 0;
constexpr int kBarNoInterfaceId = 1;
constexpr int kBarMissingKey = 2;
constexpr int kBarNoRun = 4;
constexpr int kBarNoAxisId = 6;
constexpr int kBarNoYAxis = 21;
constexpr int kBarUnknownInterface = 25;
constexpr int kBarNoLabels = 26;
constexpr int kBarNoDataIndex = 27;
constexpr int kBarNoTexts = 29;
constexpr int kBarNoColumn = 30;
constexpr int kBarNotBoolean = 33;

// Localised texts of the default columns.
constexpr int kBarLabelColumnString = 20659;
constexpr int kBarValueColumnString = 20660;
constexpr int kBarValueUnitString = 11100;

constexpr int kBarMeasurementDataGroup = 13;

// Empty when the key yields no text, otherwise what ParseEuid makes of it. An id can be present
// and still be null, so callers that care test for both, as SetUpDefaultAxes does for the x axis.
std::optional<QUuid> BarId(const JsonObject& params, std::string_view key)
{
    const std::string* text = HandlerParams::Text(params, key);
    if (text == nullptr)
        return std::nullopt;
    return HandlerParams::ParseEuid(*text);
}

// Tells an absent key from one whose value has the wrong type; SetBar reports the two with
// different errors.
bool BarHas(const JsonObject& params, std::string_view key)
{
    return params.find(key) != params.end();
}

// A localised text, or the built-in one while the table has none.
QString BarText(int id, const char* builtIn)
{
    const QString text = StringTable::GetString(id);
    return text.isEmpty() ? QString::fromUtf8(builtIn) : text;
}

// The error goes to the page inside an object, not as a failed request.
void ReportBarDataError(ViewModelBase& viewModel, JSONRPCResponse& reply, int error)
{
    reply.result = JsonObject{};
    JsonObject unused;
    viewModel.SetDataError(reply, unused, error);
}

// Also false when the input has no source at all, so a true result means that a typed column is
// really connected.
bool IsUserEnteredInput(ZData::IDataBundle& bundle, int input)
{
    ZData::IDataSource* source = bundle.GetInputDataSource(input);
    return source != nullptr && IsUserEnteredSourceType(source->GetDataSourceType());
}

// The column's description for the page. The data sets are fetched only to learn whether there are
// any of that group type; the list itself is not passed on.
JsonObject MeasurementItem(ZData::IDataMeasurement& column)
{
    QList<ZData::IDataInfo*> dataSets;
    column.GetDataSetsOfGroupType(dataSets, kBarMeasurementDataGroup);
    JsonObject item;
    BuildMeasurementJson(item, column, !dataSets.isEmpty(), false);
    return item;
}

// A null id is answered here without asking the repository, so a shared default column that was
// never made simply counts as missing.
ZData::IDataMeasurement* BarMeasurementOf(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository == nullptr || euid.isNull() ? nullptr : repository->GetSourceWithDataSets(euid);
}

// The shared default column, made (tracking runs) when it is missing; null,
// and the shared id left as it was, when none can be made.
ZData::IDataMeasurement* SharedDefaultColumn(QUuid& shared, const QString& name, const QString& unit,
                                             bool copiesPriorSet, bool keptWhenRunsGo)
{
    // The column is looked up by id on each call instead of being kept as a pointer, so an id
    // whose column the repository no longer finds leads to a new column.
    if (ZData::IDataMeasurement* column = BarMeasurementOf(shared))
        return column;
    constexpr bool kTracksRuns = true;
    ZData::IDataMeasurement* column = CreateUserEnteredMeasurementWithFirstSet(
        name, unit, kTracksRuns, copiesPriorSet, keptWhenRunsGo, QString(), QUuid());
    if (column != nullptr)
        shared = column->GetEUID();
    return column;
}

}  // namespace

// Dispatches on the function number. A request without a usable number returns with the reply
// untouched; a number not listed here goes to GraphViewModel, so a new bar graph function needs
// its own case to be caught before the base class sees it.
void BarGraphViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<double> number = HandlerParams::Number(params, JsonKeys::Function);
    const std::optional<int> function = number ? HandlerParams::TruncateToInt(*number) : std::nullopt;
    if (!function)
        return;
    constexpr int kNothingFunction = 0;
    constexpr int kIgnoredFunction = 22;
    switch (*function) {
    case ReadBarsFunction:
        ReadBars(params, reply);
        break;
    case SetBarFunction:
        SetBar(params, reply);
        break;
    case ReadBarLabelsFunction:
        ReadBarLabels(reply);
        break;
    case SetUpDefaultAxesFunction:
        SetUpDefaultAxes(params, reply);
        break;
    case StartNextRunFunction:
        StartNextRun(reply);
        break;
    case SetGhostBarVisibleFunction:
        SetGhostBarVisible(params, reply);
        break;
    // These two are swallowed on purpose of the switch: without their cases they would fall to the
    // default and reach GraphViewModel.
    case kNothingFunction:
    case kIgnoredFunction:
        break;
    default:
        GraphViewModel::HandleRequest(params, reply);
        break;
    }
}

// Answers with the texts and numbers of the bars from a start row to the last label. Missing or
// unknown axis ids and an unusable start end the request without any result, while an unknown
// interface or missing labels are reported as errors.
void BarGraphViewModel::ReadBars(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> axisId = BarId(params, JsonKeys::AxisID);
    const std::optional<QUuid> interfaceId = BarId(params, JsonKeys::DataInterfaceID);
    const std::optional<double> begin = HandlerParams::Number(params, JsonKeys::BeginDataIndex);
    // NaN has to be turned away here, because it would pass through the clamp below and has no
    // defined conversion to int. Infinities may go on: the clamp brings them to 0 or to the row
    // count.
    if (!axisId || !interfaceId || !begin || std::isnan(*begin) || !YAxes().contains(*axisId))
        return;
    ZData::IDataBundle* dataInterface = DataInterfaces().value(*interfaceId);
    if (dataInterface == nullptr || dataInterface->GetBundleKind() != kNDimensionalKind) {
        SetConnectError(reply, ReadBarsFunction, kBarUnknownInterface);
        return;
    }
    if (m_labelBundle == nullptr) {
        SetConnectError(reply, ReadBarsFunction, kBarNoLabels);
        return;
    }
    // Rows are counted by labels, not by values, so a labelled bar without a value still gets an
    // entry. With 4 labels a start of 1.8 is cut to 1 and rows 1, 2 and 3 are read; -3 becomes 0,
    // and 9 becomes 4, which leaves two empty arrays.
    const int count = LabelCount();
    // A start before the first row reads from the first; one past the rows
    // reads nothing.
    const int first = static_cast<int>(std::clamp(std::trunc(*begin), 0.0, static_cast<double>(count)));
    const bool typedValues = IsUserEnteredInput(*dataInterface, 1);
    JsonArray texts;
    JsonArray values;
    texts.reserve(static_cast<std::size_t>(count - first));
    values.reserve(static_cast<std::size_t>(count - first));
    for (int row = first; row < count; ++row) {
        ZStringDataValue text;
        ZDataValue value;
        int result = dataInterface->GetInputValueText(1, row, text);
        // A missing source is taken for an empty bar only when the values are typed in; for other
        // columns the same code goes on to the error report below.
        if (result == kBarRowMissing || (result == kBarNoSource && typedValues)) {
            // A label whose bar has no value yet.
            texts.emplace_back(std::string());
            values.emplace_back(0.0);
            continue;
        }
        if (result == 0)
            result = dataInterface->GetInputValue(1, row, value);
        // One unreadable row gives up the whole reply, including the rows already gathered.
        if (result != 0) {
            ReportBarDataError(*this, reply, result);
            return;
        }
        texts.emplace_back(HandlerParams::Utf8(text.GetText()));
        // NaN marks a value that is not a real number, such as plain text, whereas a bar without a
        // value got 0.0 above. Both arrays grow by one entry in each pass, so position k in either
        // belongs to row first + k.
        values.emplace_back(value.IsPresentReal() ? value.ToDouble() : std::numeric_limits<double>::quiet_NaN());
    }
    reply.result = JsonObject{
        {BarGraphKeys::YDataStrings, std::move(texts)},
        {BarGraphKeys::YDataValues, std::move(values)},
        {GraphKeys::NextDataPointIndex, 0},
    };
}

// Writes one bar's label and, where the value column is typed in, its value. Malformed requests
// get a connect error; an unknown axis or interface, missing labels and a row out of reach share
// the data error kBarRowMissing.
void BarGraphViewModel::SetBar(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> axisId = BarId(params, JsonKeys::AxisID);
    const std::optional<QUuid> interfaceId = BarId(params, JsonKeys::DataInterfaceID);
    const std::optional<double> index = HandlerParams::Number(params, JsonKeys::DataIndex);
    const std::optional<QString> label = HandlerParams::QText(params, JsonKeys::UEDStringValueX);
    const std::optional<QString> value = HandlerParams::QText(params, JsonKeys::UEDStringValueY);
    // The sentinel is -1 because kBarWrongType is 0 and a real error. The first matching check
    // decides: a request without both axis id and index reports kBarNoAxisId. Wrong types come
    // last, so that an absent key is named as absent.
    int error = -1;
    if (!axisId)
        error = kBarNoAxisId;
    else if (!BarHas(params, JsonKeys::DataIndex))
        error = kBarNoDataIndex;
    else if (!BarHas(params, JsonKeys::UEDStringValueX) || !BarHas(params, JsonKeys::UEDStringValueY))
        error = kBarNoTexts;
    else if (!interfaceId)
        error = kBarNoInterfaceId;
    else if (!index || !label || !value)
        error = kBarWrongType;
    if (error >= 0) {
        SetConnectError(reply, SetBarFunction, error);
        return;
    }
    // An unknown id yields a null pointer and a bundle of another kind fails the cast, so one null
    // check covers both.
    auto* dataInterface = dynamic_cast<ZData::IDataBundlenD*>(DataInterfaces().value(*interfaceId));
    // Only an existing row or the one after the last can be typed into.
    const bool rowHeld = std::isfinite(*index) && *index >= 0.0 && std::trunc(*index) <= LabelCount();
    // With 3 labels, indexes 0 to 2 change a bar, 3 adds one and 4 is refused; 3.9 is cut to 3 and
    // accepted. The finite and non-negative tests also keep the conversion to unsigned below
    // defined.
    if (!YAxes().contains(*axisId) || dataInterface == nullptr || m_labelBundle == nullptr || !rowHeld) {
        ReportBarDataError(*this, reply, kBarRowMissing);
        return;
    }
    const unsigned row = static_cast<unsigned>(std::trunc(*index));
    const ZDataValue rowValue(static_cast<double>(row));
    // The label goes first, and the value is tried only when that worked. For a column that is not
    // user-entered the value from the request is dropped without an error, so its bars can be
    // relabelled but not overwritten.
    int result = m_labelBundle->SetInputStringAtIndex(0, row, rowValue, *label);
    if (result == 0 && IsUserEnteredInput(*dataInterface, 1))
        result = dataInterface->SetInputStringAtIndex(1, row, rowValue, *value);
    if (result != 0) {
        ReportBarDataError(*this, reply, result);
        return;
    }
    reply.result = JsonObject{};
}

void BarGraphViewModel::ReadBarLabels(JSONRPCResponse& reply)
{
    if (m_labelBundle == nullptr) {
        // The label bundle appears only when the x axis gets its column, so during initialisation
        // its absence is normal and answered with an empty list; later it is an error.
        if (Initializing())
            reply.result = JsonObject{{BarGraphKeys::XDataStrings, JsonArray{}}};
        else
            SetConnectError(reply, ReadBarLabelsFunction, kBarNoLabels);
        return;
    }
    const int count = LabelCount();
    JsonArray labels;
    labels.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        ZStringDataValue text;
        if (const int result = m_labelBundle->GetInputValueText(0, row, text); result != 0) {
            ReportBarDataError(*this, reply, result);
            return;
        }
        labels.emplace_back(HandlerParams::Utf8(text.GetText()));
    }
    reply.result = JsonObject{{BarGraphKeys::XDataStrings, std::move(labels)}};
}

// Gives the graph a label column and a value column, keeping those already shown and otherwise
// using the shared defaults, and reports both columns with the ids of their axes.
void BarGraphViewModel::SetUpDefaultAxes(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> xAxisId = BarId(params, JsonKeys::XAxisID);
    const std::optional<QUuid> yAxisId = BarId(params, JsonKeys::YAxisID);
    const std::optional<QUuid> plotAreaId = BarId(params, JsonKeys::PlotAreaID);
    if (!xAxisId || !yAxisId || !plotAreaId) {
        SetConnectError(reply, SetUpDefaultAxesFunction, kBarMissingKey);
        return;
    }
    // An x axis that already has an id keeps it and the page's id is ignored; a null id from the
    // page is replaced by a new one. The page must therefore take the id from the reply.
    if (XAxis().id.isNull())
        XAxisRecord().id = xAxisId->isNull() ? ZExperimentUIDManager::Instance().CreateUID() : *xAxisId;
    // Labels come before values: connecting the label column creates the label bundle, and without
    // that bundle OnDataInterfaceDataChanged adds no automatic labels.
    ZData::IDataMeasurement* labelColumn = SetUpLabelColumn();
    if (labelColumn == nullptr) {
        SetConnectError(reply, SetUpDefaultAxesFunction, kBarNoColumn);
        return;
    }
    JsonObject result{
        {BarGraphKeys::XMeasurementItem, MeasurementItem(*labelColumn)},
        {JsonKeys::XAxisID, HandlerParams::EuidText(XAxis().id)},
    };
    // Filled by SetUpValueColumn, and not necessarily with the id the page sent.
    QUuid valueAxisId;
    ZData::IDataMeasurement* valueColumn = SetUpValueColumn(*yAxisId, *plotAreaId, valueAxisId);
    if (valueColumn == nullptr) {
        SetConnectError(reply, SetUpDefaultAxesFunction, kBarNoColumn);
        return;
    }
    result[BarGraphKeys::YMeasurementItem] = MeasurementItem(*valueColumn);
    result[JsonKeys::YAxisID] = HandlerParams::EuidText(valueAxisId);
    reply.result = std::move(result);
}

ZData::IDataMeasurement* BarGraphViewModel::SetUpLabelColumn()
{
    // A column already on the axis wins over the shared default, so repeating the request does not
    // replace the user's choice.
    if (ZData::IDataMeasurement* shown = BarMeasurementOf(XAxis().token.GetEUID()))
        return shown;
    // Every new run starts with the labels of the one before, and the labels
    // stay when runs are deleted.
    constexpr bool kCopiesPriorSet = true;
    constexpr bool kKeptWhenRunsGo = true;
    ZData::IDataMeasurement* column = SharedDefaultColumn(s_defaultLabelColumn, BarText(kBarLabelColumnString, "Label"),
                                                          QString(), kCopiesPriorSet, kKeptWhenRunsGo);
    if (column == nullptr)
        return nullptr;
    // This call is the bar graph's own override, which also points the label bundle at the column.
    // The null pointer means that nobody here asks whether the unit changed.
    SetIndependentAxisColumn(QString::fromStdString(HandlerParams::EuidText(column->GetEUID())),
                             column->GetDataToken().GetUnitType(), nullptr);
    return column;
}

ZData::IDataMeasurement* BarGraphViewModel::SetUpValueColumn(const QUuid& yAxisId, const QUuid& plotAreaId,
                                                             QUuid& axisId)
{
    const auto axis = YAxes().constFind(yAxisId);
    // The page's axis is kept only if it is known and its column can still be found. Otherwise
    // control falls through to the default column.
    if (axis != YAxes().constEnd()) {
        if (ZData::IDataMeasurement* shown = BarMeasurementOf(axis->token.GetEUID())) {
            axisId = yAxisId;
            return shown;
        }
    }
    // The opposite of the label column: a new run starts without the values of the one before, and
    // the values go when runs are deleted.
    constexpr bool kCopiesPriorSet = false;
    constexpr bool kKeptWhenRunsGo = false;
    ZData::IDataMeasurement* column =
        SharedDefaultColumn(s_defaultValueColumn, BarText(kBarValueColumnString, "Value"),
                            BarText(kBarValueUnitString, "units"), kCopiesPriorSet, kKeptWhenRunsGo);
    if (column == nullptr)
        return nullptr;
    constexpr int kNoQuickCalculation = -1;
    AxisChanges changes;
    JsonArray runs;
    JsonArray groups;
    // The null id names no existing axis, and the id of the axis actually used comes back as the
    // result. The changes, runs and groups are demanded by the call but not used here.
    axisId = SetDependentAxisColumn(QUuid(), column->GetEUID(), column->GetDataToken().GetUnitType(), plotAreaId,
                                    kNoQuickCalculation, changes, runs, groups);
    return column;
}

// Adds the next data set to the column of the first y axis and answers with its run number.
void BarGraphViewModel::StartNextRun(JSONRPCResponse& reply)
{
    // Must come before first(), which may not be called on an empty container.
    if (YAxes().isEmpty()) {
        SetConnectError(reply, StartNextRunFunction, kBarNoYAxis);
        return;
    }
    ZData::IDataInfo* dataSet = CreateNextUserEnteredDataSet(YAxes().first().token.GetEUID());
    // Run number 0 stands for failure, so a data set that could not be made and one without a run
    // number take the same error path.
    const int runNumber = dataSet == nullptr ? 0 : dataSet->GetDataGroupNumber();
    if (runNumber == 0) {
        SetConnectError(reply, StartNextRunFunction, kBarNoRun);
        return;
    }
    reply.result = JsonObject{{JsonKeys::RunNumber, runNumber}};
}

void BarGraphViewModel::SetGhostBarVisible(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> visible = HandlerParams::Flag(params, JsonKeys::GhostBarVisible);
    if (!visible) {
        SetConnectError(reply, SetGhostBarVisibleFunction, kBarNotBoolean);
        return;
    }
    // Set before the range is widened, since GetDataInterfaceExtent reads this flag to decide
    // whether the x range includes the extra row.
    m_ghostBarVisible = *visible;
    reply.result = JsonObject{};
    // Hiding the ghost bar leaves the axis range as it is; only showing it may need more room.
    if (!m_ghostBarVisible)
        return;
    // Rows count from 0, so the ghost bar's row equals the label count: with 3 labels the bars
    // stand at 0 to 2 and the maximum becomes 3.
    XAxisRecord().dataMaximum = ZDataValue(static_cast<double>(LabelCount()));
    AxisRangeChanges changes;
    ExpandXAxisToData(changes);
    PushAxisBoundsChanged(changes);
}
