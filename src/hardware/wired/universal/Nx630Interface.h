#pragma once

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/wired/universal/Nx630BlockDecoder.h"
#include "hardware/wired/universal/Nx630BlockReader.h"
#include "hardware/wired/universal/Nx630ChannelMap.h"
#include "hardware/wired/universal/Nx630Driver.h"
#include "hardware/wired/universal/Nx630ScanTiming.h"
#include "hardware/wired/universal/Nx630Trigger.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QuarvoTriggerState;

// The universal interface in its two models (type 13, the larger, with four
// smart-sensor ports, eleven analog inputs, twelve digital channels, three
// outputs and a rear expansion port; type 22, the smaller, with two ports,
// four inputs, two digital channels and one output). It owns its protocol
// driver, calibrates the analog front end when a device is attached, polls
// port presence, turns the sensors into device parameters before a run and
// the block stream into samples while it runs.
class Nx630Interface final : public QuarvoInterface, private Nx630BlockSink {
public:
    static constexpr int LargerType = 13;
    static constexpr int SmallerType = 22;
    static constexpr int ExpansionAccessoryId = 100;

    // The pause must outlive the interface.
    Nx630Interface(int type, InterfaceEnvironment environment = {}, Nx630Pause& pause = Nx630Pause::Real());
    ~Nx630Interface() override;

    // Kept while a sensor's data are still wanted, as on the sensor bus.
    bool IsInUse() const override { return HoldsWantedSensors(); }

    Nx630Driver& Driver() { return *m_driver; }
    const Nx630ChannelMap& ChannelMap() const { return m_map; }
    bool IsLargerModel() const { return m_map.larger; }
    bool HasTestGain() const { return m_testGain; }
    const std::array<double, 2>& AdcOffsets() const { return m_adcOffsets; }
    double OutputCurrentOffset() const { return m_outputCurrentOffset; }
    const std::vector<std::uint8_t>& ScanList() const { return m_scanList; }
    double ConversionSpacing() const { return m_spacing; }
    double AnalogPeriod() const { return m_analogPeriod; }
    int MinuteCounter() const { return m_minuteCounter; }

    // ---- Connection ----
    UsbDriver* GetUsbDriver() const override { return m_driver->GetUsbDriver(); }
    bool AttachUsbDriver(UsbDriver* driver) override;
    void PollForConnections() override;
    bool GetExpansionPortFlag() const override { return m_map.larger; }
    bool HasExpansionAccessory() const override;
    bool IsExpansionPortActive() const override { return m_expansionActive; }
    void SetExpansionPortActive(bool active) override;
    int GetExpansionPortCode() const override { return m_map.furtherOutputs.first; }
    bool IsChannelUsable(const Drosk::IInterfaceChannel* channel) const override;
    bool CanAttachSensor(int channelIndex, int sensorId, bool& cancelled) override;
    // A built-in channel its sensor; a channel that holds an analog sensor,
    // or a gain input, the analog sensors; a smart-sensor port the port
    // sensors; a digital port the digital sensors.
    bool GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const override;
    std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor* sensor) override;
    bool LoadSettings(const QDomElement& element) override;
    bool SaveSettings(QDomElement& element) override;

    // ---- Sensor pass-through ----
    int GetProbeState(const QuarvoSensor* sensor) const override;
    bool ReadFactoryCalibration(int channelIndex, int count, std::vector<double>& values) override;
    bool FetchDatasheetFromSensor(int channelIndex, QDomElement& element) override;
    bool IsExpansionChannel(int channelIndex) const override { return m_map.gainInputs.Contains(channelIndex); }
    int ReadSensorId(int channelIndex) override { return m_driver->ReadSensorId(channelIndex); }
    bool WriteExpansionChannelValue(int channelIndex, double value) override;
    bool SendSensorCommand(int channelIndex, const quint8* bytes, int length) override;
    bool ReadUserCalibrationBytes(int channelIndex, int count, quint8* buffer) override;
    bool WriteUserCalibration(int channelIndex, const quint8* bytes, int count) override;
    bool ReadSensorBytes(int channelIndex, int count, quint8* buffer) override;
    bool WriteSensorBytes(int channelIndex, int count, const quint8* bytes) override;
    bool SetSensorParameter(int channelIndex, int parameter, double value) override;

    // ---- Outputs ----
    QVector<Drosk::IOutput*> GetOutputs() const override;
    bool IsAnyOutputEnabled() const override;
    bool GetOutputStatus(const QuarvoOutput* output, int statusKind, double& value) const override;
    bool ZeroOutputs() override;
    bool SetOutputEnabled(QuarvoOutput* output) override;
    bool SetOutputSamplingMode(QuarvoOutput* output) override;
    bool SetOutputWaveType(QuarvoOutput* output) override;
    bool SetOutputFrequency(QuarvoOutput* output) override;
    bool SetOutputDutyCycle(QuarvoOutput* output) override;
    bool SetOutputPhase(QuarvoOutput* output) override;
    bool SetOutputAmplitude(QuarvoOutput* output) override;
    bool SetOutputOffset(QuarvoOutput* output) override;
    bool SetOutputCurrentLimit(QuarvoOutput* output) override;
    bool SetOutputSweepType(QuarvoOutput* output) override;
    bool SetOutputSweepStart(QuarvoOutput* output) override;
    bool SetOutputSweepEnd(QuarvoOutput* output) override;
    bool SetOutputSweepStep(QuarvoOutput* output) override;
    bool SetOutputSweepDuration(QuarvoOutput* output) override;
    // The device's waveform code; -1 for a waveform it cannot make.
    static int WaveformCode(int waveType);

    // ---- Sampling ----
    bool PrepareSampling() override;
    bool StartSampling(quint32 mode) override;
    bool StopSampling() override;
    double LimitSampleRate(const Drosk::ISensor* sensor, double period, bool fast) override;
    // One reading of the measurement's channel through its sensor's
    // decoding; a zero pair when it cannot be read.
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    void OnSensorSetChanged(QuarvoSensor* attached, QuarvoSensor* detached) override;
    void PollForData() override;
    // The channel's scaling after conversion (gain inputs, dividers).
    double ScaleAnalogValue(int channel, double value) const;
    void BuildScanList();

