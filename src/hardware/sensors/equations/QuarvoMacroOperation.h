#pragma once

#include "hardware/sensors/MacroSamplePair.h"

#include <cstdint>
#include <memory>
#include <vector>

// One node of an equation's tree: an operator, a function, a number or a
// variable. A node evaluates its children (its arguments) and then computes
// its own time and value, or reports that it has none for the sample. Time
// is in seconds on the sensor's sampling clock.
//
// Evaluation runs once per raw sample of the sensor on the thread that
// decodes it, so nodes allocate nothing in the steady state.
class QuarvoMacroOperation {
public:
    QuarvoMacroOperation() = default;
    virtual ~QuarvoMacroOperation();
    QuarvoMacroOperation(const QuarvoMacroOperation&) = delete;
    QuarvoMacroOperation& operator=(const QuarvoMacroOperation&) = delete;

    // The counting interval a device reports; only the interval counter
    // uses it.
    virtual void SetParameter(double x);
    // Clears the node's own state before sampling starts.
    virtual void Reset();
    // True when the node has a value for this sample (its time and value are
    // then valid). samplePeriod: seconds per sample of the block being
    // processed.
    virtual bool Evaluate(double samplePeriod);
    // Whether the node yields one value for every sample it is evaluated
    // on, and whether a zero offset may be applied to its result: by
    // default, when every child answers true (a missing child answers false).
    virtual bool IsPeriodic() const;
    virtual bool IsZeroable() const;

    // The children in argument order; a null child is kept as a gap.
    void AddChild(std::unique_ptr<QuarvoMacroOperation> child);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    QuarvoMacroOperation* Child(int index) const { return m_children[index].get(); }

    double GetTime() const { return m_time; }
    void SetTime(double time) { m_time = time; }
    double GetValue() const { return m_value; }
    // Constants carry no time, and neither do variables bound to constant
    // macros: their parents keep the time they had.
    bool CarriesTime() const { return m_carriesTime; }
    void SetCarriesTime(bool carries) { m_carriesTime = carries; }

    // Evaluates the first n children (all of them for 0 or more than there
    // are), each handed this node's time, taking back the time of every
    // child that carries one. True when every evaluated child had a value;
    // a child without one does not stop the later ones (their state still
    // advances), a missing child does.
    // Inline: it runs for most nodes on every sample, and a constant n lets
    // the loop unroll.
    bool EvaluateChildren(int n, double samplePeriod)
    {
        const int count = n <= 0 || n > ChildCount() ? ChildCount() : n;
        // The time stays in a register while the children run.
        double time = m_time;
        bool all = true;
        for (int k = 0; k < count; ++k) {
            if (!EvaluateChild(k, time, all, samplePeriod))
                return false;
        }
        m_time = time;
        return all;
    }
    // The same for an n known when compiled, unrolled: the arguments of
    // the nodes on the sample path cost no loop.
    template <int N>
    bool EvaluateChildren(double samplePeriod)
    {
        static_assert(N > 0);
        if (N > ChildCount())
            return EvaluateChildren(N, samplePeriod);
        double time = m_time;
        bool all = true;
#pragma GCC unroll 16
        for (int k = 0; k < N; ++k) {
            if (!EvaluateChild(k, time, all, samplePeriod))
                return false;
        }
        m_time = time;
        return all;
    }
    // Zeroes time and value and resets this node and, below it, every
    // child.
    void ResetTree();

protected:
    // Numbers and variables are evaluated by their parent without a call:
    // most arguments are one or the other.
    enum class LeafKind : std::uint8_t { None, Constant, Variable };
    // A number keeps its value in the node's value and its time at 0.
    void MakeConstantLeaf() { m_leaf = LeafKind::Constant; }
    // A variable copies the record and flag it is given (null: unbound).
    void MakeVariableLeaf(const MacroSamplePair* record, const bool* valid)
    {
        m_leaf = LeafKind::Variable;
        m_sourceRecord = record;
        m_sourceValid = valid;
    }
    bool EvaluateVariable()
    {
        if (!m_sourceRecord)
            return false;
        m_time = m_sourceRecord->time;
        m_value = m_sourceRecord->value;
        return *m_sourceValid;
    }

    // Argument k: child k's value (or time), read after evaluating.
    double Arg(int k) const { return m_children[k]->m_value; }
    double ArgTime(int k) const { return m_children[k]->m_time; }
    void SetResult(double time, double value)
    {
        m_time = time;
        m_value = value;
    }

    double m_time = 0.0;

private:
    // Between time and value on purpose: nodes store the two one at a time,
    // and a reader that loaded them as one 16-byte pair would wait for both
    // stores to retire.
    bool m_carriesTime = true;
    LeafKind m_leaf = LeafKind::None;

protected:
    double m_value = 0.0;

private:
    // Child k of EvaluateChildren, handed time and taking back its own;
    // false, with time stored, when the child is missing.
    [[gnu::always_inline]] bool EvaluateChild(int k, double& time, bool& all, double samplePeriod)
    {
        QuarvoMacroOperation* child = m_children[k].get();
        if (!child) {
            m_time = time;
            return false;
        }
        all = child->EvaluateInPlace(time, samplePeriod) && all;
        if (child->m_carriesTime)
            time = child->m_time;
        return true;
    }
    // Evaluate, handed the parent's time, for any kind of node.
    bool EvaluateInPlace(double handedTime, double samplePeriod)
    {
        switch (m_leaf) {
        case LeafKind::Constant:
            return true;
        case LeafKind::Variable:
            return EvaluateVariable();
        case LeafKind::None:
            break;
        }
        m_time = handedTime;
        return Evaluate(samplePeriod);
    }

    std::vector<std::unique_ptr<QuarvoMacroOperation>> m_children;
    const MacroSamplePair* m_sourceRecord = nullptr;
    const bool* m_sourceValid = nullptr;
};
