/*
 * Follows the experiment controller and the hardware manager and turns recording starts, recording
 * ends and the elapsed time into events for the page. The constructor gives the controller its
 * defaults and joins the event sources; the destructor leaves them through the same two
 * subscription methods. State changes arrive in OnControlStateChanged, which compares the old
 * state with the new one to find where a recording begins and ends. That handler and StopSampling
 * share the experiment timer and the id of the recorded run, so the order in which they touch them
 * matters. The controller is looked up where it is needed and may be null.
 */
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/UnitIds.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IDrosk.h"

#include <cmath>
#include <limits>

namespace {

using Self = ExperimentControlViewModel;
// Joining and leaving an event each build a fresh delegate from these aliases, so a handler is
// matched by its object and method. A removal has to name the same pair as the subscription did.
template <class Args>
using ControlEventDelegate = ZTwoArgDelegate<Self, Self, ExperimentControls::IExperimentControl&, Args&>;
template <class Args>
using HardwareEventDelegate = ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Args&>;
using HardwareNoticeDelegate = ZOneArgDelegate<Self, Self, Drosk::IDrosk&>;
using ParameterEventDelegate =
    ZTwoArgDelegate<Self, Self, ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs&>;
using ExperimentTimerDelegate = ZTwoArgDelegate<Self, Self, ZTimer&, ZTimerElapsedEventArgs&>;

constexpr int kContinuousRecordingMode = 1;

// Waiting for a trigger counts as recording. A start from Idle into WaitingForTrigger is therefore
// announced at once, and the later step to Recording is no second start.
bool IsRecordingState(int state)
{
    return state == ExperimentControls::WaitingForTrigger || state == ExperimentControls::Recording;
}

ScriptFragment BoolWord(bool value)
{
    return ScriptFragment{value ? "true" : "false"};
}

// An absent quantity becomes NaN, which keeps a missing experiment time distinct from a real time
// of 0.
double QuantityNumber(const ZPhysicalQuantity& quantity)
{
    return quantity.IsPresent() ? quantity.ToDouble() : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

ExperimentControlViewModel::ExperimentControlViewModel(const QUuid& id)
    : ViewModelBase(id, kType),
      m_scopeSampleRate(20.0, UnitIds::KiloHertz),
      m_workbookPageId(ZNumberedObjectID::Create(QStringLiteral("WorkbookPage")))
{
    SetPersistent(true);
    SetSaveable(false);
    // Without a controller (an engine that did not start) the view model
    // answers its requests with refusals instead of making one.
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance()) {
        SetControlSubscribed(*control, true);
        control->SetKeepEmptyRuns(false);
        // A controller can exist without active settings, and these defaults are then skipped. The
        // common rate of 20 Hz, one sample every 0.05 s, is separate from the 20 kHz scope rate
        // initialized above.
        if (ExperimentControls::IExperimentSettings* settings = control->FindActiveExperimentSettings()) {
            settings->SetCommonSamplingRate(SamplingRate(20.0, UnitIds::Hertz));
            settings->SetUseCommonSamplingRate(true);
            settings->SetRecordingMode(kContinuousRecordingMode);
        }
    }
    // This does not depend on the controller: hardware events are followed even when there is
    // none. The timer below gets its handler here but is not started.
    SetHardwareSubscribed(true);
    m_experimentTimer.Elapsed.AddHandler(ExperimentTimerDelegate(this, &ExperimentControlViewModel::OnExperimentTimer));
}

ExperimentControlViewModel::~ExperimentControlViewModel()
{
    // The timer is stopped and its handler removed first, so that no tick calls into the object
    // while the rest is taken down.
    m_experimentTimer.Stop();
    m_experimentTimer.Elapsed.RemoveHandler(
        ExperimentTimerDelegate(this, &ExperimentControlViewModel::OnExperimentTimer));
    SetHardwareSubscribed(false);
    // At shut-down the controller may be gone already; never make one then.
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance()) {
        // The controller's events are left before its settings are removed; otherwise whatever the
        // removal raises could call into an object that is being destroyed.
        SetControlSubscribed(*control, false);
        control->RemoveAllExperimentSettings(false);
    }
}

