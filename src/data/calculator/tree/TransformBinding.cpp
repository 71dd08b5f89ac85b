/*
 * Turns function calls of a syntax tree into transform objects and hands out the right object for
 * each run. BindTransforms passes each call to Create, which collects the arguments and remaps the
 * function id; BuildTransform then checks the argument count and gets the prototype from
 * MakeTransform. A call that succeeds becomes a TransformCall holding the binding.
 * SelectAndRemember later answers with the prototype or a clone kept per run id. Constant
 * arguments are read once while binding, so a later change of a referenced symbol's value needs a
 * new binding.
 */
#include "data/calculator/tree/TransformBinding.h"

#include <cmath>
#include <memory>

#include "data/calculator/evaluation/SmoothingFilter.h"
#include "data/calculator/evaluation/ZCalcAccumulatingTransforms.h"
#include "data/calculator/evaluation/ZCalcHistoryTransforms.h"
#include "data/calculator/evaluation/ZCalcPointwiseTransforms.h"
#include "data/calculator/evaluation/ZCalcSmoothTransform.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/ICheckerQuestions.h"
#include "data/calculator/tree/TreeOperations.h"

namespace {

// Window sizes, spans and counts of a formula: at least 1 (what the checker
// asks for) and no wider than the smoothing filter's largest odd window, so
// a constant like 1e300 makes no transform instead of an undefined
// conversion or a history of that size.
constexpr double kLargestIntegerConstant = SmoothingFilter::MaximumPoints - 1;

// Built on the first call and shared by all bindings afterwards.
const FunctionTable& Functions()
{
    static const FunctionTable table;
    return table;
}

// Drops the fraction before the range check: 3.9 gives 3, while 0.9 becomes 0 and is refused, as
// are negative numbers, NaN and infinities. The output is written on success alone.
bool IntegerArgument(const ASTNode* node, int& value)
{
    double number = 0.0;
    if (!ConstantArgument(node, number) || !std::isfinite(number))
        return false;
    number = std::trunc(number);
    if (number < 1.0 || number > kLargestIntegerConstant)
        return false;
    value = static_cast<int>(number);
    return true;
}

using TransformPtr = std::unique_ptr<ZCalcFunctionBaseTransform>;

// The transform of the function over its arguments, with the position of its
// data argument and of its independent argument (-1 none).
TransformPtr MakeTransform(int id, const ASTNodeList& arguments, int& data, int& independent)
{
    // The id fixes the position of each argument, and the list is indexed without a bounds check.
    // BuildTransform must therefore have matched the argument count to the id before this is
    // called.
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    int n = 0;
    data = 0;
    independent = -1;
    const auto constant = [&arguments](int position, double& value) {
        return ConstantArgument(arguments[position], value);
    };
    switch (id) {
    // Ids 66 to 71 are the statistics ids 34 to 39 plus 32, as RemapStatisticsFunction produces
    // them. Both share a class, and the flag tells them apart.
    case 34:
    case 66:
        return std::make_unique<ZCalcMinimumTransform>(id, id == 66);
    case 35:
    case 67:
        return std::make_unique<ZCalcMaximumTransform>(id, id == 67);
    case 36:
    case 68:
        return std::make_unique<ZCalcAverageTransform>(id, id == 68);
    case 37:
    case 69:
        return std::make_unique<ZCalcStandardDeviationTransform>(id, id == 69);
    case 38:
    case 70:
        return std::make_unique<ZCalcCountTransform>(id, id == 70);
    case 39:
    case 71:
        return std::make_unique<ZCalcSumTransform>(id, id == 71);
    case 40:
        independent = 1;
        return std::make_unique<ZCalcIntegralTransform>(id);
    case 41:
        // Both positions are set before the constant is checked, so the caller learns the
        // independent argument even when no transform is made.
        data = 1;
        independent = 2;
        return IntegerArgument(arguments[0], n) ? std::make_unique<ZCalcDerivativeTransform>(id, n) : nullptr;
    case 42:
        return std::make_unique<ZCalcFirstTransform>(id);
    case 43:
    case 64:
        data = 1;
        return IntegerArgument(arguments[0], n) ? std::make_unique<ZCalcPreviousTransform>(id, n, id == 64) : nullptr;
    case 44:
    case 45:
        data = 3;
        // All three constants are needed; the first argument that is not constant ends the check
        // and leaves the call without a transform.
        return constant(0, a) && constant(1, b) && constant(2, c) ? std::make_unique<ZCalcWaveTransform>(id, a, b, c)
                                                                  : nullptr;
    case 46:
        data = 1;
        return constant(0, a) ? std::make_unique<ZCalcPeakAmpTransform>(id, a) : nullptr;
    case 47:
    case 48:
        data = 2;
        return constant(0, a) && constant(1, b) ? std::make_unique<ZCalcFilterTransform>(id, a, b, id == 48) : nullptr;
    case 49: {
        data = 1;
        if (!IntegerArgument(arguments[0], n))
            return nullptr;
        // The count can pass IntegerArgument and still not suit the filter, so the object is built
        // first and then asked. One that is not configured is destroyed here.
        auto smooth = std::make_unique<ZCalcSmoothTransform>(id, n);
        return smooth->IsConfigured() ? std::move(smooth) : nullptr;
    }
    case 50:
        data = 1;
        return IntegerArgument(arguments[0], n) ? std::make_unique<ZCalcAverageFilterTransform>(id, n) : nullptr;
    case 51:
        data = 1;
        return constant(0, a) ? std::make_unique<ZCalcChangeFilterTransform>(id, a) : nullptr;
    case 52:
        data = 1;
        return constant(0, a) ? std::make_unique<ZCalcTimeFilterTransform>(id, a) : nullptr;
    case 55:
        data = 2;
        return constant(0, a) && constant(1, b) ? std::make_unique<ZCalcInRangeTransform>(id, a, b) : nullptr;
    case 56:
        return std::make_unique<ZCalcTimeofTransform>(id);
    case 57:
    case 58:
        data = 1;
        return constant(0, a) ? std::make_unique<ZCalcIndexedTransform>(id, id == 57, a) : nullptr;
    case 59:
        // Here the constant stands second and the data argument keeps position 0, unlike the other
        // kinds with constants.
        return constant(1, a) ? std::make_unique<ZCalcTimeAtValueTransform>(id, a) : nullptr;
    case 65:
        return std::make_unique<ZCalcFinalValueTransform>(id);
    default:
        return nullptr;
    }
}

}  // namespace

