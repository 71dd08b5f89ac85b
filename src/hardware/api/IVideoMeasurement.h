#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace Drosk {

class IVideoSensor;

// The hardware side of a video column: what the column copies when it is
// bound, and the camera it records with.
class IVideoMeasurement {
public:
    virtual ~IVideoMeasurement() = default;

    virtual QString GetName() const = 0;
    virtual int GetGenericType() const = 0;
    virtual int GetUnit() const = 0;
    virtual QUuid GetUuid() const = 0;
    // May be null.
    virtual IVideoSensor* GetVideoSensor() const = 0;
};

}  // namespace Drosk
