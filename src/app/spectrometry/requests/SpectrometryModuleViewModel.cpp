/*
 * Routes the page's JSON requests to the code that answers them and manages the lifetime of the
 * controller they work on. HandleRequest turns the "Function" value into an enum code, and
 * DispatchFunction passes it to a member request or to one of the two helper classes, which get
 * the controller as a raw pointer. The controller is the shared state: it is null until
 * InitializeModule finds the data folder or LoadFromXml runs, so requests have to cope with its
 * absence. The controller's loading flag spans several calls: InitializeModule may turn it on, and
 * GetListenerIDs, a workbook load or an experiment import turns it off.
 */
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryAcquisitionRequests.h"
#include "app/spectrometry/requests/SpectrometryRecordingRequest.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/files/ApplicationFolders.h"
#include "core/support/ZExperimentUIDManager.h"
#include "hardware/manager/ZHWResourceInfo.h"

#include <QtCore/QDir>


namespace {

using Function = SpectrometryModuleFunction;
using namespace SpectrometryRequestParameters;

constexpr int kWavelengthUnit = 1288;
// Shared by the floating-point and the integer reply, so a reader finds the number under one key
// in both.
constexpr char kValueKey[] = "value";

using Handler = JsonObject (SpectrometryModuleViewModel::*)(const JsonObject&);

// The code of a "Function" value; nothing for a value that is missing, not a
// number, not finite or outside 0-54 once truncated.
std::optional<Function> FunctionOf(const JsonObject& params)
{
    const std::optional<int> code = HandlerParams::Integer(params, JsonKeys::Function);
    // The sign is tested before the cast, because -1 as unsigned would be a huge number. With a
    // count of 55, code 54 passes and 55 does not. The count is a separate constant: a new
    // enumerator needs it raised too, or its code is turned away here.
    if (!code || *code < 0 || static_cast<unsigned>(*code) >= kSpectrometryFunctionCount)
        return std::nullopt;
    return static_cast<Function>(static_cast<unsigned>(*code));
}

}  // namespace

SpectrometryModuleViewModel::SpectrometryModuleViewModel(const QUuid& id) : ViewModelBase(id, kType) {}

// Defined here and not in the class, because destroying the unique_ptr needs the complete
// SpectrometerController type, which the header merely forward-declares.
SpectrometryModuleViewModel::~SpectrometryModuleViewModel() = default;

void SpectrometryModuleViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    if (const std::optional<Function> function = FunctionOf(params))
        reply.result = DispatchFunction(*function, params);
}

// The order of the cases has no meaning; a code's number comes from its place in the enum, so
// inserting an enumerator in the middle would shift the numbers of those after it. The switch has
// no default label, which lets a compiler warn about an enumerator without a case.
JsonObject SpectrometryModuleViewModel::DispatchFunction(Function function, const JsonObject& params)
{
    switch (function) {
    case Function::GetModuleStatus:
        return GetModuleStatus(params);
    case Function::InitializeModule:
        return InitializeModule(params);
    case Function::ResetModule:
        return ResetModule(params);
    case Function::SetRunNameFormats:
        return SetRunNameFormats(params);
    case Function::GetListenerIDs:
        return GetListenerIDs(params);
    case Function::GetEventListenerID:
        return GetEventListenerID(params);
    case Function::GetSpectrometerInfo:
        return GetSpectrometerInfo(params);
    case Function::GetModuleSourceIDs:
        return GetModuleSourceIDs(params);
    case Function::GetMeasurementDescription:
        return GetMeasurementDescription(params);
    case Function::CheckCalibration:
        return CheckCalibration(params);
    case Function::GetReferenceSpectrum:
        return GetReferenceSpectrum(params);
    case Function::GetRunIntegrationTime:
        return GetRunIntegrationTime(params);
    case Function::GetRunScansToAverage:
        return GetRunScansToAverage(params);
    case Function::GetRunSmoothing:
        return GetRunSmoothing(params);
    case Function::GetRunBandwidthInfo:
        return GetRunBandwidthInfo(params);
    case Function::GetRunWavelengthInfo:
        return GetRunWavelengthInfo(params);
    case Function::GetSolutionRunAnalysisInfo:
        return GetSolutionRunAnalysisInfo(params);
    case Function::SetPageAndTab:
        return SetPageAndTab(params);
    case Function::GetSolutionRuns:
        return GetSolutionRuns(params);
    case Function::GetRunSettings:
        return GetRunSettings(params);
    case Function::GetSolutionRunDetails:
        return GetSolutionRunDetails(params);
    case Function::GetRunSolutionInfo:
        return GetRunSolutionInfo(params);
    case Function::ForgetDeletedRun:
        return ForgetDeletedRun(params);
    case Function::ForgetSolutionRun:
        return ForgetSolutionRun(params);
    case Function::SelectSolutionRun:
        return SelectSolutionRun(params);
    case Function::ChangeAnalysisWavelength:
        return ChangeAnalysisWavelength(params);
    case Function::GetTabAnalysisRun:
        return GetTabAnalysisRun(params);
    case Function::GetPageRunState:
        return GetPageRunState(params);
    case Function::GetAllRunInfo:
        return GetAllRunInfo(params);
    case Function::GetGraphAxisBounds:
        return GetGraphAxisBounds(params);
    case Function::GetConcentrationRunMap:
        return GetConcentrationRunMap(params);
    case Function::GetConcentrationMeasurementID:
        return GetConcentrationMeasurementID(params);
    case Function::GetSolutionRunLine:
        return GetSolutionRunLine(params);
    case Function::GetConcentrationSources:
        return GetConcentrationSources(params);
    case Function::SetConcentrationTarget:
        return SetConcentrationTarget(params);
    case Function::ChangeConcentrationUnit:
        return ChangeConcentrationUnit(params);
    case Function::StoreGraphAxisScales:
        return StoreGraphAxisScales(params);
    case Function::SetLinearFit:
        return SetLinearFit(params);
    case Function::SetLinearFitText:
        return SetLinearFitText(params);
    // The pointer is null as long as the module has not started; dispatch does not filter that
    // out.
    case Function::SetRecording:
        return SpectrometryRecordingRequest::SetRecording(m_controller.get(), params);
    // These thirteen codes share one entry point, so the code itself is passed along to tell them
    // apart.
    case Function::GetWavelengthOffset:
    case Function::ChangeWavelengthOffset:
    case Function::CalibrateDark:
    case Function::CalibrateReference:
    case Function::SearchIntegrationTime:
    case Function::ApplyRunSettings:
    case Function::LoadRunSettings:
    case Function::ChangeIntegrationTime:
    case Function::ChangeScansToAverage:
    case Function::ChangeSGSmoothing:
    case Function::ChangeSGSmoothLock:
    case Function::ChangeBandwidth:
    case Function::KeepWavelengthOffset:
        return SpectrometryAcquisitionRequests::Answer(function, m_controller.get(), params);
    case Function::OpenStandaloneExperiment:
        return OpenStandaloneExperiment(params);
    case Function::ExportSpectrometryData:
        return ExportSpectrometryData(params);
    }
    // FunctionOf admits only the codes above.
    return ReplySuccess(false);
}

