#include "core/events/ZDelegate.h"
#include "data/adapters/ZDataAdapter.h"
#include "data/analysis/ZDataStats.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "support/BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <vector>

// The statistics of an input against a plain Welford loop over the same
// values, and the cost of an append of 100 values to 10^6.
namespace DataStatsBench {

// A column held in memory, read as a data set would be.
class MemoryColumn final : public ZDataAdapter {
public:
    MemoryColumn() : ZDataAdapter(0) {}
    qint32 GetAdapterType() const override { return 0; }
    unsigned GetSampleCount() const override { return static_cast<unsigned>(values.size()); }
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override
    {
        if (first >= static_cast<unsigned>(values.size()))
            return ZDataResultCode::InvalidIndex;
        count = std::min<unsigned>(count, values.size() - first);
        // In place, as a data set's cache copies its records.
        out.resize(static_cast<int>(count));
        std::copy_n(values.constData() + first, count, out.data());
        return ZDataResultCode::NoError;
    }

    QVector<ZDataValue> values;
};

class StatsRun final : public ZEventHandlerHost {
public:
    using Delegate = ZTwoArgDelegate<StatsRun, StatsRun, ZData::IDataRead&, ZData::ZDataStatsEventArgs&>;
    explicit StatsRun(MemoryColumn& column) : m_column(column)
    {
        column.DataStats.AddHandler(Delegate(this, &StatsRun::OnStats));
        stats.SetInput(&column, 0, nullptr);
    }
    ~StatsRun() override { m_column.DataStats.RemoveHandler(Delegate(this, &StatsRun::OnStats)); }
    void OnStats(ZData::IDataRead&, ZData::ZDataStatsEventArgs& args) { complete = args.result.State == 1; }
    // Runs the owner thread's queue until the worker posts a complete list,
    // sleeping between events: a polling loop would take a processor from
    // the worker on a busy machine.
    void WaitComplete()
    {
        while (!complete)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        complete = false;
    }

    ZDataStats stats;
    bool complete = false;

private:
    MemoryColumn& m_column;
};

void FillColumn(MemoryColumn& column, int n)
{
    column.values.reserve(n + 100);
    for (int i = 0; i < n; ++i)
        column.values.append(ZDataValue(1e9 + std::sin(0.001 * i)));
}

// The benchmark's thread plays the data-engine thread: it needs an
// application and a queue for the worker's results.
void Application()
{
    BenchData::MainThreadQueue();
}

void BM_DataStatsMillionValues(benchmark::State& state)
{
    Application();
    MemoryColumn column;
    FillColumn(column, 1000000);
    StatsRun run(column);
    for (auto _ : state) {
        run.stats.HandleInputChange(1, QString());
        run.WaitComplete();
    }
}
// The pass runs on the statistics worker: the CPU column is the process's,
// so that it counts the worker's time and not a loaded machine's queue.
BENCHMARK(BM_DataStatsMillionValues)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_WelfordLoopMillionValues(benchmark::State& state)
{
    std::vector<double> values(1000000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 1e9 + std::sin(0.001 * i);
    for (auto _ : state) {
        double mean = 0.0;
        double squares = 0.0;
        double low = values[0];
        double high = values[0];
        for (size_t i = 0; i < values.size(); ++i) {
            const double y = values[i];
            low = std::min(low, y);
            high = std::max(high, y);
            const double delta = y - mean;
            mean += delta / static_cast<double>(i + 1);
            squares += delta * (y - mean);
        }
        benchmark::DoNotOptimize(std::sqrt(squares / (values.size() - 1)) + low + high);
    }
}
BENCHMARK(BM_WelfordLoopMillionValues)->Unit(benchmark::kMillisecond);

void BM_DataStatsAppendHundredToMillion(benchmark::State& state)
{
    Application();
    MemoryColumn column;
    FillColumn(column, 1000000);
    StatsRun run(column);
    run.stats.HandleInputChange(1, QString());
    run.WaitComplete();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            column.values.append(ZDataValue(1e9 + i));
        run.stats.HandleInputChange(3, QString());
        run.WaitComplete();
    }
}
BENCHMARK(BM_DataStatsAppendHundredToMillion)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(200);

}  // namespace DataStatsBench
