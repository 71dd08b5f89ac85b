#pragma once

#include "data/analysis/IDataCurveFitFunction.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <cmath>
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

// A model's two evaluations from its formula, Model::At (x, values): values
// holds the parameters' values in order, a missing one read as 0. The
// formulas are inline here so that the residual loop a minimiser runs at
// every step has its model's formula inline too.
template <class Model, class Base>
class ZCurveFitFormula : public Base {
public:
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const final
    {
        const Values values(Self(), p);
        return Self().At(x, values.constData());
    }
    void EvaluateResiduals(const double* x, const double* y, int m, const QVector<ZCurveFitParameter>& p,
                           double* residuals) const final
    {
        const Values values(Self(), p);
        const double* v = values.constData();
        const Model& model = Self();
        for (int i = 0; i < m; ++i)
            residuals[i] = y[i] - model.At(x[i], v);
    }

private:
    // The model's parameter count of values, the list's or 0.
    class Values : public QVarLengthArray<double, 16> {
    public:
        Values(const Model& model, const QVector<ZCurveFitParameter>& p)
            : QVarLengthArray<double, 16>(std::max(model.GetParameterCount(), 0))
        {
            for (int i = 0; i < this->size(); ++i)
                (*this)[i] = i < p.size() ? p.constData()[i].value : 0.0;
        }
    };
    const Model& Self() const { return static_cast<const Model&>(*this); }
};

// A model with a fixed type and parameter count.
template <int Type, int Count>
class ZFixedCurveFitFunction : public ZData::IDataCurveFitFunction {
public:
    int GetType() const override { return Type; }
    int GetParameterCount() const override { return Count; }
};

template <class Model, int Type, int Count>
using ZFixedCurveFitFormula = ZCurveFitFormula<Model, ZFixedCurveFitFunction<Type, Count>>;

// Σ pₖ·xᵏ over the coefficient count N (0 everywhere for N = 0). With two
// coefficients the engine fits it as a closed-form straight line, weighted
// by the y errors when asked.
class PolynomialFunc final : public ZCurveFitFormula<PolynomialFunc, ZData::IDataCurveFitFunction> {
public:
    int GetType() const override { return ZCurveFitType::Polynomial; }
    int GetParameterCount() const override { return static_cast<int>(m_coefficients); }
    void SetOrder(unsigned order) override { m_coefficients = order; }
    unsigned GetOrder() const override { return m_coefficients; }
    void SetWeighted(bool weighted) override { m_weighted = weighted; }
    bool IsWeighted() const override { return m_weighted; }

    double At(double x, const double* p) const
    {
        double sum = 0.0;
        for (unsigned k = 0; k < m_coefficients; ++k)
            sum += p[k] * std::pow(x, static_cast<double>(k));
        return sum;
    }

private:
    unsigned m_coefficients = 0;
    bool m_weighted = false;
};

// p1·(x − p2)^p3 + p0
class PowerFunc final : public ZFixedCurveFitFormula<PowerFunc, ZCurveFitType::Power, 4> {
public:
    double At(double x, const double* p) const { return p[1] * std::pow(x - p[2], p[3]) + p[0]; }
};

// p1 / (x − p2) + p0
class InverseFunc final : public ZFixedCurveFitFormula<InverseFunc, ZCurveFitType::Inverse, 3> {
public:
    double At(double x, const double* p) const { return p[1] / (x - p[2]) + p[0]; }
};

// p1 / (x − p2)² + p0
class InverseSquareFunc final : public ZFixedCurveFitFormula<InverseSquareFunc, ZCurveFitType::InverseSquare, 3> {
public:
    double At(double x, const double* p) const
    {
        const double d = x - p[2];
        return p[1] / (d * d) + p[0];
    }
};

// p1 / (x − p2)^p3 + p0
class InverseNthFunc final : public ZFixedCurveFitFormula<InverseNthFunc, ZCurveFitType::InverseNth, 4> {
public:
    double At(double x, const double* p) const { return p[1] / std::pow(x - p[2], p[3]) + p[0]; }
};

// p1·p4^((x − p3)·p2) + p0
class ExponentialFunc final : public ZFixedCurveFitFormula<ExponentialFunc, ZCurveFitType::Exponential, 5> {
public:
    double At(double x, const double* p) const { return p[1] * std::pow(p[4], (x - p[3]) * p[2]) + p[0]; }
};

// p1·10^(p2·x) + p0
class ExponentialBase10Func final
    : public ZFixedCurveFitFormula<ExponentialBase10Func, ZCurveFitType::ExponentialBase10, 3> {
public:
    double At(double x, const double* p) const { return p[1] * std::pow(10.0, p[2] * x) + p[0]; }
};

