#pragma once

#include "hardware/api/IStressStrainInterface.h"
#include "hardware/sensors/QuarvoInterface.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <vector>

namespace Drosk {
class IDataStreamProvider;
class MeasurementRemovedEventArgs;
class ZNewDataEventArgs;
}  // namespace Drosk

// A virtual interface (type 30) that pairs a force sensor and a
// rotary-motion sensor on other interfaces into one sensor (id 4000) on its
// channel 0. It collects the values both measurements deliver and, on each
// data poll, hands the virtual sensor (force × 5, rotation × 0.001 / 6.28318)
// pairs in arrival order; the faster sensor's surplus waits. Connected
// exactly while both chosen sensors are.
class StressStrainInterface final : public QuarvoInterface, public Drosk::IStressStrainInterface {
public:
    static constexpr int InterfaceType = 30;
    static constexpr int VirtualSensorId = 4000;

    // While saved hardware settings are restored the virtual sensor comes
    // from the settings, not from a new attachment.
    StressStrainInterface(InterfaceEnvironment environment, bool restoring);
    ~StressStrainInterface() override;

    // ---- Drosk::IStressStrainInterface ----
    bool SetForceSensor(const QUuid& sensorEuid) override;
    bool SetRotaryMotionSensor(const QUuid& sensorEuid) override;
    bool GetSensorEuids(QUuid& forceSensorEuid, QUuid& rotaryMotionSensorEuid) const override;
    bool GetForceSensorState(QUuid& sensorEuid, int& sensorId) const override;
    bool GetRotaryMotionSensorState(QUuid& sensorEuid, int& sensorId) const override;

    // ---- The interface ----
    bool IsConnected() const override;
    bool IsInUse() const override { return true; }
    Drosk::IStressStrainInterface* GetStressStrainInterface() override { return this; }
    void PollForData() override;
    bool PrepareSampling() override;
    bool StopSampling() override { return true; }
    bool IsChannelConnected(const Drosk::IInterfaceChannel* channel) const override;
    std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor* sensor) override;
    // Zeroes both real sensors (those that zero on start); the bytes are not
    // used.
    bool SendSensorCommand(int channelIndex, const quint8* bytes, int length) override;
    bool LoadSettings(const QDomElement& element) override;
    bool SaveSettings(QDomElement& element) override;
    // Chooses the saved sensors again.
    void OnInterfaceRestored() override;

private:
    // One of the two real sensors: its chosen measurement and the values it
    // delivered that wait for a partner.
    struct PairedInput {
        PairedInput(bool force, int type) : isForce(force), genericType(type) {}
        const bool isForce;
        // The generic measurement type the input takes.
        const int genericType;
        QuarvoMeasurement* measurement = nullptr;
        QVector<double> values;
        QUuid savedEuid;
    };

    bool Choose(PairedInput& input, const QUuid& sensorEuid);
    PairedInput& Other(const PairedInput& input) { return &input == &m_force ? m_rotary : m_force; }
    void Follow(PairedInput& input, QuarvoMeasurement* measurement);
    void Unfollow(PairedInput& input);
    static QuarvoSensor* SensorOf(const PairedInput& input);
    static bool IsSensorConnected(const PairedInput& input);
    static bool StateOf(const PairedInput& input, QUuid& sensorEuid, int& sensorId);
    // The sensor's measurement of the input's kind; null when it has none.
    static QuarvoMeasurement* FindMeasurement(const QuarvoSensor& sensor, const PairedInput& input);
    void AnnounceVirtualSensor(bool connected);
    void RaiseUsageChanged(const PairedInput& input, Drosk::ISensor* chosen, Drosk::ISensor* previous);

    void OnForceData(Drosk::IDataStreamProvider& provider, Drosk::ZNewDataEventArgs& args);
    void OnRotaryData(Drosk::IDataStreamProvider& provider, Drosk::ZNewDataEventArgs& args);
    void OnSensorConnected(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorDisconnected(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnRealSensorChanged(Drosk::ISensor* sensor, bool connected);
    void OnMeasurementRemoved(Drosk::IDrosk& hardware, Drosk::MeasurementRemovedEventArgs& args);

    PairedInput m_force{true, 7};
    PairedInput m_rotary{false, 14};
    // Reused by every poll.
    std::vector<quint8> m_pairs;
};
