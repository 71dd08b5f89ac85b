#pragma once

// The sensor handler over the program's own libraries: the library shim with
// the real hardware manager in timer mode, the shipped datasheets and the
// built-in sensors of the shipped set-up. Sensors the shipped set lacks are
// fakes the test announces to the shim, as the manager announces its own.
#include "app/engine/handler/RealLibrariesFixture.h"

#include "app/engine/shim/QuarvoLibShim.h"
#include "hardware/api/FakeStreamProvider.h"
#include "hardware/api/NullHardwareMeasurement.h"
#include "hardware/api/NullSensor.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace SensorHandlerTests {

// A measurement of a fake sensor that delivers data, so the shim records it.
class FakeHandlerMeasurement final : public TestSupport::NullHardwareMeasurement {
public:
    FakeHandlerMeasurement(int measurementId, Drosk::ISensor* owner) : id(measurementId), sensor(owner) {}
    int GetId() const override { return id; }
    QUuid GetUuid() const override { return uuid; }
    Drosk::ISensor* GetSensor() const override { return sensor; }
    Drosk::IDataStreamProvider* GetDataStreamProvider() const override { return &stream; }
    double GetCurrentValue() const override { return value; }
    void SetCurrentValue(double current) override { value = current; }
    void ResetToDefaultValue() override { value = factoryValue; }
    Drosk::ICalibration* GetCalibration() override { return nullptr; }

    int id;
    Drosk::ISensor* sensor;
    QUuid uuid = QUuid::createUuid();
    double value = 0.0;
    double factoryValue = 0.0;
    mutable TestSupport::FakeStreamProvider stream;
};

// A sensor of an id the shipped set lacks; what it supports is the test's,
// and its setters record what they were given.
class FakeHandlerSensor final : public TestSupport::NullSensor {
public:
    explicit FakeHandlerSensor(int sensorId) : id(sensorId) {}
    int GetId() const override { return id; }
    QUuid GetUuid() const override { return uuid; }
    bool IsConnected() const override { return connected; }
    bool IsSwitchedOn() const override { return true; }
    std::vector<Drosk::IMeasurement*> GetConstantMeasurements() const override { return constants; }
    std::vector<Drosk::IMeasurement*> GetMeasurements() const override { return measurements; }
    bool SupportsGain() const override { return supportsGain; }
    void SetGain(int step) override { gain = step; }
    int GetGain() const override { return gain; }
    bool SupportsResolution() const override { return supportsResolution; }
    int GetSensorResolution() const override { return resolution; }
    void SetSensorResolution(int counts) override { resolution = counts; }
    double GetDistanceForFullRotation() const override { return distance; }
    void SetDistanceForFullRotation(double metres) override { distance = metres; }
    bool SupportsZeroOnStart() const override { return supportsZero; }
    void SetZeroOnStart(bool zero) override { zeroOnStart = zero; }
    bool GetZeroOnStart() const override { return zeroOnStart; }
    bool CanChangeSign() const override { return changesSign; }
    void SetSignChanged(bool changed) override
    {
        ++signSets;
        // A sensor without the support keeps its sign whatever it is told.
        if (changesSign)
            signChanged = changed;
    }
    bool IsSignChanged() const override { return signChanged; }
    bool Zero() override { return zeroAnswer; }

    int id;
    QUuid uuid = QUuid::createUuid();
    bool connected = true;
    std::vector<Drosk::IMeasurement*> constants;
    std::vector<Drosk::IMeasurement*> measurements;
    bool supportsGain = false;
    int gain = -1;
    bool supportsResolution = false;
    int resolution = 0;
    double distance = 0.0;
    bool supportsZero = false;
    bool zeroOnStart = false;
    bool changesSign = false;
    bool signChanged = false;
    int signSets = 0;
    bool zeroAnswer = true;
};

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
