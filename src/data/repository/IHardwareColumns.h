#pragma once

#include <QtCore/QList>
#include <QtCore/QUuid>

class ZDataSource;

namespace Drosk {
class IMeasurement;
class ISensor;
}  // namespace Drosk

// What the repository's hardware handlers need of the sensor columns and the
// hardware measurements they show; the sensor column kind answers it.
class IHardwareColumns {
public:
    virtual ~IHardwareColumns() = default;

    virtual QUuid GetMeasurementEuid(Drosk::IMeasurement* measurement) const = 0;
    // A new sensor column with the measurement's EUID and the measurement
    // attached; null when it cannot be attached (nothing is left behind).
    virtual ZDataSource* MakeSensorColumn(Drosk::IMeasurement* measurement) = 0;
    virtual bool AttachMeasurement(ZDataSource* column, Drosk::IMeasurement* measurement) = 0;
    virtual void DetachMeasurement(ZDataSource* column) = 0;
    // The column's sensor-measurement event, raised to its listeners.
    virtual void RaiseSensorMeasurementEvent(ZDataSource* column) = 0;
    // Null when the column has none.
    virtual Drosk::IMeasurement* GetHardwareMeasurement(ZDataSource* column) const = 0;
    virtual QList<QUuid> GetSensorMeasurementEuids(Drosk::ISensor* sensor) const = 0;
};
