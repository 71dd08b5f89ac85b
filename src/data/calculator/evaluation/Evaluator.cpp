/*
 * Evaluates a formula's syntax tree by recursive descent and returns its value with a status. The
 * entry operations build an EvaluationContext and hand it to Run. From there RecEvaluate filters
 * out finished work, EvaluateKind picks the step for the node's kind, and operators, user
 * functions and transforms come back to RecEvaluate for their operands. The context carries the
 * status through the whole walk: once it is no longer running, nodes that are not folded answer 0
 * without being evaluated. Folding writes constant results into the tree, so a later walk stops at
 * those nodes until ClearFoldedValues resets them. Programs take their rows through
 * EvaluationProgram::RunRows instead.
 */
#include "data/calculator/evaluation/Evaluator.h"

#include <QtCore/QDebug>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <new>

#include "data/bundles/base/IAlignedRowSource.h"
#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/FunctionValues.h"
#include "data/calculator/evaluation/NodeFolding.h"
#include "data/calculator/evaluation/ZCalcFunctionBaseTransform.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"

using namespace FunctionValues;

namespace {

// Arguments of a user function kept on the stack; more take the heap.
constexpr int kInlineArguments = 16;

}  // namespace

inline EvaluationResult Evaluator::Run(ASTNode* tree, EvaluationContext& context)
{
    context.stopRequested = m_stopRequested;
    // Built where it is returned: a value copied whole right after it was
    // written field by field stalls the processor.
    EvaluationResult result;
    // The walk must finish before the status and the independent value are taken from the context,
    // since a transform can replace both. Passing true marks the root, which only a transform call
    // there makes use of.
    result.value = RecEvaluate(tree, context, true);
    result.status = context.status;
    CopyValue(context.independentValue, result.independentValue);
    return result;
}

EvaluationResult Evaluator::EvaluateTreeAtRow(ASTNode* tree, const QUuid& runId, int row, int independentInput,
                                              const QVector<int>* dependencies, ZData::IAlignedRowSource* bundle,
                                              const QVector<ZDataValue>* fixedValues)
{
    EvaluationContext context = RowContext(runId, row, dependencies, bundle, fixedValues);
    // A failed read returns before the walk, so the row leaves no folded nodes and no symbol
    // writes behind.
    if (!ReadIndependentValue(dependencies, bundle, independentInput, row, context.independentValue))
        return {NoData, context.independentValue, ZDataValue(0.0)};
    return Run(tree, context);
}

int Evaluator::EvaluateProgramOverRows(EvaluationProgram& program, const QUuid& runId, int firstRow, int count,
                                        int independentInput, const QVector<int>* dependencies,
                                        ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixedValues,
                                        EvaluationResult* results)
{
    // Nothing is written to results here, and the program is not entered.
    if (count <= 0 || !results)
        return 0;
    EvaluationContext context = RowContext(runId, firstRow, dependencies, bundle, fixedValues);
    context.stopRequested = m_stopRequested;
    return program.RunRows(*this, context, count, independentInput, results);
}

EvaluationResult Evaluator::EvaluateTreeAtValue(ASTNode* tree, double x)
{
    return EvaluateTreeWithParameters(tree, x, nullptr);
}

EvaluationResult Evaluator::EvaluateTreeWithParameters(ASTNode* tree, double x, const QVector<double>* parameters)
{
    EvaluationContext context;
    context.independentValue = ZDataValue(x);
    // The context holds only a pointer to this value, so it has to live until Run returns. With x
    // = 2.5, a bound reference whose input cannot be read takes 2.5 instead of its symbol's own
    // value.
    const ZDataValue fallback(x);
    context.defaultValue = &fallback;
    context.parameters = parameters;
    return Run(tree, context);
}

EvaluationResult Evaluator::EvaluateTreeConstant(ASTNode* tree)
{
    EvaluationContext context;
    context.independentValue = ZDataValue(0.0);
    EvaluationResult result = Run(tree, context);
    // Only the two successful statuses are replaced. A status that already tells of a failure is
    // kept, even when the value is empty as well.
    if ((result.status == Ok || result.status == SingleValue) && !result.value.IsPresent())
        result.status = NoValue;
    return result;
}

// A kind of 0 or more is formatted into the message, which then needs one integer conversion such
// as %d; with the default -1 the message is logged as it stands. Every call logs, but the status
// changes only while the context is running, so the first failure is the one reported.
void Evaluator::InternalError(EvaluationContext& context, const char* message, int kind)
{
    if (kind >= 0)
        qWarning().noquote() << "Evaluator::RecEvaluate:" << QString::asprintf(message, kind);
    else
        qWarning().noquote() << "Evaluator::RecEvaluate:" << message;
    if (context.IsRunning())
        context.status = NoExpression;
}

