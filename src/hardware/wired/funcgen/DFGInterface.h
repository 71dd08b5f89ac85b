#pragma once

#include "hardware/sensors/QuarvoInterface.h"

#include <cstdint>

class QuarvoOutput;

// The USB function generator (interface type 11, named "DFG"): channels from
// its interface datasheet, the first with the signal output. Every output
// setting goes to the device as a vendor request; once a second the polls
// read its overcurrent state and RMS output and raise them on the output's
// events when they change. Takes no lock: the USB driver serialises its
// requests.
class DFGInterface final : public QuarvoInterface {
public:
    static constexpr int InterfaceType = 11;

    explicit DFGInterface(InterfaceEnvironment environment = {});
    ~DFGInterface() override;

    UsbDriver* GetUsbDriver() const override { return m_driver; }
    // Stores the driver (null detaches); with one, sends the whole setting
    // with the on/off state. True.
    bool AttachUsbDriver(UsbDriver* driver) override;
    QVector<Drosk::IOutput*> GetOutputs() const override;
    void PollForConnections() override { PollStatus(); }
    void PollForData() override { PollStatus(); }
    bool PrepareSampling() override;
    bool StopSampling() override;

    // Kind 0 the RMS value, kind 1 the overcurrent state (1 or 0).
    bool GetOutputStatus(const QuarvoOutput* output, int statusKind, double& value) const override;
    bool SetOutputEnabled(QuarvoOutput* output) override;
    bool SetOutputWaveType(QuarvoOutput* output) override;
    bool SetOutputFrequency(QuarvoOutput* output) override;
    bool SetOutputScale(QuarvoOutput* output) override;
    bool SetOutputAmplitude(QuarvoOutput* output) override;
    bool SetOutputOffset(QuarvoOutput* output) override;
    bool SetOutputVoltageLimit(QuarvoOutput* output) override;
    bool SetOutputCurrentLimit(QuarvoOutput* output) override;
    bool SetOutputSweepType(QuarvoOutput* output) override;
    bool SetOutputSweepStart(QuarvoOutput* output) override;
    bool SetOutputSweepEnd(QuarvoOutput* output) override;
    bool SetOutputSweepStep(QuarvoOutput* output) override;
    bool SetOutputSweepDuration(QuarvoOutput* output) override;

    // The device's code of an output wave code.
    static int DeviceWaveCode(int waveType);
    // value × factor truncated towards zero, held inside the 32-bit range
    // (NaN gives 0), as the requests carry it.
    static std::int32_t Scaled(double value, double factor);

private:
    QuarvoOutput* FirstOutput() const;
    // The 32-bit argument in the request's value (low half) and index
    // (high half) fields.
    bool SendRequest(std::uint8_t request, std::int32_t argument);
    bool ReadStatus(std::uint8_t request, std::int32_t& value);
    void SendAllSettings(bool withOnOff);
    void PollStatus();

    UsbDriver* m_driver = nullptr;
    std::int64_t m_lastStatusTick = 0;
    bool m_overcurrent = false;
    std::int32_t m_rms = 0;
};
