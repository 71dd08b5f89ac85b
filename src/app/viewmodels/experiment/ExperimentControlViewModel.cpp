#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "core/events/ZDelegate.h"
#include "data/values/UnitIds.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"

#include <cmath>
#include <limits>

namespace {

using StateChangedDelegate =
    ZTwoArgDelegate<ExperimentControlViewModel, ExperimentControlViewModel, ExperimentControls::IExperimentControl&,
                    ExperimentControls::ZExperimentControlEventArgs&>;
using ExperimentTimerDelegate =
    ZTwoArgDelegate<ExperimentControlViewModel, ExperimentControlViewModel, ZTimer&, ZTimerElapsedEventArgs&>;

constexpr int kContinuousRecordingMode = 1;

bool IsRecordingState(int state)
{
    return state == ExperimentControls::WaitingForTrigger || state == ExperimentControls::Recording;
}

ScriptFragment BoolWord(bool value)
{
    return ScriptFragment{value ? "true" : "false"};
}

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
        SubscribeToControl(*control);
        control->SetKeepEmptyRuns(false);
        if (ExperimentControls::IExperimentSettings* settings = control->FindActiveExperimentSettings()) {
            settings->SetCommonSamplingRate(SamplingRate(20.0, UnitIds::Hertz));
            settings->SetUseCommonSamplingRate(true);
            settings->SetRecordingMode(kContinuousRecordingMode);
        }
    }
    m_experimentTimer.Elapsed.AddHandler(ExperimentTimerDelegate(this, &ExperimentControlViewModel::OnExperimentTimer));
}

ExperimentControlViewModel::~ExperimentControlViewModel()
{
    m_experimentTimer.Stop();
    m_experimentTimer.Elapsed.RemoveHandler(
        ExperimentTimerDelegate(this, &ExperimentControlViewModel::OnExperimentTimer));
    // At shut-down the controller may be gone already; never make one then.
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance()) {
        UnsubscribeFromControl(*control);
        control->RemoveAllExperimentSettings(false);
    }
}

void ExperimentControlViewModel::SubscribeToControl(ZExperimentControl& control)
{
    control.RecordingStateChanged.AddHandler(
        StateChangedDelegate(this, &ExperimentControlViewModel::OnControlStateChanged));
}

void ExperimentControlViewModel::UnsubscribeFromControl(ZExperimentControl& control)
{
    control.RecordingStateChanged.RemoveHandler(
        StateChangedDelegate(this, &ExperimentControlViewModel::OnControlStateChanged));
}

void ExperimentControlViewModel::OnSubsystemReset()
{
    // A duplicate subscription is ignored, so this only mends lost ones.
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        SubscribeToControl(*control);
    m_announcedRunNumber = 0;
}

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
    if (!IsRecordingState(state) && state != ExperimentControls::Monitoring)
        return false;
    control->Stop();
    m_experimentTimer.Stop();
    m_recordingRunId = ZNumberedObjectID();
    return true;
}

void ExperimentControlViewModel::OnControlStateChanged(ExperimentControls::IExperimentControl& control,
                                                       ExperimentControls::ZExperimentControlEventArgs& args)
{
    if (IsRecordingState(args.newState) && args.oldState == ExperimentControls::Idle) {
        PushEvent("RecordingStarted",
                  FormatEventBody("runID: %1", {static_cast<long long>(static_cast<unsigned>(args.runId.GetNumber()))}));
        return;
    }
    if (args.newState != ExperimentControls::Idle || !IsRecordingState(args.oldState))
        return;
    const double time = QuantityNumber(control.GetExperimentTime());
    const bool runDeleted = control.GetCurrentRunId() != m_recordingRunId;
    const bool canStart = control.CanStartRecording();
    PushEvent("RecordingStopped",
              FormatEventBody("CanStartRecording:%1, RunDeleted:%2, Time:%3, RecordingError:%4",
                              {BoolWord(canStart), BoolWord(runDeleted), time, control.GetLastHardwareError()}));
    m_experimentTimer.Stop();
}

void ExperimentControlViewModel::OnExperimentTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    PushExperimentTime();
}

void ExperimentControlViewModel::PushExperimentTime()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    const double time = control != nullptr ? QuantityNumber(control->GetExperimentTime())
                                           : std::numeric_limits<double>::quiet_NaN();
    PushEvent("ExperimentTimeChanged", FormatEventBody("Time: %1", {time}));
}
