// Placeholder until the controller's persistence arrives with its own
// bodies of these two: the merge replaces this file with theirs.
#include "app/spectrometry/SpectrometerController.h"

void SpectrometerController::ApplyMeasurementSymbols() {}

bool SpectrometerController::ImportLinearFitShown(const QDomElement&, JsonObject&)
{
    return false;
}
