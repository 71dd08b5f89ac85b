#pragma once

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include "data/repository/RepositoryFake.h"

namespace TestSupport {

// The process-wide repository while it lives, as the data sources see it: it
// writes what the sources tell it, and the generic-type notices raised on
// their behalf, into a shared log ("OnLongNameChanged(old,new)",
// "OnSymbolNameChanged", "GenericTypeUnitChanged(type,unit)"), and finds the
// columns the test registers. Makes no storage.
class FakeSourceRepository final : public RepositoryFake {
public:
    explicit FakeSourceRepository(QStringList& log);

    void Register(ZData::IDataSource& source);
    void Unregister(const ZData::IDataSource& source);

    QString GetCalibrationRunName() const override;
    ZData::IDataSource* GetDataSource(const QUuid& euid) const override;
    void OnLongNameChanged(ZDataSource* source, const QString& oldName, const QString& newName) override;
    void OnSymbolNameChanged() override;

    IDataStorage* CreateDataCache(int, unsigned, double, bool, bool) override { return nullptr; }
    IDataStorage* CreateStorageCache(IDataStorage*) override { return nullptr; }
    ZIntervalCache* CreateIntervalCache(double) override { return nullptr; }
    ZModelRangeCache* CreateModelRangeCache(double, double, unsigned) override { return nullptr; }
    ZModelRangeCache* CreateModelRangeCache(double, double, double) override { return nullptr; }
    ZIndexCache* CreateIndexCache() override { return nullptr; }
    int GetInitialCapacity(double, bool) const override { return 0; }

    // The source of the last OnLongNameChanged.
    ZDataSource* lastRenamedSource = nullptr;

private:
    void OnGenericTypeUnitChanged(ZData::IRepository& sender, ZData::ZDataSourceGenericTypeUnitChangedArgs& args);

    QStringList& m_log;
    QHash<QUuid, ZData::IDataSource*> m_sources;
};

}  // namespace TestSupport
