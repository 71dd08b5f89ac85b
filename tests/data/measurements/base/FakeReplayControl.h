/*
 * Lets a test drive listeners of the replay time without a running replay. MoveTo is the only way
 * the clock changes: it stores the time and raises the update event with the same value. Apart
 * from GetReplayTime, the queries give fixed answers of an idle control.
 */
#pragma once

#include "data/measurements/base/IDataReplayControl.h"

#include <limits>

namespace TestSupport {

// A replay clock moved by hand; its commands do nothing.
class FakeReplayControl : public ZData::IDataReplayControl {
public:
    void MoveTo(double time)
    {
        // Stored before the event is raised, so a handler that calls GetReplayTime already reads
        // the time the event carries.
        replayTime = time;
        ZData::ZDataReplayTimeUpdatedEventArgs args{ZDataValue(time)};
        ZDataReplayTimeUpdated.Raise(*this, args);
    }

    double GetReplayTime() const override { return replayTime; }

    void Play(int, int) override {}
    void Pause() override {}
    bool IsReplayActive() const override { return false; }
    bool IsPlaying() const override { return false; }
    void Seek(double) override {}
    double GetReplayStartTime() const override { return 0.0; }
    void StepForward() override {}
    void StepBack() override {}
    void Rewind() override {}
    void GoToEnd() override {}
    void GetReplayRange(ZDataValue& start, ZDataValue& end) const override
    {
        start = ZDataValue(0.0);
        end = ZDataValue(0.0);
    }
    ZData::IDataTimeSyncAndControl* GetTimeSync() const override { return nullptr; }
    void SetSpeedExponent(int) override {}
    int GetSpeedExponent() const override { return 0; }
    void GetSpeedExponentRange(int& lowest, int& highest) const override
    {
        lowest = 0;
        highest = 0;
    }
    void SetLooping(bool) override {}
    bool IsLooping() const override { return false; }
    void SetMuted(bool) override {}
    bool IsMuted() const override { return false; }
    void SetVolume(double) override {}
    double GetVolume() const override { return 0.0; }
    bool QueryTimeSync(int, int) const override { return false; }

    // NaN until the first MoveTo, which keeps "no time yet" apart from time 0. It compares unequal
    // even to itself, so an equality check can't detect it.
    double replayTime = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace TestSupport
