#pragma once

#include <QtCore/QVector>

namespace ZCalculationSupport {

// A user-defined fit function as the fitting code evaluates it: one
// independent variable and numbered parameters.
class IUserCurveFitExpression {
public:
    virtual ~IUserCurveFitExpression() = default;
    virtual int GetParameterCount(bool includeIndependent) const = 0;
    // Entry i of parameters is read for parameter i (the independent
    // variable's entry is not read). False when the formula gives no present
    // real value; result is then left alone. Safe on a fit worker thread:
    // only this formula's own tree and symbols are written.
    virtual bool EvaluateExpression(double x, const QVector<double>& parameters, double& result) = 0;
};

}  // namespace ZCalculationSupport
