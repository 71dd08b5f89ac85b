/*
 * Answers the page's requests about recording, runs, sampling rates, sensors and playback.
 * HandleRequest reads the function number and HandleFunction switches on it, working on the
 * control and its active settings directly or through the methods further down. They share one
 * result object, whose ReturnValue starts as true and is set to false when a request is refused.
 * HandleFunction has to find the control before it dispatches, because several of those methods
 * dereference it without a test. The input is read and checked before settings or devices are
 * changed.
 */
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/engine/DataEngineController.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/UnitIds.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QVariant>

#include <cmath>
#include <optional>

namespace {

constexpr char kMethod[] = "ExperimentControlViewModel::HandleRequest";
constexpr int kLastFunction = 39;
// Refused together with the numbers below 0 and above kLastFunction, although it lies between
// them.
constexpr int kUndefinedFunction = 1;
constexpr int kDeleteKindOne = 1;
constexpr int kDeleteKindAll = 2;

// This reader and the two below are for keys a request must have, and pass kMethod along to name
// the source of an error. Keys that may be missing are read through HandlerParams, which gives an
// optional instead.
double Number(const JsonObject& params, std::string_view key)
{
    return RequiredParams::Number(params, kMethod, key);
}

bool Flag(const JsonObject& params, std::string_view key)
{
    return RequiredParams::Flag(params, kMethod, key);
}

QUuid Euid(const JsonObject& params, std::string_view key)
{
    return HandlerParams::ParseEuid(RequiredParams::Text(params, kMethod, key));
}

// A page number as an int; nothing when it is not finite or does not fit.
std::optional<int> Integer(const JsonObject& params, std::string_view key)
{
    return HandlerParams::TruncateToInt(Number(params, key));
}

// "SampleRate" in "UnitType"; nothing when the unit is no int.
std::optional<SamplingRate> PageRate(const JsonObject& params)
{
    const double value = Number(params, "SampleRate");
    const std::optional<int> unit = Integer(params, "UnitType");
    if (!unit.has_value())
        return std::nullopt;
    return SamplingRate(value, *unit);
}

ZNumberedObjectID RunId(int number)
{
    return ZNumberedObjectID(QStringLiteral("Run"), number);
}

// The rate is taken by value because the conversion changes it in place. A rate that is absent or
// cannot be turned into seconds gives NaN, so the result is not a usable number in every case.
double SecondsOf(SamplingRate rate)
{
    if (!rate.IsPresent() || !rate.ConvertToUnit(UnitIds::Seconds))
        return std::numeric_limits<double>::quiet_NaN();
    return rate.ToDouble();
}

// Returns whatever text there is and reports through read whether the lookup succeeded, so a
// caller that needs a real value must test read. A date and time is written in the system locale's
// short format, anything else as the variant's own text.
std::string RunParameterText(ZData::IDataParameterControl& parameters, int run, const QUuid& parameter, bool& read)
{
    QVariant value;
    // A result of 0 means success.
    read = parameters.GetRunParameterDisplayText(value, static_cast<unsigned>(run), parameter) == 0;
    if (value.canConvert<QDateTime>() && value.type() == QVariant::DateTime)
        return QLocale::system().toString(value.toDateTime(), QLocale::ShortFormat).toStdString();
    return value.toString().toStdString();
}

Drosk::ISensor* FindSensor(const QUuid& euid)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    return hardware != nullptr ? hardware->FindSensorByUuid(euid) : nullptr;
}

// Only a QuarvoSensor can be switched. Null and sensors of another class are passed over without a
// word, so callers need no null test of their own.
void TurnSensor(Drosk::ISensor* sensor, bool on)
{
    if (auto* device = dynamic_cast<QuarvoSensor*>(sensor))
        device->SetTurnedOn(on);
}

}  // namespace

void ExperimentControlViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> function = HandlerParams::TruncateToInt(Number(params, "Function"));
    JsonObject result{{"ReturnValue", true}};
    // The value test comes first, since the comparisons dereference the optional. Function 1, 40,
    // -1 or a number that does not fit an int is logged and not dispatched; the reply then still
    // carries ReturnValue true.
    if (!function.has_value() || *function < 0 || *function > kLastFunction || *function == kUndefinedFunction) {
        qWarning("ExperimentControlViewModel::HandleRequest Undefined function %s",
                 function.has_value() ? std::to_string(*function).c_str() : "(not an int)");
    } else {
        HandleFunction(*function, params, result);
    }
    // Assigned last, so when a parser throws, no half-filled result is left in the reply.
    reply.result = std::move(result);
}

