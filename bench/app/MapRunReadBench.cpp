// The map's whole-run read (code 4): 10^5 recorded positions of the
// computer's built-in position sensor with an attached user-entered column,
// read in blocks through the map's bundle into the page's rows with their
// texts and the attached column's extremes. The floor is a plain loop that
// builds the same rows from the same values held in vectors, numbers
// written with QString::number. Repetitions run interleaved
// (--benchmark_enable_random_interleaving).
#include "AppBenchEngine.h"
#include "app/viewmodels/experiment/ExperimentEngineSetUp.h"
#include "app/viewmodels/map/GISMapViewModel.h"
#include "core/files/ApplicationFolders.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "support/BenchQuick.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const int kMapBenchRows = BenchData::Sized(100000);

std::string MapBenchEuid(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toStdString();
}

// The libraries with the computer's sensors, run 1 recorded into
// the position sensor's longitude and latitude and a speed column, and a map
// bound to them.
class MapBenchEngine {
public:
    MapBenchEngine()
    {
        ZData::IRepository& repository = *ZData::IRepository::Instance();
        const QUuid speed = repository.CreateUserEnteredMeasurementWithNewId(QStringLiteral("Speed"), 1, true).GetEUID();
        AppBenchEngine::EnsureRunOne(speed);
        for (int i = 0; i < kMapBenchRows; ++i) {
            longitude.push_back(10.0 + i * 1e-5);
            latitude.push_back(47.0 + i * 1e-5);
            attached.push_back(static_cast<double>(i % 97));
        }
        QUuid longitudeColumn;
        QUuid latitudeColumn;
        for (Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors()) {
            if (sensor->GetId() != GISMapViewModel::kGpsSensorAskedOnly)
                continue;
            for (Drosk::IMeasurement* measurement : sensor->GetMeasurements()) {
                if (measurement->GetId() == 1)
                    longitudeColumn = measurement->GetUuid();
                if (measurement->GetId() == 0)
                    latitudeColumn = measurement->GetUuid();
            }
        }
        AppBenchEngine::RecordRunOne(longitudeColumn, longitude);
        AppBenchEngine::RecordRunOne(latitudeColumn, latitude);
        AppBenchEngine::RecordRunOne(speed, attached);
        m_map = std::make_unique<GISMapViewModel>(QUuid::createUuid());
        Ask({{"Function", 1}, {"RunNumber", 1}});
        Ask({{"Function", 2}, {"UnitType", -1}, {"RunNumber", 1}, {"MeasurementEUID", MapBenchEuid(speed)}});
    }

    JsonValue Ask(const JsonObject& params)
    {
        JSONRPCResponse reply;
        reply.result = true;
        m_map->HandleRequest(params, reply);
        return reply.result;
    }

    std::vector<double> longitude;
    std::vector<double> latitude;
    std::vector<double> attached;

private:
    std::unique_ptr<GISMapViewModel> m_map;
};

MapBenchEngine& MapEngine()
{
    return AppBenchEngine::OnComputerSensors<MapBenchEngine>();
}

void BM_MapWholeRunRead(benchmark::State& state)
{
    MapBenchEngine& engine = MapEngine();
    std::size_t rows = 0;
    for (auto _ : state) {
        const JsonValue answer = engine.Ask({{"Function", 4}, {"RunNumber", 1}});
        rows = AppBenchEngine::ArrayLength(answer, "Data");
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_MapWholeRunRead)->Unit(benchmark::kMillisecond);

// The floor: the same rows from the values in plain vectors.
void BM_MapWholeRunPlainLoop(benchmark::State& state)
{
    MapBenchEngine& engine = MapEngine();
    for (auto _ : state) {
        JsonArray rows;
        for (std::size_t i = 0; i < engine.longitude.size(); ++i) {
            JsonObject row;
            row["Longitude"] = engine.longitude[i];
            row["LongitudeFormatted"] = QString::number(engine.longitude[i], 'f', 2).toStdString();
            row["Latitude"] = engine.latitude[i];
            row["LatitudeFormatted"] = QString::number(engine.latitude[i], 'f', 2).toStdString();
            row["AttachedMeasurementValue"] = engine.attached[i];
            row["AttachedMeasurementFormatted"] = QString::number(engine.attached[i], 'f', 8).toStdString();
            row["IsValueEmpty"] = false;
            rows.emplace_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(engine.longitude.size());
}
BENCHMARK(BM_MapWholeRunPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
