#include <benchmark/benchmark.h>

#include "core/events/ZDelegate.h"
#include "core/files/ApplicationFolders.h"
#include "data/datasets/ZDataSet.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIntervalCache.h"
#include "hardware/api/IDataStreamProvider.h"
#include "support/BenchData.h"

#include <QtCore/QUuid>

#include <memory>
#include <vector>

namespace LiveCollectionBenchmarks {

namespace {

constexpr unsigned SampleCount = 10'000'000;
constexpr int BlockSize = 500;
constexpr unsigned BlockCount = SampleCount / BlockSize;

// One block of (time, value) pairs as a sensor delivers it.
const std::vector<double>& SampleBlock()
{
    static const std::vector<double> block = [] {
        std::vector<double> pairs;
        for (int i = 0; i < BlockSize; ++i) {
            pairs.push_back(i * 0.001);
            pairs.push_back(0.5 * i);
        }
        return pairs;
    }();
    return block;
}

ZDataCache* ReservedCache()
{
    auto* cache = new ZDataCache(0);
    cache->Reserve(SampleCount + 1);
    return cache;
}

class Provider : public Drosk::IDataStreamProvider {};

// A view's handler: the notices are raised on this thread, as on the
// data-engine thread.
struct NoticeCounter : ZEventHandlerHost {
    void OnChanged(ZDataSet&, ZData::ZDataChangedEventArgs&) { ++notices; }
    long notices = 0;
};

void DeliverAll(Provider& provider)
{
    const std::vector<double>& block = SampleBlock();
    Drosk::ZNewDataEventArgs args(block.data(), BlockSize, nullptr);
    for (unsigned b = 0; b < BlockCount; ++b)
        provider.NewData.Raise(provider, args);
}

// Ten million samples from a provider into a live data set, in blocks of
// 500, with a subscriber to its notices.
void LiveAppend(benchmark::State& state, bool intervalTime, double zeroOffset)
{
    BenchData::Staging();
    for (auto _ : state) {
        state.PauseTiming();
        IDataStorage* independent = intervalTime ? static_cast<IDataStorage*>(new ZIntervalCache(0.001))
                                                 : ReservedCache();
        auto dataSet = std::make_unique<ZDataSet>(QUuid::createUuid(), 1, 4095, false, 1, independent,
                                                  ReservedCache(), nullptr);
        NoticeCounter counter;
        dataSet->DataSetChanged.AddHandler(ZTwoArgDelegate<NoticeCounter, NoticeCounter, ZDataSet&,
                                                           ZData::ZDataChangedEventArgs&>(&counter,
                                                                                          &NoticeCounter::OnChanged));
        dataSet->SetZeroOffset(zeroOffset);
        Provider provider;
        dataSet->AttachStreamProvider(&provider);
        state.ResumeTiming();

        DeliverAll(provider);

        state.PauseTiming();
        benchmark::DoNotOptimize(counter.notices);
        dataSet->DetachStreamProvider();
        dataSet.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(SampleCount));
}

// The same blocks appended straight into reserved caches: the time cache
// (unless the time is an interval) and the value cache.
void RawAppend(benchmark::State& state, bool withTimeCache)
{
    BenchData::Staging();
    const std::vector<double>& block = SampleBlock();
    const double* first = block.data();
    const double* last = first + block.size();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ZDataCache> times(withTimeCache ? ReservedCache() : nullptr);
        std::unique_ptr<ZDataCache> values(ReservedCache());
        state.ResumeTiming();

        for (unsigned b = 0; b < BlockCount; ++b) {
            if (times)
                times->AppendDoubles(first, last, BlockSize, 2, 0);
            values->AppendDoubles(first + 1, last, BlockSize, 2, 0);
        }

        state.PauseTiming();
        benchmark::DoNotOptimize(values->GetCount());
        times.reset();
        values.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(SampleCount));
}

void BM_RawAppendTimesAndValues(benchmark::State& state)
{
    RawAppend(state, true);
}
BENCHMARK(BM_RawAppendTimesAndValues)->Unit(benchmark::kMillisecond);

void BM_LiveAppendTimesAndValues(benchmark::State& state)
{
    LiveAppend(state, false, 0.0);
}
BENCHMARK(BM_LiveAppendTimesAndValues)->Unit(benchmark::kMillisecond);

// After a trigger or with a zero offset: the samples are placed in a copy.
void BM_LiveAppendTimesAndValuesWithOffset(benchmark::State& state)
{
    LiveAppend(state, false, 5.0);
}
BENCHMARK(BM_LiveAppendTimesAndValuesWithOffset)->Unit(benchmark::kMillisecond);

void BM_RawAppendValues(benchmark::State& state)
{
    RawAppend(state, false);
}
BENCHMARK(BM_RawAppendValues)->Unit(benchmark::kMillisecond);

// A sensor's usual column: evenly spaced times, stored values.
void BM_LiveAppendIntervalTimes(benchmark::State& state)
{
    LiveAppend(state, true, 0.0);
}
BENCHMARK(BM_LiveAppendIntervalTimes)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace LiveCollectionBenchmarks
