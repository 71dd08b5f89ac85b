// The requests that read back the acquisition settings a run was recorded
// with; they change nothing.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "app/spectrometry/requests/SpectrometryReplyTexts.h"
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"
#include "app/spectrometry/requests/SpectrometryRunSettings.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "hardware/api/ISpectrometerSettings.h"

#include <QtCore/QVariant>

namespace {

using namespace SpectrometryRequestParameters;
using SpectrometryReplyTexts::WavelengthText;

// What a run's stored spectrometer settings read as.
// The run's stored settings, and whether it holds them.
struct StoredRunSettings : Spectrometry::RunSpectrometerSettings {
    // Kept beside the values because -1 in a single field only says that this one setting is
    // missing.
    bool found = false;
};

StoredRunSettings ReadStoredRunSettings(IDataParameterHelper& helper, int run)
{
    StoredRunSettings settings;
    // The object is passed as its RunSpectrometerSettings base, so the helper fills the inherited
    // fields directly and only the answer has to be stored here.
    settings.found = Spectrometry::ReadRunSpectrometerSettings(helper, static_cast<unsigned>(run), settings);
    return settings;
}

// The run's "!Name!" parameter as the page shows it; false when the parameter
// manager has none.
bool ReadRunNameText(int run, QString& name)
{
    QVariant text;
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    // GetRunParameterDisplayText reports success as 0, so a non-zero result means no text, and
    // name stays as the caller set it.
    if (parameters == nullptr ||
        parameters->GetRunParameterDisplayText(text, static_cast<unsigned>(run), RunNameParameterID) != 0)
        return false;
    name = text.toString();
    return true;
}

// Codes 36 and 38: one setting of a run with stored settings.
JsonObject ReplyStoredRunSetting(IDataParameterHelper* helper, const JsonObject& params,
                                 int Spectrometry::RunSpectrometerSettings::*setting)
{
    int run = 0;
    // The helper may be null because the callers pass m_controller.get() unchecked; this test
    // covers them both. Run 0 is refused since it names no recorded run.
    if (helper == nullptr || !ReadRunNumber(params, run) || run == 0)
        return SpectrometryModuleViewModel::ReplySuccess(false);
    const StoredRunSettings settings = ReadStoredRunSettings(*helper, run);
    if (!settings.found)
        return SpectrometryModuleViewModel::ReplySuccess(false);
    // The member pointer selects the field: integrationTimeMs for GetRunIntegrationTime,
    // scansToAverage for GetRunScansToAverage. A new int setting needs only another one-line
    // caller.
    return {{SpectrometryKeys::RunNumber, run},
            {SpectrometryKeys::RunValue, settings.*setting},
            {SpectrometryKeys::Success, true}};
}

}  // namespace

JsonObject SpectrometryModuleViewModel::GetRunIntegrationTime(const JsonObject& params)
{
    return ReplyStoredRunSetting(m_controller.get(), params, &Spectrometry::RunSpectrometerSettings::integrationTimeMs);
}

JsonObject SpectrometryModuleViewModel::GetRunScansToAverage(const JsonObject& params)
{
    return ReplyStoredRunSetting(m_controller.get(), params, &Spectrometry::RunSpectrometerSettings::scansToAverage);
}

JsonObject SpectrometryModuleViewModel::GetRunSmoothing(const JsonObject& params)
{
    int run = 0;
    if (!m_controller || !ReadRunNumber(params, run) || run == 0)
        return ReplySuccess(false);
    // Unlike ReplyStoredRunSetting, this does not test found: a run without stored settings still
    // gets a successful reply, with the smoothing value the struct then holds, -1 by default.
    const StoredRunSettings settings = ReadStoredRunSettings(*m_controller, run);
    int lock = -1;
    // The lock always reads, missing or not, so the request succeeds.
    m_controller->GetRunSGSmoothLock(static_cast<unsigned>(run), lock);
    return {{SpectrometryKeys::RunNumber, run},
            {SpectrometryKeys::RunValue, settings.sgSmoothing},
            {SpectrometryKeys::RunState, lock},
            {SpectrometryKeys::Success, true}};
}

JsonObject SpectrometryModuleViewModel::GetRunBandwidthInfo(const JsonObject& params)
{
    int run = 0;
    if (!m_controller || !ReadRunNumber(params, run))
        return ReplySuccess(false);
    double bandwidth = -1;
    bool success = false;
    // Run 0 asks for the spectrometer's current bandwidth, other numbers for the one stored with
    // the run. If run 0 comes while there is no settings object, neither branch is taken and the
    // reply carries -1 with success false.
    if (run != 0) {
        success = m_controller->GetRunBandwidth(static_cast<unsigned>(run), bandwidth);
    } else if (const Drosk::ISpectrometerSettings* settings = m_controller->GetSpectrometerSettings()) {
        bandwidth = settings->GetBandwidth();
        success = true;
    }
    return {{SpectrometryKeys::RunNumber, run},
            {SpectrometryKeys::RunValue, bandwidth},
            {SpectrometryKeys::Success, success}};
}