ZDataValue Evaluator::EvaluateSubtree(ASTNode* node, EvaluationContext& context)
{
    return RecEvaluate(node, context, false);
}

ZDataValue Evaluator::RecEvaluate(ASTNode* node, EvaluationContext& context, bool top)
{
    if (!node) {
        InternalError(context, "internal error: null RecEvaluate");
        return ZDataValue(0.0);
    }
    // Tested before the status, so a folded node gives its stored value even after the evaluation
    // has ended.
    if (node->status == Folded)
        return FoldedValue(node);
    // Ends the rest of the walk cheaply after a failure: operands still to come answer 0 without
    // reading inputs, storing symbols or running transforms.
    if (!context.IsRunning())
        return ZDataValue(0.0);
    return KeepPendingFlag(EvaluateKind(node, context, top));
}

bool Evaluator::CopyFoldedUp(ASTNode* node, const ASTNode* operand, const ZDataValue& value)
{
    return IsFolded(operand) && FoldNode(node, value);
}

ZDataValue Evaluator::EvaluateUnary(ASTNode* node, const ZDataValue& operand)
{
    // UnaryPlus and Parentheses keep the operand as it is. For an operand of -3, AbsoluteValue and
    // UnaryMinus both give 3, while Parentheses gives -3.
    ZDataValue value = operand;
    if (node->kind == AbsoluteValue)
        value = Scalar(operand, std::fabs(operand.ToDouble()));
    else if (node->kind == UnaryMinus)
        value = operand * -1.0;
    CopyFoldedUp(node, node->left.node, value);
    return value;
}

ZDataValue Evaluator::EvaluateKind(ASTNode* node, EvaluationContext& context, bool top)
{
    // Kinds that have an operator id are handled here and never reach the switch below.
    if (const int id = OperatorId(node->kind); id >= 0)
        return EvaluateFunction(id, node, context);
    switch (node->kind) {
    case Number: {
        const ZDataValue value(node->left.number);
        FoldNode(node, value);
        return value;
    }
    case NumberDegrees: {
        // The angle mode in force at the first evaluation is folded in with the value: a literal
        // of 180 stays 180 in degrees mode and otherwise becomes about 3.14159.
        const ZDataValue value(m_degrees ? node->left.number : node->left.number * kRadiansPerDegree);
        FoldNode(node, value);
        return value;
    }
    case Reference:
        return EvaluateReference(node, context);
    case AbsoluteValue:
    case UnaryPlus:
    case Parentheses:
    case UnaryMinus:
        return EvaluateUnary(node, RecEvaluate(node->left.node, context, false));
    case FunctionCall:
        return EvaluateFunction(node->left.symbol ? node->left.symbol->ftype : -1, node, context);
    case UserFunctionCall: {
        const ZDataValue value = EvaluateUserFunction(node->left.symbol, node->right.node, context);
        bool argumentsFolded = true;
        ForEachArgument(node->right.node, [&](const ASTNode* argument) {
            argumentsFolded = argumentsFolded && IsFolded(argument);
        });
        if (argumentsFolded)
            FoldNode(node, value);
        return value;
    }
    case FunctionDefinition:
    case Infinity:
    case EmptyParameter:
        return ZDataValue(0.0);
    case TransformCall:
        return EvaluateTransformCall(node, context, top);
    // The left side is evaluated only for its effects, and the last argument gives the value: a
    // list of 1 and 2 answers 2.
    case ArgumentList:
        RecEvaluate(node->left.node, context, false);
        return RecEvaluate(node->right.node, context, false);
    case StatementPair: {
        ZDataValue value = RecEvaluate(node->left.node, context, false);
        if (node->right.node)
            value = RecEvaluate(node->right.node, context, false);
        return value;
    }
    case Assignment: {
        const ZDataValue value = RecEvaluate(node->right.node, context, false);
        if (node->left.symbol)
            StoreSymbolValue(*node->left.symbol, value.ToDouble());
        CopyFoldedUp(node, node->right.node, value);
        return value;
    }
    // Ranges have no value of their own. Their bounds are walked for their effects and the node
    // answers 0. ModelRange may lack its right side, whereas a null side of ValueRange is reported
    // as an internal error.
    case ModelRange:
        RecEvaluate(node->left.node, context, false);
        if (node->right.node)
            RecEvaluate(node->right.node, context, false);
        return ZDataValue(0.0);
    case ValueRange:
        RecEvaluate(node->left.node, context, false);
        RecEvaluate(node->right.node, context, false);
        return ZDataValue(0.0);
    case BranchIfThen: {
        const ZDataValue condition = RecEvaluate(node->left.node, context, false);
        const double number = condition.ToDouble();
        // NaN counts as true and runs the branch. When the condition is 0 there is no other
        // branch, so the condition itself is the answer.
        if (number != 0.0 || std::isnan(number))
            return RecEvaluate(node->right.node, context, false);
        return condition;
    }
    case BranchIfThEl: {
        ASTNode* branches = node->right.node;
        // Checked ahead of the condition, so a node without a proper pair of branches answers 0
        // with nothing evaluated.
        if (!branches || branches->kind != BranchThenElse)
            return ZDataValue(0.0);
        const double number = RecEvaluate(node->left.node, context, false).ToDouble();
        const bool then = number != 0.0 || std::isnan(number);
        // Only the chosen branch is walked; the other one makes no assignments, runs no transforms
        // and cannot change the status.
        return RecEvaluate(then ? branches->left.node : branches->right.node, context, false);
    }
    default:
        InternalError(context, "internal error: bad node %d", node->kind);
        return ZDataValue(0.0);
    }
}

