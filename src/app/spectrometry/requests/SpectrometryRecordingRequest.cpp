/*
 * Passes the record button's two flags to the controller, then builds the reply from what the
 * controller reports afterwards, so the page learns the real recording state and not just an echo
 * of its request.
 */
#include "app/spectrometry/requests/SpectrometryRecordingRequest.h"

#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"

JsonObject SpectrometryRecordingRequest::SetRecording(SpectrometerController* controller, const JsonObject& params)
{
    bool recording = false;
    bool showsKnowns = false;
    // Both flags are read before SlotRecord is called, so a request that lacks either one changes
    // nothing.
    if (controller == nullptr ||
        !SpectrometryRequestParameters::ReadFlag(params, SpectrometryKeys::Recording, recording) ||
        !SpectrometryRequestParameters::ReadFlag(params, SpectrometryKeys::ShowsKnowns, showsKnowns))
        return {{SpectrometryKeys::Success, false}};
    controller->SlotRecord(recording, showsKnowns);
    int run = 0;
    JsonObject reply;
    const bool running = controller->GetRecordingRunNumber(run);
    int targetIndex = 0;
    bool targetKnown = false;
    // The requested showsKnowns is echoed unless a run is recording with a manual target; then the
    // target's own kind replaces it.
    if (running && controller->GetManualSamplingTarget(targetIndex, targetKnown)) {
        reply[SpectrometryKeys::TargetIndex] = targetIndex;
        showsKnowns = targetKnown;
    }
    reply[SpectrometryKeys::Recording] = running;
    reply[SpectrometryKeys::ShowsKnowns] = showsKnowns;
    reply[SpectrometryKeys::Success] = true;
    return reply;
}
