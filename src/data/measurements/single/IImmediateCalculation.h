#pragma once

#include "core/events/ZEvent.h"
#include "data/calculated/ICommonCalculationSource.h"
#include "data/measurements/single/ISingleValueDataSource.h"

namespace ZData {

// A single value computed by a calculator formula; outside writes of the
// value are refused.
class IImmediateCalculation : public ISingleValueDataSource, public ICommonCalculationSource {
public:
    // Kept for the operation order of the face; the calculation does nothing
    // with it.
    virtual void ReservedOperation() = 0;

    // Raised, with this face as sender, after a formula was attached or
    // detached.
    ZEvent<IImmediateCalculation&, ZNullTypelist> ZImmediateCalculationChanged;
};

}  // namespace ZData