ZDataValue Evaluator::EvaluateReference(ASTNode* node, EvaluationContext& context)
{
    CalcSymbol* symbol = node->left.symbol;
    if (!symbol)
        return ZDataValue(0.0);
    switch (symbol->stype) {
    // The one symbol type whose reference folds. The converted number is stored with it, so the
    // unit conversion is not repeated for later rows. Variables and parameters are read anew each
    // time because assignments, user function calls and a new parameter list change them.
    case NumberSymbol: {
        double number = LoadSymbolValue(*symbol);
        const ASTNode* unit = node->right.node;
        if (unit && unit->kind == ReferenceUnit && m_unitConversion)
            number = m_unitConversion->ConvertFromSourceUnit(symbol->euid, unit->left.integer, number);
        const ZDataValue value(number);
        FoldNode(node, value);
        return value;
    }
    case VariableSymbol:
        return ZDataValue(LoadSymbolValue(*symbol));
    case ParameterSymbol: {
        const double index = LoadSymbolValue(*symbol);
        // The symbol's value serves as a zero-based index: with three parameters, 2 reads the last
        // one and 3 answers 0. A NaN index fails the comparisons and also answers 0, so it never
        // reaches the cast.
        if (context.parameters && index >= 0 && index < context.parameters->size())
            return ZDataValue(context.parameters->at(static_cast<int>(index)));
        return ZDataValue(0.0);
    }
    default:
        break;
    }
    if (node->status != Bound)
        return ZDataValue(0.0);
    ZDataValue value;
    ReadBoundReference(node, context, context.row, value);
    return value;
}

void Evaluator::ReadUnreadable(const ASTNode* node, const EvaluationContext& context, ZDataValue& value)
{
    value = context.defaultValue ? *context.defaultValue : OwnValue(node);
}

ZDataValue Evaluator::OwnValue(const ASTNode* node)
{
    // The symbol must not be null; EvaluateReference and IsBoundDataReference both establish that
    // before a bound reference is read.
    return ZDataValue(LoadSymbolValue(*node->left.symbol));
}

ZDataValue Evaluator::EvaluateTransformCall(ASTNode* node, EvaluationContext& context, bool top)
{
    TransformBinding* binding = node->left.binding;
    if (!binding)
        return ZDataValue(0.0);
    // Below the root, a transform with an internal expression takes its result from an input at
    // this row and is not run here. If that input cannot be read the value is 0; the context's
    // default value plays no part. At the root the same call runs its transform.
    if (!top && !binding->internalExpressionId.isNull()) {
        ZDataValue value;
        return ReadInputValue(context, node->cache.inputIndex, context.row, value) == Ok ? value : ZDataValue(0.0);
    }
    CalcPoint point;
    // x is settled before the data argument is evaluated, because a transform nested in that
    // argument may replace the context's independent value.
    point.x = binding->independentArgument ? RecEvaluate(binding->independentArgument, context, false)
                                           : context.independentValue;
    point.y = RecEvaluate(binding->dataArgument, context, false);
    ZDataValue value;
    RunTransform(*binding, point, context, value);
    return value;
}

void Evaluator::RunTransform(TransformBinding& binding, const CalcPoint& point, EvaluationContext& context,
                             ZDataValue& value)
{
    RunInstance(binding.SelectInstance(context.runId), binding, point, context, value);
}

