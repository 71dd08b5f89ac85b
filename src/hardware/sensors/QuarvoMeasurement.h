#pragma once

#include "hardware/api/IDataStreamProvider.h"

#include <memory>

class QuarvoMeasurementMacro;
class QuarvoSensor;
struct MacroSamplePair;

// One quantity a sensor delivers, as far as its measurement macro uses it:
// the id other macros name it by, the internal flag that keeps its values
// from delivery, its sensor, its owned macro and the delivery of finished
// pairs as the new-data event. The full measurement (datasheet construction,
// the measurement faces, calibration, settings) builds on this class.
class QuarvoMeasurement : public Drosk::IDataStreamProvider {
public:
    explicit QuarvoMeasurement(int id);
    QuarvoMeasurement(const QuarvoMeasurement&) = delete;
    QuarvoMeasurement& operator=(const QuarvoMeasurement&) = delete;
    ~QuarvoMeasurement();

    int GetId() const { return m_id; }

    // Not public: computed as an input of other measurements, never
    // delivered.
    bool IsInternal() const { return m_internal; }
    void SetInternal(bool internal) { m_internal = internal; }

    // Switched on by the sensor's measurement mask.
    bool IsAvailable() const { return m_available; }
    void SetAvailable(bool available) { m_available = available; }

    // The owning sensor; null until a sensor takes the measurement.
    QuarvoSensor* GetSensor() const { return m_sensor; }
    void SetSensor(QuarvoSensor* sensor) { m_sensor = sensor; }

    QuarvoMeasurementMacro* GetMacro() const { return m_macro.get(); }
    // Takes ownership and names this measurement as the receiver of the
    // macro's delivery buffer.
    void SetMacro(std::unique_ptr<QuarvoMeasurementMacro> macro);

    // Raises NewData over the count pairs without copying them (the records
    // stay valid only during the raise); nothing for an internal measurement
    // or when nobody listens.
    void DeliverSamples(const MacroSamplePair* pairs, int count);

private:
    int m_id;
    bool m_internal = false;
    bool m_available = true;
    QuarvoSensor* m_sensor = nullptr;
    std::unique_ptr<QuarvoMeasurementMacro> m_macro;
};
