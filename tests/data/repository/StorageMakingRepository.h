#pragma once

#include "data/repository/RepositoryFake.h"

namespace TestSupport {

// The process-wide repository while it lives, for data sets that make
// storages of their own: it makes them as the repository does, except that
// their files always go when they close, and counts them. It finds no column.
class StorageMakingRepository final : public RepositoryFake {
public:
    QString GetCalibrationRunName() const override { return QString(); }

    IDataStorage* CreateDataCache(int kind, unsigned capacity, double epsilon, bool keepTrailingEmpty,
                                  bool) override
    {
        return Counted(ZDataRepository::CreateDataCache(kind, capacity, epsilon, keepTrailingEmpty, true));
    }
    ZIntervalCache* CreateIntervalCache(double interval) override
    {
        return Counted(ZDataRepository::CreateIntervalCache(interval));
    }
    int GetInitialCapacity(double, bool) const override { return 1000; }

    // How many storages were made.
    int made = 0;

private:
    template <class Storage>
    Storage* Counted(Storage* storage)
    {
        if (storage != nullptr)
            ++made;
        return storage;
    }
};

}  // namespace TestSupport
