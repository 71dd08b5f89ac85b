#pragma once

#include "data/calculator/evaluation/ZDerivativeCalculator.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

class IDerivativeSettings;

// The derivative of input 0. Before sampling it takes the algorithm, span
// and adaptive flag of the system's derivative settings (the adaptive span
// follows the sensor's sample rate); at the end of data the list drains the
// trailing points with the flush flag set.
class QuarvoMacroDerivative final : public QuarvoMeasurementMacro {
public:
    // Null settings count as the defaults: algorithm 0, span 5, not
    // adaptive.
    explicit QuarvoMacroDerivative(const IDerivativeSettings* settings);

    void Reset() override;
    void Evaluate(MacroProcessingContext& context) override;
    // Only when the integer part of p0 is odd.
    bool IsDataSetLive() const override;

    ZDerivativeCalculator& GetCalculator() { return m_calculator; }
    bool IsFlushing() const { return m_flush; }
    void SetFlushing(bool flush) { m_flush = flush; }

    // The calculator's algorithm for a settings algorithm number.
    static int CalculatorAlgorithm(int settingsAlgorithm);
    // The span the adaptive setting gives at a sample rate in Hz.
    static int AdaptiveSpan(double sampleRate);

private:
    const IDerivativeSettings* m_settings;
    ZDerivativeCalculator m_calculator;
    bool m_flush = false;
};
