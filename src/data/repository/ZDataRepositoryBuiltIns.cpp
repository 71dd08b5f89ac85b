#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/measurements/ZTimeMeasurement.h"

void ZDataRepository::CreateBuiltInSources()
{
    ZExperimentUIDManager& ids = ZExperimentUIDManager::Instance();
    auto* time = new ZTimeMeasurement(ids.CreateUID(), false);
    auto* dateTime = new ZTimeMeasurement(ids.CreateUID(), true);
    for (ZDataSource* column : {static_cast<ZDataSource*>(time), static_cast<ZDataSource*>(dateTime)}) {
        // A use held from the start: built-in columns are never released.
        column->IncrementUseCount();
        m_dataSources.append(column);
    }
    m_masterTime = time;
    m_masterDateTime = dateTime;
}
