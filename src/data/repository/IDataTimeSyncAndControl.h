#pragma once

#include <QtCore/QUuid>

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "data/measurements/base/ZDataReplayTimeUpdatedEventArgs.h"

namespace ZData {

class ZDataReplayTimeOffsetChangedEventArgs : public ZEventArgs {
public:
    explicit ZDataReplayTimeOffsetChangedEventArgs(double replayOffset) : offset(replayOffset) {}

    double offset;
};

// An outside time source that the replay clock follows and passes its
// playback commands to. The clock prefers the source with the smallest
// positive time resolution.
class IDataTimeSyncAndControl {
public:
    // In seconds.
    virtual double GetTimeResolution() const = 0;
    // The source's frame range; answers a result code.
    virtual int GetFrameRange(int& first, int& last) const = 0;
    virtual double GetTimeOffset(const QUuid& dataSetId) const = 0;
    virtual double GetEndTime(const QUuid& dataSetId) const = 0;
    virtual double GetStartTime() const = 0;
    // Two queries whose meaning the source defines; the clock forwards the
    // second one.
    virtual bool QueryState(int first, int second) const = 0;
    virtual bool QueryTimeSync(int first, int second) const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Seek(double time) = 0;
    virtual void Rewind() = 0;
    virtual void Stop() = 0;
    virtual void SetSpeedExponent(int exponent) = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual ~IDataTimeSyncAndControl() = default;

    ZEvent<IDataTimeSyncAndControl&, ZDataReplayTimeUpdatedEventArgs&> ZDataReplayTimeUpdated;
    // Raised with the last time when the source's own playback ends.
    ZEvent<IDataTimeSyncAndControl&, ZDataReplayTimeUpdatedEventArgs&> ZDataReplayEnded;
    ZEvent<IDataTimeSyncAndControl&, ZDataReplayTimeOffsetChangedEventArgs&> ZDataReplayTimeOffsetChanged;
};

}  // namespace ZData
