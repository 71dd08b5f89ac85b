// A digits meter's statistics of a run of 10^6 rows, from the request
// (RequestStatistics, after the input's statistics were started anew) to
// the "StatisticsChanged" push the page receives, beside a plain loop that
// computes the same minimum, maximum, mean and standard deviation over the
// same doubles in a std::vector. The meter's road should cost at most twice
// the loop. Repetitions run interleaved (--benchmark_enable_random_
// interleaving).
#include "AppBenchEngine.h"
#include "app/bridge/IJavascriptSink.h"
#include "app/displays/meters/DigitsMeterViewModel.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/experiment/ExperimentEngineSetUp.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "support/BenchApplication.h"
#include "support/BenchQuick.h"


#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kMeterRows = BenchData::Sized(1000000);

// Counts the statistics pushes that reach the page.
class StatisticsPushCounter final : public IJavascriptSink {
public:
    void RunScript(const std::string& script) override
    {
        if (script.find("'StatisticsChanged'") != std::string::npos)
            ++pushes;
    }
    std::atomic<int> pushes{0};
};

// The libraries, a typed column of 10^6 rows in run 1 and a digits meter
// bound to it; the same values in a vector.
class MeterBenchWorld {
public:
    MeterBenchWorld()
    {
        // The statistics worker hands its results to the main thread's
        // queue, where the libraries live.
        IJavascriptSink::SetInstance(&sink);
        ZData::IRepository* repository = ZData::IRepository::Instance();
        const ZDataToken token =
            repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Absorbance"), 1, true);
        AppBenchEngine::EnsureRunOne(token.GetEUID());
        auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(repository->GetDataSource(token.GetEUID()));
        ZData::IDataInfo* run = measurement->FindDataSetByGroup(2, 1);
        if (run == nullptr)
            run = measurement->FindDataSetByGroup(1, 1);
        auto* dataSet = dynamic_cast<ZDataSet*>(run);
        values.reserve(kMeterRows);
        for (int row = 0; row < kMeterRows; ++row) {
            const double value = 0.35 + 0.01 * std::sin(row * 0.001);
            values.push_back(value);
            dataSet->AppendPoint(ZDataValue(static_cast<double>(row)), ZDataValue(value));
        }
        meter = std::make_unique<DigitsMeterViewModel>(QUuid::createUuid(), 5);
        Ask({{"Function", 1},
             {"MeasurementEUID", HandlerParams::EuidText(token.GetEUID())},
             {"UnitType", token.GetUnitType()},
             {"RunNumber", 1}});
    }
    ~MeterBenchWorld()
    {
        meter.reset();
        IJavascriptSink::SetInstance(nullptr);
    }

    void Ask(JsonObject params)
    {
        JSONRPCResponse reply;
        reply.result = true;
        meter->HandleRequest(params, reply);
    }
    // One statistics request answered by its push, computed anew.
    bool RequestFreshStatistics()
    {
        const int before = sink.pushes;
        meter->MainBundle()->RestartInputStatistics(0);
        Ask({{"Function", 4}});
        return BenchData::RunEventsUntil([&] { return sink.pushes > before; });
    }

    StatisticsPushCounter sink;
    std::vector<double> values;
    std::unique_ptr<DigitsMeterViewModel> meter;
};

MeterBenchWorld& World()
{
    return AppBenchEngine::OnComputerSensors<MeterBenchWorld>();
}

void BM_DigitsMeterStatisticsPush(benchmark::State& state)
{
    MeterBenchWorld& world = World();
    for (auto _ : state) {
        if (!world.RequestFreshStatistics()) {
            state.SkipWithError("no statistics push arrived");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMeterRows);
}
BENCHMARK(BM_DigitsMeterStatisticsPush)->Unit(benchmark::kMillisecond);

void BM_PlainLoopStatistics(benchmark::State& state)
{
    const std::vector<double>& values = World().values;
    for (auto _ : state) {
        double minimum = std::numeric_limits<double>::max();
        double maximum = -minimum;
        double sum = 0.0;
        double squares = 0.0;
        for (const double value : values) {
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
            sum += value;
            squares += value * value;
        }
        const double count = static_cast<double>(values.size());
        const double mean = sum / count;
        const double deviation = std::sqrt(std::max(0.0, (squares - count * mean * mean) / (count - 1.0)));
        benchmark::DoNotOptimize(minimum);
        benchmark::DoNotOptimize(maximum);
        benchmark::DoNotOptimize(mean);
        benchmark::DoNotOptimize(deviation);
    }
    state.SetItemsProcessed(state.iterations() * kMeterRows);
}
BENCHMARK(BM_PlainLoopStatistics)->Unit(benchmark::kMillisecond);

}  // namespace
