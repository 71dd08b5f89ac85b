#include <benchmark/benchmark.h>

#include "core/files/ApplicationFolders.h"
#include "data/datasets/ZDataSet.h"
#include "data/storage/ZDataCache.h"
#include "support/BenchData.h"

#include <QtCore/QUuid>

#include <cstring>
#include <memory>
#include <vector>

namespace ZDataSetBenchmarks {

namespace {

constexpr unsigned ValueCount = 10'000'000;
constexpr unsigned BlockSize = 10'000;

// A time data set of ten million recorded values in one segment of cache
// files.
class RecordedDataSet {
public:
    RecordedDataSet()
    {
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        times.reserve(ValueCount);
        values.reserve(ValueCount);
        for (unsigned i = 0; i < ValueCount; ++i) {
            times.append(ZDataValue(i * 0.001));
            values.append(ZDataValue(0.5 * i));
        }
        m_dataSet = BenchData::MakeRecordedDataSet(times, values);
    }

    ZDataSet& DataSet() { return *m_dataSet; }

private:
    std::unique_ptr<ZDataSet> m_dataSet;
};

RecordedDataSet& Recorded()
{
    static RecordedDataSet recorded;
    return recorded;
}

// Reads the ten million values in blocks with readBlock(first, block) and
// reports the bytes read.
template <class ReadBlock>
void ReadInBlocks(benchmark::State& state, ReadBlock readBlock)
{
    QVector<ZDataValue> block;
    block.reserve(BlockSize);
    for (auto _ : state) {
        for (unsigned first = 0; first < ValueCount; first += BlockSize) {
            readBlock(first, block);
            benchmark::DoNotOptimize(block.constData());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ValueCount) * ZDataValue::RawSize);
}

// Every display and calculation reads its column in blocks like this.
void ReadTenMillionValuesInBlocks(benchmark::State& state)
{
    ZData::IDataRead& reader = Recorded().DataSet();
    ReadInBlocks(state, [&reader](unsigned first, QVector<ZDataValue>& block) {
        unsigned count = BlockSize;
        reader.GetDependentValues(first, count, block);
    });
}
BENCHMARK(ReadTenMillionValuesInBlocks)->Unit(benchmark::kMillisecond);

// The storage alone, to tell the data set's share of the cost from the
// storage's.
void ReadTenMillionValuesFromTheStorage(benchmark::State& state)
{
    const IDataStorage& storage = *Recorded().DataSet().FindSegment(0)->GetDependentStorage();
    ReadInBlocks(state, [&storage](unsigned first, QVector<ZDataValue>& block) {
        unsigned count = BlockSize;
        storage.GetValues(first, count, block);
    });
}
BENCHMARK(ReadTenMillionValuesFromTheStorage)->Unit(benchmark::kMillisecond);

// The floor: copying the same bytes in the same blocks.
void CopyTenMillionRecordsInBlocks(benchmark::State& state)
{
    std::vector<ZDataValue> source(ValueCount);
    for (unsigned i = 0; i < ValueCount; ++i)
        source[i] = ZDataValue(0.5 * i);
    ReadInBlocks(state, [&source](unsigned first, QVector<ZDataValue>& block) {
        block.resize(BlockSize);
        std::memcpy(block.data(), source.data() + first, BlockSize * sizeof(ZDataValue));
    });
}
BENCHMARK(CopyTenMillionRecordsInBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ZDataSetBenchmarks
