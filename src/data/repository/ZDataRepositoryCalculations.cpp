#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZModelRangeMeasurement.h"
#include "data/values/DataSourceTypes.h"

// ---- Calculated columns ----

ZData::IDataMeasurement* ZDataRepository::CreateCalculationMeasurementWithId(const QString& name, const QUuid& id)
{
    auto* column = new ZCalculationMeasurement(id);
    column->SetLongName(name);
    JoinReplay(column);
    return column;
}

ZData::IDataMeasurement* ZDataRepository::CreateCalculationMeasurement(const QString& name)
{
    return CreateCalculationMeasurementWithId(name, ZExperimentUIDManager::Instance().CreateUID());
}

ZData::IDataMeasurement* ZDataRepository::CreateModelRange(const QString& name, double begin, double end,
                                                          unsigned steps)
{
    auto* column = new ZModelRangeMeasurement(ZExperimentUIDManager::Instance().CreateUID());
    column->SetLongName(name);
    if (steps > 0)
        column->SetRangeByCount(begin, end, steps);
    return column;
}

ZData::IDataSource* ZDataRepository::MakeComputedSource(int sourceType, const QString& name)
{
    ZDataRepository* repository = Instance();
    if (repository == nullptr)
        return nullptr;
    if (sourceType == ZDataSourceType::Calculation)
        return repository->CreateCalculationMeasurement(name);
    // The formula brings the range when it is attached.
    if (sourceType == ZDataSourceType::ModelRange)
        return repository->CreateModelRange(name, 0.0, 0.0, 0);
    return nullptr;
}

void ZDataRepository::JoinReplay(ZDataMeasurement* column)
{
    if (m_dataMode == 4 && !m_currentRunId.isNull())
        column->AttachReplayTimer(m_currentRunId, GetReplayControl());
}