void ExperimentControlViewModel::HandleFunction(int function, const JsonObject& params, JsonObject& result)
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    ExperimentControls::IExperimentSettings* settings =
        control != nullptr ? control->FindActiveExperimentSettings() : nullptr;
    // A reference into result: assigning answer sets ReturnValue. Some cases add further keys
    // while it is held, so the object type has to keep references valid across insertions.
    JsonValue& answer = result["ReturnValue"];
    // Answered true before the control is looked at, so it succeeds with or without a running
    // engine.
    if (function == 0)
        return;
    // From here on both pointers are known to be set, and the methods called below rely on that
    // when they dereference ExistingInstance.
    if (control == nullptr || settings == nullptr) {
        // Read the keys all the same, so a malformed request stays a request
        // error whether or not the engine runs.
        if (function == 3)
            ParseSamplingOptions(params);
        answer = false;
        return;
    }
    // Needed by the cases that reach for devices. SetInterfaceSensorsTurnedOn dereferences the
    // current hardware without a test, so its case must check this first.
    const bool hasHardware = Drosk::IDrosk::Current() != nullptr;
    switch (function) {
    case 2:
        answer = control->CanStartRecording();
        break;
    case 3:
        StartRecording(params, result);
        break;
    case 4: {
        const bool stopped = StopSampling();
        result["isSamplingStopped"] = stopped;
        answer = stopped;
        break;
    }
    case 5: {
        // Both numbers are read whatever the target is, so a request to delete the last run or all
        // runs must carry RunNumber too.
        const std::optional<int> targetRuns = Integer(params, "TargetRuns");
        const std::optional<int> runNumber = Integer(params, "RunNumber");
        answer = targetRuns.has_value() && runNumber.has_value() && DeleteRuns(*targetRuns, *runNumber);
        // Pushed even when nothing was deleted.
        PushExperimentTime();
        break;
    }
    case 6: {
        // A nonzero action means the stop condition and 0 the start condition, here and in the
        // next two functions.
        const std::optional<int> action = Integer(params, "ConditionAction");
        if (action.has_value())
            DisableCondition(*action != 0);
        else
            answer = false;
        break;
    }
    case 7: {
        const double threshold = Number(params, "ConditionValueThreshold");
        const std::optional<int> action = Integer(params, "ConditionAction");
        const ZPhysicalQuantity time(threshold, UnitIds::Unitless);
        // Only a time that can never be met is refused to the page; a
        // controller that is busy leaves the answer true.
        if (action.has_value() && IsUsableConditionTime(time))
            SetTimeCondition(*action != 0, time);
        else
            answer = false;
        break;
    }
    case 8: {
        // All six keys are read before one of them is judged, so a malformed request fails before
        // the condition is touched.
        const QUuid measurement = Euid(params, "MeasurementEUID");
        const std::optional<int> span = Integer(params, "ConditionPreStartDataTimeSpan");
        const bool keep = Flag(params, "ConditionKeepPreStartData");
        const std::optional<int> behavior = Integer(params, "ConditionValueBehavior");
        const double threshold = Number(params, "ConditionValueThreshold");
        const std::optional<int> action = Integer(params, "ConditionAction");
        if (span.has_value() && behavior.has_value() && action.has_value())
            SetMeasurementCondition(*action != 0, measurement, ZPhysicalQuantity(threshold, UnitIds::Unitless),
                                    *behavior, keep, *span);
        else
            answer = false;
        break;
    }
    case 9: {
        const std::optional<SamplingRate> rate = PageRate(params);
        if (rate.has_value() && IsUsablePageRate(*rate))
            settings->SetCommonSamplingRate(*rate);
        else
            answer = false;
        break;
    }
    case 10: {
        const std::optional<int> mode = Integer(params, "RecordingMode");
        const std::optional<SamplingRate> rate = PageRate(params);
        // The tests stand before the call, so an unusable rate leaves the recording mode unchanged
        // as well.
        answer = mode.has_value() && rate.has_value() && IsUsablePageRate(*rate) &&
                 SetRecordingModeAndRate(*mode, *rate);
        break;
    }
    case 11:
        control->RecordManualSample();
        break;
    case 12:
        qInfo("ECVM:ResetHardware()");
        // The answer stays true when there is no engine or no shim to reset.
        if (DataEngineController* engine = DataEngineController::Instance()) {
            if (QuarvoLibShim* shim = engine->Libraries().GetLibraryShim())
                shim->Reset();
        }
        break;
    case 13: {
        const std::optional<int> runNumber = Integer(params, "RunNumber");
        const QString name = QString::fromStdString(RequiredParams::Text(params, kMethod, "RunName"));
        answer = runNumber.has_value() && RenameRun(*runNumber, name);
        break;
    }
    case 14:
        GetAllRunInfo(result);
        break;
    case 15:
        AnnounceSensors();
        break;
    case 16: {
        // The keys are read before hasHardware is tested, so a malformed request is an error with
        // or without hardware. The cases that take an InterfaceEUID directly keep the same order.
        const QUuid sensor = Euid(params, "SensorEUID");
        const std::optional<SamplingRate> rate = PageRate(params);
        answer = hasHardware && rate.has_value() && IsUsablePageRate(*rate) && SetSensorSampleRate(sensor, *rate);
        break;
    }
    case 17:
        answer = SetTargetSensor(Euid(params, "TargetSensor"));
        break;
    case 18:
        settings->SetUseCommonSamplingRate(Flag(params, "Value"));
        break;
    case 19: {
        const SamplingOptionsRequest request = ParseSamplingOptions(params);
        if (IsApplicableRequest(request))
            ApplySamplingOptions(request);
        else
            answer = false;
        break;
    }
    case 20:
        answer = HarvestInterfaceFromRequest(params, result);
        break;
    case 21:
        answer = HarvestSelectedSensorsFromRequest(params, result);
        break;
    case 22:
        AnswerSensorSampleRates(params, result);
        break;
    case 23:
        answer = SetSensorsTurnedOn(params);
        break;
    case 24: {
        const QUuid interfaceId = Euid(params, "InterfaceEUID");
        answer = hasHardware && BuildTriggerMeasurementList(interfaceId, result);
        break;
    }
    case 25: {
        JsonArray rates;
        BuildValidRatesList(settings->GetCommonRateOptions(), rates);
        result["SampleRates"] = std::move(rates);
        break;
    }
    case 26: {
        const QUuid interfaceId = Euid(params, "InterfaceEUID");
        const bool state = Flag(params, "State");
        answer = hasHardware && SetInterfaceSensorsTurnedOn(interfaceId, state);
        break;
    }
    case 27:
        answer = BuildSamplingRateInfo(result);
        break;
    case 28:
        // The time is stored in the settings for the current playback run and also given to the
        // control. Both are needed, as PushPlaybackInformation reads the settings and
        // AnswerPlaybackInformation the control. Without the key nothing moves and the answer
        // stays true.
        if (const std::optional<double> time = HandlerParams::Number(params, "PlaybackTime")) {
            settings->SetPlaybackPosition(settings->GetPlaybackRun().GetNumber(), *time);
            control->SetPlaybackTime(*time);
        }
        break;
    case 29:
        // Nothing to do when playback already stands at the start. Function 32 has the same guard
        // for the end, while 30 and 31 step without a test.
        if (!control->IsPlaybackAtStart())
            control->StepPlayback(0);
        break;
    case 30:
        control->StepPlayback(2);
        break;
    case 31:
        control->StepPlayback(3);
        break;
    case 32:
        if (!control->IsPlaybackAtEnd())
            control->StepPlayback(5);
        break;
    case 33: {
        constexpr int kRecordToolMode = 0;
        constexpr int kPlaybackToolMode = 1;
        // A missing State counts as false and so selects the record mode.
        const bool state = HandlerParams::Flag(params, "State").value_or(false);
        settings->SetToolMode(state ? kPlaybackToolMode : kRecordToolMode);
        // The page gets the playback values only on entering playback mode, not on leaving it.
        if (state)
            PushPlaybackInformation();
        break;
    }
    case 34: {
        const std::optional<int> runNumber = Integer(params, "RunNumber");
        if (runNumber.has_value()) {
            settings->SetPlaybackRun(RunId(*runNumber), false);
            // The position is kept per run, so a change of run changes the values the page shows.
            PushPlaybackInformation();
        } else {
            answer = false;
        }
        break;
    }
    case 35:
        // The settings and the control are set together, since AnswerPlaybackInformation reports
        // the loop state from the settings alone.
        if (const std::optional<bool> enabled = HandlerParams::Flag(params, "Enabled")) {
            settings->SetPlaybackRepeat(*enabled);
            control->SetPlaybackLoop(*enabled);
        }
        break;
    case 36:
        // A repeated start request is harmless: running playback is not started again. Stopping
        // has the matching guard.
        if (!control->IsPlaybackRunning())
            control->StartPlayback();
        break;
    case 37:
        if (control->IsPlaybackRunning())
            control->StopPlayback();
        break;
    case 38:
        if (const std::optional<double> speed = HandlerParams::Number(params, "PlaybackSpeed")) {
            // The speed is cut to an int, so 2.7 is set as 2. A value that does not fit is
            // refused, while a missing key changes nothing and answers true.
            const std::optional<int> exponent = HandlerParams::TruncateToInt(*speed);
            if (exponent.has_value()) {
                settings->SetPlaybackSpeed(*exponent);
                control->SetPlaybackSpeed(*exponent);
            } else {
                answer = false;
            }
        }
        break;
    case 39:
        AnswerPlaybackInformation(result);
        break;
    default:
        break;
    }
}

