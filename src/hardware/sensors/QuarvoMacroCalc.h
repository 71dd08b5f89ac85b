#pragma once

#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/equations/MacroArithmeticProgram.h"
#include "hardware/sensors/equations/QuarvoMacroOperation.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class QuarvoMacroOpInput;
class QuarvoSensor;
struct MacroToken;

// The equation of an equation macro: its text, parsed once into a tree of
// operation nodes whose variables [n] read the macros of the measurements
// of the same sensor. Without a tree (a text that does not parse, a failed
// binding) it yields nothing. Used only on the thread that decodes the
// sensor's samples.
class QuarvoMacroCalc {
public:
    // Trees deeper than this are refused: evaluating, resetting and
    // deleting them recurse once per level.
    static constexpr int MaxTreeDepth = 1000;

    QuarvoMacroCalc();
    ~QuarvoMacroCalc();
    QuarvoMacroCalc(const QuarvoMacroCalc&) = delete;
    QuarvoMacroCalc& operator=(const QuarvoMacroCalc&) = delete;

    // The sensor whose measurements the variables name; not owned.
    void SetSensor(QuarvoSensor* sensor) { m_sensor = sensor; }
    // Stores the text either way and answers the root of its tree, or null
    // (logged) when it does not parse. A function given fewer arguments
    // than it reads does not parse.
    QuarvoMacroOperation* Parse(const QString& text);
    const QString& GetText() const { return m_text; }
    bool HasTree() const { return m_root != nullptr; }
    QuarvoMacroOperation* GetRoot() const { return m_root.get(); }
    // The variables in text order.
    const std::vector<QuarvoMacroOpInput*>& GetInputs() const { return m_inputs; }

    // Links every variable to its measurement's macro. False, logged, with
    // the tree deleted, when one names no measurement of the sensor.
    bool BindInputs();
    // With the pair preset to the sample's time: true when the equation has
    // a value for this sample, which then goes into the pair; the pair stays
    // untouched otherwise. samplePeriod: seconds per sample of the block.
    // Inline for the compiled program: most equations are one.
    bool Evaluate(MacroSamplePair& pair, double samplePeriod)
    {
        if (!m_program.IsEmpty())
            return m_program.Evaluate(pair);
        return EvaluateTree(pair, samplePeriod);
    }
    // Before sampling: resets every node.
    void Reset();
    // The counting interval a device reports; given to the root only.
    void SetParameter(double x);
    // Whether the values arrive one per sample, and whether they may be
    // zeroed; false without a tree.
    bool IsPeriodic() const;
    bool IsZeroable() const;

private:
    // The node of a token and, below it, of its children; null (logged)
    // when one cannot be made.
    std::unique_ptr<QuarvoMacroOperation> CreateNodes(const MacroToken& token, int depth);
    void DeleteTree();
    // Inline: the call of the root is the one a tree's sample needs.
    bool EvaluateTree(MacroSamplePair& pair, double samplePeriod)
    {
        if (!m_root)
            return false;
        m_root->SetTime(pair.time);
        if (!m_root->Evaluate(samplePeriod))
            return false;
        pair.time = m_root->GetTime();
        pair.value = m_root->GetValue();
        return true;
    }

    QString m_text;
    std::unique_ptr<QuarvoMacroOperation> m_root;
    QuarvoSensor* m_sensor = nullptr;
    std::vector<QuarvoMacroOpInput*> m_inputs;
    // The bound tree compiled, when it is pure arithmetic; empty otherwise.
    MacroArithmeticProgram m_program;
};
