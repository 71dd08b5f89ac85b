#pragma once

#include "app/bridge/JsonValue.h"

class SpectrometerController;

// The record button's request (code 10): starts, continues or stops the
// current page's recording, then tells whether a run is being recorded and,
// in a manual recording, the first target's row and whether it is a known
// standard. {"success": false} without the controller or either flag.
namespace SpectrometryRecordingRequest {

JsonObject SetRecording(SpectrometerController* controller, const JsonObject& params);

}  // namespace SpectrometryRecordingRequest
