/*
 * Answers the page's requests on acquisition by passing values between the request, the stored
 * settings of a run and the spectrometer. Answer first deals with the codes that need the
 * controller alone, then fetches the spectrometer's settings and hands the rest to
 * AnswerWithSettings, which picks one function per code. Those functions read their parameters
 * before they change anything, and the ones that change a device value with a run number reply
 * with what the device reports afterwards. Integration times are multiplied by 1000 on the way to
 * the device and divided by 1000 on the way back.
 */
#include "app/spectrometry/requests/SpectrometryAcquisitionRequests.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"
#include "app/spectrometry/requests/SpectrometryRunSettings.h"
#include "hardware/api/ISpectrometerSettings.h"

#include <limits>

namespace {

using Function = SpectrometryModuleFunction;
using namespace SpectrometryRequestParameters;

// With a 32-bit int the limit below is 2147483647 / 1000 = 2147483 ms, whose 2147483000
// microseconds still fit; one millisecond more would overflow the multiplication.
constexpr int kMicrosecondsPerPageMillisecond = 1000;
// The milliseconds whose microseconds the settings can take.
constexpr int kLongestIntegrationTimeMs = std::numeric_limits<int>::max() / kMicrosecondsPerPageMillisecond;
// These two numbers tell SetRunSetting which stored setting to write, so they have to agree with
// the controller's numbering.
constexpr int kSmoothingSetting = 5;
constexpr int kSmoothingLockSetting = 6;
// What the stored-settings reader reports for a setting the run lacks.
constexpr int kAbsentSetting = -1;

JsonObject Failure()
{
    return SpectrometryModuleViewModel::ReplySuccess(false);
}

// The key lets the same reply carry a value under RunValue or a lock state under RunState.
JsonObject RunReply(int run, const char* key, int value)
{
    return {{SpectrometryKeys::RunNumber, run}, {key, value}, {SpectrometryKeys::Success, true}};
}

// The run, page and tab a request names, with the settings the run holds.
struct RequestedRunSettings : Spectrometry::RunSpectrometerSettings {
    int run = 0;
    int page = 0;
    int tab = 0;
};

// The run, page and tab of the request; false when one is missing.
bool ReadRunPageAndTab(const JsonObject& params, RequestedRunSettings& stored)
{
    return ReadRunNumber(params, stored.run) && ReadPageAndTab(params, stored.page, stored.tab);
}

bool ReadStoredSettings(SpectrometerController& controller, RequestedRunSettings& stored)
{
    // The reader fills the inherited settings; run, page and tab keep what the request gave. The
    // run has to be read before this call, because it selects the settings.
    return Spectrometry::ReadRunSpectrometerSettings(controller, static_cast<unsigned>(stored.run), stored);
}

// A setting the run lacks is not sent: the device would take -1 as a value.
void ApplyIntegrationTime(Drosk::ISpectrometerSettings& settings, const RequestedRunSettings& stored)
{
    // A stored 250 ms goes to the device as 250000 microseconds.
    if (stored.integrationTimeMs != kAbsentSetting)
        settings.SetIntegrationTime(stored.integrationTimeMs * kMicrosecondsPerPageMillisecond);
}

void ApplyScansToAverage(Drosk::ISpectrometerSettings& settings, const RequestedRunSettings& stored)
{
    if (stored.scansToAverage != kAbsentSetting)
        settings.SetScansToAverage(stored.scansToAverage);
}

// Fails only when the run, page or tab is missing. Another page, or a run without stored settings,
// leaves the device as it is and still replies success.
JsonObject ApplyRunSettings(SpectrometerController& controller, Drosk::ISpectrometerSettings& settings,
                            const JsonObject& params)
{
    RequestedRunSettings stored;
    if (!ReadRunPageAndTab(params, stored))
        return Failure();
    const bool spectraPage = stored.page == Spectrometry::LightPage || stored.page == Spectrometry::SolutionPage;
    // The page is tested first, so for other pages the stored settings are not even read.
    if (spectraPage && ReadStoredSettings(controller, stored)) {
        ApplyIntegrationTime(settings, stored);
        ApplyScansToAverage(settings, stored);
        // Zero is passed on, because -1 alone marks a missing setting.
        if (stored.sgSmoothing != kAbsentSetting)
            settings.SetSmoothing(stored.sgSmoothing);
        // Starting from -1 means that a lock the controller does not fill in counts as unlocked,
        // since -1 >= 1 is false.
        int lock = kAbsentSetting;
        controller.GetRunSGSmoothLock(static_cast<unsigned>(stored.run), lock);
        controller.SetSmoothingLocked(stored.page, lock >= 1);
    }
    return SpectrometryModuleViewModel::ReplySuccess(true);
}

// Replies with the run's stored values and signals failure by run number 0, not by a success flag.
// A setting the run lacks reaches the page as -1, though it is kept from the device.
JsonObject LoadRunSettings(SpectrometerController& controller, Drosk::ISpectrometerSettings& settings,
                           const JsonObject& params)
{
    RequestedRunSettings stored;
    if (!ReadRunPageAndTab(params, stored) || !ReadStoredSettings(controller, stored))
        return {{SpectrometryKeys::RunNumber, 0}};
    // On other tabs the device keeps its integration time, while the reply still carries the
    // stored one. Smoothing is reported but not sent to the device here, unlike in
    // ApplyRunSettings.
    if (Spectrometry::IsExcitationTab(stored.tab))
        ApplyIntegrationTime(settings, stored);
    ApplyScansToAverage(settings, stored);
    return {{SpectrometryKeys::IntegrationTime, stored.integrationTimeMs},
            {SpectrometryKeys::NumberScansToAvg, stored.scansToAverage},
            {SpectrometryKeys::SmoothingValue, stored.sgSmoothing},
            {SpectrometryKeys::RunNumber, stored.run}};
}

JsonObject ChangeIntegrationTime(Drosk::ISpectrometerSettings& settings, const JsonObject& params)
{
    int milliseconds = 0;
    int run = 0;
    // The range is checked before the multiplication below, so 0, negative values and products
    // beyond int are refused with the device untouched.
    if (!ReadRunNumberAndValue(params, milliseconds, run) || milliseconds < 1 ||
        milliseconds > kLongestIntegrationTimeMs)
        return Failure();
    settings.SetIntegrationTime(milliseconds * kMicrosecondsPerPageMillisecond);
    // The device's own value is sent back, so the page shows what took effect. The division drops
    // fractions: 1500 microseconds are reported as 1 ms.
    return RunReply(run, SpectrometryKeys::RunValue, settings.GetIntegrationTime() / kMicrosecondsPerPageMillisecond);
}

JsonObject ChangeScansToAverage(Drosk::ISpectrometerSettings& settings, const JsonObject& params)
{
    int count = 0;
    int run = 0;
    if (!ReadRunNumberAndValue(params, count, run))
        return Failure();
    settings.SetScansToAverage(count);
    // Read back from the device, so the count in the reply may differ from the one asked for.
    return RunReply(run, SpectrometryKeys::RunValue, settings.GetScansToAverage());
}

JsonObject ChangeSGSmoothing(SpectrometerController& controller, Drosk::ISpectrometerSettings& settings,
                             const JsonObject& params)
{
    int points = 0;
    int run = 0;
    if (!ReadRunNumberAndValue(params, points, run))
        return Failure();
    // The run stores the value asked for, while the reply gives the one the device reports.
    controller.SetRunSetting(kSmoothingSetting, points, static_cast<unsigned>(run));
    settings.SetSmoothing(points);
    return RunReply(run, SpectrometryKeys::RunValue, settings.GetSmoothing());
}

// Needs no device access: the lock belongs to the controller and the run. It applies to the page
// the controller currently shows, whereas ApplyRunSettings locks the page its request names.
JsonObject ChangeSGSmoothLock(SpectrometerController& controller, const JsonObject& params)
{
    int state = 0;
    int run = 0;
    if (!ReadRunState(params, state, run))
        return Failure();
    controller.SetSmoothingLocked(controller.GetCurrentPage(), state > 0);
    controller.SetRunSetting(kSmoothingLockSetting, state, static_cast<unsigned>(run));
    // The stored state is read back, so the reply shows what the run now holds, or -1 if the
    // controller fills nothing in.
    int lock = kAbsentSetting;
    controller.GetRunSGSmoothLock(static_cast<unsigned>(run), lock);
    return RunReply(run, SpectrometryKeys::RunState, lock);
}

// Bandwidth is a fractional value without a run number, so its reply has none either. A value the
// device refuses gives the failure reply.
JsonObject ChangeBandwidth(Drosk::ISpectrometerSettings& settings, const JsonObject& params)
{
    double bandwidth = 0;
    if (!ReadRunValue(params, bandwidth) || !settings.SetBandwidth(bandwidth))
        return Failure();
    return {{SpectrometryKeys::RunValue, settings.GetBandwidth()}, {SpectrometryKeys::Success, true}};
}

JsonObject ChangeWavelengthOffset(Drosk::ISpectrometerSettings& settings, const JsonObject& params)
{
    const std::optional<double> offset = HandlerParams::Number(params, SpectrometryKeys::WavelengthCalibrationOffset);
    // Tests for presence and not for the value, so an offset of 0 is accepted.
    if (!offset)
        return Failure();
    return SpectrometryModuleViewModel::ReplySuccess(settings.SetWavelengthOffset(*offset));
}

// The codes that need the spectrometer, once it is there.
JsonObject AnswerWithSettings(Function function, SpectrometerController& controller,
                              Drosk::ISpectrometerSettings& settings, const JsonObject& params)
{
    switch (function) {
    case Function::GetWavelengthOffset:
        return SpectrometryModuleViewModel::ReplyValue(settings.GetWavelengthOffset());
    case Function::ChangeWavelengthOffset:
        return ChangeWavelengthOffset(settings, params);
    case Function::SearchIntegrationTime:
        // The outcome travels as the integer 1 or 0, matching the 0 that FailureForm gives for
        // this code.
        return SpectrometryModuleViewModel::ReplyIntegerValue(controller.AutoSetIntegrationTime(nullptr, false) ? 1
                                                                                                               : 0);
    case Function::ApplyRunSettings:
        return ApplyRunSettings(controller, settings, params);
    case Function::LoadRunSettings:
        return LoadRunSettings(controller, settings, params);
    case Function::ChangeIntegrationTime:
        return ChangeIntegrationTime(settings, params);
    case Function::ChangeScansToAverage:
        return ChangeScansToAverage(settings, params);
    case Function::ChangeSGSmoothing:
        return ChangeSGSmoothing(controller, settings, params);
    case Function::ChangeSGSmoothLock:
        return ChangeSGSmoothLock(controller, params);
    case Function::ChangeBandwidth:
        return ChangeBandwidth(settings, params);
    default:
        return Failure();
    }
}

// The failure has to have the shape the page expects from each code: a plain 0 where a value is
// awaited, run number 0 for stored settings, and a success flag of false otherwise. A code added
// with another reply shape needs its own case here.
JsonObject FailureForm(Function function)
{
    switch (function) {
    case Function::GetWavelengthOffset:
    case Function::SearchIntegrationTime:
        return SpectrometryModuleViewModel::ReplyIntegerValue(0);
    case Function::LoadRunSettings:
        return {{SpectrometryKeys::RunNumber, 0}};
    default:
        return Failure();
    }
}

}  // namespace

JsonObject SpectrometryAcquisitionRequests::Answer(Function function, SpectrometerController* controller,
                                                   const JsonObject& params)
{
    if (controller == nullptr)
        return FailureForm(function);
    // Handled before the spectrometer's settings are fetched, so a missing settings object does
    // not turn these codes into failures here. They reply success once the controller has been
    // called, whatever came of it.
    switch (function) {
    case Function::CalibrateDark:
    case Function::CalibrateReference:
        // The comparison passes true for the reference calibration and false for the dark one.
        controller->Calibrate(function == Function::CalibrateReference);
        return SpectrometryModuleViewModel::ReplySuccess(true);
    case Function::KeepWavelengthOffset:
        controller->RememberWavelengthOffset();
        return SpectrometryModuleViewModel::ReplySuccess(true);
    default:
        break;
    }
    Drosk::ISpectrometerSettings* settings = controller->GetSpectrometerSettings();
    if (settings == nullptr)
        return FailureForm(function);
    return AnswerWithSettings(function, *controller, *settings, params);
}
