#pragma once

// The per-sample step of QuarvoMeasurementMacro, inline for the kinds that
// run it around their own Evaluate (called directly, not through the
// vtable): the sample path of a sensor is this step once per macro and
// sample.

#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

template <class KindEvaluate, class StepOutcome>
inline void QuarvoMeasurementMacro::RunStep(MacroProcessingContext& context, KindEvaluate evaluate,
                                            StepOutcome outcome)
{
    // Most raw channels have nothing between decoding and delivery: this
    // path stays small enough to be inlined whole into the kind's Process.
    if (m_plainStep)
        RunPlainStep(context, evaluate, outcome);
    else
        RunFullStepApart(context, evaluate, outcome);
}

template <class KindEvaluate, class StepOutcome>
[[gnu::noinline]] void QuarvoMeasurementMacro::RunFullStepApart(MacroProcessingContext& context,
                                                                KindEvaluate evaluate, StepOutcome outcome)
{
    RunFullStep(context, evaluate, outcome);
}

template <class KindEvaluate, class StepOutcome>
inline void QuarvoMeasurementMacro::RunPlainStep(MacroProcessingContext& context, KindEvaluate evaluate,
                                                 StepOutcome outcome)
{
    evaluate(context);
    outcome(m_valid, m_pair.time, m_pair.value);
    if (IsDelivered())
        m_deliveryBuffer.Push(m_pair.time, m_pair.value);
}

template <class KindEvaluate, class StepOutcome>
void QuarvoMeasurementMacro::RunFullStep(MacroProcessingContext& context, KindEvaluate evaluate, StepOutcome outcome)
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
            outcome(false, time, value);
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
    outcome(m_valid, time, value);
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

template <class KindEvaluate>
void QuarvoMeasurementMacro::RunBlockSteps(MacroProcessingContext& context, const MacroSampleBlock& block,
                                           KindEvaluate evaluate)
{
    // The step's form is the same for every sample of the block: decided
    // once, so the loop of each form tests it no more.
    // The calls name this-> because clang counts no implicit member call in
    // a generic lambda as a use of the captured this.
    if (m_plainStep) {
        StepBlockSamples(context, block, [this, &evaluate](MacroProcessingContext& c, int k, auto outcome) {
            this->RunPlainStep(c, [&evaluate, k](MacroProcessingContext& kc) { evaluate(kc, k); }, outcome);
        });
    } else {
        StepBlockSamples(context, block, [this, &evaluate](MacroProcessingContext& c, int k, auto outcome) {
            this->RunFullStep(c, [&evaluate, k](MacroProcessingContext& kc) { evaluate(kc, k); }, outcome);
        });
    }
}

template <class SampleStep>
void QuarvoMeasurementMacro::StepBlockSamples(MacroProcessingContext& context, const MacroSampleBlock& block,
                                              SampleStep step)
{
    // Held in registers: the stores of each step could otherwise be
    // taken to change them.
    const double* const times = block.times;
    const qint64 sampleSize = block.sampleSize;
    const int count = block.count;
    const auto stepEach = [&](auto keep) {
        const quint8* sample = block.first;
        for (int k = 0; k < count; ++k, sample += sampleSize) {
            context.sample = sample;
            context.sampleTime = times[k];
            m_pair.time = times[k];
            step(context, k, [&keep, k](bool valid, double time, double value) { keep(k, valid, time, value); });
        }
    };
    // Only macros that others read keep their steps.
    if (m_blockStepsKept) {
        bool* const valid = m_blockValid.get();
        MacroSamplePair* const steps = m_blockPairs.get();
        stepEach([valid, steps](int k, bool stepValid, double time, double value) {
            valid[k] = stepValid;
            steps[k].time = time;
            steps[k].value = value;
        });
    } else {
        stepEach([](int, bool, double, double) {});
    }
}

template <class Decode, class KindEvaluate>
void QuarvoMeasurementMacro::RunRawBlock(MacroProcessingContext& context, const MacroSampleBlock& block, int decodedBytes,
                                         Decode decode, KindEvaluate evaluate)
{
    // Bytes outside the sample go through the checked reads of Evaluate,
    // which never pass the end of the packet.
    if (!m_plainStep || m_byteOffset < 0 || m_byteOffset > block.sampleSize - decodedBytes) {
        RunBlockSteps(context, block, [&evaluate](MacroProcessingContext& c, int) { evaluate(c); });
        return;
    }
    // Every sample of a block is whole, so every read succeeds.
    const quint8* bytes = block.first + m_byteOffset;
    MacroSamplePair* const steps = m_blockPairs.get();
    for (int k = 0; k < block.count; ++k, bytes += block.sampleSize) {
        steps[k].time = block.times[k];
        steps[k].value = decode(bytes);
    }
    PushValidBlock(block.count);
}
