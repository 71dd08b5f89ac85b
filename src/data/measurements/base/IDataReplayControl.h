#pragma once

#include "core/events/ZEvent.h"
#include "data/measurements/base/ZDataReplayTimeUpdatedEventArgs.h"
#include "data/measurements/base/ZDataReplayVolumeChangedEventArgs.h"
#include "data/values/ZDataValue.h"

namespace ZData {

class IDataTimeSyncAndControl;

// The replay clock that shows a recorded run progressively: play, pause,
// seek, single steps, speed as a power of two, looping, and a volume and
// mute setting passed on to the time sources it follows. Commands do
// nothing while no replay is ready.
class IDataReplayControl {
public:
    ZEvent<IDataReplayControl&, ZNullTypelist> ZDataReplayStarted;
    ZEvent<IDataReplayControl&, ZNullTypelist> ZDataReplayPaused;
    ZEvent<IDataReplayControl&, ZNullTypelist> ZDataReplaySpeedChanged;
    // Every new replay time, on the thread that advances the clock.
    ZEvent<IDataReplayControl&, ZDataReplayTimeUpdatedEventArgs&> ZDataReplayTimeUpdated;
    ZEvent<IDataReplayControl&, ZDataReplayVolumeChangedEventArgs&> ZDataReplayVolumeChanged;

    // The two arguments are not read.
    virtual void Play(int first, int second) = 0;
    virtual void Pause() = 0;
    virtual bool IsReplayActive() const = 0;
    virtual bool IsPlaying() const = 0;
    // A time past the replay end waits until the end grows past it; one
    // before the start is ignored.
    virtual void Seek(double time) = 0;
    // The last value of the replay's time line (the replay start while that
    // is empty or below it); NaN when that value is imaginary.
    virtual double GetReplayTime() const = 0;
    virtual double GetReplayStartTime() const = 0;
    virtual void StepForward() = 0;
    virtual void StepBack() = 0;
    virtual void Rewind() = 0;
    virtual void GoToEnd() = 0;
    // (0.0, 0.0) while no replay is attached.
    virtual void GetReplayRange(ZDataValue& start, ZDataValue& end) const = 0;
    // The time source followed; may be null.
    virtual IDataTimeSyncAndControl* GetTimeSync() const = 0;
    virtual void SetSpeedExponent(int exponent) = 0;
    virtual int GetSpeedExponent() const = 0;
    virtual void GetSpeedExponentRange(int& lowest, int& highest) const = 0;
    virtual void SetLooping(bool looping) = 0;
    virtual bool IsLooping() const = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual bool IsMuted() const = 0;
    virtual void SetVolume(double volume) = 0;
    virtual double GetVolume() const = 0;
    // The followed source's answer; false without one.
    virtual bool QueryTimeSync(int first, int second) const = 0;
    virtual ~IDataReplayControl() = default;
};

}  // namespace ZData
