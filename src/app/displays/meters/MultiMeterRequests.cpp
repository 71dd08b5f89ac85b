/*
 * Receives the page's requests for the multi-meter, checks their parameters and passes them on to
 * the view model's working methods. HandleRequest picks a handler by the function number; the
 * handler either fills reply.result or reports a code through SetConnectError. Parameters are
 * checked in full before any member is written, so a refused request leaves the axis and the bars
 * as they were. The axis id set by HandleAxisId is the one HandleSetAxisLocked later compares
 * against.
 */
#include "app/displays/meters/MultiMeterViewModel.h"

#include "app/displays/meters/MeterBundles.h"
#include "app/displays/meters/MeterKeys.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/support/ZExperimentUIDManager.h"

#include <QtCore/QtDebug>

#include <optional>

namespace {

// These numbers go out to the page in error replies, so changing one changes what the page sees.
constexpr int kMultiMeterMissingAxisId = 6;
constexpr int kMultiMeterMissingMinimum = 19;
constexpr int kMultiMeterMissingMaximum = 20;
constexpr int kMultiMeterMissingRunNumber = 4;
constexpr int kMultiMeterMissingUnitTypes = 3;
constexpr int kMultiMeterMissingGetStatistics = 11;
constexpr int kMultiMeterMissingAxisLocked = 16;
constexpr int kMultiMeterOtherAxis = 18;
constexpr int kMultiMeterWrongType = 2000;

// Tests presence only: a key with a null value counts as present, so it is reported as a wrong
// type and not as missing.
bool MultiMeterHasKey(const JsonObject& params, std::string_view key)
{
    return params.find(key) != params.end();
}

const JsonValue* MultiMeterMemberOf(const JsonObject& params, std::string_view key)
{
    const auto found = params.find(key);
    return found == params.end() ? nullptr : &found->second;
}

// An optional "AxisID": the given id, a new one when it is absent or null;
// nothing for any other kind of value.
std::optional<QUuid> MultiMeterGivenOrNewAxisId(const JsonObject& params)
{
    const JsonValue* value = MultiMeterMemberOf(params, JsonKeys::AxisID);
    if (value == nullptr || value->IsNull())
        return ZExperimentUIDManager::Instance().CreateUID();
    if (!value->IsString())
        return std::nullopt;
    return HandlerParams::ParseEuid(value->AsString());
}

JsonObject MultiMeterAxisIdReply(const QUuid& id)
{
    return JsonObject{{JsonKeys::AxisID, HandlerParams::EuidText(id)}};
}

// The bar columns and their units as the page sends them: every id a text,
// every unit a whole number that fits, and either one unit for all bars or
// at least one for each.
struct MultiMeterBarRequest {
    std::vector<QUuid> ids;
    std::vector<int> units;
};

// Checks what ConnectBarsToData relies on when it indexes the units. For three ids, one unit or
// three and more are accepted, while none or two are refused. A single bad id or unit rejects the
// whole request, so no part of it is connected.
std::optional<MultiMeterBarRequest> MultiMeterReadBarRequest(const JsonArray& ids, const JsonArray& units)
{
    if (units.empty() || (units.size() != 1 && units.size() < ids.size()))
        return std::nullopt;
    const std::optional<QList<int>> unitNumbers = HandlerParams::IntegerList(units);
    if (!unitNumbers)
        return std::nullopt;
    MultiMeterBarRequest request;
    for (const JsonValue& id : ids) {
        if (!id.IsString())
            return std::nullopt;
        request.ids.push_back(HandlerParams::ParseEuid(id.AsString()));
    }
    request.units.assign(unitNumbers->begin(), unitNumbers->end());
    return request;
}

}  // namespace

void MultiMeterViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    // A request without a readable function number, or with one no case matches, returns with the
    // reply untouched and no error set.
    const std::optional<int> function = HandlerParams::Integer(params, JsonKeys::Function);
    if (!function)
        return;
    switch (static_cast<MultiMeterViewModelFunction>(*function)) {
    case MultiMeterViewModelFunction::AddIndependentAxis:
    case MultiMeterViewModelFunction::AddDependentAxis:
    case MultiMeterViewModelFunction::SetDependentAxis:
        // Three functions share this handler, so the number is passed along for the error reply to
        // name the one that was asked for.
        HandleAxisId(*function, params, reply);
        break;
    case MultiMeterViewModelFunction::SetAxisBounds:
        HandleSetAxisBounds(params, reply);
        break;
    case MultiMeterViewModelFunction::ConnectBarToData:
        HandleConnectBarToData(params, reply);
        break;
    case MultiMeterViewModelFunction::ReadData:
        HandleReadData(params, reply);
        break;
    case MultiMeterViewModelFunction::AddOrientedAxis:
        HandleOrientedAxis(params, reply);
        break;
    case MultiMeterViewModelFunction::EchoGenericIntValue:
        MeterBundles::EchoGenericIntValue(params, reply);
        break;
    case MultiMeterViewModelFunction::DisconnectAllBars:
        DisconnectAllBars(reply);
        break;
    case MultiMeterViewModelFunction::SetAxisLocked:
        HandleSetAxisLocked(params, reply);
        break;
    }
}

// Whichever of the three functions came last decides m_axisId. An id created here reaches the page
// only through the reply, and the page needs it to lock the axis later.
void MultiMeterViewModel::HandleAxisId(int function, const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> id = MultiMeterGivenOrNewAxisId(params);
    if (!id) {
        SetConnectError(reply, function, kMultiMeterWrongType);
        return;
    }
    m_axisId = *id;
    reply.result = MultiMeterAxisIdReply(m_axisId);
}

void MultiMeterViewModel::HandleSetAxisBounds(const JsonObject& params, JSONRPCResponse& reply)
{
    const auto refuse = [&](int error) {
        qDebug("GraphViewModelFunction::SetAxisBounds Error: %d", error);
        SetConnectError(reply, static_cast<int>(MultiMeterViewModelFunction::SetAxisBounds), error);
    };
    // Missing keys are looked for first, in a fixed order, so each has its own code: with no keys
    // at all the answer is 6, with only the id it is 19. A value that is present but of the wrong
    // kind gives 2000.
    if (!MultiMeterHasKey(params, JsonKeys::AxisID))
        return refuse(kMultiMeterMissingAxisId);
    if (!MultiMeterHasKey(params, JsonKeys::AxisBoundsMinimum))
        return refuse(kMultiMeterMissingMinimum);
    if (!MultiMeterHasKey(params, JsonKeys::AxisBoundsMaximum))
        return refuse(kMultiMeterMissingMaximum);
    const std::string* id = HandlerParams::Text(params, JsonKeys::AxisID);
    const std::optional<double> minimum = HandlerParams::Number(params, JsonKeys::AxisBoundsMinimum);
    const std::optional<double> maximum = HandlerParams::Number(params, JsonKeys::AxisBoundsMaximum);
    if (id == nullptr || !minimum || !maximum)
        return refuse(kMultiMeterWrongType);
    // Both bounds are written together, after all three values have been read, so a bad maximum
    // cannot leave a new minimum beside an old maximum.
    m_axisMinimum = *minimum;
    m_axisMaximum = *maximum;
    // The id is handed back as given and not compared with m_axisId, unlike in
    // HandleSetAxisLocked.
    reply.result = MultiMeterAxisIdReply(HandlerParams::ParseEuid(*id));
}

