#include "hardware/sensors/PolynomialCalibrationSet.h"

double PolynomialCalibrationSet::Apply(double value, double independentValue) const
{
    // Eight coefficients are stored but, as saved calibrations expect, leave
    // values unchanged.
    if (m_useRawValues || m_activeCoefficientCount < 1 || m_activeCoefficientCount >= MaxCoefficients)
        return value;
    const double x = independentValue / m_independentScale;
    double polynomial = 0.0;
    for (int k = m_activeCoefficientCount - 1; k >= 0; --k)
        polynomial = polynomial * x + m_activeCoefficients[k];
    return value - m_dependentScale * polynomial;
}
