#pragma once

#include "data/repository/IHardwareColumns.h"

#include <QtCore/QHash>

class ZSensorMeasurement;

// The sensor columns as the repository's hardware handlers see them: made
// for new hardware measurements, bound and unbound, and found by sensor.
// A measurement's column takes the measurement's uuid as its EUID.
//
// Runs on the repository's thread, except GetMeasurementEuid, which only
// asks the measurement and may be called from the hardware's thread.
class ZSensorMeasurementHardwareColumns final : public IHardwareColumns {
public:
    QUuid GetMeasurementEuid(Drosk::IMeasurement* measurement) const override;
    ZDataSource* MakeSensorColumn(Drosk::IMeasurement* measurement) override;
    // True when the column is a sensor column bound to that measurement
    // afterwards; a column bound to another measurement stays so (false).
    bool AttachMeasurement(ZDataSource* column, Drosk::IMeasurement* measurement) override;
    void DetachMeasurement(ZDataSource* column) override;
    void RaiseSensorMeasurementEvent(ZDataSource* column) override;
    Drosk::IMeasurement* GetHardwareMeasurement(ZDataSource* column) const override;
    // The EUIDs of the columns bound through this object to measurements of
    // the sensor; a column destroyed meanwhile leaves its EUID, which the
    // repository no longer finds.
    QList<QUuid> GetSensorMeasurementEuids(Drosk::ISensor* sensor) const override;

private:
    static ZSensorMeasurement* SensorColumn(ZDataSource* column);
    void NoteBinding(const ZSensorMeasurement& column);

    // The sensor of each bound column's measurement, by EUID; compared,
    // never called.
    QHash<QUuid, const Drosk::ISensor*> m_sensorOfColumn;
};
