// The page and tab the user is on, and the solution run each tab analyses.
#include "app/spectrometry/SpectrometerController.h"

#include "hardware/api/IInterface.h"

void SpectrometerController::ChangePageAndTab(int page, int tab)
{
    // Lamps and the modified flag change only with the tab; a page change within the same tab
    // skips to the measurements below.
    if (tab != m_currentTab) {
        const int previousTab = m_currentTab;
        m_currentTab = tab;
        // Leaving one of these tabs counts as much as entering it, so a move from the first
        // excitation tab to absorbance also sets the light sources afresh.
        if (Spectrometry::IsTabOneOrTwo(previousTab) || Spectrometry::IsTabOneOrTwo(tab)) {
            ApplyLightSources();
        } else if (m_spectrometerSettings != nullptr) {
            // The ultraviolet kind keeps its lamp off until it records.
            const bool ultravioletIdle = m_spectrometerInterface != nullptr &&
                                         m_spectrometerInterface->GetType() == Spectrometry::kVexilumeSpectrometerType &&
                                         !m_recording;
            // Off on the light page for every spectrometer, and elsewhere only for the idle
            // ultraviolet kind.
            SetMainLampOutputs(!(page == Spectrometry::LightPage || ultravioletIdle));
        }
        m_modified = true;
    }
    ApplyPageMeasurements(page, false);
    UpdateContinuationRun(page, tab);
}

void SpectrometerController::SelectSolutionRunForTab(int tab, unsigned solutionRun)
{
    m_selectedSolutionRuns[tab] = static_cast<int>(solutionRun);
    if (m_currentPage == Spectrometry::ConcentrationPage)
        UpdateContinuationRun(Spectrometry::ConcentrationPage, tab);
}

// Continues the tab's concentration run only on the concentration page, with a solution run chosen
// and its parameters readable; any other case clears the continuation.
void SpectrometerController::UpdateContinuationRun(int page, int tab)
{
    const int solutionRun = m_selectedSolutionRuns.value(tab, 0);
    int concRun = 0;
    int measType = 0;
    int group = 0;
    // The group's value is not used: reading it only tests that the solution run has one.
    if (page == Spectrometry::ConcentrationPage && solutionRun > 0 &&
        GetRunMeasTypeAndConcRun(static_cast<unsigned>(solutionRun), concRun, measType) &&
        GetRunConcGroup(static_cast<unsigned>(solutionRun), group))
        SetContinuationRun(true, concRun);
    else
        SetContinuationRun(false, 0);
}

// A tab with no entry and a stored number of 0 or less both answer 0, meaning none.
unsigned SpectrometerController::GetSelectedSolutionRunForTab(int tab) const
{
    const int run = m_selectedSolutionRuns.value(tab, 0);
    return run > 0 ? static_cast<unsigned>(run) : 0;
}

bool SpectrometerController::GetSelectedSolutionRunOfMeasType(int measType, unsigned& solutionRun) const
{
    const int tab = Spectrometry::TabForMeasurementType(measType);
    solutionRun = tab == Spectrometry::NoTab ? 0 : GetSelectedSolutionRunForTab(tab);
    return solutionRun != 0;
}

bool SpectrometerController::GetPageAndTab(int& page, int& tab, bool forgetPage)
{
    page = m_currentPage;
    tab = m_currentTab;
    // The caller already has the old page. From here SelectSolutionRunForTab only stores its
    // choice, until a page is set again.
    if (forgetPage)
        m_currentPage = Spectrometry::NoPage;
    return true;
}
