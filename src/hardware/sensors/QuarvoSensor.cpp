#include "hardware/sensors/QuarvoSensor.h"

#include "hardware/sensors/QuarvoMeasurement.h"

QuarvoSensor::~QuarvoSensor() = default;

QuarvoMeasurement* QuarvoSensor::AddMeasurement(std::unique_ptr<QuarvoMeasurement> measurement)
{
    measurement->SetSensor(this);
    m_measurements.push_back(std::move(measurement));
    return m_measurements.back().get();
}

std::vector<QuarvoMeasurement*> QuarvoSensor::GetMeasurements() const
{
    std::vector<QuarvoMeasurement*> measurements;
    measurements.reserve(m_measurements.size());
    for (const auto& measurement : m_measurements)
        measurements.push_back(measurement.get());
    return measurements;
}

QuarvoMeasurement* QuarvoSensor::FindMeasurementById(int id) const
{
    for (const auto& measurement : m_measurements) {
        if (measurement->GetId() == id)
            return measurement.get();
    }
    return nullptr;
}
