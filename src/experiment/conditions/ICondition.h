#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/support/ISavable.h"
#include "data/values/ZDataValue.h"

namespace Conditions {

class ZConditionEventArgs : public ZEventArgs {};

// The value given to Fire: the time of the sample that met the condition.
class ZConditionTriggeredEventArgs : public ZEventArgs {
public:
    ZDataValue value;
};

// A test on the values of one measurement column that fires when a value
// meets it. The settings sets listen to Changed; the controller, the trigger
// manager and the frame control to Triggered.
class ICondition : public ISavable {
public:
    ZEvent<ICondition&, ZConditionEventArgs&> Changed;
    ZEvent<ICondition&, ZConditionTriggeredEventArgs&> Triggered;
};

}  // namespace Conditions
