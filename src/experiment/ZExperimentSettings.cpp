/*
 * Holds one set of experiment settings: sampling rates, attached sensors, recording and tool mode,
 * and the run being played back with a remembered position per run. A set listens to the
 * controller, the hardware, its sensor settings and its conditions, updates itself and raises its
 * own events in turn. Hardware events are first moved to the controller's thread. Replay is driven
 * through the current run control, and around starts and stops m_positionLock keeps remembered
 * positions from being overwritten. Changes that replace the playback run also note the old one in
 * m_replacedRuns, so that a later restore can bring it back.
 */
#include "experiment/ZExperimentSettings.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/measurements/base/IDataReplayControl.h"
#include "data/repository/IRepositoryRunControl.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/StandardSamplingRates.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZSensorSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/api/IFrameMode.h"

#include <QtCore/QDebug>
#include <QtCore/QTextStream>

#include <limits>
#include <memory>

using namespace ExperimentControls;

namespace {

// Stored in the position map, infinity means the run is known but has no remembered place, which
// GetPlaybackPosition treats differently from a run with no entry.
constexpr double NoPlaybackPosition = std::numeric_limits<double>::infinity();

// The pointer is built on first use and shared by the three default-settings methods, so none of
// them depends on the order in which static objects are initialised.
std::unique_ptr<ZExperimentSettings>& DefaultSettingsSlot()
{
    static std::unique_ptr<ZExperimentSettings> settings;
    return settings;
}

template <class Record>
using SettingsRunDelegate =
    ZTwoArgDelegate<ZExperimentSettings, ZExperimentSettings, IExperimentControl&, Record&>;
using SettingsHardwareDelegate =
    ZTwoArgDelegate<ZExperimentSettings, ZExperimentSettings, Drosk::IDrosk&, Drosk::SensorEventArgs&>;
using SettingsConditionDelegate = ZTwoArgDelegate<ZExperimentSettings, ZExperimentSettings, Conditions::ICondition&,
                                                  Conditions::ZConditionEventArgs&>;
using SensorSettingsChangedDelegate = ZTwoArgDelegate<ZExperimentSettings, ZExperimentSettings, ISensorSettings&,
                                                      ZExperimentSensorSettingsEventArgs&>;
using SensorRateDelegate = ZTwoArgDelegate<ZExperimentSettings, ZExperimentSettings, IExperimentControl&,
                                           Conditions::ZSensorSamplingRateEventArgs&>;

}  // namespace

// A set with an id follows the current run and the hardware from the start.
ZExperimentSettings::ZExperimentSettings(int id) : m_id(id), m_commonRate(20.0, UnitIds::Hertz)
{
    SetRunEventsSubscribed(true, true);
    SetHardwareEventsSubscribed(Drosk::IDrosk::Current(), true);
    UpdateCommonRateOptions();
}

// The default set has id 0 and follows only removal, deletion and restoring of runs: its playback
// run is not filled in from the current run, and hardware changes do not reach it.
ZExperimentSettings::ZExperimentSettings() : m_id(0), m_commonRate(20.0, UnitIds::Hertz)
{
    SetRunEventsSubscribed(true, false);
}

ZExperimentSettings::~ZExperimentSettings()
{
    // Both constructors end up here, so the CurrentRunChanged handler is taken off even for a set
    // that never added it.
    SetRunEventsSubscribed(false, true);
    // For a set that never subscribed to hardware the pointer is null and the call returns at
    // once.
    SetHardwareEventsSubscribed(m_subscribedHardware, false);
    UnsubscribeAndDeleteAttached();
    // Parked settings are owned here too and must leave the controller before they are deleted, or
    // it would keep handlers to dead objects.
    for (ISensorSettings* parked : std::as_const(m_parkedSensorSettings))
        static_cast<ZSensorSettings*>(parked)->UnsubscribeFromController();
    m_parkedSensorSettings.DeleteAll();
}

// Builds the default set on the first call; the reference stays valid until
// DeleteDefaultExperimentSettings, after which the next call builds a new set.
ZExperimentSettings& ZExperimentSettings::GetDefaultExperimentSettings()
{
    std::unique_ptr<ZExperimentSettings>& slot = DefaultSettingsSlot();
    if (!slot)
        slot = std::make_unique<ZExperimentSettings>();
    return *slot;
}

