// The shim's settings and device commands that the sensor handler passes
// on: the counter's beeps and the position sensor's offset.
#include "app/engine/shim/QuarvoLibShim.h"

#include "hardware/api/IInterface.h"
#include "hardware/api/ISensorInfo.h"

bool QuarvoLibShim::SetPositionOffset(Drosk::ISensor* sensor, double offset)
{
    static_cast<void>(sensor);
    static_cast<void>(offset);
    qWarning("QuarvoLibShim::SetPositionOffset: no rule sets a position sensor's offset");
    return false;
}

// A null id means all counters at once; any other id reaches only the interface of that one
// sensor.
bool QuarvoLibShim::SetCounterBeepsEnabled(const QUuid& sensorId, bool enabled)
{
    if (!sensorId.isNull()) {
        const QLSSensor* record = FindSensorRecord(sensorId);
        Drosk::IInterface* interface =
            record != nullptr && record->sensor != nullptr ? record->sensor->GetInterface() : nullptr;
        // False stands for an unknown sensor, a sensor without an interface and a refusal by the
        // interface alike.
        return interface != nullptr && interface->SetBeepsEnabled(enabled);
    }
    bool anyTook = false;
    for (const QLSSensor* record : m_sensors) {
        if (record->sensor == nullptr || record->sensor->GetId() != kCounterSensorId)
            continue;
        // The call comes before the "or", so a later counter's interface is still told after an
        // earlier one has accepted.
        if (Drosk::IInterface* interface = record->sensor->GetInterface())
            anyTook = interface->SetBeepsEnabled(enabled) || anyTook;
    }
    return anyTook;
}
