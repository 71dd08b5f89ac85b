// Which tab a measurement type belongs to, what a tab records, and the pages
// and tabs the front end can show.
#include "app/spectrometry/controller/SpectrometryTypes.h"

int Spectrometry::TabForMeasurementType(int measurementType)
{
    switch (measurementType) {
    case AbsorbanceSpectrum:
    case TransmittanceSpectrum:
    case AbsorbanceAtWavelength:
    case TransmittanceAtWavelength:
        return AbsorbanceTab;
    case FirstExcitationIntensitySpectrum:
    case FirstExcitationIntensityAtWavelength:
        return FirstExcitationTab;
    case SecondExcitationIntensitySpectrum:
    case SecondExcitationIntensityAtWavelength:
        return SecondExcitationTab;
    default:
        return NoTab;
    }
}

bool Spectrometry::MeasurementTypeForTab(int tab, bool timeBased, int& measType)
{
    switch (tab) {
    case AbsorbanceTab:
        measType = timeBased ? AbsorbanceAtWavelength : AbsorbanceSpectrum;
        return true;
    case FirstExcitationTab:
        measType = timeBased ? FirstExcitationIntensityAtWavelength : FirstExcitationIntensitySpectrum;
        return true;
    case SecondExcitationTab:
        measType = timeBased ? SecondExcitationIntensityAtWavelength : SecondExcitationIntensitySpectrum;
        return true;
    default:
        return false;
    }
}

bool Spectrometry::IsExcitationTab(int tab)
{
    return tab == FirstExcitationTab || tab == SecondExcitationTab;
}

bool Spectrometry::IsValidPageAndTab(int page, int tab)
{
    if (page == LightPage)
        return tab == LightTab;
    return page >= SolutionPage && page <= TimePage && tab >= AbsorbanceTab && tab <= SecondExcitationTab;
}