// ---- replies ----

JsonObject SpectrometryModuleViewModel::ReplySuccess(bool success)
{
    return {{SpectrometryKeys::Success, success}};
}

JsonObject SpectrometryModuleViewModel::ReplyValue(double value)
{
    return {{kValueKey, value}};
}

// Uses the same key as ReplyValue but passes the number on as an int, without a detour through
// double.
JsonObject SpectrometryModuleViewModel::ReplyIntegerValue(int value)
{
    return {{kValueKey, value}};
}

JsonObject SpectrometryModuleViewModel::ReplyModuleStatus(bool started, bool dataReady) const
{
    JsonObject status{{SpectrometryKeys::Started, started}};
    // The controller is tested as well as the argument, since the ids below are read through it.
    if (!started || !m_controller)
        return status;
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    status[SpectrometryKeys::DataReady] = dataReady;
    status[SpectrometryKeys::ListenerID] = HandlerParams::EuidText(m_controller->GetListenerId());
    status[SpectrometryKeys::ConcVsTimeMeasEUID] = HandlerParams::EuidText(m_controller->GetConcentrationVsTimeId());
    status[SpectrometryKeys::AbsorbanceSymbol] = resources.TranslateSymbol(QStringLiteral("A")).toStdString();
    status[SpectrometryKeys::TransmittanceSymbol] =
        resources.TranslateSymbol(QStringLiteral("Transmittance")).toStdString();
    status[SpectrometryKeys::IntensitySymbol] =
        resources.TranslateSymbol(QStringLiteral("IntensityLight")).toStdString();
    status[SpectrometryKeys::WavelengthUnit] = resources.GetUnitName(kWavelengthUnit).toStdString();
    return status;
}

// ---- the module's own requests ----

bool SpectrometryModuleViewModel::IsDataFolderPresent()
{
    // Asks the file system at each call and caches nothing, so a folder that appears later is
    // noticed by the next request.
    return GetExperimentStagingSubfolder(StagingSubfolderKind::Data).exists();
}

// All or nothing: the three texts are read into locals first, so if one is missing the stored
// templates keep their values.
bool SpectrometryModuleViewModel::ApplyRunNameFormats(const JsonObject& params)
{
    QString source;
    QString solution;
    QString standard;
    if (!ReadString(params, SpectrometryKeys::SrcRunFmtString, source) ||
        !ReadString(params, SpectrometryKeys::SlnRunFmtString, solution) ||
        !ReadString(params, SpectrometryKeys::StdRunFmtString, standard))
        return false;
    // A static call, so the templates belong to no single controller and can be set before one
    // exists, as SetRunNameFormats allows.
    SpectrometerController::SetRunNameTemplates(source, solution, standard);
    return true;
}