// Walks down through signs and parentheses, flipping the sign at each UnaryMinus, so -(-(5)) gives
// 5. On false the output is unchanged, which lets callers tell "not constant" from a real 0;
// ConstantValue cannot do that.
bool ConstantArgument(const ASTNode* node, double& value)
{
    double sign = 1.0;
    while (node) {
        switch (node->kind) {
        case Number:
        case NumberDegrees:
            value = sign * node->left.number;
            return true;
        case Reference:
            if (!node->left.symbol)
                return false;
            value = sign * node->left.symbol->value;
            return true;
        case UnaryMinus:
            sign = -sign;
            [[fallthrough]];
        case UnaryPlus:
        case Parentheses:
            node = node->left.node;
            break;
        default:
            return false;
        }
    }
    // Reached when the node, or the operand under a sign or parentheses, is missing.
    return false;
}

// Appends to the list without clearing it first.
void CollectArguments(ASTNode* node, ASTNodeList& arguments)
{
    ForEachArgument(node, [&arguments](ASTNode* argument) { arguments.push_back(argument); });
}

// The result is never null: a call that cannot be bound gives a binding without a transform. The
// caller must check for that and release the binding with Destroy.
TransformBinding* TransformBinding::Create(int expressionKind, ASTNode* node)
{
    auto* binding = new TransformBinding;
    binding->expressionKind = expressionKind;
    // The kind is tested before the symbol, because in a TransformCall the left side holds a
    // binding instead.
    if (!node || node->kind != FunctionCall || !node->left.symbol)
        return binding;
    ASTNodeList arguments;
    CollectArguments(node->right.node, arguments);
    if (arguments.empty())
        return binding;
    // Keeps the symbol as written, while the remapped id serves only to build the transform. For a
    // remapped min, FunctionId still answers 34 although the transform was made for 66.
    binding->functionSymbol = node->left.symbol;
    binding->BuildTransform(RemapStatisticsFunction(node, node->left.symbol->ftype, expressionKind), arguments);
    return binding;
}

