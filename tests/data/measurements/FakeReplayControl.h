/*
 * Gives tests a replay clock that stores the time passed to MoveTo and then announces it through
 * the update event.
 */
#pragma once

#include "data/measurements/IDataReplayControl.h"

#include <limits>

namespace TestSupport {

// A replay clock moved by hand.
class FakeReplayControl : public ZData::IDataReplayControl {
public:
    void MoveTo(double time)
    {
        // The time is stored before the event is raised, so a handler calling GetReplayTime gets
        // the new value.
        replayTime = time;
        ZData::ZDataReplayTimeUpdatedEventArgs args{ZDataValue(time)};
        ZDataReplayTimeUpdated.Raise(*this, args);
    }

    double GetReplayTime() const override { return replayTime; }

    // Holds NaN until the first MoveTo, and NaN compares unequal even to itself.
    double replayTime = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace TestSupport
