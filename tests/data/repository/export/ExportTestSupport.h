#pragma once

#include "data/datasets/DataSetTestSupport.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/repository/ZDataRepository.h"
#include "data/repository/export/ZDataExport.h"
#include "data/sources/ConstantAnswerColumn.h"
#include "data/storage/StagingFolder.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/FakeHardwareMeasurement.h"
#include "support/TestLocale.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

namespace ExportTests {

// A measurement column of the export's tests: its type, names, unit and
// generic type as the test sets them, with run data sets of given values.
template <class Face>
class Column : public TestSupport::ConstantAnswerColumn<ZDataMeasurementFace<ZDataMeasurement, Face>> {
public:
    Column(int sourceType, const QString& longName, const QString& unitText, bool tracks = true)
        : TestSupport::ConstantAnswerColumn<ZDataMeasurementFace<ZDataMeasurement, Face>>(QUuid::createUuid()),
          type(sourceType),
          unit(unitText),
          tracksRuns(tracks)
    {
        this->SetLongName(longName);
    }

    int GetDataSourceType() const override { return type; }
    // Numbers.
    int GetValueType() const override { return 1; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return tracksRuns; }
    QString GetUnitName() const override { return unit; }
    int GetGenericType() const override { return genericType; }

    // The face's form stays callable beside the test's own.
    using ZDataMeasurementFace<ZDataMeasurement, Face>::AddDataSet;
    // A data set of the group with the values, independent values 0, 1, ...
    QUuid AddDataSet(int groupType, int number, const std::vector<double>& values, const QString& name = QString(),
                     int independentType = 1, const QUuid& id = QUuid::createUuid())
    {
        std::vector<double> rows;
        for (std::size_t i = 0; i < values.size(); ++i)
            rows.push_back(static_cast<double>(i));
        return AddDataSetWith(groupType, number, rows, values, name, independentType, id);
    }
    QUuid AddDataSetWith(int groupType, int number, const std::vector<double>& independent,
                         const std::vector<double>& values, const QString& name, int independentType,
                         const QUuid& wanted = QUuid::createUuid())
    {
        QUuid id;
        this->CreateDataSetWithStorages(id, groupType, number, wanted, name, independentType, false,
                                        TestSupport::NumberStorage(independent), TestSupport::NumberStorage(values),
                                        QString());
        return id;
    }
    QUuid AddRun(int number, const std::vector<double>& values)
    {
        return AddDataSet(1, number, values, QStringLiteral("Run %1").arg(number));
    }

    int type;
    QString unit;
    bool tracksRuns;
    int genericType = 0;
};

using MeasurementColumn = Column<ZData::IDataMeasurement>;

// A sensor column bound to a fake hardware sensor and measurement, as the
// GPS columns are.
class SensorColumn final : public Column<ZData::ISensorMeasurement> {
public:
    SensorColumn(int sensorId, int measurementId, int generic, const QString& longName, const QString& unitText)
        : Column(ZDataSourceType::SensorMeasurement, longName, unitText)
    {
        genericType = generic;
        sensor.typeId = sensorId;
        hardware.id = measurementId;
        hardware.sensor = &sensor;
    }

    Drosk::ISensor* GetHardwareSensor() const override { return const_cast<TestSupport::FakeSensor*>(&sensor); }
    Drosk::IMeasurement* GetHardwareMeasurement() const override
    {
        return const_cast<TestSupport::FakeHardwareMeasurement*>(&hardware);
    }
    bool IsHardwareConnected() const override { return true; }
    bool QueryHardwareMeasurementOption() const override { return false; }

    TestSupport::FakeSensor sensor;
    TestSupport::FakeHardwareMeasurement hardware;
};

// A repository as the data engine makes it, a neutral locale and a folder
// for the exported files.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        ASSERT_NE(repository, nullptr);
    }
    void TearDown() override;

    template <class C, class... Arguments>
    C* Add(Arguments&&... arguments)
    {
        auto* column = new C(std::forward<Arguments>(arguments)...);
        repository->AddDataSource(column);
        return column;
    }
    MeasurementColumn* AddMeasurement(int type, const QString& name, const QString& unit, bool tracksRuns = true)
    {
        return Add<MeasurementColumn>(type, name, unit, tracksRuns);
    }
    // Registers a run with the parameter manager under that name.
    void AddRunName(int number, const QString& name)
    {
        repository->RegisterRun(QUuid::createUuid(), static_cast<unsigned>(number), name);
    }

    QString PathOf(const QString& name) const { return staging.PathOf(name); }
    static QByteArray Read(const QString& path) { return TestSupport::StagingFolder::Bytes(path); }
    // The fixture file's bytes, under tests/fixtures/export.
    static QByteArray Golden(const QString& name);

    TestSupport::TestLocale locale;
    TestSupport::StagingFolder staging;
    ZDataRepository* repository = nullptr;
};

}  // namespace ExportTests
