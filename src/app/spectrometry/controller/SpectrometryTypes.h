#pragma once

// The small integer vocabularies the spectrometry module shares with the
// page and stores in its runs' parameters, and the namespaces its runs are
// numbered in.
namespace Spectrometry {

// The page the front end shows; -1 before the page has said.
enum Page : int {
    NoPage = -1,
    LightPage = 0,
    SolutionPage = 1,
    ConcentrationPage = 2,
    TimePage = 3,
};

// The tab of a page: 0 absorbance and transmittance, 1 and 2 fluorescence
// with the first or second excitation source, 3 the light page's own.
enum Tab : int {
    NoTab = -1,
    AbsorbanceTab = 0,
    FirstExcitationTab = 1,
    SecondExcitationTab = 2,
    LightTab = 3,
};

// What a run measured (its "SpecMeasType").
enum MeasurementType : int {
    IntensitySpectrum = 0,
    AbsorbanceSpectrum = 1,
    TransmittanceSpectrum = 2,
    FirstExcitationIntensitySpectrum = 3,
    SecondExcitationIntensitySpectrum = 4,
    IntensityAtWavelength = 5,
    AbsorbanceAtWavelength = 6,
    TransmittanceAtWavelength = 7,
    FirstExcitationIntensityAtWavelength = 8,
    SecondExcitationIntensityAtWavelength = 9,
};
inline constexpr int kLastMeasurementType = SecondExcitationIntensityAtWavelength;

// What kind of run it is (its "SpecRunType").
enum RunType : int {
    StandardRun = 0,
    SourceRun = 1,
    SolutionRun = 2,
    ConcentrationRun = 3,
};

// How the module stands with its spectrometer.
enum ConnectionState : int {
    Connected = 0,
    NotYetConnected = 1,
    ConnectionLost = 2,
    ConnectionLostWhileLoading = 3,
    OtherTypeConnectedWhileLoading = 4,
    NotTheRecordingType = 5,
};

// The namespaces that number the runs of the light, solution and time pages
// and the module's settings sets; the run names follow their templates.
inline constexpr char kSourceRunNamespace[] = "SourceRun";
inline constexpr char kSolutionRunNamespace[] = "SolutionRun";
inline constexpr char kStandardRunNamespace[] = "StandardRun";
inline constexpr char kSettingsNamespace[] = "ExperimentControlSettings";

// The interface type codes of the spectrometer families, and the rank each
// has when the module chooses among several.
inline constexpr int kCableSpectrometerType = 12;
inline constexpr int kOwnSpectrometerType = 20;
inline constexpr int kVexilumeSpectrometerType = 27;

// The tab a measurement type belongs to; -1 for the light page's and the
// types of no tab.
int TabForMeasurementType(int measurementType);
// The measurement type a run of the tab records: its spectrum, or for a
// time-based run its value at the wavelength; false for a tab of neither.
bool MeasurementTypeForTab(int tab, bool timeBased, int& measType);

// A page and tab the front end can show: the light page with its own tab,
// or one of the other pages with tab 0, 1 or 2.
bool IsValidPageAndTab(int page, int tab);

// The fluorescence tabs, whose runs excite with the first or second light.
bool IsExcitationTab(int tab);

}  // namespace Spectrometry
