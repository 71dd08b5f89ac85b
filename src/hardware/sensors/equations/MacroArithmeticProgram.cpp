/*
 * Flattens an equation tree into postfix instructions and runs them on a small stack. Compile
 * walks the tree depth first, growing the stack to the depth needed, while AppendOperator folds a
 * variable and a constant into one step where it can. Evaluation then pushes leaves and lets
 * operators replace their operands. The instructions hold pointers to the macros' pairs and flags,
 * so each run sees current values, but a variable bound to another macro needs a new Compile.
 */
#include "hardware/sensors/equations/MacroArithmeticProgram.h"

#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/equations/MacroArithmeticNodes.h"

#include <algorithm>

bool MacroArithmeticProgram::Compile(const QuarvoMacroOperation& root)
{
    Clear();
    // A failed Append may leave the instructions of earlier arguments behind, hence the second
    // Clear.
    if (!Append(root, 1)) {
        Clear();
        return false;
    }
    return true;
}

void MacroArithmeticProgram::Clear()
{
    m_program.clear();
    m_stack.clear();
}

bool MacroArithmeticProgram::Append(const QuarvoMacroOperation& node, int depth)
{
    // Depth is the stack slot that this node's result takes, counted from 1. In a + b * c, a gets
    // 1, b gets 2 and c gets 3, so three slots are enough. Sizing here keeps evaluation free of
    // allocation.
    m_stack.resize(std::max<std::size_t>(m_stack.size(), depth));
    Instruction instruction;
    if (const auto* constant = dynamic_cast<const QuarvoMacroOpConst*>(&node)) {
        instruction.op = Op::Constant;
        instruction.constant = constant->GetConstant();
    } else if (const auto* input = dynamic_cast<const QuarvoMacroOpInput*>(&node)) {
        const QuarvoMeasurementMacro* macro = input->GetMacro();
        // Loading a variable dereferences its record without a test, so an unbound one must not
        // get into a program.
        if (!macro)
            return false;
        instruction.op = Op::Variable;
        instruction.record = &macro->GetPair();
        instruction.valid = macro->GetValidFlag();
        instruction.carriesTime = input->CarriesTime();
    } else if (const auto* function = dynamic_cast<const MacroFunctionOperation*>(&node)) {
        // Only the arguments the function reads are evaluated, as in the
        // tree.
        const int arguments = function->GetUnaryFunction() ? 1 : 2;
        if (node.ChildCount() < arguments)
            return false;
        // The first argument is emitted first. This order decides which variable's time wins, and
        // argument k runs with k finished values below it.
        for (int k = 0; k < arguments; ++k) {
            if (!node.Child(k) || !Append(*node.Child(k), depth + k))
                return false;
        }
        instruction.unary = function->GetUnaryFunction();
        instruction.binary = function->GetBinaryFunction();
        if (instruction.unary)
            instruction.op = Op::Unary;
        else if (instruction.binary == &MacroArithmetic::Add)
            instruction.op = Op::Add;
        else if (instruction.binary == &MacroArithmetic::Subtract)
            instruction.op = Op::Subtract;
        else if (instruction.binary == &MacroArithmetic::Multiply)
            instruction.op = Op::Multiply;
        else if (instruction.binary == &MacroArithmetic::Divide)
            instruction.op = Op::Divide;
        else if (instruction.binary == &MacroArithmetic::Power)
            instruction.op = Op::Power;
        else
            instruction.op = Op::Binary;
        AppendOperator(instruction);
        return true;
    } else {
        return false;
    }
    m_program.push_back(instruction);
    return true;
}

void MacroArithmeticProgram::AppendOperator(const Instruction& instruction)
{
    const std::size_t count = m_program.size();
    if (count >= 2) {
        Instruction& first = m_program[count - 2];
        const Instruction& second = m_program[count - 1];
        // Products and sums do not depend on the order of their operands.
        const bool commutes = instruction.op == Op::Multiply || instruction.op == Op::Add;
        Instruction* variable = nullptr;
        const Instruction* constant = nullptr;
        if (second.op == Op::Constant) {
            variable = &first;
            constant = &second;
        } else if (commutes && first.op == Op::Constant) {
            variable = const_cast<Instruction*>(&second);
            constant = &first;
        }
        Op fused = instruction.op;
        if (variable && variable->op == Op::Variable && instruction.op == Op::Multiply) {
            fused = Op::ScaledVariable;
            variable->constant = constant->constant;
        } else if (variable && variable->op == Op::Variable && instruction.op == Op::Power &&
                   constant->constant == 2.0) {
            fused = Op::SquaredVariable;
        } else if (variable && variable->op == Op::ScaledVariable &&
                   (instruction.op == Op::Add || instruction.op == Op::Subtract)) {
            fused = Op::LinearVariable;
            // a - c is a + (-c) exactly.
            variable->offset = instruction.op == Op::Add ? constant->constant : -constant->constant;
        }
        // An operator is never itself a fused form, so a difference means that a fold took place.
        if (fused != instruction.op) {
            variable->op = fused;
            // The copy must be made before the resize, which drops the element that variable
            // points to.
            const Instruction kept = *variable;
            m_program.resize(count - 2);
            m_program.push_back(kept);
            return;
        }
    }
    m_program.push_back(instruction);
}

// Needs a compiled, non-empty program. An invalid variable does not stop the loop; the remaining
// steps still run, but the result is dropped and the pair keeps its old time and value.
bool MacroArithmeticProgram::EvaluateStack(MacroSamplePair& pair)
{
    double* stack = m_stack.data();
    int top = -1;
    double resultTime = pair.time;
    bool valid = true;
    for (const Instruction& instruction : m_program) {
        switch (instruction.op) {
        case Op::Constant:
            stack[++top] = Load<Op::Constant>(instruction, valid, resultTime);
            break;
        case Op::Variable:
            stack[++top] = Load<Op::Variable>(instruction, valid, resultTime);
            break;
        case Op::ScaledVariable:
            stack[++top] = Load<Op::ScaledVariable>(instruction, valid, resultTime);
            break;
        case Op::LinearVariable:
            stack[++top] = Load<Op::LinearVariable>(instruction, valid, resultTime);
            break;
        case Op::SquaredVariable:
            stack[++top] = Load<Op::SquaredVariable>(instruction, valid, resultTime);
            break;
        case Op::Add:
            // The right operand is on top and the left one below it: for 7 - 2, top moves to the 7
            // and top + 1 still holds the 2.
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
            // Calls the same function as the tree node, so an exponent of 2 computed at run time
            // is also squared by multiplication.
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
    // Each complete expression leaves a single value, in the bottom slot.
    pair.value = stack[0];
    return true;
}