// Starts nothing: without a controller the reply is "started": false, and the folder state is not
// part of it.
JsonObject SpectrometryModuleViewModel::GetModuleStatus(const JsonObject&)
{
    return ReplyModuleStatus(m_controller != nullptr, IsDataFolderPresent());
}

// Can be sent repeatedly. The first call that finds the data folder builds the controller; later
// calls keep it and update just the run-name templates and the concentration name.
JsonObject SpectrometryModuleViewModel::InitializeModule(const JsonObject& params)
{
    const bool dataReady = IsDataFolderPresent();
    QString concentrationName;
    // Remembers whether a name was sent, so that a repeated request without one does not overwrite
    // the controller's name with empty text.
    const bool hasConcentrationName = ReadString(params, SpectrometryKeys::ConcMeasName, concentrationName);
    bool opening = false;
    // The result is ignored on purpose of the default: a missing flag leaves opening at false. For
    // a controller that already exists the value has no effect.
    ReadFlag(params, SpectrometryKeys::Opening, opening);
    if (m_controller) {
        ApplyRunNameFormats(params);
        if (hasConcentrationName)
            m_controller->SetConcentrationName(concentrationName);
        return ReplyModuleStatus(true, dataReady);
    }
    // No controller is made without the data folder, so a later request can try again from the
    // start.
    if (!dataReady)
        return ReplyModuleStatus(false, false);
    const QUuid listenerId = ZExperimentUIDManager::Instance().CreateUID();
    m_controller = std::make_unique<SpectrometerController>(nullptr, concentrationName);
    m_controller->SetListenerId(listenerId);
    // Set before the module is initialized and the spectrometer selected, so both run with the
    // flag in its final state. If opening is true, the flag stays on after this method returns,
    // until a call such as GetListenerIDs clears it.
    m_controller->SetLoading(opening);
    m_controller->InitializeNewModule();
    m_controller->SelectSpectrometer(false);
    // The result is not used: missing templates do not keep the module from starting.
    ApplyRunNameFormats(params);
    return ReplyModuleStatus(true, dataReady);
}

// With no controller there is nothing to reset, so the request becomes a normal start, including
// its check for the data folder.
JsonObject SpectrometryModuleViewModel::ResetModule(const JsonObject& params)
{
    if (!m_controller)
        return InitializeModule(params);
    // Reinitializing is the default; the request must send the flag as false to get the analysis
    // state reset alone.
    bool initialize = true;
    ReadFlag(params, SpectrometryKeys::Init, initialize);
    m_controller->ResetAnalysisState();
    if (initialize)
        m_controller->ReinitializeModule();
    // The reset forgets the spectrometer and nothing else would choose one
    // again: the module would stay without it until a device comes anew.
    m_controller->SelectSpectrometer(false);
    return ReplyModuleStatus(true, true);
}

JsonObject SpectrometryModuleViewModel::SetRunNameFormats(const JsonObject& params)
{
    return ReplySuccess(ApplyRunNameFormats(params));
}

// Besides answering the two ids, this request ends the loading phase, so sending it early changes
// the controller's state. Without a controller the reply is an empty object.
JsonObject SpectrometryModuleViewModel::GetListenerIDs(const JsonObject&)
{
    if (!m_controller)
        return {};
    // InitializeModule sets an id itself, but LoadFromXml does not call SetListenerId, so a null
    // id is replaced here before it is sent.
    if (m_controller->GetListenerId().isNull())
        m_controller->SetListenerId(ZExperimentUIDManager::Instance().CreateUID());
    JsonObject reply{{SpectrometryKeys::ListenerID, HandlerParams::EuidText(m_controller->GetListenerId())},
                     {SpectrometryKeys::ConcVsTimeMeasEUID, HandlerParams::EuidText(m_controller->GetConcentrationVsTimeId())}};
    m_controller->SetLoading(false);
    return reply;
}

// ---- workbook ----

void SpectrometryModuleViewModel::SaveToXml(QDomElement& element)
{
    if (m_controller)
        m_controller->SaveToXml(element);
}

// An existing controller is kept and loads the element into itself. A new one starts with an empty
// concentration name and does not go through InitializeNewModule; its content comes from the
// element.
void SpectrometryModuleViewModel::LoadFromXml(const QDomElement& element)
{
    if (!m_controller) {
        m_controller = std::make_unique<SpectrometerController>(nullptr, QString());
        // The flag has to be on before the spectrometer is selected, so that the selection already
        // counts as part of loading.
        m_controller->SetLoading(true);
        m_controller->SelectSpectrometer(true);
    }
    // Repeated for the case of an existing controller, which skips the block above and may have
    // the flag off.
    m_controller->SetLoading(true);
    m_controller->LoadFromXml(element);
    // Turned off after the load in both cases, also when the flag was already on before this call.
    m_controller->SetLoading(false);
}
