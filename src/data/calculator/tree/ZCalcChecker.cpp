/*
 * Checks a parsed calculation tree from its leaves up, working out what kind of value it yields,
 * whether it is allowed and which inputs and features it uses. Check clears the record, walks the
 * tree through TreeChecker and, when nothing failed, sums up the collected references and
 * transform inputs as flags. Kinds travel up as return values and statuses as out parameters,
 * while failures, flags and largest reaches gather in the shared ZCalcChecker record. InitChecker
 * sets the options and so goes before Check; WriteAnalysis and CheckResultText read what Check
 * left behind. With markNodes set, Check also writes statuses into the nodes and a type into the
 * assigned symbol.
 */
#include "data/calculator/tree/ZCalcChecker.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <QtCore/QChar>

#include "data/calculator/evaluation/FormulaIntegers.h"
#include "data/calculator/evaluation/SmoothingFilter.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/tree/ICheckerQuestions.h"
#include "data/calculator/tree/NodeKindClasses.h"
#include "data/calculator/tree/NodeLists.h"
#include "data/calculator/tree/SymbolReachIndex.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/calculator/tree/TreeOperations.h"

namespace {

// These ids are compared with the ids that symbols, bindings and the FunctionTable carry, so they
// must change together with that table.
constexpr int kIntegralId = 40;
constexpr int kDerivativeId = 41;
constexpr int kPreviousId = 43;
constexpr int kDiffId = 64;
// The ids from here to kOutputStateId form a closed range that CheckCall maps by offset onto
// consecutive failure codes.
constexpr int kOutputSwitchId = 60;
constexpr int kOutputStateId = 62;
// Ids 11 to 16 are treated as angle functions. NoteAngleFunction splits them at 13: up to there a
// degree literal as the argument makes a difference, above it does not.
constexpr int kFirstAngleId = 11;
constexpr int kLastDegreeAwareId = 13;
constexpr int kLastAngleId = 16;
constexpr quint32 kLowByte = 0xFFu;
constexpr int kConstantSourceType = 100;
constexpr int kConstantsScope = 2;

bool IsValidCode(int code)
{
    return IsCheckSuccess(code);
}

// The first failure of a check is the one reported.
void Fail(ZCalcChecker& record, int code)
{
    // Once a failure code stands, later ones are dropped. Callers rely on this when they report a
    // precise failure first and a general one afterwards.
    if (IsValidCode(record.code))
        record.code = code;
}

void Mark(const ZCalcChecker& record, ASTNode* node, int status)
{
    // With markNodes off a check leaves the node statuses as they were, so a tree can be examined
    // without changing how it is shown.
    if (record.markNodes && node)
        node->status = status;
}

// Ranks Error over Bound over Pending over anything else, so an operator shows the worst of its
// operands: Bound beside Pending gives Bound. On a tie the first one is returned.
int WorseStatus(int a, int b)
{
    auto rank = [](int status) {
        switch (status) {
        case Error: return 3;
        case Bound: return 2;
        case Pending: return 1;
        default: return 0;
        }
    };
    return rank(a) >= rank(b) ? a : b;
}

bool IsUndefinedType(int stype)
{
    return stype == UnknownSymbol || stype == UndefinedSymbol;
}

// Relies on the number types lying next to each other in the enumeration, with NumberSymbol first
// and ParameterSymbol last. A type inserted between them would count as a number too.
bool IsNumberType(int stype)
{
    return stype >= NumberSymbol && stype <= ParameterSymbol;
}

bool IsSeparator(char c)
{
    return c == '.' || c == ',';
}

int CountSeparators(const char* begin, const char* end)
{
    int count = 0;
    for (const char* at = begin; at < end; ++at)
        count += IsSeparator(*at) ? 1 : 0;
    return count;
}

// 16 or 17 for a badly written number, 0 otherwise. Separators before the
// exponent are counted into separatorsBeforeExponent.
int LiteralTextFault(const char* text, int& separatorsBeforeExponent)
{
    separatorsBeforeExponent = 0;
    if (!text)
        return 0;
    const char* end = text + std::strlen(text);
    const char* exponent = text;
    // Stops at the first e or E, or at the end of the text when there is no exponent.
    while (exponent < end && *exponent != 'e' && *exponent != 'E')
        ++exponent;
    separatorsBeforeExponent = CountSeparators(text, exponent);
    // One separator is a decimal point or comma, as in 1,5. Two are a fault even when they differ,
    // so 1,234.5 gives CheckMisplacedSeparator.
    if (exponent == end)
        return separatorsBeforeExponent >= 2 ? CheckMisplacedSeparator : 0;
    // True when nothing but separators stands before the exponent. For e5 both sides are 0 and for
    // .e5 both are 1, so neither has a digit to scale.
    if (separatorsBeforeExponent == exponent - text)
        return CheckExponentWithoutDigits;
    // An exponent takes no separator at all: 1e2.5 fails here although its mantissa is fine.
    if (CountSeparators(exponent + 1, end) > 0 || separatorsBeforeExponent >= 2)
        return CheckMisplacedSeparator;
    return 0;
}

// Reports and marks a badly written literal itself, so a caller that adds its own failure
// afterwards does not hide the precise one. An Infinity passes without its text being read.
bool CheckLiteralText(ZCalcChecker& record, ASTNode* literal)
{
    int separators = 0;
    const int fault = literal->kind == Infinity ? 0 : LiteralTextFault(literal->right.text, separators);
    if (fault == 0)
        return true;
    Fail(record, fault);
    Mark(record, literal, Error);
    return false;
}

int IntegerCodeFor(int argumentType)
{
    switch (argumentType) {
    case IntegerAtLeast2Argument: return CheckIntegerAtLeast2Expected;
    case OddIntegerAtLeast3Argument: return CheckOddIntegerAtLeast5Expected;
    default: return CheckIntegerAtLeast1Expected;
    }
}

// The signed value of an integer literal under parentheses and signs; the
// failure code, or 0.
int FindIntegerLiteral(ASTNode* node, int argumentType, double& value)
{
    double sign = 1.0;
    // Peels signs and parentheses while keeping track of the sign, so -(-3) arrives at the literal
    // 3 with sign 1 again.
    while (node && (node->kind == Parentheses || node->kind == UnaryPlus || node->kind == UnaryMinus)) {
        if (node->kind == UnaryMinus)
            sign = -sign;
        node = node->left.node;
    }
    // A NumberDegrees literal, a reference or a product ends here as well; the argument has to be
    // a plain Number.
    if (!node || node->kind != Number)
        return IntegerCodeFor(argumentType);
    int separators = 0;
    if (const int fault = LiteralTextFault(node->right.text, separators))
        return fault;
    // The written form counts, not just the value: 3.0 is refused because of its separator, while
    // 1e3 has none and goes on to the bound test.
    if (separators > 0)
        return IntegerCodeFor(argumentType);
    value = sign * node->left.number;
    return 0;
}

bool MeetsIntegerBound(int argumentType, double value)
{
    // A fraction can get this far without a separator, since 25e-1 is 2.5, so wholeness is tested
    // on the value as well.
    if (value != std::floor(value))
        return false;
    switch (argumentType) {
    case IntegerAtLeast1Argument: return value >= 1.0;
    case IntegerAtLeast2Argument: return value >= 2.0;
    default: return value >= 5.0 && std::fmod(value, 2.0) == 1.0;
    }
}

// The right child of a reference is read as a node only while the reference has a symbol. That
// child must be a ReferenceUnit, whose own right child is the selector; in any other case the
// result is null, meaning no data group was picked.
ASTNode* DataGroupSelectorOf(const ASTNode* reference)
{
    const ASTNode* unit = reference->left.symbol ? reference->right.node : nullptr;
    return unit && unit->kind == ReferenceUnit ? unit->right.node : nullptr;
}

// The unit number sits in the left slot of the same ReferenceUnit node that holds the selector. -1
// stands for no unit, and CheckReference tests for exactly that value.
int ReferenceUnitOf(const ASTNode* reference)
{
    const ASTNode* unit = reference->left.symbol ? reference->right.node : nullptr;
    return unit && unit->kind == ReferenceUnit ? unit->left.integer : -1;
}

int SourceTypeOf(const ZCalcChecker& record, const CalcSymbol* symbol)
{
    return record.questions && symbol ? record.questions->SourceType(symbol) : 0;
}

int RunDataSetCount(const ZCalcChecker& record, const QUuid& euid, bool& tracksRuns)
{
    // Cleared first, so that a record without questions answers 0 data sets and no tracking
    // instead of leaving the caller's flag unset.
    tracksRuns = false;
    return record.questions ? record.questions->GetRunDataSetCount(euid, tracksRuns) : 0;
}

CalcSymbol* InternalSymbolOf(const ZCalcChecker& record, const TransformBinding* binding)
{
    return binding ? binding->InternalExpressionSymbol(record.questions) : nullptr;
}

// Gives the id as stored in the binding or symbol, before any remapping for statistics, and -1
// when there is none. The union member to read depends on the node kind, so the kind is tested
// first.
int CallFunctionId(const ASTNode* call)
{
    if (call->kind == TransformCall)
        return call->left.binding ? call->left.binding->FunctionId() : -1;
    return call->left.symbol ? call->left.symbol->ftype : -1;
}

// Walks one tree for one Check. It holds nothing but a reference to the record, so whatever
// outlasts a call, such as flags, lists and the failure code, lives there.
class TreeChecker {
public:
    explicit TreeChecker(ZCalcChecker& record) : m_record(record) {}

