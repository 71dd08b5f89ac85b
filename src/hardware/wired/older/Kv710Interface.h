#pragma once

#include <memory>

#include "hardware/wired/older/Kv710Configuration.h"
#include "hardware/wired/older/Kv710Driver.h"
#include "hardware/wired/older/OlderInterface.h"

// The larger older interface (type 9): analog channels 0 to 2 and 4, the
// two-signal sensor's channel 3, digital inputs on channels 5 to 8 and the
// signal generator on channel 9, reached over a serial line or USB. It
// turns the attached sensors into the device's sampling configuration,
// parses the sample stream into the sensors, takes single readings and
// drives the generator.
class Kv710Interface final : public OlderInterface {
public:
    static constexpr int kType = 9;
    static constexpr int kOutputChannel = 9;

    explicit Kv710Interface(InterfaceEnvironment environment = {});
    ~Kv710Interface() override;

    QVector<Drosk::IOutput*> GetOutputs() const override;
    // The driver's probe; false without a link.
    bool ConnectToHardware(const QString& deviceName) override;
    UsbDriver* GetUsbDriver() const override { return m_driver ? m_driver->GetUsbDriver() : nullptr; }
    bool AttachUsbDriver(UsbDriver* driver) override;
    ISerialPort* GetSerialPort() const override { return m_driver ? m_driver->GetSerialPort() : nullptr; }
    bool AttachSerialPort(ISerialPort* port) override;

    void PollForData() override;
    bool PrepareSampling() override;
    bool StartSampling(quint32 startCode) override;
    bool StopSampling() override;
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    // One reading of the measurement's sensor; 0 when it cannot be taken.
    double ReadMeasurementNow(QuarvoMeasurement* measurement);
    // 4 us (10 us with two analog sensors) to 3,600 s; 25 ms for the pair
    // of paired-input sensors on channels 5 and 7; 0 for a foreign sensor.
    double LimitSampleRate(const Drosk::ISensor* sensor, double period, bool burst) override;
    std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor* sensor) override;
    // Channel 3 its two-signal sensor, channels 0 to 4 the analog sensors,
    // 5 to 8 the digital ones; nothing on the others.
    bool GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const override;

    bool GetOutputStatus(const QuarvoOutput* output, int statusKind, double& value) const override;
    bool SetOutputEnabled(QuarvoOutput* output) override;
    bool SetOutputWaveType(QuarvoOutput* output) override;
    bool SetOutputFrequency(QuarvoOutput* output) override;
    bool SetOutputAmplitude(QuarvoOutput* output) override;

    Kv710Driver* GetDriver() const { return m_driver.get(); }
    // The configuration last sent.
    const Kv710Configuration::Result& GetConfiguration() const { return m_configuration; }
    // What the channels hold, as the configuration reads it.
    Kv710Configuration::Input DescribeChannels() const;

private:
    // ---- OlderStreamSink ----
    void OnDigitalValues(int channel, const std::int16_t* raws, int samples) override;
    void OnInputsChanged(unsigned changed, unsigned state, double seconds) override;
    void OnCount(unsigned selector, std::uint16_t count) override;
    void OnOverflowMarker() override;

    QuarvoOutput* GeneratorOutput() const;
    bool HasHighVoltageSensor() const;
    bool SendConfiguration();
    bool ApplyFrequencyAndWave(QuarvoOutput& output);
    void OnSensorAdded(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorRemoved(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void LimitGeneratorVoltage(const Drosk::ISensor* sensor, double limit);
    void ReplaceDriver(std::unique_ptr<Kv710Driver> driver);

    std::unique_ptr<Kv710Driver> m_driver;
    Kv710Configuration::Result m_configuration;
};
