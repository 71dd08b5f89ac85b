/*
 * Creates the storage caches that hold column values, either from explicit settings or modelled on
 * an existing storage. CreateStorageCache reads the type of the model and goes through the same
 * creators as direct callers, except for evaluation caches, which are cloned. The caches are
 * returned as plain pointers to new objects, so the caller takes them over. GetInitialCapacity is
 * separate and only works out how many values to reserve.
 */
#include "data/repository/ZDataRepository.h"

#include "data/storage/ZDataCache.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/storage/ZModelRangeCache.h"
#include "data/storage/ZStringCache.h"

#include <algorithm>

namespace {

constexpr int NumericCacheKind = 1;
constexpr int TextCacheKind = -1;
constexpr int ReserveWhileKind2Collects = 10;
constexpr int ReserveWithFlag = 1500;
constexpr int ReserveWithoutPeriod = 1000;
constexpr double MaxPeriodReserve = 1000000.0;

// Reserves the count and takes the settings a new or copied cache needs.
ZStorageCacheBase* Prepared(ZStorageCacheBase* cache, unsigned capacity, double epsilon, bool deleteFileOnClose)
{
    cache->SetDeleteFileOnClose(deleteFileOnClose);
    cache->Reserve(capacity);
    cache->SetEpsilon(epsilon);
    return cache;
}

}  // namespace

IDataStorage* ZDataRepository::CreateDataCache(int kind, unsigned capacity, double epsilon, bool keepTrailingEmpty,
                                               bool deleteFileOnClose)
{
    ZStorageCacheBase* cache = nullptr;
    // Kinds other than 1 and -1 yield null, so callers must check the result.
    if (kind == TextCacheKind)
        cache = new ZStringCache(keepTrailingEmpty);
    else if (kind == NumericCacheKind)
        cache = new ZDataCache(keepTrailingEmpty);
    else
        return nullptr;
    return Prepared(cache, capacity, epsilon, deleteFileOnClose);
}

IDataStorage* ZDataRepository::CreateStorageCache(IDataStorage* model)
{
    if (model == nullptr)
        return nullptr;
    switch (model->GetStorageType()) {
    case IDataStorage::DataCacheType:
    case IDataStorage::StringCacheType: {
        const auto* cache = dynamic_cast<const ZStorageCacheBase*>(model);
        if (cache == nullptr)
            return nullptr;
        const int kind = model->GetStorageType() == IDataStorage::DataCacheType ? NumericCacheKind : TextCacheKind;
        // Only settings are carried over. A model holding 500 values gives a cache with room for
        // 500, but no value is copied here.
        return CreateDataCache(kind, model->GetCount(), model->GetEpsilon(), cache->GetKeepTrailingEmptyFlag() != 0,
                               cache->GetDeleteFileOnClose());
    }
    case IDataStorage::IntervalCacheType:
        return CreateIntervalCache(model->GetInterval());
    case IDataStorage::ModelRangeCacheType: {
        // The type reported by the model is what makes this unchecked cast valid.
        const auto* range = static_cast<const ZModelRangeCache*>(model);
        return CreateModelRangeCache(range->GetBegin(), range->GetEnd(), range->GetSteps());
    }
    case IDataStorage::IndexCacheType:
        return CreateIndexCache();
    case IDataStorage::EvaluationCacheType:
        // A copy evaluates nothing until its column gives it the formula.
        return model->Clone().release();
    default:
        return nullptr;
    }
}

ZIntervalCache* ZDataRepository::CreateIntervalCache(double interval)
{
    return new ZIntervalCache(interval);
}

ZModelRangeCache* ZDataRepository::CreateModelRangeCache(double begin, double end, unsigned steps)
{
    return new ZModelRangeCache(begin, end, steps);
}

// The type of the third argument alone selects the overload: unsigned means a number of steps,
// double an increment.
ZModelRangeCache* ZDataRepository::CreateModelRangeCache(double begin, double end, double increment)
{
    return new ZModelRangeCache(begin, end, increment);
}

ZIndexCache* ZDataRepository::CreateIndexCache()
{
    return new ZIndexCache();
}

int ZDataRepository::GetInitialCapacity(double period, bool flag) const
{
    // This test comes first, so neither the flag nor the period matters in state 2.
    if (m_collectionState == 2)
        return ReserveWhileKind2Collects;
    if (flag)
        return ReserveWithFlag;
    // Seconds of samples to hold, from the slowest band of periods to the
    // fastest; the fastest band is capped before the conversion, which a
    // tiny period would otherwise overflow.
    if (period >= 0.02)
        return static_cast<int>(120.0 / period);
    // Worked values: a period of 0.5 reserves 240, 0.01 reserves 6000 and 0.001 reserves 30000. A
    // period of 0.00001 would give 1500000 and is capped at 1000000.
    if (period >= 0.004)
        return static_cast<int>(60.0 / period);
    if (period >= 0.0005)
        return static_cast<int>(30.0 / period);
    if (period > 0.0)
        return static_cast<int>(std::min(15.0 / period, MaxPeriodReserve));
    // Reached for a zero, negative or NaN period, since those fail each comparison above; no
    // division takes place for them.
    return ReserveWithoutPeriod;
}
