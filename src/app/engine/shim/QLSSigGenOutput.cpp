/*
 * Keeps a generator's settings in plain fields and copies them from the bound output. Binding
 * refreshes the fields at once, while unbinding leaves the last settings readable. The output is
 * not owned, so it must be unbound before it is destroyed.
 */
#include "app/engine/shim/QLSSigGenOutput.h"

#include "hardware/api/IInterface.h"
#include "hardware/api/IOutput.h"

void QLSSigGenOutput::Reset()
{
    outputState = 0;
    connected = false;
    firstParameter = kDefaultFirstParameter;
    secondParameter = kDefaultSecondParameter;
    thirdParameter = kDefaultThirdParameter;
    maximumFrequency = kDefaultMaximumFrequency;
    recordVoltage = false;
    recordCurrent = false;
}

void QLSSigGenOutput::RefreshFromOutput()
{
    if (output == nullptr)
        return;
    outputState = output->GetOutputMode();
    // Both reads share this variable, and each result is used only when its read succeeds. The
    // cast drops fractions, so 2.9 becomes 2.
    double value = 0.0;
    if (output->GetParameterValue(Drosk::WaveformParameter, value))
        firstParameter = static_cast<int>(value);
    if (output->GetParameterValue(Drosk::FrequencyParameter, value))
        secondParameter = value;
    thirdParameter = output->GetDCVoltage();
    maximumFrequency = kDefaultMaximumFrequency;
    connected = output->IsEnabled();
}

bool QLSSigGenOutput::IsOnInterface(const Drosk::IInterface& interface) const
{
    return output != nullptr && interface.GetOutputs().contains(output);
}

bool QLSSigGenOutput::IsAmong(const QVector<const Drosk::IOutput*>& outputs) const
{
    return output != nullptr && outputs.contains(output);
}

bool QLSSigGenOutput::BindOutputOfKind(const Drosk::IInterface& interface, int outputType,
                                       const std::function<void(Drosk::IOutput&)>& reportIgnored)
{
    Drosk::IOutput* found = nullptr;
    // Only the first output of the type is considered, so a second one on the same interface is
    // not reported.
    for (Drosk::IOutput* candidate : interface.GetOutputs()) {
        if (candidate != nullptr && candidate->GetType() == outputType) {
            found = candidate;
            break;
        }
    }
    if (found == nullptr)
        return false;
    // Tested before the check for another binding, so binding the same output again neither
    // reports nor refreshes it.
    if (found == output)
        return true;
    if (output != nullptr) {
        if (reportIgnored)
            reportIgnored(*found);
        return true;
    }
    output = found;
    RefreshFromOutput();
    return true;
}

void QLSSigGenOutput::Unbind()
{
    output = nullptr;
    connected = false;
}
