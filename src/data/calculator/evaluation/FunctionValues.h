#pragma once

#include "data/calculator/tree/ASTNode.h"
#include "data/values/ZDataValue.h"

// The values of the formula language's operators and built-in functions on
// operands already evaluated. The tree walk and the flattened program both
// compute through these, so the two give the same value bit for bit.
namespace FunctionValues {

enum FunctionId : int {
    AddId = 0, SubtractId = 1, MultiplyId = 2, DivideId = 3,
    LessId = 4, GreaterId = 5, LessOrEqualId = 6, GreaterOrEqualId = 7, EqualId = 8, NotEqualId = 9,
    PowerId = 10, SinId = 11, CosId = 12, TanId = 13, ArcsinId = 14, ArccosId = 15, ArctanId = 16,
    ExpId = 17, TenToId = 18, PowId = 19, ReciprocalId = 20, AbsId = 21, SquareId = 22, LnId = 23,
    LogId = 24, SqrtId = 25, FactorialId = 26, NotId = 28, AndId = 29, OrId = 30, XorId = 31,
    NandId = 32, NorId = 33, RandomId = 53, ModId = 54, OutputSwitchId = 60, OutputVoltageId = 61,
    OutputStateId = 62,
};

// The function id an operator node kind applies; -1 for other kinds.
inline int OperatorId(int nodeKind)
{
    switch (nodeKind) {
    case Add:
        return AddId;
    case Subtract:
        return SubtractId;
    case Multiply:
    case ImplicitMultiply:
        return MultiplyId;
    case Divide:
        return DivideId;
    case Power:
    case PowerSuperscript:
        return PowerId;
    case Greater:
        return GreaterId;
    case Less:
        return LessId;
    case NotEqual:
        return NotEqualId;
    case Equal:
        return EqualId;
    case GreaterOrEqual:
        return GreaterOrEqualId;
    case LessOrEqual:
        return LessOrEqualId;
    default:
        return -1;
    }
}

// pow, mod and the logical pairs: called with an argument list of two.
inline bool IsTwoArgumentFunction(int id)
{
    return id == PowId || id == ModId || (id >= AndId && id <= NorId);
}

inline bool IsLogicalPair(int id)
{
    return id >= AndId && id <= NorId;
}

// The operators (ids up to ^) and the two-argument functions read two
// operands. An id below 0 (a call without symbol) counts as an operator.
inline bool TakesTwoOperands(int id)
{
    return id <= PowerId || IsTwoArgumentFunction(id);
}

// Two-operand ids other than + - * /: the second operand is not even
// evaluated when the first is not usable.
inline bool GuardsFirstOperand(int id)
{
    return TakesTwoOperands(id) && id > DivideId;
}

// A copy of operand, its number replaced: real, with the operand's flags.
inline ZDataValue Scalar(const ZDataValue& operand, double number)
{
    ZDataValue result = operand;
    result = number;
    return result;
}

// A two-operand id on its operands: the ZDataValue operators for + - * /,
// else empty unless both operands are usable.
ZDataValue Combine(int id, const ZDataValue& a, const ZDataValue& b);
// A one-operand function on the value, in place; angles in degrees when
// degrees is set. Empty for an unusable operand except for factorial
// (returned unchanged) and outputvoltage (the value as it is); empty for ids
// without an evaluation. In place, because copying a value whole right after
// it was written field by field stalls the processor.
void ApplyInPlace(int id, ZDataValue& value, bool degrees);

// The one-operand functions whose value on a usable real operand is, where
// ApplyToNumber answers true, a real number computed from the operand's
// number alone, the operand's flags kept.
bool HasNumberForm(int id);
// The number of such a function on a number that is not NaN, as
// ApplyInPlace gives it; false where the value would not be a real number
// (ln or sqrt of a negative number) or id has no number form.
bool ApplyToNumber(int id, double& x, bool degrees);
// The same on count numbers in place, setting refused[i] where the value at
// i would not be a real number and leaving the others; false when id has no
// number form.
bool ApplyToNumbers(int id, double* values, int count, bool degrees, bool* refused);

// The two-operand functions (^, pow, mod and the logical pairs) whose value
// on two usable real operands is a real number computed from the two
// numbers alone, both operands' flags kept.
bool HasPairNumberForm(int id);
// Such a function on count pairs of numbers that are not NaN, into first,
// as Combine gives it; false when id has no such form.
bool CombineNumbers(int id, double* first, const double* second, int count);

inline ZDataValue Apply(int id, ZDataValue value, bool degrees)
{
    ApplyInPlace(id, value, degrees);
    return value;
}

}  // namespace FunctionValues
