// The page and tab the front end shows: the light sources of a tab change,
// the solution run chosen for each tab, and whether the next recording on
// the concentration page continues that solution's concentration run.
#include "app/spectrometry/controller/SpectrometerController.h"

void SpectrometerController::ChangePageAndTab(int page, int tab)
{
    if (tab != m_currentTab) {
        // The old tab is kept because leaving an excitation tab calls for new light sources just
        // as entering one does.
        const int oldTab = m_currentTab;
        m_currentTab = tab;
        if (Spectrometry::IsExcitationTab(oldTab) || Spectrometry::IsExcitationTab(tab)) {
            ApplyLightSources();
        } else if (m_spectrometerSettings != nullptr) {
            // The argument is false on the light page, and on an ultraviolet spectrometer that is
            // not recording; otherwise it is true.
            SetMainLampOutputs(!(page == Spectrometry::LightPage || (IsUltravioletSpectrometer() && !m_recording)));
        }
        m_modified = true;
    }
    ApplyPageMeasurements(page, false);
    UpdateContinuationRun(page, tab);
}

void SpectrometerController::UpdateContinuationRun(int page, int tab)
{
    // Any page but the concentration page gives run 0 and so ends a continuation at the bottom.
    const unsigned solutionRun = page == Spectrometry::ConcentrationPage ? GetSelectedSolutionRunForTab(tab) : 0;
    int concRun = 0;
    int measType = 0;
    int group = 0;
    // The group is read only to make sure that the run has one; its value is not used.
    if (solutionRun != 0 && GetRunMeasTypeAndConcRun(solutionRun, concRun, measType) &&
        GetRunConcGroup(solutionRun, group)) {
        SetContinuationRun(true, concRun);
        return;
    }
    SetContinuationRun(false, 0);
}

void SpectrometerController::SelectSolutionRunForTab(int tab, unsigned solutionRun)
{
    m_selectedSolutionRuns[tab] = static_cast<int>(solutionRun);
    if (m_currentPage == Spectrometry::ConcentrationPage)
        UpdateContinuationRun(Spectrometry::ConcentrationPage, tab);
}

unsigned SpectrometerController::GetSelectedSolutionRunForTab(int tab) const
{
    // An absent tab, 0 and a negative number all mean that no run is chosen.
    const int run = m_selectedSolutionRuns.value(tab, 0);
    return run > 0 ? static_cast<unsigned>(run) : 0;
}

bool SpectrometerController::GetSelectedSolutionRunOfMeasType(int measType, unsigned& solutionRun) const
{
    const int tab = Spectrometry::TabForMeasurementType(measType);
    // On failure the output becomes 0, whereas GetSelectedSolutionRun leaves its output alone.
    solutionRun = tab == Spectrometry::NoTab ? 0 : GetSelectedSolutionRunForTab(tab);
    return solutionRun != 0;
}

bool SpectrometerController::GetSelectedSolutionRun(unsigned& run) const
{
    const unsigned selected = GetSelectedSolutionRunForTab(m_currentTab);
    if (selected == 0)
        return false;
    run = selected;
    return true;
}

bool SpectrometerController::GetPageAndTab(int& page, int& tab, bool forgetPage)
{
    page = m_currentPage;
    tab = m_currentTab;
    // The page was copied out above, so this caller still receives it, and NoPage stays until a
    // page is set again.
    if (forgetPage)
        m_currentPage = Spectrometry::NoPage;
    return true;
}
