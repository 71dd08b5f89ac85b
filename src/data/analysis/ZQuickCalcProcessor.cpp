/*
 * Builds the quick calculation operations by instantiating one class template with a type code, a
 * forward and an inverse transform, and a test of what the forward one accepts. Create maps a code
 * to its instantiation, whose Apply and Unapply overwrite the caller's value when the test admits
 * it. A skipped value still gives NoError, whereas the base class answers InvalidValue and leaves
 * the value untouched. The operations hold no state of their own.
 */
#include "data/analysis/ZQuickCalcProcessor.h"

#include "data/values/ZDataValue.h"

#include <cmath>

namespace {

bool IsTransformable(const ZDataValue& value)
{
    return value.IsValid();
}

bool IsTransformableOrImaginary(const ZDataValue& value)
{
    // Squaring can turn an imaginary value into a real one, so the two operations that square on
    // reading accept it as well.
    return IsTransformable(value) || value.IsImaginary();
}

// A processor from a pair of transforms and what each accepts.
template <int Type, ZDataValue (*Forward)(const ZDataValue&), ZDataValue (*Inverse)(const ZDataValue&),
          bool (*ForwardAccepts)(const ZDataValue&) = IsTransformable>
class QuickCalcOperation final : public ZQuickCalcProcessor {
public:
    int GetType() const override { return Type; }
    ZDataResultCode Apply(ZDataValue& value) const override
    {
        if (ForwardAccepts(value))
            value = Forward(value);
        return ZDataResultCode::NoError;
    }
    ZDataResultCode Unapply(ZDataValue& value) const override
    {
        // ForwardAccepts plays no part here: an imaginary value that is not valid is left alone,
        // even where Apply would square it.
        if (IsTransformable(value))
            value = Inverse(value);
        return ZDataResultCode::NoError;
    }
};

ZDataValue Reciprocal(const ZDataValue& v)
{
    // Serves as its own inverse: 4 becomes 0.25, and 0.25 becomes 4 again.
    return 1.0 / v;
}

ZDataValue ReciprocalSquare(const ZDataValue& v)
{
    return 1.0 / ZDataValue::Square(v);
}

ZDataValue ReciprocalRoot(const ZDataValue& v)
{
    return 1.0 / ZDataValue::Sqrt(v);
}

// The stored square of a written root; a negative root is marked so that
// reading gives it back with its sign.
ZDataValue SquareOfRoot(const ZDataValue& v)
{
    ZDataValue square = ZDataValue::Square(v);
    // The mark is cleared first, so that one already among the square's attributes cannot stay on
    // for a positive root. Writing -3 stores 9 with the mark, writing 3 stores 9 without it.
    const quint32 unmarked = square.GetAttributes() & ~ZDataValue::NegatedSquare;
    square.SetAttributes(v.GetStoredValue() < 0 ? unmarked | ZDataValue::NegatedSquare : unmarked);
    return square;
}

ZDataValue Negated(const ZDataValue& v)
{
    return -v;
}

// Both directions share the factor, so they undo each other: raw 2 reads as 10, and writing 10
// stores 2.
constexpr double StressStrainForceFactor = 5.0;
constexpr double StressStrainTurn = 6.283185307179586;

ZDataValue ForceFromRaw(const ZDataValue& v)
{
    // The compound operators change their left side, so they work on a copy of the const input.
    ZDataValue result = v;
    return result *= StressStrainForceFactor;
}

ZDataValue RawFromForce(const ZDataValue& v)
{
    ZDataValue result = v;
    return result /= StressStrainForceFactor;
}

ZDataValue PositionFromRaw(const ZDataValue& v)
{
    ZDataValue result = v;
    return result /= StressStrainTurn;
}

ZDataValue RawFromPosition(const ZDataValue& v)
{
    ZDataValue result = v;
    return result *= StressStrainTurn;
}

using ZQuickCalcSquaredProcessor =
    QuickCalcOperation<1, ZDataValue::Square, ZDataValue::Sqrt, IsTransformableOrImaginary>;
using ZQuickCalcCubedProcessor = QuickCalcOperation<2, ZDataValue::Cube, ZDataValue::CubeRoot>;
using ZQuickCalcSqrtProcessor = QuickCalcOperation<3, ZDataValue::Sqrt, SquareOfRoot>;
using ZQuickCalcInverseProcessor = QuickCalcOperation<4, Reciprocal, Reciprocal>;
using ZQuickCalcInverseSqProcessor =
    QuickCalcOperation<5, ReciprocalSquare, ReciprocalRoot, IsTransformableOrImaginary>;
using ZQuickCalcNegateProcessor = QuickCalcOperation<6, Negated, Negated>;
using ZQuickCalcNaturalLogProcessor = QuickCalcOperation<7, ZDataValue::Ln, ZDataValue::Exp>;
using ZStressStrainForceCalProcessor = QuickCalcOperation<9, ForceFromRaw, RawFromForce>;
using ZStressStrainPositionCalProcessor = QuickCalcOperation<10, PositionFromRaw, RawFromPosition>;

}  // namespace

ZDataResultCode ZQuickCalcProcessor::Apply(ZDataValue&) const
{
    return ZDataResultCode::InvalidValue;
}

ZDataResultCode ZQuickCalcProcessor::Unapply(ZDataValue&) const
{
    return ZDataResultCode::InvalidValue;
}

ZQuickCalcProcessor* ZQuickCalcProcessor::Default()
{
    static ZQuickCalcProcessor processor;
    return &processor;
}

std::unique_ptr<ZQuickCalcProcessor> ZQuickCalcProcessor::Create(int type)
{
    // Each label must equal the Type argument of the class it builds, because GetType reports that
    // argument. Code 8 gives null.
    switch (type) {
    case 1: return std::make_unique<ZQuickCalcSquaredProcessor>();
    case 2: return std::make_unique<ZQuickCalcCubedProcessor>();
    case 3: return std::make_unique<ZQuickCalcSqrtProcessor>();
    case 4: return std::make_unique<ZQuickCalcInverseProcessor>();
    case 5: return std::make_unique<ZQuickCalcInverseSqProcessor>();
    case 6: return std::make_unique<ZQuickCalcNegateProcessor>();
    case 7: return std::make_unique<ZQuickCalcNaturalLogProcessor>();
    case 9: return std::make_unique<ZStressStrainForceCalProcessor>();
    case 10: return std::make_unique<ZStressStrainPositionCalProcessor>();
    default: return nullptr;
    }
}
