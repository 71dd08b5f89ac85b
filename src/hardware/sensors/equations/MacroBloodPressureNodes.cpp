/*
 * Runs a pressure signal through a pulse detector and publishes what the detector finds. One node
 * feeds the samples; the others reach its detector through their variable's macro and that macro's
 * equation root, and report nothing while any link is absent.
 */
#include "hardware/sensors/equations/MacroBloodPressureNodes.h"

#include "hardware/sensors/QuarvoMacroCalc.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/equations/MacroArithmeticNodes.h"

bool QuarvoMacroOpBloodPressure::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(1, samplePeriod))
        return false;
    m_detector.AddSample(Arg(0));
    if (!m_detector.HasSmoothedOscillation())
        return false;
    // Smoothing lags behind the input: a sample at 10.0 with a delay of 0.5 is stamped 9.5.
    SetResult(ArgTime(0) - m_detector.GetDelay(), m_detector.GetNewestSmoothedOscillation());
    return true;
}

PulseDetector* MacroBloodPressureResult::FindDetector() const
{
    const auto* input = ChildCount() > 0 ? dynamic_cast<const QuarvoMacroOpInput*>(Child(0)) : nullptr;
    const QuarvoMeasurementMacro* macro = input ? input->GetMacro() : nullptr;
    const QuarvoMacroCalc* equation = macro ? macro->GetEquation() : nullptr;
    auto* bloodPressure = equation ? dynamic_cast<QuarvoMacroOpBloodPressure*>(equation->GetRoot()) : nullptr;
    return bloodPressure ? &bloodPressure->GetDetector() : nullptr;
}

bool QuarvoMacroOpBPPulse::Evaluate(double)
{
    PulseDetector* detector = FindDetector();
    // A rate of 0 means that none is waiting. Consuming it after the read keeps the next sample
    // from reporting it again.
    if (!detector || detector->GetPulseRate() == 0)
        return false;
    SetResult(detector->GetCurrentTime(), detector->GetPulseRate());
    detector->ConsumePulseRate();
    return true;
}

bool QuarvoMacroOpBPPeak::Evaluate(double)
{
    const PulseDetector* detector = FindDetector();
    if (!detector || m_nextPeak >= detector->GetPeaks().size())
        return false;
    // The index moves by one per call, so peaks found together go out on successive samples.
    const PulseDetector::Peak& peak = detector->GetPeaks()[m_nextPeak++];
    SetResult(peak.time, peak.amplitude);
    return true;
}
