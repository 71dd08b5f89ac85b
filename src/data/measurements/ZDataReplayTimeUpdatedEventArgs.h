/*
 * Carries one replay time, held as its own copy, to handlers of the replay-time event.
 */
#pragma once

#include "core/ZEventArgs.h"
#include "data/storage/ZDataValue.h"

namespace ZData {

class ZDataReplayTimeUpdatedEventArgs : public ZEventArgs {
public:
    explicit ZDataReplayTimeUpdatedEventArgs(const ZDataValue& replayTime) : time(replayTime) {}

    ZDataValue time;
};

}  // namespace ZData
