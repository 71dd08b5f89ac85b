// The controller's trigger-manager operations.
#include "experiment/ZExperimentControl.h"

#include "experiment/ExperimentControlResult.h"
#include "experiment/ZExperimentSettings.h"
#include "experiment/triggers/ZTriggerManager.h"

using namespace ExperimentControls;

// Attaching makes the settings set pass on the manager's changes; when no set has the manager's
// settings id, the result is still Ok.
int ZExperimentControl::CreateTriggerManager(ZTriggerManager*& manager, int kind)
{
    manager = new ZTriggerManager(kind);
    if (auto* settings = dynamic_cast<ZExperimentSettings*>(FindExperimentSettings(manager->GetSettingsId())))
        settings->AttachCondition(*manager);
    return Ok;
}

int ZExperimentControl::DeleteTriggerManager(Conditions::ICondition* condition, bool keepForRestore)
{
    // The cast gives null for a null condition as well as for one of another type, so both are
    // rejected below.
    auto* manager = dynamic_cast<ZTriggerManager*>(condition);
    if (manager == nullptr)
        return InvalidParameterValue;
    // Detached before the removal, while the manager is still there to have its handler taken off.
    if (auto* settings = dynamic_cast<ZExperimentSettings*>(FindExperimentSettings(manager->GetSettingsId())))
        settings->DetachCondition(*manager);
    return ZTriggerManager::RemoveTriggerManager(manager, keepForRestore) ? Ok : InvalidParameterValue;
}

int ZExperimentControl::RestoreTriggerManager(Conditions::ICondition* condition)
{
    // Every failure becomes TriggerDoesNotExist, whatever code the manager returned.
    return ZTriggerManager::RestoreTriggerManager(condition) == Ok ? Ok : TriggerDoesNotExist;
}

QSet<ZTriggerManager*> ZExperimentControl::GetTriggerManagers(int settingsId) const
{
    return ZTriggerManager::GetManagersForSettings(settingsId);
}