// Asks without creating the set, unlike GetDefaultExperimentSettings.
bool ZExperimentSettings::HasDefaultExperimentSettings()
{
    return DefaultSettingsSlot() != nullptr;
}

void ZExperimentSettings::DeleteDefaultExperimentSettings()
{
    DefaultSettingsSlot().reset();
}

// ---- Subscriptions ----

void ZExperimentSettings::SetRunEventsSubscribed(bool subscribe, bool withCurrentRunChanged)
{
    // Unsubscribing takes the lookup for a controller that already exists; if there is none, there
    // are no handlers left to remove.
    ZExperimentControl* control = subscribe ? ZExperimentControl::Instance() : ZExperimentControl::ExistingInstance();
    if (control == nullptr)
        return;
    using RunDelegate = SettingsRunDelegate<ZRunEventArgs>;
    if (withCurrentRunChanged)
        SetSubscribed(control->CurrentRunChanged, RunDelegate(this, &ZExperimentSettings::OnCurrentRunChanged),
                      subscribe);
    SetSubscribed(control->RunRemoved, RunDelegate(this, &ZExperimentSettings::OnRunRemoved), subscribe);
    SetSubscribed(control->RunDeleted, RunDelegate(this, &ZExperimentSettings::OnRunDeleted), subscribe);
    SetSubscribed(control->RunRestored, RunDelegate(this, &ZExperimentSettings::OnRunRestored), subscribe);
}

void ZExperimentSettings::SetHardwareEventsSubscribed(Drosk::IDrosk* hardware, bool subscribe)
{
    // The hardware root may be gone by the time a set is destroyed; only
    // the root subscribed to (and still current) is unsubscribed.
    if (hardware == nullptr || (!subscribe && hardware != Drosk::IDrosk::Current()))
        return;
    SetSubscribed(hardware->SensorSamplePeriodChanged,
                  SettingsHardwareDelegate(this, &ZExperimentSettings::OnHardwareSensorRateChanged), subscribe);
    SetSubscribed(hardware->SensorAdded, SettingsHardwareDelegate(this, &ZExperimentSettings::OnHardwareSensorAdded),
                  subscribe);
    // Remembered so that the destructor can tell whether the current hardware root is still the
    // one subscribed to.
    m_subscribedHardware = subscribe ? hardware : nullptr;
}

void ZExperimentSettings::SetSensorSettingsSubscribed(ZSensorSettings& settings, bool subscribe, bool withRateChanging)
{
    SetSubscribed(settings.SettingsChanged,
                  SensorSettingsChangedDelegate(this, &ZExperimentSettings::OnSensorSettingsChanged), subscribe);
    SetSubscribed(settings.RateChanged, SensorRateDelegate(this, &ZExperimentSettings::OnSensorRateChanged), subscribe);
    // The flag counts only when subscribing; removal takes off all three handlers whatever was
    // asked. CopyFrom passes false, so copied sensor settings do not report RateChanging to this
    // set.
    if (withRateChanging || !subscribe)
        SetSubscribed(settings.RateChanging, SensorRateDelegate(this, &ZExperimentSettings::OnSensorRateChanging),
                      subscribe);
}

void ZExperimentSettings::UnsubscribeAndDeleteAttached()
{
    // Handlers come off before the objects are deleted, and the map is emptied last because this
    // loop still needs it.
    for (ISensorSettings* attached : std::as_const(m_sensorSettings))
        SetSensorSettingsSubscribed(*static_cast<ZSensorSettings*>(attached), false, true);
    // The group points into the attached objects: it must not outlive them.
    m_sensorGroup.clear();
    m_sensorSettings.DeleteAll();
}

// ---- Events ----

void ZExperimentSettings::RaiseSettingsEvent(ZEvent<IExperimentSettings&, ZExperimentSettingsEventArgs&>& event)
{
    // The arguments live on the stack and carry only the set's id, so a handler must not keep a
    // reference to them after it returns.
    ZExperimentSettingsEventArgs args(m_id);
    event.Raise(*this, args);
}

void ZExperimentSettings::RaisePlaybackRunChanged(int newRun, int oldRun)
{
    ZRunEventArgs args(newRun, oldRun);
    PlaybackRunChanged.Raise(*this, args);
}

void ZExperimentSettings::NotifySettingsChanged()
{
    RaiseSettingsEvent(SettingsChanged);
}

void ZExperimentSettings::OnSensorSettingsChanged(ISensorSettings&, ZExperimentSensorSettingsEventArgs&)
{
    NotifySettingsChanged();
}

