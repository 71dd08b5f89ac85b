// The bar graph's bar read (code 7): 10^5 bars of the shared default
// columns, every bar's value text and number read from the first bar on
// through the bar graph's n-dimensional interface. The floor is a plain loop
// that builds the same two arrays from the same values held in a vector,
// texts written with QString::number. Repetitions run interleaved
// (--benchmark_enable_random_interleaving).
#include "AppBenchEngine.h"
#include "app/displays/graph/BarGraphViewModel.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBarBenchRows = 100000;
constexpr char kBarBenchPlotArea[] = "{00000001-0000-4000-8000-0000000000d1}";

std::string BarBenchText(const JsonValue& result, const char* key)
{
    if (!result.IsObject())
        return std::string();
    const auto found = result.AsObject().find(key);
    return found != result.AsObject().end() && found->second.IsString() ? found->second.AsString() : std::string();
}

// The libraries with the computer's sensors, a bar graph set up
// with the default columns and an interface over run 1 of the values, and
// both columns' run 1 filled with the rows.
class BarBenchEngine {
public:
    BarBenchEngine()
    {
        for (int i = 0; i < kBarBenchRows; ++i)
            values.push_back(static_cast<double>(i % 89) * 0.5);
        m_bars = std::make_unique<BarGraphViewModel>(QUuid::createUuid());
        Ask({{"Function", 39}, {"PlotAreaID", kBarBenchPlotArea}});
        const std::string none = QUuid().toString(QUuid::WithBraces).toStdString();
        const JsonValue setUp =
            Ask({{"Function", 32}, {"XAxisID", none}, {"YAxisID", none}, {"PlotAreaID", kBarBenchPlotArea}});
        axisId = BarBenchText(setUp, "YAxisID");
        const QUuid valueColumn = BarGraphViewModel::DefaultValueColumn();
        interfaceId = BarBenchText(Ask({{"Function", 4}, {"RunNumber", 1}, {"SpecialRunNumber", 0}, {"AxisID", axisId},
                                        {"MeasurementID", valueColumn.toString(QUuid::WithBraces).toStdString()}}),
                                   "DataInterfaceID");
        AppBenchEngine::RecordRunOne(BarGraphViewModel::DefaultLabelColumn(), values);
        AppBenchEngine::RecordRunOne(valueColumn, values);
    }

    JsonValue Ask(const JsonObject& params)
    {
        JSONRPCResponse reply;
        reply.result = true;
        m_bars->HandleRequest(params, reply);
        return reply.result;
    }

    std::vector<double> values;
    std::string axisId;
    std::string interfaceId;

private:
    std::unique_ptr<BarGraphViewModel> m_bars;
};

BarBenchEngine& BarEngine()
{
    return AppBenchEngine::OnComputerSensors<BarBenchEngine>();
}

void BM_BarGraphReadBars(benchmark::State& state)
{
    BarBenchEngine& engine = BarEngine();
    const JsonObject request{{"Function", 7}, {"AxisID", engine.axisId}, {"DataInterfaceID", engine.interfaceId},
                             {"BeginDataIndex", 0}};
    std::size_t rows = 0;
    for (auto _ : state) {
        const JsonValue answer = engine.Ask(request);
        rows = AppBenchEngine::ArrayLength(answer, "YDataValues");
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BarGraphReadBars)->Unit(benchmark::kMillisecond);

// The floor: the same arrays from the values in a plain vector.
void BM_BarGraphReadPlainLoop(benchmark::State& state)
{
    BarBenchEngine& engine = BarEngine();
    for (auto _ : state) {
        JsonArray texts;
        JsonArray numbers;
        texts.reserve(engine.values.size());
        numbers.reserve(engine.values.size());
        for (double value : engine.values) {
            texts.emplace_back(QString::number(value).toStdString());
            numbers.emplace_back(value);
        }
        JsonObject result{{"YDataStrings", std::move(texts)}, {"YDataValues", std::move(numbers)}};
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = static_cast<double>(engine.values.size());
}
BENCHMARK(BM_BarGraphReadPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
