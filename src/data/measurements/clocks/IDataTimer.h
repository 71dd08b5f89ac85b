#pragma once

#include "data/measurements/base/IDataMeasurement.h"
#include "data/values/ZDataValue.h"

namespace ZData {

// The face of the program's single time-line column, the clock that drives
// collection and replay.
class IDataTimer : public IDataMeasurement {
public:
    // The last value of the time line, or the start while it is empty or below it.
    virtual void GetCurrentTime(ZDataValue& time) const = 0;
    virtual void ResetClock() = 0;
    // A free-running clock keeps its own timer instead of following a sensor.
    virtual void SetFreeRunning(bool freeRunning) = 0;
    virtual bool IsFreeRunning() const = 0;

    // ---- Scope mode ----
    // Set while a scope or FFT view shows, for the runs that start then.
    virtual void SetScopeMode(bool scope) = 0;
    virtual bool IsScopeMode() const = 0;
};

}  // namespace ZData