private:
    class DriverSource;

    // ---- Nx630BlockSink ----
    void OnAnalogValues(int channel, const double* values, const double* second, int count) override;
    void OnMinuteTick() override { ++m_minuteCounter; }
    void OnDigitalEvent(int channel, int kind, std::uint32_t value) override;
    void OnChannelValue(int channel, double value) override;
    void OnPortData(int port, const std::uint8_t* bytes, int length) override;
    void OnTriggerPosition(std::uint32_t sampleIndex) override;
    void OnTriggerFired() override;
    void OnDeviceOverflow() override { EndWithError(3); }
    void OnSensorDisconnect(std::int32_t source) override;

    QuarvoSensor* SensorOn(int channel) const;
    QuarvoTriggerState* TriggerState() const;
    bool Calibrate();
    bool CalibrateLarger();
    bool CalibrateSmaller();
    void OnRearPortChanged(bool present);
    void RaiseExpansionChannelEvents(bool connected);
    void OnPresenceChanged(int channel, bool present, bool& rescan);
    void RaiseChannelEvents(int channel, bool connected);
    int OutputChannel(const QuarvoOutput* output) const;
    bool SendOutputParameter(const QuarvoOutput* output, int parameter, std::uint32_t value);
    double OutputValue(const QuarvoOutput* output, int parameter, double fallback) const;
    bool ApplySensorCommand(int port, std::initializer_list<std::uint8_t> bytes);
    bool IsScanned(int channel) const;
    Nx630Scan::Timing TimingFor(double period, bool upward) const;
    void PrepareDigitalChannels();
    // Mode 4 (edge reports) on the digital channel; a sensor there hears
    // the input's present level.
    void PrepareEdgeChannel(int channel, QuarvoSensor* sensor);
    void DiscardOneReading(int port, const QuarvoSensor& sensor);
    void PrepareAnalogInputs();
    void PreparePorts();
    bool PrepareTrigger();
    bool PrepareAnalogTrigger(QuarvoTriggerState& trigger, int channel, double gain, double offset);
    bool PreparePortTrigger(QuarvoTriggerState& trigger, QuarvoSensor& sensor, int port, double gain, double offset);
    // Command 0x0A with the block; a default block disarms.
    bool SendSensorTrigger(int port, const Nx630Trigger::SensorBlock& block);
    void ConfigureDecoder();
    void SetSensorPeriod(int channel, double period, QuarvoSensor* sensor);
    bool ReadAnalogInputNow(QuarvoSensor& sensor, int channel);
    void EndWithError(int code);
    // Takes blocks from the driver's buffer for at most one poll's budget.
    void ReadBlocks();
    // Switches the sensors of every channel to held delivery, remembering
    // them, or gives the remembered ones their batch back.
    void HoldSensorDeliveries();
    void ReleaseSensorDeliveries();
    void DeliverDoubles(QuarvoSensor& sensor, const double* values, int count);
    void RetrievePortCapture(QuarvoSensor& sensor, int port);

    Nx630Pause& m_pause;
    std::unique_ptr<Nx630Driver> m_driver;
    const Nx630ChannelMap& m_map;
    Nx630BlockReader m_reader;
    Nx630BlockDecoder m_decoder;
    std::vector<std::uint8_t> m_scanList;
    std::uint32_t m_portStates = 0;
    bool m_streaming = false;
    bool m_lastOvercurrent = false;
    double m_spacing = 0.0;
    double m_analogPeriod = 0.0;
    std::array<int, 4> m_gainDivisors{1, 1, 1, 1};
    std::array<double, 2> m_adcOffsets{};
    double m_outputCurrentOffset = 0.0;
    double m_lastRequestedPeriod = 0.0;
    bool m_testGain = false;
    bool m_expansionActive = false;
    int m_minuteCounter = 0;
    // Scratch of one poll's deliveries, sized at construction.
    std::vector<double> m_pairScratch;
    std::vector<std::uint32_t> m_rotaryCounts;
    // The sensors one poll holds in batch delivery, sized at construction.
    std::vector<QuarvoSensor*> m_heldSensors;
};
