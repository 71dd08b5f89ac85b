#pragma once

#include "data/repository/ISummaryHardware.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QVector>

namespace TestSupport {

// The summaries' view of a hardware manager over real sensor objects: the
// sensors listed in order, each enabled unless the test disabled it, no
// channel in use, and the cameras of the kind-5 list.
class SensorListSummaryHardware final : public ISummaryHardware {
public:
    QVector<Drosk::ISensor*> GetSensors() const override { return sensors; }
    int GetSensorId(const Drosk::ISensor* sensor) const override { return sensor->GetId(); }
    Drosk::ISensor* FindSensorById(int id) const override
    {
        for (Drosk::ISensor* sensor : sensors)
            if (sensor->GetId() == id)
                return sensor;
        return nullptr;
    }
    bool IsSensorEnabled(const Drosk::ISensor* sensor) const override { return !disabled.contains(sensor); }
    bool IsFirstChannelInUse(const Drosk::ISensor*) const override { return false; }
    QVector<Drosk::IVideoSensor*> GetKindFiveItems() const override { return cameras; }

    QVector<Drosk::ISensor*> sensors;
    QVector<const Drosk::ISensor*> disabled;
    QVector<Drosk::IVideoSensor*> cameras;
};

}  // namespace TestSupport
