// The adapters of software triggering on the sample path: the soft-trigger
// adapter testing a million samples in change blocks of 100 and 10,000
// while armed and never passing (against the plain loop of
// ConditionTesterBench.cpp), and a relative frame's block read of 100,000
// samples against the same read from the recorded data set above it. Each reports its
// heap allocations per change or read.
#include <benchmark/benchmark.h>

#include "data/adapters/ZDataSetAdapter.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ZStartStopCondition.h"
#include "experiment/triggers/SoftTriggerAdapter.h"
#include "experiment/triggers/ZFrameAdapter.h"
#include "support/BenchData.h"
#include "support/HeapAllocations.h"

// The tests' fakes are header-only; the benchmark measures over the same.
#include "../../tests/experiment/ScriptedValuesAdapter.h"

#include <memory>

namespace TriggerAdapterBenchmarks {

namespace {

using ExperimentTestSupport::ScriptedValuesAdapter;

constexpr int TestedSampleCount = 1'000'000;
constexpr int FrameSampleCount = 100'000;

void FillColumn(ScriptedValuesAdapter& column, int count)
{
    for (int i = 0; i < count; ++i) {
        column.values.append(ZDataValue(0.5 * i));
        column.times.append(ZDataValue(ScriptedValuesAdapter::Interval * i));
    }
}

void BM_SoftTriggerAdapterArmedChanges(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    ScriptedValuesAdapter column;
    FillColumn(column, TestedSampleCount);
    ZStopCondition trigger;
    trigger.SetBehavior(Conditions::BehaviorIsAbove);
    trigger.SetThreshold(ZPhysicalQuantity(2.0e6, 0));
    trigger.SetActive(true);
    trigger.Arm();
    SoftTriggerAdapter adapter(&trigger);
    adapter.SetUpstream(&column);
    adapter.Arm();
    column.Announce(0, block - 1);
    const long long before = HeapAllocationCount();
    for (auto _ : state)
        for (int first = 0; first < TestedSampleCount; first += block)
            column.Announce(first, first + block - 1);
    if (!adapter.IsArmed())
        state.SkipWithError("the trigger fired");
    const double changes = static_cast<double>(state.iterations()) * (TestedSampleCount / block);
    state.counters["allocs_per_change"] = benchmark::Counter(static_cast<double>(HeapAllocationCount() - before) / changes);
    state.SetItemsProcessed(state.iterations() * TestedSampleCount);
    adapter.RemoveFromChain();
}
BENCHMARK(BM_SoftTriggerAdapterArmedChanges)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reads the whole frame (through a relative frame adapter, or straight from
// the recorded data set's adapter above it) into one reused vector.
void ReadFrameBlock(benchmark::State& state, bool throughFrame)
{
    QVector<ZDataValue> times;
    QVector<ZDataValue> values;
    for (int i = 0; i < FrameSampleCount; ++i) {
        times.append(ZDataValue(0.5 * i));
        values.append(ZDataValue(0.25 * i));
    }
    const std::unique_ptr<ZDataSet> dataSet = BenchData::MakeRecordedDataSet(times, values);
    ZDataSetAdapter column(dataSet.get());
    ZFrameAdapter frame(true);
    frame.SetUpstream(&column);
    frame.SetFrameLengths(0.0, 0.5 * (FrameSampleCount - 1));
    frame.SetTriggerValue(0.0);
    ZData::IDataRead& reader = throughFrame ? static_cast<ZData::IDataRead&>(frame) : column;
    if (reader.GetSampleCount() != FrameSampleCount)
        state.SkipWithError("the frame does not cover the data set");
    unsigned count = FrameSampleCount;
    reader.GetDependentValues(0, count, values);
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        count = FrameSampleCount;
        reader.GetDependentValues(0, count, values);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["allocs_per_read"] =
        benchmark::Counter(static_cast<double>(HeapAllocationCount() - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * FrameSampleCount);
    frame.RemoveFromChain();
}

void BM_RelativeFrameBlockRead(benchmark::State& state)
{
    ReadFrameBlock(state, true);
}
BENCHMARK(BM_RelativeFrameBlockRead)->Unit(benchmark::kMicrosecond);

void BM_ColumnBlockRead(benchmark::State& state)
{
    ReadFrameBlock(state, false);
}
BENCHMARK(BM_ColumnBlockRead)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace TriggerAdapterBenchmarks