JsonObject SpectrometryModuleViewModel::GetRunWavelengthInfo(const JsonObject& params)
{
    int run = 0;
    if (!m_controller || !ReadRunNumber(params, run) || run == 0)
        return ReplySuccess(false);
    double wavelength = -1;
    // A failed lookup does not end the request: the reply still names the run and carries the
    // wavelength, its text and, if there is one, the run's name. Callers must check the success
    // flag before using the value.
    const bool success = m_controller->GetRunWavelength(static_cast<unsigned>(run), wavelength);
    JsonObject reply{{SpectrometryKeys::RunNumber, run},
                     {SpectrometryKeys::WavelengthValue, wavelength},
                     {SpectrometryKeys::WavelengthString, WavelengthText(wavelength)},
                     {SpectrometryKeys::Success, success}};
    // The name key is added only when the parameter manager has a name, so its absence differs
    // from an empty name.
    if (QString name; ReadRunNameText(run, name))
        reply[SpectrometryKeys::RunName] = HandlerParams::Utf8(name);
    return reply;
}

JsonObject SpectrometryModuleViewModel::GetSolutionRunAnalysisInfo(const JsonObject& params)
{
    int solutionRun = 0;
    if (!m_controller || !ReadSolutionRunNumber(params, solutionRun) || solutionRun == 0)
        return ReplySuccess(false);
    double wavelength = -1;
    // Here a missing wavelength fails the whole request, in contrast to GetRunWavelengthInfo, so a
    // successful reply always comes from a wavelength that was read.
    if (!m_controller->GetRunWavelength(static_cast<unsigned>(solutionRun), wavelength))
        return ReplySuccess(false);
    bool hasConcentrationRuns = false;
    bool hasStandardRuns = false;
    // One call answers the question. The two flags it also fills are required as arguments and are
    // not part of this reply.
    const bool used =
        m_controller->GetSolutionRunUsage(static_cast<unsigned>(solutionRun), hasConcentrationRuns, hasStandardRuns);
    return {{SpectrometryKeys::RunNumber, solutionRun},
            {SpectrometryKeys::HasAnalysisRuns, used},
            {SpectrometryKeys::WavelengthValue, wavelength},
            {SpectrometryKeys::WavelengthString, WavelengthText(wavelength)},
            {SpectrometryKeys::Success, true}};
}

// Shared by GetRunSettings, which wants the name, and GetSolutionRunDetails, which does not. Its
// answer also vouches for the controller: true is possible only when m_controller is set.
bool SpectrometryModuleViewModel::AddRunSettings(int run, bool withName, JsonObject& reply) const
{
    // The condition keeps a null controller from being dereferenced; in that case, and for run 0,
    // a default object with found false takes the stored settings' place.
    const StoredRunSettings settings =
        m_controller && run != 0 ? ReadStoredRunSettings(*m_controller, run) : StoredRunSettings();
    // With a controller, run number 0 tells the page that the run has no settings; without one,
    // the asked number is echoed. None of the setting keys are added either way.
    if (!settings.found) {
        reply[SpectrometryKeys::RunNumber] = m_controller ? 0 : run;
        return false;
    }
    int lock = -1;
    m_controller->GetRunSGSmoothLock(static_cast<unsigned>(run), lock);
    reply[SpectrometryKeys::IntegrationTime] = settings.integrationTimeMs;
    reply[SpectrometryKeys::NumberScansToAvg] = settings.scansToAverage;
    reply[SpectrometryKeys::SmoothingValue] = settings.sgSmoothing;
    reply[SpectrometryKeys::SmoothingLocked] = lock;
    if (withName) {
        QUuid intensitySpectrum;
        // The name is looked for first on the run's data set in the intensity spectrum column. The
        // search is skipped when that column has no source id, which leads to the same fallback as
        // a run without a data set.
        ZData::IDataInfo* dataSet =
            m_controller->GetMeasurementSourceId(Spectrometry::IntensitySpectrum, false, intensitySpectrum)
                ? SpectrometerController::FindRunDataSet(intensitySpectrum, ZDataMeasurement::RunGroupType, run)
                : nullptr;
        // A solution run records no spectrum: its name is the run's own.
        QString name;
        // If the fallback finds nothing either, name stays empty and the key is still written.
        if (dataSet != nullptr)
            name = dataSet->GetName();
        else
            ReadRunNameText(run, name);
        reply[SpectrometryKeys::RunName] = HandlerParams::Utf8(name);
    }
    // Replaces the 0 that both callers put in beforehand, which turns their failure reply into a
    // successful one.
    reply[SpectrometryKeys::RunNumber] = run;
    return true;
}
