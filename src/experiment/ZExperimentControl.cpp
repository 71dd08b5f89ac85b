/*
 * Keeps the process's one controller in a single slot and manages the settings sets it owns. Sets
 * live in m_settings and move to m_removedSettings when a removal may be undone later; looking up
 * id 0 gives the shared default set. Change events of a followed set go out again as the
 * controller's own events, so moving a set between the maps also means adjusting its
 * subscriptions. The active, previous and running ids are plain numbers resolved on use, so a
 * stale one falls back to the default set.
 */
#include "experiment/ZExperimentControl.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZNamespaceFactory.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/ZExperimentSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"
#include "platform/power/ExecutionState.h"

using namespace ExperimentControls;

namespace {


std::unique_ptr<ZExperimentControl>& ControllerSlot()
{
    static std::unique_ptr<ZExperimentControl> controller;
    return controller;
}

using ControlSettingsDelegate = ZTwoArgDelegate<ZExperimentControl, ZExperimentControl, IExperimentSettings&,
                                                ZExperimentSettingsEventArgs&>;
using ControlRecordingModeDelegate = ZTwoArgDelegate<ZExperimentControl, ZExperimentControl, IExperimentSettings&,
                                                     ZExperimentSettingsRecordingModeEventArgs&>;

}  // namespace

// ---- The one controller ----

ZExperimentControl* ZExperimentControl::Instance()
{
    std::unique_ptr<ZExperimentControl>& slot = ControllerSlot();
    // The slot is filled only after the constructor returns, so calling Instance from inside the
    // constructor would start building another controller.
    if (!slot)
        slot = std::make_unique<ZExperimentControl>();
    return slot.get();
}

ZExperimentControl* ZExperimentControl::ExistingInstance()
{
    return ControllerSlot().get();
}

bool ZExperimentControl::InstallInstance(std::unique_ptr<ZExperimentControl> control)
{
    // The parameter owns the controller, so a refused one is destroyed on return.
    std::unique_ptr<ZExperimentControl>& slot = ControllerSlot();
    if (slot || !control)
        return false;
    slot = std::move(control);
    return true;
}

void ZExperimentControl::DeleteInstance()
{
    // Cleared before the controller goes, so that the objects it deletes no
    // longer find it.
    std::unique_ptr<ZExperimentControl> gone = std::move(ControllerSlot());
    gone.reset();
}

ZExperimentControl::ZExperimentControl()
{
    if (ZData::IRepository* repository = CurrentRepository())
        m_manualTarget = repository->GetAnySourceToken();
}

ZExperimentControl::~ZExperimentControl()
{
    SetHardwareSubscribed(false);
    SetParameterSubscribed(false);
    m_sensorRecords.clear();
    m_settings.clear();
    m_removedSettings.clear();
    m_workingSettings.reset();
}

// ---- Settings sets ----

void ZExperimentControl::SetSettingsSubscribed(IExperimentSettings& settings, bool subscribe,
                                               bool withSettingsChanged)
{
    // Both removals pass withSettingsChanged as true, because a restored set was followed on
    // SettingsChanged and would otherwise keep calling this controller.
    const ControlSettingsDelegate changed(this, &ZExperimentControl::OnSettingsChanged);
    SetSubscribed(settings.CommonSamplingRateChanged, changed, subscribe);
    SetSubscribed(settings.CommonSettingsEvent, changed, subscribe);
    if (withSettingsChanged)
        SetSubscribed(settings.SettingsChanged, changed, subscribe);
    SetSubscribed(settings.RecordingModeChanged,
                  ControlRecordingModeDelegate(this, &ZExperimentControl::OnSettingsRecordingModeChanged), subscribe);
}

