/*
 * Finds melting-point sensors and their interfaces in the shim's records and hands heating
 * profiles to those interfaces. SensorOf turns an id into a sensor, InterfaceOf goes one step
 * further to the interface, and SetHeatingProfile builds on that, so a gap at one stage ends the
 * chain early. No state is kept here between calls.
 */
#include "app/engine/meltingpoint/MeltingPointSensors.h"

#include "app/engine/shim/QLSRecords.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/bluetooth/interface/WirelessInterfaceTypes.h"

namespace MeltingPointSensors {

Drosk::ISensor* SensorOf(const QuarvoLibShim* shim, const QUuid& sensorId)
{
    if (shim == nullptr || sensorId.isNull())
        return nullptr;
    const QLSSensor* record = shim->FindSensorRecord(sensorId);
    return record != nullptr ? record->sensor : nullptr;
}

Drosk::IInterface* InterfaceOf(const QuarvoLibShim* shim, const QUuid& sensorId)
{
    const Drosk::ISensor* sensor = SensorOf(shim, sensorId);
    return sensor != nullptr ? sensor->GetInterface() : nullptr;
}

bool FindMeltingPointSensor(const QuarvoLibShim& shim, QUuid& sensorId)
{
    if (!sensorId.isNull())
        return SensorOf(&shim, sensorId) != nullptr;
    for (const QLSSensor* record : shim.GetSensorRecords()) {
        const Drosk::IInterface* interface =
            record != nullptr && record->sensor != nullptr ? record->sensor->GetInterface() : nullptr;
        // The interface's type is the only test. Connection is not asked, so a recorded sensor
        // that is disconnected can be chosen too.
        if (interface != nullptr && interface->GetType() == WirelessInterfaceType::MeltTempApparatus) {
            sensorId = record->sensor->GetUuid();
            return true;
        }
    }
    return false;
}

bool SetHeatingProfile(const QuarvoLibShim& shim, const QUuid& sensorId, const QString& profile)
{
    Drosk::IInterface* interface = InterfaceOf(&shim, sensorId);
    if (interface == nullptr)
        return false;
    // Works on a copy, so the caller keeps its own text: "5:250" goes out as "5:250;", while
    // "5:250;" and an empty profile go out unchanged.
    QString steps = profile;
    if (!steps.isEmpty() && !steps.endsWith(QLatin1Char(';')))
        steps += QLatin1Char(';');
    return interface->SetMeltTempProfile(steps);
}

}  // namespace MeltingPointSensors
