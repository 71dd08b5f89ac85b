#pragma once

#include "core/events/ZEvent.h"
#include "data/calculated/ICommonCalculationSource.h"
#include "data/measurements/base/IDataMeasurement.h"

namespace ZData {

// The face of a model-range column: evenly spaced values that a formula
// defines, over which model formulas are evaluated. Its one data set
// generates its values; nothing is stored.
class IModelRangeMeasurement : public IDataMeasurement, public ICommonCalculationSource {
public:
    // steps + 1 values from begin to end.
    virtual void SetRangeByCount(double begin, double end, unsigned steps) = 0;
    // Steps of increment from begin towards end.
    virtual void SetRangeByIncrement(double begin, double end, double increment) = 0;
    // The two-end form of a range written without step.
    virtual void SetRangeEnds(double begin, double end) = 0;
    virtual void ReservedRangeOperation() = 0;
    // Reads the range from the attached formula and applies it.
    virtual void ApplyExpressionRange() = 0;

    // Raised, with this face as sender, after a formula was attached.
    ZEvent<IModelRangeMeasurement&, ZNullTypelist> RangeChanged;

protected:
    IModelRangeMeasurement() = default;
};

}  // namespace ZData
