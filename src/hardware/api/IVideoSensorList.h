#pragma once

#include "hardware/api/IDrosk.h"

#include <QtCore/QList>

namespace Drosk {

class IVideoSensor;

// The hardware manager's list of cameras. No camera support exists in this
// system, so the manager answers it with NullVideoSensorList's empty list.
class IVideoSensorList {
public:
    virtual ~IVideoSensorList() = default;

    virtual QList<IVideoSensor*> GetVideoSensors() const = 0;

    // The current hardware manager's list; empty without a manager or when
    // the manager offers no cameras.
    static QList<IVideoSensor*> CurrentVideoSensors();
};

// The list of a hardware manager without cameras.
class NullVideoSensorList final : public IVideoSensorList {
public:
    QList<IVideoSensor*> GetVideoSensors() const override { return {}; }
};

inline QList<IVideoSensor*> IVideoSensorList::CurrentVideoSensors()
{
    static const NullVideoSensorList none;
    const auto* list = dynamic_cast<const IVideoSensorList*>(IDrosk::Current());
    return (list != nullptr ? list : &none)->GetVideoSensors();
}

}  // namespace Drosk
