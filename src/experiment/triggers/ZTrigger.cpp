/*
 * Carries a sampling rate from a trigger to its sensors through the active experiment settings,
 * and moves the active sensor to the watched input when no trigger sensor is active yet.
 */
#include "experiment/triggers/ZTrigger.h"

#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "hardware/api/ISensorInfo.h"

void ZTrigger::SetRateForTriggerSensors(const SamplingRate& rate, int ownerSettingsId, bool storeFirst)
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    auto* settings = control ? dynamic_cast<ZExperimentSettings*>(&control->GetActiveExperimentSettings()) : nullptr;
    if (settings == nullptr)
        return;
    if (storeFirst)
        ZCondition::SetSamplingRate(rate);
    // With storeFirst the condition already holds the new rate while the sensors change; without
    // it, the old rate stays readable until they are done.
    settings->SetSamplingRateForSensors(GetTriggerSensors(), rate);
    if (!storeFirst)
        ZCondition::SetSamplingRate(rate);
    if (GetTriggerSensors().contains(settings->GetActiveSensor()))
        return;
    ZData::IDataBundle* bundle = nullptr;
    int input = 0;
    GetDataBundle(bundle, input);
    Drosk::ISensor* sensor = nullptr;
    FindInputSensor(bundle, input, sensor);
    if (sensor == nullptr)
        return;
    if (settings->GetId() == ownerSettingsId || control->GetRunningExperimentSettings().GetId() == ownerSettingsId)
        settings->SetActiveSensor(sensor->GetUuid(), false);
}
