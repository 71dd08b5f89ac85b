// The independent columns' k-way merge refill of 2, 4 and 8 inputs of 10^6
// rows against a std::priority_queue merge of the same values, and the heap
// the block merge holds at its peak: it should stay near (k + 1) blocks of
// 100,000 values, whatever the input lengths.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "data/measurements/independent/IndependentValueMerge.h"
#include "data/values/ZDataValue.h"

namespace IndependentMergeBenchmarks {

namespace {

// Length of each input, so a merge of k inputs takes in k times this many values.
constexpr unsigned kRows = 1000000;
// Both merges hand out blocks of this size, so their peak heap figures can be compared.
constexpr unsigned kBlock = 100000;
// Far below the smallest step of 0.001: it joins values that differ by rounding and keeps
// neighbours apart.
constexpr double kTolerance = 1e-9;

// Input i holds the multiples of its own step, so the inputs interleave and
// share some values.
std::vector<std::vector<ZDataValue>> Inputs(int k)
{
    std::vector<std::vector<ZDataValue>> inputs(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
        // With k = 2 the steps are 0.001 and 0.002. Input 0 ends at 999.999 and input 1 at
        // 1999.998, so 500,000 values of input 1 also occur in input 0 and the union has 1,500,000
        // rows.
        const double step = 0.001 * (i + 1);
        inputs[static_cast<std::size_t>(i)].reserve(kRows);
        for (unsigned j = 0; j < kRows; ++j)
            inputs[static_cast<std::size_t>(i)].emplace_back(step * j);
    }
    return inputs;
}

// Serves a vector as a merge input. It keeps a reference and copies nothing up front, so the
// vector must outlive the source.
class MemorySource final : public IndependentBlockSource {
public:
    explicit MemorySource(const std::vector<ZDataValue>& values) : m_values(values) {}
    unsigned GetCount() const override { return static_cast<unsigned>(m_values.size()); }
    ZDataResultCode ReadBlock(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override
    {
        // count comes in as the size asked for and goes out as the size delivered: at first =
        // 950,000 a request for 100,000 gives 50,000. first must not exceed GetCount(), because
        // the subtraction is unsigned.
        count = std::min(count, GetCount() - first);
        values.resize(static_cast<int>(count));
        std::copy_n(m_values.begin() + first, count, values.begin());
        return ZDataResultCode::NoError;
    }

private:
    const std::vector<ZDataValue>& m_values;
};

// A figure for the whole process, which is why callers subtract a reading taken earlier.
std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void BM_BlockMerge(benchmark::State& state)
{
    const auto inputs = Inputs(static_cast<int>(state.range(0)));
    std::vector<MemorySource> sources(inputs.begin(), inputs.end());
    std::size_t rows = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        // Read after the inputs exist and before the merge does, so the difference leaves out the
        // inputs and takes in the merge's own buffers.
        const std::size_t before = HeapInUse();
        IndependentValueMerge merge(kTolerance, kBlock);
        for (const MemorySource& source : sources)
            merge.AddInput(source, 0);
        // Starts again in each iteration so that rows_out is the size of one union, while peak
        // keeps the maximum over the iterations.
        rows = 0;
        // The heap is sampled inside the callback, while the merge is still running and its
        // buffers are still held.
        merge.Run([&](const QVector<ZDataValue>& block) {
            rows += static_cast<std::size_t>(block.size());
            peak = std::max(peak, HeapInUse() - before);
            return ZDataResultCode::NoError;
        });
    }
    // Counts values read, not rows written: 4,000,000 per iteration for k = 4, although shared
    // values come out once.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * inputs.size() * kRows));
    state.counters["rows_out"] = static_cast<double>(rows);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    // The expected peak to hold against peak_MB: for k = 2 it is the size of 300,000 values.
    state.counters["k+1_blocks_MB"] =
        static_cast<double>((inputs.size() + 1) * kBlock * sizeof(ZDataValue)) / 1e6;
}
BENCHMARK(BM_BlockMerge)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The same union through a heap of (value, input) pairs, written out in
// blocks of the same size.
void BM_PriorityQueueMerge(benchmark::State& state)
{
    const auto inputs = Inputs(static_cast<int>(state.range(0)));
    using Entry = std::pair<double, std::size_t>;
    std::size_t rows = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        // std::greater puts the smallest value on top; equal values come out in order of input
        // index.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        // positions[i] is the index of the value that input i currently has in the heap.
        std::vector<std::size_t> positions(inputs.size(), 0);
        for (std::size_t i = 0; i < inputs.size(); ++i)
            heap.emplace(inputs[i][0].ToDouble(), i);
        QVector<ZDataValue> output;
        output.reserve(static_cast<int>(kBlock));
        rows = 0;
        bool any = false;
        double last = 0.0;
        while (!heap.empty()) {
            const auto [value, input] = heap.top();
            heap.pop();
            // The first value is 0.0, the same as the initial last, so without any it would be
            // dropped as a duplicate. Later values are compared with the last one kept, not the
            // last one popped.
            if (!any || std::abs(value - last) > kTolerance) {
                output.append(inputs[input][positions[input]]);
                last = value;
                any = true;
            }
            // The input just popped supplies the next entry, so the heap never holds more than one
            // entry per input. An exhausted input drops out, which ends the loop.
            if (++positions[input] < inputs[input].size())
                heap.emplace(inputs[input][positions[input]].ToDouble(), input);
            if (static_cast<unsigned>(output.size()) == kBlock) {
                rows += kBlock;
                peak = std::max(peak, HeapInUse() - before);
                output.clear();
            }
        }
        // Adds the last, partly filled block, which the loop did not count.
        rows += static_cast<std::size_t>(output.size());
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * inputs.size() * kRows));
    state.counters["rows_out"] = static_cast<double>(rows);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_PriorityQueueMerge)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace IndependentMergeBenchmarks
