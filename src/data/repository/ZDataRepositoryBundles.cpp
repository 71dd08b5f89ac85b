#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "core/threads/ZTimer.h"
#include "data/bundles/IDataBundle.h"
#include "data/bundles/ZDataBundle.h"
#include "data/bundles/ZDataBundle1D.h"
#include "data/bundles/ZDataBundle2D.h"
#include "data/bundles/ZDataBundleCurveFit.h"
#include "data/bundles/ZDataBundleFFT.h"
#include "data/bundles/ZDataBundleHistogram.h"
#include "data/bundles/ZDataBundlenD.h"
#include "data/calculated/ICalculationMeasurement.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/ZSnapshotMeasurement.h"
#include "data/measurements/ZTimeMeasurement.h"

void ZDataRepository::RegisterBundle(ZDataBundle* bundle)
{
    if (bundle == nullptr)
        return;
    ZDataBundle* kept = m_bundles.value(bundle->GetBundleId(), nullptr);
    if (kept != nullptr && kept != bundle)
        ReleaseBundle(kept);
    m_bundles.insert(bundle->GetBundleId(), bundle);
}

void ZDataRepository::DeleteBundle(ZData::IDataBundle* bundle)
{
    if (bundle == nullptr)
        return;
    ZDataBundle* kept = m_bundles.value(bundle->GetBundleId(), nullptr);
    if (kept == nullptr)
        return;
    m_bundles.remove(kept->GetBundleId());
    ReleaseBundle(kept);
}

IBundleDetail* ZDataRepository::GetBundleDetail(ZData::IDataBundle* bundle) const
{
    if (bundle == nullptr)
        return nullptr;
    return m_bundles.value(bundle->GetBundleId(), nullptr);
}

void ZDataRepository::ReleaseBundle(ZDataBundle* bundle)
{
    bundle->ClearOwner();
    m_bundlesToDelete.append(bundle);
    m_deferredDeleteTimer->Start();
}

void ZDataRepository::DeleteQueuedBundles()
{
    // A bundle deleted may let go of another (an FFT bundle's source bundle):
    // it goes in the same pass.
    while (!m_bundlesToDelete.isEmpty())
        delete m_bundlesToDelete.takeFirst();
}

void ZDataRepository::DeleteAllBundles()
{
    // Calculated columns hand their bundles back and stop their workers
    // first, so none keeps or reads a bundle deleted here.
    for (ZDataSource* source : m_dataSources)
        if (auto* calculation = dynamic_cast<ZData::ICalculationMeasurement*>(source))
            calculation->ReleaseCalculations();
    const QList<ZDataBundle*> kept = m_bundles.values();
    m_bundles.clear();
    for (ZDataBundle* bundle : kept) {
        bundle->ClearOwner();
        m_bundlesToDelete.append(bundle);
    }
    DeleteQueuedBundles();
}

ZData::IIndependentMeasurement* ZDataRepository::CreateIndependentMeasurement(int kind, ZDataBundle*)
{
    ZDataSource* master = nullptr;
    if (kind == ZData::IIndependentMeasurement::TimeKind)
        master = m_masterTime;
    else if (kind == ZData::IIndependentMeasurement::DateTimeKind)
        master = m_masterDateTime;
    // The private index and wavelength columns come with their column kinds.
    auto* masterTime = dynamic_cast<ZTimeMeasurement*>(master);
    if (masterTime == nullptr)
        return nullptr;
    auto* column = new ZTimeMeasurement(ZExperimentUIDManager::Instance().CreateUID(),
                                        kind == ZData::IIndependentMeasurement::DateTimeKind, masterTime);
    m_dataSources.append(column);
    return column;
}

namespace {

// Numbers the prediction data sets of the process; never reset, so that a
// number is not given twice even across workbooks.
int g_predictionSetCounter = 0;

}  // namespace

int ZDataRepository::NextPredictionSetNumber()
{
    return ++g_predictionSetCounter;
}

ZData::IDataBundle1D* ZDataRepository::CreateBundle1D(ZData::IDataBundleOwner* owner)
{
    auto* bundle = new ZDataBundle1D(owner);
    RegisterBundle(bundle);
    return bundle;
}

ZData::IDataBundle2D* ZDataRepository::CreateBundle2D(ZData::IDataBundleOwner* owner)
{
    auto* bundle = new ZDataBundle2D(owner);
    RegisterBundle(bundle);
    return bundle;
}

ZData::IDataBundlenD* ZDataRepository::CreateBundlenD(ZData::IDataBundleOwner* owner)
{
    auto* bundle = new ZDataBundlenD(owner);
    RegisterBundle(bundle);
    return bundle;
}

ZData::IDataBundleFFT* ZDataRepository::CreateBundleFFT(ZData::IDataBundleOwner* owner)
{
    auto* bundle = new ZDataBundleFFT(owner);
    RegisterBundle(bundle);
    return bundle;
}

ZDataToken ZDataRepository::CreateSnapshotMeasurement(int genericType, const QString& name,
                                                      const QUuid& baseSourceId, int snapshotType)
{
    return RegisterNewMeasurement(name, new ZSnapshotMeasurement(ZExperimentUIDManager::Instance().CreateUID(),
                                                                 genericType, baseSourceId, snapshotType));
}

ZData::IDataBundleHistogram* ZDataRepository::CreateBundleHistogram(ZData::IDataBundleOwner* owner)
{
    auto* bundle = new ZDataBundleHistogram(owner);
    RegisterBundle(bundle);
    return bundle;
}

ZData::IDataBundleCurveFit* ZDataRepository::CreateBundleCurveFit(ZData::IDataBundleOwner* owner)
{
    auto* bundle = new ZDataBundleCurveFit(owner);
    RegisterBundle(bundle);
    return bundle;
}
