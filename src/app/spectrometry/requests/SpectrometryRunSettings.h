#pragma once

#include "app/spectrometry/controller/IDataParameterHelper.h"

namespace Spectrometry {

// The spectrometer settings a run was recorded with; −1 for a setting the
// run does not hold.
struct RunSpectrometerSettings {
    double wavelength = -1;
    int integrationTimeMs = -1;
    int scansToAverage = -1;
    int smoothAmount = -1;
    int sgSmoothing = -1;
};

// False when the run holds none.
inline bool ReadRunSpectrometerSettings(IDataParameterHelper& helper, unsigned run, RunSpectrometerSettings& read)
{
    return helper.GetRunSpectrometerSettings(run, read.wavelength, read.integrationTimeMs, read.scansToAverage,
                                             read.smoothAmount, read.sgSmoothing);
}

}  // namespace Spectrometry