IExperimentSettings* ZExperimentControl::AddExperimentSettings(int id, bool copyFromActive)
{
    // A taken id answers with the shared default set, neither null nor the existing set, so writes
    // through the result would change the defaults.
    if (m_settings.count(id) != 0) {
        REPORT_EXPERIMENT_CONTROL_ERROR(SettingsIdAlreadyExists);
        return &ZExperimentSettings::GetDefaultExperimentSettings();
    }
    auto created = std::make_unique<ZExperimentSettings>(id);
    ZExperimentSettings& settings = *created;
    m_settings[id] = std::move(created);
    if (id != 0)
        SetSettingsSubscribed(settings, true, false);
    // With active id 0 the new set copies the previous one whatever copyFromActive says: active 0
    // and previous 3 make AddExperimentSettings(7, false) copy set 3. Otherwise it has a source
    // only when copyFromActive is true.
    const ZExperimentSettings* source = nullptr;
    if (m_activeSettingsId == 0)
        source = dynamic_cast<ZExperimentSettings*>(&GetExperimentSettings(m_previousSettingsId));
    else if (copyFromActive)
        source = dynamic_cast<ZExperimentSettings*>(&GetActiveExperimentSettings());
    if (source != nullptr && source != &settings)
        settings.CopyFrom(*source);
    return &settings;
}

bool ZExperimentControl::HasExperimentSettings(int id) const
{
    return m_settings.count(id) != 0;
}

void ZExperimentControl::RemoveExperimentSettings(int id, bool keepForRestore)
{
    const auto found = m_settings.find(id);
    if (found == m_settings.end()) {
        REPORT_EXPERIMENT_CONTROL_ERROR(SettingsIdDoenNotExist);
        return;
    }
    // Moved out before the erase, which would otherwise destroy the set while it is still
    // subscribed. Unless kept, it dies when this function returns, and pointers to it become
    // invalid.
    std::unique_ptr<IExperimentSettings> removed = std::move(found->second);
    m_settings.erase(found);
    SetSettingsSubscribed(*removed, false, true);
    if (keepForRestore)
        m_removedSettings[id] = std::move(removed);
    if (id == m_activeSettingsId)
        m_activeSettingsId = 0;
    // The map is ordered, so the highest remaining id takes over: removing previous set 4 from 1,
    // 4 and 6 makes it 6.
    if (id == m_previousSettingsId)
        m_previousSettingsId = m_settings.empty() ? 0 : m_settings.rbegin()->first;
}

void ZExperimentControl::RemoveAllExperimentSettings(bool keepForRestore)
{
    // The ids are copied because each removal erases from m_settings, which would invalidate an
    // iterator running over it.
    std::vector<int> ids;
    for (const auto& entry : m_settings)
        ids.push_back(entry.first);
    for (int id : ids)
        RemoveExperimentSettings(id, keepForRestore);
}

void ZExperimentControl::RestoreExperimentSettings(int id)
{
    const auto found = m_removedSettings.find(id);
    if (found == m_removedSettings.end()) {
        REPORT_EXPERIMENT_CONTROL_ERROR(SettingsIdDoenNotExist);
        return;
    }
    // If the id was added again meanwhile, its present set is unsubscribed here and destroyed by
    // the assignment below. The active id is not touched.
    std::unique_ptr<IExperimentSettings>& slot = m_settings[id];
    if (slot)
        SetSettingsSubscribed(*slot, false, true);
    slot = std::move(found->second);
    m_removedSettings.erase(found);
    if (m_activeSettingsId != 0)
        SetSettingsSubscribed(*slot, true, true);
}

IExperimentSettings& ZExperimentControl::GetExperimentSettings(int id)
{
    const auto found = m_settings.find(id);
    // Id 0 is tested apart because AddExperimentSettings can store a set under 0, and this lookup
    // must still give the default one. A missing id gives it too; FindExperimentSettings answers
    // null instead.
    if (id != 0 && found != m_settings.end())
        return *found->second;
    return ZExperimentSettings::GetDefaultExperimentSettings();
}

IExperimentSettings& ZExperimentControl::GetActiveExperimentSettings()
{
    return GetExperimentSettings(m_activeSettingsId);
}

IExperimentSettings& ZExperimentControl::GetRunningExperimentSettings()
{
    return GetExperimentSettings(m_runningSettingsId);
}

IExperimentSettings* ZExperimentControl::FindExperimentSettings(int id)
{
    const auto found = m_settings.find(id);
    return found != m_settings.end() ? found->second.get() : nullptr;
}

IExperimentSettings* ZExperimentControl::FindActiveExperimentSettings()
{
    if (m_activeSettingsId == 0)
        return &ZExperimentSettings::GetDefaultExperimentSettings();
    return FindExperimentSettings(m_activeSettingsId);
}

