/*
 * Decodes the page's JSON requests for the digits meter and routes each to the method that answers
 * it. Parameters are checked here, so the methods that bind bundles and read values receive typed
 * arguments. Connect requests end in ConnectBundle, and value requests in ReplyCurrentValue or
 * ReplyStatisticValue. A statistics request gets an empty reply, and its results follow later as a
 * push from OnBundleStatistics, tied to it by the pending count.
 */
#include "app/displays/meters/DigitsMeterViewModel.h"

#include "app/displays/meters/MeterBundles.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QtDebug>

#include <optional>

namespace {

// Codes 3, 4 and 2000 reach the page through SetConnectError; 12 goes to the log alone, as that
// request is still answered.
constexpr int kDigitsMissingRunNumber = 4;
constexpr int kDigitsMissingUnitType = 3;
constexpr int kDigitsNoStatisticKey = 12;
constexpr int kDigitsWrongType = 2000;

// Tests presence whatever the value's type, which lets HandleConnect tell a missing key from one
// of the wrong type.
bool HasDigitsKey(const JsonObject& params, std::string_view key)
{
    return params.find(key) != params.end();
}

// The statistic a value request names: by flag, else by index, else the
// count (logged); nothing for an index outside the list.
std::optional<int> DigitsRequestedStatisticIndex(const JsonObject& params)
{
    // A numeric flag wins over an index sent with it. Flag 4 gives Maximum; a flag that does not
    // convert to an int becomes 0, which maps to the count.
    if (const std::optional<double> flag = HandlerParams::Number(params, JsonKeys::StatisticValue))
        return DigitsMeterViewModel::StatisticFlagToIndex(HandlerParams::TruncateToInt(*flag).value_or(0));
    if (const std::optional<double> type = HandlerParams::Number(params, JsonKeys::StatisticType)) {
        const std::optional<int> index = HandlerParams::TruncateToInt(*type);
        if (!index || !MeterBundles::IsStatisticIndex(*index))
            return std::nullopt;
        return index;
    }
    qDebug("DigitsMeterViewModelFunction::GetCurrentDataValue Error: %d", kDigitsNoStatisticKey);
    return ZDataStatsResult::Total;
}

}  // namespace

void DigitsMeterViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> function = HandlerParams::Integer(params, JsonKeys::Function);
    // Without an integer function code the reply is left untouched, as it is for a code that
    // matches no case below.
    if (!function)
        return;
    switch (const auto code = static_cast<DigitsMeterViewModelFunction>(*function)) {
    case DigitsMeterViewModelFunction::ConnectToData:
    case DigitsMeterViewModelFunction::ConnectAuxToData:
        HandleConnect(code, params, reply);
        break;
    case DigitsMeterViewModelFunction::GetCurrentDataValue:
        HandleGetCurrentDataValue(params, reply);
        break;
    case DigitsMeterViewModelFunction::ReadStatistics:
        reply.result = JsonObject{{JsonKeys::Statistics, GetStatisticsArray()}};
        break;
    case DigitsMeterViewModelFunction::RequestStatistics:
        HandleRequestStatistics(reply);
        break;
    case DigitsMeterViewModelFunction::EchoGenericIntValue:
        MeterBundles::EchoGenericIntValue(params, reply);
        break;
    }
}

void DigitsMeterViewModel::HandleConnect(DigitsMeterViewModelFunction function, const JsonObject& params,
                                         JSONRPCResponse& reply)
{
    const auto refuse = [&](int error) {
        qDebug("DigitsMeterViewModelFunction::ConnectToData Error: %d", error);
        SetConnectError(reply, static_cast<int>(function), error);
    };
    // Presence is checked before type, run number first: a request lacking both keys is refused
    // with 4, one lacking just the unit type with 3, and one with text for either number with
    // 2000.
    if (!HasDigitsKey(params, JsonKeys::RunNumber))
        return refuse(kDigitsMissingRunNumber);
    if (!HasDigitsKey(params, JsonKeys::UnitType))
        return refuse(kDigitsMissingUnitType);
    const std::optional<int> runNumber = HandlerParams::Integer(params, JsonKeys::RunNumber);
    const std::optional<int> unitType = HandlerParams::Integer(params, JsonKeys::UnitType);
    const std::string* euidText = HandlerParams::Text(params, JsonKeys::MeasurementEUID);
    const bool auxiliary = function == DigitsMeterViewModelFunction::ConnectAuxToData;
    // The main connect may omit the measurement id and then binds with a null one; the auxiliary
    // connect must name it.
    if (!runNumber || !unitType || (auxiliary && euidText == nullptr))
        return refuse(kDigitsWrongType);

    ZData::IDataBundle1D* bundle = m_mainBundle;
    if (auxiliary) {
        // The second bundle is created on the first auxiliary connect and reused afterwards. On
        // other meter types it stays null, and ConnectBundle then replies with the unbound
        // description.
        if (m_auxBundle == nullptr && GetType() == kAuxiliaryType)
            m_auxBundle = MakeValueBundle();
        bundle = m_auxBundle;
    }
    const QUuid euid = euidText != nullptr ? HandlerParams::ParseEuid(*euidText) : QUuid();
    bool deleted = false;
    const ZDataToken token = MakeToken(euid, MeterBundles::RunIdForRunNumber(*runNumber), *unitType, deleted);
    ConnectBundle(bundle, token, deleted, reply);
}

void DigitsMeterViewModel::HandleGetCurrentDataValue(const JsonObject& params, JSONRPCResponse& reply)
{
    if (HandlerParams::Flag(params, JsonKeys::MeterGetStatistics).value_or(false)) {
        const std::optional<int> index = DigitsRequestedStatisticIndex(params);
        if (!index) {
            SetConnectError(reply, static_cast<int>(DigitsMeterViewModelFunction::GetCurrentDataValue), kDigitsWrongType);
            return;
        }
        ReplyStatisticValue(*index, reply);
        return;
    }
    ReplyCurrentValue(HandlerParams::Flag(params, JsonKeys::IncludeUnitName).value_or(false), reply);
}

void DigitsMeterViewModel::HandleRequestStatistics(JSONRPCResponse& reply)
{
    reply.result = JsonObject();
    if (m_mainBundle == nullptr)
        return;
    // The request is counted and the handler attached before publishing, because
    // OnBundleStatistics ignores results that arrive while the count is zero.
    ++m_pendingStatisticsRequests;
    SubscribeStatistics(true);
    m_mainBundle->PublishInputStatistics(0);
}
