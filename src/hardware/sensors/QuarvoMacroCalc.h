#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

class QuarvoSensor;
struct MacroSamplePair;

// The parsed tree of an equation: what an equation macro asks of it. The
// equation language provides the real trees through the maker installed with
// QuarvoMacroCalc::SetTreeMaker.
class MacroEquationTree {
public:
    virtual ~MacroEquationTree() = default;
    // Links every variable to the macro of the sensor's measurement it
    // names; false (logged) when one is missing.
    virtual bool BindInputs(QuarvoSensor* sensor) = 0;
    // With the pair preset to the sample time: true when the equation has a
    // value for this sample, which it then writes into the pair.
    virtual bool Evaluate(MacroSamplePair& pair) = 0;
    virtual void Reset() = 0;
    virtual void SetParameter(double x) = 0;
    virtual bool IsPeriodic() const = 0;
    virtual bool IsZeroable() const = 0;
};

// The equation of an equation macro: its text, the sensor whose measurements
// it reads and its parsed tree. Without a tree (no maker installed, a text
// that does not parse, a failed binding) it yields nothing.
class QuarvoMacroCalc {
public:
    // Null for a text that does not parse.
    using TreeMaker = std::function<std::unique_ptr<MacroEquationTree>(const QString& text)>;

    // Installed once by the equation language; an empty maker parses nothing.
    static void SetTreeMaker(TreeMaker maker);

    QuarvoMacroCalc();
    ~QuarvoMacroCalc();
    QuarvoMacroCalc(const QuarvoMacroCalc&) = delete;
    QuarvoMacroCalc& operator=(const QuarvoMacroCalc&) = delete;

    void SetSensor(QuarvoSensor* sensor) { m_sensor = sensor; }
    // Stores the text either way; true when it parsed into a tree.
    bool Parse(const QString& text);
    const QString& GetText() const { return m_text; }
    bool HasTree() const { return m_root != nullptr; }

    // False, and the tree is dropped, when a variable names no measurement
    // of the sensor.
    bool BindInputs();
    bool Evaluate(MacroSamplePair& pair);
    void Reset();
    void SetParameter(double x);
    // Whether the values arrive one per sample, and whether they may be
    // zeroed: the macro's live and data-set-live answers. False without a
    // tree.
    bool IsPeriodic() const;
    bool IsZeroable() const;

private:
    static TreeMaker& Maker();

    QString m_text;
    std::unique_ptr<MacroEquationTree> m_root;
    QuarvoSensor* m_sensor = nullptr;
};
