#include "data/calculator/evaluation/FunctionValues.h"

#include <cmath>
#include <limits>

namespace FunctionValues {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// From this n on the factorial is past the largest double.
constexpr double kFactorialOverflow = 171.0;

// x to the power y; a square as one multiplication, which is its correctly
// rounded value, where pow takes several times as long. Every path of the
// evaluator raises through here, so rows agree bit for bit.
double PowerOf(double x, double y)
{
    return y == 2.0 ? x * x : std::pow(x, y);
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
    switch (id) {
    case SinId:
    case CosId:
    case TanId:
    case ArcsinId:
    case ArccosId:
    case ArctanId:
    case ExpId:
    case TenToId:
    case ReciprocalId:
    case AbsId:
    case SquareId:
    case LnId:
    case LogId:
    case SqrtId:
    case OutputSwitchId:
        return true;
    default:
        return false;
    }
}

namespace {

// Applies number to each value; refused[i] is set where it answers false.
template <typename Number>
void EachNumber(double* values, int count, bool* refused, Number number)
{
    for (int i = 0; i < count; ++i)
        refused[i] = !number(values[i]) || refused[i];
}

}  // namespace

bool ApplyToNumbers(int id, double* values, int count, bool degrees, bool* refused)
{
    const double angleScale = degrees ? kRadiansPerDegree : 1.0;
    switch (id) {
    case SinId:
        EachNumber(values, count, refused, [angleScale](double& x) { return x = std::sin(x * angleScale), true; });
        return true;
    case CosId:
        EachNumber(values, count, refused, [angleScale](double& x) { return x = std::cos(x * angleScale), true; });
        return true;
    case TanId:
        EachNumber(values, count, refused, [angleScale](double& x) { return x = std::tan(x * angleScale), true; });
        return true;
    case ArcsinId:
        EachNumber(values, count, refused, [angleScale](double& x) { return x = std::asin(x) / angleScale, true; });
        return true;
    case ArccosId:
        EachNumber(values, count, refused, [angleScale](double& x) { return x = std::acos(x) / angleScale, true; });
        return true;
    case ArctanId:
        EachNumber(values, count, refused, [angleScale](double& x) { return x = std::atan(x) / angleScale, true; });
        return true;
    case ExpId:
        EachNumber(values, count, refused, [](double& x) { return x = std::exp(x), true; });
        return true;
    case TenToId:
        EachNumber(values, count, refused, [](double& x) { return x = std::pow(10.0, x), true; });
        return true;
    case ReciprocalId:
        EachNumber(values, count, refused, [](double& x) { return x = 1.0 / x, true; });
        return true;
    case AbsId:
        EachNumber(values, count, refused, [](double& x) { return x = std::fabs(x), true; });
        return true;
    case SquareId:
        EachNumber(values, count, refused, [](double& x) { return x = x * x, true; });
        return true;
    case LnId:
        // ln of a negative number is empty.
        EachNumber(values, count, refused, [](double& x) { return x >= 0 && (x = std::log(x), true); });
        return true;
    case LogId:
        EachNumber(values, count, refused, [](double& x) { return x = std::log10(x), true; });
        return true;
    case SqrtId:
        // The root of a negative number is imaginary; -0 has the root +0.
        EachNumber(values, count, refused, [](double& x) { return x >= 0 && (x = std::sqrt(std::fabs(x)), true); });
        return true;
    case OutputSwitchId:
        EachNumber(values, count, refused, [](double& x) { return x = x != 0.0 ? 1.0 : 0.0, true; });
        return true;
    default:
        return false;
    }
}

bool HasPairNumberForm(int id)
{
    return id == PowerId || id == PowId || id == ModId || IsLogicalPair(id);
}

namespace {

template <typename Pair>
void EachPair(double* first, const double* second, int count, Pair pair)
{
    for (int i = 0; i < count; ++i)
        first[i] = pair(first[i], second[i]);
}

// The logical pairs as ZDataValue's logical operations give them.
template <typename Rule>
void EachTruth(double* first, const double* second, int count, Rule rule)
{
    EachPair(first, second, count, [rule](double x, double y) { return rule(x != 0, y != 0) ? 1.0 : 0.0; });
}

}  // namespace

bool CombineNumbers(int id, double* first, const double* second, int count)
{
    switch (id) {
    case PowerId:
    case PowId:
        EachPair(first, second, count, PowerOf);
        return true;
    case ModId:
        EachPair(first, second, count, [](double x, double y) { return std::fmod(x, y); });
        return true;
    case AndId:
        EachTruth(first, second, count, [](bool x, bool y) { return x && y; });
        return true;
    case OrId:
        EachTruth(first, second, count, [](bool x, bool y) { return x || y; });
        return true;
    case XorId:
        EachTruth(first, second, count, [](bool x, bool y) { return x != y; });
        return true;
    case NandId:
        EachTruth(first, second, count, [](bool x, bool y) { return !(x && y); });
        return true;
    case NorId:
        EachTruth(first, second, count, [](bool x, bool y) { return !(x || y); });
        return true;
    default:
        return false;
    }
}

bool ApplyToNumber(int id, double& x, bool degrees)
{
    bool refused = false;
    return ApplyToNumbers(id, &x, 1, degrees, &refused) && !refused;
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