void ZExperimentSettings::OnConditionChanged(Conditions::ICondition&, Conditions::ZConditionEventArgs&)
{
    RaiseSettingsEvent(ConditionsChanged);
}

// Raises ConditionsChanged itself, because gaining a condition changes the set although the
// condition has not changed.
void ZExperimentSettings::AttachCondition(Conditions::ICondition& condition)
{
    condition.Changed.AddHandler(SettingsConditionDelegate(this, &ZExperimentSettings::OnConditionChanged));
    RaiseSettingsEvent(ConditionsChanged);
}

void ZExperimentSettings::DetachCondition(Conditions::ICondition& condition)
{
    // A new delegate with the same object and method names the handler to remove; none is stored
    // from AttachCondition.
    condition.Changed.RemoveHandler(SettingsConditionDelegate(this, &ZExperimentSettings::OnConditionChanged));
    RaiseSettingsEvent(ConditionsChanged);
}

// ---- Run events ----

void ZExperimentSettings::OnCurrentRunChanged(IExperimentControl&, ZRunEventArgs& args)
{
    // Number 0 means no playback run yet, so the first current run fills the gap and a run chosen
    // earlier is left alone.
    if (m_playbackRun.GetNumber() == 0)
        m_playbackRun = ZNumberedObjectID(RunNamespaceName, args.runNumber);
}

// Falls back to the last live run when the playback run is removed. With run 3 playing back and
// runs 1 and 2 returned as live, 3 goes into m_replacedRuns, run 2 takes over and, in playback
// mode, the event reports 2 replacing 3. With no live runs the playback run becomes empty.
void ZExperimentSettings::OnRunRemoved(IExperimentControl& sender, ZRunEventArgs& args)
{
    const int removed = args.runNumber;
    if (removed != m_playbackRun.GetNumber())
        return;
    m_replacedRuns.append(removed);
    const QList<int> live = sender.GetRunNumbers();
    m_playbackRun = live.isEmpty() ? ZNumberedObjectID() : ZNumberedObjectID(RunNamespaceName, live.last());
    if (m_toolMode == ToolModePlayback)
        RaisePlaybackRunChanged(m_playbackRun.GetNumber(), removed);
}

// A final deletion uses up the note made when the run was replaced, so a later restore of that
// number no longer changes the playback run.
void ZExperimentSettings::OnRunDeleted(IExperimentControl&, ZRunEventArgs& args)
{
    // SetPlaybackRun can note the same number more than once, so the newest entry is taken and
    // older ones stay.
    const int index = m_replacedRuns.lastIndexOf(args.runNumber);
    if (index < 0)
        return;
    m_replacedRuns.removeAt(index);
    RaisePlaybackRunChanged(m_playbackRun.GetNumber(), args.runNumber);
}

// Brings a replaced run back as the playback run; a restored run that was never replaced here is
// ignored.
void ZExperimentSettings::OnRunRestored(IExperimentControl&, ZRunEventArgs& args)
{
    const int index = m_replacedRuns.lastIndexOf(args.runNumber);
    if (index < 0)
        return;
    m_replacedRuns.removeAt(index);
    m_playbackRun = ZNumberedObjectID(RunNamespaceName, args.runNumber);
    RaisePlaybackRunChanged(args.runNumber, args.runNumber);
}

// ---- Modes ----

bool ZExperimentSettings::IsActiveSettings() const
{
    // Compares ids, not addresses, and answers false while there is no controller.
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return control != nullptr && control->GetActiveExperimentSettings().GetId() == m_id;
}

void ZExperimentSettings::TellFrameModeFastMonitor(bool fastMonitor) const
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return;
    if (Drosk::IFrameMode* frameMode = hardware->GetFrameMode())
        frameMode->SetFastMonitorMode(fastMonitor);
}

void ZExperimentSettings::SetRecordingMode(int mode)
{
    if (mode == m_recordingMode)
        return;
    // Built before m_recordingMode is overwritten, since the event carries both the old and the
    // new mode.
    ZExperimentSettingsRecordingModeEventArgs args(m_id, m_recordingMode, mode);
    TellFrameModeFastMonitor(mode == RecordingModeFastMonitor);
    // True only when fast monitoring is entered or left; a change between two other modes gives
    // false != false and leaves the common rate alone.
    const bool fastMonitorChanged =
        (m_recordingMode == RecordingModeFastMonitor) != (mode == RecordingModeFastMonitor);
    m_recordingMode = mode;
    if (m_useCommonRate && fastMonitorChanged && m_sensorSettings.contains(m_targetSensor))
        AdjustCommonSamplingRate(5, m_sensorSettings.value(m_targetSensor)->GetSensor());
    // Raised last, so handlers already see the new mode and any adjusted rate.
    RecordingModeChanged.Raise(*this, args);
}

