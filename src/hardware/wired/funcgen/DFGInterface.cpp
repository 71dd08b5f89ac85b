/*
 * Drives a USB function generator by turning the first channel's output settings into vendor
 * requests. Each setter reads its value from the output object, scales it to a 32-bit integer and
 * passes it to one shared send method, which fails while no driver is attached. Attaching a driver
 * pushes the whole setting, so the device catches up with what was set before. In the other
 * direction, both polls share one timed status read that caches overcurrent and RMS and raises
 * events on changes; status queries are answered from that cache without USB traffic.
 */
#include "hardware/wired/funcgen/DFGInterface.h"

#include "core/threads/TickCount.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IOutput.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <limits>

namespace {

// Request numbers on the wire, so the values must not change. Those from 64 to 78 are sent to the
// device, while 96 and 97 are read from it.
enum DfgRequest : std::uint8_t {
    WaveRequest = 64,
    OffRequest = 65,
    FrequencyRequest = 66,
    AmplitudeRequest = 67,
    ScaleRequest = 68,
    ScaleRepeatRequest = 69,
    AmplitudeMagnitudeRequest = 70,
    OffsetRequest = 71,
    VoltageLimitRequest = 72,
    CurrentLimitRequest = 73,
    SweepTypeRequest = 74,
    SweepStartRequest = 75,
    SweepEndRequest = 76,
    SweepStepRequest = 77,
    SweepDurationRequest = 78,
    OvercurrentRequest = 96,
    RmsRequest = 97,
};

constexpr std::int64_t StatusIntervalMs = 1000;
constexpr double Milli = 1000.0;

}  // namespace

DFGInterface::DFGInterface(InterfaceEnvironment environment) : QuarvoInterface(InterfaceType, environment)
{
    LoadInterfaceDatasheet(InterfaceType);
    // Loading names the interface after its datasheet; this one keeps its own.
    SetName(QStringLiteral("DFG"));
}

DFGInterface::~DFGInterface()
{
    // While the overrides exist, so a non-zero amplitude is set to 0 on the
    // device.
    ReleaseChannels();
}

int DFGInterface::DeviceWaveCode(int waveType)
{
    switch (waveType) {
    case QuarvoOutput::Square: return 1;
    case QuarvoOutput::Triangle: return 2;
    case QuarvoOutput::RampUp: return 3;
    case QuarvoOutput::RampDown: return 4;
    case QuarvoOutput::DC: return 5;
    case QuarvoOutput::External: return 6;
    case QuarvoOutput::ModSine: return 7;
    case QuarvoOutput::ModTriangle: return 8;
    case QuarvoOutput::ModRampUp: return 9;
    case QuarvoOutput::ModRampDown: return 10;
    // Wave types without a case of their own are sent as 0.
    default: return 0;
    }
}

