#pragma once

#include <QtCore/QUuid>

namespace Drosk {

// The choice of the two real sensors a stress-strain interface pairs: a
// force sensor and a rotary-motion sensor, each named by its EUID.
class IStressStrainInterface {
public:
    virtual ~IStressStrainInterface() = default;

    // False, and the choice emptied, when no sensor has the EUID or the
    // sensor has no measurement of the right kind.
    virtual bool SetForceSensor(const QUuid& sensorEuid) = 0;
    virtual bool SetRotaryMotionSensor(const QUuid& sensorEuid) = 0;
    // True when both are chosen.
    virtual bool GetSensorEuids(QUuid& forceSensorEuid, QUuid& rotaryMotionSensorEuid) const = 0;
    // The chosen sensor's EUID and id (null and 0 when none) and whether it
    // is connected.
    virtual bool GetForceSensorState(QUuid& sensorEuid, int& sensorId) const = 0;
    virtual bool GetRotaryMotionSensorState(QUuid& sensorEuid, int& sensorId) const = 0;
};

}  // namespace Drosk
