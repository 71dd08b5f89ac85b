/*
 * Unpacks JSON requests for the graph view model and hands typed values to the members that do the
 * work. HandleRequest picks a handler by function code; the handler reads its keys into optionals,
 * checks them and calls on with plain ids and numbers. Depending on the handler, an incomplete
 * request is answered with an error number through SetConnectError or dropped with the reply
 * untouched. Where several keys are bad, the order of the tests decides which number is sent, so
 * reordering them changes what the page sees. Some handlers write members directly, such as the x
 * axis id, the settings flags and the selection scope.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/values/DataGroupTypes.h"

#include <QtCore/QPoint>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Sent when a value is present but cannot be used, and also when a required key that has no error
// number of its own is missing.
constexpr int kWrongType = 2000;

// Whether the key is there at all, whatever its type.
bool Has(const JsonObject& params, std::string_view key)
{
    return params.find(key) != params.end();
}

// An empty result means Text found nothing usable under the key. A text that parses to the null id
// still comes back as a value, so callers can tell a missing id from a null one.
std::optional<QUuid> Id(const JsonObject& params, std::string_view key)
{
    const std::string* text = HandlerParams::Text(params, key);
    if (text == nullptr)
        return std::nullopt;
    return HandlerParams::ParseEuid(*text);
}

void LogFunctionError(const char* function, int error)
{
    qDebug("GraphViewModelFunction::%s Error: %d", function, error);
}

}  // namespace

// Gives nothing both when the code is absent and when TruncateToInt cannot make an int of it;
// HandleRequest then returns with the reply as it came.
std::optional<int> GraphViewModel::FunctionCode(const JsonObject& params)
{
    const std::optional<double> number = HandlerParams::Number(params, JsonKeys::Function);
    if (!number)
        return std::nullopt;
    return HandlerParams::TruncateToInt(*number);
}

// Handlers that serve several codes take the code as an argument and tell the cases apart
// themselves. A code added to such a group needs a matching branch in its handler, or it falls
// into whichever case the handler treats as the last one.
void GraphViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> function = FunctionCode(params);
    if (!function)
        return;
    switch (*function) {
    case SetIndependentAxisFunction:
        HandleSetIndependentAxis(params, reply);
        break;
    case AddDependentAxisFunction:
    case SetDependentAxisFunction:
        HandleDependentAxis(*function, params, reply);
        break;
    case ConnectToDataInterfaceFunction:
        HandleConnect(params, reply);
        break;
    case SetAxisBoundsFunction:
        HandleAxisBounds(params, reply);
        break;
    case ReadDataFunction:
        HandleReadData(params, reply);
        break;
    case FindNearestPointFunction:
    case SetSelectionFunction:
    case ClearSelectionFunction:
    case GetSelectionAnchorFunction:
    case GetSelectionRangeFunction:
    case StepToDataPointFunction:
    case StepFromDataPointFunction:
    case InterpolateAtXFunction:
    case MoveToIndependentValueFunction:
    case ExcludeOrDeleteSelectionFunction:
        HandlePointTool(*function, params, reply);
        break;
    case ScaleToFitDataFunction:
        HandleScaleToFit(params, reply);
        break;
    case SetDataInterfaceStatisticsFunction:
        HandleStatistics(params, reply);
        break;
    case SetCurveFitFunction:
        HandleCurveFit(params, reply);
        break;
    case SetAxisLockedFunction:
        SetAxisLocked(params, reply);
        break;
    case SetOriginLockedFunction:
        SetOriginLocked(params, reply);
        break;
    // These three only store a boolean, so the handler gets no reply to fill.
    case EnableStatisticsFunction:
    case DisableInitialScaleToFitFunction:
    case ScaleLiveDataFunction:
        HandleSettingsFlag(*function, params);
        break;
    case GetRunListsFunction:
        HandleRunLists(params, reply);
        break;
    case FormatDeltaValuesFunction:
        HandleDeltaValues(params, reply);
        break;
    case FindDataInterfaceForRunFunction:
        HandleFindDataInterfaceForRun(params, reply);
        break;
    case RemoveDependentAxisFunction:
        HandleRemoveAxis(params, reply);
        break;
    case SetSelectionScopeFunction:
        HandleSelectionScope(params, reply);
        break;
    case AddPlotAreaFunction:
        HandleAddPlotArea(params, reply);
        break;
    case RemovePlotAreaFunction:
        HandleRemovePlotArea(params, reply);
        break;
    case SetPlotAreaPixelsFunction:
        HandleSetPlotAreaPixels(params, reply);
        break;
    case StepToNextXValueFunction:
        HandleStepToNextXValue(params, reply);
        break;
    case SetSmoothingFunction:
        HandleSmoothing(params, reply);
        break;
    case SetErrorBarsFunction:
        HandleErrorBars(params);
        break;
    case ConnectActiveRunFunction:
        HandleActiveRun(params, reply);
        break;
    case IgnoredRunFunction:
    default:
        // The scope's, the bar graph's and unknown codes do nothing here.
        break;
    }
}

// Always answers with the x axis id, even when the measurement or unit is missing and the axis
// itself is left alone. That lets a page that sent no id learn which one to use in later requests.
void GraphViewModel::HandleSetIndependentAxis(const JsonObject& params, JSONRPCResponse& reply)
{
    JsonObject result;
    const std::string* euid = HandlerParams::Text(params, JsonKeys::MeasurementEUID);
    const std::optional<int> unit = HandlerParams::Integer(params, JsonKeys::UnitType);
    // Both values are needed together; with just one of them the current measurement stays.
    // SetIndependentAxis writes into the same result object that receives the axis id below.
    if (euid != nullptr && unit)
        SetIndependentAxis(QString::fromStdString(*euid), *unit, result);
    // An id in the request replaces the current one. Without it an id already held is kept, so
    // repeated requests answer with the same id, and a new one is created only while the axis
    // still has the null id. The write lock covers just the assignment and is taken after
    // SetIndependentAxis has returned.
    if (const std::optional<QUuid> axisId = Id(params, JsonKeys::AxisID)) {
        QWriteLocker locked(&m_lock);
        m_xAxis.id = *axisId;
    } else if (m_xAxis.id.isNull()) {
        QWriteLocker locked(&m_lock);
        m_xAxis.id = ZExperimentUIDManager::Instance().CreateUID();
    }
    result[JsonKeys::AxisID] = HandlerParams::EuidText(m_xAxis.id);
    reply.result = std::move(result);
}

// Serves both adding and setting, which differ in what they demand. Adding needs a unit and a plot
// area and fills in the rest: a null axis id, a null measurement when no text is given, and -1 for
// the applied QC. Setting needs the axis id, the measurement key, the unit, the plot area and the
// applied QC from the request.
void GraphViewModel::HandleDependentAxis(int function, const JsonObject& params, JSONRPCResponse& reply)
{
    const bool adding = function == AddDependentAxisFunction;
    const char* name = adding ? "AddDependentAxis" : "SetDependentAxis";
    const std::optional<QUuid> axisId = adding ? std::optional<QUuid>(QUuid()) : Id(params, JsonKeys::AxisID);
    const std::optional<int> unit = HandlerParams::Integer(params, JsonKeys::UnitType);
    const std::optional<QUuid> plotAreaId = Id(params, JsonKeys::PlotAreaID);
    std::optional<QUuid> euid;
    const auto euidEntry = params.find(JsonKeys::MeasurementEUID);
    // When setting, an explicit JSON null is a valid measurement and becomes the null id, while a
    // number or other type leaves euid empty and stops the request below. When adding, anything
    // but a text counts as no measurement.
    if (euidEntry != params.end() && euidEntry->second.IsString())
        euid = HandlerParams::ParseEuid(euidEntry->second.AsString());
    else if (euidEntry != params.end() && euidEntry->second.IsNull() && !adding)
        euid = QUuid();
    else if (adding)
        euid = QUuid();
    const std::optional<int> appliedQC = adding ? std::optional<int>(-1) : HandlerParams::Integer(params, JsonKeys::AppliedQC);

    // The first failing test wins. Adding with no unit gives 3, and so does adding with a unit of
    // the wrong type; adding with a good unit but no plot area gives 2000. Setting with no axis id
    // gives 6 even if the measurement key is missing too.
    int error = 0;
    if (!axisId)
        error = 6;
    else if (!adding && !Has(params, JsonKeys::MeasurementEUID))
        error = 2;
    else if (!Has(params, JsonKeys::UnitType) || (adding && !unit))
        error = 3;
    else if (!euid || !unit || !plotAreaId || !appliedQC)
        error = adding ? kWrongType : 0;
    // The optionals are tested again because a set request whose keys are present but unusable
    // arrives here with error 0. It is answered with that 0 and stops; without the second test the
    // dereferences below would read empty optionals.
    if (error != 0 || !euid || !unit || !plotAreaId || !appliedQC) {
        SetConnectError(reply, function, error);
        LogFunctionError(name, error);
        return;
    }
    SetDependentAxis(*axisId, *euid, *unit, *plotAreaId, *appliedQC, reply);
}

// A missing run is answered with 4, ahead of the other keys, which share the wrong type number.
// The data group is optional and counts as 1 when it is absent.
void GraphViewModel::HandleConnect(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> run = HandlerParams::Integer(params, JsonKeys::RunNumber);
    const std::optional<int> special = HandlerParams::Integer(params, JsonKeys::SpecialRunNumber);
    const std::optional<QUuid> axisId = Id(params, JsonKeys::AxisID);
    const std::optional<QUuid> euid = Id(params, JsonKeys::MeasurementID);
    const int dataGroup = HandlerParams::Integer(params, JsonKeys::DataGroup).value_or(1);
    int error = 0;
    // A negative special run number is refused here because it is cast to unsigned below, where -1
    // would turn into 4294967295.
    if (!run)
        error = 4;
    else if (!special || *special < 0 || !axisId || !euid)
        error = kWrongType;
    if (error != 0) {
        SetConnectError(reply, ConnectToDataInterfaceFunction, error);
        LogFunctionError("ConnectToDataInterface", error);
        return;
    }
    ConnectToDataInterface(*axisId, *euid, *run, static_cast<unsigned>(*special), dataGroup, reply);
    // ConnectToDataInterface can report its own error inside the result, which is logged here as
    // well. The key is counted before it is read, since indexing the object would add the entry to
    // an answer that has no error.
    if (reply.result.IsObject() && reply.result.AsObject().count(JsonKeys::ConnectError) != 0)
        LogFunctionError("ConnectToDataInterface", static_cast<int>(reply.result.AsObject()[JsonKeys::ConnectError].AsNumber()));
}

void GraphViewModel::HandleAxisBounds(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> axisId = Id(params, JsonKeys::AxisID);
    const std::optional<double> minimum = HandlerParams::Number(params, JsonKeys::AxisBoundsMinimum);
    const std::optional<double> maximum = HandlerParams::Number(params, JsonKeys::AxisBoundsMaximum);
    // Just the first missing value is reported: with neither bound present the page gets 19 for
    // the minimum and learns of the maximum only on its next try.
    const int error = !axisId ? 6 : !minimum ? 19 : !maximum ? 20 : 0;
    if (error != 0) {
        SetConnectError(reply, SetAxisBoundsFunction, error);
        LogFunctionError("SetAxisBounds", error);
        return;
    }
    SetAxisBounds(*axisId, *minimum, *maximum, reply);
}

// Reads points of one interface from a start index on, passing along the last pixel point and the
// pixel point count from the request. The start index and, if given, the run number are echoed so
// that the page can match the answer to its request.
void GraphViewModel::HandleReadData(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> axisId = Id(params, JsonKeys::AxisID);
    const std::optional<QUuid> interfaceId = Id(params, JsonKeys::DataInterfaceID);
    const std::optional<double> begin = HandlerParams::Number(params, JsonKeys::BeginDataIndex);
    const auto lastPixel = params.find(JsonKeys::LastPixelPoint);
    const bool hasLastPixel = lastPixel != params.end() && lastPixel->second.IsObject();
    const std::optional<int> pixelPointCount = HandlerParams::Integer(params, JsonKeys::PixelPointCount);
    // The start index is a 32-bit count: refused outside it rather than
    // wrapped.
    const bool beginInRange = begin && std::isfinite(*begin) && *begin >= 0.0 &&
                              std::trunc(*begin) <= std::numeric_limits<quint32>::max();
    // Presence is tested before type, and whether the axis exists comes last, so 18 means that the
    // request itself was well formed. The chain also makes the dereferences below valid, as each
    // of those optionals has passed it.
    const int error = !axisId ? 6 : !interfaceId ? 1 : !begin ? 9 : !hasLastPixel ? 10
                      : (!pixelPointCount || !beginInRange) ? kWrongType : !m_yAxes.contains(*axisId) ? 18 : 0;
    if (error != 0) {
        SetConnectError(reply, ReadDataFunction, error);
        LogFunctionError("ReadData", error);
        return;
    }
    const std::optional<int> pointX = HandlerParams::Integer(lastPixel->second.AsObject(), JsonKeys::PointX);
    const std::optional<int> pointY = HandlerParams::Integer(lastPixel->second.AsObject(), JsonKeys::PointY);
    // A pixel point object without a usable x or y ends the request with no error and no result.
    if (!pointX || !pointY)
        return;
    const auto beginIndex = static_cast<quint32>(std::trunc(*begin));
    ReadData(*axisId, *interfaceId, beginIndex, std::numeric_limits<quint32>::max(), QPoint(*pointX, *pointY),
             *pixelPointCount, reply);
    // ReadData may leave the reply without a result object; there is then nothing to add the
    // echoed values to.
    if (!reply.result.IsObject())
        return;
    JsonObject& result = reply.result.AsObject();
    // The truncated index is echoed, not the number sent: a request for 12.7 is answered with 12.
    result[JsonKeys::BeginDataIndex] = static_cast<double>(beginIndex);
    if (const std::optional<int> run = HandlerParams::Integer(params, JsonKeys::RunNumber))
        result[JsonKeys::RunNumber] = *run;
}

// Success leaves the reply untouched; only a missing axis id is answered.
void GraphViewModel::HandleRemoveAxis(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> axisId = Id(params, JsonKeys::AxisID);
    if (!axisId) {
        SetConnectError(reply, RemoveDependentAxisFunction, 6);
        return;
    }
    RemoveDependentAxis(*axisId);
}

// The key must be present, but its value may be null, which passes a null id on to AddPlotArea. A
// missing key or a value of another type is answered with 35, the number HandleRemovePlotArea also
// uses for a missing id.
void GraphViewModel::HandleAddPlotArea(const JsonObject& params, JSONRPCResponse& reply)
{
    const auto entry = params.find(JsonKeys::PlotAreaID);
    if (entry == params.end() || !(entry->second.IsString() || entry->second.IsNull())) {
        SetConnectError(reply, AddPlotAreaFunction, 35);
        return;
    }
    QUuid plotAreaId = entry->second.IsString() ? HandlerParams::ParseEuid(entry->second.AsString()) : QUuid();
    if (const int error = AddPlotArea(plotAreaId); error != 0) {
        SetConnectError(reply, AddPlotAreaFunction, error);
        return;
    }
    reply.result = JsonObject{{JsonKeys::PlotAreaID, HandlerParams::EuidText(plotAreaId)}};
}

// The number from RemovePlotArea is passed on as it is, with 0 for success, in which case the
// reply stays untouched.
void GraphViewModel::HandleRemovePlotArea(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> plotAreaId = Id(params, JsonKeys::PlotAreaID);
    const int error = plotAreaId ? RemovePlotArea(*plotAreaId) : 35;
    if (error != 0)
        SetConnectError(reply, RemovePlotAreaFunction, error);
}

// Missing keys and negative numbers share one error number, while zero passes for offsets and
// sizes alike. Success is answered with an empty object, unlike removing an area, which answers
// nothing.
void GraphViewModel::HandleSetPlotAreaPixels(const JsonObject& params, JSONRPCResponse& reply)
{
    constexpr int kBadGeometry = 37;
    const std::optional<QUuid> plotAreaId = Id(params, JsonKeys::PlotAreaID);
    const std::optional<int> xOffset = HandlerParams::Integer(params, JsonKeys::XPixelOffset);
    const std::optional<int> yOffset = HandlerParams::Integer(params, JsonKeys::YPixelOffset);
    const std::optional<int> height = HandlerParams::Integer(params, JsonKeys::PixelHeight);
    const std::optional<int> width = HandlerParams::Integer(params, JsonKeys::PixelWidth);
    // Sizes and offsets below zero are refused rather than wrapped.
    if (!plotAreaId || !xOffset || !yOffset || !height || !width || *xOffset < 0 || *yOffset < 0 || *height < 0 ||
        *width < 0) {
        SetConnectError(reply, SetPlotAreaPixelsFunction, kBadGeometry);
        return;
    }
    if (const int error = SetPlotAreaPixels(*plotAreaId, *xOffset, *yOffset, *height, *width); error != 0) {
        SetConnectError(reply, SetPlotAreaPixelsFunction, error);
        return;
    }
    reply.result = JsonObject{};
}

// An incomplete request is dropped without an answer, as in HandleCurveFit and HandleDeltaValues.
void GraphViewModel::HandleStatistics(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> axisId = Id(params, JsonKeys::AxisID);
    const std::optional<QUuid> interfaceId = Id(params, JsonKeys::DataInterfaceID);
    const std::optional<int> flags = HandlerParams::Integer(params, JsonKeys::StatisticsFlags);
    if (axisId && interfaceId && flags)
        SetDataInterfaceStatistics(*axisId, *interfaceId, *flags, reply);
}

// The mid point flag is optional and counts as false. The intercept lock has no default, so a
// request without it does nothing.
void GraphViewModel::HandleCurveFit(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> axisId = Id(params, JsonKeys::AxisID);
    const std::optional<QUuid> interfaceId = Id(params, JsonKeys::DataInterfaceID);
    const std::optional<int> fitType = HandlerParams::Integer(params, JsonKeys::CurveFitType);
    const std::optional<bool> lockIntercept = HandlerParams::Flag(params, JsonKeys::LockYIntercept);
    const bool midPoint = HandlerParams::Flag(params, JsonKeys::GetMidPoint).value_or(false);
    if (axisId && interfaceId && fitType && lockIntercept)
        SetCurveFit(*axisId, *interfaceId, *fitType, midPoint, *lockIntercept, reply);
}

// Picks the key and the member with two parallel conditionals. Both must list the functions in the
// same order and with the same fallback, otherwise one setting's key would write another setting's
// member.
void GraphViewModel::HandleSettingsFlag(int function, const JsonObject& params)
{
    const char* key = function == EnableStatisticsFunction         ? JsonKeys::EnableStatistics
                      : function == DisableInitialScaleToFitFunction ? JsonKeys::DisableInitialScaleToFit
                                                                     : JsonKeys::ScaleLiveData;
    const std::optional<bool> value = HandlerParams::Flag(params, key);
    // A missing or unusable flag keeps the current setting instead of resetting it to false.
    if (!value)
        return;
    bool& setting = function == EnableStatisticsFunction         ? m_statisticsEnabled
                    : function == DisableInitialScaleToFitFunction ? m_initialScaleToFitDisabled
                                                                   : m_scaleLiveData;
    setting = *value;
}

// The only check made here is for the axis id; whether such an axis exists is left to
// GetAxisRunList.
void GraphViewModel::HandleRunLists(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> axisId = Id(params, JsonKeys::AxisID);
    if (!axisId) {
        SetConnectError(reply, GetRunListsFunction, 6);
        return;
    }
    GetAxisRunList(*axisId, reply);
}

void GraphViewModel::HandleDeltaValues(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> interfaceId = Id(params, JsonKeys::DataInterfaceID);
    const std::optional<double> deltaX = HandlerParams::Number(params, JsonKeys::DeltaValueX);
    const std::optional<double> deltaY = HandlerParams::Number(params, JsonKeys::DeltaValueY);
    if (interfaceId && deltaX && deltaY)
        FormatDeltaValues(*interfaceId, *deltaX, *deltaY, reply);
}

// Searches the interfaces of one axis for the one whose y input is fed by a data set of the given
// run, and answers with the first match. With no match, or an unknown axis, whose list is empty,
// the reply stays untouched.
void GraphViewModel::HandleFindDataInterfaceForRun(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> run = HandlerParams::Integer(params, JsonKeys::RunNumber);
    const std::optional<QUuid> axisId = Id(params, JsonKeys::AxisID);
    if (!run || !axisId)
        return;
    for (const QUuid& interfaceId : m_axisInterfaces.value(*axisId)) {
        ZData::IDataBundle* bundle = m_dataInterfaces.value(interfaceId);
        // Input 1 is the y side. Each link from bundle to data set may be null, and an interface
        // with a broken chain is skipped rather than ending the search.
        ZData::IDataRead* upstream = bundle == nullptr ? nullptr : bundle->GetInputUpstream(1);
        ZData::IDataInfo* dataSet = upstream == nullptr ? nullptr : upstream->GetDataInfo();
        // The group type is tested along with the number because other kinds of data group carry
        // numbers too, and one equal to the run would otherwise match.
        if (dataSet != nullptr && dataSet->GetDataGroupType() == ZDataGroupType::Run &&
            dataSet->GetDataGroupNumber() == *run) {
            reply.result = JsonObject{{JsonKeys::DataInterfaceID, HandlerParams::EuidText(interfaceId)}};
            return;
        }
    }
}

// Both keys are checked before either member is written, so a refused request changes nothing. The
// answer is taken from the member, so a request with a null id learns the scope that stays in
// force.
void GraphViewModel::HandleSelectionScope(const JsonObject& params, JSONRPCResponse& reply)
{
    constexpr int kKeyMissing = 34;
    const std::optional<bool> initializing = HandlerParams::Flag(params, JsonKeys::Initializing);
    const std::optional<QUuid> scopeId = Id(params, JsonKeys::SelectionScopeID);
    if (!initializing || !scopeId) {
        SetConnectError(reply, SetSelectionScopeFunction, kKeyMissing);
        return;
    }
    m_initializing = *initializing;
    // A null id keeps the scope; bundles made already keep theirs.
    if (!scopeId->isNull())
        m_selectionScopeId = *scopeId;
    reply.result = JsonObject{{JsonKeys::SelectionScopeID, HandlerParams::EuidText(m_selectionScopeId)}};
}

// The interface and the number of points are both required; a successful request leaves the reply
// untouched.
void GraphViewModel::HandleSmoothing(const JsonObject& params, JSONRPCResponse& reply)
{
    constexpr int kKeyMissing = 34;
    const std::optional<QUuid> interfaceId = Id(params, JsonKeys::DataInterfaceID);
    const std::optional<int> points = HandlerParams::Integer(params, JsonKeys::SmoothingValue);
    if (!interfaceId || !points) {
        SetConnectError(reply, SetSmoothingFunction, kKeyMissing);
        return;
    }
    SetSmoothing(*interfaceId, *points);
}

// Needs every key, including those the chosen bar type might not use, and otherwise does nothing.
// There is no reply parameter, so a dropped request cannot be told from an applied one.
void GraphViewModel::HandleErrorBars(const JsonObject& params)
{
    const std::optional<QUuid> euid = Id(params, JsonKeys::MeasurementEUID);
    const std::optional<bool> enabled = HandlerParams::Flag(params, JsonKeys::ErrorBarsEnabled);
    const std::optional<int> type = HandlerParams::Integer(params, JsonKeys::ErrorBarType);
    const std::optional<double> below = HandlerParams::Number(params, JsonKeys::ErrorValueBelow);
    const std::optional<double> above = HandlerParams::Number(params, JsonKeys::ErrorValueAbove);
    const std::optional<double> percentBelow = HandlerParams::Number(params, JsonKeys::PercentErrorBelow);
    const std::optional<double> percentAbove = HandlerParams::Number(params, JsonKeys::PercentErrorAbove);
    const JsonArray* runs = HandlerParams::Array(params, JsonKeys::ErrorBarRunsToInclude);
    if (!euid || !enabled || !type || !below || !above || !percentBelow || !percentAbove || runs == nullptr)
        return;
    ErrorBarOptions options;
    // The whole list is converted into the local options before SetErrorBarOptions runs. An
    // element that throws therefore leaves the options already stored for the measurement as they
    // were. An empty list is accepted.
    for (const JsonValue& run : *runs) {
        const std::optional<int> number = run.IsNumber() ? HandlerParams::TruncateToInt(run.AsNumber()) : std::nullopt;
        if (!number)
            throw ViewModelRequestError("ViewModelRequest", JsonKeys::ErrorBarRunsToInclude,
                                        "holds an element that is no run number");
        options.errorBarRunsToInclude.append(*number);
    }
    options.enabled = *enabled;
    options.errorBarType = *type;
    options.errorValueBelow = *below;
    options.errorValueAbove = *above;
    options.percentErrorBelow = *percentBelow;
    options.percentErrorAbove = *percentAbove;
    SetErrorBarOptions(*euid, options);
}

// All five values are needed, so the independent measurement and run must be sent along with the
// dependent ones; otherwise the request is dropped without an answer.
void GraphViewModel::HandleActiveRun(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> showUnknown = HandlerParams::Flag(params, JsonKeys::ShowUnknown);
    const std::optional<QUuid> euid = Id(params, JsonKeys::MeasurementEUID);
    const std::optional<int> run = HandlerParams::Integer(params, JsonKeys::RunNumber);
    const std::optional<QUuid> independentEuid = Id(params, JsonKeys::IndMeasurementEUID);
    const std::optional<int> independentRun = HandlerParams::Integer(params, JsonKeys::IndRunNumber);
    if (showUnknown && euid && run && independentEuid && independentRun)
        ConnectActiveRun(*showUnknown, *euid, *run, *independentEuid, *independentRun, reply);
}
