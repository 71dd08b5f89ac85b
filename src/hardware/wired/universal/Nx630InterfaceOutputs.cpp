/*
 * Translates the settings held in an output object into numeric device parameters and hands them
 * to m_driver. Most setters go through SendOutputParameter, which refuses outputs outside the
 * generator's channel range, while amplitude and the on switch are also accepted for other
 * channels that carry an output. Settings taken from the datasheet pass through OutputValue, which
 * supplies a default. SetOutputEnabled ties the setters together: it pushes the whole set for an
 * enabled output and finishes with the on switch. Returned booleans report whether the parameter
 * was accepted for sending.
 */
#include "hardware/wired/universal/Nx630Interface.h"

#include "hardware/api/IDrosk.h"
#include "hardware/api/IOutput.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/universal/Nx630Parameters.h"

namespace {

constexpr int Nx630RunsWithSamplingMode = 2;
constexpr int Nx630CurrentLimitChannel = 35;
// Indexed by the current-limit setting, so setting 1 sends 1100. The range check in
// SetOutputCurrentLimit has to follow the length of this table.
constexpr std::uint32_t Nx630CurrentLimitsMa[] = {550, 1100, 1500};

// Goes through a signed integer first so that a negative value keeps its two's complement form:
// -2.5 becomes -2500000 and is sent as 0xFFD9DA60. The fraction is cut towards zero, and the value
// must stay within about 2147 either way to fit 32 bits.
std::uint32_t OutputMicroUnits(double value)
{
    return std::uint32_t(std::int32_t(value * 1e6));
}

// Same signed route in thousandths, so 440.5 becomes 440500. The limit here is about 2.1 million.
std::uint32_t OutputMilliUnits(double value)
{
    return std::uint32_t(std::int32_t(value * 1e3));
}

}  // namespace

// The codes do not follow a regular sequence, so a new waveform needs its own case. The -1 makes
// SetOutputWaveType return false without sending anything.
int Nx630Interface::WaveformCode(int waveType)
{
    switch (waveType) {
    case QuarvoOutput::Sine: return 0;
    case QuarvoOutput::Square: return 1;
    case QuarvoOutput::Triangle: return 2;
    case QuarvoOutput::RampUp: return 3;
    case QuarvoOutput::RampDown: return 4;
    case QuarvoOutput::PosSquare: return 7;
    case QuarvoOutput::PosRampUp: return 9;
    case QuarvoOutput::PosRampDown: return 10;
    case QuarvoOutput::DC: return 5;
    default: return -1;
    }
}

QVector<Drosk::IOutput*> Nx630Interface::GetOutputs() const
{
    QVector<Drosk::IOutput*> outputs;
    // The generator's outputs come first in the list, then the further ones. Channels without an
    // output object are passed over, so a list position is not a channel offset.
    for (const Nx630ChannelRange& range : {m_map.outputs, m_map.furtherOutputs}) {
        for (int channel = range.first; channel <= range.last; ++channel) {
            const QuarvoInterfaceChannel* own = GetChannel(channel);
            if (own && own->GetOutput())
                outputs.append(own->GetOutput());
        }
    }
    return outputs;
}

bool Nx630Interface::IsAnyOutputEnabled() const
{
    for (const QuarvoInterfaceChannel* channel : GetChannelList()) {
        if (channel && channel->GetOutput() && channel->GetOutput()->IsEnabled())
            return true;
    }
    return false;
}

bool Nx630Interface::GetOutputStatus(const QuarvoOutput* output, int statusKind, double& value) const
{
    const int channel = OutputChannel(output);
    // The test for a negative channel must come before GetChannel, whose result is dereferenced at
    // once. On false the caller's value is left untouched.
    if (statusKind != 1 || channel < 0 || GetChannel(channel)->GetKind() != QuarvoInterfaceChannel::JxDigitalKind)
        return false;
    // The overcurrent flag belongs to the driver as a whole and is not looked up by channel.
    value = m_driver->GetOvercurrent() ? 1.0 : 0.0;
    return true;
}

