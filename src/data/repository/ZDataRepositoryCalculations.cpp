#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/calculated/ZCalculationMeasurement.h"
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

ZData::IDataSource* ZDataRepository::MakeComputedSource(int sourceType, const QString& name)
{
    ZDataRepository* repository = Instance();
    if (repository == nullptr || sourceType != ZDataSourceType::Calculation)
        return nullptr;
    return repository->CreateCalculationMeasurement(name);
}

void ZDataRepository::JoinReplay(ZDataMeasurement* column)
{
    if (m_dataMode == 4 && !m_currentRunId.isNull())
        column->AttachReplayTimer(m_currentRunId, GetReplayControl());
}
