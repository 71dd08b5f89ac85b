/*
 * Keeps the repository's data bundles in a map by bundle id and creates the bundles and
 * independent columns that use it. Each bundle factory here passes its new object to
 * RegisterBundle, so from then on the repository holds it and callers only borrow the pointer.
 * Removal has two steps: ReleaseBundle cuts the ties and queues the bundle, and
 * DeleteQueuedBundles frees it later. DeleteAllBundles goes through the same queue but empties it
 * at once. Independent columns take another path and are appended to the source index.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "core/threads/ZTimer.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/kinds/ZDataBundle1D.h"
#include "data/bundles/kinds/ZDataBundle2D.h"
#include "data/bundles/kinds/ZDataBundleCurveFit.h"
#include "data/bundles/kinds/ZDataBundleFFT.h"
#include "data/bundles/kinds/ZDataBundleHistogram.h"
#include "data/bundles/kinds/ZDataBundlenD.h"
#include "data/calculated/ICalculationMeasurement.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/independent/ZIndexMeasurement.h"
#include "data/measurements/video/ZSnapshotMeasurement.h"
#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/measurements/independent/ZWavelengthMeasurement.h"
#include "data/repository/SourceIndex.h"

// An id maps to one bundle: a different bundle already held under it is released, and the insert
// then overwrites its entry.
void ZDataRepository::RegisterBundle(ZDataBundle* bundle)
{
    if (bundle == nullptr)
        return;
    ZDataBundle* kept = m_bundles.value(bundle->GetBundleId(), nullptr);
    // Registering the same bundle twice must not release it, or the map would keep a pointer that
    // is queued for deletion.
    if (kept != nullptr && kept != bundle)
        ReleaseBundle(kept);
    m_bundles.insert(bundle->GetBundleId(), bundle);
}

// The argument only supplies the id; what is released is the bundle the map holds. An id no longer
// in the map is ignored, so a repeated call queues nothing twice.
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

// Does not touch the map: the caller must remove or overwrite the entry, or lookups would still
// find a bundle about to be freed.
void ZDataRepository::ReleaseBundle(ZDataBundle* bundle)
{
    bundle->ClearOwner();
    bundle->LetGoOfBorrowedParts();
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
    // The map is emptied before any bundle is deleted, so a lookup made during the deletions finds
    // nothing.
    const QList<ZDataBundle*> kept = m_bundles.values();
    m_bundles.clear();
    for (ZDataBundle* bundle : kept) {
        bundle->ClearOwner();
        m_bundlesToDelete.append(bundle);
    }
    // Also frees bundles that earlier releases had left in the queue.
    DeleteQueuedBundles();
}

// Returns null, with nothing registered, for an unknown kind or when a time kind has no built-in
// column to build on.
ZData::IIndependentMeasurement* ZDataRepository::CreateIndependentMeasurement(int kind, ZDataBundle*)
{
    const QUuid euid = ZExperimentUIDManager::Instance().CreateUID();
    // Two pointers to one object: the source index takes it as a data source, the caller gets its
    // independent-measurement face.
    ZDataSource* column = nullptr;
    ZData::IIndependentMeasurement* face = nullptr;
    switch (kind) {
    case ZData::IIndependentMeasurement::TimeKind:
    case ZData::IIndependentMeasurement::DateTimeKind: {
        const bool dateTime = kind == ZData::IIndependentMeasurement::DateTimeKind;
        auto* master = dynamic_cast<ZTimeMeasurement*>(dateTime ? m_masterDateTime : m_masterTime);
        if (master == nullptr)
            return nullptr;
        auto* time = new ZTimeMeasurement(euid, dateTime, master);
        column = time;
        face = time;
        break;
    }
    case ZData::IIndependentMeasurement::IndexKind: {
        // Not persistent: a bundle's own index is no master and takes its
        // names from the built-in one.
        auto* index = new ZIndexMeasurement(euid);
        index->SetVisible(false);
        column = index;
        face = index;
        break;
    }
    case ZData::IIndependentMeasurement::WavelengthKind: {
        auto* wavelength = new ZWavelengthMeasurement(euid, dynamic_cast<ZWavelengthMeasurement*>(m_masterWavelength));
        wavelength->SetVisible(false);
        column = wavelength;
        face = wavelength;
        break;
    }
    default:
        return nullptr;
    }
    m_sourceIndex->Append(column);
    return face;
}

namespace {

// Numbers the prediction data sets of the process; never reset, so that a
// number is not given twice even across workbooks.
int g_predictionSetCounter = 0;

}  // namespace

int ZDataRepository::NextPredictionSetNumber()
{
    // Incremented before it is returned, so the first number is 1 and the next 2.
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

// A snapshot is a column, not a bundle: it goes to RegisterNewMeasurement and the caller gets a
// token instead of a pointer.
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
