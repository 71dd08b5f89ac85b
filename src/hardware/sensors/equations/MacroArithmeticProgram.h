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
    // is valid, which then goes into the pair. Allocates nothing; inline, as
    // it runs for every sample.
    bool Evaluate(MacroSamplePair& pair);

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

    // Appends node's postfix code; false for a node it cannot compile.
    bool Append(const QuarvoMacroOperation& node, int depth);
    // Appends an operator, fused with the instructions before it where
    // they form one of the common shapes.
    void AppendOperator(const Instruction& instruction);

    std::vector<Instruction> m_program;
    std::vector<double> m_stack;
};

inline bool MacroArithmeticProgram::Evaluate(MacroSamplePair& pair)
{
    double* stack = m_stack.data();
    int top = -1;
    double resultTime = pair.time;
    bool valid = true;
    for (const Instruction& instruction : m_program) {
        switch (instruction.op) {
        case Op::Constant:
            stack[++top] = instruction.constant;
            break;
        case Op::Variable:
            stack[++top] = instruction.record->value;
            valid = *instruction.valid && valid;
            if (instruction.carriesTime)
                resultTime = instruction.record->time;
            break;
        case Op::ScaledVariable:
            stack[++top] = instruction.record->value * instruction.constant;
            valid = *instruction.valid && valid;
            if (instruction.carriesTime)
                resultTime = instruction.record->time;
            break;
        case Op::LinearVariable:
            stack[++top] = instruction.record->value * instruction.constant + instruction.offset;
            valid = *instruction.valid && valid;
            if (instruction.carriesTime)
                resultTime = instruction.record->time;
            break;
        case Op::SquaredVariable:
            stack[++top] = instruction.record->value * instruction.record->value;
            valid = *instruction.valid && valid;
            if (instruction.carriesTime)
                resultTime = instruction.record->time;
            break;
        case Op::Add:
            --top;
            stack[top] = stack[top] + stack[top + 1];
            break;
        case Op::Subtract:
            --top;
            stack[top] = stack[top] - stack[top + 1];
            break;
        case Op::Multiply:
            --top;
            stack[top] = stack[top] * stack[top + 1];
            break;
        case Op::Divide:
            --top;
            stack[top] = stack[top] / stack[top + 1];
            break;
        case Op::Power:
            --top;
            stack[top] = MacroArithmetic::Power(stack[top], stack[top + 1]);
            break;
        case Op::Unary:
            stack[top] = instruction.unary(stack[top]);
            break;
        case Op::Binary:
            --top;
            stack[top] = instruction.binary(stack[top], stack[top + 1]);
            break;
        }
    }
    if (!valid)
        return false;
    // Two stores, which the owner reads back one at a time.
    pair.time = resultTime;
    pair.value = stack[0];
    return true;
}