void MultiMeterViewModel::HandleConnectBarToData(const JsonObject& params, JSONRPCResponse& reply)
{
    const auto refuse = [&](int error) {
        qDebug("MultiMeterViewModelFunction::ConnectBarToData Error: %d", error);
        SetConnectError(reply, static_cast<int>(MultiMeterViewModelFunction::ConnectBarToData), error);
    };
    // Only the run number and the units have codes of their own; a missing id list is caught
    // further down and reported as 2000.
    if (!MultiMeterHasKey(params, JsonKeys::RunNumber))
        return refuse(kMultiMeterMissingRunNumber);
    if (!MultiMeterHasKey(params, JsonKeys::UnitTypeList))
        return refuse(kMultiMeterMissingUnitTypes);
    const JsonArray* ids = HandlerParams::Array(params, JsonKeys::MeasurementIDList);
    const JsonArray* units = HandlerParams::Array(params, JsonKeys::UnitTypeList);
    const std::optional<int> runNumber = HandlerParams::Integer(params, JsonKeys::RunNumber);
    if (ids == nullptr || units == nullptr || !runNumber)
        return refuse(kMultiMeterWrongType);
    const std::optional<MultiMeterBarRequest> bars = MultiMeterReadBarRequest(*ids, *units);
    if (!bars)
        return refuse(kMultiMeterWrongType);
    // Optional: when the flag is absent or not a flag, the request is treated as an ordinary
    // reconnect.
    const bool initialization = HandlerParams::Flag(params, JsonKeys::Initialization).value_or(false);
    ConnectBarsToData(bars->ids, bars->units, *runNumber, initialization, reply);
}

void MultiMeterViewModel::HandleReadData(const JsonObject& params, JSONRPCResponse& reply)
{
    constexpr int function = static_cast<int>(MultiMeterViewModelFunction::ReadData);
    if (!MultiMeterHasKey(params, JsonKeys::MeterGetStatistics))
        return SetConnectError(reply, function, kMultiMeterMissingGetStatistics);
    const std::optional<bool> withStatistics = HandlerParams::Flag(params, JsonKeys::MeterGetStatistics);
    if (!withStatistics)
        return SetConnectError(reply, function, kMultiMeterWrongType);
    const JsonValue* type = MultiMeterMemberOf(params, JsonKeys::StatisticType);
    int statisticType = 0;
    // The type matters only when statistics are wanted and it is a number. It is truncated before
    // the range check, so 3.7 reads entry 3, while 9 is refused.
    if (*withStatistics && type != nullptr && type->IsNumber()) {
        const std::optional<int> index = HandlerParams::TruncateToInt(type->AsNumber());
        if (!index || !MeterBundles::IsStatisticIndex(*index))
            return SetConnectError(reply, function, kMultiMeterWrongType);
        statisticType = *index;
    }
    // Asking for statistics without a numeric type is no error: the values are read and the
    // statistic texts stay empty. The 0 in statisticType is then not used.
    ReadBarValues(*withStatistics && type != nullptr && type->IsNumber(), statisticType, reply);
}

// Unlike HandleAxisId, this leaves m_axisId alone and only hands the id back, so a lock request is
// still compared with the axis set earlier.
void MultiMeterViewModel::HandleOrientedAxis(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> id = MultiMeterGivenOrNewAxisId(params);
    if (!id || !HandlerParams::Flag(params, MeterKeys::Horizontal)) {
        SetConnectError(reply, static_cast<int>(MultiMeterViewModelFunction::AddOrientedAxis), kMultiMeterWrongType);
        return;
    }
    reply.result = MultiMeterAxisIdReply(*id);
}

void MultiMeterViewModel::HandleSetAxisLocked(const JsonObject& params, JSONRPCResponse& reply)
{
    constexpr int function = static_cast<int>(MultiMeterViewModelFunction::SetAxisLocked);
    const std::string* id = HandlerParams::Text(params, JsonKeys::AxisID);
    // An id that is not a text gets the same code as a missing one here, because no separate
    // presence test comes first.
    if (id == nullptr)
        return SetConnectError(reply, function, kMultiMeterMissingAxisId);
    const std::optional<bool> locked = HandlerParams::Flag(params, JsonKeys::AxisLocked);
    if (!locked)
        return SetConnectError(reply, function, kMultiMeterMissingAxisLocked);
    // Compared before the flag is stored, so a request for another axis cannot lock this one.
    // While the lock is on, ReadBarValues sends no axis push.
    if (HandlerParams::ParseEuid(*id) != m_axisId)
        return SetConnectError(reply, function, kMultiMeterOtherAxis);
    m_axisLocked = *locked;
    // An empty object marks success, as there is no value to return.
    reply.result = JsonObject();
}
