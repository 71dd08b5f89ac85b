// Recording and monitoring: whether a start may happen, the starts, the two
// transition handlers that leave Idle for sampling, the sensors' periods
// for a start, the hardware start and the handlers of the start and stop
// conditions and of the hardware trigger while a recording runs.
#include "experiment/ZExperimentControl.h"

#include "core/events/ZDelegate.h"
#include "core/threads/ZTimer.h"
#include "data/measurements/clocks/IDataTimer.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/UnitIds.h"
#include "data/values/ZNamespaceFactory.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/ISensorSettings.h"
#include "experiment/ZExperimentSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IFrameMode.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QDebug>

#include <cmath>
#include <limits>

using namespace ExperimentControls;

namespace {

using ControlConditionDelegate = ZTwoArgDelegate<ZExperimentControl, ZExperimentControl, Conditions::ICondition&,
                                                 Conditions::ZConditionTriggeredEventArgs&>;
using ControlFrameDelegate = ZOneArgDelegate<ZExperimentControl, ZExperimentControl, int>;

// Handed to the repository as the stop time when the recording has no time limit of its own.
constexpr double NoStopTime = std::numeric_limits<double>::max();
// Second buffer time of a hardware trigger when no stop condition is active.
constexpr double DefaultPostTriggerLength = 10000.0;
// A period in seconds smaller than this counts as zero in RateForPurpose.
constexpr double ZeroRateTolerance = 2.220446049250313e-16;
// Answer of OnStartRecording when the parameter manager is absent or knows no identifier for the
// new run.
constexpr int MissingRunIdentifier = 21;
// Negative, so it stays apart from runs numbered upwards. The repository takes run numbers as
// unsigned, so each call must cast it the same way; with 32 bits, -4 becomes 4294967292.
constexpr int MonitorRunNumber = -4;

// The condition's pre-data length in seconds (NaN when empty), or 0 when it
// keeps no pre-data.
double PreDataSeconds(const Conditions::ICondition& condition)
{
    if (!condition.GetKeepPreData())
        return 0.0;
    // Converted on a local copy, so the condition keeps its own unit: a length of 2 minutes gives
    // 120 here.
    ZDuration length = condition.GetDataLengths().preDataLength;
    length.ConvertToUnit(UnitIds::Seconds);
    return ZExperimentControl::NumberOrNaN(length);
}

Drosk::IFrameMode* HardwareFrameMode()
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    return hardware != nullptr ? hardware->GetFrameMode() : nullptr;
}

// Gives a null identifier when there is no timer. IsOnSource never matches that, so no condition
// is then taken for one on time.
QUuid DataTimerId(ZData::IRepositoryRunControl& runControl)
{
    const ZData::IDataTimer* timer = runControl.GetDataTimer();
    return timer != nullptr ? timer->GetEUID() : QUuid();
}

bool IsOnSource(const Conditions::ICondition& condition, const QUuid& source)
{
    // The null test comes first because two null identifiers would otherwise compare equal, and a
    // condition without a source would match a missing timer.
    return !source.isNull() && condition.GetDataSourceId() == source;
}

}  // namespace

QString ZExperimentControl::MakeRunName(const ZNumberedObjectID& run)
{
    return Namespaces::ZNamespaceFactory::HasInstance() ? Namespaces::ZNamespaceFactory::Instance()->MakeName(run)
                                                        : QString();
}

// An absent value becomes NaN and not 0, so it cannot pass for a real threshold, length or time of
// zero.
double ZExperimentControl::NumberOrNaN(const ZDataValue& value)
{
    return value.IsPresent() ? value.ToDouble() : std::numeric_limits<double>::quiet_NaN();
}

// ---- Whether a start may happen ----

bool ZExperimentControl::CanStartRecording()
{
    if (!HasSamplingHardware(true, false, false) && !m_allowStartWithoutSensors)
        return false;
    if (!IsTransitionAllowed(Recording))
        return false;
    // With the auxiliary option a connected sensor is not required, but the hardware and
    // transition tests above still apply.
    if (GetActiveExperimentSettings().GetAuxiliaryOption())
        return true;
    return HasConnectedSensors() || m_allowStartWithoutSensors;
}