// One list serves both directions, so an event added here is also left again in the destructor. An
// event subscribed elsewhere would need its own removal, because the delegates hold a plain
// pointer to this object.
void ExperimentControlViewModel::SetControlSubscribed(ZExperimentControl& control, bool subscribe)
{
    using namespace ExperimentControls;
    SetSubscribed(control.ErrorOccurred,
                  ControlEventDelegate<ZExperimentControlErrorEventArgs>(this, &Self::OnControlError), subscribe);
    SetSubscribed(control.RecordingStateChanged,
                  ControlEventDelegate<ZExperimentControlEventArgs>(this, &Self::OnControlStateChanged), subscribe);
    // The leading colons name the class at global scope, where the header declares it, in spite of
    // the using directive above.
    SetSubscribed(control.PlaybackChanged, ControlEventDelegate<::PlaybackEventArgs>(this, &Self::OnPlaybackEvent),
                  subscribe);
    SetSubscribed(control.FileOpenStarted,
                  ControlEventDelegate<ZEventArgs>(this, &Self::OnExperimentControlFileOpenStarted), subscribe);
    SetSubscribed(control.FileOpenComplete,
                  ControlEventDelegate<ZEventArgs>(this, &Self::OnExperimentControlFileOpenComplete), subscribe);
    SetSubscribed(control.RunCreated, ControlEventDelegate<ZRunEventArgs>(this, &Self::OnControlRunCreated),
                  subscribe);
    SetSubscribed(control.RunDeleted, ControlEventDelegate<ZRunEventArgs>(this, &Self::OnControlRunDeleted),
                  subscribe);
    SetSubscribed(control.SubsystemReset, ControlEventDelegate<ZEventArgs>(this, &Self::OnControlReset), subscribe);
}

// The hardware manager and the parameter manager are tested separately, so a missing one does not
// keep the other from being joined or left.
void ExperimentControlViewModel::SetHardwareSubscribed(bool subscribe)
{
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current()) {
        using namespace Drosk;
        using Sensor = HardwareEventDelegate<SensorEventArgs>;
        SetSubscribed(hardware->HardwareResetComplete, HardwareNoticeDelegate(this, &Self::OnHardwareResetComplete),
                      subscribe);
        SetSubscribed(hardware->InterfaceAdded, HardwareEventDelegate<InterfaceEventArgs>(this, &Self::OnInterfaceAdded),
                      subscribe);
        SetSubscribed(hardware->InterfaceRemoved,
                      HardwareEventDelegate<InterfaceRemovedEventArgs>(this, &Self::OnInterfaceRemoved), subscribe);
        SetSubscribed(hardware->InterfaceConnected,
                      HardwareEventDelegate<InterfaceEventArgs>(this, &Self::OnInterfaceConnected), subscribe);
        // The manager tells an interface disconnected when it stopped
        // answering a connection request.
        SetSubscribed(hardware->InterfaceDisconnected,
                      HardwareEventDelegate<InterfaceEventArgs>(this, &Self::OnInterfaceNotResponding), subscribe);
        SetSubscribed(hardware->SensorConnected, Sensor(this, &Self::OnSensorConnected), subscribe);
        SetSubscribed(hardware->SensorDisconnected, Sensor(this, &Self::OnSensorDisconnected), subscribe);
        SetSubscribed(hardware->SensorTurnedOn, Sensor(this, &Self::OnSensorTurnedOn), subscribe);
        SetSubscribed(hardware->SensorTurnedOff, Sensor(this, &Self::OnSensorTurnedOff), subscribe);
        SetSubscribed(hardware->SensorAdded, Sensor(this, &Self::OnSensorAdded), subscribe);
        SetSubscribed(hardware->SensorRemoved, Sensor(this, &Self::OnSensorRemoved), subscribe);
        // Raised whenever the set of sensors changes, so qualifiers may change.
        SetSubscribed(hardware->SensorsChanged, Sensor(this, &Self::OnSensorNamingChanged), subscribe);
        SetSubscribed(hardware->MeasurementAdded,
                      HardwareEventDelegate<MeasurementAddedEventArgs>(this, &Self::OnMeasurementAdded), subscribe);
        SetSubscribed(hardware->MeasurementRemoved,
                      HardwareEventDelegate<MeasurementRemovedEventArgs>(this, &Self::OnMeasurementRemoved), subscribe);
        SetSubscribed(hardware->ChannelConnected,
                      HardwareEventDelegate<ChannelEventArgs>(this, &Self::OnChannelPlugChanged), subscribe);
        SetSubscribed(hardware->ChannelDisconnected,
                      HardwareEventDelegate<ChannelEventArgs>(this, &Self::OnChannelPlugChanged), subscribe);
        SetSubscribed(hardware->AccessoryConnected,
                      HardwareEventDelegate<AccessoryChangedEventArgs>(this, &Self::OnAccessoryConnected), subscribe);
        SetSubscribed(hardware->AccessoryDisconnected,
                      HardwareEventDelegate<AccessoryChangedEventArgs>(this, &Self::OnAccessoryDisconnected),
                      subscribe);
    }
    if (ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager())
        SetSubscribed(parameters->ZRunParameterValueChanged,
                      ParameterEventDelegate(this, &Self::OnRunParameterChanged), subscribe);
}

