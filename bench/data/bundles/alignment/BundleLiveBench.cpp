// The live road through a bundle: two columns receive blocks of 500 rows at a
// simulated 10 kHz; each block reaches the bundle through its inputs'
// callbacks, is queued, aligned by the time of the master input (mode 3) and
// announced in one data-changed event. Measured per appended row against
// the same appends into data sets no bundle reads, and, as a counter, the
// delay from the start of an append to the bundle's event.

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "support/BenchBundle.h"
#include "support/BenchData.h"
#include "support/BenchDataSetColumn.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <algorithm>
#include <cmath>
#include <memory>

namespace BundleLiveBenchmarks {

namespace {

constexpr int BlockRows = 500;
constexpr double SamplePeriod = 1e-4;
// Blocks per run: 10^6 rows, 100 s of data.
constexpr int Blocks = 2000;

// A column with one live data set that grows block by block.
class LiveColumn final : public BenchData::BenchDataSetColumn {
public:
    LiveColumn() : LiveColumn(QUuid::createUuid()) {}

private:
    explicit LiveColumn(const QUuid& id) : BenchDataSetColumn(BenchData::MakeRecordedDataSet({}, {}, id), id) {}
};

// Counts the bundle's announced rows.
class EventCounter final : public ZEventHandlerHost {
public:
    explicit EventCounter(ZData::IDataBundle& bundle)
    {
        bundle.DataChanged.AddHandler(
            ZTwoArgDelegate<EventCounter, EventCounter, ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&>(
                this, &EventCounter::OnDataChanged));
    }

    void OnDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args)
    {
        if (args.Reason == ZData::ZBundleDataChangedEventArgs::RowsAligned)
            announced = args.LastIndex;
    }

    int announced = -1;
};

// The next block of rows of every column: time and a slow sine.
struct Blocks500 {
    void Next()
    {
        times.resize(BlockRows);
        values.resize(BlockRows);
        for (int i = 0; i < BlockRows; ++i, ++row) {
            times[i] = ZDataValue(row * SamplePeriod);
            values[i] = ZDataValue(std::sin(row * 0.001));
        }
    }

    QVector<ZDataValue> times;
    QVector<ZDataValue> values;
    long long row = 0;
};

void BM_AppendIntoDataSets(benchmark::State& state)
{
    LiveColumn first;
    LiveColumn second;
    Blocks500 blocks;
    for (auto _ : state) {
        blocks.Next();
        first.DataSet().AppendPoints(blocks.times, blocks.values);
        second.DataSet().AppendPoints(blocks.times, blocks.values);
    }
    state.SetItemsProcessed(state.iterations() * BlockRows);
}

void BM_AppendThroughBundle(benchmark::State& state)
{
    BenchData::EnsureBundleApplication();
    LiveColumn first;
    LiveColumn second;
    BenchData::BenchBundle bundle;
    EventCounter events(bundle);
    bundle.BindInput(bundle.CreateInput(), &first, first.DataSetId(), true, false, false);
    bundle.BindInput(bundle.CreateInput(), &second, second.DataSetId(), true, false, false);
    bundle.ZDataBundle::SetAlignmentMode(ZDataBundle::ByTimeInput);
    bundle.ProcessPendingChanges();
    Blocks500 blocks;
    double delaySum = 0.0;
    double delayMax = 0.0;
    QElapsedTimer clock;
    for (auto _ : state) {
        blocks.Next();
        clock.start();
        first.DataSet().AppendPoints(blocks.times, blocks.values);
        second.DataSet().AppendPoints(blocks.times, blocks.values);
        // The change timer's tick, at once.
        bundle.ProcessPendingChanges();
        const double delay = static_cast<double>(clock.nsecsElapsed()) / 1000.0;
        delaySum += delay;
        delayMax = std::max(delayMax, delay);
    }
    if (events.announced + 1 < static_cast<int>(blocks.row) - BlockRows)
        state.SkipWithError("the bundle fell behind its inputs");
    state.SetItemsProcessed(state.iterations() * BlockRows);
    state.counters["delay_us"] = delaySum / static_cast<double>(state.iterations());
    state.counters["max_delay_us"] = delayMax;
}

}  // namespace

BENCHMARK(BM_AppendIntoDataSets)->Iterations(Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendThroughBundle)->Iterations(Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendThroughBundle)->Iterations(Blocks / 10)->Unit(benchmark::kMicrosecond);

}  // namespace BundleLiveBenchmarks