bool ZExperimentControl::CanStartMonitoring()
{
    if (!HasSamplingHardware(true, false, false) && !m_allowStartWithoutSensors)
        return false;
    if (!IsTransitionAllowed(Monitoring))
        return false;
    // Unlike recording, monitoring makes no exception for the auxiliary option.
    return HasConnectedSensors() || m_allowStartWithoutSensors;
}

// ---- Starts ----

bool ZExperimentControl::StartRecording(ZNumberedObjectID& runId)
{
    // With the auxiliary option the checks of CanStartRecording are skipped, and the state change
    // alone decides.
    if (!GetActiveExperimentSettings().GetAuxiliaryOption() && !CanStartRecording())
        return false;
    // Emptied first because the result below is read from the current run: an old selection left
    // here would pass for a new run. It also makes the later SelectRun see a change and raise its
    // event.
    SetSelectedRun(ZNumberedObjectID());
    m_conditionInitiated = false;
    // OnStartRecording reads the kind during the state change, so it must be set before
    // ChangeState.
    m_startKind = NewRunStart;
    if (ChangeState(Recording))
        runId = GetCurrentRunId();
    return GetCurrentRunId() != ZNumberedObjectID();
}

bool ZExperimentControl::StartRecordingIntoCurrentRun(ZNumberedObjectID runId)
{
    if (!CanStartRecording())
        return false;
    m_conditionInitiated = false;
    m_startKind = CurrentRunStart;
    // Must precede the state change, because OnStartRecording takes the number of a continued run
    // from GetCurrentRunId.
    SetSelectedRun(runId);
    // Emptied quietly: the continued run's targets are not the page's to
    // hear about, and the repository keeps the run's own.
    m_activeManualTargets.clear();
    // The state change's result, not success whatever it gave.
    return ChangeState(Recording);
}

bool ZExperimentControl::StartMonitoring()
{
    if (!CanStartMonitoring())
        return false;
    m_conditionInitiated = false;
    return ChangeState(Monitoring);
}

// Writes the slot that belongs to the data group in use. Unlike SelectRun it neither looks at the
// state nor raises CurrentRunChanged.
void ZExperimentControl::SetSelectedRun(const ZNumberedObjectID& run)
{
    (m_runDataGroup == CalibrationDataGroup ? m_currentCalibrationRun : m_currentRun) = run;
}

// ---- Idle to Recording ----

ZExperimentSettings* ZExperimentControl::InitializedWorkingSettings(const char* method) const
{
    auto* working = static_cast<ZExperimentSettings*>(m_workingSettings.get());
    if (working == nullptr)
        qWarning().noquote() << QStringLiteral("ZExperimentControl::%1: the controller is not initialized")
                                    .arg(QLatin1String(method));
    return working;
}

// Dereferences the working settings, so callers first make sure through InitializedWorkingSettings
// that they exist. Start and stop conditions are then subscribed and armed on this working set,
// not on the active one.
ZExperimentSettings& ZExperimentControl::CopyActiveIntoWorkingSettings()
{
    auto& working = static_cast<ZExperimentSettings&>(*m_workingSettings);
    IExperimentSettings* active = FindActiveExperimentSettings();
    // A set of another type fails the cast and leaves the working settings as they were.
    if (auto* set = dynamic_cast<ZExperimentSettings*>(active != nullptr ? active : &GetActiveExperimentSettings()))
        working.CopyFrom(*set);
    return working;
}

