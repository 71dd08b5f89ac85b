#pragma once

// Sensors and measurements of ids the shipped set lacks, for the sensor
// handler's tests and fuzz target.
#include "hardware/api/FakeStreamProvider.h"
#include "hardware/api/NullHardwareMeasurement.h"
#include "hardware/api/NullSensor.h"

#include <QtCore/QUuid>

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
    bool HasWheelChoices() const override { return wheelChoices; }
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
    bool wheelChoices = false;
    int resolution = 0;
    double distance = 0.0;
    bool supportsZero = false;
    bool zeroOnStart = false;
    bool changesSign = false;
    bool signChanged = false;
    int signSets = 0;
    bool zeroAnswer = true;
};

}  // namespace SensorHandlerTests
