/*
 * Maps a fit type code to a newly allocated model object that the caller then owns, with a null
 * pointer for a code that has no class here.
 */
#include "data/analysis/ZCurveFitFunctions.h"

// The polynomial, sine and hyperbolic cosine models come back with order 0, so the caller must
// call SetOrder before fitting. Until then the polynomial has no parameters and a sum has only its
// offset, 3·0 + 1 = 1; SetOrder(2) makes a sine of 3·2 + 1 = 7.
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
    // A code added to ZCurveFitType also needs a case above, or it ends here. Callers must test
    // for null.
    default: return nullptr;
    }
}
