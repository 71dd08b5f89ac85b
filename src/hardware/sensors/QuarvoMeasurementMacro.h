#pragma once

#include "hardware/sensors/MacroDeliveryBuffer.h"
#include "hardware/sensors/MacroSamplePair.h"

#include <QtCore/QtGlobal>

#include <array>
#include <memory>
#include <vector>

class CustomTimerTestSet;
class PolynomialCalibrationSet;
class QDomElement;
class QuarvoMacroCalc;
class QuarvoMeasurement;
struct CustomTimerEvent;

// What the macros of one list share while one packet or timer event is
// processed. Each call of the list makes its own, so sensors decoded on
// different threads never share one.
struct MacroProcessingContext {
    // First byte of the current sample, and the end of the packet.
    const quint8* sample = nullptr;
    const quint8* end = nullptr;
    double samplePeriod = 0.0;
    double sampleTime = 0.0;
    // The values are computed without live delivery (logged data, single
    // readings on demand).
    bool logged = false;
    // The custom-timer event being processed; null for packets.
    const CustomTimerEvent* timerEvent = nullptr;

    // The count bytes at offset within the current sample; null when the
    // packet ends before them, so a short last sample is never read past.
    const quint8* SampleBytes(int offset, int count) const
    {
        if (!sample || (offset | count) < 0 || end - sample < static_cast<qint64>(offset) + count)
            return nullptr;
        return sample + offset;
    }
};

// Whole samples of one packet, at most MaxSamples of them, which the list
// steps a macro at a time: sample k starts at first + k * sampleSize and is
// timed times[k].
struct MacroSampleBlock {
    // Small enough that every macro's steps of a block stay in the cache
    // for the macros that read them.
    static constexpr int MaxSamples = 256;

    const quint8* first = nullptr;
    qint64 sampleSize = 0;
    int count = 0;
    const double* times = nullptr;
};

// Gain and offset of a measurement's linear calibration.
struct LinearCalibration {
    double gain = 1.0;
    double offset = 0.0;
};

// Turns the bytes of a raw sample, or the outputs of other macros of the
// same sensor, into one (time, value) pair per sample. Each result passes
// sign, linear and polynomial calibration, zero offset, averaging and limits
// before it goes through the delivery buffer to the measurement. The kinds
// derive from it; a plain macro carries an equation or a timer test set, or
// yields nothing.
class QuarvoMeasurementMacro {
public:
    static constexpr int ParamCount = 16;

    QuarvoMeasurementMacro();
    virtual ~QuarvoMeasurementMacro();
    QuarvoMeasurementMacro(const QuarvoMeasurementMacro&) = delete;
    QuarvoMeasurementMacro& operator=(const QuarvoMeasurementMacro&) = delete;

    // Before sampling: resets the equation, and re-binds a test set to the
    // sensor's channels from a clean state. Kinds with state override it.
    virtual void Reset();
    // Computes valid, time and value of the current sample; the base yields
    // nothing.
    virtual void Evaluate(MacroProcessingContext& context);
    // Answers the new disabled flag.
    virtual bool SetEnabled(bool enabled);
    virtual bool IsLive() const;
    virtual bool IsDataSetLive() const;

    // The per-sample step: the source (test set, equation or the kind's
    // Evaluate), sign, calibrations, zero offset, averaging, limits and the
    // push. The kinds on most sensors' sample path override it with
    // RunStep around their own Evaluate, so a step costs one call.
    virtual void Process(MacroProcessingContext& context);

    // The block form of the step, for lists whose macros read nothing of
    // another macro but the steps of the same sample: every sample of the
    // block in turn, as Process would, each step kept for the macros that
    // read this one. Answers whether this macro can: a kind with a block
    // step, its own source, no polynomial calibration (that reads another
    // macro's current value), a direct buffer and room for the steps.
    bool CanStepBlocks() const;
    virtual void ProcessBlock(MacroProcessingContext& context, const MacroSampleBlock& block);
    // Room for the steps of a block; the list gives it when it links.
    void PrepareBlockSteps();
    // Whether ProcessBlock keeps each step for the macros that read this
    // one; the list sets it when it links.
    void SetBlockStepsKept(bool kept) { m_blockStepsKept = kept; }
    bool AreBlockStepsKept() const { return m_blockStepsKept; }

