/*
 * Maps the page's numbered requests onto the snapshot view model's connecting, stepping and
 * reading methods and collects their output in one JSON object. Stepping requests first move the
 * current index and then let ReadSnapshot bring it into range and describe the picture. Required
 * parameters are read before any state changes, so a request that raises an error leaves the view
 * model as it was.
 */
#include "app/viewmodels/video/VideoSnapshotViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/ViewModelRequestError.h"

#include <climits>
#include <optional>

namespace {

// The request functions of the snapshot viewer; 3 and 8 do nothing.
enum VideoSnapshotViewModelFunction {
    ConnectToFirstVideo = 1,
    ConnectToVideoRun = 2,
    PreviousSnapshot = 4,
    NextSnapshot = 5,
    LastSnapshot = 6,
    FirstSnapshot = 7,
    SnapshotAtTime = 9,
    GetSnapshotTimes = 10,
    GetRunList = 11,
};

constexpr char kSnapshotMethod[] = "VideoSnapshotViewModel::HandleRequest";

// A run number no run can have (beyond the integers) names no run, rather
// than the latest one.
int SnapshotRunNumber(double number)
{
    return HandlerParams::TruncateToInt(number).value_or(-1);
}

}  // namespace

void VideoSnapshotViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    // Without a usable function code the reply is left untouched, whereas an unknown code still
    // gets an empty object as its result.
    const std::optional<int> function = HandlerParams::Integer(params, JsonKeys::Function);
    if (!function)
        return;
    JsonObject result;
    switch (*function) {
    case ConnectToFirstVideo: {
        const QUuid first = FindFirstVideoSource();
        if (!first.isNull())
            ConnectToVideoSource(first, 0, result);
        break;
    }
    case ConnectToVideoRun: {
        const std::string& euid = RequiredParams::Text(params, kSnapshotMethod, JsonKeys::MeasurementEUID);
        const double run = RequiredParams::Number(params, kSnapshotMethod, JsonKeys::RunNumber);
        ConnectToVideoSource(HandlerParams::ParseEuid(euid), SnapshotRunNumber(run), result);
        break;
    }
    case PreviousSnapshot: {
        const double time = RequiredParams::Number(params, kSnapshotMethod, "CurrentTime");
        // The old index is kept because ReadSnapshot needs both ends of the step to carry the
        // page's clock over. At index 0 nothing moves and the first picture is read again.
        const int steppedFrom = GetCurrentIndex();
        if (steppedFrom > 0)
            SetCurrentIndex(steppedFrom - 1);
        ReadSnapshot(result, steppedFrom, time);
        break;
    }
    case NextSnapshot: {
        const double time = RequiredParams::Number(params, kSnapshotMethod, "CurrentTime");
        const int steppedFrom = GetCurrentIndex();
        // No upper bound here: the read clamps the index to the pictures.
        if (steppedFrom < INT32_MAX)
            SetCurrentIndex(steppedFrom + 1);
        ReadSnapshot(result, steppedFrom, time);
        break;
    }
    case LastSnapshot:
        // An index of -1 stands for the last picture, and ReadSnapshot replaces it with the real
        // index. The two -1 arguments after it say that there was no step and no page clock.
        SetCurrentIndex(-1);
        ReadSnapshot(result, -1, -1);
        break;
    case FirstSnapshot:
        SetCurrentIndex(0);
        ReadSnapshot(result, -1, -1);
        break;
    case SnapshotAtTime:
        ReadSnapshotAtTime(RequiredParams::Number(params, kSnapshotMethod, "SnapshotTime"), result);
        break;
    case GetSnapshotTimes:
        ReadSnapshotTimes(result);
        break;
    case GetRunList:
        ReadRunList(result);
        break;
    default:
        break;
    }
    reply.result = std::move(result);
}
