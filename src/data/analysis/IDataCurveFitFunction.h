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
};

}  // namespace ZData
