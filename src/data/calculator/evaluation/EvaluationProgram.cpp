#include "data/calculator/evaluation/EvaluationProgram.h"

#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/evaluation/FunctionValues.h"
#include "data/calculator/evaluation/NodeFolding.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"

using namespace FunctionValues;

namespace {

// Symbols a reference reads its value from rather than from an input.
bool HoldsOwnValue(int symbolType)
{
    return symbolType == NumberSymbol || symbolType == VariableSymbol || symbolType == ParameterSymbol;
}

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
    Emit(tree, true);
    if (m_stack.size() < static_cast<std::size_t>(m_maxDepth))
        m_stack.resize(static_cast<std::size_t>(m_maxDepth));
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
        if (node->left.symbol && node->status == Bound && !HoldsOwnValue(node->left.symbol->stype)) {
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

ZDataValue EvaluationProgram::Run(Evaluator& evaluator, EvaluationContext& context)
{
    ZDataValue* top = m_stack.data();
    const Instruction* const first = m_instructions.data();
    const Instruction* const end = first + m_instructions.size();
    for (const Instruction* at = first; at != end; ++at) {
        ASTNode* node = at->node;
        switch (at->operation) {
        case Walk:
            *top++ = IsFolded(node) ? FoldedValue(node) : evaluator.RecEvaluate(node, context, at->top);
            break;
        case Input: {
            const CalcSymbol* symbol = node->left.symbol;
            if (node->status != Bound || HoldsOwnValue(symbol->stype)) {
                // Changed since compiling: the walk reads it, and the program
                // is compiled again after the row.
                *top++ = evaluator.RecEvaluate(node, context, false);
                m_folded = true;
                break;
            }
            // Read straight into the stack: a value copied whole right after
            // it was written field by field stalls the processor.
            if (Evaluator::ReadInputValue(context, node->cache.inputIndex, context.row, *top) != Ok)
                *top = context.defaultValue ? *context.defaultValue : ZDataValue(LoadSymbolValue(*symbol));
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
            point.y = *--top;
            point.x = at->function ? *--top : context.independentValue;
            *top++ = KeepPendingFlag(evaluator.RunTransform(*node->left.binding, point, context));
            break;
        }
        }
    }
    const ZDataValue value = top[-1];
    if (m_folded)
        Compile(m_tree);
    return value;
}
