#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/measurements/independent/ZIndexMeasurement.h"
#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/measurements/independent/ZWavelengthMeasurement.h"
#include "data/repository/SourceIndex.h"
#include "data/values/FixedIdentifiers.h"

void ZDataRepository::CreateBuiltInSources()
{
    ZExperimentUIDManager& ids = ZExperimentUIDManager::Instance();
    // Workbooks name the row index by its fixed EUID.
    auto* index = new ZIndexMeasurement(MasterIndexEUID);
    index->SetPersistent(true);
    auto* time = new ZTimeMeasurement(ids.CreateUID(), false);
    auto* dateTime = new ZTimeMeasurement(ids.CreateUID(), true);
    for (ZDataSource* column :
         {static_cast<ZDataSource*>(index), static_cast<ZDataSource*>(time), static_cast<ZDataSource*>(dateTime)}) {
        // A use held from the start: built-in columns are never released.
        column->IncrementUseCount();
        m_sourceIndex->Append(column);
    }
    m_masterIndex = index;
    m_masterTime = time;
    m_masterDateTime = dateTime;
    // The wavelength column leads the registry; the data timer follows the time columns.
    auto* wavelength = new ZWavelengthMeasurement(ZWavelengthMeasurement::MasterEUID, nullptr);
    wavelength->SetHidden(true);
    auto* dataTimer = new ZDataTimer(time);
    for (ZDataSource* column : {static_cast<ZDataSource*>(wavelength), static_cast<ZDataSource*>(dataTimer)})
        column->IncrementUseCount();
    m_sourceIndex->Prepend(wavelength);
    m_sourceIndex->Append(dataTimer);
    m_masterWavelength = wavelength;
    const std::array<ZDataSource*, 4> masters = MasterColumns();
    for (std::size_t i = 0; i < masters.size(); ++i)
        m_masterFaces[i] = dynamic_cast<ZData::IIndependentMeasurement*>(masters[i]);
    // A manual sampling's data mode would keep the new row index live.
    ResetCollectionFields();
}
