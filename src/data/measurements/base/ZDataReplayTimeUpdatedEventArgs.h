/*
 * Carries the replay time that OnClockTick hands to AdvanceToValue, as a member copied at
 * construction.
 */
#pragma once

#include "core/events/ZEventArgs.h"
#include "data/values/ZDataValue.h"

namespace ZData {

class ZDataReplayTimeUpdatedEventArgs : public ZEventArgs {
public:
    explicit ZDataReplayTimeUpdatedEventArgs(const ZDataValue& replayTime) : time(replayTime) {}

    ZDataValue time;
};

}  // namespace ZData
