#include "data/calculator/evaluation/Evaluator.h"

#include <QtCore/QDebug>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "data/bundles/IAlignedRowSource.h"
#include "data/calculator/evaluation/ZCalcFunctionBaseTransform.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// From this n on the factorial is past the largest double.
constexpr double kFactorialOverflow = 171.0;
// Arguments of a user function kept on the stack; more take the heap.
constexpr int kInlineArguments = 16;

enum FunctionId : int {
    AddId = 0, SubtractId = 1, MultiplyId = 2, DivideId = 3,
    LessId = 4, GreaterId = 5, LessOrEqualId = 6, GreaterOrEqualId = 7, EqualId = 8, NotEqualId = 9,
    PowerId = 10, SinId = 11, CosId = 12, TanId = 13, ArcsinId = 14, ArccosId = 15, ArctanId = 16,
    ExpId = 17, TenToId = 18, PowId = 19, ReciprocalId = 20, AbsId = 21, SquareId = 22, LnId = 23,
    LogId = 24, SqrtId = 25, FactorialId = 26, NotId = 28, AndId = 29, OrId = 30, XorId = 31,
    NandId = 32, NorId = 33, RandomId = 53, ModId = 54, OutputSwitchId = 60, OutputVoltageId = 61,
    OutputStateId = 62,
};

bool IsTwoArgumentFunction(int id)
{
    return id == PowId || id == ModId || (id >= AndId && id <= NorId);
}

bool IsLogicalPair(int id)
{
    return id >= AndId && id <= NorId;
}

bool IsFolded(const ASTNode* node)
{
    return node && node->status == Folded;
}

// Results that read back from a folded cache as the same value: a cached
// number is real, so empty and imaginary results are recomputed.
bool Foldable(const ZDataValue& value)
{
    return value.IsPresentReal();
}

void Fold(ASTNode* node, const ZDataValue& value)
{
    if (!Foldable(value))
        return;
    node->status = Folded;
    node->cache.value = value.GetStoredValue();
}

ZDataValue Scalar(const ZDataValue& operand, double number)
{
    ZDataValue result = operand;
    result = number;
    return result;
}

ZDataValue Factorial(const ZDataValue& operand)
{
    if (!operand.IsValid())
        return operand;
    const double rounded = operand.GetStoredValue() + 0.5;
    if (!std::isfinite(rounded))
        return ZDataValue();
    if (rounded >= kFactorialOverflow)
        return Scalar(operand, std::numeric_limits<double>::infinity());
    const int n = static_cast<int>(rounded);  // within -171..170 after the checks
    double product = 1.0;
    for (int i = n; i >= 2; --i)
        product *= i;
    return Scalar(operand, product);
}

}  // namespace

EvaluationResult Evaluator::Run(ASTNode* tree, EvaluationContext& context)
{
    context.stopRequested = m_stopRequested;
    context.result = RecEvaluate(tree, context, true);
    return {context.status, context.independentValue, context.result};
}

EvaluationResult Evaluator::EvaluateTreeAtRow(ASTNode* tree, const QUuid& runId, int row, int independentInput,
                                              const QVector<int>* dependencies, ZData::IAlignedRowSource* bundle,
                                              const QVector<ZDataValue>* fixedValues)
{
    EvaluationContext context;
    context.runId = runId;
    context.row = row;
    context.bundle = bundle;
    context.fixedValues = fixedValues;
    context.dependencies = dependencies;
    if (independentInput == -1) {
        context.independentValue = ZDataValue(static_cast<double>(row) + 1.0);
    } else if (!bundle || !dependencies || bundle->GetInputValue(independentInput, row, context.independentValue) != 0) {
        return {NoData, context.independentValue, ZDataValue(0.0)};
    }
    return Run(tree, context);
}

EvaluationResult Evaluator::EvaluateTreeAtValue(ASTNode* tree, double x)
{
    return EvaluateTreeWithParameters(tree, x, nullptr);
}

EvaluationResult Evaluator::EvaluateTreeWithParameters(ASTNode* tree, double x, const QVector<double>* parameters)
{
    EvaluationContext context;
    context.independentValue = ZDataValue(x);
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
    if ((result.status == Ok || result.status == SingleValue) && !result.value.IsPresent())
        result.status = NoValue;
    return result;
}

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
    if (node->status == Folded)
        return ZDataValue(node->cache.value);
    if (!context.IsRunning())
        return ZDataValue(0.0);
    return KeepPendingFlag(EvaluateKind(node, context, top));
}

