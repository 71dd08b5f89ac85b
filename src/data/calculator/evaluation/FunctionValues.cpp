#include "data/calculator/evaluation/FunctionValues.h"

#include <cmath>
#include <limits>

namespace FunctionValues {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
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
    const int n = static_cast<int>(rounded);  // within -171..170 after the checks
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
    const double x = value.GetStoredValue();
    const double angleScale = degrees ? kRadiansPerDegree : 1.0;
    // Scalar results keep the operand's flags: only the number changes.
    switch (id) {
    case SinId:
        value = std::sin(x * angleScale);
        return;
    case CosId:
        value = std::cos(x * angleScale);
        return;
    case TanId:
        value = std::tan(x * angleScale);
        return;
    case ArcsinId:
        value = std::asin(x) / angleScale;
        return;
    case ArccosId:
        value = std::acos(x) / angleScale;
        return;
    case ArctanId:
        value = std::atan(x) / angleScale;
        return;
    case ExpId:
        value = ZDataValue::Exp(value);
        return;
    case TenToId:
        value = std::pow(10.0, x);
        return;
    case ReciprocalId:
        value = 1.0 / value;
        return;
    case AbsId:
        value = std::fabs(x);
        return;
    case SquareId:
        value = value * value;
        return;
    case LnId:
        value = ZDataValue::Ln(value);
        return;
    case LogId:
        value = std::log10(x);
        return;
    case SqrtId:
        value = ZDataValue::Sqrt(value);
        return;
    case NotId:
        value = ZDataValue::LogicalNot(value);
        return;
    case OutputSwitchId:
        value = x != 0.0 ? 1.0 : 0.0;
        return;
    default:
        value = ZDataValue();  // neg and the ids without an evaluation
        return;
    }
}

}  // namespace FunctionValues
