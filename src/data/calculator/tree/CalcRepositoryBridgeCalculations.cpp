#include "data/calculated/ICalculationMeasurement.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"

namespace ZCalcParserLib {

bool StopCalculationOf(const QUuid& euid)
{
    auto* calculation = dynamic_cast<ZData::ICalculationMeasurement*>(GetSource(euid));
    if (!calculation)
        return false;
    calculation->StopCalculations();
    return true;
}

}  // namespace ZCalcParserLib
