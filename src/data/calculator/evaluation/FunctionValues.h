#pragma once

#include <cmath>

#include "data/calculator/evaluation/CubeValue.h"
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

constexpr double kRadiansPerDegree = 0.017453292519943295;

// x to the power y; a square as one multiplication, which is its correctly
// rounded value, and a cube as pow gives it without calling pow for nearly
// every x (CubeOf), where pow takes several times as long. Every path of the
// evaluator raises through here, so rows agree bit for bit.
inline double PowerOf(double x, double y)
{
    if (y == 2.0)
        return x * x;
    return y == 3.0 ? CubeOf(x) : std::pow(x, y);
}

// The number form of a one-operand function: use is called with a callable
// bool(double& x) that turns a number that is not NaN into the function's
// value, as ApplyInPlace gives it, and answers false where the value would
// not be a real number (ln or sqrt of a negative number). False, use not
// called, when id has no number form. One rule for one number and for
// blocks, so both give the same bits; always inline, so a row's call is no
// call.
template <typename Use>
[[gnu::always_inline]] inline bool WithNumberForm(int id, bool degrees, Use use)
{
    const double angleScale = degrees ? kRadiansPerDegree : 1.0;
    switch (id) {
    case SinId:
        use([angleScale](double& x) { return x = std::sin(x * angleScale), true; });
        return true;
    case CosId:
        use([angleScale](double& x) { return x = std::cos(x * angleScale), true; });
        return true;
    case TanId:
        use([angleScale](double& x) { return x = std::tan(x * angleScale), true; });
        return true;
    case ArcsinId:
        use([angleScale](double& x) { return x = std::asin(x) / angleScale, true; });
        return true;
    case ArccosId:
        use([angleScale](double& x) { return x = std::acos(x) / angleScale, true; });
        return true;
    case ArctanId:
        use([angleScale](double& x) { return x = std::atan(x) / angleScale, true; });
        return true;
    case ExpId:
        use([](double& x) { return x = std::exp(x), true; });
        return true;
    case TenToId:
        use([](double& x) { return x = std::pow(10.0, x), true; });
        return true;
    case ReciprocalId:
        use([](double& x) { return x = 1.0 / x, true; });
        return true;
    case AbsId:
        use([](double& x) { return x = std::fabs(x), true; });
        return true;
    case SquareId:
        use([](double& x) { return x = x * x, true; });
        return true;
    case LnId:
        // ln of a negative number is empty.
        use([](double& x) { return x >= 0 && (x = std::log(x), true); });
        return true;
    case LogId:
        use([](double& x) { return x = std::log10(x), true; });
        return true;
    case SqrtId:
        // The root of a negative number is imaginary; -0 has the root +0.
        use([](double& x) { return x >= 0 && (x = std::sqrt(std::fabs(x)), true); });
        return true;
    case OutputSwitchId:
        use([](double& x) { return x = x != 0.0 ? 1.0 : 0.0, true; });
        return true;
    default:
        return false;
    }
}

// The logical pairs as ZDataValue's logical operations give them.
template <typename Rule>
inline auto Truth(Rule rule)
{
    return [rule](double x, double y) { return rule(x != 0, y != 0) ? 1.0 : 0.0; };
}

// The number form of a two-operand function (^, pow, mod and the logical
// pairs): use is called with a callable double(double, double) that gives
// the value on two numbers that are not NaN, as Combine gives it, a real
// number with both operands' flags kept. False, use not called, for any
// other id.
// Always inline, as the one-operand forms.
template <typename Use>
[[gnu::always_inline]] inline bool WithPairNumberForm(int id, Use use)
{
    switch (id) {
    case PowerId:
    case PowId:
        use(PowerOf);
        return true;
    case ModId:
        use([](double x, double y) { return std::fmod(x, y); });
        return true;
    case AndId:
        use(Truth([](bool x, bool y) { return x && y; }));
        return true;
    case OrId:
        use(Truth([](bool x, bool y) { return x || y; }));
        return true;
    case XorId:
        use(Truth([](bool x, bool y) { return x != y; }));
        return true;
    case NandId:
        use(Truth([](bool x, bool y) { return !(x && y); }));
        return true;
    case NorId:
        use(Truth([](bool x, bool y) { return !(x || y); }));
        return true;
    default:
        return false;
    }
}

// The one-operand functions that have a number form.
bool HasNumberForm(int id);
// The number form on one number that is not NaN, in place: false where the
// value would not be a real number or id has no number form.
[[gnu::always_inline]] inline bool ApplyToNumber(int id, double& x, bool degrees)
{
    bool real = false;
    return WithNumberForm(id, degrees, [&](auto number) { real = number(x); }) && real;
}
// The same on count numbers in place, setting refused[i] where the value at
// i would not be a real number and leaving the others; false when id has no
// number form.
bool ApplyToNumbers(int id, double* values, int count, bool degrees, bool* refused);

// The two-operand functions that have a number form.
bool HasPairNumberForm(int id);
// The number form on one pair of numbers that are not NaN, into first:
// false when id has no such form.
[[gnu::always_inline]] inline bool CombineNumber(int id, double& first, double second)
{
    return WithPairNumberForm(id, [&](auto pair) { first = pair(first, second); });
}
// The same on count pairs, into first.
bool CombineNumbers(int id, double* first, const double* second, int count);
// The same with one second operand for all, such as the 3 of x^3.
bool CombineNumbersWithNumber(int id, double* first, double second, int count);

inline ZDataValue Apply(int id, ZDataValue value, bool degrees)
{
    ApplyInPlace(id, value, degrees);
    return value;
}

}  // namespace FunctionValues