int ZExperimentControl::SubscribeConditions(ZExperimentSettings& working)
{
    ZStartCondition& start = working.GetStartCondition();
    ZStopCondition& stop = working.GetStopCondition();
    // A hardware trigger is watched by the device, and manual mode waits for no condition, so
    // neither needs these handlers.
    if (start.GetUseHardwareTriggering() || working.GetRecordingMode() == RecordingModeManual)
        return Ok;
    if (start.IsActive()) {
        if (!start.IsValid())
            return BadStartCondition;
        // This only connects the handler. Arming comes later in OnStartRecording, once the run
        // exists in the repository.
        start.Triggered.AddHandler(ControlConditionDelegate(this, &ZExperimentControl::OnStartConditionTriggered));
    }
    if (stop.IsActive()) {
        if (!stop.IsValid())
            return BadStopCondition;
        stop.Triggered.AddHandler(ControlConditionDelegate(this, &ZExperimentControl::OnStopConditionTriggered));
    }
    return Ok;
}

// Both start handlers call this for failures after NoteStart, when a collection is already on
// record and has to be ended too.
void ZExperimentControl::AbandonStart()
{
    // The handler runs in Idle, so the stop does not end the collection the
    // start began; without this the next start would be refused.
    StopSampling();
    EndCollection();
}

