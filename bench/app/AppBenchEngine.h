#pragma once

// What the app benchmarks over the real libraries share: the libraries
// started once for the whole program with the computer's own sensors, a
// staging folder for the recorded columns' caches, and run 1 of a column
// filled with values.
#include "app/bridge/JsonValue.h"
#include "app/viewmodels/experiment/ExperimentEngineSetUp.h"
#include "core/files/ApplicationFolders.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataValue.h"
#include "support/BenchApplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>
#include <string_view>
#include <vector>

namespace AppBenchEngine {

// Starts the libraries with the computer's sensors from the shipped
// resources beside the program, once for the whole process: every app
// benchmark that needs them shares them.
inline void StartLibrariesOnce()
{
    BenchData::Application();
    if (ZData::IRepository::Instance() == nullptr)
        ExperimentTestSupport::StartLibrariesWithComputerSensors(
            QDir(QCoreApplication::applicationDirPath())
                .absoluteFilePath(QStringLiteral("../src/Assets/BundleResources")));
}

// Points the staging folder at the given one and starts the libraries
// unless they run already.
inline void StartLibraries(const QTemporaryDir& staging)
{
    SetExperimentStagingPath(QDir(staging.path()));
    CreateStagingSubfolders();
    StartLibrariesOnce();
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
