#include "data/calculator/evaluation/EvaluationProgram.h"

#include <algorithm>
#include <cmath>

#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/evaluation/FunctionValues.h"
#include "data/calculator/evaluation/NodeFolding.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"

using namespace FunctionValues;

namespace {

// Nodes whose walk cannot change the status: folded ones, leaves, random.
bool WalksQuietly(const ASTNode* node)
{
    if (!node)
        return false;
    if (node->status == Folded)
        return true;
    switch (node->kind) {
    case Number:
    case NumberDegrees:
    case Reference:
    case FunctionDefinition:
    case Infinity:
    case EmptyParameter:
        return true;
    case FunctionCall:
        return node->left.symbol && node->left.symbol->ftype == RandomId;
    default:
        return false;
    }
}

}  // namespace

void EvaluationProgram::Compile(ASTNode* tree)
{
    m_tree = tree;
    m_instructions.clear();
    m_depth = 0;
    m_maxDepth = 0;
    m_flat = true;
    m_statusMayChange = false;
    m_folded = false;
    m_kept = 0;
    Emit(tree, true);
    const auto depth = static_cast<std::size_t>(m_maxDepth);
    if (m_stack.size() < depth)
        m_stack.resize(depth);
    m_readCount = 0;
    m_numbers = !m_instructions.empty();
    for (const Instruction& instruction : m_instructions) {
        m_numbers = m_numbers && HasNumberForm(instruction);
        m_readCount += instruction.operation == Input;
    }
    if (m_numbers && m_numberStack.size() < depth * kBlockRows)
        m_numberStack.resize(depth * kBlockRows);
    if (m_numbers && m_reads.size() < static_cast<std::size_t>(m_readCount) * kBlockRows)
        m_reads.resize(static_cast<std::size_t>(m_readCount) * kBlockRows);
}

bool EvaluationProgram::HasNumberForm(const Instruction& instruction)
{
    const ASTNode* node = instruction.node;
    switch (instruction.operation) {
    case Walk:
        // Literals fold on their first row into a real number.
        return node && (node->status == Folded || node->kind == Number || node->kind == NumberDegrees);
    case Input:
        return true;
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
    case Unary:
        return !instruction.mayFold;
    case Call:
        return !instruction.mayFold && FunctionValues::HasNumberForm(instruction.function);
    default:
        return false;
    }
}

bool EvaluationProgram::Emit(ASTNode* node, bool top)
{
    // Once the status may have changed, only the walk knows which nodes it
    // skips.
    if (!node || m_statusMayChange || node->status == Folded)
        return EmitWalk(node, top);
    if (const int id = OperatorId(node->kind); id >= 0)
        return EmitPair(LeftChild(node), RightChild(node), id, node);
    switch (node->kind) {
    case Reference:
        if (Evaluator::IsBoundDataReference(node)) {
            Push(Input, node, false);
            return false;
        }
        break;
    case AbsoluteValue:
    case UnaryPlus:
    case Parentheses:
    case UnaryMinus: {
        if (!node->left.node)
            break;
        const bool mayFold = Emit(node->left.node, false);
        Push(Unary, node, mayFold);
        return mayFold;
    }
    case FunctionCall: {
        const int id = node->left.symbol ? node->left.symbol->ftype : -1;
        ASTNode* argument = node->right.node;
        if (!argument || id == RandomId || id == OutputStateId)
            break;
        if (!TakesTwoOperands(id)) {
            const bool mayFold = Emit(argument, false);
            Push(Call, node, mayFold, id);
            return mayFold;
        }
        if (IsTwoArgumentFunction(id) && argument->kind == ArgumentList)
            return EmitPair(argument->left.node, argument->right.node, id, node);
        break;
    }
    case TransformCall: {
        const TransformBinding* binding = node->left.binding;
        if (!top || !binding || !binding->dataArgument)
            break;
        if (binding->independentArgument)
            Emit(binding->independentArgument, false);
        Emit(binding->dataArgument, false);
        Push(Transform, node, false, binding->independentArgument ? 1 : 0);
        return false;
    }
    default:
        break;
    }
    return EmitWalk(node, top);
}

bool EvaluationProgram::EmitWalk(ASTNode* node, bool top)
{
    Push(Walk, node, true, 0, top);
    if (!WalksQuietly(node)) {
        m_statusMayChange = true;
        m_flat = false;
    }
    return true;
}

bool EvaluationProgram::EmitPair(ASTNode* first, ASTNode* second, int function, ASTNode* node)
{
    if (!first || !second)
        return EmitWalk(node, false);
    bool mayFold = Emit(first, false);
    const std::size_t guard = m_instructions.size();
    if (GuardsFirstOperand(function))
        Push(Guard, node, false);
    mayFold = Emit(second, false) && mayFold;
    if (GuardsFirstOperand(function))
        m_instructions[guard].jump = static_cast<int>(m_instructions.size());
    // The node kind tells operators from calls: a call of id 0 to 3 is
    // never paired, so these ids here are the arithmetic operators.
    static constexpr Operation kArithmetic[] = {Add, Subtract, Multiply, Divide};
    Push(function >= AddId && function <= DivideId ? kArithmetic[function] : Operator, node, mayFold, function);
    return mayFold;
}

