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

constexpr int kCubeLanes = 64;

// Always inline, so that each caller compiles it for its own processor. Code
// compiled for fused multiply-add takes only the fused form: the compiler
// fuses the split form's products and sums, which then are no longer exact.
template <bool Fused>
[[gnu::always_inline]] inline void CubeLanes(double* values, int count)
{
    int first = 0;
    for (; first + kCubeLanes <= count; first += kCubeLanes) {
        double* const lanes = values + first;
        double cubes[kCubeLanes];
        // Doubles rather than bools: lanes of one width run as vectors.
        double sure[kCubeLanes];
        for (int i = 0; i < kCubeLanes; ++i)
            sure[i] = CubeParts::TryExactCubeWith<Fused>(lanes[i], cubes[i]) ? 1.0 : 0.0;
        for (int i = 0; i < kCubeLanes; ++i)
            lanes[i] = sure[i] != 0.0 ? cubes[i] : std::pow(lanes[i], 3.0);
    }
    for (; first < count; ++first) {
        double cube = 0.0;
        values[first] = CubeParts::TryExactCubeWith<Fused>(values[first], cube) ? cube : std::pow(values[first], 3.0);
    }
}

#if defined(__x86_64__) && !defined(__FMA__)
// The same lanes four at a time with fused multiply-add, for processors that
// have both.
[[gnu::target("avx2,fma")]] void CubeLanesFused(double* values, int count)
{
    CubeLanes<true>(values, count);
}

bool CubeProcessorHasFusedLanes()
{
    static const bool fused = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return fused;
}
#endif

}  // namespace

void CubeNumbers(double* values, int count)
{
#if defined(__x86_64__) && !defined(__FMA__)
    if (CubeProcessorHasFusedLanes()) {
        CubeLanesFused(values, count);
        return;
    }
#endif
    CubeLanes<CubeParts::kFusedBuild>(values, count);
}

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

bool CombineNumbersWithNumber(int id, double* first, double second, int count)
{
    // The powers formulas write most, at once: squares as one
    // multiplication each, as PowerOf gives them, and cubes in lanes.
    if ((id == PowerId || id == PowId) && second == 2.0) {
        for (int i = 0; i < count; ++i)
            first[i] *= first[i];
        return true;
    }
    if ((id == PowerId || id == PowId) && second == 3.0) {
        CubeNumbers(first, count);
        return true;
    }
    return WithPairNumberForm(id, [=](auto pair) {
        for (int i = 0; i < count; ++i)
            first[i] = pair(first[i], second);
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