    void SetDeliveryBuffer(int capacity, bool direct) { m_deliveryBuffer.Configure(capacity, direct); }
    // Before a packet or timer event: whether the valid values of its steps
    // go to the buffer (live steps of a public measurement).
    void PrepareDelivery(bool logged);
    MacroDeliveryBuffer& GetDeliveryBuffer() { return m_deliveryBuffer; }
    // n > 1 averages over the last n pairs; anything else switches it off.
    void SetAveraging(int n);
    void ResetAveraging()
    {
        m_averagingCount = 0;
        m_averagingSlot = 0;
    }
    bool IsAveraging() const { return m_averagingWindow > 0; }
    bool HasRawData() const { return m_dataSize != 0; }
    // For an element of Type "Constant": value = its "Value"; true then.
    bool ReloadConstant(const QDomElement& element);
    // The measurement of the raw macro under a chain of simple calibrations,
    // linear conversions and selects, with raw = gain * value + offset; null
    // for any other chain, and for a chain that comes round again.
    QuarvoMeasurement* GetLinearChain(double* gain, double* offset) const;

    QuarvoMeasurement* GetMeasurement() const { return m_measurement; }
    void SetMeasurement(QuarvoMeasurement* measurement) { m_measurement = measurement; }
    // The measurement's id; -1 without a measurement.
    int GetMeasurementId() const;
    int GetDataSize() const { return m_dataSize; }
    void SetDataSize(int size) { m_dataSize = size; }
    // Where the macro's bytes start within a sample: fixed by the datasheet
    // order when the list is linked, whatever order the macros run in.
    int GetByteOffset() const { return m_byteOffset; }
    void SetByteOffset(int offset) { m_byteOffset = offset; }
    int GetClassCode() const { return m_classCode; }
    void SetClassCode(int code) { m_classCode = code; }

    const std::vector<int>& GetInputIds() const { return m_inputIds; }
    void AddInputId(int id) { m_inputIds.push_back(id); }
    void ClearInputIds() { m_inputIds.clear(); }
    const std::vector<QuarvoMeasurementMacro*>& GetInputs() const { return m_inputs; }
    void ClearInputs()
    {
        m_inputs.clear();
        UpdatePlainStep();
    }
    void AddInput(QuarvoMeasurementMacro* input)
    {
        m_inputs.push_back(input);
        UpdatePlainStep();
    }
    void ReplaceInput(int n, QuarvoMeasurementMacro* input)
    {
        m_inputs[size_t(n)] = input;
        UpdatePlainStep();
    }

    double GetParam(int index) const { return m_params[index]; }
    void SetParam(int index, double value)
    {
        m_params[index] = value;
        ++m_paramsVersion;
    }
    // Changes with every SetParam, so kinds may keep what they derive from
    // the parameters.
    quint64 GetParamsVersion() const { return m_paramsVersion; }

    bool IsValid() const { return m_valid; }
    // Where the flag lives, for equations that read it on every sample.
    const bool* GetValidFlag() const { return &m_valid; }
    void SetValid(bool valid) { m_valid = valid; }
    const MacroSamplePair& GetPair() const { return m_pair; }
    double GetTime() const { return m_pair.time; }
    void SetTime(double time) { m_pair.time = time; }
    double GetValue() const { return m_pair.value; }
    void SetValue(double value) { m_pair.value = value; }

    bool IsOrdered() const { return m_ordered; }
    void SetOrdered(bool ordered) { m_ordered = ordered; }
    bool IsDisabled() const { return m_disabled; }
    bool IsLoggedMode() const { return m_loggedMode; }
    void SetLoggedMode(bool logged) { m_loggedMode = logged; }

    PolynomialCalibrationSet* GetPolynomialCalibration() const { return m_polynomialCalibration.get(); }
    void SetPolynomialCalibration(std::unique_ptr<PolynomialCalibrationSet> calibration);
    const LinearCalibration* GetLinearCalibration() const { return m_linearCalibration.get(); }
    void SetLinearCalibration(double gain, double offset);
    void ClearLinearCalibration()
    {
        m_linearCalibration.reset();
        UpdatePlainStep();
    }

