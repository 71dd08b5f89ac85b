#pragma once

#include "data/calculated/ICalculationExpression.h"

namespace ZData {

// The face that every column driven by a formula shares. Only the reading
// of the formula is declared so far; the calculated columns complete it.
class ICommonCalculationSource {
public:
    // The attached formula; null while none is attached.
    virtual ZCalculationSupport::ICalculationExpression* GetExpression() const = 0;

protected:
    ~ICommonCalculationSource() = default;
};

}  // namespace ZData