// Writes state only on success, so each failure leaves the caller's value alone. The order
// matters: settings and conditions, sensor periods, the repository's run, the events, and the
// hardware last, so that the run is in place when sampling begins.
int ZExperimentControl::OnStartRecording(int& state)
{
    if (InitializedWorkingSettings("OnStartRecording") == nullptr)
        return NotSupported;
    ZExperimentSettings& working = CopyActiveIntoWorkingSettings();
    ZStartCondition& start = working.GetStartCondition();
    ZStopCondition& stop = working.GetStopCondition();
    const int mode = working.GetRecordingMode();
    // The auxiliary option is the active set's own: copies do not take it.
    const bool auxiliary = GetActiveExperimentSettings().GetAuxiliaryOption();
    // A filled harvest list means that stored data is collected instead of live samples. Such a
    // start skips conditions, sensor periods and the hardware start.
    const bool live = m_harvestList.isEmpty();
    if (live) {
        // Checked before the periods are set, so an invalid condition ends the start without
        // touching a sensor.
        if (const int code = SubscribeConditions(working); code != Ok)
            return code;
        m_lastHardwareError = ConfigureSensorSamplingRates(1);
        ZEventArgs prepared;
        // Raised even when a sensor refused its period; the refusal is acted on only afterwards.
        SamplingPrepared.Raise(*this, prepared);
        if (m_lastHardwareError != 0) {
            // No collection has been noted yet, so stopping is enough here and AbandonStart is not
            // needed.
            StopSampling();
            return HardwareError;
        }
    }
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (runControl == nullptr)
        return HardwareError;
    // The data of an earlier monitoring goes before the recording gets its own run.
    runControl->DeleteRunByNumber(m_runDataGroup, static_cast<unsigned>(MonitorRunNumber), true, 0);

    const auto kind = static_cast<StartKind>(m_startKind);
    // Only a new start takes a fresh number; a continued one reuses the selected run. Other kinds
    // go on with an undefined run.
    const ZNumberedObjectID runId =
        kind == NewRunStart ? NewRunId() : kind == CurrentRunStart ? GetCurrentRunId() : ZNumberedObjectID();
    const auto number = static_cast<unsigned>(runId.GetNumber());
    const QString name = MakeRunName(runId);
    bool waitForTrigger = false;
    if (!live) {
        runControl->StartHarvest(m_harvestList, number, name);
        NoteStart(kind, CollectionKind::Harvest, runId);
    } else {
        const bool hardwareTriggered = start.GetUseHardwareTriggering();
        const QUuid dataTimer = DataTimerId(*runControl);
        // Only a hardware-triggered recording with a stop condition on the data timer passes a
        // limit: a threshold of 30 gives a stop time of 30. Otherwise the value means no limit,
        // and a subscribed stop condition ends the run through its handler.
        double stopTime = NoStopTime;
        if (hardwareTriggered && stop.IsActive() && IsOnSource(stop, dataTimer))
            stopTime = NumberOrNaN(stop.GetThreshold());
        Drosk::IFrameMode* frameMode = HardwareFrameMode();
        // A trigger still armed from before is cleared first, so that it cannot act on a recording
        // that does not use one.
        if (frameMode != nullptr && frameMode->IsHardwareTriggerArmed()) {
            frameMode->SetTriggerMeasurement(nullptr);
            frameMode->SetFrameMode(0);
        }
        bool beginNewRun = false;
        if (hardwareTriggered) {
            ConfigureHardwareTrigger(start, stop);
            beginNewRun = true;
        } else if (start.IsActive() && mode == RecordingModeContinuous) {
            // A software start condition in continuous mode: the repository records ahead of the
            // trigger, and OnStartConditionTriggered later ends that phase.
            waitForTrigger = true;
            const bool startTimeGiven = IsOnSource(start, dataTimer);
            // The meaning of startTime depends on startTimeGiven. A condition on the timer with
            // threshold 5 passes 5 and true; a condition on a sensor with 2 s of pre-data passes 2
            // and false.
            const double startTime = startTimeGiven ? NumberOrNaN(start.GetThreshold()) : PreDataSeconds(start);
            runControl->StartRecording(m_runDataGroup, number, name, RecordingModePreStart, startTime, startTimeGiven,
                                       stopTime);
            NoteStart(kind, CollectionKind::Recording, runId);
            // Armed once the run's data sets exist: the condition's bundle
            // watches the source's current data set.
            start.Arm();
        } else if (kind == NewRunStart) {
            beginNewRun = true;
        } else if (kind == CurrentRunStart) {
            runControl->ContinueRun(number);
            NoteStart(kind, CollectionKind::Recording, runId);
        }
        if (beginNewRun) {
            if (!auxiliary) {
                runControl->StartRecording(m_runDataGroup, number, name, mode, 0.0, false, stopTime);
                NoteStart(kind, CollectionKind::Recording, runId);
                // With a hardware trigger the stop is not armed: its threshold has already gone to
                // the device as the second buffer time, and its handler was never connected.
                if (!hardwareTriggered && stop.IsActive())
                    stop.Arm();
            } else {
                runControl->StartManualSampling(1, number, name, mode);
                NoteStart(kind, CollectionKind::ManualSampling, runId);
                // The auxiliary path needs an identifier for the run. This can be asked only after
                // the repository has started the run, and a missing one ends the start before any
                // event announces the run.
                ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
                if (parameters == nullptr || parameters->GetRunIDForRunNumber(number).isNull()) {
                    AbandonStart();
                    return MissingRunIdentifier;
                }
            }
        }
    }
    // Announced only once the repository has accepted the run. RunCreated comes before SelectRun,
    // so subscribers know the run before it becomes current. The state is still Idle here, as
    // SelectRun expects.
    if (kind == NewRunStart) {
        ZRunEventArgs created(runId.GetNumber(), 0);
        RunCreated.Raise(*this, created);
        SelectRun(runId);
    } else if (kind == CurrentRunStart) {
        ZRunEventArgs continued(runId.GetNumber(), 0);
        RunContinued.Raise(*this, continued);
    }
    if (!live) {
        StartHarvesting();
    } else if (!auxiliary && StartHardwareSampling() != 0) {
        // The collection is ended first and the run deleted afterwards, so no run is removed while
        // it is still being collected.
        AbandonStart();
        // A continued run is the user's, with the samples it already held:
        // only a run this start made goes.
        if (kind == NewRunStart)
            DeleteRun(runId, false, 4, QUuid());
        return HardwareError;
    }
    // Only a software start condition waits in a state of its own. A hardware-triggered start goes
    // straight to Recording, because the device does the waiting.
    state = waitForTrigger ? WaitingForTrigger : Recording;
    // Placed after the last failure exit, so a failed start does not keep the system awake.
    SetKeepSystemAwake(1);
    return Ok;
}

