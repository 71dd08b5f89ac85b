#pragma once

#include "data/repository/IRepository.h"

// Named by the data sources' block below.
class ZDataSource;

class IDataStorage;
class ZDataParameterManager;
class ZIndexCache;
class ZIntervalCache;
class ZModelRangeCache;

// The process-wide data repository. Only its access points and the storage
// factories are declared so far; the repository itself implements them.
// Every storage made here is owned by the caller.
class ZDataRepository : public ZData::IRepository {
public:
    // The repository, or null while there is none.
    static ZDataRepository* Instance();
    // The process-wide parameter manager, or null.
    static ZDataParameterManager* GetDataParameterManager();

    // Kind -1 a text cache, kind 1 a numeric cache, each with the
    // keep-trailing-empty flag, the delete-file flag, capacity reserved (at
    // least 1,000 elements) and the epsilon; other kinds make nothing.
    virtual IDataStorage* CreateDataCache(int kind, unsigned capacity, double epsilon, bool keepTrailingEmpty,
                                          bool deleteFileOnClose) = 0;
    // An empty storage of the model's kind and settings; null for kinds that
    // cannot be made empty.
    virtual IDataStorage* CreateStorageCache(IDataStorage* model) = 0;
    virtual ZIntervalCache* CreateIntervalCache(double interval) = 0;
    virtual ZModelRangeCache* CreateModelRangeCache(double begin, double end, unsigned steps) = 0;
    virtual ZModelRangeCache* CreateModelRangeCache(double begin, double end, double increment) = 0;
    virtual ZIndexCache* CreateIndexCache() = 0;
    // The first reservation, in elements, of a new cache for a sample period
    // in seconds.
    virtual int GetInitialCapacity(double period, bool flag) const = 0;

    // What the data sources tell the repository.
    // After a column's long name changed: sensor columns sharing a long name
    // show their channel names.
    virtual void OnLongNameChanged(ZDataSource* source, const QString& oldName, const QString& newName) = 0;
    // After a column's symbol name changed: the sensor columns' symbols are
    // checked again.
    virtual void OnSymbolNameChanged() = 0;

protected:
    // A new repository is the process-wide one until it is destroyed.
    ZDataRepository();
    ~ZDataRepository() override;
};
