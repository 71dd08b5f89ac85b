#pragma once

#include "data/values/ZDataToken.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <vector>

class IProgressTaskListener;

namespace Drosk {
class IInterface;
}  // namespace Drosk

namespace ZData {
class IDataInfo;
class IDataMeasurement;
}  // namespace ZData

// What the spectrometry module view model asks of its controller: the
// module's columns and their tokens, page columns, runs and solution runs,
// and the spectrometer's name and state. Measurement types, pages, tabs and
// run types are those of SpectrometryTypes.h. Lookups that find nothing
// answer false, 0, the null id or the empty token. Everything runs on the
// data-engine thread.
//
// The destructor is protected and not virtual: the controller is owned and
// deleted as itself, never through this face.
class ISpectrometerController {
public:
    // ---- the module's columns ----
    // Appends the absorbance, transmittance and intensity spectra, the
    // three values at the analysis wavelength, the three unknown-sample
    // columns, the standards, unknowns and concentration-versus-time ids,
    // then the repository's wavelength and time columns; null ids stay in.
    virtual bool GetDataSourceIds(QList<QUuid>& ids) = 0;
    // The column of a measurement type (the unknown-sample column when
    // unknown, for the values at the wavelength); false for a type above 9,
    // leaving id alone, and for a null column.
    virtual bool GetMeasurementSourceId(int measType, bool unknown, QUuid& id) = 0;
    // Appends the columns a page and tab plot; false, appending nothing, for
    // a page and tab that plot none.
    virtual bool GetPageDataSourceIds(int page, int tab, QList<QUuid>& ids) = 0;
    // The wavelength column for the spectra and intensities (types below 6),
    // the time column for the rest.
    virtual ZDataToken GetIndependentSourceToken(int measType) = 0;
    virtual ZDataToken GetMeasurementSourceToken(int measType, bool unknown) = 0;
    // The partner of a column: pairing 0 standard and unknown sample, 1 value
    // at the wavelength and spectrum, 2 absorbance and transmittance.
    virtual ZDataToken GetPartnerSourceToken(const QUuid& source, int pairing) = 0;
    // The run's data set of the type's column, for the types a run of values
    // or ratios has (1, 2, 6, 7, 8, 9).
    virtual ZDataToken GetMeasurementRunToken(int measType, unsigned run) = 0;
    // The data set of run's data group (1, run) of the column, or the column
    // itself for run 0 or a run it has no data set of.
    virtual ZDataToken GetSourceRunToken(const QUuid& source, unsigned run) = 0;
    // The main column of a page and tab.
    virtual ZDataToken GetPageMeasurementToken(int page, int tab, bool unknown) = 0;
    virtual ZDataToken GetReferenceSpectrumToken(int key) = 0;
    // The standards table's data set of a group (0 meaning 10000).
    virtual ZDataToken GetConcentrationToken(int group) = 0;
    // The unknowns table's data set of a group, taken as it is.
    virtual ZDataToken GetUnknownConcentrationToken(int group) = 0;
    virtual ZDataToken GetSelectedSolutionConcentrationToken() = 0;
    virtual int GetUnknownConcentrationCount(int group) = 0;
    // Grows the unknowns table's data set to rowCount rows (index i + 1, no
    // value); answers the row count it then has.
    virtual int PadUnknownConcentrationRows(const QUuid& dataSet, int rowCount) = 0;
    // The measurement type of a column; 1 for a column of another kind.
    virtual int GetSourceMeasurementType(const ZDataToken& source) = 0;
    // The same with the intensities of the fluorescence tabs told apart.
    virtual int GetSourceMeasurementTypeForTab(const ZDataToken& source) = 0;

    // ---- runs ----
    // The next recording continues the run; run 0 continues none.
    virtual void SetContinuationRun(bool continueRun, int run) = 0;
    // Gives a new run's data set the next run colour when its column is the
    // one the current page and tab plot; nothing while loading.
    virtual void AssignRunColor(ZData::IDataMeasurement* measurement, ZData::IDataInfo* dataSet, int measType,
                                int runType) = 0;
    // Kind 1 a data set changed, kind 2 a data set of a run came back.
    virtual void OnRunDataSetChanged(ZData::IDataMeasurement* measurement, ZData::IDataInfo* dataSet,
                                     int kind) = 0;
    virtual bool DeleteSpectrumRun(const QUuid& dataSet) = 0;
    virtual bool DeleteConcentrationRun(const QUuid& dataSet) = 0;
    virtual void UpdateManualSamplingTargets(int targetIndex, bool showsKnowns) = 0;
    virtual bool AutoSetIntegrationTime(IProgressTaskListener* progress, bool forReference) = 0;

    // ---- solution runs ----
    virtual void SetSolutionRunInfo(unsigned solutionRun, double slope, double intercept, int source) = 0;
    virtual bool GetSolutionRunInfo(unsigned solutionRun, double& slope, double& intercept, int& source) = 0;
    virtual bool GetSolutionRunRunIds(unsigned solutionRun, std::vector<int>& runs, QList<QUuid>& runIds) = 0;
    virtual bool GetSolutionRunEntries(unsigned solutionRun, std::vector<int>& runs,
                                       QList<QUuid>& calculationIds) = 0;
    virtual bool GetConcentrationCalcToken(unsigned solutionRun, unsigned run, ZDataToken& token) = 0;
    virtual bool FindConcentrationCalcRun(const QUuid& calculation, unsigned& run, QUuid& runId) = 0;

    // ---- the spectrometer ----
    // The configured spectrometer is of the module's own family (type 20).
    virtual bool IsQuarvoSpectrometer() = 0;
    // False while nothing records; else the run being recorded.
    virtual bool GetRecordingRunNumber(int& run) = 0;
    virtual void Calibrate(bool reference) = 0;
    virtual bool IsCalibrated(bool reference) = 0;
    virtual bool IsCalibrating() = 0;
    // The spectrometer that recorded the data, else the one the workbook
    // named.
    virtual QString GetSpectrometerName() = 0;
    // False, both flags false, without a configured spectrometer. Otherwise
    // whether it is connected and, when so, whether it is of the type the
    // data expects; a spectrometer of the wrong type connected while loading
    // counts the expected one as connected.
    virtual bool GetSpectrometerStatus(bool& connected, bool& typeMatches) = 0;
    virtual Drosk::IInterface* GetSpectrometerInterface() = 0;
    virtual bool SetGraphAxisScales(unsigned solutionRun, const QUuid& source, double xMin, double xMax,
                                    double yMin, double yMax) = 0;
    virtual bool GetGraphAxisScales(unsigned solutionRun, const QUuid& source, double& xMin, double& xMax,
                                    double& yMin, double& yMax) = 0;
    virtual bool IsConcentrationPage() = 0;
    virtual bool IsSpectrometerReady() = 0;

protected:
    ISpectrometerController() = default;
    ~ISpectrometerController() = default;
    ISpectrometerController(const ISpectrometerController&) = default;
    ISpectrometerController& operator=(const ISpectrometerController&) = default;
};