bool Nx630Interface::ZeroOutputs()
{
    bool sent = true;
    for (QuarvoInterfaceChannel* channel : GetChannelList()) {
        QuarvoOutput* output = channel ? channel->GetOutput() : nullptr;
        if (!output)
            continue;
        output->SetDCVoltage(0.0);
        // The send stands before "&& sent" so that one failure does not keep the remaining outputs
        // from being zeroed; the result is still false if one of them failed.
        sent = m_driver->SetParameter(channel->GetIndex(), Nx630Parameter::OutputAmplitude, 0) && sent;
    }
    return sent;
}

// The output's channel when it is one of the signal generator's; -1 else.
int Nx630Interface::OutputChannel(const QuarvoOutput* output) const
{
    const QuarvoInterfaceChannel* channel = output ? FindChannelOfOutput(output) : nullptr;
    if (!channel || !m_map.outputs.Contains(channel->GetIndex()))
        return -1;
    return channel->GetIndex();
}

bool Nx630Interface::SendOutputParameter(const QuarvoOutput* output, int parameter, std::uint32_t value)
{
    const int channel = OutputChannel(output);
    // A channel of -1 ends the expression here, so a null output or one outside the generator
    // sends nothing and gives false.
    return channel >= 0 && m_driver->SetParameter(channel, parameter, value);
}

// A setting the output's datasheet does not list keeps its default.
double Nx630Interface::OutputValue(const QuarvoOutput* output, int parameter, double fallback) const
{
    double value = fallback;
    // The fallback is returned whenever the lookup fails, whatever it may have left in value.
    return output->GetParameterValue(parameter, value) ? value : fallback;
}

bool Nx630Interface::SetOutputSamplingMode(QuarvoOutput* output)
{
    const QuarvoTriggerState* trigger = TriggerState();
    // The option is withdrawn when the trigger state has autoOutputsOff set, even if the output's
    // own mode asks for it. A null output is harmless here because SendOutputParameter then
    // returns false.
    const bool withSampling =
        output && output->GetOutputMode() == Nx630RunsWithSamplingMode && !(trigger && trigger->autoOutputsOff);
    return SendOutputParameter(output, Nx630Parameter::OutputOption, withSampling ? 1 : 0);
}

bool Nx630Interface::SetOutputWaveType(QuarvoOutput* output)
{
    const int code = output ? WaveformCode(output->GetWaveType()) : -1;
    return code >= 0 && SendOutputParameter(output, Nx630Parameter::OutputWaveform, std::uint32_t(code));
}

bool Nx630Interface::SetOutputFrequency(QuarvoOutput* output)
{
    return output && SendOutputParameter(output, Nx630Parameter::OutputFrequency, OutputMilliUnits(output->GetFrequency()));
}

bool Nx630Interface::SetOutputDutyCycle(QuarvoOutput* output)
{
    return output && SendOutputParameter(output, Nx630Parameter::OutputDutyCycle,
                                         Nx630Parameter::EncodeDutyCycle(
                                             OutputValue(output, Drosk::DutyCycleParameter, 50.0)));
}

bool Nx630Interface::SetOutputPhase(QuarvoOutput* output)
{
    // The phase setting is multiplied by 1000 before encoding, so a setting of 90 goes to
    // EncodePhase as 90000.
    return output && SendOutputParameter(output, Nx630Parameter::OutputPhase,
                                         Nx630Parameter::EncodePhase(
                                             OutputValue(output, Drosk::PhaseParameter, 0.0) * 1000.0));
}

// Any channel that carries the output, not only the generator's.
bool Nx630Interface::SetOutputAmplitude(QuarvoOutput* output)
{
    // Bypasses SendOutputParameter on purpose of range: that helper would refuse a channel outside
    // m_map.outputs.
    const QuarvoInterfaceChannel* channel = output ? FindChannelOfOutput(output) : nullptr;
    return channel &&
           m_driver->SetParameter(channel->GetIndex(), Nx630Parameter::OutputAmplitude, OutputMicroUnits(output->GetDCVoltage()));
}

bool Nx630Interface::SetOutputOffset(QuarvoOutput* output)
{
    return output && SendOutputParameter(output, Nx630Parameter::OutputDCOffset, OutputMicroUnits(output->GetDCOffset()));
}

