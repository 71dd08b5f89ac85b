#pragma once

#include "core/events/ZEvent.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"

namespace Drosk {
class IMeasurement;
class ISensor;
}  // namespace Drosk

namespace ZData {

// The face of a sensor column: a measurement bound to a hardware
// measurement.
class ISensorMeasurement : public IDataMeasurement {
public:
    ZEvent<ISensorMeasurement&, ZSensorMeasurementEventArgs&> ZSensorConnected;
    ZEvent<ISensorMeasurement&, ZSensorMeasurementEventArgs&> ZSensorDisconnected;

    // Null when the hardware is gone.
    virtual Drosk::ISensor* GetHardwareSensor() const = 0;
    virtual Drosk::IMeasurement* GetHardwareMeasurement() const = 0;
    virtual bool IsHardwareConnected() const = 0;
    virtual bool QueryHardwareMeasurementOption() const = 0;

protected:
    ISensorMeasurement() = default;
};

}  // namespace ZData
