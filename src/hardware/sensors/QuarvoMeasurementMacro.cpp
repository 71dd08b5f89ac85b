/*
 * Evaluates sensor macros sample by sample and answers what the macro graph can do. The setters
 * end in UpdatePlainStep, which condenses the settings into flags that the step code reads. A step
 * takes its source from the kind's Evaluate, or from EvaluateWithoutKind when a test set or
 * equation is present or inputs are missing. Liveness questions recurse through the inputs, and
 * GetLinearChain walks the same inputs down to a raw macro. Block stepping needs PrepareBlockSteps
 * first, and delivery follows the flag PrepareDelivery last set.
 */
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include "hardware/sensors/CustomTimerTestSet.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoMacroCalc.h"
#include "hardware/sensors/QuarvoMacroStep.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// The answers one liveness walk has already found. Inputs may meet again
// below (a datasheet from a device can make them), and asking each macro
// once keeps the walk linear; the outermost question opens the walk and
// closes it, so nothing carries over to the next question.
class LivenessWalk {
public:
    using Question = bool (QuarvoMeasurementMacro::*)() const;

    // Answers true for an empty list and false for a null input. An input equal to self is
    // skipped, since asking it would recurse into the same question without end.
    static bool AllLive(const std::vector<QuarvoMeasurementMacro*>& inputs, const QuarvoMeasurementMacro* self,
                        Question question, LivenessWalk*& open)
    {
        LivenessWalk own;
        const bool outermost = open == nullptr;
        if (outermost)
            open = &own;
        LivenessWalk& walk = *open;
        bool live = true;
        for (const QuarvoMeasurementMacro* input : inputs) {
            if (input != self && (!input || !walk.Answer(*input, question))) {
                live = false;
                // Leaves the loop rather than the function, so the outermost call still clears
                // open, which points at its local walk.
                break;
            }
        }
        if (outermost)
            open = nullptr;
        return live;
    }

private:
    bool Answer(const QuarvoMeasurementMacro& macro, Question question)
    {
        const auto known = m_answers.find(&macro);
        if (known != m_answers.end())
            return known->second;
        // This call can re-enter AllLive and add entries to the same map, so the answer is stored
        // only after it returns.
        const bool live = (macro.*question)();
        m_answers.emplace(&macro, live);
        return live;
    }

    std::unordered_map<const QuarvoMeasurementMacro*, bool> m_answers;
};

// Macros live on the data-engine thread; the walks are kept per thread all
// the same, so a question asked elsewhere never joins another's walk.
thread_local LivenessWalk* t_liveWalk = nullptr;
// The map is keyed by macro alone, so each question needs its own walk; a shared one would hand
// IsLive answers to IsDataSetLive.
thread_local LivenessWalk* t_dataSetLiveWalk = nullptr;

}  // namespace

QuarvoMeasurementMacro::QuarvoMeasurementMacro() = default;

QuarvoMeasurementMacro::QuarvoMeasurementMacro(int requiredInputs) : m_requiredInputs(requiredInputs)
{
    // The member initialisers describe a macro that needs no inputs. With requiredInputs above
    // zero the kind's Evaluate must stay off until enough inputs are added.
    UpdatePlainStep();
}

QuarvoMeasurementMacro::~QuarvoMeasurementMacro() = default;

void QuarvoMeasurementMacro::Reset()
{
    if (m_equation)
        m_equation->Reset();
    if (m_testSet) {
        m_testSet->ResetState();
        m_testSet->ResolveSources(true);
    }
}

void QuarvoMeasurementMacro::Evaluate(MacroProcessingContext&)
{
    m_valid = false;
}

bool QuarvoMeasurementMacro::SetEnabled(bool enabled)
{
    m_disabled = !enabled;
    return m_disabled;
}

bool QuarvoMeasurementMacro::IsLive() const
{
    if (m_disabled || m_testSet || !InputsAreLive())
        return false;
    return m_equation ? m_equation->IsPeriodic() : true;
}

bool QuarvoMeasurementMacro::IsDataSetLive() const
{
    // Unlike IsLive, this does not consult m_disabled, so disabling a macro leaves its data-set
    // answer unchanged.
    if (m_testSet || !InputsAreDataSetLive())
        return false;
    return m_equation ? m_equation->IsZeroable() : true;
}

bool QuarvoMeasurementMacro::InputsAreLive() const
{
    return LivenessWalk::AllLive(m_inputs, this, &QuarvoMeasurementMacro::IsLive, t_liveWalk);
}

bool QuarvoMeasurementMacro::InputsAreDataSetLive() const
{
    return LivenessWalk::AllLive(m_inputs, this, &QuarvoMeasurementMacro::IsDataSetLive, t_dataSetLiveWalk);
}

void QuarvoMeasurementMacro::Process(MacroProcessingContext& context)
{
    RunStep(context, [this](MacroProcessingContext& c) { Evaluate(c); });
}

