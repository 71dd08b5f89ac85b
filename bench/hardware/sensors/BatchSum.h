#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/sensors/QuarvoMeasurement.h"

namespace HardwareBenchSupport {

// What a data set does with a batch of new data, reduced to reading every
// value.
class BatchSum : public ZEventHandlerHost {
public:
    void Follow(QuarvoMeasurement& measurement)
    {
        measurement.NewData.AddHandler(
            ZTwoArgDelegate<BatchSum, BatchSum, Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&>(
                this, &BatchSum::OnNewData));
    }
    double sum = 0.0;

private:
    void OnNewData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
    {
        for (int i = 0; i < args.count; ++i)
            sum += args.samples[2 * i + 1];
    }
};

}  // namespace HardwareBenchSupport
