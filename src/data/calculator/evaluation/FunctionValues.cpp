#include "data/calculator/evaluation/FunctionValues.h"

#include <cmath>
#include <limits>

namespace FunctionValues {

namespace {

// From this n on the factorial is past the largest double.
constexpr double kFactorialOverflow = 171.0;

ZDataValue Factorial(const ZDataValue& operand)
{
    if (!operand.IsValid())
        return operand;
    const double rounded = operand.GetStoredValue() + 0.5;
    if (!std::isfinite(rounded))
        return ZDataValue();
    if (rounded >= kFactorialOverflow)
        return Scalar(operand, std::numeric_limits<double>::infinity());
    // Checked before the conversion: a double below the int range does not
    // convert.
    if (rounded < 2.0)
        return Scalar(operand, 1.0);
    const int n = static_cast<int>(rounded);  // 2..170 after the checks
    double product = 1.0;
    for (int i = n; i >= 2; --i)
        product *= i;
    return Scalar(operand, product);
}

}  // namespace

ZDataValue Combine(int id, const ZDataValue& a, const ZDataValue& b)
{
    switch (id) {
    case AddId:
        return a + b;
    case SubtractId:
        return a - b;
    case MultiplyId:
        return a * b;
    case DivideId:
        return a / b;
    default:
        break;
    }
    if (!a.IsValid() || !b.IsValid())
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
        // Both operands are usable reals here, as ZDataValue::Pow would see them.
        return ZDataValue(a.GetAttributes() | b.GetAttributes(), PowerOf(a.GetStoredValue(), b.GetStoredValue()));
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

bool HasNumberForm(int id)
{
    return WithNumberForm(id, false, [](auto) {});
}

bool ApplyToNumbers(int id, double* values, int count, bool degrees, bool* refused)
{
    // refused[i] is set where the number form answers false.
    return WithNumberForm(id, degrees, [=](auto number) {
        for (int i = 0; i < count; ++i)
            refused[i] = !number(values[i]) || refused[i];
    });
}

bool HasPairNumberForm(int id)
{
    return WithPairNumberForm(id, [](auto) {});
}

bool CombineNumbers(int id, double* first, const double* second, int count)
{
    return WithPairNumberForm(id, [=](auto pair) {
        for (int i = 0; i < count; ++i)
            first[i] = pair(first[i], second[i]);
    });
}

void ApplyInPlace(int id, ZDataValue& value, bool degrees)
{
    if (id == OutputVoltageId)
        return;
    if (id == FactorialId) {
        value = Factorial(value);
        return;
    }
    if (!value.IsValid()) {
        value = ZDataValue();
        return;
    }
    // Scalar results keep the operand's flags: only the number changes. The
    // marked square of a negative number has a root of its own.
    const bool markedRoot = id == SqrtId && (value.GetAttributes() & ZDataValue::NegatedSquare) != 0;
    double x = value.GetStoredValue();
    if (!markedRoot && ApplyToNumber(id, x, degrees)) {
        value = x;
        return;
    }
    switch (id) {
    case LnId:
        value = ZDataValue::Ln(value);
        return;
    case SqrtId:
        value = ZDataValue::Sqrt(value);
        return;
    case NotId:
        value = ZDataValue::LogicalNot(value);
        return;
    default:
        value = ZDataValue();  // neg and the ids without an evaluation
        return;
    }
}

}  // namespace FunctionValues
