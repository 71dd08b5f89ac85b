/*
 * Maps a tab to the measurement type it shows, a spectrum or a value at the wavelength, and checks
 * which pages and tabs go together.
 */
#include "app/spectrometry/SpectrometryTypes.h"

bool Spectrometry::MeasurementTypeForTab(int tab, bool timePage, int& measurementType)
{
    switch (tab) {
    case AbsorbanceTab:
        measurementType = timePage ? AbsorbanceAtWavelength : AbsorbanceSpectrum;
        return true;
    case FirstExcitationTab:
        measurementType = timePage ? FirstExcitationIntensityAtWavelength : FirstExcitationIntensitySpectrum;
        return true;
    case SecondExcitationTab:
        measurementType = timePage ? SecondExcitationIntensityAtWavelength : SecondExcitationIntensitySpectrum;
        return true;
    // measurementType keeps the caller's value here.
    default:
        return false;
    }
}

bool Spectrometry::IsTabOneOrTwo(int tab)
{
    return tab == FirstExcitationTab || tab == SecondExcitationTab;
}

bool Spectrometry::IsValidPageAndTab(int page, int tab, int& validPage, int& validTab)
{
    // The light tab goes only with the light page, and the other pages take only the three
    // measuring tabs. A refused pair leaves both outputs untouched.
    const bool valid = (page == LightPage && tab == LightTab) ||
                       (page >= SolutionPage && page <= TimePage && tab >= AbsorbanceTab && tab <= SecondExcitationTab);
    if (valid) {
        validPage = page;
        validTab = tab;
    }
    return valid;
}
