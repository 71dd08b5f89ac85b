#include "data/values/DataSourceTypes.h"

#include "data/values/CodeTests.h"

using namespace ZDataSourceType;

bool IsSingleValueSourceType(quint32 type)
{
    return IsAnyOf(type, {ExperimentalConstant, ImmediateCalculation});
}

bool IsCalculationSourceType(quint32 type)
{
    return IsAnyOf(type, {ImmediateCalculation, Calculation, RunParameterCalculation,
                          TrialParameterCalculation});
}

bool IsComputedSourceType(quint32 type)
{
    return type == ModelRange || IsCalculationSourceType(type);
}

bool IsVideoSourceType(quint32 type)
{
    return IsInRange(type, Video, VideoSnapshot);
}

bool IsSourceTypeWithDataSets(quint32 type)
{
    return IsAnyOf(type, {Video, VideoSnapshot}) || IsMeasurementSourceType(type);
}

bool IsMeasurementSourceType(quint32 type)
{
    return IsInRange(type, SensorMeasurement, TrialParameterCalculation);
}

bool IsSensorSourceType(quint32 type)
{
    return type == SensorMeasurement;
}

bool IsUserEnteredSourceType(quint32 type)
{
    return type == UserEnteredData;
}

bool IsTimeSourceType(quint32 type)
{
    return type == Time;
}

bool IsIndependentSourceType(quint32 type)
{
    return IsAnyOf(type, {Time, Index, IndependentReserved, Wavelength});
}

bool IsDataParameterSourceType(quint32 type)
{
    return IsInRange(type, RunDataParameter, TrialParameterCalculation);
}

bool IsRunParameterSourceType(quint32 type)
{
    return IsAnyOf(type, {RunDataParameter, RunParameterCalculation});
}

bool IsTrialParameterSourceType(quint32 type)
{
    return IsAnyOf(type, {TrialDataParameter, TrialParameterCalculation});
}

bool IsDataParameterCalculationType(quint32 type)
{
    return IsAnyOf(type, {RunParameterCalculation, TrialParameterCalculation});
}
