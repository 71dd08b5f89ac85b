// A histogram counts a whole column again on every change: here BinData of a
// histogram over a recorded column of 10^6 values (read through its source
// bundle, counted, both outputs rewritten, statistics computed), the
// counting alone over the values in memory, and a plain binning loop over a
// vector of doubles.

#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/kinds/ZDataBundleHistogram.h"
#include "data/bundles/kinds/ZHistogramBins.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "support/BenchRecordedColumn.h"
#include "support/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <QtCore/QVector>

#include <cmath>
#include <memory>
#include <vector>

namespace HistogramBinBenchmarks {

namespace {

// Times the same binning at three depths, so that the cost of the bundle can be told from the cost
// of counting. BoundHistogram keeps a histogram bound to a recorded column, and beside it a vector
// of sine values for the counting benchmark. The plain loop takes its doubles from the static
// Values() and needs no repository. All three use the same Width and row count, and must go on
// doing so for their items per second to compare.
constexpr unsigned RowCount = 1000000;
// sin values in [-1, 1]: 41 bins.
constexpr double Width = 0.05;

class QuietOwner final : public ZData::IDataBundleOwner {
public:
    QString GetOwnerName() override { return QStringLiteral("QuietOwner"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return false; }
};

class BoundHistogram {
public:
    BoundHistogram()
    {
        ZDataRepository::Create();
        column = new BenchData::RecordedColumn(RowCount);
        ZDataRepository::Instance()->AddDataSource(column);
        histogram = std::make_unique<ZDataBundleHistogram>(&owner);
        histogram->SetBinWidth(Width);
        histogram->SetInputSource(0, ZDataToken(column->GetEUID(), column->DataSetId(), 1000, -1));
        for (double v : Values())
            values.append(ZDataValue(v));
    }
    ~BoundHistogram()
    {
        // The histogram has to go before the repository that holds its column; as a member it
        // would otherwise be destroyed after this body.
        histogram.reset();
        ZDataRepository::Destroy();
    }
    // Computed here and not read from the column, so a change to the column's data doesn't reach
    // the two in-memory benchmarks. The angle runs from 0 to 999.999 radians, about 159 full
    // waves, which brings the values close to both -1 and 1.
    static std::vector<double> Values()
    {
        std::vector<double> numbers(RowCount);
        for (unsigned i = 0; i < RowCount; ++i)
            numbers[i] = std::sin(i * 0.001);
        return numbers;
    }

    QuietOwner owner;
    BenchData::RecordedColumn* column = nullptr;
    std::unique_ptr<ZDataBundleHistogram> histogram;
    QVector<ZDataValue> values;
};

BoundHistogram& Histogram()
{
    return BenchData::TheWorld<BoundHistogram>();
}

void BM_HistogramBinData(benchmark::State& state)
{
    ZDataBundleHistogram& histogram = *Histogram().histogram;
    for (auto _ : state) {
        histogram.BinData();
        benchmark::DoNotOptimize(histogram.GetBinCounts().data());
    }
    // Checked once after the loop, outside the timing. The number depends on Width and on the
    // range of the column's values, so it must change with them.
    if (histogram.GetPointCount() != 41)
        state.SkipWithError("the histogram did not make 41 bins");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * RowCount);
}

void BM_HistogramCountingOnly(benchmark::State& state)
{
    const QVector<ZDataValue>& values = Histogram().values;
    ZHistogramBins bins;
    bins.SetWidth(Width);
    for (auto _ : state) {
        bins.Bin(values, {}, false);
        benchmark::DoNotOptimize(bins.GetCounts().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * RowCount);
}

void BM_PlainBinningLoop(benchmark::State& state)
{
    const std::vector<double> values = BoundHistogram::Values();
    std::vector<int> counts;
    for (auto _ : state) {
        double minimum = values[0];
        double maximum = values[0];
        for (double v : values) {
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
        // Bins are centred on multiples of Width. For a minimum of -1 the floor of -19.5 is -20,
        // so the first edge is -1.025; for a maximum of 1 the next line takes the ceiling of 40.5
        // and makes 41 bins.
        const double first = std::floor((minimum + Width / 2) / Width) * Width - Width / 2;
        // Sets every count back to zero; after the first iteration the vector already has the
        // room, so no allocation is timed.
        counts.assign(static_cast<std::size_t>(std::ceil((maximum - first) / Width)), 0);
        for (double v : values) {
            // The first edge is never above the minimum, so the quotient isn't negative and the
            // cast to an unsigned type holds. A value of 1 gives 40.5 and so index 40, the last
            // bin.
            const auto j = static_cast<std::size_t>((v - first) / Width);
            if (j < counts.size())
                ++counts[j];
        }
        benchmark::DoNotOptimize(counts.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * RowCount);
}

}  // namespace

BENCHMARK(BM_HistogramBinData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramCountingOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBinningLoop)->Unit(benchmark::kMillisecond);

}  // namespace HistogramBinBenchmarks
