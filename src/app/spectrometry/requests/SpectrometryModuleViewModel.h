#pragma once

#include "app/spectrometry/requests/SpectrometryViewModelFactory.h"
#include "app/viewmodels/ViewModelBase.h"

#include <memory>

class SpectrometerController;

// The request codes of the spectrometry module ("Function").
enum class SpectrometryModuleFunction : unsigned {
    GetModuleStatus,
    InitializeModule,
    ResetModule,
    SetRunNameFormats,
    GetEventListenerID,
    GetSpectrometerInfo,
    GetModuleSourceIDs,
    GetMeasurementDescription,
    CheckCalibration,
    SetPageAndTab,
    SetRecording,
    GetPageRunState,
    GetAllRunInfo,
    GetConcentrationSources,
    SetConcentrationTarget,
    ChangeConcentrationUnit,
    GetTabAnalysisRun,
    GetSolutionRuns,
    GetRunSettings,
    GetSolutionRunDetails,
    GetRunSolutionInfo,
    ForgetDeletedRun,
    ForgetSolutionRun,
    GetWavelengthOffset,
    ChangeWavelengthOffset,
    CalibrateDark,
    CalibrateReference,
    SearchIntegrationTime,
    ApplyRunSettings,
    SelectSolutionRun,
    LoadRunSettings,
    GetGraphAxisBounds,
    StoreGraphAxisScales,
    GetConcentrationRunMap,
    GetConcentrationMeasurementID,
    GetReferenceSpectrum,
    GetRunIntegrationTime,
    ChangeIntegrationTime,
    GetRunScansToAverage,
    ChangeScansToAverage,
    GetRunSmoothing,
    ChangeSGSmoothing,
    ChangeSGSmoothLock,
    GetSolutionRunAnalysisInfo,
    GetRunWavelengthInfo,
    ChangeAnalysisWavelength,
    GetRunBandwidthInfo,
    ChangeBandwidth,
    GetSolutionRunLine,
    SetLinearFit,
    SetLinearFitText,
    KeepWavelengthOffset,
    OpenStandaloneExperiment,
    GetListenerIDs,
    ExportSpectrometryData,
};
inline constexpr unsigned kSpectrometryFunctionCount = 55;

// The back end of the page's spectrometry module (view-model type 23532). It
// owns at most one SpectrometerController, made when the module starts with
// an open experiment or when a workbook's module is loaded, and kept until
// the view model goes. Every request code 0-54 gets exactly one reply object;
// failures show as "success": false or default values, never as an error.
// Everything runs on the data-engine thread.
class SpectrometryModuleViewModel : public ViewModelBase {
public:
    static constexpr int kType = kSpectrometryModuleViewModelType;

    explicit SpectrometryModuleViewModel(const QUuid& id);
    ~SpectrometryModuleViewModel() override;

    // A missing or non-numeric "Function", or a code outside 0-54, leaves
    // the registry's result (true) as it is.
    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // The controller's "Controller" element, when there is a controller.
    void SaveToXml(QDomElement& element) override;
    // Makes the controller when there is none (choosing the spectrometer and
    // clearing its stored spectra) and lets it load itself.
    void LoadFromXml(const QDomElement& element) override;

    // The reply object of one code.
    JsonObject DispatchFunction(SpectrometryModuleFunction function, const JsonObject& params);

    SpectrometerController* GetController() const { return m_controller.get(); }

    // ---- reply forms ----
    static JsonObject ReplySuccess(bool success);
    static JsonObject ReplyValue(double value);
    static JsonObject ReplyIntegerValue(int value);
    // {"started": false}, or with a controller "started" true and the
    // module's status keys.
    JsonObject ReplyModuleStatus(bool started, bool dataReady) const;

private:
    // ---- the module's own requests ----
    JsonObject GetModuleStatus(const JsonObject& params);
    JsonObject InitializeModule(const JsonObject& params);
    JsonObject ResetModule(const JsonObject& params);
    JsonObject SetRunNameFormats(const JsonObject& params);
    JsonObject GetListenerIDs(const JsonObject& params);
    // ---- what the module is and what it is connected to ----
    JsonObject GetEventListenerID(const JsonObject& params);
    JsonObject GetSpectrometerInfo(const JsonObject& params);
    JsonObject GetModuleSourceIDs(const JsonObject& params);
    JsonObject GetMeasurementDescription(const JsonObject& params);
    JsonObject CheckCalibration(const JsonObject& params);
    JsonObject GetReferenceSpectrum(const JsonObject& params);

    // ---- the settings runs were recorded with ----
    JsonObject GetRunIntegrationTime(const JsonObject& params);
    JsonObject GetRunScansToAverage(const JsonObject& params);
    JsonObject GetRunSmoothing(const JsonObject& params);
    JsonObject GetRunBandwidthInfo(const JsonObject& params);
    JsonObject GetRunWavelengthInfo(const JsonObject& params);
    JsonObject GetSolutionRunAnalysisInfo(const JsonObject& params);

    // ---- runs, solution runs and the page ----
    JsonObject SetPageAndTab(const JsonObject& params);
    JsonObject GetSolutionRuns(const JsonObject& params);
    JsonObject GetRunSettings(const JsonObject& params);
    JsonObject GetSolutionRunDetails(const JsonObject& params);
    JsonObject GetRunSolutionInfo(const JsonObject& params);
    JsonObject ForgetDeletedRun(const JsonObject& params);
    JsonObject ForgetSolutionRun(const JsonObject& params);
    JsonObject SelectSolutionRun(const JsonObject& params);
    JsonObject ChangeAnalysisWavelength(const JsonObject& params);
    // The stored settings of the run into the reply, with the name of its
    // intensity spectrum when asked; "runNumber" is the run, or 0 when its
    // settings were not found. False without them.
    bool AddRunSettings(int run, bool withName, JsonObject& reply) const;

    // ---- the solution run a tab analyses ----
    JsonObject GetTabAnalysisRun(const JsonObject& params);
    JsonObject GetPageRunState(const JsonObject& params);
    JsonObject GetAllRunInfo(const JsonObject& params);
    JsonObject GetGraphAxisBounds(const JsonObject& params);
    JsonObject GetConcentrationRunMap(const JsonObject& params);
    JsonObject GetConcentrationMeasurementID(const JsonObject& params);
    JsonObject GetSolutionRunLine(const JsonObject& params);

    // ---- concentrations and the line ----
    JsonObject GetConcentrationSources(const JsonObject& params);
    JsonObject SetConcentrationTarget(const JsonObject& params);
    JsonObject ChangeConcentrationUnit(const JsonObject& params);
    JsonObject StoreGraphAxisScales(const JsonObject& params);
    JsonObject SetLinearFit(const JsonObject& params);
    JsonObject SetLinearFitText(const JsonObject& params);
    // Stores the line and answers it, as codes 49 and 50 do.
    JsonObject ReplyLinearFit(const JsonObject& params, int solutionRun, double slope, double intercept);
    // The line of a solution run with its display texts, as codes 48-50
    // answer it.
    static JsonObject ReplyLine(int solutionRun, double slope, double intercept, int source);

    // ---- the file requests (SpectrometryFileRequests.cpp) ----
    JsonObject OpenStandaloneExperiment(const JsonObject& params);
    JsonObject ExportSpectrometryData(const JsonObject& params);

    // Sets the three run-name templates when all three are strings.
    static bool ApplyRunNameFormats(const JsonObject& params);
    static bool IsDataFolderPresent();

    std::unique_ptr<SpectrometerController> m_controller;
};
