#pragma once

#include "data/repository/IRepository.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QUuid>

// What the calculated column's input and data-set code looks up in the
// repository, and the codes it plans with.
namespace CalculationInputLookup {

// A dependency read through an association, not through the bundle.
inline constexpr int NotABundleInput = -2;
// Data-group types.
inline constexpr int RunGroup = ZDataGroupType::Run;
inline constexpr int UserEnteredGroup = ZDataGroupType::UserEntered;
inline constexpr int RangeGroup = ZDataGroupType::Range;
inline constexpr int SingleOutputGroup = ZDataGroupType::SingleOutput;
inline constexpr int TrialGroup = ZDataGroupType::Trial;
inline constexpr int RecordedRunGroup = ZDataGroupType::RecordedRun;

// Trial-parameter columns: the parameter itself and its calculations.
inline bool IsTrialParameterType(int type)
{
    return type == ZDataSourceType::TrialDataParameter || type == ZDataSourceType::TrialParameterCalculation;
}

inline ZData::IRepository* Repository()
{
    return ZData::IRepository::Instance();
}

// The live column with data sets of that EUID, or null.
inline ZData::IDataMeasurement* MeasurementOf(const QUuid& sourceId)
{
    ZData::IRepository* repository = Repository();
    return repository != nullptr && !sourceId.isNull() ? repository->GetSourceWithDataSets(sourceId) : nullptr;
}

}  // namespace CalculationInputLookup
