#pragma once

#include "experiment/conditions/ZCondition.h"

// What the trigger manager and the two triggers it applies its settings
// through have in common: a condition, built without a watched column.
class ZTrigger : public ZCondition {
public:
    ZTrigger() : ZCondition(QUuid()) {}

protected:
    // The rate for the trigger's sensors in the active experiment settings
    // (none: nothing, not stored). Stored before the sensors' rates are set
    // when storeFirst, after otherwise. When the settings' active sensor is
    // none of the trigger sensors, the sensor behind the watched input
    // becomes the active one, provided the active or running settings are
    // those of ownerSettingsId.
    void SetRateForTriggerSensors(const SamplingRate& rate, int ownerSettingsId, bool storeFirst);
};
