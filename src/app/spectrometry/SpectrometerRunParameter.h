#pragma once

#include <cstddef>

// The positions of the module's fourteen run parameters in the controller's
// id list, which is also their order of registration.
namespace SpectrometerRunParameter {

enum Index : std::size_t {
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

}  // namespace SpectrometerRunParameter
