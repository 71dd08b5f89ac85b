#pragma once

#include <QtCore/QtGlobal>

// The type code of a column, answered by each data source and carried in every
// data token.
namespace ZDataSourceType {
enum Code : quint32 {
    None = 0,  // the null token
    ExperimentalConstant = 100,
    ImmediateCalculation = 101,
    Video = 200,
    VideoReserved = 201,  // counted as video; no column answers it
    VideoSnapshot = 202,
    SensorMeasurement = 1000,
    UserEnteredData = 1001,
    Time = 1002,
    ClockTimer = 1003,
    DataTimer = 1004,
    ModelRange = 1005,
    Index = 1006,
    Calculation = 1007,
    IndependentReserved = 1008,  // counted as independent; no column answers it
    VideoAnalysis = 1009,
    Snapshot = 1010,
    Configurable = 1011,
    Wavelength = 1012,
    SenseAndControl = 1013,
    RunDataParameter = 1014,
    TrialDataParameter = 1015,
    RunParameterCalculation = 1016,
    TrialParameterCalculation = 1017,
    CrossRunCalculation = 1018,
};
}  // namespace ZDataSourceType

// Classifications of data-source type codes. Cross-run calculations (1018) are
// neither measurements nor types with data sets.
bool IsSingleValueSourceType(quint32 type);         // 100, 101
bool IsCalculationSourceType(quint32 type);         // 101, 1007, 1016, 1017
bool IsComputedSourceType(quint32 type);            // 101, 1005, 1007, 1016, 1017
bool IsVideoSourceType(quint32 type);               // 200 to 202
bool IsSourceTypeWithDataSets(quint32 type);        // 200, 202, 1000 to 1017
bool IsMeasurementSourceType(quint32 type);         // 1000 to 1017
bool IsSensorSourceType(quint32 type);              // 1000
bool IsUserEnteredSourceType(quint32 type);         // 1001
bool IsTimeSourceType(quint32 type);                // 1002
bool IsIndependentSourceType(quint32 type);         // 1002, 1006, 1008, 1012
bool IsDataParameterSourceType(quint32 type);       // 1014 to 1017
bool IsRunParameterSourceType(quint32 type);        // 1014, 1016
bool IsTrialParameterSourceType(quint32 type);      // 1015, 1017
bool IsDataParameterCalculationType(quint32 type);  // 1016, 1017
