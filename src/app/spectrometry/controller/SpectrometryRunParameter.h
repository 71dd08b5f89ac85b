#pragma once

#include <cstddef>

namespace Spectrometry {

// The fourteen run parameters that mark a spectrometry run, in their
// registration order: the places of their ids in the controller's list.
enum RunParameter : std::size_t {
    SpecMeasType,
    SpecRunType,
    SpecRunNum,
    SolnRunNum,
    ConcRunNum,
    ConcGroupNum,
    Wavelength,
    WavelengthStr,
    IntegrationTime,
    NumScansAvg,
    SmoothAmt,
    SGSmoothing,
    SGSmoothLock,
    Bandwidth,
};

}  // namespace Spectrometry