// Everything is parsed first, then the request is judged, then the control is asked, and only then
// are the settings written and the run started. This order lets a refused request leave the
// sampling options as they were.
void ExperimentControlViewModel::StartRecording(const JsonObject& params, JsonObject& result)
{
    const bool runningCode = Flag(params, "RunningCode");
    const bool remoteRecording = Flag(params, "RemoteRecording");
    // Read only to insist that a remote request carries the key. The value is dropped, and the
    // RunNumber in the answer is that of the run the control started.
    if (remoteRecording)
        Number(params, "RunNumber");
    const SamplingOptionsRequest request = ParseSamplingOptions(params);
    bool started = false;
    ZExperimentControl& control = *ZExperimentControl::ExistingInstance();
    // A rate no sensor can take, or a time condition that can never be met,
    // refuses the start before anything changed.
    if (IsApplicableRequest(request)) {
        // Set before CanStartRecording is asked and cleared after the attempt, whether it started
        // or not, so that the permission covers this one start.
        control.SetAllowStartWithoutSensors(runningCode);
        // A remote recording skips the CanStartRecording test and goes straight to the start.
        if (remoteRecording || control.CanStartRecording()) {
            control.GetActiveExperimentSettings().SetRemoteRecording(remoteRecording);
            // Must come before the start so that the run uses the requested options. They stay in
            // the settings even if StartRecording then fails.
            ApplySamplingOptions(request);
            ZNumberedObjectID run;
            started = control.StartRecording(run);
            if (started) {
                m_recordingRunId = run;
                result["RunNumber"] = m_recordingRunId.GetNumber();
                // The interval is set again at each start, before the timer runs, so a changed
                // m_experimentTimerInterval takes effect with the next recording.
                m_experimentTimer.QtTimer().setInterval(m_experimentTimerInterval);
                m_experimentTimer.Start();
                // Counts only recordings that really started while a scope view was open.
                if (m_scopeViewCount > 0)
                    ++m_scopeRecordingCount;
            }
        }
        control.SetAllowStartWithoutSensors(false);
    }
    // Both keys carry the same answer. This method writes ReturnValue itself, which is why its
    // case in HandleFunction does not assign it.
    result["isSamplingStarted"] = started;
    result["ReturnValue"] = started;
}