    int CheckNode(ASTNode* node, int& status);
    void SummariseReferences();

private:
    int CheckReference(ASTNode* node, int& status);
    bool Reaches(const CalcSymbol* from, const CalcSymbol* target) const;
    int CheckBinary(ASTNode* node, int& status);
    int CheckCall(ASTNode* call, int functionId, bool& pending, int& status);
    int CheckArguments(int row, int& counter, ASTNode* node, double& lastLiteral, bool& pending);
    int CheckArgument(int row, int& counter, ASTNode* node, double& lastLiteral, int& status);
    int CheckMeasurementReferenceArgument(ASTNode* node, int& status);
    bool LiteralValue(ASTNode* node, double& value);
    void NoteDataFunction(ASTNode* call, int functionId, int category, double lastLiteral, int& kind);
    void NoteAngleFunction(const ASTNode* call, int functionId);
    int CheckTransformCall(ASTNode* node, bool& pending, int& status);
    int RangeBound(ASTNode* node, bool allowReferences, double& value, bool& inDegrees, bool& isReference);
    bool CheckValueRange(ASTNode* node);
    bool CheckModelRange(ASTNode* node);
    int CheckModelRangeCount(ASTNode* count, double from, double to, bool endsInDegrees);

    ZCalcChecker& m_record;
};

// Returns the kind of the subtree and gives its status separately. A failure shows in the record's
// code, so a returned kind alone does not prove success: a badly written number still comes back
// as NumberExpression.
int TreeChecker::CheckNode(ASTNode* node, int& status)
{
    status = StatusNone;
    if (!node) {
        Fail(m_record, CheckMissingOperand);
        return InvalidExpression;
    }
    int kind = InvalidExpression;
    bool pending = false;
    switch (node->kind) {
    case Number:
    case NumberDegrees:
        if (!CheckLiteralText(m_record, node))
            status = Error;
        return NumberExpression;
    case Reference:
        // References, literals and ranges return directly because their own checks do the marking;
        // the other handled kinds normally leave the switch and are marked at the end.
        return CheckReference(node, status);
    case FunctionCall:
        kind = CheckCall(node, node->left.symbol ? node->left.symbol->ftype : -1, pending, status);
        // CheckCall ends a good call with StatusNone and reports waiting arguments through
        // pending, so the call takes on Pending here. An Error is not softened by it.
        if (pending && status != Error)
            status = Pending;
        break;
    case TransformCall:
        kind = CheckTransformCall(node, pending, status);
        break;
    case UserFunctionCall: {
        const int parameters = node->left.symbol ? node->left.symbol->parameterCount : 0;
        // The arguments are counted, not walked, and have to match the symbol's parameterCount; a
        // call without a symbol may have none.
        if (CountListArguments(node->right.node) != parameters) {
            Fail(m_record, CheckArgumentCount);
            status = Error;
        }
        kind = NumberExpression;
        break;
    }
    case FunctionDefinition:
        kind = CheckNode(node->right.node, status);
        break;
    case Assignment:
        // Check handles an assignment at the root itself and passes down its right side, so one
        // met here lies inside an expression.
        Fail(m_record, CheckNestedAssignment);
        status = Error;
        break;
    case ValueRange:
        kind = CheckValueRange(node) ? RangeExpression : InvalidExpression;
        return kind;
    case ModelRange:
        // A range refused with a code that IsCodeIn22To29 accepts still counts as a range. An
        // assignment then gets the kind RangeAssignment and the target type ModelRangeSymbol even
        // though the code reports the failure.
        return CheckModelRange(node) || IsCodeIn22To29(m_record.code) ? RangeExpression : InvalidExpression;
    case ExpressionString:
        Fail(m_record, CheckMissingOperand);
        status = Error;
        break;
    case BadAssignment:
        Fail(m_record, CheckBadAssignment);
        status = Error;
        break;
    default:
        // A branch reads its condition and statements as an operator reads
        // its operands, so their references are collected and bound too.
        if (IsBinaryOperatorKind(node->kind) || IsBranchKind(node->kind)) {
            kind = CheckBinary(node, status);
            // After a failure in an operand the operator keeps its earlier status, so the mark
            // stays on the node that caused it.
            if (kind == InvalidExpression && !IsValidCode(m_record.code))
                return kind;
        } else if (IsUnaryKind(node->kind)) {
            // A stored sign or parentheses whose operand was dropped on load
            // is a missing operand, as it is for a binary operator.
            kind = CheckNode(node->left.node, status);
        } else {
            return InvalidExpression;
        }
        break;
    }
    Mark(m_record, node, status);
    return kind;
}

// The right operand is visited only if the left one left a valid code. After a failure on the
// left, references on the right are therefore not collected.
int TreeChecker::CheckBinary(ASTNode* node, int& status)
{
    int leftStatus = StatusNone;
    int rightStatus = StatusNone;
    const int left = CheckNode(node->left.node, leftStatus);
    int right = InvalidExpression;
    if (IsValidCode(m_record.code))
        right = CheckNode(node->right.node, rightStatus);
    if (!IsValidCode(m_record.code))
        return InvalidExpression;
    status = WorseStatus(leftStatus, rightStatus);
    return CombineKinds(left, right);
}

int TreeChecker::CheckReference(ASTNode* node, int& status)
{
    // With targetIsPartner the circle tests run against the partner of the assigned symbol. A bare
    // expression has no target, so all circle tests below are skipped for it.
    CalcSymbol* target = m_record.targetIsPartner && m_record.target ? m_record.target->partner : m_record.target;
    CalcSymbol* symbol = node->left.symbol;
    if (!symbol || symbol->stype == DeletingSymbol) {
        Fail(m_record, CheckBadReference);
        status = Error;
        Mark(m_record, node, status);
        return InvalidExpression;
    }
    // Catches direct self-reference, including one made through an alias whose partner is the
    // target. It works even when the deeper walk is deferred.
    if (target && (symbol == target || symbol->partner == target)) {
        Fail(m_record, CheckCircularReference);
        status = Error;
        Mark(m_record, node, status);
        return InvalidExpression;
    }
    // An alias is as undefined as the symbol behind it, so an alias with a known type of its own
    // still has to wait for its partner.
    const bool partnerUndefined = symbol->isSourceAlias && symbol->partner && IsUndefinedType(symbol->partner->stype);
    int kind = InvalidExpression;
    if (IsUndefinedType(symbol->stype) || partnerUndefined) {
        // Waiting is noted only over a clean result, so a code already set is kept.
        if (m_record.code == CheckValid)
            m_record.code = CheckWaitsForSymbol;
        // When it is the partner that is undefined, the alias is not listed among the undefined
        // symbols.
        if (!partnerUndefined && m_record.undefinedSymbols)
            AppendUnique(*m_record.undefinedSymbols, symbol);
        const CalcSymbol* tested = partnerUndefined ? symbol->partner : symbol;
        // An undefined symbol may still lead back to the target. In that case the circle wins over
        // waiting and the reference becomes an Error; otherwise it is Pending and its kind stays
        // InvalidExpression, which CheckArgument tolerates.
        if (target && Reaches(tested, target)) {
            Fail(m_record, CheckCircularReference);
            status = Error;
        } else {
            status = Pending;
        }
    } else if (target && (Reaches(symbol, target) ||
                          (symbol->isSourceAlias && symbol->partner && Reaches(symbol->partner, target)))) {
        Fail(m_record, CheckCircularReference);
        status = Error;
    } else {
        // A reference to a number is not added to the references list, so it counts neither as an
        // input nor in SummariseReferences.
        if (IsNumberType(symbol->stype)) {
            kind = NumberExpression;
        } else if (m_record.allowMeasurementRefs) {
            kind = symbol->stype == RunParameterSymbol     ? RunParameterExpression
                   : symbol->stype == TrialParameterSymbol ? TrialParameterExpression
                                                           : MeasurementExpression;
            AppendUnique(*m_record.references, node);
        } else {
            Fail(m_record, CheckMeasurementNotAllowed);
        }
        if (ReferenceUnitOf(node) != -1)
            m_record.flags |= CheckFlags::ReferenceUnit;
        if (DataGroupSelectorOf(node))
            m_record.flags |= CheckFlags::DataGroupSelected;
    }
    Mark(m_record, node, status);
    return kind;
}

bool TreeChecker::Reaches(const CalcSymbol* from, const CalcSymbol* target) const
{
    // circleWalkDeferred switches off the walk through dependencies, leaving just the direct
    // comparison in CheckReference. While it is set, a longer circle such as A over B back to A is
    // not reported here.
    return !m_record.circleWalkDeferred && DependsOnAny(from, target, m_record.reach);
}

int TreeChecker::CheckTransformCall(ASTNode* node, bool& pending, int& status)
{
    TransformBinding* binding = node->left.binding;
    // The call is treated as a ready column only when transformsAsData is set and the binding
    // names an internal expression. Otherwise its arguments are checked like those of an ordinary
    // call.
    if (!m_record.transformsAsData || !binding || binding->internalExpressionId.isNull())
        return CheckCall(node, binding ? binding->FunctionId() : -1, pending, status);
    int kind = MeasurementExpression;
    // A single-value function yields a run parameter whatever its internal symbol says. For the
    // rest, a measurement or run-parameter symbol, or none at all, leaves MeasurementExpression; a
    // trial parameter gives its own kind and any other type gives InvalidExpression.
    if (FunctionTable::IsSingleValueFunctionId(binding->FunctionId())) {
        kind = RunParameterExpression;
    } else if (const CalcSymbol* internal = InternalSymbolOf(m_record, binding)) {
        if (!IsMeasurementSymbolType(internal->stype) && internal->stype != RunParameterSymbol)
            kind = internal->stype == TrialParameterSymbol ? TrialParameterExpression : InvalidExpression;
    }
    AppendUnique(*m_record.transformInputs, node);
    return kind;
}

int TreeChecker::CheckCall(ASTNode* call, int functionId, bool& pending, int& status)
{
    const FunctionTable* table = m_record.functions;
    // The remapped id is used from here on for the table row and the flags, so the same written
    // function can be checked by a different row when the expected kind asks for single values.
    functionId = RemapStatisticsFunction(call, functionId, m_record.expectedKind);
    if (functionId >= kOutputSwitchId && functionId <= kOutputStateId) {
        // The codes follow the ids: 60 gives CheckOutputSwitchCall, 61 the next code and 62 the
        // one after. Adding an id to the range needs a failure code at the matching place.
        Fail(m_record, CheckOutputSwitchCall + functionId - kOutputSwitchId);
        m_record.failingCall = call;
        status = Error;
        return InvalidExpression;
    }
    const int row = table ? table->IndexOfId(functionId) : 0;
    // An id the table does not know, or a record without a table, gives InvalidExpression but
    // records no failure.
    if (!table || row >= table->GetFunctionCount()) {
        status = StatusNone;
        return InvalidExpression;
    }
    // The category flags are set before the arguments are checked, so they are present even when
    // the call turns out to be wrong.
    const int category = table->GetCategory(row);
    switch (category) {
    case AggregateCategory: m_record.flags |= CheckFlags::Aggregate | CheckFlags::AggregateOrPeak; break;
    case RunningCategory:
        m_record.flags |= CheckFlags::RunningOrPeriod;
        if (functionId == kIntegralId)
            m_record.flags |= CheckFlags::IntegralLike;
        else if (functionId == kPreviousId || functionId == kDiffId)
            m_record.flags |= CheckFlags::PreviousOrDiff | CheckFlags::NeighbourReach;
        break;
    case FilterCategory: m_record.flags |= CheckFlags::FilterLike; break;
    case PeakCategory: m_record.flags |= CheckFlags::FilterLike | CheckFlags::AggregateOrPeak; break;
    case PeriodCategory: m_record.flags |= CheckFlags::FilterLike | CheckFlags::RunningOrPeriod; break;
    case SmoothCategory: m_record.flags |= CheckFlags::Smoothing; break;
    case SingleValueCategory: m_record.flags |= CheckFlags::SingleValue; break;
    default: break;
    }
    const int parameters = table->GetArgumentCount(row);
    auto failCall = [&](int code) {
        Fail(m_record, code);
        m_record.failingCall = call;
        status = Error;
        return InvalidExpression;
    };
    // A call without arguments is finished here. Its kind comes from the table's result type: 1 is
    // a number, 2, 3 and 8 are measurements, anything else is invalid.
    if (!call->right.node) {
        if (parameters > 0)
            return failCall(CheckArgumentCount);
        status = StatusNone;
        const int result = table->GetResultType(row);
        return result == 1 ? NumberExpression
                           : (result == 2 || result == 3 || result == 8) ? MeasurementExpression : InvalidExpression;
    }
    // Compares the arguments in the tree with the table before any is checked, so a wrong count is
    // reported rather than a type error in one of them.
    if (CountCallArguments(call) != parameters)
        return failCall(CheckArgumentCount);
    int counter = 0;
    double lastLiteral = 0.0;
    int kind = CheckArguments(row, counter, call->right.node, lastLiteral, pending);
    if (!IsValidCode(m_record.code)) {
        // Overwrites the call an inner check has set. With f(g(x)) and a failure inside g,
        // failingCall first holds g and ends as f, the outermost call around the failure.
        m_record.failingCall = call;
        status = Error;
        return InvalidExpression;
    }
    if (counter < parameters)
        return failCall(CheckArgumentCount);
    status = StatusNone;
    // Depends on the order of the category enumeration: a category placed between
    // RangeTestCategory and SingleValueCategory is treated as a data function, the others are only
    // looked at for angles.
    if (category >= RangeTestCategory && category <= SingleValueCategory)
        NoteDataFunction(call, functionId, category, lastLiteral, kind);
    else
        NoteAngleFunction(call, functionId);
    return kind;
}

// Records how far a data function looks around a point, using the last literal argument of the
// call. A call without one has 0 here, because CheckCall starts each call with its own
// lastLiteral.
void TreeChecker::NoteDataFunction(ASTNode* call, int functionId, int category, double lastLiteral, int& kind)
{
    // No window or reach can pass the filter's largest.
    const auto literal = static_cast<quint32>(WholeCountWithin(lastLiteral, SmoothingFilter::MaximumPoints));
    if (functionId == kDerivativeId) {
        quint32 halfWidth = 0;
        // A window of 2 adds no half width. An odd window reaches equally far to both sides, so 5
        // gives (5 - 1) / 2 = 2. Other even windows drop two points first, so 6 gives (6 - 2) / 2
        // = 2, and they also count as IntegralLike.
        if (literal == 2) {
            m_record.flags |= CheckFlags::IntegralLike;
        } else if (literal % 2 == 1) {
            m_record.flags |= CheckFlags::NeighbourReach | CheckFlags::WideDerivative;
            halfWidth = (literal - 1) / 2;
        } else {
            m_record.flags |= CheckFlags::NeighbourReach | CheckFlags::WideDerivative | CheckFlags::IntegralLike;
            // The value is unsigned, so subtracting 2 from 0 would wrap to a huge reach; the test
            // keeps it at 0.
            halfWidth = literal >= 2 ? (literal - 2) / 2 : 0;
        }
        // The record keeps the largest reach over all calls in the tree, since one expression may
        // hold several.
        m_record.maxReach = qMax(m_record.maxReach, halfWidth);
        m_record.maxDerivativeHalfWidth = qMax(m_record.maxDerivativeHalfWidth, halfWidth);
    } else if (functionId == kPreviousId) {
        m_record.maxReach = qMax(m_record.maxReach, literal);
    }
    if (call->kind != TransformCall && m_record.dataFunctionCalls)
        AppendUnique(*m_record.dataFunctionCalls, call);
    // A single-value function lifts its result by one level, but only where the target asks for
    // it: a measurement becomes a run parameter, and a run parameter becomes a trial parameter.
    // With any other expected kind the argument's kind stays.
    if (FunctionTable::IsSingleValueFunctionId(functionId)) {
        m_record.flags |= CheckFlags::SingleValue;
        if (kind == MeasurementExpression && m_record.expectedKind == RunParameterAssignment)
            kind = RunParameterExpression;
        else if (kind == RunParameterExpression && m_record.expectedKind == TrialParameterAssignment)
            kind = TrialParameterExpression;
    }
    m_record.flags |= CheckFlags::DataFunction;
    if (category == SmoothCategory)
        m_record.maxSmoothWindow = qMax(m_record.maxSmoothWindow, literal);
}

void TreeChecker::NoteAngleFunction(const ASTNode* call, int functionId)
{
    if (functionId < kFirstAngleId || functionId > kLastAngleId)
        return;
    const ASTNode* argument = call->right.node;
    // For ids 11 to 13 a degree literal as the direct argument avoids the flag; the same literal
    // inside parentheses has another kind and sets it. Ids 14 to 16 set the flag whatever the
    // argument is.
    if (functionId > kLastDegreeAwareId || !argument || argument->kind != NumberDegrees)
        m_record.flags |= CheckFlags::AngleFunction;
}

// Walks the list from left to right with one shared counter, which is what ties each argument to
// its parameter in the table. The order of the two recursive calls must therefore stay as it is.
int TreeChecker::CheckArguments(int row, int& counter, ASTNode* node, double& lastLiteral, bool& pending)
{
    if (node->kind != ArgumentList) {
        int status = StatusNone;
        const int kind = CheckArgument(row, counter, node, lastLiteral, status);
        if (status == Pending)
            pending = true;
        return kind;
    }
    // A stored argument list can come without its first argument.
    if (!node->left.node) {
        Fail(m_record, CheckMissingOperand);
        Mark(m_record, node, Error);
        return InvalidExpression;
    }
    const int left = CheckArguments(row, counter, node->left.node, lastLiteral, pending);
    int right = InvalidExpression;
    // Normally the walk stops at the first failure. When the caller wants the undefined symbols it
    // goes on, so that later arguments can still add theirs; the failure code already set is kept.
    if (IsValidCode(m_record.code) || m_record.undefinedSymbols) {
        if (!node->right.node) {
            Fail(m_record, CheckMissingOperand);
            Mark(m_record, node, Error);
        } else {
            right = CheckArguments(row, counter, node->right.node, lastLiteral, pending);
        }
    }
    return CombineKinds(left, right);
}

int TreeChecker::CheckArgument(int row, int& counter, ASTNode* node, double& lastLiteral, int& status)
{
    const FunctionTable& table = *m_record.functions;
    const int parameters = table.GetArgumentCount(row);
    // An argument beyond the last parameter gets NoArgument and so fails in the default branch,
    // where the code becomes CheckArgumentCount instead of a type failure.
    const int type = counter < parameters ? table.GetArgumentType(row, counter) : NoArgument;
    int kind = NumberExpression;
    int failure = 0;
    switch (type) {
    case NumberArgument:
        kind = CheckNode(node, status);
        // A waiting reference has no kind yet, so the kind is held against the argument only when
        // its status is not Pending. The same exception applies to the two cases below.
        if (kind != NumberExpression && status != Pending)
            failure = CheckNumberExpected;
        break;
    case MeasurementArgument:
        kind = CheckNode(node, status);
        if (kind != MeasurementExpression && kind != RunParameterExpression && status != Pending)
            failure = CheckMeasurementExpected;
        break;
    case NumberOrMeasurementArgument:
        kind = CheckNode(node, status);
        if (kind == InvalidExpression && status != Pending)
            failure = CheckBadArgument;
        break;
    case NumberLiteralArgument: {
        double value = 0.0;
        // Literal arguments do not go through CheckNode: the value itself is needed, for the
        // window and reach in NoteDataFunction.
        if (LiteralValue(node, value))
            lastLiteral = value;
        else
            failure = CheckNumberLiteralExpected;
        break;
    }
    case IntegerAtLeast1Argument:
    case IntegerAtLeast2Argument:
    case OddIntegerAtLeast3Argument: {
        double value = 0.0;
        failure = FindIntegerLiteral(node, type, value);
        if (failure == 0 && !MeetsIntegerBound(type, value))
            failure = IntegerCodeFor(type);
        if (failure == 0)
            lastLiteral = value;
        break;
    }
    case MeasurementReferenceArgument:
        kind = CheckMeasurementReferenceArgument(node, status);
        if (kind == InvalidExpression)
            failure = CheckMeasurementReferenceExpected;
        break;
    default:
        failure = CheckBadArgument;
        break;
    }
    if (failure != 0) {
        // Keeps the details of the first failure together: the code, the zero-based position and
        // the expected type belong to the same argument. A deeper failure that has already set the
        // code leaves errorArgument and expectedArgType alone.
        if (IsValidCode(m_record.code)) {
            m_record.code = counter < parameters ? failure : CheckArgumentCount;
            m_record.errorArgument = counter;
            m_record.expectedArgType = type;
        }
        status = Error;
        Mark(m_record, node, status);
        return InvalidExpression;
    }
    // Advances only after an accepted argument, which is why CheckCall can compare the counter
    // with the parameter count afterwards.
    ++counter;
    Mark(m_record, node, status);
    return kind;
}

int TreeChecker::CheckMeasurementReferenceArgument(ASTNode* node, int& status)
{
    // Looks through one pair of parentheses, so (x) is accepted and ((x)) is not. An expression
    // such as x + 1 is refused, because the function needs the column itself.
    ASTNode* reference = node->kind == Parentheses ? node->left.node : node;
    if (!reference || reference->kind != Reference || !reference->left.symbol)
        return InvalidExpression;
    CalcSymbol* symbol = reference->left.symbol;
    if (IsMeasurementSymbolType(symbol->stype)) {
        AppendUnique(*m_record.references, reference);
        return MeasurementExpression;
    }
    if (!IsUndefinedType(symbol->stype))
        return InvalidExpression;
    // An undefined symbol may still become a measurement, so the argument is accepted as one for
    // now and marked Pending.
    if (m_record.code == CheckValid)
        m_record.code = CheckWaitsForSymbol;
    status = Pending;
    if (m_record.undefinedSymbols)
        AppendUnique(*m_record.undefinedSymbols, symbol);
    return MeasurementExpression;
}

bool TreeChecker::LiteralValue(ASTNode* node, double& value)
{
    double sign = 1.0;
    while (node && (node->kind == Parentheses || node->kind == UnaryPlus || node->kind == UnaryMinus)) {
        if (node->kind == UnaryMinus)
            sign = -sign;
        node = node->left.node;
    }
    if (!node)
        return false;
    // An Infinity carries its own sign in left.byte, which is multiplied by the signs collected
    // around it: a minus before a negative one gives plus infinity.
    if (node->kind == Infinity) {
        value = sign * (node->left.byte < 0 ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
        return true;
    }
    if (!IsNumberLiteralKind(node->kind) || !CheckLiteralText(m_record, node))
        return false;
    value = sign * node->left.number;
    return true;
}

// Evaluates a range end or step without the general check; returns 0 or a failure code. Only
// literals, number symbols, signs, parentheses, quotients and implicit products are read, so 6/4
// gives 1.5 while a function call gives CheckRangeEnd.
int TreeChecker::RangeBound(ASTNode* node, bool allowReferences, double& value, bool& inDegrees, bool& isReference)
{
    if (!node)
        return CheckRangeEnd;
    switch (node->kind) {
    case Number:
    case NumberDegrees:
        if (!CheckLiteralText(m_record, node))
            return m_record.code;
        value = node->left.number;
        // Once one part is in degrees the whole bound is, so the flag is combined and not
        // overwritten.
        inDegrees = inDegrees || node->kind == NumberDegrees;
        return 0;
    case Infinity:
        value = (node->left.byte < 0 ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
        return 0;
    case Parentheses:
    case UnaryPlus:
        return RangeBound(node->left.node, allowReferences, value, inDegrees, isReference);
    case UnaryMinus: {
        const int fault = RangeBound(node->left.node, allowReferences, value, inDegrees, isReference);
        value = -value;
        return fault;
    }
    case Reference:
        // Set before the symbol is judged, since CheckModelRangeCount applies a looser rule to
        // values that come from a symbol.
        isReference = true;
        if (node->left.symbol && IsNumberType(node->left.symbol->stype)) {
            value = node->left.symbol->value;
            return 0;
        }
        // allowReferences chooses the failure code, not what is accepted: a number symbol passes
        // with either setting.
        return allowReferences ? CheckRangeEnd : CheckRangeStepForm;
    case Divide:
    case ImplicitMultiply: {
        double left = 0.0;
        double right = 0.0;
        if (const int fault = RangeBound(node->left.node, allowReferences, left, inDegrees, isReference))
            return fault;
        if (const int fault = RangeBound(node->right.node, allowReferences, right, inDegrees, isReference))
            return fault;
        value = node->kind == Divide ? left / right : left * right;
        return 0;
    }
    default:
        return CheckRangeEnd;
    }
}

bool TreeChecker::CheckValueRange(ASTNode* node)
{
    double from = 0.0;
    double to = 0.0;
    bool fromDegrees = false;
    bool toDegrees = false;
    bool isReference = false;
    int fault = 0;
    if (!node->left.node || !node->right.node)
        fault = CheckRangeEnd;
    else if (RangeBound(node->left.node, true, from, fromDegrees, isReference) ||
             RangeBound(node->right.node, true, to, toDegrees, isReference))
        fault = CheckRangeEnd;
    else if (fromDegrees != toDegrees)
        fault = CheckRangeDegreesMixed;
    if (fault)
        Fail(m_record, fault);
    Mark(m_record, node, fault ? Error : StatusNone);
    return fault == 0;
}

// Expects a ValueRange on the left and an optional count or step on the right. Marks both the
// inner range and the node itself, so the two show the same status.
bool TreeChecker::CheckModelRange(ASTNode* node)
{
    m_record.flags |= CheckFlags::ModelRangeChecked;
    ASTNode* range = node->left.node;
    double from = 0.0;
    double to = 0.0;
    bool fromDegrees = false;
    bool toDegrees = false;
    bool isReference = false;
    int fault = 0;
    if (!range || range->kind != ValueRange)
        fault = CheckRangeShape;
    else if (!range->left.node || !range->right.node)
        fault = CheckRangeEnd;
    else if (RangeBound(range->left.node, true, from, fromDegrees, isReference) ||
             RangeBound(range->right.node, true, to, toDegrees, isReference))
        fault = CheckRangeEnd;
    else if (fromDegrees != toDegrees)
        fault = CheckRangeDegreesMixed;
    else if (!node->right.node) {
        m_record.flags |= CheckFlags::RangeWithoutStep;
        if (std::isinf(from) || std::isinf(to))
            m_record.flags |= CheckFlags::RangeWithoutStep | CheckFlags::UnboundedRange;
    } else if (std::isinf(from)) {
        fault = CheckRangeShape;
    } else {
        fault = CheckModelRangeCount(node->right.node, from, to, fromDegrees);
    }
    if (fault)
        Fail(m_record, fault);
    Mark(m_record, range, fault ? Error : StatusNone);
    Mark(m_record, node, fault ? Error : StatusNone);
    return fault == 0;
}

int TreeChecker::CheckModelRangeCount(ASTNode* count, double from, double to, bool endsInDegrees)
{
    double value = 0.0;
    bool inDegrees = false;
    bool isReference = false;
    // A written sign is what tells a step from a count. For a range from 0 to 10, +2 is a step of
    // 2 while 2 is a count of two. A sign inside parentheses is not seen, so (-2) is judged as a
    // count and fails.
    const bool isStep = count->kind == UnaryPlus || count->kind == UnaryMinus ||
                        (count->kind == Number && count->left.number < 0.0);
    if (const int fault = RangeBound(count, false, value, inDegrees, isReference))
        return fault;
    if (isStep) {
        // The step has to point towards the end: from 0 to 10 a step of -2 is refused, and from 10
        // to 0 a step of +2. Equal ends leave no direction to step in.
        if (to > from && value < 0.0)
            return CheckRisingRangeNegativeStep;
        if (to == from)
            return CheckRangeShape;
        if (to < from && value > 0.0)
            return CheckFallingRangePositiveStep;
        // With an infinite end the range is only flagged as unbounded and the units are not
        // compared; with a finite end the step must use degrees exactly when the ends do.
        if (std::isinf(to))
            m_record.flags |= CheckFlags::UnboundedRange;
        else if (inDegrees != endsInDegrees)
            return CheckRangeStepForm;
        return 0;
    }
    if (inDegrees)
        return CheckRangeStepForm;
    // A count cannot divide an infinite range, so the failure follows the direction of the end.
    if (std::isinf(to))
        return to > 0.0 ? CheckRisingRangeNegativeStep : CheckFallingRangePositiveStep;
    double literal = 0.0;
    // A count without a reference must be written as an integer literal: 6/2 has the value 3 but
    // is refused, as is 5.0. With a reference the value decides, so 6/n passes when n is 2.
    if (value < 1.0 || (isReference && value != std::floor(value)) ||
        (!isReference && (FindIntegerLiteral(count, IntegerAtLeast1Argument, literal) != 0 ||
                          !MeetsIntegerBound(IntegerAtLeast1Argument, literal))))
        return CheckRangeCount;
    return 0;
}

// Runs after a successful walk and turns the collected references into flags. It can itself add a
// failure, so a valid code before this call may be invalid afterwards.
void TreeChecker::SummariseReferences()
{
    int multiRun = 0;
    int multiRunUserEntered = 0;
    bool live = false;
    bool everySelected = true;
    for (ASTNode* reference : *m_record.references) {
        if (reference->kind != Reference)
            continue;
        const CalcSymbol* symbol = reference->left.symbol;
        if (!symbol)
            continue;
        const bool selected = DataGroupSelectorOf(reference) != nullptr;
        // A selector is all it takes: a column without a unit has none to name.
        everySelected = everySelected && selected;
        // An alias is classed by the type of its partner, but the questions below are asked with
        // the alias symbol itself.
        const int stype = symbol->isSourceAlias && symbol->partner ? symbol->partner->stype : symbol->stype;
        bool tracks = false;
        switch (stype) {
        case ModelRangeSymbol: {
            m_record.referenceFlags |= ReferenceFlags::Measurement | ReferenceFlags::ModelRange;
            // Both start as true, so a range that cannot be described sets neither flag.
            bool hasStep = true;
            bool bounded = true;
            if (m_record.questions && m_record.questions->DescribeModelRange(symbol, hasStep, bounded)) {
                if (!hasStep)
                    m_record.flags |= CheckFlags::RangeWithoutStep;
                if (!bounded)
                    m_record.flags |= CheckFlags::UnboundedRange;
            }
            break;
        }
        case SensorSymbol:
            m_record.referenceFlags |= ReferenceFlags::Measurement | ReferenceFlags::Sensor;
            // A sensor counts as live unless a data group is picked, because the selector fixes
            // which run is read.
            live = live || !selected;
            break;
        case TimeSymbol: m_record.referenceFlags |= ReferenceFlags::Measurement | ReferenceFlags::Time; break;
        case CalculationSymbol:
            m_record.referenceFlags |= ReferenceFlags::Measurement | ReferenceFlags::Calculated;
            RunDataSetCount(m_record, symbol->euid, tracks);
            live = live || (tracks && !selected);
            break;
        case UserEnteredSymbol:
        case MeasurementSymbol: {
            m_record.referenceFlags |= ReferenceFlags::Measurement |
                                       (stype == UserEnteredSymbol ? ReferenceFlags::UserEntered : 0u);
            const int runs = RunDataSetCount(m_record, symbol->euid, tracks);
            // A source that tracks runs is live even with a selector, and is then left out of the
            // multi-run count.
            if (tracks) {
                live = true;
            } else if (runs >= 2 && !selected) {
                ++multiRun;
                if (stype == UserEnteredSymbol)
                    ++multiRunUserEntered;
            }
            break;
        }
        default: break;
        }
    }
    // True also when there are no multi-run sources. Several are allowed if all are user-entered:
    // two such columns pass, while one of them beside a measured column gives 2 against 1 and
    // fails.
    const bool allUserEntered = multiRun == multiRunUserEntered;
    if (live) {
        m_record.flags |= CheckFlags::LiveRuns;
        // Next to live data a single multi-run source that is not user-entered is already one too
        // many; without live data it takes two.
        if (multiRun >= 1 && !allUserEntered)
            Fail(m_record, CheckSeveralMultiRunSources);
    } else if (multiRun >= 2 && !allUserEntered) {
        Fail(m_record, CheckSeveralMultiRunSources);
    }
    // everySelected starts as true and would hold for an empty list, so the flag also requires
    // that a selector was really seen.
    if ((m_record.flags & CheckFlags::DataGroupSelected) && everySelected)
        m_record.flags |= CheckFlags::EveryReferenceSelected;
}

// Counts symbols rather than nodes: x * x holds two reference nodes but gives 1, and so does not
// count as several inputs.
int DistinctReferencedSymbols(const ASTNodeList& references)
{
    CalcSymbolVector symbols;
    for (const ASTNode* reference : references)
        if (reference->kind == Reference && reference->left.symbol)
            AppendUnique(symbols, reference->left.symbol);
    return static_cast<int>(symbols.size());
}

// The type an assignment gives its target from the kind of its right side.
int AssignedType(int kind)
{
    switch (kind) {
    case NumberExpression: return NumberSymbol;
    case MeasurementExpression: return MeasurementSymbol;
    case RangeExpression: return ModelRangeSymbol;
    case RunParameterExpression: return RunParameterSymbol;
    case TrialParameterExpression: return TrialParameterSymbol;
    default: return UndefinedSymbol;
    }
}

int AssignmentKind(int kind, int expectedKind)
{
    switch (kind) {
    case NumberExpression: return NumberAssignment;
    case MeasurementExpression: return MeasurementAssignment;
    case RangeExpression: return RangeAssignment;
    case RunParameterExpression: return RunParameterAssignment;
    case TrialParameterExpression:
        // A trial-parameter expression satisfies a target that expects a run parameter, so Check
        // finds no kind mismatch for it.
        return expectedKind == RunParameterAssignment ? RunParameterAssignment : TrialParameterAssignment;
    default: return InvalidExpression;
    }
}

// The order of the tests is the priority when inputs are mixed: a sensor multiplied by a
// calculation gives CalculationSymbol, and user-entered data counts only when none of the earlier
// flags is set.
int RefinedMeasurementType(quint32 referenceFlags)
{
    if (referenceFlags & ReferenceFlags::Calculated)
        return CalculationSymbol;
    if (referenceFlags & ReferenceFlags::Sensor)
        return SensorSymbol;
    if (referenceFlags & ReferenceFlags::Time)
        return TimeSymbol;
    if (referenceFlags & ReferenceFlags::ModelRange)
        return ModelRangeSymbol;
    if (referenceFlags & ReferenceFlags::UserEntered)
        return UserEnteredSymbol;
    return MeasurementSymbol;
}

// Picks the caller's list or the fallback and empties it, so results of an earlier check do not
// mix in. Null means that this kind of result is not collected. The fallback can be a list inside
// the record, so a copied record would still point at the first one's list.
template <typename List>
List* ClearedOr(List* given, List* fallback)
{
    List* list = given ? given : fallback;
    if (list)
        list->clear();
    return list;
}

// Recurses to the left and loops to the right, so long argument lists use no stack. Literals keep
// their status, as do references without a symbol, to the target or to an undefined symbol; a
// Bound reference does so when keepBound is set.
void ResetNode(const ZCalcChecker& record, ASTNode* node, bool keepBound)
{
    while (node) {
        bool keep = IsLiteralKind(node->kind);
        if (node->kind == Reference) {
            const CalcSymbol* symbol = node->left.symbol;
            keep = !symbol || symbol == record.target || IsUndefinedType(symbol->stype) ||
                   (keepBound && node->status == Bound);
        }
        if (!keep)
            node->status = StatusNone;
        if (ASTNode* left = LeftChild(node))
            ResetNode(record, left, keepBound);
        node = RightChild(node);
    }
}

// What a check finds out, back to nothing found.
void ClearResults(ZCalcChecker& record)
{
    record.kind = InvalidExpression;
    record.code = CheckValid;
    record.flags = 0;
    record.referenceFlags = 0;
    record.errorArgument = -1;
    record.maxSmoothWindow = 0;
    record.maxReach = 0;
    record.maxDerivativeHalfWidth = 0;
    record.failingCall = nullptr;
    record.target = nullptr;
    record.expectedArgType = 0;
}

}  // namespace

// Does not set functions, questions, reach or circleWalkDeferred; these are the caller's to
// provide. The list pointers are cleared because Check chooses them anew.
void InitChecker(ZCalcChecker& record)
{
    record.markNodes = 1;
    record.transformsAsData = 0;
    record.allowMeasurementRefs = 1;
    record.targetIsPartner = 0;
    record.expectedKind = 0;
    ClearResults(record);
    record.references = nullptr;
    record.dataFunctionCalls = nullptr;
    record.transformInputs = nullptr;
    record.undefinedSymbols = nullptr;
}

void Check(ZCalcChecker& record, ASTNode* root, ASTNodeList* references, ASTNodeList* dataFunctionCalls,
           ASTNodeList* transformInputs, CalcSymbolVector* undefinedSymbols)
{
    ClearResults(record);
    // Returns before the lists are touched, so with a null tree the caller's lists keep their old
    // contents.
    if (!root) {
        record.code = CheckNoTree;
        return;
    }
    record.references = ClearedOr(references, &record.ownReferences);
    // The list type is spelled out because it cannot be deduced from a nullptr fallback.
    record.dataFunctionCalls = ClearedOr<ASTNodeList>(dataFunctionCalls, nullptr);
    record.transformInputs = ClearedOr(transformInputs, &record.ownTransformInputs);
    record.undefinedSymbols = ClearedOr<CalcSymbolVector>(undefinedSymbols, nullptr);

    TreeChecker checker(record);
    const bool isAssignment = root->kind == Assignment;
    int assignedType = UndefinedSymbol;
    int status = StatusNone;
    if (isAssignment) {
        record.target = root->left.symbol;
        const CalcSymbol* partner = record.target ? record.target->partner : nullptr;
        // A partner that is a source alias dictates the kind of the result. This has to happen
        // before the walk, since the remapping of statistics and the lifting of single values
        // depend on expectedKind.
        if (partner && partner->isSourceAlias)
            SetExpectedKind(record, partner);
        // A constant cannot be assigned, so the right side is not even walked: the kind stays
        // InvalidExpression and the lists stay empty.
        if (record.target &&
            (SourceTypeOf(record, record.target) == kConstantSourceType || record.target->scope == kConstantsScope)) {
            record.code = CheckConstantTarget;
            Mark(record, root, Error);
        } else {
            const int kind = checker.CheckNode(root->right.node, status);
            record.kind = AssignmentKind(kind, record.expectedKind);
            assignedType = AssignedType(kind);
            // Written even when the walk failed: an invalid right side turns the target into
            // UndefinedSymbol. A valid measurement may get a narrower type further down.
            if (record.markNodes && record.target)
                record.target->stype = assignedType;
            Mark(record, root, status);
        }
    } else {
        record.kind = checker.CheckNode(root, status);
    }

    if (record.expectedKind != 0 && IsValidCode(record.code) && record.kind != record.expectedKind)
        record.code = record.expectedKind == RunParameterAssignment     ? CheckRunParameterKindExpected
                      : record.expectedKind == TrialParameterAssignment ? CheckTrialParameterKindExpected
                                                                        : CheckKindMismatch;

    if (IsValidCode(record.code)) {
        const std::size_t transforms = record.transformInputs->size();
        // One transform alone is a single input; two transforms, one beside a reference, or
        // references to two different symbols make several.
        if (transforms >= 2 || (transforms == 1 && !record.references->empty()) ||
            DistinctReferencedSymbols(*record.references) > 1)
            record.referenceFlags |= ReferenceFlags::SeveralInputs;
        if (root->kind == Reference)
            record.flags |= CheckFlags::SingleReference;
        checker.SummariseReferences();
        for (const ASTNode* input : *record.transformInputs) {
            const TransformBinding* binding = input->left.binding;
            const CalcSymbol* internal = InternalSymbolOf(record, binding);
            if (!internal)
                continue;
            // The mask takes bits 16 to 23 of the binding's flags and merges them unshifted. They
            // describe what lies behind the transform, so they stay out of the low byte.
            record.referenceFlags |= ReferenceFlags::Calculated | ReferenceFlags::Measurement |
                                     (binding->bindingFlags & 0x00FF0000u);
            bool tracks = false;
            RunDataSetCount(record, internal->euid, tracks);
            if (tracks)
                record.flags |= CheckFlags::LiveRuns;
        }
        if (isAssignment && record.target) {
            record.flags |= CheckFlags::Assignment;
            // Plain MeasurementSymbol is kept when each reference picks a data group; otherwise
            // the type follows the inputs. This must come after SummariseReferences and the
            // transform loop, which fill referenceFlags.
            if (assignedType == MeasurementSymbol && !(record.flags & CheckFlags::EveryReferenceSelected))
                assignedType = RefinedMeasurementType(record.referenceFlags);
            if (record.markNodes)
                record.target->stype = assignedType;
        }
    } else if (!record.references->empty()) {
        record.referenceFlags |= ReferenceFlags::Measurement;
    }
    // Copies the low byte into bits 16 to 23, where the transforms' bits already are: 0x05 becomes
    // 0x00050005. It has to be the last step, because flags added later would be missing from the
    // copy.
    record.referenceFlags |= (record.referenceFlags & kLowByte) << 16;
}

void WriteAnalysis(const ZCalcChecker& record, ExpressionAnalysis& analysis)
{
    analysis.flags = record.flags;
    analysis.referenceFlags = record.referenceFlags;
    analysis.maxSmoothWindow = record.maxSmoothWindow;
    analysis.maxReach = record.maxReach;
    analysis.maxDerivativeHalfWidth = record.maxDerivativeHalfWidth;
    analysis.code = static_cast<quint32>(record.code);
    analysis.kind = static_cast<quint32>(record.kind);
    analysis.constantValue = 0.0;
    // The failing function is passed on as a single character whose code is the function id, not
    // as a readable name. The id is the stored one, without the remapping done in CheckCall.
    analysis.text = record.failingCall ? QString(QChar(CallFunctionId(record.failingCall))) : QString();
}

void ResetStatuses(const ZCalcChecker& record, ASTNode* root, bool keepBound)
{
    ResetNode(record, root, keepBound);
}

void SetExpectedKind(ZCalcChecker& record, const CalcSymbol* symbol)
{
    // Leaves the record unchanged for a symbol that is no source alias, and for aliases of other
    // types, so an expected kind set earlier survives.
    if (!symbol || !symbol->isSourceAlias)
        return;
    if (symbol->stype == RunParameterSymbol)
        record.expectedKind = RunParameterAssignment;
    else if (symbol->stype == TrialParameterSymbol)
        record.expectedKind = TrialParameterAssignment;
}

// Gives text for four codes and an empty array for the rest, including the more specific argument
// failures such as CheckNumberExpected.
QByteArray CheckResultText(const ZCalcChecker& record)
{
    switch (record.code) {
    case CheckArgumentCount: return QByteArrayLiteral("Wrong number of parameters\n");
    case CheckNestedAssignment: return QByteArrayLiteral("Illegal assignment\n");
    case CheckCircularReference: return QByteArrayLiteral("Symbol has a circular reference!\n");
    case CheckBadArgument: break;
    default: return QByteArray();
    }
    // Indexed by expectedArgType, so the entries must stay in the order of the argument type
    // enumeration and end with MeasurementReferenceArgument.
    static const char* const kExpected[] = {
        "no parameter\n",          "number\n",
        "measurement\n",           " both allowed\n",
        "number literal\n",        "integer literal >= 1\n",
        "integer literal >= 2\n",  "odd integer literal >= 3\n",
        " measurement ref only\n",
    };
    // The position is zero-based: a first argument that should have been a number reads "Bad
    // function call for argument 0: expected number".
    QByteArray text = QByteArrayLiteral("Bad function call for argument ") + QByteArray::number(record.errorArgument) +
                      QByteArrayLiteral(": expected ");
    if (record.expectedArgType >= 0 && record.expectedArgType <= MeasurementReferenceArgument)
        text += kExpected[record.expectedArgType];
    return text;
}

void PrintCheckResult(const ZCalcChecker& record)
{
    const QByteArray text = CheckResultText(record);
    if (!text.isEmpty()) {
        std::fputs(text.constData(), stdout);
        std::fflush(stdout);
    }
}

// The strongest kind wins: measurement over run parameter over trial parameter over number. An
// invalid side does not spoil the first three, so a waiting reference times a measurement is still
// a measurement, while an invalid side beside a number gives InvalidExpression.
int CombineKinds(int a, int b)
{
    if (a == MeasurementExpression || b == MeasurementExpression)
        return MeasurementExpression;
    if (a == RunParameterExpression || b == RunParameterExpression)
        return RunParameterExpression;
    if (a == TrialParameterExpression || b == TrialParameterExpression)
        return TrialParameterExpression;
    return a != InvalidExpression && b != InvalidExpression ? NumberExpression : InvalidExpression;
}

// Adds up the leaves on both sides, so a list of a and the list b, c gives 1 + 2 = 3. A missing
// child counts as 0, so an incomplete list comes out short and fails the comparison with the
// parameter count.
int CountListArguments(const ASTNode* node)
{
    if (!node)
        return 0;
    if (node->kind != ArgumentList)
        return 1;
    return CountListArguments(node->left.node) + CountListArguments(node->right.node);
}