bool TransformBinding::BuildTransform(int functionId, const ASTNodeList& arguments)
{
    if (Functions().GetArgumentCountOfId(functionId) != static_cast<int>(arguments.size()))
        return false;
    int data = 0;
    int independent = -1;
    TransformPtr made = MakeTransform(functionId, arguments, data, independent);
    if (independent >= 0)
        independentArgument = arguments[independent];
    if (!made)
        return false;
    // The old prototype goes only once a new one exists, so a failed rebuild keeps it. The
    // remembered instance may be that old object and must be forgotten, or SelectInstance would
    // return a deleted pointer for the same run.
    delete transform;
    transform = made.release();
    selectedInstance = nullptr;
    dataArgument = arguments[data];
    return true;
}

void TransformBinding::Destroy(TransformBinding* binding)
{
    if (!binding)
        return;
    delete binding->transform;
    binding->transform = nullptr;
    binding->ReleaseInstances();
    delete binding;
}

// The prototype stays, so the next request for a run clones it anew and starts without the state
// gathered before. The remembered pointer may be one of the deleted clones and is cleared with
// them.
void TransformBinding::ReleaseInstances()
{
    qDeleteAll(instances);
    instances.clear();
    selectedInstance = nullptr;
}

// For a per-run kind and the runs A, A, B, A, the first request clones, the second is answered
// inline by SelectInstance, B gets its own clone, and the last finds A's clone again with its
// state.
ZCalcFunctionBaseTransform* TransformBinding::SelectAndRemember(const QUuid& runId)
{
    if (!transform)
        return nullptr;
    selectedRun = runId;
    if (runId.isNull() || !transform->IsPerRun(runId)) {
        selectedInstance = transform;
        return transform;
    }
    auto found = instances.find(runId);
    // The map takes over ownership of the clone; ReleaseInstances deletes it.
    if (found == instances.end())
        found = instances.insert(runId, transform->Clone().release());
    selectedInstance = found.value();
    return selectedInstance;
}

// Asking can itself create the run's clone. Without a transform the answer is false and restartRow
// is left alone.
bool TransformBinding::GetRestartRow(const QUuid& runId, int row, int& restartRow)
{
    ZCalcFunctionBaseTransform* instance = SelectInstance(runId);
    return instance && instance->GetRestartRow(row, restartRow);
}

// CollectDataReferences relies on this answer: it enters the arguments of a pointwise call and
// takes any other call as a whole.
bool TransformBinding::IsPointwise() const
{
    return !transform || transform->IsPointwise();
}

int TransformBinding::FunctionId() const
{
    return functionSymbol ? functionSymbol->ftype : -2;
}

const char* TransformBinding::FunctionName() const
{
    return functionSymbol && functionSymbol->name ? functionSymbol->name : "";
}

quint16 TransformBinding::LanguageId() const
{
    return functionSymbol ? functionSymbol->langId : 0;
}

CalcSymbol* TransformBinding::InternalExpressionSymbol(ZCalcParserLib::ICheckerQuestions* sources) const
{
    if (internalExpressionId.isNull() || !sources)
        return nullptr;
    return sources->FindSourceSymbolByEuid(internalExpressionId);
}

int BindTransforms(int expressionKind, const ASTNodeList& nodes)
{
    int bound = 0;
    for (ASTNode* node : nodes) {
        // A node bound earlier is a TransformCall by now and is skipped, so a node listed twice is
        // bound and counted once.
        if (!node || node->kind != FunctionCall)
            continue;
        TransformBinding* binding = TransformBinding::Create(expressionKind, node);
        // Nothing in the node has changed yet, so a call without a transform simply stays a
        // FunctionCall with its symbol.
        if (!binding->dataArgument || !binding->transform) {
            TransformBinding::Destroy(binding);
            continue;
        }
        // Kind and left side must change together, since the kind tells readers what left holds.
        // The symbol lives on in the binding, from where UnbindTransforms puts it back.
        node->kind = TransformCall;
        node->left.binding = binding;
        ++bound;
    }
    return bound;
}
