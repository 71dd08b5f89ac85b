#pragma once

#include "hardware/wired/IDigitalHub.h"

namespace HardwareTestSupport {

// A digital hub that holds nothing and reads nothing: the tests' hubs
// derive from it and script only what they look at.
class EmptyDigitalHub : public IDigitalHub {
public:
    explicit EmptyDigitalHub(InterfaceEnvironment environment = {}) : IDigitalHub(environment) {}

    int IndexOfSensor(const QuarvoSensor*) const override { return -1; }
    bool DetachSensor(QuarvoSensor*) override { return false; }
    bool AddDigitalSensor(QuarvoSensor*, int) override { return false; }
    void ApplyPortValues() override {}
    bool HoldsAnySensor() const override { return false; }
    void AssignSensorToPort(QuarvoSensor*, int) override {}
    bool SetTimeOffsetOfMeasurement(const QuarvoMeasurement*, double) override { return false; }
    QuarvoSensor* GetSensorOnInput(const QuarvoSensor*, int) const override { return nullptr; }
    QuarvoSensor* FindSensorOnChannel(int) const override { return nullptr; }
    int GetInputOnChannel(int) const override { return -1; }
    void ReadGateSpacing(QuarvoSensor*, double*) override {}
    void TakeSensor(QuarvoSensor*) override {}
};

}  // namespace HardwareTestSupport