    bool IsNegated() const { return m_negate; }
    void SetNegated(bool negate)
    {
        m_negate = negate;
        UpdatePlainStep();
    }
    bool IsSignChangeAllowed() const { return m_signChangeAllowed; }
    void SetSignChangeAllowed(bool allowed) { m_signChangeAllowed = allowed; }
    double GetZeroOffset() const { return m_zeroOffset; }
    void SetZeroOffset(double offset)
    {
        m_zeroOffset = offset;
        UpdatePlainStep();
    }

    bool AreLimitsOn() const { return m_limitsOn; }
    void SetLimits(double lower, double upper);

    QuarvoMacroCalc* GetEquation() const { return m_equation.get(); }
    void SetEquation(std::unique_ptr<QuarvoMacroCalc> equation);
    CustomTimerTestSet* GetTestSet() const { return m_testSet.get(); }
    void SetTestSet(std::unique_ptr<CustomTimerTestSet> testSet);

protected:
    // Kinds that read inputs 0 .. n-1 name n: until the list has linked that
    // many, the step yields nothing instead of reading a missing input.
    explicit QuarvoMeasurementMacro(int requiredInputs);

    // Whether the kind's ProcessBlock steps a block as Process steps its
    // samples; the base's steps through Evaluate, for kinds that read no
    // other macro.
    virtual bool HasBlockStep() const;
    // The steps of the block's samples of input n, kept by its
    // ProcessBlock: whether each was valid, and its pair.
    const bool* InputStepsValid(int n) const { return m_inputs[n]->m_blockValid.get(); }
    const MacroSamplePair* InputSteps(int n) const { return m_inputs[n]->m_blockPairs.get(); }
    // ProcessBlock with evaluate(context, k) as the kind's Evaluate of
    // sample k; defined in QuarvoMacroStep.h.
    template <class KindEvaluate>
    void RunBlockSteps(MacroProcessingContext& context, const MacroSampleBlock& block, KindEvaluate evaluate);
    // ProcessBlock of a kind that reads only the packet, evaluate(context)
    // being its Evaluate and decodedBytes what decode reads: with nothing between
    // source and push, and its bytes inside the sample, decode(first byte)
    // fills the block's steps in one loop and they are pushed together.
    template <class Decode, class KindEvaluate>
    void RunRawBlock(MacroProcessingContext& context, const MacroSampleBlock& block, int decodedBytes, Decode decode,
                     KindEvaluate evaluate);

    // Every input answers IsLive; the macro itself counts as live.
    bool InputsAreLive() const;
    bool InputsAreDataSetLive() const;
    // Input n; the list has linked every input before it runs.
    const QuarvoMeasurementMacro& Input(int n) const { return *m_inputs[n]; }
    // The common start of a derived step: valid = input 0's valid, and when
    // it has a value the time is input 0's. Answers valid.
    bool StartFromFirstInput()
    {
        m_valid = m_inputs[0]->m_valid;
        if (m_valid)
            m_pair.time = m_inputs[0]->m_pair.time;
        return m_valid;
    }
    // valid, time and value become the input's.
    void CopyInput(const QuarvoMeasurementMacro& input)
    {
        m_valid = input.m_valid;
        m_pair = input.m_pair;
    }

    // What a step does with its outcome besides keeping it: nothing.
    struct IgnoreStepOutcome {
        void operator()(bool, double, double) const {}
    };
    // The step of Process with evaluate(context) as the kind's Evaluate,
    // handing valid, time and value to outcome as it ends (from registers:
    // the pair read back whole would wait for its stores); defined in
    // QuarvoMacroStep.h, which the overriding kinds include.
    template <class KindEvaluate, class StepOutcome = IgnoreStepOutcome>
    void RunStep(MacroProcessingContext& context, KindEvaluate evaluate, StepOutcome outcome = {});

