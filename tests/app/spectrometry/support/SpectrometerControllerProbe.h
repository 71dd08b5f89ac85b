#pragma once

#include "app/spectrometry/controller/SpectrometerController.h"

#include <QtCore/QUuid>

// Arranges a controller's analysis state the way a loaded workbook or the
// page's requests leave it: the page and tab, the solution runs selected per
// tab and the concentration calculations recorded under a solution run.
class SpectrometerControllerProbe {
public:
    static void ShowPage(SpectrometerController& controller, int page, int tab)
    {
        controller.m_currentPage = page;
        controller.m_currentTab = tab;
    }
    static void SelectSolutionRun(SpectrometerController& controller, int tab, int solutionRun)
    {
        controller.m_selectedSolutionRuns[tab] = solutionRun;
    }
    static const QMap<int, int>& SelectedSolutionRuns(const SpectrometerController& controller)
    {
        return controller.m_selectedSolutionRuns;
    }
    static void RecordCalculation(SpectrometerController& controller, unsigned solutionRun, unsigned run,
                                  const QUuid& calculation)
    {
        controller.m_solutionRunInfos[solutionRun].entries[run] = calculation;
    }
};
