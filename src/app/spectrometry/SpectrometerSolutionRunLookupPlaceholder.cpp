// Placeholder until the concentration analysis arrives with its own
// solution-run operations: the merge replaces this body with theirs.
#include "app/spectrometry/SpectrometerController.h"

bool SpectrometerController::FindSolutionRunOfRun(unsigned run, unsigned& solutionRun) const
{
    for (const auto& [number, info] : m_solutionRunInfos) {
        if (info.entries.count(run) != 0) {
            solutionRun = number;
            return true;
        }
    }
    return false;
}