void ZExperimentSettings::SetToolMode(int mode)
{
    if (mode == m_toolMode)
        return;
    // The position has to be read while the replay still exists, before the stop below can end it.
    if (m_toolMode == ToolModePlayback)
        SetPlaybackPosition(m_playbackRun.GetNumber(), GetReplayPosition());
    m_toolMode = mode;
    if (mode == ToolModeRecord) {
        ZExperimentControl::Instance()->Stop();
    } else if (mode == ToolModePlayback) {
        // Position writes made under the lock are dropped, which keeps the remembered place for
        // the seek that follows.
        m_positionLock = true;
        ZExperimentControl::Instance()->StartPlayback();
        m_positionLock = false;
        SeekReplayTo(GetPlaybackPosition(m_playbackRun.GetNumber()));
    }
    RaiseSettingsEvent(ToolModeChanged);
}

// Raises the event on every call, even when the option is unchanged, unlike SetRemoteRecording.
void ZExperimentSettings::SetAuxiliaryOption(bool option)
{
    m_auxiliaryOption = option;
    RaiseSettingsEvent(AuxiliaryOptionChanged);
}

void ZExperimentSettings::SetRemoteRecording(bool remote)
{
    if (remote == m_remoteRecording)
        return;
    m_remoteRecording = remote;
    RaiseSettingsEvent(SettingsChanged);
}

void ZExperimentSettings::SetCommonSamplingRate(SamplingRate rate)
{
    // Stores the rate without handing it to the attached sensor settings; SetActiveSensorSettings
    // does that when it returns to the common rate.
    m_commonRate = rate;
    RaiseSettingsEvent(CommonSamplingRateChanged);
}

// A null id clears the target. Any other id must belong to a sensor the hardware finds and whose
// interface is ready; otherwise the earlier target stays.
void ZExperimentSettings::SetTargetSensor(ExperimentUID sensor)
{
    if (!sensor.isNull()) {
        Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
        Drosk::ISensor* found = hardware != nullptr ? hardware->FindSensorByUuid(sensor) : nullptr;
        if (found == nullptr || !found->IsInterfaceReady())
            return;
        const QString name = found->GetName();
        qDebug() << "ZExperimentSettings::SetTargetSensor"
                 << " : " << name;
    }
    m_targetSensor = sensor;
}

void ZExperimentSettings::SetUseCommonSamplingRate(bool use)
{
    // Turning the common rate on can be refused by CanUseCommonSamplingRate, and then no event is
    // raised, so callers should read the value back.
    if (use == m_useCommonRate || (use && !CanUseCommonSamplingRate()))
        return;
    m_useCommonRate = use;
    // The active and target sensors belong to the earlier choice, so both are cleared whichever
    // way the switch goes.
    m_activeSensor = ExperimentUID();
    m_targetSensor = ExperimentUID();
    RaiseSettingsEvent(CommonSamplingRateChanged);
}

// ---- Sensors ----

ISensorSettings* ZExperimentSettings::GetActiveSensorSettings()
{
    if (m_activeSensor.isNull())
        return nullptr;
    // The active id can outlast its settings, for instance after ClearSensorSettings, and the
    // lookup then yields null.
    return m_sensorSettings.value(m_activeSensor, nullptr);
}

Drosk::ISensor* ZExperimentSettings::GetActiveSensor()
{
    ISensorSettings* settings = GetActiveSensorSettings();
    return settings != nullptr ? settings->GetSensor() : nullptr;
}

// A null id selects the common rate again, while an id that is not attached is ignored.
void ZExperimentSettings::SetActiveSensor(ExperimentUID sensor, bool apply)
{
    if (!sensor.isNull() && !m_sensorSettings.contains(sensor))
        return;
    SetActiveSensorSettings(sensor.isNull() ? nullptr : m_sensorSettings.value(sensor), apply);
}

