#include "data/analysis/ZCurveFitFunctions.h"

#include <cmath>

namespace {

// A missing parameter reads as 0, so a short list never reads past its end.
// Read for every point and parameter of a fit, so inline; a missing
// parameter reads 0, as QVector::value would give.
inline double FitParameter(const QVector<ZCurveFitParameter>& p, int i)
{
    return i >= 0 && i < p.size() ? p.constData()[i].value : 0.0;
}

constexpr double SquareRootOfTwoPi = 2.5066282746310002;

}  // namespace

double PolynomialFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    double sum = 0.0;
    for (unsigned k = 0; k < m_coefficients; ++k)
        sum += FitParameter(p, static_cast<int>(k)) * std::pow(x, static_cast<double>(k));
    return sum;
}

double PowerFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 1) * std::pow(x - FitParameter(p, 2), FitParameter(p, 3)) + FitParameter(p, 0);
}

double InverseFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 1) / (x - FitParameter(p, 2)) + FitParameter(p, 0);
}

double InverseSquareFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    const double d = x - FitParameter(p, 2);
    return FitParameter(p, 1) / (d * d) + FitParameter(p, 0);
}

double InverseNthFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 1) / std::pow(x - FitParameter(p, 2), FitParameter(p, 3)) + FitParameter(p, 0);
}

double ExponentialFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 1) * std::pow(FitParameter(p, 4), (x - FitParameter(p, 3)) * FitParameter(p, 2)) +
           FitParameter(p, 0);
}

double ExponentialBase10Func::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 1) * std::pow(10.0, FitParameter(p, 2) * x) + FitParameter(p, 0);
}

double ExponentialNaturalFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 1) * std::exp(-FitParameter(p, 2) * x) + FitParameter(p, 0);
}

double InverseExponentialFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 1) * (1.0 - std::exp(-FitParameter(p, 2) * (x - FitParameter(p, 3)))) +
           FitParameter(p, 0);
}

double LogFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 1) * std::log(FitParameter(p, 2) * (x - FitParameter(p, 3))) /
               std::log(FitParameter(p, 4)) +
           FitParameter(p, 0);
}

double LogBase10Func::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 0) * std::log10(FitParameter(p, 1) * (x - FitParameter(p, 2))) + FitParameter(p, 3);
}

double LogNaturalFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 0) * std::log(FitParameter(p, 1) * (x - FitParameter(p, 2))) + FitParameter(p, 3);
}

double SineFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return Sum(x, p, [](double a) { return std::sin(a); });
}

double CosineHyperbolicFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return Sum(x, p, [](double a) { return std::cosh(a); });
}

double GaussianFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    const double d = x - FitParameter(p, 1);
    const double width = FitParameter(p, 2);
    return FitParameter(p, 0) * std::exp(-(d * d) / (2.0 * width * width)) + FitParameter(p, 3);
}

double GausianNormalizedFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    const double d = x - FitParameter(p, 0);
    const double width = FitParameter(p, 2);
    return std::exp(-(d * d) / (2.0 * width * width)) / (SquareRootOfTwoPi * width) + FitParameter(p, 1);
}

double SineDampedFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    return FitParameter(p, 0) * std::exp(-FitParameter(p, 1) * x) * std::sin(FitParameter(p, 2) * x + FitParameter(p, 3)) +
           FitParameter(p, 4);
}

double CosineSquaredFunc::Evaluate(double x, const QVector<ZCurveFitParameter>& p) const
{
    const double c = std::cos(FitParameter(p, 2) * x + FitParameter(p, 3));
    return FitParameter(p, 1) * c * c + FitParameter(p, 0);
}

std::unique_ptr<ZData::IDataCurveFitFunction> CreateCurveFitFunction(int type)
{
    switch (type) {
    case ZCurveFitType::Polynomial: return std::make_unique<PolynomialFunc>();
    case ZCurveFitType::Power: return std::make_unique<PowerFunc>();
    case ZCurveFitType::Inverse: return std::make_unique<InverseFunc>();
    case ZCurveFitType::InverseSquare: return std::make_unique<InverseSquareFunc>();
    case ZCurveFitType::InverseNth: return std::make_unique<InverseNthFunc>();
    case ZCurveFitType::Exponential: return std::make_unique<ExponentialFunc>();
    case ZCurveFitType::ExponentialBase10: return std::make_unique<ExponentialBase10Func>();
    case ZCurveFitType::ExponentialNatural: return std::make_unique<ExponentialNaturalFunc>();
    case ZCurveFitType::InverseExponential: return std::make_unique<InverseExponentialFunc>();
    case ZCurveFitType::Log: return std::make_unique<LogFunc>();
    case ZCurveFitType::LogBase10: return std::make_unique<LogBase10Func>();
    case ZCurveFitType::LogNatural: return std::make_unique<LogNaturalFunc>();
    case ZCurveFitType::Sine: return std::make_unique<SineFunc>();
    case ZCurveFitType::Gaussian: return std::make_unique<GaussianFunc>();
    case ZCurveFitType::GaussianNormalized: return std::make_unique<GausianNormalizedFunc>();
    case ZCurveFitType::SineDamped: return std::make_unique<SineDampedFunc>();
    case ZCurveFitType::CosineSquared: return std::make_unique<CosineSquaredFunc>();
    case ZCurveFitType::CosineHyperbolic: return std::make_unique<CosineHyperbolicFunc>();
    default: return nullptr;
    }
}
