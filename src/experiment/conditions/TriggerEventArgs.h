#pragma once

#include "core/events/ZEventArgs.h"
#include "data/values/ZDuration.h"

namespace Conditions {

// What a trigger manager tells of its settings as they change.
class ZTriggerFrameModeEventArgs : public ZEventArgs {
public:
    explicit ZTriggerFrameModeEventArgs(int mode) : burstMode(mode) {}
    int burstMode;
};

class ZTriggerBehaviorEventArgs : public ZEventArgs {
public:
    explicit ZTriggerBehaviorEventArgs(int code) : behavior(code) {}
    // A ConditionBehavior code.
    int behavior;
};

class ZTriggerBuffersEventArgs : public ZEventArgs {
public:
    ZTriggerBuffersEventArgs(const ZDuration& pre, const ZDuration& post) : preDataLength(pre), postDataLength(post) {}
    ZDuration preDataLength;
    ZDuration postDataLength;
};

}  // namespace Conditions
