#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"

namespace Drosk {

class IMeasurement;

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

// The sample source part of a hardware measurement. Raised on the thread
// that delivers samples (the hardware manager's polling thread).
class IDataStreamProvider {
public:
    ZEvent<IDataStreamProvider&, ZNewDataEventArgs&> NewData;

protected:
    IDataStreamProvider() = default;
    ~IDataStreamProvider() = default;
};

}  // namespace Drosk