std::int32_t DFGInterface::Scaled(double value, double factor)
{
    const double scaled = std::trunc(value * factor);
    // NaN is caught first because it fails both range comparisons below, and casting it to an
    // integer is undefined.
    if (std::isnan(scaled))
        return 0;
    // Out-of-range values stick at the limit instead of overflowing the cast: 3000000 with factor
    // 1000 gives 2147483647.
    if (scaled >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (scaled <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(scaled);
}

bool DFGInterface::AttachUsbDriver(UsbDriver* driver)
{
    // Stored before the settings go out, because every request is sent through this pointer.
    m_driver = driver;
    SetProductId(driver ? driver->GetProductId() : 0);
    if (driver)
        SendAllSettings(true);
    return true;
}

QVector<Drosk::IOutput*> DFGInterface::GetOutputs() const
{
    QVector<Drosk::IOutput*> outputs;
    for (QuarvoInterfaceChannel* channel : GetChannelList()) {
        if (channel && channel->GetOutput())
            outputs.append(channel->GetOutput());
    }
    return outputs;
}

QuarvoOutput* DFGInterface::FirstOutput() const
{
    const QuarvoInterfaceChannel* channel = GetChannel(0);
    return channel ? channel->GetOutput() : nullptr;
}

bool DFGInterface::PrepareSampling()
{
    SwitchAutoOutputs(0, int(GetChannelList().size()) - 1, true);
    return true;
}

bool DFGInterface::StopSampling()
{
    SwitchAutoOutputs(0, int(GetChannelList().size()) - 1, false);
    return QuarvoInterface::StopSampling();
}

bool DFGInterface::SendRequest(std::uint8_t request, std::int32_t argument)
{
    if (!m_driver)
        return false;
    // For example 100 Hz is scaled to 100000, or 0x186A0, and travels as value 0x86A0 and index 1.
    // A negative argument keeps its two's complement bits: -5000 goes as 0xEC78 and 0xFFFF.
    const auto value = static_cast<std::uint16_t>(argument & 0xFFFF);
    const auto index = static_cast<std::uint16_t>(argument >> 16);
    return m_driver->VendorRequestOut(request, value, index, nullptr, 0);
}

bool DFGInterface::ReadStatus(std::uint8_t request, std::int32_t& value)
{
    std::uint8_t bytes[4] = {};
    int actual = 0;
    // A short answer counts as a failure, and value is then left as the caller set it.
    if (!m_driver || !m_driver->VendorRequestIn(request, 0, 0, bytes, 4, &actual) || actual != 4)
        return false;
    value = qFromLittleEndian<qint32>(bytes);
    return true;
}

void DFGInterface::SendAllSettings(bool withOnOff)
{
    QuarvoOutput* output = FirstOutput();
    if (!output)
        return;
    // Switching on comes back into this method with false, which skips this step and so ends the
    // recursion.
    if (withOnOff)
        SetOutputEnabled(output);
    SetOutputWaveType(output);
    SetOutputFrequency(output);
    SetOutputScale(output);
    SetOutputAmplitude(output);
    SetOutputOffset(output);
    SetOutputVoltageLimit(output);
    SetOutputCurrentLimit(output);
    SetOutputSweepType(output);
    SetOutputSweepStart(output);
    SetOutputSweepEnd(output);
    SetOutputSweepStep(output);
    SetOutputSweepDuration(output);
}

bool DFGInterface::SetOutputEnabled(QuarvoOutput* output)
{
    if (!output)
        return false;
    const bool on = output->IsEnabled();
    // The settings are sent ahead of the switch, so the device does not start on stale ones.
    if (on)
        SendAllSettings(false);
    // The request is phrased as "off", hence the inverted argument: 0 switches on and 1 switches
    // off.
    return SendRequest(OffRequest, on ? 0 : 1);
}

bool DFGInterface::SetOutputWaveType(QuarvoOutput* output)
{
    return output && SendRequest(WaveRequest, DeviceWaveCode(output->GetWaveType()));
}

bool DFGInterface::SetOutputFrequency(QuarvoOutput* output)
{
    return output && SendRequest(FrequencyRequest, Scaled(output->GetFrequency(), Milli));
}

bool DFGInterface::SetOutputScale(QuarvoOutput* output)
{
    if (!output)
        return false;
    const std::int32_t scale = Scaled(output->GetScale(), 100.0);
    // The same number goes out under both requests, so a scale of 0.5 is sent as 50 twice. If the
    // first request fails, the second is not sent.
    return SendRequest(ScaleRequest, scale) && SendRequest(ScaleRepeatRequest, scale);
}

bool DFGInterface::SetOutputAmplitude(QuarvoOutput* output)
{
    if (!output)
        return false;
    const double amplitude = output->GetDCVoltage();
    // The signed value goes first, then its magnitude: -2.5 is sent as -2500 and then 2500. Both
    // must succeed for a true result.
    return SendRequest(AmplitudeRequest, Scaled(amplitude, Milli))
           && SendRequest(AmplitudeMagnitudeRequest, Scaled(std::fabs(amplitude), Milli));
}

bool DFGInterface::SetOutputOffset(QuarvoOutput* output)
{
    return output && SendRequest(OffsetRequest, Scaled(output->GetDCOffset(), Milli));
}

bool DFGInterface::SetOutputVoltageLimit(QuarvoOutput* output)
{
    return output && SendRequest(VoltageLimitRequest, Scaled(output->GetDCLimit(), Milli));
}

bool DFGInterface::SetOutputCurrentLimit(QuarvoOutput* output)
{
    if (!output)
        return false;
    const int type = output->GetCurrentLimitType();
    // Type 1 sends 1100, type 2 sends 1500, and any other type falls back to 550, the smallest of
    // the three.
    return SendRequest(CurrentLimitRequest, type == 1 ? 0x44C : (type == 2 ? 0x5DC : 0x226));
}

bool DFGInterface::SetOutputSweepType(QuarvoOutput* output)
{
    return output && SendRequest(SweepTypeRequest, output->GetSweepType());
}

bool DFGInterface::SetOutputSweepStart(QuarvoOutput* output)
{
    return output && SendRequest(SweepStartRequest, Scaled(output->GetSweepInitFrequency(), Milli));
}

bool DFGInterface::SetOutputSweepEnd(QuarvoOutput* output)
{
    return output && SendRequest(SweepEndRequest, Scaled(output->GetSweepFinalFrequency(), Milli));
}

bool DFGInterface::SetOutputSweepStep(QuarvoOutput* output)
{
    return output && SendRequest(SweepStepRequest, Scaled(output->GetSweepStepFrequency(), Milli));
}

bool DFGInterface::SetOutputSweepDuration(QuarvoOutput* output)
{
    // Unlike the frequencies, the duration is not multiplied, so its fraction is lost: 2.7 is sent
    // as 2.
    return output && SendRequest(SweepDurationRequest, Scaled(output->GetSweepDuration(), 1.0));
}

bool DFGInterface::GetOutputStatus(const QuarvoOutput*, int statusKind, double& value) const
{
    switch (statusKind) {
    case 0:
        // The cache holds the device's integer, so 1234 is reported as 1.234, the same figure the
        // RMS event carries.
        value = m_rms / Milli;
        return true;
    case 1:
        value = m_overcurrent ? 1.0 : 0.0;
        return true;
    default:
        return false;
    }
}

void DFGInterface::PollStatus()
{
    QuarvoOutput* output = FirstOutput();
    const std::int64_t now = GetTickCountMs();
    // Both polls come through here, so the shared tick keeps the device from being asked more than
    // once per interval. Without an output the tick stays put.
    if (!output || now - m_lastStatusTick <= StatusIntervalMs)
        return;
    m_lastStatusTick = now;

    std::int32_t overcurrent = 0;
    // A failed read counts as no overcurrent, so losing the device during an overcurrent raises
    // the change back to false.
    const bool isOvercurrent = ReadStatus(OvercurrentRequest, overcurrent) && overcurrent != 0;
    if (isOvercurrent != m_overcurrent) {
        // Stored before the event, so a handler that asks for the output status already sees the
        // new state.
        m_overcurrent = isOvercurrent;
        Drosk::OvercurrentChangedEventArgs args(isOvercurrent);
        output->OvercurrentChanged.Raise(*output, args);
    }
    std::int32_t rms = 0;
    // A failed read is reported as an RMS of 0 rather than leaving the last value standing.
    if (!ReadStatus(RmsRequest, rms))
        rms = 0;
    if (rms != m_rms) {
        m_rms = rms;
        Drosk::RMSChangedEventArgs args(rms / Milli);
        output->RMSChanged.Raise(*output, args);
    }
}
