#include "data/calculator/tree/NodeKindClasses.h"

#include "core/support/NumberHelpers.h"
#include "data/calculator/tree/ASTNode.h"

int PrecedenceOf(int kind)
{
    switch (kind) {
    case Number:
    case NumberDegrees:
    case Reference:
    case Assignment:
    case Infinity:
    case EmptyParameter:
        return 5;
    case AbsoluteValue:
    case UnaryPlus:
    case UnaryMinus:
    case Parentheses:
        return 4;
    case Power:
    case PowerSuperscript:
    case FunctionCall:
    case UserFunctionCall:
    case FunctionDefinition:
    case TransformCall:
        return 3;
    case Multiply:
    case Divide:
    case ImplicitMultiply:
        return 2;
    case Add:
    case Subtract:
        return 1;
    case ArgumentList:
        return 0;
    default:
        return InRange(kind, Greater, LessOrEqual) ? 0 : -1;
    }
}

int ComparePrecedence(int a, int b)
{
    const int left = PrecedenceOf(a);
    const int right = PrecedenceOf(b);
    return left < right ? -1 : (left > right ? 1 : 0);
}

bool IsBinaryOperatorKind(int kind)
{
    return IsArithmeticBinaryKind(kind) || InRange(kind, Power, LessOrEqual);
}

bool IsArithmeticBinaryKind(int kind)
{
    return InRange(kind, Add, ImplicitMultiply);
}

bool IsProductOrPowerKind(int kind)
{
    return InRange(kind, Multiply, ImplicitMultiply) || kind == Power || kind == PowerSuperscript;
}

bool IsUnaryKind(int kind)
{
    return InRange(kind, AbsoluteValue, UnaryMinus) || kind == Parentheses;
}

bool IsBranchKind(int kind)
{
    return InRange(kind, BranchIfThen, BranchThenElse);
}

bool IsLiteralKind(int kind)
{
    return IsNumberLiteralKind(kind) || kind == Infinity;
}

bool IsNumberLiteralKind(int kind)
{
    return kind == Number || kind == NumberDegrees;
}

bool IsLeafKind(int kind)
{
    return IsLiteralKind(kind) || kind == Reference;
}

bool IsReferenceKind(int kind)
{
    return kind == Reference;
}

bool IsDataMeasurementExpressionKind(int kind)
{
    return kind == 2 || kind == 5;
}

bool IsRangeExpressionKind(int kind)
{
    return kind == 3 || kind == 6;
}

bool IsNumberExpressionKind(int kind)
{
    return kind == 1 || kind == 4;
}

bool IsExpressionKind2To4(int kind)
{
    return InRange(kind, 2, 4);
}

bool IsCheckSuccess(int code)
{
    return code == 0 || code == 1;
}

bool IsCodeIn22To29(int code)
{
    return InRange(code, 22, 29);
}

bool NeedsAttention(quint32 flags, quint32 extra)
{
    return (flags & (0x0001u | 0x0200u | 0x0400u | 0x0800u | 0x1000u)) != 0 || IsByteSet(extra);
}

bool IsByteSet(quint32 value)
{
    return (value & 0xFFu) != 0;
}

bool IsThirdByteSet(quint32 value)
{
    return (value & 0xFF0000u) != 0;
}
