#pragma once

#include "data/repository/RepositoryFake.h"

namespace TestSupport {

// The process-wide repository while it lives, as the data sets see it: only
// its name texts, set here. It finds no column and makes no storage.
class FakeRepository final : public RepositoryFake {
public:
    QString GetCalibrationRunName() const override { return calibrationRunName; }

    IDataStorage* CreateDataCache(int, unsigned, double, bool, bool) override { return nullptr; }
    IDataStorage* CreateStorageCache(IDataStorage*) override { return nullptr; }
    ZIntervalCache* CreateIntervalCache(double) override { return nullptr; }
    ZModelRangeCache* CreateModelRangeCache(double, double, unsigned) override { return nullptr; }
    ZModelRangeCache* CreateModelRangeCache(double, double, double) override { return nullptr; }
    ZIndexCache* CreateIndexCache() override { return nullptr; }
    int GetInitialCapacity(double, bool) const override { return 0; }

    QString calibrationRunName = QStringLiteral("!CalibrationRun!");
};

}  // namespace TestSupport