bool ExperimentControlViewModel::ApplySamplingOptions(const SamplingOptionsRequest& request)
{
    ExperimentControls::IExperimentSettings& settings =
        ZExperimentControl::ExistingInstance()->GetActiveExperimentSettings();
    // While a scope view is open the request's mode, rates, target and conditions are all ignored:
    // the common rate is switched off and each sensor gets its scope adjustment instead.
    if (m_scopeViewCount > 0) {
        settings.SetUseCommonSamplingRate(false);
        AdjustAllSensorsForScope();
        return true;
    }
    settings.SetRecordingMode(request.recordingMode);
    settings.SetCommonSamplingRate(request.commonRate);
    settings.SetUseCommonSamplingRate(request.useCommonRate);
    // Common rate and target sensor exclude each other. With the common rate the target is
    // cleared; without it the requested sensor becomes both target and active.
    if (request.useCommonRate) {
        settings.SetTargetSensor(QUuid());
    } else {
        settings.SetTargetSensor(request.targetSensor);
        settings.SetActiveSensor(request.targetSensor, false);
    }
    // Serves the start and the stop condition. A disabled one is switched off, and an enabled one
    // of a type that is neither measurement nor time leaves the present condition as it is.
    const auto applyCondition = [this](bool isStop, const ConditionOptions& condition) {
        if (!condition.enabled) {
            DisableCondition(isStop);
        } else if (condition.type == ConditionOptions::MeasurementType) {
            // Data from before the trigger makes sense only for a start. A start with 5.0 keeps
            // data for 5.0, a start with 0.0 keeps none, and a stop with 5.0 is passed on as 0.0
            // and keeps none.
            const double preRecordTime = isStop ? 0.0 : condition.preRecordTime;
            SetMeasurementCondition(isStop, condition.measurement, condition.threshold, condition.triggerMode,
                                    !isStop && preRecordTime > 0.0, preRecordTime);
        } else if (condition.type == ConditionOptions::TimeType) {
            SetTimeCondition(isStop, condition.threshold);
        }
    };
    applyCondition(false, request.startCondition);
    applyCondition(true, request.stopCondition);
    const ExperimentControls::SensorSettingsCollection collection = settings.GetSensorSettingsCollection();
    for (auto option = request.sensorOptions.cbegin(); option != request.sensorOptions.cend(); ++option) {
        // Options for a sensor the settings do not know are skipped, and the rest are still
        // applied.
        ExperimentControls::ISensorSettings* entry = collection.value(option.key(), nullptr);
        if (entry == nullptr)
            continue;
        // The rate goes to two places: the settings entry keeps it in its own unit, and the
        // device, if it is found, gets it in seconds.
        entry->SetSamplingRate(option->currentRate, true);
        if (Drosk::ISensor* sensor = FindSensor(option.key()))
            sensor->SetSampleRate(SecondsOf(option->currentRate));
    }
    return true;
}

