#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

class QuarvoLibShim;

namespace Drosk {
class IInterface;
class ISensor;
}  // namespace Drosk

// The melting-point apparatus as the library shim's records know it: the
// sensor the module drives and the interface that runs its temperature
// profile. Every lookup answers null or false when the sensor, its record or
// its interface is missing.
namespace MeltingPointSensors {

// With the null id: the first recorded sensor, in record order, on an
// interface of the apparatus's type; its id is written back. With another
// id: whether that sensor has a record with a sensor.
bool FindMeltingPointSensor(const QuarvoLibShim& shim, QUuid& sensorId);
// Hands the profile to the sensor's interface, ending it with ";" when it is
// not empty and does not end so; whether the interface took it.
bool SetHeatingProfile(const QuarvoLibShim& shim, const QUuid& sensorId, const QString& profile);

Drosk::ISensor* SensorOf(const QuarvoLibShim* shim, const QUuid& sensorId);
Drosk::IInterface* InterfaceOf(const QuarvoLibShim* shim, const QUuid& sensorId);

}  // namespace MeltingPointSensors