void EvaluationProgram::Push(Operation operation, ASTNode* node, bool mayFold, int function, bool top)
{
    m_instructions.push_back({operation, top, mayFold, function, 0, node});
    switch (operation) {
    case Walk:
    case Input:
        Grow(1);
        break;
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
    case Operator:
        Grow(-1);
        break;
    case Transform:
        Grow(-function);
        break;
    default:
        break;
    }
}

void EvaluationProgram::Grow(int change)
{
    m_depth += change;
    if (m_depth > m_maxDepth)
        m_maxDepth = m_depth;
}

inline void EvaluationProgram::Reduce(ZDataValue& value, const Instruction& instruction)
{
    if (instruction.mayFold)
        m_folded |= Evaluator::FoldFunction(instruction.function, instruction.node, value);
    KeepPendingFlagOf(value);
}

void EvaluationProgram::Run(Evaluator& evaluator, EvaluationContext& context, ZDataValue& result)
{
    if (m_numbers) {
        RunNumbers<1>(evaluator, context, 1);
        if (!m_valueRows[0]) {
            FinishNumbers(0, result);
            return;
        }
        KeepReads(0);
    }
    RunValues(evaluator, context, result);
}

int EvaluationProgram::RunRows(Evaluator& evaluator, EvaluationContext& context, int count, EvaluationResult* results)
{
    if (TransformBinding* binding = TransformOverInput())
        return evaluator.RunTransformOverRows(*binding, m_instructions[0].node, context, count, results);
    const int first = context.row;
    for (int done = 0; done < count;) {
        const int rows = std::min(count - done, kBlockRows);
        context.row = first + done;
        context.status = Ok;
        const bool numbers = m_numbers;
        if (numbers)
            RunNumbers<0>(evaluator, context, rows);
        for (int r = 0; r < rows; ++r) {
            EvaluationResult& result = results[done + r];
            const int row = first + done + r;
            result.status = Ok;
            result.independentValue = ZDataValue(static_cast<double>(row) + 1.0);
            if (numbers && !m_valueRows[r]) {
                FinishNumbers(r, result.value);
                continue;
            }
            if (numbers)
                KeepReads(r);
            // As fresh as the context of a row of its own.
            context.status = Ok;
            context.row = row;
            context.randomSeeded = false;
            CopyValue(result.independentValue, context.independentValue);
            RunValues(evaluator, context, result.value);
            result.status = context.status;
            CopyValue(context.independentValue, result.independentValue);
            // The rows after one that ends the order, or after a stop, are
            // never asked for row by row either: a transform or an
            // assignment must not see them.
            if (result.status > SingleValue || context.StopRequested())
                return done + r + 1;
        }
        done += rows;
        if (done < count && context.StopRequested())
            return done;
    }
    return count;
}

template <int FixedRows>
void EvaluationProgram::RunNumbers(Evaluator& evaluator, EvaluationContext& context, int blockRows)
{
    const int rows = FixedRows > 0 ? FixedRows : blockRows;
    std::fill_n(m_valueRows.begin(), rows, false);
    std::fill_n(m_rowFlags.begin(), rows, 0u);
    // Operand k of the stack and read k of the program are blocks of
    // kBlockRows numbers or values, one per row.
    double* top = m_numberStack.data();
    ZDataValue* read = m_reads.data();
    for (const Instruction& at : m_instructions) {
        ASTNode* node = at.node;
        double* const operand = top - kBlockRows;
        switch (at.operation) {
        case Walk: {
            // What the tree changed since compiling is left to the value
            // path, which knows how to walk it.
            if (!IsFolded(node) && node->kind != Number && node->kind != NumberDegrees)
                return LeaveToValues(read, rows);
            const double constant = IsFolded(node) ? node->cache.value
                                                   : evaluator.RecEvaluate(node, context, at.top).GetStoredValue();
            std::fill_n(top, rows, constant);
            top += kBlockRows;
            break;
        }
        case Input:
            if (!Evaluator::IsBoundDataReference(node))
                return LeaveToValues(read, rows);
            Evaluator::ReadBoundReferences(node, context, context.row, rows, read);
            for (int r = 0; r < rows; ++r) {
                KeepPendingFlagOf(read[r]);
                const quint32 attributes = read[r].GetAttributes();
                m_valueRows[r] = m_valueRows[r] || (attributes & ZDataValue::KindMask) != ZDataValue::KindReal;
                m_rowFlags[r] |= attributes;
                top[r] = read[r].GetStoredValue();
            }
            top += kBlockRows;
            read += kBlockRows;
            break;
        case Add:
            for (int r = 0; r < rows; ++r)
                operand[r - kBlockRows] += operand[r];
            top = operand;
            break;
        case Subtract:
            for (int r = 0; r < rows; ++r)
                operand[r - kBlockRows] -= operand[r];
            top = operand;
            break;
        case Multiply:
            for (int r = 0; r < rows; ++r)
                operand[r - kBlockRows] *= operand[r];
            top = operand;
            break;
        case Divide:
            for (int r = 0; r < rows; ++r)
                operand[r - kBlockRows] /= operand[r];
            top = operand;
            break;
        case Unary:
            if (node->kind == AbsoluteValue) {
                for (int r = 0; r < rows; ++r)
                    operand[r] = std::fabs(operand[r]);
            } else if (node->kind == UnaryMinus) {
                // The sign a NaN gets is the value type's.
                for (int r = 0; r < rows; ++r) {
                    m_valueRows[r] = m_valueRows[r] || std::isnan(operand[r]);
                    operand[r] = -operand[r];
                }
            }
            break;
        case Call:
            // A NaN argument is not usable: the value is empty.
            for (int r = 0; r < rows; ++r)
                m_valueRows[r] = m_valueRows[r] || std::isnan(operand[r]);
            if (!ApplyToNumbers(at.function, operand, rows, evaluator.UsesDegrees(), m_valueRows.data()))
                return LeaveToValues(read, rows);
            break;
        default:
            return LeaveToValues(read, rows);
        }
    }
    m_readsDone = m_readCount;
}

