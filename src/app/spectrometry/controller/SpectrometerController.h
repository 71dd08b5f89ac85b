#pragma once

#include "app/bridge/JsonValue.h"
#include "app/spectrometry/controller/IDataParameterHelper.h"
#include "app/spectrometry/controller/ISpectrometerController.h"
#include "app/spectrometry/controller/SpectrometryRunParameter.h"
#include "app/spectrometry/controller/SpectrometryTypes.h"
#include "app/spectrometry/files/SpectrometryExportColumns.h"
#include "app/spectrometry/files/SpectrometryImportedGraph.h"
#include "app/spectrometry/recording/SpectrometryConcentrationModel.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/support/ISavable.h"
#include "core/threads/IProgressTaskListener.h"
#include "data/values/ZNumberedObjectID.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <array>
#include <string>
#include <utility>
#include <vector>

class QDomDocument;
class SamplingRate;

namespace Drosk {
class IDrosk;
class IMeasurement;
class ISensor;
class ISpectrometerSettings;
class InterfaceEventArgs;
class InterfaceRemovedEventArgs;
class MeasurementAddedEventArgs;
class SensorEventArgs;
}  // namespace Drosk

namespace ExperimentControls {
class IExperimentControl;
class IExperimentSettings;
class ZExperimentControlEventArgs;
}  // namespace ExperimentControls