void Evaluator::CopyFoldedUp(ASTNode* node, const ASTNode* operand, const ZDataValue& value)
{
    if (IsFolded(operand))
        Fold(node, value);
}

ZDataValue Evaluator::EvaluateKind(ASTNode* node, EvaluationContext& context, bool top)
{
    switch (node->kind) {
    case Number: {
        const ZDataValue value(node->left.number);
        Fold(node, value);
        return value;
    }
    case NumberDegrees: {
        const ZDataValue value(m_degrees ? node->left.number : node->left.number * kRadiansPerDegree);
        Fold(node, value);
        return value;
    }
    case Reference:
        return EvaluateReference(node, context);
    case Add:
        return EvaluateFunction(AddId, node, context);
    case Subtract:
        return EvaluateFunction(SubtractId, node, context);
    case Multiply:
    case ImplicitMultiply:
        return EvaluateFunction(MultiplyId, node, context);
    case Divide:
        return EvaluateFunction(DivideId, node, context);
    case AbsoluteValue: {
        const ZDataValue operand = RecEvaluate(node->left.node, context, false);
        const ZDataValue value = Scalar(operand, std::fabs(operand.ToDouble()));
        CopyFoldedUp(node, node->left.node, value);
        return value;
    }
    case UnaryPlus:
    case Parentheses: {
        const ZDataValue value = RecEvaluate(node->left.node, context, false);
        CopyFoldedUp(node, node->left.node, value);
        return value;
    }
    case UnaryMinus: {
        const ZDataValue value = RecEvaluate(node->left.node, context, false) * -1.0;
        CopyFoldedUp(node, node->left.node, value);
        return value;
    }
    case Power:
    case PowerSuperscript:
        return EvaluateFunction(PowerId, node, context);
    case Greater:
        return EvaluateFunction(GreaterId, node, context);
    case Less:
        return EvaluateFunction(LessId, node, context);
    case NotEqual:
        return EvaluateFunction(NotEqualId, node, context);
    case Equal:
        return EvaluateFunction(EqualId, node, context);
    case GreaterOrEqual:
        return EvaluateFunction(GreaterOrEqualId, node, context);
    case LessOrEqual:
        return EvaluateFunction(LessOrEqualId, node, context);
    case FunctionCall:
        return EvaluateFunction(node->left.symbol ? node->left.symbol->ftype : -1, node, context);
    case UserFunctionCall: {
        const ZDataValue value = EvaluateUserFunction(node->left.symbol, node->right.node, context);
        bool argumentsFolded = true;
        ForEachArgument(node->right.node, [&](const ASTNode* argument) {
            argumentsFolded = argumentsFolded && IsFolded(argument);
        });
        if (argumentsFolded)
            Fold(node, value);
        return value;
    }
    case FunctionDefinition:
    case Infinity:
    case EmptyParameter:
        return ZDataValue(0.0);
    case TransformCall:
        return EvaluateTransformCall(node, context, top);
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
            node->left.symbol->value = value.ToDouble();
        CopyFoldedUp(node, node->right.node, value);
        return value;
    }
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
        if (number != 0.0 || std::isnan(number))
            return RecEvaluate(node->right.node, context, false);
        return condition;
    }
    case BranchIfThEl: {
        ASTNode* branches = node->right.node;
        if (!branches || branches->kind != BranchThenElse)
            return ZDataValue(0.0);
        const double number = RecEvaluate(node->left.node, context, false).ToDouble();
        const bool then = number != 0.0 || std::isnan(number);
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
    case NumberSymbol: {
        double number = symbol->value;
        const ASTNode* unit = node->right.node;
        if (unit && unit->kind == ReferenceUnit && m_unitConversion)
            number = m_unitConversion->ConvertFromSourceUnit(symbol->euid, unit->left.integer, number);
        const ZDataValue value(number);
        Fold(node, value);
        return value;
    }
    case VariableSymbol:
        return ZDataValue(symbol->value);
    case ParameterSymbol: {
        const double index = symbol->value;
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
    if (ReadInputValue(context, node->cache.inputIndex, context.row, value) == Ok)
        return value;
    return context.defaultValue ? *context.defaultValue : ZDataValue(symbol->value);
}

ZDataValue Evaluator::EvaluateTransformCall(ASTNode* node, EvaluationContext& context, bool top)
{
    TransformBinding* binding = node->left.binding;
    if (!binding)
        return ZDataValue(0.0);
    if (!top && !binding->internalExpressionId.isNull()) {
        ZDataValue value;
        return ReadInputValue(context, node->cache.inputIndex, context.row, value) == Ok ? value : ZDataValue(0.0);
    }
    CalcPoint point;
    point.x = binding->independentArgument ? RecEvaluate(binding->independentArgument, context, false)
                                           : context.independentValue;
    point.y = RecEvaluate(binding->dataArgument, context, false);
    ZCalcFunctionBaseTransform* instance = binding->SelectInstance(context.runId);
    if (!instance)
        return ZDataValue(0.0);
    CalcPoint out;
    int status;
    if (instance->NeedsContext())
        status = instance->EvaluateInContext(this, binding->dataArgument, &context, point, out);
    else if (instance->NeedsIndependent())
        status = instance->EvaluateWithIndependent(context.row, context.independentValue, point, out);
    else
        status = instance->Evaluate(context.row, point, out);
    context.status = status;
    if (status != Ok && status != SingleValue)
        return ZDataValue(0.0);
    context.independentValue = KeepPendingFlag(out.x);
    return out.y;
}

ZDataValue Evaluator::EvaluateFunction(int functionId, ASTNode* node, EvaluationContext& context)
{
    ASTNode* first = nullptr;
    ASTNode* second = nullptr;
    ASTNode* list = nullptr;
    if (node->kind == FunctionCall) {
        ASTNode* argument = node->right.node;
        if (IsTwoArgumentFunction(functionId)) {
            if (argument && argument->kind == ArgumentList) {
                list = argument;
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
    if (list && IsLogicalPair(functionId) && IsFolded(first) && IsFolded(second))
        Fold(list, value);
    if (node->kind == FunctionCall) {
        if (IsFolded(node->right.node))
            Fold(node, value);
    } else if (IsFolded(first) && IsFolded(second)) {
        Fold(node, value);
    }
    return value;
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
        return last.IsValid() ? Scalar(last, last.GetStoredValue() != 0.0 ? 1.0 : 0.0) : ZDataValue();
    }
    const bool twoOperands = id <= PowerId || IsTwoArgumentFunction(id);
    if (!first || (twoOperands && !second)) {
        InternalError(context, "internal error: null RecEvaluate");
        return ZDataValue();
    }
    const ZDataValue a = RecEvaluate(first, context, false);
    if (id <= DivideId) {
        const ZDataValue b = RecEvaluate(second, context, false);
        switch (id) {
        case AddId:
            return a + b;
        case SubtractId:
            return a - b;
        case MultiplyId:
            return a * b;
        default:
            return a / b;
        }
    }
    if (id == OutputVoltageId)
        return a;
    if (id == FactorialId)
        return Factorial(a);
    if (!a.IsValid())
        return ZDataValue();
    if (twoOperands) {
        const ZDataValue b = RecEvaluate(second, context, false);
        if (!b.IsValid())
            return ZDataValue();
        switch (id) {
        case LessId:
            return ZDataValue::LessThan(a, b);
        case GreaterId:
            return ZDataValue::GreaterThan(a, b);
        case LessOrEqualId:
            return ZDataValue::LessOrEqual(a, b);
        case GreaterOrEqualId:
            return ZDataValue::GreaterOrEqual(a, b);
        case EqualId:
            return ZDataValue::EqualTo(a, b);
        case NotEqualId:
            return ZDataValue::NotEqualTo(a, b);
        case PowerId:
        case PowId:
            return ZDataValue::Pow(a, b);
        case ModId:
            return ZDataValue::Mod(a, b);
        case AndId:
            return ZDataValue::LogicalAnd(a, b);
        case OrId:
            return ZDataValue::LogicalOr(a, b);
        case XorId:
            return ZDataValue::LogicalXor(a, b);
        case NandId:
            return ZDataValue::LogicalNot(ZDataValue::LogicalAnd(a, b));
        default:
            return ZDataValue::LogicalNot(ZDataValue::LogicalOr(a, b));
        }
    }
    const double x = a.GetStoredValue();
    const double angleScale = m_degrees ? kRadiansPerDegree : 1.0;
    switch (id) {
    case SinId:
        return Scalar(a, std::sin(x * angleScale));
    case CosId:
        return Scalar(a, std::cos(x * angleScale));
    case TanId:
        return Scalar(a, std::tan(x * angleScale));
    case ArcsinId:
        return Scalar(a, std::asin(x) / angleScale);
    case ArccosId:
        return Scalar(a, std::acos(x) / angleScale);
    case ArctanId:
        return Scalar(a, std::atan(x) / angleScale);
    case ExpId:
        return ZDataValue::Exp(a);
    case TenToId:
        return Scalar(a, std::pow(10.0, x));
    case ReciprocalId:
        return 1.0 / a;
    case AbsId:
        return Scalar(a, std::fabs(x));
    case SquareId:
        return a * a;
    case LnId:
        return ZDataValue::Ln(a);
    case LogId:
        return Scalar(a, std::log10(x));
    case SqrtId:
        return ZDataValue::Sqrt(a);
    case NotId:
        return ZDataValue::LogicalNot(a);
    case OutputSwitchId:
        return Scalar(a, x != 0.0 ? 1.0 : 0.0);
    default:
        return ZDataValue();  // neg and the ids without an evaluation
    }
}

ZDataValue Evaluator::Random(EvaluationContext& context)
{
    if (context.row == 0 && !context.randomSeeded) {
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        m_random.seed(static_cast<std::mt19937::result_type>(now));
        context.randomSeeded = true;
    }
    return ZDataValue(static_cast<double>(m_random() - std::mt19937::min()) /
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
        heapScratch.reset(new (std::nothrow) Saved[count]);
        if (!heapScratch) {
            InternalError(context, "internal error: couldn't allocate memory");
            return ZDataValue(0.0);
        }
        scratch = heapScratch.get();
    }
    int index = 0;
    ForEachArgument(arguments, [&](ASTNode* argument) {
        scratch[index++].argument = RecEvaluate(argument, context, false).ToDouble();
    });
    int bound = 0;
    for (SymbolDependency* link = function->dependencies; link && bound < count; link = link->next, ++bound) {
        CalcSymbol* parameter = link->symbol;
        scratch[bound].type = parameter->stype;
        scratch[bound].value = parameter->value;
        parameter->stype = VariableSymbol;
        parameter->value = scratch[bound].argument;
    }
    ASTNode* body = function->definition;
    if (body && body->kind == FunctionDefinition)
        body = body->right.node;
    const ZDataValue value = body ? RecEvaluate(body, context, false) : ZDataValue(0.0);
    int restored = 0;
    for (SymbolDependency* link = function->dependencies; link && restored < bound; link = link->next, ++restored) {
        link->symbol->stype = scratch[restored].type;
        link->symbol->value = scratch[restored].value;
    }
    return value;
}

void Evaluator::ClearFoldedValues(ASTNode* tree)
{
    for (ASTNode* node = tree; node; node = RightChild(node)) {
        if (node->kind == Number || node->kind == Reference || node->kind == Infinity)
            return;
        if (node->status == Folded)
            node->status = StatusNone;
        if (LeftIsNode(node))
            ClearFoldedValues(node->left.node);
    }
}

int Evaluator::ReadInputValue(const EvaluationContext& context, int position, int row, ZDataValue& value)
{
    if (!context.dependencies || position < 0 || position >= context.dependencies->size())
        return NoData;
    const int input = context.dependencies->at(position);
    if (input == -2) {
        if (!context.fixedValues || position >= context.fixedValues->size())
            return OutOfRange;
        value = context.fixedValues->at(position);
        return Ok;
    }
    if (input < 0)
        return NoData;
    if (!context.bundle)
        return NoSource;
    return context.bundle->GetInputValue(input, row, value);
}

int Evaluator::GetRowCount(const EvaluationContext& context)
{
    return context.bundle ? context.bundle->GetAlignedCount() : 0;
}
