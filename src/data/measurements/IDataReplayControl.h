#pragma once

#include "core/events/ZEvent.h"
#include "data/measurements/ZDataReplayTimeUpdatedEventArgs.h"

namespace ZData {

// The replay clock that shows a recorded run progressively. Only its
// replay-time event and its current time are declared so far.
class IDataReplayControl {
public:
    virtual ~IDataReplayControl() = default;

    // The last value of the replay's time line (the replay start while that
    // is empty or below it); NaN when that value is imaginary.
    virtual double GetReplayTime() const = 0;

    // Every new replay time, on the thread that advances the clock.
    ZEvent<IDataReplayControl&, ZDataReplayTimeUpdatedEventArgs&> ZDataReplayTimeUpdated;
};

}  // namespace ZData
