#pragma once

#include "data/measurements/IDataReplayControl.h"

namespace TestSupport {

// A replay clock moved by hand.
class FakeReplayControl : public ZData::IDataReplayControl {
public:
    void MoveTo(double time)
    {
        ZData::ZDataReplayTimeUpdatedEventArgs args{ZDataValue(time)};
        ZDataReplayTimeUpdated.Raise(*this, args);
    }
};

}  // namespace TestSupport