// Switches between two ways of sampling: settings for a sensor make it the active one and turn the
// common rate off, while null turns the common rate back on and gives it to all attached sensors.
void ZExperimentSettings::SetActiveSensorSettings(ISensorSettings* settings, bool apply)
{
    if (settings != nullptr) {
        Drosk::ISensor* sensor = settings->GetSensor();
        const ExperimentUID uuid = sensor != nullptr ? sensor->GetUuid() : ExperimentUID();
        if (uuid == m_activeSensor || !m_sensorSettings.contains(uuid))
            return;
        m_activeSensor = uuid;
        m_useCommonRate = false;
        // With apply, every attached sensor starts from the common rate, not only the one that
        // became active.
        if (apply)
            for (ISensorSettings* attached : std::as_const(m_sensorSettings))
                attached->SetSamplingRate(m_commonRate, true);
        RaiseSettingsEvent(ActiveSensorChanged);
        return;
    }
    // If all sensors run at 20 Hz and apply is set, 20 Hz becomes the common rate. If the rates
    // differ, or apply is not set, the rate is adjusted by the active sensor, which is why
    // m_activeSensor is cleared only afterwards.
    SamplingRate shared;
    if (AllSensorsHaveSameRate(shared) && apply)
        m_commonRate = shared;
    else if (ISensorSettings* active = GetActiveSensorSettings())
        AdjustCommonSamplingRate(2, active->GetSensor());
    m_activeSensor = ExperimentUID();
    m_useCommonRate = true;
    for (ISensorSettings* attached : std::as_const(m_sensorSettings))
        static_cast<ZSensorSettings*>(attached)->ApplySamplingRate(m_commonRate, false);
    RaiseSettingsEvent(ActiveSensorChanged);
}

void ZExperimentSettings::OnHardwareSensorAdded(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    Drosk::ISensor* sensor = args.sensor;
    if (sensor == nullptr)
        return;
    RunForSensorOnControllerThread(sensor, [this](Drosk::ISensor* found) { FollowAddedHardwareSensor(found); });
}

void ZExperimentSettings::FollowAddedHardwareSensor(Drosk::ISensor* sensor)
{
    if (!sensor->HasSettableSampleRate())
        return;
    // The value is taken in seconds, so it is a period: 0.05 s corresponds to 20 Hz.
    const SamplingRate fastest(sensor->GetMaxSampleRate(true, true), UnitIds::Seconds);
    if (ISensorSettings* attached = m_sensorSettings.value(sensor->GetUuid(), nullptr)) {
        if (fastest > attached->GetSamplingRate())
            attached->SetSamplingRate(fastest, false);
        else
            static_cast<ZSensorSettings*>(attached)->RebuildRateOptions();
    }
    // Sent even when the sensor is not attached to this set, but not for a sensor whose rate
    // cannot be set.
    NotifySettingsChanged();
}

void ZExperimentSettings::OnHardwareSensorRateChanged(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    Drosk::ISensor* sensor = args.sensor;
    if (sensor == nullptr)
        return;
    RunForSensorOnControllerThread(sensor, [this](Drosk::ISensor* found) { FollowHardwareSensorRate(found); });
}

void ZExperimentSettings::FollowHardwareSensorRate(Drosk::ISensor* sensor)
{
    // Hardware rates belong to the active set; without this check every subscribed set would take
    // them over.
    if (!IsActiveSettings())
        return;
    if (ISensorSettings* attached = m_sensorSettings.value(sensor->GetUuid(), nullptr)) {
        SamplingRate period(sensor->GetSampleRate(true), UnitIds::Seconds);
        // Keeps the unit the setting already uses: a hardware period of 0.05 s is stored as 20 Hz
        // if the setting is in hertz.
        period.ConvertToUnit(attached->GetSamplingRate().GetUnit());
        attached->SetSamplingRate(period, false);
    }
    NotifySettingsChanged();
}

// Runs the work at once when there is no controller or the caller is already on its thread;
// otherwise the work is posted and can run after this method has returned.
void ZExperimentSettings::RunForSensorOnControllerThread(Drosk::ISensor* sensor,
                                                         std::function<void(Drosk::ISensor*)> work)
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control == nullptr || control->IsOnHomeThread()) {
        work(sensor);
        return;
    }
    // Posted work finds the set gone when the controller let it go
    // meanwhile, and a sensor the hardware let go is not reached.
    control->RunForSensorOnHomeThread(sensor, [control, this, work = std::move(work)](Drosk::ISensor* found) {
        // Until this check passes, the captured pointer may refer to a destroyed set, so it is
        // only handed over for comparison and not used.
        if (control->HoldsSettings(this))
            work(found);
    });
}

