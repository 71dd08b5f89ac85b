/*
 * Finds the X value nearest to a current one, ahead or behind, across several data interfaces, and
 * answers the page's request for it. The handler checks and converts the request, then the search
 * asks each interface's bundle for its own nearest value and keeps the closest. The outputs are
 * written only when a valid value was found, so the handler fills them beforehand with what the
 * page gets otherwise.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/values/ZStringDataValue.h"

#include <cmath>

namespace {

constexpr int kUnknownInterface = 25;
constexpr int kStepKeyMissing = 38;
constexpr int kForward = 1;

}  // namespace

int GraphViewModel::StepToNextXValue(const ZDataValue& current, int direction, const QList<QUuid>& interfaceIds,
                                     ZDataValue& value, QString& text, int& index, bool& hasNext)
{
    // Nothing to search counts as success: 0 is returned and the outputs stay as the caller set
    // them.
    if (!current.IsValid() || interfaceIds.isEmpty() || direction == 0)
        return 0;
    ZDataValue best;
    QString bestText;
    int bestIndex = -1;
    bool anyNext = false;
    int result = 0;
    for (const QUuid& interfaceId : interfaceIds) {
        ZData::IDataBundle* bundle = m_dataInterfaces.value(interfaceId);
        if (bundle == nullptr) {
            result = kUnknownInterface;
            // Ends the search; a candidate from an earlier interface is still written to the
            // outputs, and the handler drops it because the status is not 0.
            break;
        }
        ZDataValue candidate;
        ZStringDataValue candidateText;
        int candidateIndex = -1;
        bool more = false;
        // Any non-zero direction other than 1 searches backward.
        bundle->FindNearestValue(0, current, direction == kForward, candidate, candidateText, candidateIndex, more);
        // Combined before the validity check, so an interface without a candidate can still report
        // more.
        anyNext = anyNext || more;
        if (!candidate.IsValid())
            continue;
        // From 2.0, candidates 2.5 and then 2.3 lie 0.5 and 0.3 away, so 2.3 replaces 2.5 as long
        // as the tolerance is below 0.2.
        const double distance = std::abs(candidate.ToDouble() - current.ToDouble());
        // A tie within the tolerance keeps the earlier interface's value.
        if (best.IsValid() &&
            distance >= std::abs(best.ToDouble() - current.ToDouble()) - ZDataValue::Tolerance)
            continue;
        best = candidate;
        bestText = candidateText.GetText();
        bestIndex = candidateIndex;
    }
    if (best.IsValid()) {
        value = best;
        text = bestText;
        index = bestIndex;
        hasNext = anyNext;
    }
    return result;
}

void GraphViewModel::HandleStepToNextXValue(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> direction = HandlerParams::Integer(params, JsonKeys::StepDirection);
    const JsonArray* list = HandlerParams::Array(params, JsonKeys::DataInterfaceList);
    const std::optional<double> current = HandlerParams::Number(params, JsonKeys::CurrentXValue);
    if (!direction || list == nullptr || !current) {
        SetConnectError(reply, StepToNextXValueFunction, kStepKeyMissing);
        return;
    }
    QList<QUuid> interfaceIds;
    for (const JsonValue& element : *list) {
        if (!element.IsString())
            throw ViewModelRequestError("ViewModelRequest", JsonKeys::DataInterfaceList, "holds a non-text element");
        interfaceIds.append(HandlerParams::ParseEuid(element.AsString()));
    }
    const ZDataValue start(*current);
    // When no interface has a further value, the reply repeats the current X with empty text,
    // index -1 and no next value.
    ZDataValue value = start;
    QString text;
    int index = -1;
    bool hasNext = false;
    const int status = StepToNextXValue(start, *direction, interfaceIds, value, text, index, hasNext);
    if (status != 0) {
        SetConnectError(reply, StepToNextXValueFunction, status);
        return;
    }
    reply.result = JsonObject{
        {JsonKeys::NewXValue, value.ToDouble()},
        {JsonKeys::NewXStr, text.toStdString()},
        {JsonKeys::NewXIndex, index},
        {JsonKeys::HasNextValue, hasNext},
    };
}
