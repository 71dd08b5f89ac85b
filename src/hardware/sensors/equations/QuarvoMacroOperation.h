#pragma once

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
    bool EvaluateChildren(int n, double samplePeriod);
    // Zeroes time and value and resets this node and, below it, every
    // child.
    void ResetTree();

protected:
    // Argument k: child k's value (or time), read after evaluating.
    double Arg(int k) const { return m_children[k]->m_value; }
    double ArgTime(int k) const { return m_children[k]->m_time; }
    void SetResult(double time, double value)
    {
        m_time = time;
        m_value = value;
    }

    double m_time = 0.0;
    double m_value = 0.0;

private:
    std::vector<std::unique_ptr<QuarvoMacroOperation>> m_children;
    bool m_carriesTime = true;
};