// ---- Playback ----

void ZExperimentSettings::SetPlaybackPosition(int runNumber, double position)
{
    // Dropped silently while a replay is being started or stopped, so that the change cannot
    // overwrite the remembered place.
    if (m_positionLock)
        return;
    m_playbackPositions.insert(runNumber, position);
}

// With stored entries 3 at 12.5 and 4 at infinity, run 3 gives 12.5, run 4 gives the replay's
// start time during playback, and run 5, which has no entry, gives infinity.
double ZExperimentSettings::GetPlaybackPosition(int runNumber) const
{
    const auto found = m_playbackPositions.constFind(runNumber);
    if (found != m_playbackPositions.cend() && found.value() != NoPlaybackPosition)
        return found.value();
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (found != m_playbackPositions.cend() && control != nullptr && control->IsPlayingBack())
        if (ZData::IRepositoryRunControl* runControl = CurrentRunControl())
            if (ZData::IDataReplayControl* replay = runControl->GetReplayControl())
                return replay->GetReplayStartTime();
    return NoPlaybackPosition;
}

// Without a replay the result is infinity, and saving that marks the run as having no remembered
// place.
double ZExperimentSettings::GetReplayPosition() const
{
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    ZData::IDataReplayControl* replay = runControl != nullptr ? runControl->GetReplayControl() : nullptr;
    return replay != nullptr ? replay->GetReplayTime() : NoPlaybackPosition;
}

void ZExperimentSettings::SeekReplayTo(double position) const
{
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (ZData::IDataReplayControl* replay = runControl != nullptr ? runControl->GetReplayControl() : nullptr)
        replay->Seek(position);
}

// Looks at the set the controller is running with, which is asked for separately from the active
// set IsActiveSettings compares.
bool ZExperimentSettings::IsRunningSetOfController() const
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return control != nullptr && control->GetRunningExperimentSettings().GetId() == m_id;
}

void ZExperimentSettings::SetPlaybackRun(ZNumberedObjectID run, bool force)
{
    if (run == m_playbackRun && !force)
        return;
    ZExperimentControl* control = ZExperimentControl::Instance();
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    const ZNumberedObjectID old = m_playbackRun;
    bool resume = false;
    if (control->IsPlayingBack() && IsRunningSetOfController()) {
        // Saved before StopReplay, because the position is read from the replay itself.
        SetPlaybackPosition(old.GetNumber(), GetReplayPosition());
        m_replacedRuns.append(old.GetNumber());
        if (runControl != nullptr)
            runControl->StopReplay();
        resume = true;
    }
    m_playbackRun = run;
    if (resume) {
        if (runControl != nullptr)
            runControl->StartReplay(static_cast<unsigned>(run.GetNumber()));
        SeekReplayTo(GetPlaybackPosition(run.GetNumber()));
    }
    if (control->IsPlayingBack())
        RaisePlaybackRunChanged(run.GetNumber(), old.GetNumber());
}

void ZExperimentSettings::SetPlaybackSpeed(int speed)
{
    m_playbackSpeed = speed;
    ZExperimentControl::Instance()->SetPlaybackSpeed(speed);
    RaiseSettingsEvent(PlaybackSpeedChanged);
}

void ZExperimentSettings::SetPlaybackRepeat(bool repeat)
{
    m_playbackRepeat = repeat;
    // With no replay control the choice is only stored, and the event is raised all the same.
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (ZData::IDataReplayControl* replay = runControl != nullptr ? runControl->GetReplayControl() : nullptr)
        replay->SetLooping(repeat);
    RaiseSettingsEvent(PlaybackRepeatChanged);
}

void ZExperimentSettings::BeginReplayOfPlaybackRun(void*)
{
    // The repository's replay start takes the run number alone; the
    // caller's context has nowhere to go.
    if (ZData::IRepositoryRunControl* runControl = CurrentRunControl())
        runControl->StartReplay(static_cast<unsigned>(m_playbackRun.GetNumber()));
}

// Starts the replay through the run control and sets the tool mode directly, so unlike SetToolMode
// it neither calls the controller nor raises ToolModeChanged.
void ZExperimentSettings::PreparePlayback(void* context)
{
    m_positionLock = true;
    BeginReplayOfPlaybackRun(context);
    m_positionLock = false;
    SeekReplayTo(GetPlaybackPosition(m_playbackRun.GetNumber()));
    m_toolMode = ToolModePlayback;
}

