#pragma once

#include "data/analysis/IDataCurveFitFunction.h"

#include <memory>

// The models a curve fit can use, one class per fit type code. pN is the
// value of parameter N of the list; the library functions' NaN and infinity
// outside a model's domain are passed on, never clamped.
namespace ZCurveFitType {
constexpr int Polynomial = 0;
constexpr int Power = 1;
constexpr int Inverse = 2;
constexpr int InverseSquare = 3;
constexpr int InverseNth = 4;
constexpr int Exponential = 5;
constexpr int ExponentialBase10 = 6;
constexpr int ExponentialNatural = 7;
constexpr int InverseExponential = 8;
constexpr int Log = 9;
constexpr int LogBase10 = 10;
constexpr int LogNatural = 11;
constexpr int Sine = 12;
constexpr int Gaussian = 13;
constexpr int GaussianNormalized = 14;
constexpr int SineDamped = 15;
constexpr int User = 16;
constexpr int CosineSquared = 17;
constexpr int CosineHyperbolic = 18;
}  // namespace ZCurveFitType

// A model with a fixed type and parameter count.
template <int Type, int Count>
class ZFixedCurveFitFunction : public ZData::IDataCurveFitFunction {
public:
    int GetType() const override { return Type; }
    int GetParameterCount() const override { return Count; }
};

// Σ pₖ·xᵏ over the coefficient count N (0 everywhere for N = 0). With two
// coefficients the engine fits it as a closed-form straight line, weighted
// by the y errors when asked.
class PolynomialFunc final : public ZData::IDataCurveFitFunction {
public:
    int GetType() const override { return ZCurveFitType::Polynomial; }
    int GetParameterCount() const override { return static_cast<int>(m_coefficients); }
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
    void SetOrder(unsigned order) override { m_coefficients = order; }
    unsigned GetOrder() const override { return m_coefficients; }
    void SetWeighted(bool weighted) override { m_weighted = weighted; }
    bool IsWeighted() const override { return m_weighted; }

private:
    unsigned m_coefficients = 0;
    bool m_weighted = false;
};

// p1·(x − p2)^p3 + p0
class PowerFunc final : public ZFixedCurveFitFunction<ZCurveFitType::Power, 4> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p1 / (x − p2) + p0
class InverseFunc final : public ZFixedCurveFitFunction<ZCurveFitType::Inverse, 3> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p1 / (x − p2)² + p0
class InverseSquareFunc final : public ZFixedCurveFitFunction<ZCurveFitType::InverseSquare, 3> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p1 / (x − p2)^p3 + p0
class InverseNthFunc final : public ZFixedCurveFitFunction<ZCurveFitType::InverseNth, 4> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p1·p4^((x − p3)·p2) + p0
class ExponentialFunc final : public ZFixedCurveFitFunction<ZCurveFitType::Exponential, 5> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p1·10^(p2·x) + p0
class ExponentialBase10Func final : public ZFixedCurveFitFunction<ZCurveFitType::ExponentialBase10, 3> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p1·e^(−p2·x) + p0
class ExponentialNaturalFunc final : public ZFixedCurveFitFunction<ZCurveFitType::ExponentialNatural, 3> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p1·(1 − e^(−p2·(x − p3))) + p0
class InverseExponentialFunc final : public ZFixedCurveFitFunction<ZCurveFitType::InverseExponential, 4> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p1·ln(p2·(x − p3)) / ln(p4) + p0
class LogFunc final : public ZFixedCurveFitFunction<ZCurveFitType::Log, 5> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p0·log₁₀(p1·(x − p2)) + p3
class LogBase10Func final : public ZFixedCurveFitFunction<ZCurveFitType::LogBase10, 4> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p0·ln(p1·(x − p2)) + p3
class LogNaturalFunc final : public ZFixedCurveFitFunction<ZCurveFitType::LogNatural, 4> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// A sum of T terms over the offset p0: term t has amplitude p(3t−2),
// angular frequency p(3t−1) and phase p(3t).
template <int Type>
class ZTermSumCurveFitFunction : public ZData::IDataCurveFitFunction {
public:
    int GetType() const override { return Type; }
    int GetParameterCount() const override { return static_cast<int>(3 * m_terms + 1); }
    void SetOrder(unsigned terms) override { m_terms = terms; }
    unsigned GetOrder() const override { return m_terms; }

protected:
    template <class Shape>
    double Sum(double x, const QVector<ZCurveFitParameter>& p, Shape shape) const
    {
        double sum = p.value(0).value;
        for (unsigned t = 1; t <= m_terms; ++t) {
            const int k = static_cast<int>(3 * t);
            sum += p.value(k - 2).value * shape(p.value(k - 1).value * x + p.value(k).value);
        }
        return sum;
    }

private:
    unsigned m_terms = 0;
};

// p0 + Σ p(3t−2)·sin(p(3t−1)·x + p(3t))
class SineFunc final : public ZTermSumCurveFitFunction<ZCurveFitType::Sine> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p0 + Σ p(3t−2)·cosh(p(3t−1)·x + p(3t))
class CosineHyperbolicFunc final : public ZTermSumCurveFitFunction<ZCurveFitType::CosineHyperbolic> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p0·e^(−(x − p1)² / (2·p2²)) + p3
class GaussianFunc final : public ZFixedCurveFitFunction<ZCurveFitType::Gaussian, 4> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// e^(−(x − p0)² / (2·p2²)) / (√(2π)·p2) + p1
class GausianNormalizedFunc final : public ZFixedCurveFitFunction<ZCurveFitType::GaussianNormalized, 3> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p0·e^(−p1·x)·sin(p2·x + p3) + p4
class SineDampedFunc final : public ZFixedCurveFitFunction<ZCurveFitType::SineDamped, 5> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// p1·cos²(p2·x + p3) + p0
class CosineSquaredFunc final : public ZFixedCurveFitFunction<ZCurveFitType::CosineSquared, 4> {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override;
};

// A new model of the type (a polynomial without coefficients, sums without
// terms); null for the user type (16) and for codes outside the table.
std::unique_ptr<ZData::IDataCurveFitFunction> CreateCurveFitFunction(int type);