// Gives the same rate to each sensor entry and leaves the common rate untouched. With no entries
// only the mode changes, and the answer is still true.
bool ExperimentControlViewModel::SetRecordingModeAndRate(int mode, const SamplingRate& rate)
{
    ExperimentControls::IExperimentSettings& settings =
        ZExperimentControl::ExistingInstance()->GetActiveExperimentSettings();
    settings.SetRecordingMode(mode);
    const ExperimentControls::SensorSettingsCollection collection = settings.GetSensorSettingsCollection();
    for (ExperimentControls::ISensorSettings* entry : collection) {
        if (entry != nullptr)
            entry->SetSamplingRate(rate, false);
    }
    return true;
}

// Changes the settings entry only and does not speak to the device, unlike ApplySamplingOptions.
// An unknown sensor is logged and answered with false.
bool ExperimentControlViewModel::SetSensorSampleRate(const QUuid& sensor, const SamplingRate& rate)
{
    ExperimentControls::IExperimentSettings& settings =
        ZExperimentControl::ExistingInstance()->GetActiveExperimentSettings();
    ExperimentControls::ISensorSettings* entry = settings.GetSensorSettingsCollection().value(sensor, nullptr);
    if (entry == nullptr) {
        qWarning("ExperimentControlViewModel::SetSensorSampleRate: No sensor EUID = %s",
                 HandlerParams::EuidText(sensor).c_str());
        return false;
    }
    entry->SetSamplingRate(rate, false);
    return true;
}

bool ExperimentControlViewModel::SetTargetSensor(const QUuid& sensor)
{
    ExperimentControls::IExperimentSettings& settings =
        ZExperimentControl::ExistingInstance()->GetActiveExperimentSettings();
    // Tested before anything is set, so an unknown sensor leaves the old target and active sensor
    // in place.
    if (!settings.GetSensorSettingsCollection().contains(sensor)) {
        qWarning("ExperimentControlViewModel::SetTargetSensor: No sensor EUID = %s",
                 HandlerParams::EuidText(sensor).c_str());
        return false;
    }
    settings.SetTargetSensor(sensor);
    settings.SetActiveSensor(sensor, true);
    return true;
}

