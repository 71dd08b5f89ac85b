#pragma once

#include "hardware/sensors/equations/QuarvoMacroOperation.h"

#include <cmath>

class QuarvoMeasurementMacro;

// A number of the equation text. It carries no time.
class QuarvoMacroOpConst final : public QuarvoMacroOperation {
public:
    explicit QuarvoMacroOpConst(double constant);
    double GetConstant() const { return m_constant; }
    bool Evaluate(double samplePeriod) override;
    // Puts the value back after the tree's reset zeroed it.
    void Reset() override { m_value = m_constant; }

private:
    double m_constant;
};

// A variable [n]: the current output of the macro of measurement n of the
// same sensor, which the macro list has processed before this equation.
class QuarvoMacroOpInput final : public QuarvoMacroOperation {
public:
    explicit QuarvoMacroOpInput(int measurementId) : m_measurementId(measurementId) { MakeVariableLeaf(nullptr, nullptr); }
    int GetMeasurementId() const { return m_measurementId; }
    // Null unbinds. A constant macro's output carries no time.
    void Bind(const QuarvoMeasurementMacro* macro);
    const QuarvoMeasurementMacro* GetMacro() const { return m_macro; }

    // The bound macro's time and value; true when it has a value for this
    // sample. False while unbound.
    bool Evaluate(double) override { return EvaluateVariable(); }
    bool IsPeriodic() const override { return true; }
    bool IsZeroable() const override { return true; }

private:
    const QuarvoMeasurementMacro* m_macro = nullptr;
    int m_measurementId;
};

// A node whose value is a function of its first one or two arguments and
// nothing else: no state, the usual time rule. Equations made only of these,
// numbers and variables are compiled into a MacroArithmeticProgram.
class MacroFunctionOperation : public QuarvoMacroOperation {
public:
    using UnaryFunction = double (*)(double);
    using BinaryFunction = double (*)(double, double);

    // Exactly one of the two is set.
    UnaryFunction GetUnaryFunction() const { return m_unary; }
    BinaryFunction GetBinaryFunction() const { return m_binary; }

protected:
    explicit MacroFunctionOperation(UnaryFunction function) : m_unary(function) {}
    explicit MacroFunctionOperation(BinaryFunction function) : m_binary(function) {}

private:
    UnaryFunction m_unary = nullptr;
    BinaryFunction m_binary = nullptr;
};

// A function of one argument, at the argument's time.
template <double (*Compute)(double)>
class MacroUnaryOperation final : public MacroFunctionOperation {
public:
    MacroUnaryOperation() : MacroFunctionOperation(Compute) {}
    bool Evaluate(double samplePeriod) override
    {
        if (!EvaluateChildren(1, samplePeriod))
            return false;
        m_value = Compute(Arg(0));
        return true;
    }
};

// An operator or function of two arguments, at the time of the last
// argument that carries one.
template <double (*Compute)(double, double)>
class MacroBinaryOperation final : public MacroFunctionOperation {
public:
    MacroBinaryOperation() : MacroFunctionOperation(Compute) {}
    bool Evaluate(double samplePeriod) override
    {
        if (!EvaluateChildren(2, samplePeriod))
            return false;
        m_value = Compute(Arg(0), Arg(1));
        return true;
    }
};

namespace MacroArithmetic {

inline double Add(double a, double b) { return a + b; }
inline double Subtract(double a, double b) { return a - b; }
inline double Multiply(double a, double b) { return a * b; }
inline double Divide(double a, double b) { return a / b; }
// Squares are what datasheet equations raise to most; x * x is the correctly
// rounded square, which pow only promises to within a fraction of a unit.
inline double Power(double base, double exponent) { return exponent == 2.0 ? base * base : std::pow(base, exponent); }
inline double Mod(double a, double b) { return std::fmod(a, b); }
inline double ATan2(double y, double x) { return std::atan2(y, x); }
inline double SquareRoot(double x) { return std::sqrt(x); }
inline double Log10(double x) { return std::log10(x); }
inline double Ln(double x) { return std::log(x); }
inline double Sin(double x) { return std::sin(x); }
inline double Cos(double x) { return std::cos(x); }
inline double Tan(double x) { return std::tan(x); }
inline double ASin(double x) { return std::asin(x); }
inline double ACos(double x) { return std::acos(x); }
inline double ATan(double x) { return std::atan(x); }

}  // namespace MacroArithmetic

using QuarvoMacroOpAdd = MacroBinaryOperation<MacroArithmetic::Add>;
using QuarvoMacroOpSubtract = MacroBinaryOperation<MacroArithmetic::Subtract>;
using QuarvoMacroOpMultiply = MacroBinaryOperation<MacroArithmetic::Multiply>;
// IEEE results for a zero divisor.
using QuarvoMacroOpDivide = MacroBinaryOperation<MacroArithmetic::Divide>;
// (base, exponent).
using QuarvoMacroOpPower = MacroBinaryOperation<MacroArithmetic::Power>;
// The floating-point remainder, with the sign of the dividend.
using QuarvoMacroOpMod = MacroBinaryOperation<MacroArithmetic::Mod>;
// The angle of the point (x = second argument, y = first), in radians.
using QuarvoMacroOpATan2 = MacroBinaryOperation<MacroArithmetic::ATan2>;
using QuarvoMacroOpSquareRoot = MacroUnaryOperation<MacroArithmetic::SquareRoot>;
// Base 10.
using QuarvoMacroOpLog = MacroUnaryOperation<MacroArithmetic::Log10>;
using QuarvoMacroOpLn = MacroUnaryOperation<MacroArithmetic::Ln>;
// Radians.
using QuarvoMacroOpSin = MacroUnaryOperation<MacroArithmetic::Sin>;
using QuarvoMacroOpCos = MacroUnaryOperation<MacroArithmetic::Cos>;
using QuarvoMacroOpTan = MacroUnaryOperation<MacroArithmetic::Tan>;
using QuarvoMacroOpASin = MacroUnaryOperation<MacroArithmetic::ASin>;
using QuarvoMacroOpACos = MacroUnaryOperation<MacroArithmetic::ACos>;
using QuarvoMacroOpATan = MacroUnaryOperation<MacroArithmetic::ATan>;