void ExperimentControlViewModel::OnSubsystemReset()
{
    // A duplicate subscription is ignored, so this only mends lost ones.
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        SetControlSubscribed(*control, true);
    // Zero is also the member's initial value, so after a reset the view model stands as if no run
    // had been announced yet.
    m_announcedRunNumber = 0;
}

// Monitoring counts as active here as well: a controller that merely monitors is stopped and the
// answer is true.
bool ExperimentControlViewModel::StopRecordingIfActive()
{
    return StopSampling();
}

bool ExperimentControlViewModel::StopSampling()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control == nullptr)
        return false;
    const int state = control->GetState();
    // A refusal leaves the timer and the recorded run's id as they were.
    if (!IsRecordingState(state) && state != ExperimentControls::Monitoring)
        return false;
    // The controller is stopped before the id is cleared. OnControlStateChanged compares the
    // current run with m_recordingRunId, so a state change raised during Stop must still find the
    // id; with it cleared first, the run would be reported as deleted.
    control->Stop();
    m_experimentTimer.Stop();
    m_recordingRunId = ZNumberedObjectID();
    return true;
}

void ExperimentControlViewModel::OnControlStateChanged(ExperimentControls::IExperimentControl& control,
                                                       ExperimentControls::ZExperimentControlEventArgs& args)
{
    // Just a change out of Idle is a start. WaitingForTrigger to Recording falls through to the
    // next test and returns there, so one recording gives one RecordingStarted.
    if (IsRecordingState(args.newState) && args.oldState == ExperimentControls::Idle) {
        // The number passes through unsigned before it is widened, so a run number of -1 would go
        // out as 4294967295 and not as a negative value.
        PushEvent("RecordingStarted",
                  FormatEventBody("runID: %1", {static_cast<long long>(static_cast<unsigned>(args.runId.GetNumber()))}));
        return;
    }
    // What remains is the end of a recording. Monitoring that returns to Idle also leaves here,
    // without a RecordingStopped.
    if (args.newState != ExperimentControls::Idle || !IsRecordingState(args.oldState))
        return;
    const double time = QuantityNumber(control.GetExperimentTime());
    // No lookup of the run is made: it counts as deleted when the controller's current run is no
    // longer the one the last recording request started.
    const bool runDeleted = control.GetCurrentRunId() != m_recordingRunId;
    const bool canStart = control.CanStartRecording();
    PushEvent("RecordingStopped",
              FormatEventBody("CanStartRecording:%1, RunDeleted:%2, Time:%3, RecordingError:%4",
                              {BoolWord(canStart), BoolWord(runDeleted), time, control.GetLastHardwareError()}));
    // A recording can also end without StopSampling, and this handler is then the place that stops
    // the timer. After StopSampling the second stop changes nothing.
    m_experimentTimer.Stop();
    // A scope view keeps its sensors; the built-in ones stay off.
    if (m_scopeViewCount > 0) {
        // The sensors are activated before the options are pushed, so that the page is told of the
        // state after the change.
        ActivateSensors(true);
        PushSamplingOptionsUpdated();
    }
}

void ExperimentControlViewModel::OnExperimentTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    PushExperimentTime();
}

// The event goes out even without a controller; its time is then NaN.
void ExperimentControlViewModel::PushExperimentTime()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    const double time = control != nullptr ? QuantityNumber(control->GetExperimentTime())
                                           : std::numeric_limits<double>::quiet_NaN();
    PushEvent("ExperimentTimeChanged", FormatEventBody("Time: %1", {time}));
}
