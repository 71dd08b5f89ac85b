// Scope, FFT and bar-graph views force their own sampling on the whole
// experiment: the first such view saves the controller's state and switches
// the experiment over, the last one switches it back.
//
// One saved state serves both modes. It is taken by the first view of
// either mode and never overwritten while it is held, so the view that
// comes second never saves the first one's forced settings as "the user's";
// it is released only when no view of either mode remains.
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "data/measurements/clocks/IDataTimer.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/UnitIds.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IFrameMode.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

namespace {

// These numbers are compared with GetType() of the view models passed to the created and deleted
// handlers, so they must stay equal to what those view models return.
constexpr int kScopeViewType = 2;
constexpr int kFFTViewType = 8;
constexpr int kBarGraphViewType = 11;
constexpr int kBuiltInSoundSensorId = 2014;
constexpr int kDefaultTriggerMode = 1;
const QString kCachedStateElement = QStringLiteral("CachedState");

// Types 2 and 8 share one count and one mode: with one of each open, closing either leaves scope
// mode on.
bool IsScopeViewType(int type)
{
    return type == kScopeViewType || type == kFFTViewType;
}

// Does nothing when the repository, its run control or the timer is absent, so callers need no
// checks of their own.
void SetMasterTimeScopeMode(bool scope)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IRepositoryRunControl* runControl = repository != nullptr ? repository->GetRunControl() : nullptr;
    if (ZData::IDataTimer* timer = runControl != nullptr ? runControl->GetDataTimer() : nullptr)
        timer->SetScopeMode(scope);
}

}  // namespace

// Sensor 2014 is exempt: it stays on even if it belongs to group 22, while the other members of
// that group are switched off. EnterScopeMode and ActivateSensors share this test so that both
// pick out the same sensors.
bool ExperimentControlViewModel::IsSwitchedOffInScopeMode(const Drosk::ISensor& sensor)
{
    return sensor.IsInSensorGroup22() && sensor.GetId() != kBuiltInSoundSensorId;
}

// Only a step from 0 to 1 enters a mode. The counts for scope and bar graph views are separate, so
// both modes can be active together; other view types are ignored.
void ExperimentControlViewModel::OnViewModelCreated(ViewModelBase& created)
{
    const int type = created.GetType();
    if (IsScopeViewType(type)) {
        // The post-increment compares the old count, so with three scopes the count runs 0, 1, 2,
        // 3 and EnterScopeMode is called once, with the count already at 1.
        if (m_scopeViewCount++ == 0)
            EnterScopeMode();
    } else if (type == kBarGraphViewType) {
        if (m_barGraphViewCount++ == 0)
            EnterBarGraphMode();
    }
}

void ExperimentControlViewModel::OnViewModelDeleted(ViewModelBase& deleted)
{
    const int type = deleted.GetType();
    // A deletion the registry reports without the creation never takes a
    // count below zero.
    if (IsScopeViewType(type) && m_scopeViewCount > 0) {
        if (--m_scopeViewCount == 0)
            LeaveScopeMode();
    } else if (type == kBarGraphViewType && m_barGraphViewCount > 0) {
        if (--m_barGraphViewCount == 0)
            LeaveBarGraphMode();
    }
    // Must come after the Leave calls, which still read the saved state. If a bar graph opens
    // first and then a scope, closing the scope restores from the state but keeps it, because the
    // bar graph count is still 1; closing the bar graph then releases it.
    ReleaseCachedStateWhenUnused();
}

void ExperimentControlViewModel::CacheControllerState()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control == nullptr || HoldsCachedState())
        return;
    QDomElement cached = m_cachedState.createElement(kCachedStateElement);
    m_cachedState.appendChild(cached);
    // QDomElement is a handle to a shared node, so what is written through this local ends up in
    // m_cachedState.
    control->SaveToXml(cached);
}

// Returns a null element when nothing is saved, for instance when no controller existed as the
// first view opened.
QDomElement ExperimentControlViewModel::CachedStateElement() const
{
    return m_cachedState.firstChildElement(kCachedStateElement);
}

void ExperimentControlViewModel::ReleaseCachedStateWhenUnused()
{
    if (m_scopeViewCount == 0 && m_barGraphViewCount == 0)
        m_cachedState = QDomDocument();
}

