#pragma once

// The per-sample step of QuarvoMeasurementMacro, inline for the kinds that
// run it around their own Evaluate (called directly, not through the
// vtable): the sample path of a sensor is this step once per macro and
// sample.

#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

template <class KindEvaluate>
inline void QuarvoMeasurementMacro::RunStep(MacroProcessingContext& context, KindEvaluate evaluate)
{
    // Most raw channels have nothing between decoding and delivery: this
    // path stays small enough to be inlined whole into the kind's Process.
    if (m_plainStep) {
        evaluate(context);
        if (IsDelivered())
            m_deliveryBuffer.Push(m_pair.time, m_pair.value);
        return;
    }
    RunFullStep(context, evaluate);
}

template <class KindEvaluate>
void QuarvoMeasurementMacro::RunFullStep(MacroProcessingContext& context, KindEvaluate evaluate)
{
    if (m_sourceIsKind)
        evaluate(context);
    else
        EvaluateWithoutKind(context);

    // The value is worked on in a register and the pair is handed on from
    // there: reading the just-written pair back as a whole would stall on
    // the store of its value.
    double value = m_pair.value;
    if (m_middleStages) {
        if (m_negate)
            value = -value;
        if (m_valid) {
            if (m_linearCalibration)
                value = value * m_linearCalibration->gain + m_linearCalibration->offset;
            if (m_polynomialCalibration && m_polynomialCalibration->GetIndependentMacro())
                value = m_polynomialCalibration->Apply(value,
                                                       m_polynomialCalibration->GetIndependentMacro()->GetValue());
        }
        // The offset is taken off invalid values too, so the current value
        // the measurement shows is zeroed the same way.
        value -= m_signedZeroOffset;
        m_pair.value = value;
    }

    double time = m_pair.time;
    if (m_valid && !context.logged && m_averagingWindow > 0) {
        if (!Average(time, value)) {
            m_valid = false;
            return;
        }
    }
    if (m_limitsOn) {
        if (m_lowerLimit > value)
            value = m_lowerLimit;
        if (value > m_upperLimit)
            value = m_upperLimit;
        m_pair.value = value;
    }
    if (IsDelivered())
        m_deliveryBuffer.Push(time, value);
}

// Always inlined: as a call, time and value would go through memory.
[[gnu::always_inline]] inline bool QuarvoMeasurementMacro::Average(double& time, double& value)
{
    const int n = m_averagingWindow;
    MacroSamplePair* const ring = m_averagingRing.data();
    MacroSamplePair& stored = ring[m_averagingSlot];
    stored.time = time;
    stored.value = value;
    m_averagingSlot = m_averagingSlot + 1 == n ? 0 : m_averagingSlot + 1;
    ++m_averagingCount;
    if (m_averagingCount < n)
        return false;
    // Only the count modulo n matters once the window is full; keeping it
    // below 2n keeps it from overflowing over long runs.
    if (m_averagingCount >= 2 * n)
        m_averagingCount -= n;
    double timeSum = 0.0;
    double valueSum = 0.0;
    for (const MacroSamplePair* pair = ring; pair != ring + n; ++pair) {
        timeSum += pair->time;
        valueSum += pair->value;
    }
    time = timeSum / m_averagingDivisor;
    value = valueSum / m_averagingDivisor;
    m_pair.time = time;
    m_pair.value = value;
    return true;
}