bool QuarvoMeasurementMacro::HasBlockStep() const
{
    return false;
}

bool QuarvoMeasurementMacro::CanStepBlocks() const
{
    return m_sourceIsKind && !m_polynomialCalibration && m_blockPairs && m_deliveryBuffer.IsDirect() && HasBlockStep();
}

void QuarvoMeasurementMacro::ProcessBlock(MacroProcessingContext& context, const MacroSampleBlock& block)
{
    RunBlockSteps(context, block, [this](MacroProcessingContext& c, int) { Evaluate(c); });
}

void QuarvoMeasurementMacro::PrepareBlockSteps()
{
    // Both arrays are allocated together, so m_blockPairs stands for the two, and a repeated call
    // keeps the existing room.
    if (AreInputsLinked() && HasBlockStep() && !m_blockPairs) {
        m_blockPairs = std::make_unique<MacroSamplePair[]>(MacroSampleBlock::MaxSamples);
        m_blockValid = std::make_unique<bool[]>(MacroSampleBlock::MaxSamples);
    }
}

void QuarvoMeasurementMacro::PushValidBlock(int count)
{
    // An empty block must leave m_valid and m_pair alone; pairs[count - 1] would also read before
    // the array.
    if (count <= 0)
        return;
    if (m_blockStepsKept)
        std::fill_n(m_blockValid.get(), count, true);
    m_valid = true;
    const MacroSamplePair* pairs = m_blockPairs.get();
    if (m_delivers) {
        // Splits the steps where the buffer fills. With 256 steps and room for 100, the first
        // round sets m_pair to pairs[99], appends 100 and leaves 156. The loop advances only while
        // GetRoom answers more than zero.
        while (count > 0) {
            const int taken = std::min(count, m_deliveryBuffer.GetRoom());
            m_pair = pairs[taken - 1];
            m_deliveryBuffer.Append(pairs, taken);
            pairs += taken;
            count -= taken;
        }
    } else {
        m_pair = pairs[count - 1];
    }
}

void QuarvoMeasurementMacro::EvaluateWithoutKind(MacroProcessingContext& context)
{
    // A test set takes precedence over an equation when both are present. Without a timer event
    // Match is not called and the step is invalid, though time and value are still copied from the
    // set.
    if (m_testSet) {
        m_valid = context.timerEvent && m_testSet->Match(*context.timerEvent);
        m_pair.time = m_testSet->GetX();
        m_pair.value = m_testSet->GetResult();
    } else if (m_equation) {
        m_valid = m_equation->Evaluate(m_pair, context.samplePeriod);
    } else {
        m_valid = false;
    }
}

void QuarvoMeasurementMacro::SetAveraging(int n)
{
    if (n > 1)
        m_averagingRing.assign(n, MacroSamplePair{});
    else
        m_averagingRing.clear();
    m_averagingWindow = static_cast<int>(m_averagingRing.size());
    m_averagingDivisor = m_averagingWindow > 0 ? m_averagingWindow : 1.0;
    // The slot must equal the count modulo the window: a count of 7 with n = 5 gives slot 2. The n
    // > 1 test also keeps zero out of the modulo.
    m_averagingSlot = n > 1 ? m_averagingCount % n : 0;
    UpdatePlainStep();
}

void QuarvoMeasurementMacro::PrepareDelivery(bool logged)
{
    m_delivers = !logged && m_measurement && !m_measurement->IsInternal();
}

void QuarvoMeasurementMacro::UpdatePlainStep()
{
    m_sourceIsKind = !m_testSet && !m_equation && AreInputsLinked();
    m_plainStep = m_sourceIsKind && !m_negate && !m_linearCalibration && !m_polynomialCalibration
                  && m_zeroOffset == 0.0 && m_averagingWindow == 0 && !m_limitsOn;
    // Taking off an offset of -0.0 still turns -0.0 into +0.0.
    m_middleStages = m_negate || m_linearCalibration || m_polynomialCalibration || m_zeroOffset != 0.0
                     || std::signbit(m_zeroOffset);
    // Negating value and offset together negates their difference: with no calibration, value 5
    // and offset 2 give -5 - (-2) = -3, which is -(5 - 2).
    m_signedZeroOffset = m_negate ? -m_zeroOffset : m_zeroOffset;
}

bool QuarvoMeasurementMacro::ReloadConstant(const QDomElement& element)
{
    if (element.attribute(QStringLiteral("Type")) != QLatin1String("Constant"))
        return false;
    // Text that is no number converts to 0 and the answer is still true. Time and the valid flag
    // stay as they were.
    m_pair.value = element.attribute(QStringLiteral("Value")).toDouble();
    return true;
}

int QuarvoMeasurementMacro::GetMeasurementId() const
{
    return m_measurement ? m_measurement->GetId() : -1;
}

