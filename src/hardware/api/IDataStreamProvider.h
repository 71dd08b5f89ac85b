#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"

namespace Drosk {

class IDrosk;
class IMeasurement;
class MeasurementEventArgs;

// One block of samples delivered while sampling.
class ZNewDataEventArgs : public ZEventArgs {
public:
    ZNewDataEventArgs(const double* firstSample, int sampleCount, IMeasurement* deliveringMeasurement)
        : samples(firstSample), count(sampleCount), measurement(deliveringMeasurement)
    {
    }

    // count records of two doubles: time in seconds since the start of the
    // run, then the value in the measurement's unit. Valid only while the
    // event is raised.
    const double* samples;
    int count;
    IMeasurement* measurement;
};

// The sample source part of a hardware measurement. Every event is raised on
// the thread that delivers samples (the hardware manager's polling thread),
// so a subscriber on another thread unhooks itself in its own destructor.
class IDataStreamProvider {
public:
    ZEvent<IDataStreamProvider&, ZNewDataEventArgs&> NewData;
    // Around each frame of a framed collection, raised by the hardware
    // manager's data poll for every enabled measurement.
    ZEvent<IDrosk&, MeasurementEventArgs&> FrameStarted;
    ZEvent<IDrosk&, MeasurementEventArgs&> FrameCompleted;
    // One record, the measurement's latest (time, value): after each block
    // raised on NewData, and when a constant changes.
    ZEvent<IDataStreamProvider&, ZNewDataEventArgs&> CurrentValue;

protected:
    IDataStreamProvider() = default;
    ~IDataStreamProvider() = default;
};

}  // namespace Drosk