void ExperimentControlViewModel::EnterScopeMode()
{
    // Has to run before the steps below, or the saved state could pick up settings already changed
    // for scope mode.
    CacheControllerState();
    qInfo("ExperimentControlViewModel::OnViewModelCreated First scope created, switched to scope mode.");
    AdjustAllSensorsForScope();
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current()) {
        for (Drosk::ISensor* sensor : hardware->GetSensors()) {
            if (sensor != nullptr && IsSwitchedOffInScopeMode(*sensor))
                sensor->SetActive(false);
        }
    }
    SetMasterTimeScopeMode(true);
    PushScopeModeEvent("EnteredScopeMode", true);
}

// Runs with the scope count already at 0 but before the saved state is released. Sensors, timer
// and frame mode are reset even when there is no controller or saved state to load.
void ExperimentControlViewModel::LeaveScopeMode()
{
    // Passing false includes the sensors EnterScopeMode switched off. It precedes the load, so
    // anything the saved state sets is applied last.
    ActivateSensors(false);
    m_scopeAdjustedSensors.clear();
    qInfo("ExperimentControlViewModel::OnViewModelDeleted Last scope destroyed, restoring cached state");
    m_scopeRecordingCount = 0;
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    const QDomElement cached = CachedStateElement();
    if (control != nullptr && !cached.isNull()) {
        // The load raises the file-open events, whose handler pushes the
        // restored sampling options.
        control->LoadFromXml(cached);
        // The state saved holds the user's mode; bar graphs still showing
        // keep manual sampling.
        if (m_barGraphViewCount > 0) {
            control->GetActiveExperimentSettings().SetRecordingMode(ExperimentControls::RecordingModeManual);
            PushSamplingOptionsUpdated();
        }
    }
    SetMasterTimeScopeMode(false);
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current()) {
        Drosk::IFrameMode* frameMode = hardware->GetFrameMode();
        frameMode->SetFrameMode(kDefaultTriggerMode);
        frameMode->SetScopeMode(false);
        frameMode->SetTriggerMeasurement(nullptr);
        frameMode->SetBufferTime2(0.0);
    }
    PushScopeModeEvent("QuitScopeMode", false);
}

void ExperimentControlViewModel::EnterBarGraphMode()
{
    CacheControllerState();
    qInfo("ExperimentControlViewModel::OnViewModelCreated First bar graph created, switched to manual sampling.");
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->GetActiveExperimentSettings().SetRecordingMode(ExperimentControls::RecordingModeManual);
    PushSamplingOptionsUpdated();
}

// Takes back only the recording mode instead of loading the whole state, so other controller
// settings changed while bar graphs were open are kept.
void ExperimentControlViewModel::LeaveBarGraphMode()
{
    qInfo("ExperimentControlViewModel::OnViewModelDeleted Last bar graph destroyed, restoring cached state");
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control == nullptr)
        return;
    const int saved = control->GetRecordingModeFromXml(CachedStateElement());
    ExperimentControls::IExperimentSettings& settings = control->GetActiveExperimentSettings();
    // If the user was already in manual mode, saved and current values match and no update is
    // pushed.
    if (settings.GetRecordingMode() != saved) {
        settings.SetRecordingMode(saved);
        PushSamplingOptionsUpdated();
    }
}

void ExperimentControlViewModel::PushScopeModeEvent(std::string_view eventName, bool enabled)
{
    // Both events carry the same null ids and 20 Hz rate; only the name and the enabled flag tell
    // entering from leaving.
    const ScopeSamplingOptions options{enabled, QUuid(), QUuid(), SamplingRate(20.0, UnitIds::Hertz)};
    PushEvent(eventName, FormatEventBody("%1: %2", {"ScopeSamplingOptions", ScriptFragment{options.ToText()}}));
}

// With exceptOnboard set, sensors that scope mode switches off are left untouched, not
// deactivated. For the others, the non-internal measurements are enabled too; internal ones keep
// their state.
void ExperimentControlViewModel::ActivateSensors(bool exceptOnboard)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return;
    for (Drosk::ISensor* sensor : hardware->GetSensors()) {
        if (sensor == nullptr || (exceptOnboard && IsSwitchedOffInScopeMode(*sensor)))
            continue;
        sensor->SetActive(true);
        for (Drosk::IMeasurement* measurement : sensor->GetMeasurements()) {
            if (measurement != nullptr && !measurement->IsInternal())
                measurement->SetDisabled(false);
        }
    }
}
