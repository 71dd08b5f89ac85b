#pragma once

#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/equations/MacroArithmeticNodes.h"

#include <cstdint>
#include <vector>

class QuarvoMacroOperation;

// An equation made only of numbers, bound variables, operators and the
// functions without state, compiled into a postfix program: it gives the
// value, time and validity the tree would, without a call per node. The
// time is the last time-carrying variable's, in evaluation order, else the
// time handed in; the value is valid when every variable read has one.
class MacroArithmeticProgram {
public:
    // Replaces the program with root's; false, leaving it empty, when the
    // tree holds any other node.
    bool Compile(const QuarvoMacroOperation& root);
    void Clear();
    bool IsEmpty() const { return m_program.empty(); }

    // With the pair's time the one handed to the root: true when the result
    // is valid, which then goes into the pair. Allocates nothing; a program
    // of one leaf is evaluated inline.
    bool Evaluate(MacroSamplePair& pair)
    {
        return m_program.size() == 1 ? EvaluateLeaf(m_program.front(), pair) : EvaluateStack(pair);
    }

private:
    // A variable times the constant (ScaledVariable), that plus the offset
    // (LinearVariable) and a variable squared: the commonest shapes of
    // datasheet equations, one step each, computed with the same operations.
    enum class Op : std::uint8_t {
        Constant,
        Variable,
        ScaledVariable,
        LinearVariable,
        SquaredVariable,
        Add,
        Subtract,
        Multiply,
        Divide,
        Power,
        Unary,
        Binary
    };
    struct Instruction {
        Op op = Op::Constant;
        bool carriesTime = false;
        double constant = 0.0;
        double offset = 0.0;
        const MacroSamplePair* record = nullptr;
        const bool* valid = nullptr;
        double (*unary)(double) = nullptr;
        double (*binary)(double, double) = nullptr;
    };

    // The value a leaf instruction (a number or a variable form) puts on
    // the stack; a variable also ands its flag into valid and, when it
    // carries time, sets time.
    template <Op Leaf>
    static double Load(const Instruction& instruction, bool& valid, double& time);
    // A program of one leaf, the commonest datasheet equation ([3]*0.001+2
    // is one LinearVariable), without the stack.
    static bool EvaluateLeaf(const Instruction& instruction, MacroSamplePair& pair);
    // Any other program, through its stack.
    bool EvaluateStack(MacroSamplePair& pair);

    // Appends node's postfix code; false for a node it cannot compile.
    bool Append(const QuarvoMacroOperation& node, int depth);
    // Appends an operator, fused with the instructions before it where
    // they form one of the common shapes.
    void AppendOperator(const Instruction& instruction);

    std::vector<Instruction> m_program;
    std::vector<double> m_stack;
};

template <MacroArithmeticProgram::Op Leaf>
inline double MacroArithmeticProgram::Load(const Instruction& instruction, bool& valid, double& time)
{
    if constexpr (Leaf == Op::Constant) {
        return instruction.constant;
    } else {
        const double x = instruction.record->value;
        valid = *instruction.valid && valid;
        if (instruction.carriesTime)
            time = instruction.record->time;
        if constexpr (Leaf == Op::Variable)
            return x;
        else if constexpr (Leaf == Op::ScaledVariable)
            return x * instruction.constant;
        else if constexpr (Leaf == Op::LinearVariable)
            return x * instruction.constant + instruction.offset;
        else
            return x * x;
    }
}

inline bool MacroArithmeticProgram::EvaluateLeaf(const Instruction& instruction, MacroSamplePair& pair)
{
    bool valid = true;
    double time = pair.time;
    double value = 0.0;
    switch (instruction.op) {
    case Op::Constant:
        value = Load<Op::Constant>(instruction, valid, time);
        break;
    case Op::Variable:
        value = Load<Op::Variable>(instruction, valid, time);
        break;
    case Op::ScaledVariable:
        value = Load<Op::ScaledVariable>(instruction, valid, time);
        break;
    case Op::LinearVariable:
        value = Load<Op::LinearVariable>(instruction, valid, time);
        break;
    case Op::SquaredVariable:
        value = Load<Op::SquaredVariable>(instruction, valid, time);
        break;
    default:
        // Operators never stand alone.
        return false;
    }
    if (!valid)
        return false;
    pair.time = time;
    pair.value = value;
    return true;
}
