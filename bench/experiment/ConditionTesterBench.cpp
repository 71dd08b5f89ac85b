// A start or stop condition's test of every new sample: the tester adapter
// over a million values in change blocks of 1, 100 and 10,000 (the level
// never met) against a plain loop testing the same doubles; and a recording
// of a million samples into a sensor column with and without an armed stop
// condition on it. Each reports its heap allocations per change or block.
#include <benchmark/benchmark.h>

#include "core/support/NumberHelpers.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/ZDataRepository.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ConditionTesterAdapter.h"
#include "experiment/conditions/ZStartStopCondition.h"
#include "support/BenchData.h"
#include "support/HeapAllocations.h"

// The tests' fakes are header-only; the benchmark measures over the same.
#include "../../tests/experiment/ScriptedValuesAdapter.h"
#include "../../tests/hardware/api/FakeHardwareMeasurement.h"

#include <cfloat>
#include <memory>
#include <vector>

namespace ConditionTesterBenchmarks {

namespace {

constexpr int TestedSampleCount = 1'000'000;
constexpr double NeverMetLevel = 2.0e6;

double TestedValue(int i)
{
    return 0.5 * i;
}

void ArmNeverMet(ZStartStopCondition& condition)
{
    condition.SetBehavior(Conditions::BehaviorIsAbove);
    condition.SetThreshold(ZPhysicalQuantity(NeverMetLevel, 0));
    condition.SetActive(true);
    condition.Arm();
}

void BM_TesterAdapterChanges(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    ExperimentTestSupport::ScriptedValuesAdapter values;
    for (int i = 0; i < TestedSampleCount; ++i) {
        values.values.append(ZDataValue(TestedValue(i)));
        values.times.append(ZDataValue(0.001 * i));
    }
    ZStopCondition condition;
    ArmNeverMet(condition);
    std::unique_ptr<ConditionTesterAdapter> adapter(condition.CreateTesterAdapter());
    adapter->SetUpstream(&values);
    values.Announce(0, block - 1);
    const long long before = HeapAllocationCount();
    for (auto _ : state)
        for (int first = 0; first < TestedSampleCount; first += block)
            values.Announce(first, first + block - 1);
    if (!condition.IsActive())
        state.SkipWithError("the level was met");
    const double changes = static_cast<double>(state.iterations()) * (TestedSampleCount / block);
    state.counters["allocs_per_change"] = benchmark::Counter(static_cast<double>(HeapAllocationCount() - before) / changes);
    state.SetItemsProcessed(state.iterations() * TestedSampleCount);
    adapter->RemoveFromChain();
}
BENCHMARK(BM_TesterAdapterChanges)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The yardstick's loop, kept out of line so that an instruction count can
// tell it from the filling of its vector.
[[gnu::noinline]] int CountPlainPasses(const std::vector<double>& doubles)
{
    int passed = 0;
    for (double value : doubles)
        passed += CompareWithTolerance(value, NeverMetLevel, ConditionTester::Tolerance) >= 0 ? 1 : 0;
    return passed;
}

// The yardstick: the same doubles tested against the level in a plain loop.
void BM_PlainToleranceLoop(benchmark::State& state)
{
    std::vector<double> doubles;
    for (int i = 0; i < TestedSampleCount; ++i)
        doubles.push_back(TestedValue(i));
    for (auto _ : state) {
        int passed = CountPlainPasses(doubles);
        benchmark::DoNotOptimize(passed);
    }
    state.SetItemsProcessed(state.iterations() * TestedSampleCount);
}
BENCHMARK(BM_PlainToleranceLoop)->Unit(benchmark::kMillisecond);

constexpr int RecordedBlockSize = 500;
constexpr int RecordedBlockCount = TestedSampleCount / RecordedBlockSize;
constexpr double RecordedPeriod = 0.001;

// A million samples in blocks of 500 into a sensor column's new run, with
// or without a stop condition armed on the column.
void RecordMillionSamples(benchmark::State& state, bool withStopCondition)
{
    BenchData::Staging();
    ZDataRepository::Create();
    ZDataRepository* repository = ZDataRepository::Instance();
    TestSupport::FakeSensor sensor;
    TestSupport::FakeHardwareMeasurement hardware(&sensor);
    hardware.samplePeriod = RecordedPeriod;
    hardware.live = false;
    auto* column = new ZSensorMeasurement(hardware.uuid);
    column->AttachHardwareMeasurement(&hardware);
    repository->AddDataSource(column);
    std::vector<double> pairs;
    for (int k = 0; k < TestedSampleCount; ++k) {
        pairs.push_back(k * RecordedPeriod);
        pairs.push_back(TestedValue(k));
    }
    unsigned run = 0;
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        repository->GetRunControl()->StartRecording(1, ++run, QString(), 1, 0.0, false, DBL_MAX);
        std::unique_ptr<ZStopCondition> condition;
        if (withStopCondition) {
            condition = std::make_unique<ZStopCondition>();
            condition->SetDataSource(hardware.uuid);
            ArmNeverMet(*condition);
            if (condition->GetConditionBundle() == nullptr)
                state.SkipWithError("the condition has no bundle");
        }
        state.ResumeTiming();
        const long long before = HeapAllocationCount();
        for (int b = 0; b < RecordedBlockCount; ++b)
            hardware.Deliver(pairs.data() + 2 * b * RecordedBlockSize, RecordedBlockSize);
        allocations += HeapAllocationCount() - before;
        state.PauseTiming();
        if (condition != nullptr && !condition->IsActive())
            state.SkipWithError("the level was met");
        condition.reset();
        repository->GetRunControl()->StopRecording();
        state.ResumeTiming();
    }
    state.counters["allocs_per_block"] =
        benchmark::Counter(static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * RecordedBlockCount));
    state.SetItemsProcessed(state.iterations() * TestedSampleCount);
    ZDataRepository::Destroy();
}

void BM_RecordingWithoutCondition(benchmark::State& state)
{
    RecordMillionSamples(state, false);
}
BENCHMARK(BM_RecordingWithoutCondition)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RecordingWithArmedStopCondition(benchmark::State& state)
{
    RecordMillionSamples(state, true);
}
BENCHMARK(BM_RecordingWithArmedStopCondition)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace ConditionTesterBenchmarks
