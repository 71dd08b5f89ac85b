#include "hardware/sensors/QuarvoSensor.h"

#include "hardware/api/IDrosk.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/wired/IDigitalHub.h"

namespace {

constexpr int kTimerStandInSensorId = 221;
constexpr int kDigitalInputCount = 4;

}  // namespace

void QuarvoSensor::RemoveAllMeasurements(bool keep)
{
    if (m_environment.hardware != nullptr) {
        for (const std::unique_ptr<QuarvoMeasurement>& measurement : m_measurements) {
            Drosk::MeasurementRemovedEventArgs removed(measurement.get(), keep);
            m_environment.hardware->MeasurementRemoved.Raise(*m_environment.hardware, removed);
        }
    }
    if (!keep)
        m_measurements.clear();
}

void QuarvoSensor::RaiseMeasurementEvents()
{
    if (m_environment.hardware == nullptr)
        return;
    for (const std::unique_ptr<QuarvoMeasurement>& measurement : m_measurements) {
        if (measurement->IsInternal())
            continue;
        Drosk::MeasurementEventArgs shown(measurement.get());
        m_environment.hardware->MeasurementShown.Raise(*m_environment.hardware, shown);
    }
}

bool QuarvoSensor::GetTimerInputsFree() const
{
    if (m_id == kTimerStandInSensorId) {
        if (m_channels.empty())
            return false;
        const auto* first = dynamic_cast<const QuarvoInterfaceChannel*>(m_channels.front());
        return first != nullptr && first->GetSensor() == this;
    }
    if (!IsDigitalSensor())
        return false;
    auto* hardware = dynamic_cast<QuarvoHardware*>(m_environment.hardware);
    IDigitalHub* hub = hardware != nullptr ? hardware->GetDigitalHub(false) : nullptr;
    if (hub == nullptr)
        return true;
    for (int input = 0; input < kDigitalInputCount; ++input)
        if (hub->GetSensorOnInput(this, input) != nullptr)
            return false;
    return true;
}
