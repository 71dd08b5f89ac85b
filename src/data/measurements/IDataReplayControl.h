#pragma once

#include "core/ZEvent.h"
#include "data/measurements/ZDataReplayTimeUpdatedEventArgs.h"

namespace ZData {

// The replay clock that shows a recorded run progressively. Only its
// replay-time event is declared so far.
class IDataReplayControl {
public:
    virtual ~IDataReplayControl() = default;

    // Every new replay time, on the thread that advances the clock.
    ZEvent<IDataReplayControl&, ZDataReplayTimeUpdatedEventArgs&> ZDataReplayTimeUpdated;
};

}  // namespace ZData
