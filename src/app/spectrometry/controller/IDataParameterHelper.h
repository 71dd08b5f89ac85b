#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

// What the module's code asks of the fourteen run parameters that mark a
// spectrometry run, and of the two pages' smoothing locks. A
// read asks the parameter manager for the run's value and fails on a code
// other than 0 or a value that is no number where one is wanted; a write
// succeeds when the manager answers 0. Everything runs on the data-engine
// thread.
//
// The destructor is protected and not virtual: the controller is owned and
// deleted as itself, never through this face.
class IDataParameterHelper {
public:
    // The run's id when its SpecRunType is runType and its SpecMeasType is
    // measType.
    virtual bool GetMatchingRunId(unsigned run, int measType, int runType, QUuid& runId) = 0;
    // The same checks, then the run's name.
    virtual bool GetMatchingRunName(unsigned run, int measType, int runType, QString& name) = 0;
    // runType is written even when the measurement type cannot be read.
    virtual bool GetRunTypes(unsigned run, int& measType, int& runType) = 0;
    virtual bool SetRunWavelengthString(unsigned run, const QString& text) = 0;
    // False for an empty text.
    virtual bool GetRunWavelengthString(unsigned run, QString& text) = 0;
    virtual bool SetRunWavelength(unsigned run, double wavelength) = 0;
    // -1 on failure.
    virtual bool GetRunWavelength(unsigned run, double& wavelength) = 0;
    // -1 on failure.
    virtual bool GetRunSGSmoothing(unsigned run, int& smoothing) = 0;
    // -1 when the run has no lock; true either way.
    virtual bool GetRunSGSmoothLock(unsigned run, int& lock) = 0;
    // Page 0 or 1 only; false, changing nothing, for other pages.
    virtual bool SetSmoothingLocked(int page, bool locked) = 0;
    // False for pages other than 0 and 1.
    virtual bool IsSmoothingLocked(int page) = 0;
    // Leaves the module's modified flag alone.
    virtual bool SetRunBandwidth(unsigned run, double bandwidth) = 0;
    // -1 on failure.
    virtual bool GetRunBandwidth(unsigned run, double& bandwidth) = 0;
    // Each value -1 when it cannot be read; the time in milliseconds with
    // the fraction dropped; true when one value was read, and then a missing
    // Savitzky-Golay smoothing is 35.
    virtual bool GetRunSpectrometerSettings(unsigned run, double& wavelength, int& integrationTimeMs,
                                            int& scansToAverage, int& smoothAmount, int& sgSmoothing) = 0;
    // The spectrometer sensor's sample period of the run's rates (left alone
    // when they cannot be read, 0 without the sensor's entry) and the
    // bandwidth (-1 when it cannot be read); always true.
    virtual bool GetRunSamplePeriodAndBandwidth(unsigned run, double& period, double& bandwidth) = 0;
    // The runs of that measurement and run type (and solution run, unless
    // 0) in the run group's order, with their names; with requireWavelength
    // only runs with a wavelength. True when a run was found.
    virtual bool FindRuns(int measType, int runType, bool requireWavelength, unsigned solutionRun, QList<int>& runs,
                          QList<QString>& names) = 0;
    virtual bool FindFirstSolutionRun(int measType, int& run) = 0;
    virtual bool FindFirstSolutionRunWithWavelength(int measType, int& run) = 0;
    virtual bool RunHasWavelength(unsigned run) = 0;
    // Whether the solution run has concentration runs (run type 3) and
    // standard runs (run type 0) among the experiment's runs.
    virtual bool GetSolutionRunUsage(unsigned solutionRun, bool& hasConcentrationRuns, bool& hasStandardRuns) = 0;
    virtual bool RunBelongsToTab(unsigned run, int tab) = 0;
    // Both 0 first; concRun only when the run has one other than 0.
    virtual bool GetRunMeasTypeAndConcRun(unsigned run, int& concRun, int& measType) = 0;
    // group is left alone on failure.
    virtual bool GetRunConcGroup(unsigned run, int& group) = 0;
    // The run's integration time to the spectrometer.
    virtual bool ApplyRunIntegrationTime(unsigned run) = 0;
    // Into the run being recorded, only while recording.
    virtual void RecordSettingChange(int settingType, int value) = 0;
    // Only setting type 8 and a run other than 0.
    virtual void SetRunBandwidthSetting(int settingType, double value, unsigned run) = 0;
    // Setting types 2 to 6; others are ignored.
    virtual void SetRunSetting(int settingType, int value, unsigned run) = 0;
    // A period in seconds as a value and the display name of its unit:
    // samples a second below 1 s, else seconds, minutes or hours, the
    // fraction dropped. A period of 0 or less, or not finite, gives 0 and
    // no unit. Always true.
    virtual bool FormatSamplePeriod(double period, int& value, QString& unit) = 0;

protected:
    IDataParameterHelper() = default;
    ~IDataParameterHelper() = default;
    IDataParameterHelper(const IDataParameterHelper&) = default;
    IDataParameterHelper& operator=(const IDataParameterHelper&) = default;
};