// Target 0 deletes the named run, 1 the last one and 2 all of them; another number is refused.
// Only target 0 looks at runNumber and can fail for a missing run.
bool ExperimentControlViewModel::DeleteRuns(int targetRuns, int runNumber)
{
    ZExperimentControl& control = *ZExperimentControl::ExistingInstance();
    switch (targetRuns) {
    case 0:
        if (!control.GetRunNumbers().contains(runNumber))
            return false;
        control.DeleteRun(RunId(runNumber), false, kDeleteKindOne, QUuid());
        return true;
    case 1:
        control.DeleteLastRun(false, kDeleteKindOne);
        return true;
    case 2:
        control.DeleteAllRuns(false, kDeleteKindAll);
        return true;
    default:
        return false;
    }
}

bool ExperimentControlViewModel::RenameRun(int runNumber, const QString& name)
{
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    // The test for a negative number must stand before the cast, which would turn -1 into a huge
    // run number. An empty name is refused, so a run cannot lose its name this way.
    if (name.isEmpty() || parameters == nullptr || runNumber < 0 ||
        !parameters->RunNumberExists(static_cast<unsigned>(runNumber)))
        return false;
    // The parameter manager answers 0 for success.
    return parameters->SetRunParameterValueByRunNumber(static_cast<unsigned>(runNumber),
                                                       RunNameParameterID, name) == 0;
}

bool ExperimentControlViewModel::GetAllRunInfo(JsonObject& reply)
{
    JsonArray runs;
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    const QList<int> controlRuns = ZExperimentControl::ExistingInstance()->GetRunNumbers();
    const QVector<int> parameterRuns = parameters != nullptr ? parameters->GetRunNumbers() : QVector<int>();
    for (const int run : parameterRuns) {
        // A run is listed only if both the control and the parameter manager know it. With runs 1,
        // 2, 3 in the control and 2, 3, 4 in the manager, the page gets 2 and 3, in the manager's
        // order.
        if (!controlRuns.contains(run))
            continue;
        bool read = false;
        const std::string name = RunParameterText(*parameters, run, RunNameParameterID, read);
        // A run whose name cannot be read is left out altogether. Whether the two times could be
        // read is not looked at, so they cannot drop a run.
        if (!read)
            continue;
        bool ignored = false;
        runs.emplace_back(JsonObject{
            {"RunNumber", run},
            {"RunName", name},
            {"StartTime", RunParameterText(*parameters, run, StartTimeParameterID, ignored)},
            {"StopTime", RunParameterText(*parameters, run, StopTimeParameterID, ignored)}});
    }
    // Set even when the list is empty, for example without a parameter manager, so the key is
    // there to read.
    reply["AllRunInfo"] = std::move(runs);
    return true;
}

// Has three outcomes: an unknown sensor answers false without SampleRates, a known one without a
// device answers true with an empty list, and one with a device gets the rates the control offers
// for it.
void ExperimentControlViewModel::AnswerSensorSampleRates(const JsonObject& params, JsonObject& result)
{
    const QUuid sensor = Euid(params, "SensorEUID");
    ZExperimentControl& control = *ZExperimentControl::ExistingInstance();
    const ExperimentControls::SensorSettingsCollection collection =
        control.GetActiveExperimentSettings().GetSensorSettingsCollection();
    ExperimentControls::ISensorSettings* entry = collection.value(sensor, nullptr);
    if (entry == nullptr) {
        result["ReturnValue"] = false;
        return;
    }
    JsonArray rates;
    if (Drosk::ISensor* device = entry->GetSensor())
        BuildValidRatesList(control.GetSamplingRateOptions(device, false, false), rates);
    result["SampleRates"] = std::move(rates);
}

void ExperimentControlViewModel::AnswerPlaybackInformation(JsonObject& result)
{
    ZExperimentControl& control = *ZExperimentControl::ExistingInstance();
    ExperimentControls::IExperimentSettings& settings = control.GetActiveExperimentSettings();
    double first = 0.0;
    double last = 0.0;
    control.GetPlaybackTimeRange(first, last);
    int lowest = 0;
    int highest = 0;
    control.GetPlaybackSpeedRange(lowest, highest);
    result["ControlMode"] = settings.GetToolMode();
    // Goes through unsigned like the run numbers in the run events, so with a 32-bit int a run of
    // -1 reads 4294967295 here.
    result["PlaybackRunNumber"] = static_cast<double>(static_cast<unsigned>(settings.GetPlaybackRun().GetNumber()));
    result["PlaybackTime"] = control.GetPlaybackTime();
    result["PlaybackStartTime"] = first;
    result["PlaybackEndTime"] = last;
    result["PlaybackSpeed"] = control.GetPlaybackSpeed();
    result["PlaybackSpeedLowerBound"] = lowest;
    result["PlaybackSpeedUpperBound"] = highest;
    result["PlaybackLoopEnabled"] = settings.GetPlaybackRepeat();
}