void Evaluator::RunInstance(ZCalcFunctionBaseTransform* instance, TransformBinding& binding, const CalcPoint& point,
                            EvaluationContext& context, ZDataValue& value)
{
    // Set first because the output is copied only for Ok and SingleValue: a missing instance or
    // any other status leaves this 0 in place.
    value = ZDataValue(0.0);
    if (!instance)
        return;
    CalcPoint out;
    int status;
    // The context form wins when an instance asks for both. It is handed the evaluator and the
    // unevaluated data argument, so it can evaluate that argument at other rows through
    // EvaluateSubtree.
    if (instance->NeedsContext())
        status = instance->EvaluateInContext(this, binding.dataArgument, &context, point, out);
    else if (instance->NeedsIndependent())
        status = instance->EvaluateWithIndependent(context.row, context.independentValue, point, out);
    else
        status = instance->Evaluate(context.row, point, out);
    TakeTransformOutput(status, out, context, value);
}

int Evaluator::RunTransformOverRows(TransformBinding& binding, const ASTNode* input, EvaluationContext& context,
                                    int count, EvaluationResult* results)
{
    // The instance and the row count stay what they are for the rows.
    ZCalcFunctionBaseTransform* instance = binding.SelectInstance(context.runId);
    // From here on GetRowCount answers from the context and no longer asks the bundle for each
    // row.
    context.alignedCount = GetRowCount(context);
    if (instance) {
        const int answered = instance->EvaluateRowsOverReference(*this, binding.dataArgument, context, count, results);
        // A negative answer means the transform does not run such rows itself, and the loop below
        // takes them one by one. Without an instance the loop still runs and gives 0 for its rows.
        if (answered >= 0)
            return answered;
    }
    return ForEachRowOverReference(input, context, count, results, [&](const CalcPoint& point, ZDataValue& value) {
        RunInstance(instance, binding, point, context, value);
    });
}

ZDataValue Evaluator::EvaluateFunction(int functionId, ASTNode* node, EvaluationContext& context)
{
    ASTNode* first = nullptr;
    ASTNode* second = nullptr;
    if (node->kind == FunctionCall) {
        ASTNode* argument = node->right.node;
        // A two-argument function without an ArgumentList leaves both operands null, which
        // ApplyFunction reports. Any other function gets its argument whole, even when that is a
        // list.
        if (IsTwoArgumentFunction(functionId)) {
            if (argument && argument->kind == ArgumentList) {
                first = argument->left.node;
                second = argument->right.node;
            }
        } else {
            first = argument;
        }
    } else {
        first = LeftChild(node);
        second = RightChild(node);
    }
    const ZDataValue value = ApplyFunction(functionId, first, second, context);
    FoldFunction(functionId, node, value);
    return value;
}

bool Evaluator::FoldFunction(int functionId, ASTNode* node, const ZDataValue& value)
{
    if (node->kind != FunctionCall)
        return IsFolded(LeftChild(node)) && IsFolded(RightChild(node)) && FoldNode(node, value);
    ASTNode* argument = node->right.node;
    // Evaluating an ArgumentList never folds it, so for a logical pair the list has to be folded
    // here first; otherwise the test of the argument below would fail and the call would be
    // recomputed for each row.
    if (IsLogicalPair(functionId) && argument && argument->kind == ArgumentList && IsFolded(argument->left.node) &&
        IsFolded(argument->right.node))
        FoldNode(argument, value);
    return IsFolded(argument) && FoldNode(node, value);
}

ZDataValue Evaluator::ApplyFunction(int id, ASTNode* first, ASTNode* second, EvaluationContext& context)
{
    if (id == RandomId)
        return Random(context);
    if (id == OutputStateId) {
        // The whole list is evaluated; its last argument decides.
        if (!first || first->kind != ArgumentList)
            return ZDataValue();
        const ZDataValue last = RecEvaluate(first, context, false);
        // Any valid nonzero value becomes 1, so 3 gives 1 and 0 gives 0. An invalid last argument
        // gives an empty value, not 0.
        return last.IsValid() ? Scalar(last, last.GetStoredValue() != 0.0 ? 1.0 : 0.0) : ZDataValue();
    }
    const bool twoOperands = TakesTwoOperands(id);
    // Operands are checked before either is evaluated, so a malformed node has no side effects.
    // Its value is empty, unlike the 0 that a null node gives in RecEvaluate.
    if (!first || (twoOperands && !second)) {
        InternalError(context, "internal error: null RecEvaluate");
        return ZDataValue();
    }
    const ZDataValue a = RecEvaluate(first, context, false);
    if (!twoOperands)
        return Apply(id, a, m_degrees);
    // For these functions an invalid first operand settles the result, and the second is not
    // evaluated at all, including any assignment in it.
    if (GuardsFirstOperand(id) && !a.IsValid())
        return ZDataValue();
    return Combine(id, a, RecEvaluate(second, context, false));
}

