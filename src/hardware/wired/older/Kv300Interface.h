#pragma once

#include <memory>
#include <vector>

#include "hardware/wired/older/Kv300Driver.h"
#include "hardware/wired/older/OlderInterface.h"

// The smaller older interface (type 10, "Kv300"): analog channels 0 to 2
// and digital inputs on channels 3 and 4, reached over a serial line or the
// USB-serial bridge. It sends the set-up commands for the attached sensors,
// parses the stream into them and takes single readings.
class Kv300Interface final : public OlderInterface {
public:
    static constexpr int kType = 10;

    explicit Kv300Interface(InterfaceEnvironment environment = {});
    ~Kv300Interface() override;

    // Kv300Driver::Connect; false without a port.
    bool ConnectToHardware(const QString& deviceName) override;
    ISerialPort* GetSerialPort() const override { return m_driver ? m_driver->GetSerialPort() : nullptr; }
    bool AttachSerialPort(ISerialPort* port) override;

    void PollForData() override;
    bool PrepareSampling() override;
    bool StartSampling(quint32 startCode) override;
    bool StopSampling() override;
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    // One reading through the stream; 0 without a driver or measurement.
    double ReadMeasurementNow(QuarvoMeasurement* measurement);
    // 50 us (100 us with two analog sensors) to 3,600 s; 0 for a foreign
    // sensor.
    double LimitSampleRate(const Drosk::ISensor* sensor, double period, bool burst) override;
    std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor* sensor) override;
    // Channels 0 to 2 the analog sensors, 3 and 4 the digital ones; nothing
    // on the others.
    bool GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const override;

    Kv300Driver* GetDriver() const { return m_driver.get(); }

private:
    // ---- OlderStreamSink ----
    void OnDigitalValues(int channel, const std::int16_t* raws, int samples) override;
    void OnInputsChanged(unsigned changed, unsigned state, double seconds) override;
    void OnCount(unsigned selector, std::uint16_t count) override;
    void OnOverflowMarker() override;

    bool SendSetup();
    bool SharesRate(const QuarvoSensor& sensor) const;

    std::unique_ptr<Kv300Driver> m_driver;
    // The channels of the analog entries, in entry order.
    std::vector<int> m_analogChannels;
};
