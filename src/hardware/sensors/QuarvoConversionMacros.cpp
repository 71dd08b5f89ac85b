#include "hardware/sensors/QuarvoConversionMacros.h"

#include "hardware/sensors/QuarvoMacroStep.h"

void QuarvoMacroNone::Evaluate(MacroProcessingContext&)
{
    // Its bytes still count in the sample layout; it reads none of them.
    m_valid = false;
}

void QuarvoMacroConstant::Evaluate(MacroProcessingContext&)
{
    m_valid = true;
}

void QuarvoMacroLinearConv::Process(MacroProcessingContext& context)
{
    RunStep(context, [this](MacroProcessingContext& c) { QuarvoMacroLinearConv::Evaluate(c); });
}

void QuarvoMacroLinearConv::Evaluate(MacroProcessingContext&)
{
    CopyInput(Input(0));
    if (m_valid)
        m_pair.value = m_pair.value * GetParam(0) + GetParam(1);
}

void QuarvoMacroSelect::Evaluate(MacroProcessingContext&)
{
    m_valid = m_selectedMacro && m_selectedMacro->IsValid();
    if (m_valid)
        m_pair = m_selectedMacro->GetPair();
}

void QuarvoMacroSelect::SetSelection(int n)
{
    if (n < 0 || n >= static_cast<int>(GetInputs().size()))
        return;
    m_selectedIndex = n;
    m_selectedMacro = GetInputs()[n];
}

void QuarvoMacroSimpleCal::Reset()
{
    m_havePrevious = false;
    QuarvoMeasurementMacro::Reset();
}

// Always inlined into Evaluate and Process: the calibration is on the
// sample path.
[[gnu::always_inline]] inline void QuarvoMacroSimpleCal::Calibrate(MacroProcessingContext& context, bool inputValid,
                                                                   const MacroSamplePair& input)
{
    m_valid = inputValid;
    if (!m_valid)
        return;
    // Time and value stay in registers until the pair is written once.
    double time = input.time;
    double value = input.value;
    if (m_oneSampleDelay && !IsLoggedMode()) {
        if (!m_havePrevious) {
            m_previous = input;
            m_havePrevious = true;
            m_valid = false;
            return;
        }
        time = context.sampleTime;
        value = m_previous.value;
        m_previous = input;
    }
    if (m_lineVersion != GetParamsVersion())
        UpdateLine();
    m_pair.time = time;
    m_pair.value = m_slope * value + m_intercept;
}

void QuarvoMacroSimpleCal::UpdateLine()
{
    const double x1 = GetParam(0);
    const double y1 = GetParam(1);
    const double x2 = GetParam(2);
    const double y2 = GetParam(3);
    m_slope = (y2 - y1) / (x2 - x1);
    // The same operations as m * v + ((y2 + y1) - m * (x2 + x1)) / 2 at
    // every sample, so the values stay the same to the bit.
    m_intercept = ((y2 + y1) - m_slope * (x2 + x1)) * 0.5;
    m_lineVersion = GetParamsVersion();
}

void QuarvoMacroSimpleCal::Evaluate(MacroProcessingContext& context)
{
    Calibrate(context, Input(0).IsValid(), Input(0).GetPair());
}

void QuarvoMacroSimpleCal::Process(MacroProcessingContext& context)
{
    RunStep(context, [this](MacroProcessingContext& c) { Calibrate(c, Input(0).IsValid(), Input(0).GetPair()); });
}

void QuarvoMacroSimpleCal::ProcessBlock(MacroProcessingContext& context, const MacroSampleBlock& block)
{
    const bool* const inputValid = InputStepsValid(0);
    const MacroSamplePair* const input = InputSteps(0);
    RunBlockSteps(context, block, [this, inputValid, input](MacroProcessingContext& c, int k) {
        Calibrate(c, inputValid[k], input[k]);
    });
}
