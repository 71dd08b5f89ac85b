// Stand-in until the recording keeps manual sampling targets, which replaces
// this file: no target is known.
#include "app/spectrometry/SpectrometerController.h"

bool SpectrometerController::GetManualSamplingTarget(int&, bool&)
{
    return false;
}