void ZExperimentSettings::RestorePlaybackState()
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    // Playback is not resumed while the controller is sampling; the set then stays in playback
    // mode without a replay.
    if (m_toolMode == ToolModePlayback && !control->IsSampling()) {
        if (m_playbackRun.GetNumber() == 0) {
            // With no run to replay, playback mode cannot be kept up, so the set goes back to
            // recording mode and listeners are told.
            SetToolMode(ToolModeRecord);
        } else {
            m_positionLock = true;
            control->StartPlayback();
            m_positionLock = false;
            SeekReplayTo(GetPlaybackPosition(m_playbackRun.GetNumber()));
        }
    }
    // Done whatever the tool mode, because the frame mode belongs to the hardware and may still
    // reflect another set.
    TellFrameModeFastMonitor(m_recordingMode == RecordingModeFastMonitor);
}

// Counterpart of RestorePlaybackState: it stops the replay but leaves m_toolMode at playback,
// which is how the restore knows to start it again.
void ZExperimentSettings::SavePlaybackState()
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    if (m_toolMode != ToolModePlayback || !control->IsPlayingBack())
        return;
    SetPlaybackPosition(m_playbackRun.GetNumber(), GetReplayPosition());
    // Keeps the position saved just above from being overwritten while playback stops.
    m_positionLock = true;
    control->StopPlayback();
    m_positionLock = false;
}

// ---- Copies ----

void ZExperimentSettings::CopyFrom(const ZExperimentSettings& other)
{
    m_rateReentryCount = 0;
    UpdateCommonRateOptions();
    m_recordingMode = other.m_recordingMode;
    m_commonRate = other.m_commonRate;
    m_useCommonRate = other.m_useCommonRate;
    m_playbackRun = other.m_playbackRun;
    m_activeSensor = other.m_activeSensor;
    UnsubscribeAndDeleteAttached();
    for (ISensorSettings* source : std::as_const(other.m_sensorSettings)) {
        // The clone gets this set's id, and this set owns it from here on.
        ZSensorSettings* clone = static_cast<const ZSensorSettings*>(source)->Clone(m_id);
        const Drosk::ISensor* sensor = clone->GetSensor();
        m_sensorSettings.insert(sensor != nullptr ? sensor->GetUuid() : ExperimentUID(), clone);
        SetSensorSettingsSubscribed(*clone, true, false);
    }
    // Linking needs all clones in the map, so it waits for the loop above to finish. Every ordered
    // pair is visited, a clone with itself included: three sensors make nine calls.
    for (ISensorSettings* a : std::as_const(m_sensorSettings))
        for (ISensorSettings* b : std::as_const(m_sensorSettings))
            static_cast<ZSensorSettings*>(a)->LinkWith(static_cast<ZSensorSettings*>(b));
    m_startCondition.CopyFrom(other.m_startCondition);
    m_stopCondition.CopyFrom(other.m_stopCondition);
    // Only the run numbers are taken over, not the places in them, so the copy replays those runs
    // from their start.
    for (auto position = other.m_playbackPositions.cbegin(); position != other.m_playbackPositions.cend(); ++position)
        m_playbackPositions.insert(position.key(), NoPlaybackPosition);
}

// Parked settings and the active sensor id are left untouched; StopSampling calls this on the
// controller's working set.
void ZExperimentSettings::ClearSensorSettings()
{
    UnsubscribeAndDeleteAttached();
}

QString ZExperimentSettings::ToString() const
{
    QString text;
    QTextStream stream(&text);
    stream << "EC::Settings ID = " << m_id << ", Common SR = " << m_commonRate.ToString()
           << ", UseCommon = " << (m_useCommonRate ? 1 : 0) << ", Recording mode = " << RecordingModeName(m_recordingMode);
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    // The name is looked up in the hardware, so an active sensor that is no longer found there is
    // left out of the text.
    if (Drosk::ISensor* active = hardware != nullptr && !m_activeSensor.isNull()
                                     ? hardware->FindSensorByUuid(m_activeSensor)
                                     : nullptr) {
        const QString name = active->GetName();
        stream << ", Active Sensor = " << name;
    }
    stream << "\n" << m_sensorSettings.ToString();
    stream.flush();
    return text;
}
