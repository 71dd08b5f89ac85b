#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/measurements/ZIndexMeasurement.h"
#include "data/measurements/ZTimeMeasurement.h"
#include "data/values/FixedIdentifiers.h"

void ZDataRepository::CreateBuiltInSources()
{
    ZExperimentUIDManager& ids = ZExperimentUIDManager::Instance();
    // The wavelength column joins first, once it exists.
    // Workbooks name the row index by its fixed EUID.
    auto* index = new ZIndexMeasurement(MasterIndexEUID);
    index->SetPersistent(true);
    auto* time = new ZTimeMeasurement(ids.CreateUID(), false);
    auto* dateTime = new ZTimeMeasurement(ids.CreateUID(), true);
    for (ZDataSource* column :
         {static_cast<ZDataSource*>(index), static_cast<ZDataSource*>(time), static_cast<ZDataSource*>(dateTime)}) {
        // A use held from the start: built-in columns are never released.
        column->IncrementUseCount();
        m_dataSources.append(column);
    }
    m_masterIndex = index;
    m_masterTime = time;
    m_masterDateTime = dateTime;
    // The data timer over the master time column joins last, once it exists.
}
