#pragma once

// The sensor handler over the program's own libraries: the library shim with
// the real hardware manager in timer mode, the shipped datasheets and the
// built-in sensors of the shipped set-up. Sensors the shipped set lacks are
// fakes the test announces to the shim, as the manager announces its own.
#include "app/engine/handler/RealLibrariesFixture.h"

#include "app/engine/shim/QuarvoLibShim.h"
#include "app/engine/sensorhandler/SensorHandlerFakes.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace SensorHandlerTests {

class SensorHandlerFixture : public AppTestSupport::RealLibrariesFixture {
protected:
    void TearDown() override
    {
        OnEngine([this] {
            for (FakeHandlerSensor* sensor : m_announced) {
                for (Drosk::IMeasurement* measurement : sensor->measurements) {
                    Drosk::MeasurementRemovedEventArgs args(measurement, false);
                    Shim().OnMeasurementRemoved(*Shim().GetHardware(), args);
                }
                Drosk::SensorEventArgs args(sensor);
                Shim().OnSensorRemoved(*Shim().GetHardware(), args);
            }
        });
        RealLibrariesFixture::TearDown();
    }

    QuarvoLibShim& Shim() { return *m_controller->Libraries().GetLibraryShim(); }

    // A request of the sensor handler.
    JsonValue Ask(const std::string& method, const std::string& params = "{}")
    {
        return m_page->AskResult("SensorHandler", method, params);
    }

    // Fakes that live until the fixture is gone, after the shim forgot them.
    FakeHandlerSensor& MakeSensor(int sensorId)
    {
        return *m_sensors.emplace_back(std::make_unique<FakeHandlerSensor>(sensorId));
    }
    FakeHandlerMeasurement& MakeMeasurement(int measurementId, FakeHandlerSensor& owner)
    {
        return *m_measurements.emplace_back(std::make_unique<FakeHandlerMeasurement>(measurementId, &owner));
    }

    // The shim records the sensor as if the manager had announced it; it is
    // taken away again at the end of the test.
    void Announce(FakeHandlerSensor& sensor)
    {
        OnEngine([&] {
            Drosk::SensorEventArgs args(&sensor);
            Shim().OnSensorAdded(*Shim().GetHardware(), args);
            for (Drosk::IMeasurement* measurement : sensor.measurements) {
                Drosk::MeasurementAddedEventArgs added(measurement, false);
                Shim().OnMeasurementAdded(*Shim().GetHardware(), added);
            }
        });
        m_announced.push_back(&sensor);
    }

    // The EUID text of the first built-in sensor of the id.
    std::string BuiltInEuid(int sensorId)
    {
        std::string text;
        OnEngine([&] {
            for (Drosk::ISensor* sensor : Shim().GetHardware()->GetSensors())
                if (sensor != nullptr && sensor->GetId() == sensorId && text.empty())
                    text = sensor->GetUuid().toString(QUuid::WithBraces).toStdString();
        });
        return text;
    }

    static std::string EuidOf(const FakeHandlerSensor& sensor)
    {
        return sensor.uuid.toString(QUuid::WithBraces).toStdString();
    }

    std::vector<std::unique_ptr<FakeHandlerSensor>> m_sensors;
    std::vector<std::unique_ptr<FakeHandlerMeasurement>> m_measurements;
    std::vector<FakeHandlerSensor*> m_announced;
};

inline JsonValue ResultObject(bool result)
{
    return JsonObject{{"result", result}};
}

}  // namespace SensorHandlerTests
