#pragma once

#include "data/repository/IDataTimeSyncAndControl.h"

// The time source the replay clock follows while samples are taken by hand:
// it has no time of its own, so it answers every query with 0 or false,
// ignores every command, and passes on only the replay times the repository
// raises through it. Its resolution, 1 ms, makes the clock prefer it over
// coarser sources.
class SurrogateTimeSync final : public ZData::IDataTimeSyncAndControl {
public:
    double GetTimeResolution() const override { return 0.001; }
    int GetFrameRange(int& first, int& last) const override;
    double GetTimeOffset(const QUuid&) const override { return 0.0; }
    double GetEndTime(const QUuid&) const override { return 0.0; }
    double GetStartTime() const override { return 0.0; }
    bool QueryState(int, int) const override { return false; }
    bool QueryTimeSync(int, int) const override { return false; }
    void Play() override {}
    void Pause() override {}
    void Seek(double) override {}
    void Rewind() override {}
    void Stop() override {}
    void SetSpeedExponent(int) override {}
    void SetMuted(bool) override {}
    void SetVolume(double) override {}
};