bool Nx630Interface::SetOutputCurrentLimit(QuarvoOutput* output)
{
    // Also catches a null output, for which OutputChannel gives -1, before OutputValue
    // dereferences it.
    if (OutputChannel(output) != Nx630CurrentLimitChannel)
        return false;
    const int type = int(OutputValue(output, Drosk::CurrentLimitParameter, 0.0));
    if (type < 0 || type > 2)
        return false;
    return SendOutputParameter(output, Nx630Parameter::OutputCurrentLimit, Nx630CurrentLimitsMa[type]);
}

bool Nx630Interface::SetOutputSweepType(QuarvoOutput* output)
{
    if (!output)
        return false;
    // A DC output has no frequency to sweep, so type 0 is sent whatever sweep its datasheet holds.
    const int type = output->GetWaveType() == QuarvoOutput::DC
                         ? 0
                         : int(OutputValue(output, Drosk::SweepTypeParameter, 0.0));
    bool sent = SendOutputParameter(output, Nx630Parameter::OutputSweepType, std::uint32_t(type));
    // An output that is already running is switched on again after its sweep type changes. The
    // send comes before "&& sent", so it happens even if the type was not accepted.
    if (output->IsEnabled())
        sent = SendOutputParameter(output, Nx630Parameter::OutputOn, 1) && sent;
    return sent;
}

bool Nx630Interface::SetOutputSweepStart(QuarvoOutput* output)
{
    // The sweep frequencies travel in thousandths like the plain frequency; the default of 10.0 is
    // sent as 10000.
    return output && SendOutputParameter(output, Nx630Parameter::OutputSweepStart,
                                         OutputMilliUnits(OutputValue(output, Drosk::SweepInitFreqParameter, 10.0)));
}

bool Nx630Interface::SetOutputSweepEnd(QuarvoOutput* output)
{
    return output && SendOutputParameter(output, Nx630Parameter::OutputSweepEnd,
                                         OutputMilliUnits(OutputValue(output, Drosk::SweepFinalFreqParameter, 100.0)));
}

bool Nx630Interface::SetOutputSweepStep(QuarvoOutput* output)
{
    return output && SendOutputParameter(output, Nx630Parameter::OutputSweepStep,
                                         OutputMilliUnits(OutputValue(output, Drosk::SweepStepFreqParameter, 0.0)));
}

bool Nx630Interface::SetOutputSweepDuration(QuarvoOutput* output)
{
    // The duration is sent unscaled and whole, so 5.9 becomes 5.
    return output && SendOutputParameter(output, Nx630Parameter::OutputSweepDuration,
                                         std::uint32_t(int(OutputValue(output, Drosk::SweepDurationParameter, 5.0))));
}

bool Nx630Interface::SetOutputEnabled(QuarvoOutput* output)
{
    const QuarvoInterfaceChannel* channel = output ? FindChannelOfOutput(output) : nullptr;
    if (!channel)
        return false;
    const int index = channel->GetIndex();
    // An output object on a gain input has nothing to switch here, and success is reported without
    // a parameter being sent.
    if (m_map.gainInputs.Contains(index))
        return true;
    // Sent for a disabled output as well, so the sampling option is current before the on switch
    // below changes.
    SetOutputSamplingMode(output);
    if (output->IsEnabled()) {
        // A digital channel gets its on switch before the settings and once more at the end.
        if (m_map.digital.Contains(index))
            m_driver->SetParameter(index, Nx630Parameter::OutputOn, 1);
        // The results of these setters are dropped because refusals are normal: the current limit
        // applies to one channel, and an output outside the generator takes none of them but the
        // amplitude.
        SetOutputWaveType(output);
        SetOutputFrequency(output);
        SetOutputDutyCycle(output);
        SetOutputPhase(output);
        SetOutputAmplitude(output);
        SetOutputOffset(output);
        SetOutputCurrentLimit(output);
        // Since the output is enabled, this call also sends the on switch, ahead of the sweep
        // limits that follow.
        SetOutputSweepType(output);
        SetOutputSweepStart(output);
        SetOutputSweepEnd(output);
        SetOutputSweepStep(output);
        SetOutputSweepDuration(output);
    }
    // The result of this last parameter alone decides what the caller sees.
    return m_driver->SetParameter(index, Nx630Parameter::OutputOn, output->IsEnabled() ? 1 : 0);
}
