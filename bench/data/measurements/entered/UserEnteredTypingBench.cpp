#include <benchmark/benchmark.h>

#include "data/datasets/IDataEdit.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZStringDataValue.h"
#include "support/BenchData.h"
#include "support/BenchWorld.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <chrono>
#include <memory>

namespace UserEnteredTypingBenchmarks {

namespace {

constexpr int ValueCount = 100'000;
// The stretch measured at each end of the column.
constexpr int Window = 1'000;

// Typed numbers of varying decimals, as a table of readings looks.
QStringList TypedNumbers()
{
    QStringList texts;
    texts.reserve(ValueCount);
    for (int i = 0; i < ValueCount; ++i)
        texts.append(QString::number(i * 0.25 + (i % 7) * 0.001, 'f', 1 + i % 3));
    return texts;
}

// Typing keyed-in numbers into an automatic column, one row at a time: the
// type and decimals detection must keep the cost of a row flat, so the
// per-value cost near the end of 10^5 rows matches that at the start.
void BM_UserEnteredTypingCostStaysFlat(benchmark::State& state)
{
    BenchData::Staging();
    BenchData::LetTheWorldGo();
    ZDataRepository::Create();
    const QStringList texts = TypedNumbers();
    using Clock = std::chrono::steady_clock;
    double startNs = 0.0;
    double endNs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto column = std::make_unique<ZUserEnteredDataMeasurement>(QUuid::createUuid(), 3, 2, false);
        QUuid id;
        column->CreateNextDataSet(id, QString());
        ZData::IDataEdit* edit = column->GetDataEdit(id);
        state.ResumeTiming();

        Clock::time_point windowStart = Clock::now();
        for (int i = 0; i < ValueCount; ++i) {
            if (i == ValueCount - Window)
                windowStart = Clock::now();
            edit->AppendStringPoint(ZDataValue(static_cast<double>(i)), ZStringDataValue(texts[i]));
            if (i == Window - 1)
                startNs = std::chrono::duration<double, std::nano>(Clock::now() - windowStart).count() / Window;
        }
        endNs = std::chrono::duration<double, std::nano>(Clock::now() - windowStart).count() / Window;

        state.PauseTiming();
        if (column->GetValueType() != 1 || column->GetDataSetByID(id)->GetSampleCount() != ValueCount)
            state.SkipWithError("the typed numbers were not all taken as numbers");
        column.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_value_first_1000"] = startNs;
    state.counters["ns_per_value_last_1000"] = endNs;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ValueCount));
    ZDataRepository::Destroy();
}
BENCHMARK(BM_UserEnteredTypingCostStaysFlat)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace UserEnteredTypingBenchmarks