ZDataValue Evaluator::Random(EvaluationContext& context)
{
    // Row 0 starts a new sequence, but once per context: without randomSeeded, two calls in that
    // row would each reseed from the clock and could draw the same number.
    if (!m_random || (context.row == 0 && !context.randomSeeded)) {
        const auto seed = static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count());
        if (m_random)
            m_random->seed(seed);
        else
            m_random = std::make_unique<std::mt19937>(seed);
        context.randomSeeded = true;
    }
    // Scales the draw to 0 through 1 with both ends possible: the generator's smallest number
    // gives 0 and its largest gives 1.
    return ZDataValue(static_cast<double>((*m_random)() - std::mt19937::min()) /
                      static_cast<double>(std::mt19937::max() - std::mt19937::min()));
}

ZDataValue Evaluator::EvaluateUserFunction(CalcSymbol* function, ASTNode* arguments, EvaluationContext& context)
{
    if (!function)
        return ZDataValue(0.0);
    struct Saved {
        double argument;
        int type;
        double value;
    };
    int count = 0;
    ForEachArgument(arguments, [&count](ASTNode*) { ++count; });
    std::array<Saved, kInlineArguments> inlineScratch;
    std::unique_ptr<Saved[]> heapScratch;
    Saved* scratch = inlineScratch.data();
    if (count > kInlineArguments) {
        // The non-throwing form returns null on failure, which turns a lack of memory into a
        // status instead of an exception passing through the walk.
        heapScratch.reset(new (std::nothrow) Saved[count]);
        if (!heapScratch) {
            InternalError(context, "internal error: couldn't allocate memory");
            return ZDataValue(0.0);
        }
        scratch = heapScratch.get();
    }
    int index = 0;
    // All arguments are evaluated before any parameter is overwritten. In a nested call such as
    // f(1, f(2, 3)) the inner call uses the same parameter symbols, and an argument may read them
    // too.
    ForEachArgument(arguments, [&](ASTNode* argument) {
        scratch[index++].argument = RecEvaluate(argument, context, false).ToDouble();
    });
    int bound = 0;
    // Parameters pair with arguments in list order and the shorter side ends the loop. With three
    // arguments and two parameters, bound is 2 and the third argument has been evaluated but goes
    // unused; a parameter left without an argument keeps its own value.
    for (SymbolDependency* link = function->dependencies; link && bound < count; link = link->next, ++bound) {
        CalcSymbol* parameter = link->symbol;
        scratch[bound].type = parameter->stype;
        scratch[bound].value = LoadSymbolValue(*parameter);
        // As a variable, the parameter is read from its symbol at each use and its references do
        // not fold, so the body sees the current call's argument and not an earlier one.
        parameter->stype = VariableSymbol;
        StoreSymbolValue(*parameter, scratch[bound].argument);
    }
    ASTNode* body = function->definition;
    // The wrapper has to be stepped over, since evaluating a FunctionDefinition node just answers
    // 0.
    if (body && body->kind == FunctionDefinition)
        body = body->right.node;
    const ZDataValue value = body ? RecEvaluate(body, context, false) : ZDataValue(0.0);
    int restored = 0;
    // Undoes the binding by walking the same list in the same order, so each saved entry returns
    // to its own symbol. Nothing may return between the binding loop and this one, or the
    // parameters would keep the call's types and values.
    for (SymbolDependency* link = function->dependencies; link && restored < bound; link = link->next, ++restored) {
        link->symbol->stype = scratch[restored].type;
        StoreSymbolValue(*link->symbol, scratch[restored].value);
    }
    return value;
}

void Evaluator::ClearFoldedValues(ASTNode* tree)
{
    // Follows right children in the loop and recurses only into left ones, so a long chain of
    // statements to the right does not deepen the stack.
    for (ASTNode* node = tree; node; node = RightChild(node)) {
        if (node->kind == Number || node->kind == Reference || node->kind == Infinity)
            return;
        if (node->status == Folded)
            node->status = StatusNone;
        // The left slot can also hold a number, a symbol or a binding, so it may be followed only
        // when it is known to hold a node.
        if (LeftIsNode(node))
            ClearFoldedValues(node->left.node);
    }
}

