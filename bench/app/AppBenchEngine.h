#pragma once

// What the app benchmarks over the real libraries share: the libraries with
// the computer's own sensors as their world, and run 1 of a column filled
// with values.
#include "app/bridge/JsonValue.h"
#include "app/viewmodels/experiment/ExperimentEngineSetUp.h"
#include "core/files/ApplicationFolders.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZDataValue.h"
#include "support/BenchApplication.h"
#include "support/BenchData.h"
#include "support/BenchWorld.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>
#include <string_view>
#include <vector>

namespace AppBenchEngine {

// The libraries as the engine's start makes them, with the computer's
// sensors from the shipped resources beside the program, on the main
// thread's queue, and a staging folder for the recorded columns' caches:
// the world of every app benchmark over them. What a benchmark makes over
// them is one of its parts, kept as long as the libraries and let go before
// them.
class ComputerSensorLibraries {
public:
    ComputerSensorLibraries()
    {
        BenchData::MainThreadQueue();
        ExperimentTestSupport::StartLibrariesWithComputerSensors(
            QDir(QCoreApplication::applicationDirPath())
                .absoluteFilePath(QStringLiteral("../src/Assets/BundleResources")));
    }
    ~ComputerSensorLibraries()
    {
        parts.Clear();
        ExperimentTestSupport::StopLibraries();
    }
    ComputerSensorLibraries(const ComputerSensorLibraries&) = delete;
    ComputerSensorLibraries& operator=(const ComputerSensorLibraries&) = delete;

    BenchData::KeptByType parts;

private:
    BenchData::WorldStaging m_staging;
};

// The part of that type over the computer's libraries, made on first use.
template <class Part>
Part& OnComputerSensors()
{
    return BenchData::TheWorld<ComputerSensorLibraries>().parts.Get<Part>();
}

// Records an empty run 1 unless the column has one: a manual sampling
// started and stopped makes run 1 of every column that follows runs.
inline void EnsureRunOne(const QUuid& column)
{
    ZData::IDataMeasurement* measurement = ZData::IRepository::Instance()->GetSourceWithDataSets(column);
    if (measurement == nullptr || measurement->FindDataSetByGroup(1, 1) != nullptr)
        return;
    ZData::IRepositoryRunControl* runs = ZData::IRepository::Instance()->GetRunControl();
    runs->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
    runs->StopManualSampling();
}

// Appends the values to the column's run 1 at rows 0, 1, 2 ...
inline void RecordRunOne(const QUuid& column, const std::vector<double>& values)
{
    ZData::IDataMeasurement* measurement = ZData::IRepository::Instance()->GetSourceWithDataSets(column);
    auto* dataSet = dynamic_cast<ZDataSet*>(measurement != nullptr ? measurement->FindDataSetByGroup(1, 1) : nullptr);
    if (dataSet == nullptr)
        return;
    QVector<ZDataValue> rows;
    QVector<ZDataValue> numbers;
    for (std::size_t i = 0; i < values.size(); ++i) {
        rows.append(ZDataValue(static_cast<double>(i)));
        numbers.append(ZDataValue(values[i]));
    }
    dataSet->AppendPoints(rows, numbers, true);
}

// How many entries the answer's array member holds; 0 when the answer has
// no such array.
inline std::size_t ArrayLength(const JsonValue& answer, std::string_view member)
{
    if (!answer.IsObject())
        return 0;
    const auto found = answer.AsObject().find(member);
    return found != answer.AsObject().end() && found->second.IsArray() ? found->second.AsArray().size() : 0;
}

}  // namespace AppBenchEngine
