#pragma once

#include "data/repository/RepositoryFake.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/storage/ZStringCache.h"

namespace TestSupport {

// The process-wide repository while it lives, for data sets that make
// storages of their own: it makes numeric, text and interval caches like the
// repository does (their files go when they close) and counts them. It finds
// no column.
class StorageMakingRepository final : public RepositoryFake {
public:
    QString GetCalibrationRunName() const override { return QString(); }
    ZData::IDataSource* GetDataSource(const QUuid&) const override { return nullptr; }
    void OnLongNameChanged(ZDataSource*, const QString&, const QString&) override {}
    void OnSymbolNameChanged() override {}

    IDataStorage* CreateDataCache(int kind, unsigned capacity, double epsilon, bool keepTrailingEmpty,
                                  bool) override
    {
        ZStorageCacheBase* cache = nullptr;
        if (kind == -1)
            cache = new ZStringCache(keepTrailingEmpty);
        else if (kind == 1)
            cache = new ZDataCache(keepTrailingEmpty);
        else
            return nullptr;
        return Counted(Prepared(cache, capacity, epsilon));
    }
    IDataStorage* CreateStorageCache(IDataStorage* model) override
    {
        switch (model->GetStorageType()) {
        case IDataStorage::DataCacheType:
            return Counted(Prepared(new ZDataCache(0), model->GetCount(), model->GetEpsilon()));
        case IDataStorage::StringCacheType:
            return Counted(Prepared(new ZStringCache(0), model->GetCount(), model->GetEpsilon()));
        case IDataStorage::IntervalCacheType:
            return CreateIntervalCache(model->GetInterval());
        default:
            return nullptr;
        }
    }
    ZIntervalCache* CreateIntervalCache(double interval) override
    {
        ++made;
        return new ZIntervalCache(interval);
    }
    ZModelRangeCache* CreateModelRangeCache(double, double, unsigned) override { return nullptr; }
    ZModelRangeCache* CreateModelRangeCache(double, double, double) override { return nullptr; }
    ZIndexCache* CreateIndexCache() override { return nullptr; }
    int GetInitialCapacity(double, bool) const override { return 1000; }

    // How many storages were made.
    int made = 0;

private:
    static ZStorageCacheBase* Prepared(ZStorageCacheBase* cache, unsigned capacity, double epsilon)
    {
        cache->SetDeleteFileOnClose(true);
        cache->Reserve(capacity);
        cache->SetEpsilon(epsilon);
        return cache;
    }
    IDataStorage* Counted(IDataStorage* storage)
    {
        ++made;
        return storage;
    }
};

}  // namespace TestSupport
