/*
 * Narrows plain data-source pointers to sensor columns and keeps a hash from column EUID to sensor
 * beside them. Entry points that take a column go through SensorColumn first, so null or a column
 * of another kind ends in false, null or no action. The hash is written after a bind succeeds and
 * loses its entry on detach, so a lookup by sensor reads the hash alone and touches no column.
 */
#include "data/measurements/sensor/ZSensorMeasurementHardwareColumns.h"

#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/IMeasurement.h"

#include <memory>

ZSensorMeasurement* ZSensorMeasurementHardwareColumns::SensorColumn(ZDataSource* column)
{
    if (column == nullptr || column->GetDataSourceType() != ZDataSourceType::SensorMeasurement)
        return nullptr;
    return dynamic_cast<ZSensorMeasurement*>(column);
}

QUuid ZSensorMeasurementHardwareColumns::GetMeasurementEuid(Drosk::IMeasurement* measurement) const
{
    return measurement != nullptr ? measurement->GetUuid() : QUuid();
}

ZDataSource* ZSensorMeasurementHardwareColumns::MakeSensorColumn(Drosk::IMeasurement* measurement)
{
    if (measurement == nullptr)
        return nullptr;
    // The unique_ptr frees the new column when the bind fails; the caller gets ownership only
    // after the hash knows the column.
    auto column = std::make_unique<ZSensorMeasurement>(measurement->GetUuid());
    if (!column->AttachHardwareMeasurement(measurement))
        return nullptr;
    NoteBinding(*column);
    return column.release();
}

bool ZSensorMeasurementHardwareColumns::AttachMeasurement(ZDataSource* column, Drosk::IMeasurement* measurement)
{
    ZSensorMeasurement* sensorColumn = SensorColumn(column);
    if (sensorColumn == nullptr || measurement == nullptr)
        return false;
    // A bound column refuses any attach, so the same measurement is tested for first and a
    // repeated attach succeeds.
    const bool bound =
        sensorColumn->GetHardwareMeasurement() == measurement || sensorColumn->AttachHardwareMeasurement(measurement);
    if (bound)
        NoteBinding(*sensorColumn);
    return bound;
}

void ZSensorMeasurementHardwareColumns::DetachMeasurement(ZDataSource* column)
{
    ZSensorMeasurement* sensorColumn = SensorColumn(column);
    if (sensorColumn == nullptr)
        return;
    sensorColumn->DetachHardwareMeasurement();
    m_sensorOfColumn.remove(sensorColumn->GetEUID());
}

void ZSensorMeasurementHardwareColumns::RaiseSensorMeasurementEvent(ZDataSource* column)
{
    if (ZSensorMeasurement* sensorColumn = SensorColumn(column))
        sensorColumn->RaiseSensorMeasurementEvent();
}

Drosk::IMeasurement* ZSensorMeasurementHardwareColumns::GetHardwareMeasurement(ZDataSource* column) const
{
    const ZSensorMeasurement* sensorColumn = SensorColumn(column);
    return sensorColumn != nullptr ? sensorColumn->GetHardwareMeasurement() : nullptr;
}

QList<QUuid> ZSensorMeasurementHardwareColumns::GetSensorMeasurementEuids(Drosk::ISensor* sensor) const
{
    QList<QUuid> euids;
    if (sensor == nullptr)
        return euids;
    for (auto it = m_sensorOfColumn.cbegin(); it != m_sensorOfColumn.cend(); ++it) {
        if (it.value() == sensor)
            euids.append(it.key());
    }
    return euids;
}

void ZSensorMeasurementHardwareColumns::NoteBinding(const ZSensorMeasurement& column)
{
    // insert replaces an entry with the same EUID, so a repeated attach still leaves one entry per
    // column.
    m_sensorOfColumn.insert(column.GetEUID(), column.GetHardwareSensor());
}
