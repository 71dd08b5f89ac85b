#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/ExpressionAnalysis.h"

class FunctionTable;
class SymbolReachIndex;

namespace ZCalcParserLib {
class ICheckerQuestions;
}

// What a subtree yields; the assignment forms follow their plain kinds.
enum ExpressionKind : int {
    InvalidExpression = 0,
    NumberExpression = 1,
    MeasurementExpression = 2,
    RangeExpression = 3,
    NumberAssignment = 4,
    MeasurementAssignment = 5,
    RangeAssignment = 6,
    RunParameterExpression = 7,
    TrialParameterExpression = 8,
    RunParameterAssignment = 9,
    TrialParameterAssignment = 10,
};

// The outcome of a check; 0 and 1 count as valid.
enum CheckCode : int {
    CheckValid = 0,
    CheckWaitsForSymbol = 1,
    CheckMissingOperand = 3,
    CheckNoTree = 4,
    CheckArgumentCount = 7,
    CheckBadArgument = 8,
    CheckNumberExpected = 9,
    CheckMeasurementExpected = 10,
    CheckNumberLiteralExpected = 11,
    CheckIntegerAtLeast1Expected = 12,
    CheckIntegerAtLeast2Expected = 13,
    CheckOddIntegerAtLeast5Expected = 14,
    CheckMeasurementReferenceExpected = 15,
    CheckExponentWithoutDigits = 16,
    CheckMisplacedSeparator = 17,
    CheckNestedAssignment = 18,
    CheckConstantTarget = 19,
    CheckCircularReference = 20,
    CheckBadAssignment = 21,
    CheckRangeCount = 22,
    CheckRisingRangeNegativeStep = 23,
    CheckFallingRangePositiveStep = 24,
    CheckRangeShape = 25,
    CheckRangeEnd = 26,
    CheckRangeStepForm = 27,
    CheckRangeDegreesMixed = 28,
    CheckBadReference = 33,
    CheckSeveralMultiRunSources = 42,
    CheckMeasurementNotAllowed = 43,
    CheckOutputSwitchCall = 44,
    CheckOutputVoltageCall = 45,
    CheckOutputStateCall = 46,
    CheckKindMismatch = 47,
    CheckRunParameterKindExpected = 48,
    CheckTrialParameterKindExpected = 49,
};

inline bool IsValidCheckCode(quint32 code)
{
    return code == CheckValid || code == CheckWaitsForSymbol;
}

// Property bits of a checked formula.
namespace CheckFlags {
constexpr quint32 Assignment = 0x1;
constexpr quint32 ModelRangeChecked = 0x2;
constexpr quint32 SingleReference = 0x4;
constexpr quint32 AngleFunction = 0x8;
constexpr quint32 RangeWithoutStep = 0x10;
constexpr quint32 UnboundedRange = 0x20;
constexpr quint32 LiveRuns = 0x40;
constexpr quint32 DataFunction = 0x100;
constexpr quint32 AggregateOrPeak = 0x200;
constexpr quint32 RunningOrPeriod = 0x1400;
constexpr quint32 Smoothing = 0x800;
constexpr quint32 IntegralLike = 0x2000;
constexpr quint32 PreviousOrDiff = 0x8000;
constexpr quint32 NeighbourReach = 0x10000;
constexpr quint32 WideDerivative = 0x20000;
constexpr quint32 FilterLike = 0x40000;
constexpr quint32 SingleValue = 0x80000;
constexpr quint32 ReferenceUnit = 0x100000;
constexpr quint32 DataGroupSelected = 0x200000;
constexpr quint32 EveryReferenceSelected = 0x400000;
constexpr quint32 Aggregate = 0x2000000;
}  // namespace CheckFlags

// Measurement-kind bits of a checked formula; bits 16..23 repeat bits 0..7
// together with the bound transforms' own bits.
namespace ReferenceFlags {
constexpr quint32 Measurement = 0x1;
constexpr quint32 Sensor = 0x2;
constexpr quint32 Time = 0x4;
constexpr quint32 ModelRange = 0x8;
constexpr quint32 SeveralInputs = 0x10;
constexpr quint32 Calculated = 0x20;
constexpr quint32 UserEntered = 0x80;
}  // namespace ReferenceFlags

// The working record of one semantic check.
struct ZCalcChecker {
    quint8 markNodes = 1;
    quint8 transformsAsData = 0;
    quint8 allowMeasurementRefs = 1;
    quint8 targetIsPartner = 0;
    int expectedKind = 0;
    int kind = 0;
    int code = 0;
    quint32 flags = 0;
    quint32 referenceFlags = 0;
    int errorArgument = -1;
    quint32 maxSmoothWindow = 0;
    quint32 maxReach = 0;
    quint32 maxDerivativeHalfWidth = 0;
    ASTNode* failingCall = nullptr;
    CalcSymbol* target = nullptr;
    int expectedArgType = 0;
    ASTNodeList* references = nullptr;
    ASTNodeList* dataFunctionCalls = nullptr;
    ASTNodeList* transformInputs = nullptr;
    CalcSymbolVector* undefinedSymbols = nullptr;

    // Not reset by InitChecker: the function table and the questions stay
    // with the record. Without questions sources count as unknown.
    const FunctionTable* functions = nullptr;
    ZCalcParserLib::ICheckerQuestions* questions = nullptr;
    // Set while a propagation re-checks many rows of an unchanged scope, so
    // the circular-reference test need not walk each chain again.
    const SymbolReachIndex* reach = nullptr;
    // Set while a load defines rows in whatever order their names become
    // known: the walk below each reference is left to the one search over
    // the whole loaded graph that follows (a reference to the target itself
    // or to its partner is still refused at once).
    quint8 circleWalkDeferred = 0;
    // Used when the caller collects no references or transform inputs,
    // which the summary needs anyway.
    ASTNodeList ownReferences;
    ASTNodeList ownTransformInputs;
};

void InitChecker(ZCalcChecker& record);
// Checks the tree; the vectors given are emptied first and filled.
void Check(ZCalcChecker& record, ASTNode* root, ASTNodeList* references = nullptr,
           ASTNodeList* dataFunctionCalls = nullptr, ASTNodeList* transformInputs = nullptr,
           CalcSymbolVector* undefinedSymbols = nullptr);
void WriteAnalysis(const ZCalcChecker& record, ExpressionAnalysis& analysis);
// Clears the statuses of a checked tree before it is checked again; literals,
// references that cannot be bound and (with keepBound) bound references keep
// theirs.
void ResetStatuses(const ZCalcChecker& record, ASTNode* root, bool keepBound);
void SetExpectedKind(ZCalcChecker& record, const CalcSymbol* symbol);
// The text PrintCheckResult prints; empty for codes without one.
QByteArray CheckResultText(const ZCalcChecker& record);
// Prints CheckResultText on standard output.
void PrintCheckResult(const ZCalcChecker& record);
int CombineKinds(int a, int b);
int CountListArguments(const ASTNode* node);