namespace ZData {
class IDataRead;
class IDataSource;
class IRepository;
class IUserEnteredDataMeasurement;
class ZDataChangedEventArgs;
class ZDataSourceColorChangedEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

// The model behind the spectrometry module: which spectrometer it uses and
// how that is calibrated, the module's columns in the repository (the
// standards and unknowns tables among them), the fourteen run parameters
// that mark its runs, its three experiment-settings sets, and the page and
// tab the user is on. It reaches the spectrometer only through the hardware
// manager's interfaces and their settings face, and tells the page through
// events sent with its listener id. The module's view model owns it; it
// lives and is used on the data-engine thread, where the hardware manager,
// the repository and the experiment control raise the events it follows.
//
// A missing hardware manager, repository, parameter manager or experiment
// control makes the steps that need it do nothing.
class SpectrometerController : public QObject,
                               public ISavable,
                               public IProgressTaskListener,
                               public IDataParameterHelper,
                               public ISpectrometerController,
                               public ZEventHandlerHost {
public:
    // The rate of every settings set of the module, in samples per second.
    static constexpr double kModuleSamplingRate = 5.0;
    // The group number of a new module's standards table.
    static constexpr unsigned kFirstConcentrationGroup = 10000;
    // The 24 run colours, handed to new runs in turn (0xAARRGGBB).
    static const std::array<quint32, 24> kRunColors;

    // Sends "SpectrometerCalibrationCleared" (with the null listener id),
    // follows the experiment control, the hardware manager and the
    // repository, sets the run-name templates and becomes the progress
    // listener.
    SpectrometerController(QObject* parent, const QString& concentrationName);
    // Removes the module's settings sets and withdraws the progress listener
    // when it is still this controller.
    ~SpectrometerController() override;
    SpectrometerController(const SpectrometerController&) = delete;
    SpectrometerController& operator=(const SpectrometerController&) = delete;

    // ---- module set-up ----
    void SetLoading(bool loading) { m_loading = loading; }
    bool IsLoading() const { return m_loading; }
    // The run parameters, the concentration tables, a new
    // concentration-versus-time id, the three settings sets (the first
    // active), page 1 and tab 0, nothing modified.
    void InitializeNewModule();
    // The same, after ResetAnalysisState, and the last calibration forgotten.
    void ReinitializeModule();
    // Clears the analysis: page and tab, runs, the spectrometer, the
    // concentration and reference columns' ids, the solution-run records,
    // the recorded spectrometer, run colours and the connection; page 1 and
    // tab 0. Deletes nothing from the repository.
    void ResetAnalysisState();
    // What the set-up made and a loaded experiment brings anew leaves the
    // repository: the reference-spectra column, and each concentration
    // column that holds no table but the set-up's first one.
    void DiscardSetUpColumns();
    // Chooses the spectrometer among the hardware manager's interfaces (type
    // 27 before 20 before 12, the first of a rank winning) and attaches it;
    // with clearCalibrations every ranked interface drops its stored dark
    // and reference spectra. False when none ranks.
    bool SelectSpectrometer(bool clearCalibrations);
    // Clears the calibration flags and tells the page.
    void ClearCalibrationState();
    // The rank of an interface type in SelectSpectrometer; 0 for a type that
    // is no spectrometer.
    static int SpectrometerRank(int interfaceType);
    // The interface SelectSpectrometer takes from the list (null when none
    // ranks), clearing the ranked ones' stored spectra on the way when asked.
    static Drosk::IInterface* ChooseSpectrometer(const QVector<Drosk::IInterface*>& interfaces,
                                                 bool clearCalibrations);

    // ---- concentration tables ----
    // Makes the concentration column when missing and its data set for the
    // group with the four default standards; the data set id and its group
    // number (null and 0 when none was made).
    std::pair<QUuid, unsigned> CreateStandardsTable(unsigned group);
    // Makes the unknown-concentration column when missing and its data set
    // for the group with one empty row; the data set id.
    QUuid CreateUnknownsTable(unsigned group);
    // A data set of the column numbered by the group (0 meaning 10000), named
    // "ConcSet<number>"; a data set of a run's group is followed for
    // changes. False when none was made.
    bool CreateConcentrationDataSet(ZData::IUserEnteredDataMeasurement& column, unsigned group, QUuid& dataSet);
    // The concentration column's present unit (current) or its custom unit,
    // else the name of unit 11777.
    QString GetConcentrationUnitText(bool current) const;
    void SetConcentrationName(const QString& name) { m_concentrationName = name; }

    // ---- settings sets ----
    // A new settings set copied from the active one, in the recording mode,
    // at the rate (samples per second); its id.
    unsigned CreateExperimentSettings(int recordingMode, double rate);
    static void SetExperimentSettingsRate(ExperimentControls::IExperimentSettings* settings, double rate);

    // ---- run parameters ----
    // New ids for the fourteen run parameters, registered with the parameter
    // manager in their order.
    void RegisterRunParameters();
    // The built-in reference spectra's column, with the spectra of keys 1,
    // 2, 3, 4, 6, 7, 8 and then 9; a spectrum the column takes no points for
    // is left out.
    void CreateReferenceSpectra();
    // Adds the key-9 (nitrogen) spectrum to the reference-spectra column.
    void AddNitrogenReferenceSpectrum(const QUuid& column);

    // ---- run names ----
    static void SetDefaultRunNameTemplates();
    static void SetRunNameTemplates(const QString& source, const QString& solution, const QString& standard);

    // ---- the page's listener ----
    void SetListenerId(const QUuid& id) { m_listenerId = id; }
    QUuid GetListenerId() const { return m_listenerId; }
    QUuid GetConcentrationVsTimeId() const { return m_concentrationVsTimeId; }

    // ---- state read by the view model and tests ----
    int GetConnectionState() const { return m_connectionState; }
    int GetCurrentPage() const { return m_currentPage; }
    int GetCurrentTab() const { return m_currentTab; }
    bool IsModified() const { return m_modified; }
    QUuid GetConcentrationId() const { return m_concentrationId; }
    QUuid GetUnknownConcentrationId() const { return m_unknownConcentrationId; }
    std::array<unsigned, 3> GetExperimentSettingsIds() const { return m_settingsIds; }
    // The fourteen run parameters' ids in their order.
    const std::array<QUuid, 14>& GetRunParameterIds() const { return m_runParameterIds; }
    int GetOrigSpecDevID() const { return m_origSpecDevId; }
    int GetNextRunColorIndex() const { return m_nextRunColorIndex; }
    Drosk::ISpectrometerSettings* GetSpectrometerSettings() const { return m_spectrometerSettings; }
    QString GetLastCalibratedName() const { return m_lastCalibratedName; }
    int GetLastCalIntgrnTime() const { return m_lastCalIntegrationTime; }
    bool IsContinuingRun() const { return m_continueRun; }
    int GetContinuationRunNumber() const { return m_continuationRunNumber; }

    // ---- export of the current page's runs (SpectrometerExport.cpp) ----
    // Writes the runs, in the order given, of the current page to the file:
    // the page's columns, four header lines and the runs' metadata. Missing
    // texts of metaDataStrings (4) and paramMetaDataNames (9) read as empty.
    // False, touching no file, for an empty name, a folder, a name whose
    // folder does not exist, a page outside 0-3 or runs without the page's
    // data; false too when the exporter cannot write.
    bool ExportData(const QString& fileName, const QVector<int>& runNumbers, const QUuid& measurementId,
                    int exportQCType, const QStringList& specMeasNames, const QStringList& metaDataStrings,
                    const QStringList& paramMetaDataNames);
    // The columns of one page (the concentration page uses the first run
    // only); false when they found none.
    bool CollectLightPageColumns(const QVector<int>& runNumbers, const QStringList& specMeasNames,
                                 SpectrometryExportColumns& found);
    bool CollectSpectrumColumns(const QVector<int>& runNumbers, const QUuid& measurementId, int quickCalcType,
                                const QStringList& specMeasNames, SpectrometryExportColumns& found);
    bool CollectConcentrationPageColumns(const QVector<int>& runNumbers, const QStringList& specMeasNames,
                                         SpectrometryExportColumns& found);
    // Per run, the (source, data set) pairs of the run's data set in the
    // first source, then the second (unless null), then on the time page
    // the run's concentration column. A run missing one of them is left
    // out, so that every group has the same columns.
    QList<QList<std::pair<QUuid, QUuid>>> CollectRunDataSets(const QVector<int>& runNumbers, const QUuid& firstSource,
                                                             const QUuid& secondSource);
    // The run's concentration column recorded under the solution run and
    // its data set of data group (10, 1).
    bool GetConcentrationCalcDataSet(unsigned solutionRun, unsigned run, QUuid& column, QUuid& dataSet);
    // Titles, run names and per run its values for the current page; false,
    // with NoMetadata left set, for no columns or a page outside 0-3.
    bool BuildRunMetadata(int columnsPerRun, const QList<ExportColumnItem>& columns, ExportMetadataTable& metadata,
                          const QStringList& paramMetaDataNames);
    // The solution run selected for the current tab, when it is a solution
    // run of the tab's kind; the lookup enters 0 for a tab without one.
    bool GetSelectedSolutionRunName(unsigned& solutionRun, QString& name);

    // ---- import of a stand-alone experiment (SpectrometerImport*.cpp) ----
    // Brings the experiment in the staging workbook folder (its "main.xml"
    // and the module-state file named plainly) into the module: the
    // controller loads the experiment's workspace, the module state gets
    // the pages' displays with new ids, "main.xml" becomes the workbook's
    // main document declaring the new graph view models, which are loaded.
    // Both files are read, parsed and checked before anything changes and
    // each is replaced whole by a rename; false, logged, for a folder other
    // than the staging one, a name that is not plain, a file that cannot be
    // read or parsed, or a replacement that fails.
    bool ImportSpectrometerExperiment(const QString& folder, const QString& fileName, const QStringList& names,
                                      const QUuid& viewModelId);
    // Rewrites the parsed module-state document: the header members, the
    // linear fits, each page of the workspace's "PageManager" and the
    // selected solutions. A new view-model id is made when the given one is
    // null and the state names one. False when the document has no object
    // "moduleState".
    bool ImportModuleState(const QDomElement& workspace, JsonValue& document, const QStringList& names,
                           QUuid& viewModelId, QList<ImportedGraphIds>& graphs);
    // The page steps; each changes only members and tab-map pairs that exist.
    bool ImportPageToolsShown(int pageType, int tabType, const QDomElement& page, JsonObject& moduleState);
    bool ImportLiveScanInfo(int pageType, int tabType, const QDomElement& page, JsonObject& moduleState);
    bool ImportSpectrumBackground(int pageType, int tabType, const QDomElement& lineGraph, JsonObject& moduleState);
    bool ImportCachedBandwidth(int tabType, const QDomElement& page, JsonObject& moduleState);
    // Pairs [tab, run] whose tab has a selection take the selected run.
    bool UpdateSelectedSolutions(JsonObject& selectedSolutions);
    // The page steps of one "Page" element; a page type outside 0-3 or a
    // negative tab type skips the page.
    void ImportPage(const QDomElement& page, JsonObject& moduleState, const QStringList& names,
                    QList<ImportedGraphIds>& graphs);

    // ---- graphs, tables and legends (SpectrometerImportGraphs.cpp) ----
    // The page's graph configuration gets new view-model, plot and axis ids
    // and the axes' measurement items; dataSetId is the plotted data set.
    // False without the configuration and its plot area list.
    bool ImportGraphConfig(int pageType, int tabType, const QDomElement& lineGraph, JsonObject& pageState,
                           const QStringList& names, ImportedGraphIds& ids, QUuid& dataSetId);
    // Appends the second axis to "graphConfigAT"'s first plot area; whether
    // its input was found.
    bool ImportSecondAxisConfig(const QDomElement& lineGraph, JsonObject& pageState, const QStringList& names,
                                ImportedGraphIds& ids);
    // The axis's input of the wanted bundle index; whether it was found.
    bool ImportAxisConfig(int pageType, int tabType, const QDomElement& axis, int wantedIndex, int qcType,
                          JsonObject& axisConfig, const QStringList& names, QUuid& axisId, QUuid& measId);
    // The description of the data source in the item; false when the
    // repository has no such source.
    bool FillMeasurementItem(int pageType, int tabType, bool isAxis, const QUuid& sourceId, const QUuid& itemId,
                             const QUuid& dataSetId, JsonObject& item, const QStringList& names);
    bool ImportTableConfig(int pageType, int tabType, const QDomElement& table, JsonObject& pageState,
                           const QStringList& names);
    // The legend's runs into "RunVisibilityItems" and the visibility map.
    bool ImportRunLegend(int pageType, int tabType, const QDomElement& page, const ImportedGraphIds& ids,
                         JsonObject& pageState, QMap<int, bool>& runVisibility);

    // ---- graph tools (SpectrometerImportTools.cpp) ----
    // The coordinate tools, selection boxes and text annotations of the
    // graph into its configuration's tool list; always false.
    bool ImportGraphTools(int pageType, int tabType, const QDomElement& lineGraph, const ImportedGraphIds& ids,
                          const QUuid& dataSetId, JsonObject& pageState, const QMap<int, bool>& runVisibility);
    // The experiment's main document as the workbook's: the root renamed,
    // "Workbook" with the module's and the graphs' view models appended,
    // "Workspace" and "SnapshotManager" removed; a root of another name is
    // left as it is. The text, UTF-8 and indented by one.
    QByteArray RewriteMainDocument(QDomDocument& document, const QUuid& viewModelId,
                                   const QList<ImportedGraphIds>& graphs) const;
    static bool AppendYAxisItem(QDomElement& list, const QUuid& axisId);

    // ---- ISavable: the "Controller" element ----
    // Appends "Controller" to the element and clears the modified flag.
    void SaveToXml(QDomElement& element) const override;
    // Reads the element's first "Controller" child and its "PageManager"
    // sibling, adding to the solution-run maps rather than replacing them,
    // then makes the reference spectra anew; false, and nothing changed,
    // without a "Controller" child.
    bool LoadFromXml(const QDomElement& element) override;
    // Output with 3 fixed decimals for the column, when it exists.
    static void SetThreeDecimalFormat(const QUuid& euid);
    // The absorbance columns take the symbol of "A", the transmittance ones
    // that of "Transmittance"; missing columns are passed over.
    void ApplyMeasurementSymbols();
    // Appends a [run number, shown] pair to
    // moduleState["cachedLinearFitShownForRun"]["value"] for every "Entry" of
    // the workspace controller's "LinearFitShownMap"; false, adding nothing,
    // when one of them is missing.
    static bool ImportLinearFitShown(const QDomElement& workspace, JsonObject& moduleState);
    bool IsLoadedFromFile() const { return m_loadedFromFile; }
    QUuid GetRefSpectraSourceId() const { return m_refSpectraSourceId; }
    const QMap<int, int>& GetSelectedSolutionRuns() const { return m_selectedSolutionRuns; }
    const Spectrometry::SolutionRunInfoMap& GetSolutionRunInfoMap() const { return m_solutionRunInfos; }
    const Spectrometry::GraphAxisScalesMap& GetGraphAxisScalesMap() const { return m_graphAxisScales; }

    // ---- IProgressTaskListener ----
    void TaskStarted(const ProgressTask& task) override;
    void TaskEnded(const ProgressTask& task) override;
    void TaskProgress(const ProgressTask& task) override;

    // ---- IDataParameterHelper ----
    bool GetMatchingRunId(unsigned run, int measType, int runType, QUuid& runId) override;
    bool GetMatchingRunName(unsigned run, int measType, int runType, QString& name) override;
    bool GetRunTypes(unsigned run, int& measType, int& runType) override;
    bool SetRunWavelengthString(unsigned run, const QString& text) override;
    bool GetRunWavelengthString(unsigned run, QString& text) override;
    bool SetRunWavelength(unsigned run, double wavelength) override;
    bool GetRunWavelength(unsigned run, double& wavelength) override;
    bool GetRunSGSmoothing(unsigned run, int& smoothing) override;
    bool GetRunSGSmoothLock(unsigned run, int& lock) override;
    bool SetSmoothingLocked(int page, bool locked) override;
    bool IsSmoothingLocked(int page) override;
    bool SetRunBandwidth(unsigned run, double bandwidth) override;
    bool GetRunBandwidth(unsigned run, double& bandwidth) override;
    bool GetRunSpectrometerSettings(unsigned run, double& wavelength, int& integrationTimeMs, int& scansToAverage,
                                    int& smoothAmount, int& sgSmoothing) override;
    bool GetRunSamplePeriodAndBandwidth(unsigned run, double& period, double& bandwidth) override;
    bool FindRuns(int measType, int runType, bool requireWavelength, unsigned solutionRun, QList<int>& runs,
                  QList<QString>& names) override;
    bool FindFirstSolutionRun(int measType, int& run) override;
    bool FindFirstSolutionRunWithWavelength(int measType, int& run) override;
    bool RunHasWavelength(unsigned run) override;
    bool GetSolutionRunUsage(unsigned solutionRun, bool& hasConcentrationRuns, bool& hasStandardRuns) override;
    bool RunBelongsToTab(unsigned run, int tab) override;
    bool GetRunMeasTypeAndConcRun(unsigned run, int& concRun, int& measType) override;
    bool GetRunConcGroup(unsigned run, int& group) override;
    bool ApplyRunIntegrationTime(unsigned run) override;
    void RecordSettingChange(int settingType, int value) override;
    void SetRunBandwidthSetting(int settingType, double value, unsigned run) override;
    void SetRunSetting(int settingType, int value, unsigned run) override;
    bool FormatSamplePeriod(double period, int& value, QString& unit) override;

    // ---- ISpectrometerController ----
    bool GetDataSourceIds(QList<QUuid>& ids) override;
    bool GetMeasurementSourceId(int measType, bool unknown, QUuid& id) override;
    bool GetPageDataSourceIds(int page, int tab, QList<QUuid>& ids) override;
    ZDataToken GetIndependentSourceToken(int measType) override;
    ZDataToken GetMeasurementSourceToken(int measType, bool unknown) override;
    ZDataToken GetPartnerSourceToken(const QUuid& source, int pairing) override;
    ZDataToken GetMeasurementRunToken(int measType, unsigned run) override;
    ZDataToken GetSourceRunToken(const QUuid& source, unsigned run) override;
    ZDataToken GetPageMeasurementToken(int page, int tab, bool unknown) override;
    ZDataToken GetReferenceSpectrumToken(int key) override;
    ZDataToken GetConcentrationToken(int group) override;
    ZDataToken GetUnknownConcentrationToken(int group) override;
    ZDataToken GetSelectedSolutionConcentrationToken() override;
    int GetUnknownConcentrationCount(int group) override;
    int PadUnknownConcentrationRows(const QUuid& dataSet, int rowCount) override;
    int GetSourceMeasurementType(const ZDataToken& source) override;
    int GetSourceMeasurementTypeForTab(const ZDataToken& source) override;
    void SetContinuationRun(bool continueRun, int run) override;
    void AssignRunColor(ZData::IDataMeasurement* measurement, ZData::IDataInfo* dataSet, int measType,
                        int runType) override;
    void OnRunDataSetChanged(ZData::IDataMeasurement* measurement, ZData::IDataInfo* dataSet, int kind) override;
    bool DeleteSpectrumRun(const QUuid& dataSet) override;
    bool DeleteConcentrationRun(const QUuid& dataSet) override;
    void UpdateManualSamplingTargets(int targetIndex, bool showsKnowns) override;
    bool AutoSetIntegrationTime(IProgressTaskListener* progress, bool forReference) override;
    void SetSolutionRunInfo(unsigned solutionRun, double slope, double intercept, int source) override;
    bool GetSolutionRunInfo(unsigned solutionRun, double& slope, double& intercept, int& source) override;
    bool GetSolutionRunRunIds(unsigned solutionRun, std::vector<int>& runs, QList<QUuid>& runIds) override;
    bool GetSolutionRunEntries(unsigned solutionRun, std::vector<int>& runs, QList<QUuid>& calculationIds) override;
    bool GetConcentrationCalcToken(unsigned solutionRun, unsigned run, ZDataToken& token) override;
    bool FindConcentrationCalcRun(const QUuid& calculation, unsigned& run, QUuid& runId) override;
    bool IsQuarvoSpectrometer() override;
    bool GetRecordingRunNumber(int& run) override;
    void Calibrate(bool reference) override;
    bool IsCalibrated(bool reference) override;
    bool IsCalibrating() override { return m_calibrating; }
    QString GetSpectrometerName() override;
    bool GetSpectrometerStatus(bool& connected, bool& typeMatches) override;
    Drosk::IInterface* GetSpectrometerInterface() override { return m_spectrometerInterface; }
    bool SetGraphAxisScales(unsigned solutionRun, const QUuid& source, double xMin, double xMax, double yMin,
                            double yMax) override;
    bool GetGraphAxisScales(unsigned solutionRun, const QUuid& source, double& xMin, double& xMax, double& yMin,
                            double& yMax) override;
    bool IsConcentrationPage() override { return m_currentPage == Spectrometry::ConcentrationPage; }
    bool IsSpectrometerReady() override { return m_connectionState == Spectrometry::Connected; }

    // ---- page, tab and the solution run each tab analyses ----
    // The page told where the user is: page 0, or page 1 to 3 with tab 0
    // to 2. A new tab switches the lamps; the page's measurements follow and
    // the continuation of the next recording is settled again.
    void ChangePageAndTab(int page, int tab);
    // On the concentration page the continuation of the next recording
    // follows the new selection.
    void SelectSolutionRunForTab(int tab, unsigned solutionRun);
    // The next recording on the concentration page continues the
    // concentration run of the tab's solution run; elsewhere none.
    void UpdateContinuationRun(int page, int tab);
    // 0 when the tab has none.
    unsigned GetSelectedSolutionRunForTab(int tab) const;
    // The solution run selected for the current tab; false when none is.
    bool GetSelectedSolutionRun(unsigned& run) const;
    // Always true; with forgetPage the page reads -1 afterwards.
    bool GetPageAndTab(int& page, int& tab, bool forgetPage);
    // The selection of the tab the measurement type belongs to; false and 0
    // when none.
    bool GetSelectedSolutionRunOfMeasType(int measType, unsigned& solutionRun) const;

    // ---- concentration analysis ----
    // A calculated column that turns the standard run's absorbance (or
    // intensity) over time into concentrations through the solution run's
    // line, kept as the solution run's entry for the run; its EUID, null when
    // the calculator refused it or is missing.
    QUuid CreateConcentrationCalculation(unsigned solutionRun, unsigned run);
    // Rewrites the formula of every entry of the solution run in place (same
    // EUIDs), after its line changed. A rewrite the calculator refuses is
    // logged and leaves that formula as it was.
    void UpdateConcentrationCalculations(unsigned solutionRun);
    // "(reference - intercept) / slope", the reference naming the run's data
    // of the absorbance (else intensity) column; a slope that reads as 0
    // divides by 0.0001 instead.
    QString BuildConcentrationFormula(double slope, double intercept, unsigned run, bool absorbance) const;
    // Short name, 3 fixed decimals and the concentration's generic type with
    // the unit; false when no column has the EUID.
    static bool ConfigureConcentrationMeasurement(const QUuid& euid, const QString& shortName, const QString& unit);
    // The first solution run, in ascending order, with an entry for the run.
    bool FindSolutionRunOfRun(unsigned run, unsigned& solutionRun) const;
    // Makes a deleted solution run's deletion final: its standards and
    // unknowns tables, its concentration run, its standard runs and their
    // calculations go. False when no deletion of it is kept.
    bool ForgetDeletedSolutionRun(unsigned solutionRun);
    // Removes the column's data set of data group (2, group), if any.
    static void DeleteUserEnteredGroup(const QUuid& column, unsigned group);
    // The limits of the solution run's first or second graph. An absorbance
    // solution run whose second graph has no source yet gets its default
    // second source first.
    bool GetRunGraphAxisScales(unsigned solutionRun, bool first, QUuid& source, double& xMin, double& xMax,
                               double& yMin, double& yMax);
    // 0, 1, 2 for the three spectra, 5, 6, 7 for the values at the analysis
    // wavelength and their unknown-sample columns; 1 for any other column.
    int GetMeasurementTypeOfSource(const QUuid& source) const;
    // The unit text of both concentration columns; false when either is
    // missing.
    bool SetConcentrationUnitName(const QString& unit);
    const Spectrometry::SolutionRunInfoMap& GetSolutionRunInfos() const { return m_solutionRunInfos; }
    const Spectrometry::DeletedSolutionRunMap& GetDeletedSolutionRuns() const { return m_deletedSolutionRuns; }

    // ---- the spectrometer's arrival ----
    // Takes the interface as the configured spectrometer when there is none,
    // settles the connection and the calibration when it is the configured
    // one and connected, else keeps it pending (another type while loading)
    // or as the candidate to switch to.
    void AttachSpectrometerInterface(Drosk::IInterface* interface, bool isConnected);
    // Keeps the EUID of one of the six measurements the module uses (0, 2,
    // 3 and the spectra 5, 7, 8) of the configured spectrometer's sensor;
    // false for any other.
    bool CaptureSpectrometerMeasurement(Drosk::IMeasurement* measurement);
    // The sensor reported its measurements: a candidate with that sensor
    // takes over; the configured one gets its unknown-sample columns, the
    // page's measurements and "SpectrometerReady" (not while loading).
    void ActivateSpectrometerSensor(Drosk::ISensor* sensor);
    // Makes the page's settings set the active one and switches on exactly
    // the measurements the page and tab plot (all with enableAll).
    void ApplyPageMeasurements(int page, bool enableAll);
    // The main lamp for the absorbance tab (off on the ultraviolet kind
    // while not recording), the excitation sources for theirs.
    void ApplyLightSources();
    void SetMainLampOutputs(bool on);
    // The device name, else the name the driver reports (the device's
    // product string, else the interface's name); empty for null.
    static QString GetInterfaceDisplayName(const Drosk::IInterface* interface);
    bool IsConnected() const { return m_connected; }

    // ---- calibration ----
    // The dark reading at 10 us with the main lamp off, or the integration
    // time search and the reference reading with it on; the progress goes
    // to the page while it runs. The tab is not used.
    void PerformCalibration(int tab, bool reference);
    bool IsFullyCalibrated() const { return m_fullyCalibrated; }
    int GetCalibrationKind() const { return m_calibrationKind; }

    // ---- recording ----
    // The page's record button: starts a new run, continues the
    // concentration run, or stops, with the run's parameters, settings,
    // symbols and manual targets.
    void SlotRecord(bool isChecked, bool showsKnowns);
    // The first manual target while a manual recording runs; showsKnowns
    // tells whether it is a known standard.
    bool GetManualSamplingTarget(int& targetIndex, bool& showsKnowns);
    void InitializeRunParameters(unsigned run);
    void StoreRunSettings(unsigned run);
    bool SetRunSolution(unsigned run);
    bool ApplyRunSymbol(unsigned solutionRun, unsigned run, bool withConcentration);
    // The column's data set of that data group; null when there is none.
    static ZData::IDataInfo* FindRunDataSet(const QUuid& euid, int groupType, int groupNumber);
    ZData::IDataInfo* GetConcentrationDataSet(unsigned solutionRun, unsigned run) const;
    // The EUID of the solution run's calculation for the run; null when it
    // has none.
    QUuid CalculationOfRun(unsigned solutionRun, unsigned run) const;
    // Undoes what a continued concentration run that recorded nothing left
    // in its solution run's record: its entry there.
    void ForgetContinuedRunEntry(unsigned run, unsigned solutionRun);
    // Keeps a non-zero wavelength offset of the spectrometer in use, beyond
    // this controller, for the next connection of the recorded spectrometer.
    void RememberWavelengthOffset();
    bool IsRecording() const { return m_recording; }
    unsigned GetCurrentRunNumber() const { return m_currentRunNumber; }
    ZNumberedObjectID GetSpectrometryNumber() const { return m_spectrometryNumber; }
    int GetRecordedSpecDevId() const { return m_recordedSpecDevId; }
    QString GetRecordedSpecDevName() const { return m_recordedSpecDevName; }

private:
    // Tests arrange the analysis state (page, tab, selections, solution-run
    // records) directly, as a loaded workbook leaves it.
    friend class SpectrometerControllerProbe;

    // ---- subscriptions ----
    void SubscribeToExperimentControl();
    void SubscribeToLibraries();
    void OnExperimentControlEvent(ExperimentControls::IExperimentControl& control,
                                  ExperimentControls::ZExperimentControlEventArgs& args);
    void OnInterfaceAdded(Drosk::IDrosk& hardware, Drosk::InterfaceEventArgs& args);
    void OnInterfaceRemoved(Drosk::IDrosk& hardware, Drosk::InterfaceRemovedEventArgs& args);
    void OnInterfaceConnected(Drosk::IDrosk& hardware, Drosk::InterfaceEventArgs& args);
    void OnInterfaceDisconnected(Drosk::IDrosk& hardware, Drosk::InterfaceEventArgs& args);
    void OnSensorAdded(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnMeasurementAdded(Drosk::IDrosk& hardware, Drosk::MeasurementAddedEventArgs& args);
    void OnSensorReady(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnDataSourceColorChanged(ZData::IRepository& repository, ZData::ZDataSourceColorChangedEventArgs& args);
    // Subscribes to the repository's colour changes, or lets go of them
    // while the controller passes a colour on itself.
    void FollowColorChanges(bool follow);
    // The colour of the event's data set to each target column that exists,
    // and with toConcentration on to the run's concentration column.
    void PropagateDataSetColor(const ZData::ZDataSourceColorChangedEventArgs& args, const QUuid& changedEuid,
                               const QList<QUuid>& targets, bool toConcentration);
    void PropagateColorToConcentration(const ZData::ZDataSourceColorChangedEventArgs& args, int runNumber);
    // A concentration column's colour to its run's measured columns.
    void PropagateConcentrationColor(const ZData::ZDataSourceColorChangedEventArgs& args, const QUuid& changedEuid);
    void OnConcentrationUnitChanged(ZData::IDataSource& column, ZData::ZUnitChangedEventArgs& args);
    void OnDataChanged(ZData::IDataRead& read, ZData::ZDataChangedEventArgs& args);

    // ---- the connection ----
    void LoseSpectrometer(Drosk::IInterface& interface);
    // offsetApplied: a kept wavelength offset was given to it just now.
    void SettleCalibrationOnConnect(const QString& displayName, bool offsetApplied);
    // Both of the module's own family, or nothing recorded yet.
    bool CanSwitchSpectrometer(const Drosk::IInterface& from, const Drosk::IInterface& to) const;
    void SwitchSpectrometer(Drosk::IInterface* from, Drosk::IInterface* to, bool keepColumns);
    // The spectrum column takes framed data and never previews.
    static void MarkSpectrumSource(const QUuid& euid);
    // A sensor column on the hardware measurement of the source column, with
    // 3 fixed decimals; null when the source is no sensor column.
    static QUuid CreateUnknownSampleSource(const QUuid& sourceEuid, const QString& longName,
                                           const QString& shortName);
    // "SpectrometerChanged", only while the listener id is set.
    void NotifySpectrometerChanged(int changeType, const Drosk::IInterface& interface) const;

    // ---- helpers ----
    // Makes a concentration column and stores its EUID in the member.
    void CreateConcentrationColumn(QUuid& member);
    // The column as a user-entered column; null when the repository has none.
    static ZData::IUserEnteredDataMeasurement* FindUserEnteredColumn(const QUuid& euid);
    // The token of the repository's measurement; empty for none.
    static ZDataToken MeasurementToken(const QUuid& euid);
    // The token of the data set of data group (2, group) of the column.
    static ZDataToken ConcentrationSetToken(const QUuid& column, int group);
    // The column the type plots, as GetMeasurementSourceId picks it; null
    // for types above 9.
    QUuid MeasurementColumn(int measType, bool unknown) const;
    void SendPageEvent(const char* name, const std::string& body) const;
    // The remembered offset, when it was kept for this name; it is then
    // given to the settings and forgotten.
    bool ApplyRememberedWavelengthOffset(const QString& displayName);
    // The parameter (its place in the id list) of the run as an integer, or
    // written.
    bool ReadRunInteger(std::size_t parameter, unsigned run, int& value) const;
    bool WriteRunParameter(std::size_t parameter, unsigned run, const QVariant& value) const;
    // The run's name; a value written under any parameter id, a fixed one
    // such as the run name's too.
    static bool ReadRunName(unsigned run, QString& name);
    static bool WriteRunValue(const QUuid& parameter, unsigned run, const QVariant& value);
    // The recording's stop: the settings, tables and numbers of the run.
    void StopRecording();
    void StartPageRun(bool showsKnowns);
    // The configured spectrometer is of the ultraviolet kind, whose main
    // lamp stays off while not recording.
    bool IsUltravioletSpectrometer() const;
    // The solution run's SpecMeasType reads 1 (absorbance).
    bool IsAbsorbanceSolutionRun(unsigned solutionRun);
    // The run's SpecRunNum, else the negated run.
    int SpectrometryRunNumber(unsigned run) const;
    // The data set of the run's data group in the column the current tab
    // records solution spectra in; null when none.
    ZData::IDataInfo* FindDeletedRunDataSet(const QUuid& dataSet) const;

    // Saving clears it, which a const save may do.
    mutable bool m_modified = false;
    bool m_loading = false;
    bool m_loadedFromFile = false;
    bool m_recording = false;
    bool m_continueRun = false;
    int m_continuationRunNumber = 0;
    bool m_calibrating = false;
    int m_calibrationKind = 0;
    // The recorded run still needs its settings, tables or number settled
    // at its stop.
    bool m_closeRunOnStop = false;
    ZNumberedObjectID m_spectrometryNumber;
    bool m_darkCalibrated = false;
    bool m_referenceCalibrated = false;
    bool m_fullyCalibrated = false;
    bool m_connected = false;
    int m_connectionState = Spectrometry::NotYetConnected;
    int m_previousConnectionState = Spectrometry::Connected;
    std::array<bool, 2> m_smoothingLocked{};
    int m_origSpecDevId = 0;
    int m_lastCalIntegrationTime = 0;
    int m_nextRunColorIndex = 0;
    QString m_concentrationName;
    int m_currentPage = Spectrometry::NoPage;
    int m_currentTab = Spectrometry::NoTab;
    Drosk::IInterface* m_spectrometerInterface = nullptr;
    Drosk::IInterface* m_pendingInterface = nullptr;
    Drosk::IInterface* m_candidateInterface = nullptr;
    QUuid m_spectrometerSensorId;
    Drosk::ISpectrometerSettings* m_spectrometerSettings = nullptr;
    QString m_recentSpecDevName;
    QString m_lastCalibratedName;
    QString m_recordedSpecDevName;
    int m_recordedSpecDevId = 0;
    unsigned m_currentRunNumber = 0;
    // XCSettings1ID to XCSettings3ID.
    std::array<unsigned, 3> m_settingsIds{};
    // MeasurementTypeID ... BandwidthID.
    std::array<QUuid, 14> m_runParameterIds;
    const QUuid& RunParameterId(std::size_t parameter) const;
    // A new id for the run parameter, registered under its name.
    void RegisterRunParameter(std::size_t parameter);
    // The run's SpecRunType is runType and its SpecMeasType measType.
    bool RunIsOfKind(unsigned run, int measType, int runType) const;
    QUuid m_concentrationId;
    QUuid m_unknownConcentrationId;
    QUuid m_concentrationVsTimeId;
    QUuid m_intensitySpectrumId;
    QUuid m_absorbanceSpectrumId;
    QUuid m_transmittanceSpectrumId;
    QUuid m_intensityId;
    QUuid m_absorbanceId;
    QUuid m_transmittanceId;
    QUuid m_unknownIntensityId;
    QUuid m_unknownAbsorbanceId;
    QUuid m_unknownTransmittanceId;
    QUuid m_refSpectraSourceId;
    QMap<int, QUuid> m_refSpectraIds;
    QMap<int, int> m_selectedSolutionRuns;
    Spectrometry::SolutionRunInfoMap m_solutionRunInfos;
    Spectrometry::DeletedSolutionRunMap m_deletedSolutionRuns;
    Spectrometry::GraphAxisScalesMap m_graphAxisScales;
    QUuid m_listenerId;
};
