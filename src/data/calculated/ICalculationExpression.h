#pragma once

namespace ZCalculationSupport {

// A formula as the columns it drives see it. Only the attribute test is
// declared so far; the calculator completes the face.
class ICalculationExpression {
public:
    // Referenced-column bit of a user-entered column: a calculation over
    // entered values counts every existing row as holding a value.
    static constexpr int UserEnteredReference = 0x800000;

    // All bits of the mask are among the formula's reference flags.
    virtual bool HasReferenceFlags(int mask) const = 0;

protected:
    ~ICalculationExpression() = default;
};

}  // namespace ZCalculationSupport
