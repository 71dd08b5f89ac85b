// Alignment of recorded columns: 2 and 5 inputs of up to 10^6 rows aligned
// by index and by time (mode 3, the inputs sampled at different offsets so that
// every other row is interpolated), against reading the same inputs directly
// in blocks. Reported per aligned row, with the heap allocations per row and,
// for the sliced alignment, the longest single step against the slice budget.
// The alignment by time also runs over fewer rows, to show how its cost grows.

#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "support/BenchBundle.h"
#include "support/BenchData.h"
#include "support/BenchDataSetColumn.h"
#include "support/HeapAllocations.h"
#include "support/ThreadClock.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace BundleAlignBenchmarks {

namespace {

constexpr int MaxRows = 1000000;
constexpr double SamplePeriod = 1e-3;
constexpr unsigned ReadBlockRows = 10000;

// A recorded column; column k is sampled k/10 of a period later than the
// first, so aligned by time its rows fall between the master's.
class RecordedColumn final : public BenchData::BenchDataSetColumn {
public:
    RecordedColumn(int k, int rows) : RecordedColumn(k, rows, QUuid::createUuid()) {}

private:
    RecordedColumn(int k, int rows, const QUuid& id) : BenchDataSetColumn(MakeDataSet(k, rows, id), id) {}

    static std::unique_ptr<ZDataSet> MakeDataSet(int k, int rows, const QUuid& id)
    {
        QVector<ZDataValue> times(rows);
        QVector<ZDataValue> values(rows);
        for (int row = 0; row < rows; ++row) {
            times[row] = ZDataValue((row + k / 10.0) * SamplePeriod);
            values[row] = ZDataValue(std::sin(row * 0.001 + k));
        }
        return BenchData::MakeRecordedDataSet(times, values, id);
    }
};

// The columns are made once per input and row count: filling them is not
// measured.
std::vector<std::unique_ptr<RecordedColumn>>& Columns(int count, int rows)
{
    static std::map<int, std::vector<std::unique_ptr<RecordedColumn>>> byRows;
    auto& columns = byRows[rows];
    while (static_cast<int>(columns.size()) < count)
        columns.push_back(std::make_unique<RecordedColumn>(static_cast<int>(columns.size()), rows));
    return columns;
}

void Bind(BenchData::BenchBundle& bundle, int inputs, int rows, int mode)
{
    auto& columns = Columns(inputs, rows);
    for (int k = 0; k < inputs; ++k)
        bundle.BindInput(bundle.CreateInput(), columns[k].get(), columns[k]->DataSetId(), true, false, false);
    bundle.ZDataBundle::SetAlignmentMode(mode);
}

// A bundle of that many bound inputs with one full realignment queued.
std::unique_ptr<BenchData::BenchBundle> FreshBundle(int inputs, int rows, int mode)
{
    auto bundle = std::make_unique<BenchData::BenchBundle>();
    Bind(*bundle, inputs, rows, mode);
    bundle->ClearChangeQueue();
    bundle->ResetAlignment(5, 0, false);
    return bundle;
}

void Report(benchmark::State& state, long long allocations, long long rows)
{
    state.SetItemsProcessed(rows);
    state.counters["allocations_per_row"] =
        static_cast<double>(allocations) / static_cast<double>(std::max(rows, 1LL));
}

// UpdateData over every row, from an empty alignment each time; the
// arguments are the input and row counts.
void AlignAll(benchmark::State& state, int mode)
{
    BenchData::EnsureBundleApplication();
    const int inputs = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    long long allocations = 0;
    std::unique_ptr<BenchData::BenchBundle> bundle;
    for (auto _ : state) {
        state.PauseTiming();
        bundle = FreshBundle(inputs, rows, mode);
        state.ResumeTiming();
        const long long before = HeapAllocationCount();
        bundle->UpdateData(rows, false);
        allocations += HeapAllocationCount() - before;
        if (bundle->GetAlignedCount() < rows - 1) {
            state.SkipWithError("the alignment did not reach the last row");
            break;
        }
    }
    Report(state, allocations, state.iterations() * rows);
}

void BM_AlignByIndex(benchmark::State& state)
{
    AlignAll(state, ZDataBundle::ByIndex);
}

void BM_AlignByValue(benchmark::State& state)
{
    AlignAll(state, ZDataBundle::ByTimeInput);
}

// The same inputs read straight through their chains, block by block.
void BM_ReadInputsDirectly(benchmark::State& state)
{
    BenchData::EnsureBundleApplication();
    const int inputs = static_cast<int>(state.range(0));
    BenchData::BenchBundle bundle;
    Bind(bundle, inputs, MaxRows, ZDataBundle::NoAlignment);
    QVector<ZDataValue> values;
    values.reserve(ReadBlockRows);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = HeapAllocationCount();
        for (int k = 0; k < inputs; ++k) {
            ZDataInput* input = bundle.GetInput(k);
            for (unsigned first = 0; first < static_cast<unsigned>(MaxRows); first += ReadBlockRows) {
                unsigned count = ReadBlockRows;
                input->GetDependentValues(first, count, values);
                benchmark::DoNotOptimize(values.constData());
            }
        }
        allocations += HeapAllocationCount() - before;
    }
    Report(state, allocations, state.iterations() * MaxRows);
}

// The sliced alignment as the change timer runs it: the longest single step
// against the slice budget the step started with, on the wall clock and in
// processor time.
void BM_SlicedAlignByValue(benchmark::State& state)
{
    BenchData::EnsureBundleApplication();
    const int inputs = static_cast<int>(state.range(0));
    double longest = 0.0;
    double longestProcessor = 0.0;
    double budgetThen = 0.0;
    std::unique_ptr<BenchData::BenchBundle> bundle;
    for (auto _ : state) {
        state.PauseTiming();
        bundle = FreshBundle(inputs, MaxRows, ZDataBundle::ByTimeInput);
        state.ResumeTiming();
        QElapsedTimer clock;
        int steps = 0;
        while (!bundle->GetChangeQueue().IsEmpty() && steps < 100000) {
            const double budget = bundle->GetSliceBudget();
            const double processorStart = BenchData::ThreadMilliseconds();
            clock.start();
            bundle->AlignStep();
            const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            longestProcessor = std::max(longestProcessor, BenchData::ThreadMilliseconds() - processorStart);
            if (elapsed > longest) {
                longest = elapsed;
                budgetThen = budget;
            }
            ++steps;
        }
    }
    state.SetItemsProcessed(state.iterations() * MaxRows);
    state.counters["longest_step_ms"] = longest;
    state.counters["longest_step_cpu_ms"] = longestProcessor;
    state.counters["budget_ms"] = budgetThen;
}

}  // namespace

BENCHMARK(BM_AlignByIndex)->Args({2, MaxRows})->Args({5, MaxRows})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AlignByValue)
    ->Args({2, 10000})
    ->Args({2, 100000})
    ->Args({2, MaxRows})
    ->Args({5, 10000})
    ->Args({5, 100000})
    ->Args({5, MaxRows})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ReadInputsDirectly)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SlicedAlignByValue)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace BundleAlignBenchmarks
