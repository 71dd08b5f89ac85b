#pragma once

#include <memory>
#include <vector>

namespace Drosk {
class IInterfaceChannel;
}

class QuarvoMeasurement;

// One probe with its measurements, as far as the measurement macros use it:
// its type id, its sample period, the interface channels it occupies (the
// custom timers bind their tests to them), its measurements by id and its
// frame-done flag. The full sensor (datasheet construction, rates, decoding,
// events) builds on this class.
class QuarvoSensor {
public:
    explicit QuarvoSensor(int id) : m_id(id) {}
    QuarvoSensor(const QuarvoSensor&) = delete;
    QuarvoSensor& operator=(const QuarvoSensor&) = delete;
    ~QuarvoSensor();

    // The sensor type id.
    int GetId() const { return m_id; }

    // Seconds: the period in use, or the one last asked for when actual is
    // false.
    double GetSampleRate(bool actual) const { return actual ? m_actualPeriod : m_requestedPeriod; }
    void SetSampleRate(double period) { m_actualPeriod = m_requestedPeriod = period; }

    // Takes ownership and makes this the measurement's sensor.
    QuarvoMeasurement* AddMeasurement(std::unique_ptr<QuarvoMeasurement> measurement);
    // In datasheet order.
    std::vector<QuarvoMeasurement*> GetMeasurements() const;
    // The first measurement with that id, or null.
    QuarvoMeasurement* FindMeasurementById(int id) const;

    // One per input, in input order; not owned.
    const std::vector<Drosk::IInterfaceChannel*>& GetChannels() const { return m_channels; }
    void SetChannels(std::vector<Drosk::IInterfaceChannel*> channels) { m_channels = std::move(channels); }

    // The sensor's data of the current triggered frame are complete.
    bool IsFrameDone() const { return m_frameDone; }
    void SetFrameDone(bool done) { m_frameDone = done; }

private:
    int m_id;
    double m_actualPeriod = 0.5;
    double m_requestedPeriod = 0.5;
    std::vector<std::unique_ptr<QuarvoMeasurement>> m_measurements;
    std::vector<Drosk::IInterfaceChannel*> m_channels;
    bool m_frameDone = false;
};