bool ExperimentControlViewModel::SetSensorsTurnedOn(const JsonObject& params)
{
    const JsonArray& euids = RequiredParams::Array(params, kMethod, "SensorEUIDs");
    const JsonArray& states = RequiredParams::Array(params, kMethod, "States");
    // Every element is checked before the first sensor is touched.
    if (states.size() < euids.size())
        throw ViewModelRequestError(kMethod, "States", "is shorter than \"SensorEUIDs\"");
    for (std::size_t i = 0; i < euids.size(); ++i) {
        if (!euids[i].IsString() || !states[i].IsBool())
            throw ViewModelRequestError(kMethod, "SensorEUIDs", "holds an element of the wrong kind");
    }
    // Stands after the checks, so a malformed request is an error even without hardware, while a
    // well-formed one is then answered with false.
    if (Drosk::IDrosk::Current() == nullptr)
        return false;
    // An unknown sensor does not stop the loop. With three EUIDs and the second unknown, the first
    // and third are switched and the answer is false. Extra states beyond the last EUID are
    // ignored.
    bool allFound = true;
    for (std::size_t i = 0; i < euids.size(); ++i) {
        Drosk::ISensor* sensor = FindSensor(HandlerParams::ParseEuid(euids[i].AsString()));
        if (sensor == nullptr)
            allFound = false;
        else
            TurnSensor(sensor, states[i].AsBool());
    }
    return allFound;
}

// The caller must have made sure that there is hardware. An interface that is not found still
// gives true, with nothing switched.
bool ExperimentControlViewModel::SetInterfaceSensorsTurnedOn(const QUuid& interfaceId, bool state)
{
    if (Drosk::IInterface* interface = Drosk::IDrosk::Current()->FindInterfaceByUuid(interfaceId)) {
        for (Drosk::ISensor* sensor : interface->GetSensorList())
            TurnSensor(sensor, state);
    }
    return true;
}

// Tells two kinds of bad input apart: lists of the wrong length or kind throw a request error,
// while a run number that is no int, missing hardware or an unusable rate just answers false.
bool ExperimentControlViewModel::HarvestSelectedSensorsFromRequest(const JsonObject& params, JsonObject& result)
{
    const JsonArray& euids = RequiredParams::Array(params, kMethod, "SensorEUIDs");
    const JsonArray& rates = RequiredParams::Array(params, kMethod, "SensorRates");
    const std::optional<int> requestedRun = Integer(params, "RunNumber");
    if (rates.size() < euids.size())
        throw ViewModelRequestError(kMethod, "SensorRates", "is shorter than \"SensorEUIDs\"");
    QVector<QUuid> sensors;
    QVector<double> periods;
    for (std::size_t i = 0; i < euids.size(); ++i) {
        if (!euids[i].IsString() || !rates[i].IsNumber())
            throw ViewModelRequestError(kMethod, "SensorEUIDs", "holds an element of the wrong kind");
        sensors.push_back(HandlerParams::ParseEuid(euids[i].AsString()));
        periods.push_back(rates[i].AsNumber());
    }
    if (!requestedRun.has_value() || Drosk::IDrosk::Current() == nullptr)
        return false;
    // The rates are periods in seconds. They are all tested before the harvest starts, so one bad
    // period refuses the whole request.
    for (const double period : periods) {
        if (!IsUsablePageRate(SamplingRate(period, UnitIds::Seconds)))
            return false;
    }
    // A changeable copy, because the number reported to the page is the one this variable holds
    // after the harvest.
    int runNumber = *requestedRun;
    if (!HarvestSelectedSensors(sensors, periods, runNumber))
        return false;
    result["RunNumber"] = runNumber;
    return true;
}