void EvaluationProgram::LeaveToValues(const ZDataValue* readEnd, int rows)
{
    m_readsDone = static_cast<int>((readEnd - m_reads.data()) / kBlockRows);
    std::fill_n(m_valueRows.begin(), rows, true);
}

void EvaluationProgram::RunValues(Evaluator& evaluator, EvaluationContext& context, ZDataValue& result)
{
    ZDataValue* top = m_stack.data();
    const Instruction* const first = m_instructions.data();
    const Instruction* const end = first + m_instructions.size();
    int kept = 0;
    for (const Instruction* at = first; at != end; ++at) {
        ASTNode* node = at->node;
        switch (at->operation) {
        case Walk:
            if (IsFolded(node))
                *top++ = FoldedValue(node);
            else
                CopyValue(evaluator.RecEvaluate(node, context, at->top), *top++);
            break;
        case Input: {
            if (!Evaluator::IsBoundDataReference(node)) {
                // Changed since compiling: the walk reads it, and the program
                // is compiled again after the row.
                *top++ = evaluator.RecEvaluate(node, context, false);
                m_folded = true;
                break;
            }
            if (kept < m_kept) {
                CopyValue(m_reads[static_cast<std::size_t>(kept++) * kBlockRows + m_keptRow], *top++);
                break;
            }
            // Read straight into the stack: a value copied whole right after
            // it was written field by field stalls the processor.
            Evaluator::ReadBoundReference(node, context, context.row, *top);
            KeepPendingFlagOf(*top++);
            break;
        }
        case Add:
            --top;
            top[-1] = top[-1] + top[0];
            Reduce(top[-1], *at);
            break;
        case Subtract:
            --top;
            top[-1] = top[-1] - top[0];
            Reduce(top[-1], *at);
            break;
        case Multiply:
            --top;
            top[-1] = top[-1] * top[0];
            Reduce(top[-1], *at);
            break;
        case Divide:
            --top;
            top[-1] = top[-1] / top[0];
            Reduce(top[-1], *at);
            break;
        case Operator:
            --top;
            top[-1] = Combine(at->function, top[-1], top[0]);
            Reduce(top[-1], *at);
            break;
        case Guard:
            if (!top[-1].IsValid()) {
                *top++ = ZDataValue();
                at = first + at->jump - 1;
            }
            break;
        case Unary:
            top[-1] = KeepPendingFlag(Evaluator::EvaluateUnary(node, top[-1]));
            m_folded |= at->mayFold && node->status == Folded;
            break;
        case Call:
            ApplyInPlace(at->function, top[-1], evaluator.UsesDegrees());
            Reduce(top[-1], *at);
            break;
        case Transform: {
            CalcPoint point;
            CopyValue(*--top, point.y);
            CopyValue(at->function ? *--top : context.independentValue, point.x);
            evaluator.RunTransform(*node->left.binding, point, context, *top);
            KeepPendingFlagOf(*top++);
            break;
        }
        }
    }
    CopyValue(top[-1], result);
    m_kept = 0;
    if (m_folded)
        Compile(m_tree);
}

TransformBinding* EvaluationProgram::TransformOverInput() const
{
    if (m_instructions.size() != 2)
        return nullptr;
    const Instruction& input = m_instructions[0];
    const Instruction& call = m_instructions[1];
    if (input.operation != Input || !Evaluator::IsBoundDataReference(input.node) || call.operation != Transform ||
        call.function != 0)
        return nullptr;
    return call.node->left.binding;
}
