#pragma once

#include <QtCore/QVector>

namespace Drosk {

class IInterface;
class ISensor;

// One place that holds a sensor: the interface and the count it reports.
struct SensorChannelEntry {
    IInterface* interface = nullptr;
    int count = 0;
};

// The hardware root's look-ups of where sensors sit, beside IDrosk: the
// hardware manager implements both faces on one object.
class ISensorChannels {
public:
    // The entries that hold the sensor, in the manager's interface order.
    virtual QVector<SensorChannelEntry> GetChannelsOfSensor(const ISensor* sensor) const = 0;
    // Whether sensors of that type id are listed for interface channel names.
    virtual bool IsListedForChannelNames(int sensorTypeId) const = 0;

protected:
    ~ISensorChannels() = default;
};

}  // namespace Drosk
