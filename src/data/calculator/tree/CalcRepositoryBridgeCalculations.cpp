/*
 * Finds a column by its EUID and passes one request on to it when the column is of the needed
 * kind. The result tells whether such a column was found, not whether the request succeeded.
 */
#include "data/calculated/ICalculationMeasurement.h"
#include "data/calculated/IModelRangeMeasurement.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"

namespace ZCalcParserLib {
namespace {

ZData::ICalculationMeasurement* CalculationOf(const QUuid& euid)
{
    // GetSource gives null for an unknown EUID and dynamic_cast keeps a null, so a missing column
    // and one of another kind look the same to the callers.
    return dynamic_cast<ZData::ICalculationMeasurement*>(GetSource(euid));
}

}  // namespace

bool StopCalculationOf(const QUuid& euid)
{
    ZData::ICalculationMeasurement* calculation = CalculationOf(euid);
    if (calculation)
        calculation->StopCalculations();
    return calculation != nullptr;
}

bool RecalculateSource(const QUuid& euid)
{
    ZData::ICalculationMeasurement* calculation = CalculationOf(euid);
    if (calculation)
        calculation->Recalculate(false);
    return calculation != nullptr;
}

bool ApplyRangeOf(const QUuid& euid)
{
    auto* range = dynamic_cast<ZData::IModelRangeMeasurement*>(GetSource(euid));
    if (range)
        range->ApplyExpressionRange();
    return range != nullptr;
}

bool PassValueToCalculation(QString& text, const QUuid& euid)
{
    ZData::ICalculationMeasurement* calculation = CalculationOf(euid);
    if (calculation)
        calculation->DumpFirstBundle(text);
    return calculation != nullptr;
}

}  // namespace ZCalcParserLib
