#pragma once

#include "app/bridge/JsonValue.h"
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

class SpectrometerController;

// The module's requests on the spectrometer's acquisition: wavelength
// offset, calibrations and the integration-time search, a run's stored
// settings put back, integration time, scans to average, smoothing and its
// lock, and bandwidth (codes 23-28, 30, 37, 39, 41, 42, 47 and 51). Without
// the controller or the spectrometer nothing is touched and the code's
// failure form answers; integration times travel in whole milliseconds.
namespace SpectrometryAcquisitionRequests {

// The reply object of one of those codes; the failure form for any other.
JsonObject Answer(SpectrometryModuleFunction function, SpectrometerController* controller, const JsonObject& params);

}  // namespace SpectrometryAcquisitionRequests
