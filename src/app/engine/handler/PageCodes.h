#pragma once

// The type codes, data groups and filters the data-engine handler and its
// builders read of the data library.
namespace PageCodes {

// Data-source types.
constexpr int kSensorMeasurementType = 1000;
constexpr int kUserEnteredType = 1001;
constexpr int kTimeType = 1002;
constexpr int kCalculationType = 1007;

// Data groups: runs and numbered sets.
constexpr int kRunGroup = 1;
constexpr int kSetGroup = 2;

// Every data set of a measurement.
constexpr int kAllDataSetsFilter = 13;

// The unit whose text the data source holds itself.
constexpr int kCustomUnit = 0x8000;

}  // namespace PageCodes
