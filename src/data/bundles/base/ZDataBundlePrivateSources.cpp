#include "data/bundles/base/ZDataBundle.h"

#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"

void ZDataBundle::OnInputRebound(ZDataInput&, ZData::IDataSource*) {}

bool ZDataBundle::ReleasePrivateSource(ZData::IDataSource* source)
{
    auto* independent = dynamic_cast<ZData::IIndependentMeasurement*>(source);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (independent == nullptr || repository == nullptr || !m_privateSources.contains(independent))
        return false;
    // A column one of the inputs still reads must outlive this call; the
    // bundle's own independent input lets go of it with the column.
    for (const std::unique_ptr<ZDataInput>& input : m_inputs) {
        if (input->GetDataSource() == source)
            return false;
    }
    if (m_ownIndependentInput != nullptr && m_ownIndependentInput->GetDataSource() == source)
        m_ownIndependentInput->SetDataSource(nullptr, QUuid(), false);
    m_privateSources.removeAll(independent);
    // The bundle may be gone when the repository finally deletes it.
    FollowIndependentSourceDeletion(*source, false);
    QList<ZData::IIndependentMeasurement*> kept = m_independentSources;
    kept.removeAll(independent);
    SetIndependentSources(kept);
    repository->ScheduleDataSourceDeletion(source);
    return true;
}
