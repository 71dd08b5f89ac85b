#pragma once

#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/sources/ConstantAnswerColumn.h"
#include "data/storage/IDataStorage.h"
#include "data/values/DataSourceTypes.h"

namespace TestSupport {

// A time-based measurement column of the base kind with numeric values,
// recording into run data sets; the test sets its type and renaming
// permission.
class FakeDataMeasurement final : public ConstantAnswerColumn<ZDataMeasurementFace<ZDataMeasurement>> {
public:
    explicit FakeDataMeasurement(const QUuid& euid = QUuid::createUuid()) : ConstantAnswerColumn(euid)
    {
        SetDataGroup(1);
    }

    // A data set of that group made with fresh storages from the repository;
    // answers its id, null when no storage could be made.
    QUuid Add(int dataGroupType, int dataGroupNumber, const QUuid& id = QUuid::createUuid(),
              const QString& name = QString())
    {
        IDataStorage* independent = nullptr;
        IDataStorage* dependent = nullptr;
        CreateStorages(1, 1, independent, dependent, 0.0, false);
        QUuid made;
        CreateDataSetWithStorages(made, dataGroupType, dataGroupNumber, id, name, 1, false, independent, dependent,
                                  QString());
        return made;
    }

    int GetDataSourceType() const override { return type; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return true; }
    int GetNaturalIndependentVariableType(int) const override { return 1; }
    int GetIndependentVariableType() const override { return 1; }

    bool PermitsDataSetRenaming() const override { return permitsRenaming; }
    bool IsDataSetLive(const QUuid&) const override { return live; }

    int type = ZDataSourceType::SensorMeasurement;
    bool permitsRenaming = false;
    // Every data set reports itself live (collected at a constant period).
    bool live = false;
};

}  // namespace TestSupport