bool ExperimentControlViewModel::HarvestInterfaceFromRequest(const JsonObject& params, JsonObject& result)
{
    const QUuid interfaceId = Euid(params, "InterfaceEUID");
    const std::optional<int> requestedRun = Integer(params, "RunNumber");
    const bool deleteLoggedData = Flag(params, "DeleteLoggedData");
    if (!requestedRun.has_value() || Drosk::IDrosk::Current() == nullptr)
        return false;
    int runNumber = *requestedRun;
    // These go in empty and are read after the call: the harvest fills them with the sensors it
    // found and their periods.
    QVector<QUuid> sensors;
    QVector<double> rates;
    if (!HarvestInterfaceLoggedData(interfaceId, runNumber, sensors, rates, deleteLoggedData))
        return false;
    JsonArray euids;
    JsonArray periods;
    // Sensors and rates are matched by index, and the loop runs over the sensors, so the harvest
    // must deliver a rate for each one. The two arrays have the same form as those
    // HarvestSelectedSensorsFromRequest reads.
    for (int i = 0; i < sensors.size(); ++i) {
        euids.emplace_back(HandlerParams::EuidText(sensors.at(i)));
        periods.emplace_back(rates.at(i));
    }
    result["RunNumber"] = runNumber;
    result["SensorEUIDs"] = std::move(euids);
    result["SensorRates"] = std::move(periods);
    return true;
}

// Rates are told as indices into ValidSamplingRates, not as values. The same valid list must
// therefore serve both FindRateIndices and the list sent at the end, or the indices would point at
// other rates.
bool ExperimentControlViewModel::BuildSamplingRateInfo(JsonObject& reply)
{
    ExperimentControls::IExperimentSettings& settings =
        ZExperimentControl::ExistingInstance()->GetActiveExperimentSettings();
    const QVector<SamplingRate> valid = settings.GetStandardSamplingRates();
    const SamplingRate common = settings.GetCommonSamplingRate();
    const SamplingRate slowestCommon = settings.getSlowestCommonSamplingRate();
    const SamplingRate fastestCommon = settings.getFastestCommonSamplingRate();
    const auto* stored = dynamic_cast<const ZExperimentSettings*>(&settings);
    // The flag is read through the concrete settings class. Settings of another class count as not
    // using the common rate.
    const bool usesCommon = stored != nullptr && stored->GetUseCommonSamplingRate();
    reply["RecordingMode"] = settings.GetRecordingMode();
    reply["UseCommonSampleRate"] = usesCommon;
    reply["CanUseCommonSampleRate"] = settings.CanUseCommonSamplingRate();
    reply["CommonSamplingRateIndices"] = FindRateIndices(valid, common, slowestCommon, fastestCommon);
    JsonArray sensors;
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    const ExperimentControls::SensorSettingsCollection collection = settings.GetSensorSettingsCollection();
    for (auto entry = collection.cbegin(); entry != collection.cend(); ++entry) {
        // The hardware's own sensor is preferred and the one held by the settings entry is the
        // fallback. If neither exists the sensor is still listed, with an empty name and as
        // neither connected nor turned on.
        Drosk::ISensor* device = hardware != nullptr ? hardware->FindSensorByUuid(entry.key()) : nullptr;
        if (device == nullptr && entry.value() != nullptr)
            device = entry.value()->GetSensor();
        const SensorSamplingOptions options = MakeSensorSamplingOptions(entry.key(), SamplingRate());
        // The rate is chosen in steps: the entry's own rate, then the sensor's default if that is
        // absent, and finally the common rate over both when it is in use. The order counts, as
        // the common rate must win last.
        SamplingRate current = entry.value() != nullptr ? entry.value()->GetSamplingRate() : SamplingRate();
        if (!current.IsPresent())
            current = options.defaultRate;
        if (usesCommon)
            current = common;
        const QString name = device != nullptr ? device->GetName() + options.qualifier : QString();
        sensors.emplace_back(JsonObject{
            {"SensorName", name.toStdString()},
            {"SensorEUID", HandlerParams::EuidText(entry.key())},
            {"IsConnected", device != nullptr && device->IsConnected()},
            {"IsTurnedOn", device != nullptr && device->IsUserTurnedOn()},
            {"SamplingRateIndices", FindRateIndices(valid, current, options.slowestRate, options.fastestRate)}});
    }
    reply["SensorsSamplingRateInfo"] = std::move(sensors);
    reply["TargetSensor"] = HandlerParams::EuidText(settings.GetTargetSensor());
    JsonArray validRates;
    BuildValidRatesList(valid, validRates);
    reply["ValidSamplingRates"] = std::move(validRates);
    return true;
}