void ZExperimentControl::SetActiveExperimentSettings(int id)
{
    if (id != 0 && m_settings.count(id) == 0) {
        REPORT_EXPERIMENT_CONTROL_ERROR(SettingsIdDoenNotExist);
        return;
    }
    if (id == m_activeSettingsId)
        return;
    if (auto* active = dynamic_cast<ZExperimentSettings*>(FindExperimentSettings(m_activeSettingsId)))
        active->SavePlaybackState();
    // Only numbered ids are remembered, so after a switch to 0 AddExperimentSettings can still
    // copy from the last numbered set.
    if (m_activeSettingsId != 0)
        m_previousSettingsId = m_activeSettingsId;
    // Going from 2 to 5, the active id reads 2 while set 2 saves its playback state, 0 while the
    // ActiveSettingsChanging handlers run, so that they get the default set, and 5 before set 5
    // restores its state and ExperimentSettingsChanged goes out.
    m_activeSettingsId = 0;
    RaiseDefaultSettingsEvent(ActiveSettingsChanging);
    m_activeSettingsId = id;
    if (auto* activated = dynamic_cast<ZExperimentSettings*>(FindExperimentSettings(id)))
        activated->RestorePlaybackState();
    RaiseDefaultSettingsEvent(ExperimentSettingsChanged);
}

void ZExperimentControl::OnSettingsChanged(IExperimentSettings&, ZExperimentSettingsEventArgs&)
{
    RaiseDefaultSettingsEvent(ExperimentSettingsChanged);
}

void ZExperimentControl::OnSettingsRecordingModeChanged(IExperimentSettings&,
                                                        ZExperimentSettingsRecordingModeEventArgs& args)
{
    RaiseDefaultSettingsEvent(ExperimentSettingsChanged);
    ZExperimentControlEventArgs modeArgs(ZNumberedObjectID(), -1, m_state, args.previousMode, args.newMode, false);
    SettingsRecordingModeChanged.Raise(*this, modeArgs);
    // Goes on only when the active set leaves fast monitoring while the controller is idle. State
    // and active id are read after both events, so changes made by their handlers count.
    if (args.previousMode != RecordingModeFastMonitor || args.newMode == RecordingModeFastMonitor || m_state != Idle ||
        args.settingsId != m_activeSettingsId)
        return;
    // The recording purpose, whatever the new mode: any other code would give
    // every sensor an undefined period. The working settings borrow the
    // active set's sensor settings only for the call.
    ZExperimentSettings& working = CopyActiveIntoWorkingSettings();
    ConfigureSensorSamplingRates(1);
    working.ClearSensorSettings();
}

bool ZExperimentControl::HoldsSettings(const IExperimentSettings* settings) const
{
    // Only addresses are compared, so the argument is never dereferenced.
    for (const auto* map : {&m_settings, &m_removedSettings})
        for (const auto& entry : *map)
            if (entry.second.get() == settings)
                return true;
    return settings == m_workingSettings.get();
}

IExperimentSettings* ZExperimentControl::GetWorkingSettings() const
{
    return m_workingSettings.get();
}

QString ZExperimentControl::ToString() const
{
    QString text;
    for (const auto& entry : m_settings) {
        if (const auto* settings = dynamic_cast<const ZExperimentSettings*>(entry.second.get()))
            text += settings->ToString() + QLatin1Char('\n');
    }
    return text;
}

void ZExperimentControl::RaiseDefaultSettingsEvent(
    ZEvent<IExperimentControl&, ZExperimentControlEventArgs&>& event)
{
    ZExperimentControlEventArgs args;
    event.Raise(*this, args);
}

// ---- Keeping the computer awake ----

void ZExperimentControl::SetKeepSystemAwake(int mode)
{
    // Each call states the whole request anew: mode 2 passes both tests and sets all three flags,
    // mode 1 adds only SystemRequired, and 0 leaves Continuous alone, which drops an earlier
    // request.
    unsigned flags = Platform::ExecutionState::Continuous;
    if (mode >= 1)
        flags |= Platform::ExecutionState::SystemRequired;
    if (mode >= 2)
        flags |= Platform::ExecutionState::DisplayRequired;
    Platform::SetThreadExecutionState(flags);
}