// Moves the start and stop conditions into the device, which then decides on the trigger itself.
void ZExperimentControl::ConfigureHardwareTrigger(ZStartCondition& start, ZStopCondition& stop)
{
    ZData::IRepository* repository = CurrentRepository();
    const auto* column = repository != nullptr ? dynamic_cast<const ZData::ISensorMeasurement*>(
                                                     repository->GetSensorMeasurement(start.GetDataSourceId()))
                                               : nullptr;
    Drosk::IMeasurement* measurement = column != nullptr ? column->GetHardwareMeasurement() : nullptr;
    Drosk::IFrameMode* frameMode = HardwareFrameMode();
    // The trigger needs a source that is a hardware measurement. With any other source, or without
    // a frame mode, nothing is set and no handler is added.
    if (measurement == nullptr || frameMode == nullptr)
        return;
    frameMode->SetHardwareTriggerActive(true);
    frameMode->SetSingleFrame(true);
    frameMode->SetTriggerMeasurement(measurement);
    frameMode->SetTriggerLevel(NumberOrNaN(start.GetThreshold()));
    frameMode->SetFrameMode(start.GetBehavior());
    if (start.GetKeepPreData())
        frameMode->SetBufferTime1(PreDataSeconds(start));
    // A stop threshold of 20 gives a buffer of 20; without an active stop condition the default of
    // 10000 applies.
    frameMode->SetBufferTime2(stop.IsActive() ? NumberOrNaN(stop.GetThreshold()) : DefaultPostTriggerLength);
    // The handler stays until the first accepted frame or until UnsubscribeConditions removes it.
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
        hardware->FrameComplete.AddHandler(ControlFrameDelegate(this, &ZExperimentControl::OnHardwareTriggerEvent));
}

// ---- Idle to Monitoring ----

int ZExperimentControl::OnStartMonitoring(int& state)
{
    // No conditions are subscribed for monitoring, so it runs until something else stops it.
    if (InitializedWorkingSettings("OnStartMonitoring") == nullptr)
        return NotSupported;
    CopyActiveIntoWorkingSettings();
    // A refused period does not keep monitoring from starting; the refusal
    // stays the last hardware error unless the start fails itself.
    const int rateError = ConfigureSensorSamplingRates(3);
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (runControl == nullptr)
        return HardwareError;
    const auto monitorRun = static_cast<unsigned>(MonitorRunNumber);
    // Each monitoring uses the same run number, so the previous one's data must go before the
    // number is started again.
    runControl->DeleteRunByNumber(m_runDataGroup, monitorRun, false, 0);
    // The mode is always fast monitoring, whatever the active set says, and the name is the one
    // OnRunParameterChanged keeps up to date.
    runControl->StartRecording(m_runDataGroup, monitorRun, m_monitorRunName, RecordingModeFastMonitor, 0.0, false,
                               NoStopTime);
    const ZNumberedObjectID monitor(RunNamespaceName, MonitorRunNumber);
    NoteStart(NoStart, CollectionKind::Recording, monitor);
    ZRunEventArgs created(MonitorRunNumber, 0);
    RunCreated.Raise(*this, created);
    // Works because the state is still Idle; it changes only after this handler has returned Ok.
    SelectRun(monitor);
    m_lastHardwareError = StartHardwareSampling();
    if (m_lastHardwareError != 0) {
        AbandonStart();
        return HardwareError;
    }
    // StartHardwareSampling has reset the member, so the refusal is put back: a sensor error of 5
    // followed by a good start ends as 5, not 0.
    m_lastHardwareError = rateError;
    state = Monitoring;
    SetKeepSystemAwake(2);
    return Ok;
}

// ---- Sensors' periods and the hardware start ----

