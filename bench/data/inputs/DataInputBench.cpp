// A bundle's alignment walks an ordered column index by index through its
// input: here 10^6 rows read through the input's read cache, against the same
// reads asked of the chain beneath the input.

#include "core/files/ApplicationFolders.h"
#include "data/adapters/ZDataSetAdapter.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/storage/ZDataCache.h"
#include "data/values/DataSourceTypes.h"
#include "support/BenchData.h"
#include "support/BenchRecordedColumn.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QUuid>

#include <cmath>
#include <memory>

namespace DataInputBenchmarks {

namespace {

constexpr unsigned RowCount = 1000000;

BenchData::RecordedColumn& Column()
{
    static BenchData::RecordedColumn column(RowCount);
    return column;
}

// An input bound to the column's data set: ordered, so its alignment reads go
// through the read cache.
struct BoundInput {
    BoundInput() { input.SetDataSource(&Column(), Column().DataSetId(), false); }
    ~BoundInput() { input.SetDataSource(nullptr, QUuid(), false); }

    ZDataInput input{nullptr};
};

template <class Read>
void ReadRows(benchmark::State& state, Read read)
{
    for (auto _ : state) {
        double sum = 0.0;
        ZDataValue value;
        for (unsigned i = 0; i < RowCount; ++i) {
            read(i, value);
            sum += value.GetStoredValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * RowCount);
}

void BM_InputReadCache(benchmark::State& state)
{
    BoundInput bound;
    ReadRows(state, [&](unsigned i, ZDataValue& value) {
        bound.input.ReadDependentValueAtIndex(static_cast<int>(i), value);
    });
}

void BM_ChainBeneathInput(benchmark::State& state)
{
    BoundInput bound;
    const ZData::IDataRead& chain = *bound.input.GetUpstream();
    ReadRows(state, [&](unsigned i, ZDataValue& value) { chain.GetDependentValue(i, value); });
}

// The alignment reads both values of a row.
void BM_InputReadCacheBothValues(benchmark::State& state)
{
    BoundInput bound;
    ReadRows(state, [&](unsigned i, ZDataValue& value) {
        ZDataValue time;
        bound.input.ReadIndependentValueAtIndex(static_cast<int>(i), time);
        bound.input.ReadDependentValueAtIndex(static_cast<int>(i), value);
        value += time;
    });
}

void BM_ChainBeneathInputBothValues(benchmark::State& state)
{
    BoundInput bound;
    const ZData::IDataRead& chain = *bound.input.GetUpstream();
    ReadRows(state, [&](unsigned i, ZDataValue& value) {
        ZDataValue time;
        chain.GetIndependentValue(i, time);
        chain.GetDependentValue(i, value);
        value += time;
    });
}

}  // namespace

BENCHMARK(BM_InputReadCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainBeneathInput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputReadCacheBothValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainBeneathInputBothValues)->Unit(benchmark::kMillisecond);

}  // namespace DataInputBenchmarks
