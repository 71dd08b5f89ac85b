// Stand-ins until the concentration analysis arrives, which replaces this
// file: no calculation is made and no solution-run record is kept to forget.
#include "app/spectrometry/SpectrometerController.h"

QUuid SpectrometerController::CreateConcentrationCalculation(unsigned, unsigned)
{
    return QUuid();
}

void SpectrometerController::ForgetDeletedSolutionRun(unsigned, unsigned) {}