SamplingRate ZExperimentControl::RateForPurpose(ZExperimentSettings& working, const Drosk::ISensor& sensor,
                                                int purpose) const
{
    // Chooses a sensor's period from the working settings. In the calls made here, purpose 1 is a
    // recording and 3 is monitoring; an unknown purpose gives an absent rate, which the caller
    // turns into NaN.
    SensorSettingsCollection& collection = working.GetSensorSettingsCollection();
    const ISensorSettings* entry = collection.value(sensor.GetUuid(), nullptr);
    switch (purpose) {
    case 1:
    case 2:
        if (working.HasNoActiveSensor())
            return working.GetCommonSamplingRate();
        if (entry != nullptr)
            return entry->GetSamplingRate();
        // In the calibration group a sensor without an entry follows the collection's first entry
        // rather than the common rate.
        if (m_runDataGroup == CalibrationDataGroup && !collection.isEmpty() && collection.first() != nullptr)
            return collection.first()->GetSamplingRate();
        return working.GetCommonSamplingRate();
    case 3: {
        // A sensor without an entry samples at the common rate, never at an
        // undefined period.
        if (entry == nullptr)
            return working.GetCommonSamplingRate();
        const SamplingRate rate = entry->GetSamplingRate();
        // A period of zero would be no usable setting: an entry of 0 s falls back to the common
        // rate, while one of 0.001 s is kept.
        if (std::fabs(rate.ToSeconds().ToDouble()) < ZeroRateTolerance)
            return working.GetCommonSamplingRate();
        return rate;
    }
    default:
        return SamplingRate();
    }
}

int ZExperimentControl::ConfigureSensorSamplingRates(int purpose)
{
    // Every sensor gets its period even when one before it refused; the
    // first refusal is the answer and each one is logged.
    m_lastHardwareError = 0;
    ZExperimentSettings* working = InitializedWorkingSettings("ConfigureSensorSamplingRates");
    if (working == nullptr)
        return m_lastHardwareError = FailedToStartSamplingHardwareError;
    for (Drosk::ISensor* sensor : ConnectedSensors()) {
        if (!sensor->HasSettableSampleRate())
            continue;
        const SamplingRate rate = RateForPurpose(*working, *sensor, purpose);
        // An absent rate goes to the sensor as NaN, so it is not mistaken for a period of zero.
        const double seconds =
            rate.IsPresent() ? rate.ToSeconds().ToDouble() : std::numeric_limits<double>::quiet_NaN();
        const int error = sensor->SetSampleRate(seconds);
        if (error == 0)
            continue;
        qWarning().noquote() << QStringLiteral("ZExperimentControl::ConfigureSensorSamplingRates: %1 refused the "
                                               "period %2 s (error %3)")
                                    .arg(sensor->GetName())
                                    .arg(seconds)
                                    .arg(error);
        // Keeps the first refusal: answers of 0, 7 and 3 from three sensors leave 7.
        if (m_lastHardwareError == 0)
            m_lastHardwareError = error;
    }
    return m_lastHardwareError;
}

int ZExperimentControl::StartHardwareSampling()
{
    m_lastHardwareError = 0;
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    // Missing hardware counts as success, which lets a start allowed without sensors go through.
    if (hardware == nullptr)
        return m_lastHardwareError;
    hardware->SetAuxiliaryFlag(false);
    m_lastHardwareError = hardware->StartSampling(false);
    return m_lastHardwareError;
}

// ---- While a recording runs ----

void ZExperimentControl::OnStartConditionTriggered(Conditions::ICondition& condition,
                                                   Conditions::ZConditionTriggeredEventArgs& args)
{
    // Removed at once so that the condition starts the run only one time. The delegate is built
    // anew, so its object and method must match those given to AddHandler.
    condition.Triggered.RemoveHandler(ControlConditionDelegate(this, &ZExperimentControl::OnStartConditionTriggered));
    auto& working = static_cast<ZExperimentSettings&>(*m_workingSettings);
    const ZStartCondition& start = working.GetStartCondition();
    const double preData = PreDataSeconds(start);
    // The trigger lies at the condition's offset plus the event's value: an offset of 0.5 and a
    // value of 12 give 12.5. If the sum is absent, NaN is passed on.
    const double triggerTime = NumberOrNaN(ZDataValue(start.GetOffset()) + args.value);
    if (ZData::IRepositoryRunControl* runControl = CurrentRunControl())
        runControl->EndPreStart(triggerTime, preData);
    ZStopCondition& stop = working.GetStopCondition();
    // Armed only now, so the stop condition cannot end a recording that is still waiting for its
    // start.
    if (stop.IsActive())
        stop.Arm();
    // Set before the state change, so whatever reacts to the change already sees that a condition
    // caused it.
    m_conditionInitiated = true;
    ChangeState(Recording);
}

