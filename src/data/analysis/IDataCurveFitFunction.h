#pragma once

#include "data/analysis/ZCurveFitParameter.h"

#include <QtCore/QVector>

namespace ZData {

// A model y = f(x; p) a curve fit fits.
class IDataCurveFitFunction {
public:
    virtual ~IDataCurveFitFunction() = default;

    // The model's type number.
    virtual int GetType() const = 0;
    virtual int GetParameterCount() const = 0;
    // f(x) with the parameters' values.
    virtual double Evaluate(double x, const QVector<ZCurveFitParameter>& parameters) const = 0;
    // residuals[i] = y[i] − f(x[i]) for the m points, the same numbers as m
    // calls of Evaluate; a minimiser asks for all of them at each step.
    virtual void EvaluateResiduals(const double* x, const double* y, int m,
                                   const QVector<ZCurveFitParameter>& parameters, double* residuals) const
    {
        for (int i = 0; i < m; ++i)
            residuals[i] = y[i] - Evaluate(x[i], parameters);
    }
    // The coefficient count of a polynomial, the term count of the two sum
    // types; the other types have none and ignore it.
    virtual void SetOrder(unsigned) {}
    virtual unsigned GetOrder() const { return 0; }
    // A polynomial's straight line may weigh the points by their y errors;
    // the other types never do.
    virtual void SetWeighted(bool) {}
    virtual bool IsWeighted() const { return false; }
};

}  // namespace ZData
