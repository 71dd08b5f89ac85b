// The numeric cache's sample path and search against their plain baselines:
// appending 10^7 values in blocks of 500 against memcpy into a pre-sized
// mapping, and FindNearestIndex against std::lower_bound.
#include <QtCore/QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "core/files/ApplicationFolders.h"
#include "data/storage/ZDataCache.h"
#include "data/values/ZDataValue.h"
#include "support/BenchData.h"

namespace StorageCacheBenchmarks {

namespace {

// Must stay a multiple of kBlockSize: 10,000,000 / 500 gives exactly 20,000 blocks. With a
// remainder the append loops would store more values than are reported, and the memcpy loop would
// write past the end of its mapping.
constexpr int kValueCount = 10000000;
constexpr int kBlockSize = 500;
// The cast comes before the multiplication so that the product is formed in size_t rather than
// int.
constexpr size_t kBytes = static_cast<size_t>(kValueCount) * ZDataValue::RawSize;


// Holds 0 to 0.499 in steps of 0.001. AppendAll repeats the same block, so the stored values fall
// back to 0 after every 500 and are not in ascending order as a whole.
QVector<ZDataValue> Block()
{
    QVector<ZDataValue> block;
    for (int i = 0; i < kBlockSize; ++i)
        block.append(ZDataValue(0.001 * i));
    return block;
}

// Stops the program on a failed append, since a cache that took only part of the values would
// report too short a time.
void AppendAll(ZDataCache& cache, const QVector<ZDataValue>& block)
{
    for (int written = 0; written < kValueCount; written += kBlockSize) {
        if (cache.AppendValues(block) != ZDataResultCode::NoError)
            std::abort();
    }
}

// From an empty cache: file creation and every doubling included.
void BM_DataCacheAppendGrowing(benchmark::State& state)
{
    BenchData::Staging();
    const QVector<ZDataValue> block = Block();
    for (auto _ : state) {
        // The cache lives inside the timed loop, so its destruction at the end of each iteration
        // is part of the time too, unlike in the reserved case.
        ZDataCache cache(0);
        cache.SetDeleteFileOnClose(true);
        AppendAll(cache, block);
        benchmark::DoNotOptimize(cache.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_DataCacheAppendGrowing)->Unit(benchmark::kMillisecond);

// Into a cache reserved for all values beforehand, like the baseline.
void BM_DataCacheAppendReserved(benchmark::State& state)
{
    BenchData::Staging();
    const QVector<ZDataValue> block = Block();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that reset() can destroy it during the pause. A local object would be
        // destroyed at the end of the loop body, after the timing has resumed.
        auto cache = std::make_unique<ZDataCache>(0);
        cache->SetDeleteFileOnClose(true);
        cache->Reserve(kValueCount + 1);
        state.ResumeTiming();
        AppendAll(*cache, block);
        benchmark::DoNotOptimize(cache->GetCount());
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_DataCacheAppendReserved)->Unit(benchmark::kMillisecond);

// The same bytes copied into a mapping of a file sized for them.
void BM_MemcpyIntoMappedFile(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(BenchData::Staging().filePath(QStringLiteral("baseline.tmp")));
    const QVector<ZDataValue> block = Block();
    const size_t blockBytes = static_cast<size_t>(kBlockSize) * ZDataValue::RawSize;
    for (auto _ : state) {
        state.PauseTiming();
        const int descriptor = open(path.constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        // Gives the truncated file its full length and its disk blocks before it is mapped;
        // touching a mapped page beyond the end of a file raises SIGBUS. The function returns an
        // error number, 0 on success, and does not set errno.
        if (descriptor < 0 || posix_fallocate(descriptor, 0, static_cast<off_t>(kBytes)) != 0)
            std::abort();
        void* mapping = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        if (mapping == MAP_FAILED)
            std::abort();
        auto* target = static_cast<uchar*>(mapping);
        state.ResumeTiming();
        // The mapping is not touched beforehand, so the page faults of the first write to each
        // page fall within the timed copy.
        for (size_t offset = 0; offset < kBytes; offset += blockBytes)
            std::memcpy(target + offset, block.constData(), blockBytes);
        // Makes the compiler treat the copied bytes as read, so the copies cannot be dropped as
        // dead stores.
        benchmark::ClobberMemory();
        state.PauseTiming();
        munmap(mapping, kBytes);
        close(descriptor);
        unlink(path.constData());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_MemcpyIntoMappedFile)->Unit(benchmark::kMillisecond);

// The fixed seed gives both search benchmarks the same queries. The range reaches 1 below the
// first stored value, 0, and 2 above the last, 9,999,999, so queries beyond either end can occur.
// Drawing them in advance keeps the generator out of the timed loops.
std::vector<double> Queries()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-1.0, kValueCount + 1.0);
    std::vector<double> queries(4096);
    for (double& query : queries)
        query = spread(random);
    return queries;
}

void BM_FindNearestIndex(benchmark::State& state)
{
    BenchData::Staging();
    ZDataCache cache(0);
    cache.SetDeleteFileOnClose(true);
    cache.SetEpsilon(1e-9);
    cache.Reserve(kValueCount + 1);
    QVector<ZDataValue> block(kBlockSize);
    for (int first = 0; first < kValueCount; first += kBlockSize) {
        for (int i = 0; i < kBlockSize; ++i)
            block[i] = ZDataValue(static_cast<double>(first + i));
        cache.AppendValues(block);
    }
    const std::vector<double> queries = Queries();
    cache.FindNearestIndex(ZDataValue(0.5), true, false);  // classifies the order once
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.FindNearestIndex(ZDataValue(queries[next]), true, false));
        next = (next + 1) % queries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindNearestIndex);

// Searches the same values as plain doubles in memory, about 24 halvings for 10^7 of them, as 2^24
// is 16,777,216. It finds the first value not below the query, so 503.2 gives index 504 although
// 503 is nearer; the two benchmarks compare cost, not results.
void BM_LowerBound(benchmark::State& state)
{
    std::vector<double> values(kValueCount);
    for (int i = 0; i < kValueCount; ++i)
        values[static_cast<size_t>(i)] = i;
    const std::vector<double> queries = Queries();
    size_t next = 0;
    for (auto _ : state) {
        // The iterator is never dereferenced, so a query above the last value may return end().
        benchmark::DoNotOptimize(std::lower_bound(values.begin(), values.end(), queries[next]));
        next = (next + 1) % queries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LowerBound);

}  // namespace

}  // namespace StorageCacheBenchmarks