void ZExperimentControl::OnStopConditionTriggered(Conditions::ICondition&,
                                                  Conditions::ZConditionTriggeredEventArgs& args)
{
    m_conditionInitiated = true;
    // The limit is set before the stop is scheduled, because sampling goes on until the timer
    // fires and the run's end should be the trigger value.
    if (ZData::IRepositoryRunControl* runControl = CurrentRunControl())
        runControl->SetCollectionLimit(NumberOrNaN(args.value));
    // The stop runs from the event loop, not inside the condition's own event, which is still
    // being raised here.
    DeferStop();
}

void ZExperimentControl::MakeDeferredStop()
{
    if (m_deferredStop != nullptr)
        return;
    m_deferredStop = std::make_unique<ZTimer>(true);
    // With an interval of 0 a Qt timer fires as soon as the event loop has handled what is
    // pending.
    m_deferredStop->QtTimer().setInterval(0);
    m_deferredStop->Elapsed.AddHandler(ZTwoArgDelegate<ZExperimentControl, ZExperimentControl, ZTimer&,
                                                       ZTimerElapsedEventArgs&>(this, &ZExperimentControl::OnDeferredStop));
}

void ZExperimentControl::DeferStop()
{
    // Only a controller never initialized makes its timer here.
    MakeDeferredStop();
    m_deferredStop->Start();
}

void ZExperimentControl::CancelDeferredStop()
{
    // The timer exists only once MakeDeferredStop has run, so it may be null here. Stopping it
    // keeps a pending stop from ending a later recording.
    if (m_deferredStop != nullptr)
        m_deferredStop->Stop();
}

void ZExperimentControl::OnDeferredStop(ZTimer&, ZTimerElapsedEventArgs&)
{
    Stop();
}

void ZExperimentControl::OnHardwareTriggerEvent(int frame)
{
    // A frame may be reported on another thread. The call is then repeated on the controller's own
    // thread, so the state below is touched from there only.
    if (!IsOnHomeThread()) {
        RunOnHomeThread([this, frame] { OnHardwareTriggerEvent(frame); });
        return;
    }
    const Drosk::IFrameMode* frameMode = HardwareFrameMode();
    // Read after the change of thread: the trigger may have been disarmed in the meantime, and the
    // late frame is then dropped.
    if (frameMode == nullptr || !frameMode->IsHardwareTriggerArmed())
        return;
    // One frame ends the recording, so the handler goes before the stop is scheduled and a second
    // frame cannot schedule another.
    UnsubscribeHardwareTrigger();
    DeferStop();
}

void ZExperimentControl::UnsubscribeHardwareTrigger()
{
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
        hardware->FrameComplete.RemoveHandler(ControlFrameDelegate(this, &ZExperimentControl::OnHardwareTriggerEvent));
}

void ZExperimentControl::UnsubscribeConditions()
{
    // The cast also gives null for a controller without working settings, in which case only the
    // hardware handler is removed.
    if (auto* working = dynamic_cast<ZExperimentSettings*>(m_workingSettings.get())) {
        // Disarmed before the handler is removed, so the condition no longer watches its source
        // once nobody listens.
        working->GetStartCondition().Disarm();
        working->GetStartCondition().Triggered.RemoveHandler(
            ControlConditionDelegate(this, &ZExperimentControl::OnStartConditionTriggered));
        working->GetStopCondition().Disarm();
        working->GetStopCondition().Triggered.RemoveHandler(
            ControlConditionDelegate(this, &ZExperimentControl::OnStopConditionTriggered));
    }
    UnsubscribeHardwareTrigger();
}