    bool m_valid = false;
    MacroSamplePair m_pair;

private:
    // The step when nothing lies between the kind's source and the push.
    template <class KindEvaluate, class StepOutcome>
    void RunPlainStep(MacroProcessingContext& context, KindEvaluate evaluate, StepOutcome outcome);
    // The step when anything lies between the source and the push.
    template <class KindEvaluate, class StepOutcome>
    void RunFullStep(MacroProcessingContext& context, KindEvaluate evaluate, StepOutcome outcome);
    // RunFullStep as a call of its own, which keeps the plain step free of
    // the registers the full one saves; the block form inlines RunFullStep
    // into its loop instead.
    template <class KindEvaluate, class StepOutcome>
    void RunFullStepApart(MacroProcessingContext& context, KindEvaluate evaluate, StepOutcome outcome);
    // Runs step(context, k, outcome) for every sample k of the block, the
    // context and the time set as the list sets them sample by sample.
    template <class SampleStep>
    void StepBlockSamples(MacroProcessingContext& context, const MacroSampleBlock& block, SampleStep step);
    // The source of a step that is not the kind's Evaluate: the test set,
    // the equation, or nothing while the inputs are not linked.
    void EvaluateWithoutKind(MacroProcessingContext& context);
    bool AreInputsLinked() const { return static_cast<int>(m_inputs.size()) >= m_requiredInputs; }
    // A valid value of a step PrepareDelivery let through goes to the
    // buffer.
    bool IsDelivered() const { return m_valid && m_delivers; }
    // Enters time and value (passed in registers, as the pair was only
    // just stored); false while the window is still filling, else time,
    // value and the pair become the window's means.
    bool Average(double& time, double& value);
    // Recomputes what the step reads instead of the settings: whether it
    // is the kind's Evaluate and the push alone (inputs linked, and no test
    // set, equation, sign, calibration, offset, averaging or limits), its
    // source and its signed zero offset. Every setter of those calls it.
    void UpdatePlainStep();
    // The macro below a linear stage (simple calibration, linear
    // conversion, select) with the stage's value = gain * below + offset;
    // null for any other kind or without an input.
    const QuarvoMeasurementMacro* LinearStageBelow(double& gain, double& offset) const;
    // The plain steps of a block, all valid, to the buffer: the current
    // pair is the last one pushed whenever a full batch is delivered, as it
    // is sample by sample.
    void PushValidBlock(int count);

    int m_requiredInputs = 0;
    QuarvoMeasurement* m_measurement = nullptr;
    int m_dataSize = 0;
    int m_byteOffset = 0;
    int m_classCode = -1;
    std::vector<int> m_inputIds;
    std::vector<QuarvoMeasurementMacro*> m_inputs;
    std::array<double, ParamCount> m_params = {};
    quint64 m_paramsVersion = 0;
    bool m_ordered = false;
    bool m_disabled = false;
    bool m_loggedMode = false;
    std::unique_ptr<PolynomialCalibrationSet> m_polynomialCalibration;
    std::unique_ptr<LinearCalibration> m_linearCalibration;
    bool m_negate = false;
    bool m_signChangeAllowed = false;
    double m_zeroOffset = 0.0;
    std::vector<MacroSamplePair> m_averagingRing;
    // The ring's size (0: no averaging) and the same as a divisor, kept so
    // a step needs neither the vector's size nor a conversion.
    int m_averagingWindow = 0;
    double m_averagingDivisor = 1.0;
    int m_averagingCount = 0;
    // m_averagingCount modulo the window, kept so a step needs no division.
    int m_averagingSlot = 0;
    bool m_limitsOn = false;
    double m_lowerLimit = 0.0;
    double m_upperLimit = 0.0;
    MacroDeliveryBuffer m_deliveryBuffer;
    std::unique_ptr<QuarvoMacroCalc> m_equation;
    std::unique_ptr<CustomTimerTestSet> m_testSet;
    bool m_plainStep = true;
    // Whether the step's source is the kind's Evaluate (no test set or
    // equation, inputs linked), and the zero offset as the step subtracts
    // it (negated with the value): both kept by UpdatePlainStep.
    bool m_sourceIsKind = true;
    double m_signedZeroOffset = 0.0;
    // Sign, a calibration or a zero offset lie between source and
    // averaging (kept by UpdatePlainStep).
    bool m_middleStages = false;
    // Set by PrepareDelivery.
    bool m_delivers = false;
    // The steps of the current block, given by PrepareBlockSteps.
    std::unique_ptr<MacroSamplePair[]> m_blockPairs;
    std::unique_ptr<bool[]> m_blockValid;
    bool m_blockStepsKept = false;
};
