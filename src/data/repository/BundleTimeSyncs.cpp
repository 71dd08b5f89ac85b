/*
 * Works out a bundle's row timing on the first successful request and answers from one shared map
 * afterwards, so later changes to the inputs have no effect until Remove drops the entry.
 */
#include "data/repository/BundleTimeSyncs.h"

#include "data/bundles/base/IDataBundle.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataToken.h"

#include <algorithm>

QMap<QUuid, BundleTimeSync>& BundleTimeSyncs::Kept()
{
    static QMap<QUuid, BundleTimeSync> kept;
    return kept;
}

const BundleTimeSync* BundleTimeSyncs::Find(ZData::IDataBundle* bundle)
{
    ZDataRepository* repository = ZDataRepository::Instance();
    if (bundle == nullptr || repository == nullptr)
        return nullptr;
    QMap<QUuid, BundleTimeSync>& kept = Kept();
    const QUuid id = bundle->GetBundleId();
    const auto found = kept.constFind(id);
    // Points into the map, so it must not be used after Remove for this bundle.
    if (found != kept.constEnd())
        return &found.value();
    double period = 0.0;
    const int count = bundle->GetInputCount();
    for (int i = 0; i < count; ++i) {
        const ZData::IDataMeasurement* input = repository->GetSourceWithDataSets(bundle->GetInputToken(i).GetEUID());
        // Live inputs with periods of 0.1 and 0.5 give 0.5.
        if (input != nullptr && input->IsLive())
            period = std::max(period, input->GetSamplePeriod());
    }
    // Nothing is kept in this case, so the next call looks at the inputs again.
    if (period <= 0.0)
        return nullptr;
    return &kept.insert(id, BundleTimeSync{period, period}).value();
}

void BundleTimeSyncs::Remove(ZData::IDataBundle* bundle)
{
    if (bundle != nullptr)
        Kept().remove(bundle->GetBundleId());
}