const QuarvoMeasurementMacro* QuarvoMeasurementMacro::LinearStageBelow(double& gain, double& offset) const
{
    if (m_inputs.empty())
        return nullptr;
    if (dynamic_cast<const QuarvoMacroSimpleCal*>(this)) {
        const double x1 = m_params[0];
        const double y1 = m_params[1];
        const double x2 = m_params[2];
        const double y2 = m_params[3];
        // Points (1, 10) and (3, 20) give gain 5 and offset 5. Equal x values give an infinite or
        // NaN gain, which GetLinearChain rejects.
        gain = (y2 - y1) / (x2 - x1);
        offset = y1 - gain * x1;
        return m_inputs.front();
    }
    if (dynamic_cast<const QuarvoMacroLinearConv*>(this)) {
        gain = m_params[0];
        offset = m_params[1];
        return m_inputs.front();
    }
    if (const auto* select = dynamic_cast<const QuarvoMacroSelect*>(this)) {
        // A select passes its value through unchanged, so the chain follows whichever macro is
        // selected at the time of the call.
        gain = 1.0;
        offset = 0.0;
        return select->GetSelectedMacro();
    }
    return nullptr;
}

QuarvoMeasurement* QuarvoMeasurementMacro::GetLinearChain(double* gain, double* offset) const
{
    double chainGain = 1.0;
    double chainOffset = 0.0;
    const QuarvoMeasurementMacro* p = this;
    // A second walker at half the pace meets the first only on a chain that
    // comes round again (a macro reading itself, or inputs set by hand),
    // which is no chain down to a raw macro.
    const QuarvoMeasurementMacro* behind = this;
    bool moveBehind = false;
    // A macro without inputs skips the loop and answers its own measurement with gain 1 and offset
    // 0.
    while (!p->m_inputs.empty()) {
        double g = 1.0;
        double o = 0.0;
        p = p->LinearStageBelow(g, o);
        // A stage whose gain is zero (two equal calibration points, a zero
        // factor) or not a number has no inverse: no chain, rather than a
        // level converted to inf or NaN.
        if (!p || g == 0.0 || !std::isfinite(g) || !std::isfinite(o))
            return nullptr;
        if (moveBehind) {
            double ignored = 0.0;
            // This retraces stages p has already passed; their gain and offset are not needed, so
            // one variable takes both.
            behind = behind->LinearStageBelow(ignored, ignored);
        }
        moveBehind = !moveBehind;
        // A macro reading itself is caught in the first round, a ring of two in the third.
        if (p == behind)
            return nullptr;
        // With this stage's value = G * top + O and value = g * below + o,
        // below = (G / g) * top + (O - o) / g: exact over any number of
        // stages, and the plain inverse for one.
        chainOffset = (chainOffset - o) / g;
        // For value = 2 * mid + 3 over mid = 4 * raw + 1, the offset goes 0, -1.5, -0.625 and the
        // gain 1, 0.5, 0.125. A raw 1 gives value 13, and 0.125 * 13 - 0.625 is 1 again.
        chainGain /= g;
    }
    // Either pointer may be null. Rejected chains return earlier and leave the caller's variables
    // untouched.
    if (gain)
        *gain = chainGain;
    if (offset)
        *offset = chainOffset;
    return p->m_measurement;
}

void QuarvoMeasurementMacro::SetPolynomialCalibration(std::unique_ptr<PolynomialCalibrationSet> calibration)
{
    m_polynomialCalibration = std::move(calibration);
    // Passing null removes the calibration, and the plain step can then apply again.
    if (m_polynomialCalibration)
        m_polynomialCalibration->SetDependentMacro(this);
    UpdatePlainStep();
}

void QuarvoMeasurementMacro::SetLinearCalibration(double gain, double offset)
{
    // A gain of 1 with offset 0 still counts as a calibration, because UpdatePlainStep tests the
    // pointer; ClearLinearCalibration takes it away.
    m_linearCalibration = std::make_unique<LinearCalibration>(LinearCalibration{gain, offset});
    UpdatePlainStep();
}

void QuarvoMeasurementMacro::SetLimits(double lower, double upper)
{
    // Limits rule out the plain step but do not set m_middleStages, which covers only what comes
    // before averaging.
    m_limitsOn = true;
    m_lowerLimit = lower;
    m_upperLimit = upper;
    UpdatePlainStep();
}

void QuarvoMeasurementMacro::SetEquation(std::unique_ptr<QuarvoMacroCalc> equation)
{
    // While an equation is held the kind's Evaluate is no longer the source, which also makes
    // CanStepBlocks false; null gives the source back if no test set is held.
    m_equation = std::move(equation);
    UpdatePlainStep();
}

void QuarvoMeasurementMacro::SetTestSet(std::unique_ptr<CustomTimerTestSet> testSet)
{
    m_testSet = std::move(testSet);
    UpdatePlainStep();
}