// p1·e^(−p2·x) + p0
class ExponentialNaturalFunc final
    : public ZFixedCurveFitFormula<ExponentialNaturalFunc, ZCurveFitType::ExponentialNatural, 3> {
public:
    double At(double x, const double* p) const { return p[1] * std::exp(-p[2] * x) + p[0]; }
};

// p1·(1 − e^(−p2·(x − p3))) + p0
class InverseExponentialFunc final
    : public ZFixedCurveFitFormula<InverseExponentialFunc, ZCurveFitType::InverseExponential, 4> {
public:
    double At(double x, const double* p) const { return p[1] * (1.0 - std::exp(-p[2] * (x - p[3]))) + p[0]; }
};

// p1·ln(p2·(x − p3)) / ln(p4) + p0
class LogFunc final : public ZFixedCurveFitFormula<LogFunc, ZCurveFitType::Log, 5> {
public:
    double At(double x, const double* p) const { return p[1] * std::log(p[2] * (x - p[3])) / std::log(p[4]) + p[0]; }
};

// p0·log₁₀(p1·(x − p2)) + p3
class LogBase10Func final : public ZFixedCurveFitFormula<LogBase10Func, ZCurveFitType::LogBase10, 4> {
public:
    double At(double x, const double* p) const { return p[0] * std::log10(p[1] * (x - p[2])) + p[3]; }
};

// p0·ln(p1·(x − p2)) + p3
class LogNaturalFunc final : public ZFixedCurveFitFormula<LogNaturalFunc, ZCurveFitType::LogNatural, 4> {
public:
    double At(double x, const double* p) const { return p[0] * std::log(p[1] * (x - p[2])) + p[3]; }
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
    double Sum(double x, const double* p, Shape shape) const
    {
        double sum = p[0];
        for (unsigned t = 1; t <= m_terms; ++t) {
            const unsigned k = 3 * t;
            sum += p[k - 2] * shape(p[k - 1] * x + p[k]);
        }
        return sum;
    }

private:
    unsigned m_terms = 0;
};

// p0 + Σ p(3t−2)·sin(p(3t−1)·x + p(3t))
class SineFunc final : public ZCurveFitFormula<SineFunc, ZTermSumCurveFitFunction<ZCurveFitType::Sine>> {
public:
    double At(double x, const double* p) const
    {
        return Sum(x, p, [](double a) { return std::sin(a); });
    }
};

// p0 + Σ p(3t−2)·cosh(p(3t−1)·x + p(3t))
class CosineHyperbolicFunc final
    : public ZCurveFitFormula<CosineHyperbolicFunc, ZTermSumCurveFitFunction<ZCurveFitType::CosineHyperbolic>> {
public:
    double At(double x, const double* p) const
    {
        return Sum(x, p, [](double a) { return std::cosh(a); });
    }
};

// p0·e^(−(x − p1)² / (2·p2²)) + p3
class GaussianFunc final : public ZFixedCurveFitFormula<GaussianFunc, ZCurveFitType::Gaussian, 4> {
public:
    double At(double x, const double* p) const
    {
        const double d = x - p[1];
        return p[0] * std::exp(-(d * d) / (2.0 * p[2] * p[2])) + p[3];
    }
};

// e^(−(x − p0)² / (2·p2²)) / (√(2π)·p2) + p1
class GausianNormalizedFunc final
    : public ZFixedCurveFitFormula<GausianNormalizedFunc, ZCurveFitType::GaussianNormalized, 3> {
public:
    double At(double x, const double* p) const
    {
        constexpr double squareRootOfTwoPi = 2.5066282746310002;
        const double d = x - p[0];
        return std::exp(-(d * d) / (2.0 * p[2] * p[2])) / (squareRootOfTwoPi * p[2]) + p[1];
    }
};

// p0·e^(−p1·x)·sin(p2·x + p3) + p4
class SineDampedFunc final : public ZFixedCurveFitFormula<SineDampedFunc, ZCurveFitType::SineDamped, 5> {
public:
    double At(double x, const double* p) const { return p[0] * std::exp(-p[1] * x) * std::sin(p[2] * x + p[3]) + p[4]; }
};

// p1·cos²(p2·x + p3) + p0
class CosineSquaredFunc final : public ZFixedCurveFitFormula<CosineSquaredFunc, ZCurveFitType::CosineSquared, 4> {
public:
    double At(double x, const double* p) const
    {
        const double c = std::cos(p[2] * x + p[3]);
        return p[1] * c * c + p[0];
    }
};

// A new model of the type (a polynomial without coefficients, sums without
// terms); null for the user type (16) and for codes outside the table.
std::unique_ptr<ZData::IDataCurveFitFunction> CreateCurveFitFunction(int type);
