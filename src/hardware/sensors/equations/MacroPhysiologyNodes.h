#pragma once

#include "hardware/sensors/equations/QuarvoMacroOperation.h"

#include <vector>

// ekgbeat(beatTime, window): the heart rate in beats per minute from the
// times of successive beats; rates outside 30 to 240 are dropped, and the
// first beat after a reset only records its time. With a window of seconds
// the whole-number mean of the rates of the beats within it; a negative
// window holds no beats and yields nothing.
class QuarvoMacroOpEKGBeat final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override;
    bool IsPeriodic() const override { return false; }
    bool IsZeroable() const override { return false; }

private:
    struct Beat {
        double rate = 0.0;
        double time = 0.0;
    };

    bool m_skip = true;
    double m_lastBeatTime = 0.0;
    // Oldest first from m_firstBeat; the front is dropped by moving the
    // index, and compacted in place, so the storage is reused.
    std::vector<Beat> m_history;
    std::size_t m_firstBeat = 0;
};

// perbreathvolume(flow, volume, breaths): on each confirmed downward zero
// crossing of the flow, the mean volume change per breath over the last
// breaths.
class QuarvoMacroOpPerBreathVolume final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override;
    bool IsPeriodic() const override { return false; }
    bool IsZeroable() const override { return false; }

private:
    double m_previous = 0.0;
    double m_crossingValue = 0.0;
    bool m_crossingPending = false;
    bool m_crossedUpwards = false;
    // Newest first.
    std::vector<double> m_volumes;
    int m_breaths = 0;
};
