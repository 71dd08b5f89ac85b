#pragma once

#include <QtCore/QVector>

namespace Drosk {
class ISensor;
class IVideoSensor;
}  // namespace Drosk

// What the data summaries ask of the hardware manager: its sensors, the
// special sensor by id, the per-sensor enabled state the experiment controls
// set, whether a sensor's first interface channel is in use, and its
// kind-5 list: the cameras that video, picture and video-analysis columns
// refer to. The hardware manager answers it.
class ISummaryHardware {
public:
    virtual ~ISummaryHardware() = default;

    virtual QVector<Drosk::ISensor*> GetSensors() const = 0;
    virtual int GetSensorId(const Drosk::ISensor* sensor) const = 0;
    // Null when the manager has no such sensor.
    virtual Drosk::ISensor* FindSensorById(int id) const = 0;
    virtual bool IsSensorEnabled(const Drosk::ISensor* sensor) const = 0;
    virtual bool IsFirstChannelInUse(const Drosk::ISensor* sensor) const = 0;
    virtual QVector<Drosk::IVideoSensor*> GetKindFiveItems() const = 0;
};
