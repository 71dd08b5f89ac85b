// Reading a column through the adapter chain a bundle input sees (data-set
// adapter, unit converter, offset) against reading the data set itself, and
// the smoothing adapter against a plain convolution. Every benchmark reports
// the heap allocations per value read, counted by bench/support/HeapAllocations
// for the whole benchmark program.

#include "core/files/ApplicationFolders.h"
#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZDataSetAdapter.h"
#include "data/adapters/ZSmoothAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/calculator/evaluation/SmoothingFilter.h"
#include "data/datasets/ZDataSet.h"
#include "data/storage/ZDataCache.h"
#include "data/values/ZUnitsDatabase.h"
#include "hardware/manager/IDatasheetDatabase.h"
#include "support/BenchData.h"

#include <benchmark/benchmark.h>

#include <QtCore/QUuid>
#include <QtXml/QDomDocument>

#include <cmath>

#include "support/HeapAllocations.h"

namespace AdapterChainBenchmarks {

namespace {

constexpr unsigned ValueCount = 1000000;
// Divides ValueCount exactly, so a pass is 1000 full blocks with no short one at the end.
constexpr unsigned BlockSize = 1000;
// The high byte matches the UnitGroup ID 5 in the XML of LengthUnits and the low byte the Unit ID,
// 0 or 1. Change the codes and the XML together.
constexpr int Metre = 0x0500;
constexpr int Centimetre = 0x0501;

// The units the converter needs, as the datasheet database would give them.
class LengthUnits final : public IDatasheetDatabase {
public:
    LengthUnits()
    {
        m_document.setContent(QStringLiteral(
            "<Datasheets><Units><UnitGroup ID=\"5\" Tag=\"Length\" Default=\"m\">"
            "<Unit ID=\"0\" Tag=\"m\" Scale=\"1\" Offset=\"0\"/><Unit ID=\"1\" Tag=\"cm\" Scale=\"100\" Offset=\"0\"/>"
            "</UnitGroup></Units></Datasheets>"));
        // The document is filled before this object registers itself, and it registers before the
        // load, which is given no database and has to find one through the instance.
        SetInstance(this);
        ZUnitsDatabase::Load();
    }
    // Clears the registered pointer, which would otherwise outlive the object.
    ~LengthUnits() override { SetInstance(nullptr); }
    QDomElement GetDocumentRoot() const override { return m_document.documentElement(); }
    bool GetMeasurementUnitInfo(int, int, int&, int&) const override { return false; }
    bool IsSensorInGroup(int, int) const override { return false; }

private:
    QDomDocument m_document;
};

// A data set of ValueCount recorded values in its storage files.
class RecordedDataSet {
public:
    RecordedDataSet()
    {
        QVector<ZDataValue> times;
        times.reserve(ValueCount);
        for (unsigned i = 0; i < ValueCount; ++i) {
            times.append(ZDataValue(i * 0.01));
            // A slow sine with a ripple that repeats every seven rows: row 9 adds 0.02, because 9
            // % 7 is 2. The values are also kept in memory so that the plain convolution can work
            // on the same numbers.
            m_values.append(ZDataValue(std::sin(i * 0.001) + (i % 7) * 0.01));
        }
        m_dataSet = BenchData::MakeRecordedDataSet(times, m_values);
    }

    ZDataSet& Set() { return *m_dataSet; }
    const ZData::IDataRead& Reader() const { return *m_dataSet; }
    const QVector<ZDataValue>& Values() const { return m_values; }

private:
    QVector<ZDataValue> m_values;
    std::unique_ptr<ZDataSet> m_dataSet;
};

RecordedDataSet& DataSet()
{
    // Made on first use and kept until the program ends, so the benchmarks share one filled data
    // set and adapters may hold pointers to it.
    static RecordedDataSet dataSet;
    return dataSet;
}

// The chain of a bundle input over a length column shown in centimetres with
// a user offset.
struct Chain {
    explicit Chain(int shownUnit = Centimetre)
    {
        converter.GetConverter().SetBaseUnit(Metre);
        converter.GetConverter().SetConverterUnit(shownUnit);
        converter.SetUpstream(&source);
        offset.AddUpstreamAdapter(&converter);
    }
    // Unlinks from the reading end backwards while all adapters are still alive; the members are
    // destroyed only after this body has run.
    ~Chain()
    {
        offset.RemoveFromChain();
        converter.RemoveFromChain();
    }

    // Must stay the first member: the unit database is then registered before the converter is
    // constructed and set up, and is withdrawn only after the adapters are gone.
    LengthUnits units;
    ZDataSetAdapter source{&DataSet().Set()};
    ZUnitConverterAdapter converter;
    ZAdapterOffset offset{ZDataAdapterType::UserOffset, 2.0};
};

// Call it after the timed loop, when the iteration count is final, with a count taken just before
// the loop. Three iterations with 3000 allocations give 3000 / 3000000 = 0.001 per value, which is
// one allocation per block of 1000.
void ReportPerValue(benchmark::State& state, long long allocationsBefore)
{
    const double values = static_cast<double>(state.iterations()) * ValueCount;
    state.counters["allocs/value"] = static_cast<double>(HeapAllocationCount() - allocationsBefore) / values;
    state.SetItemsProcessed(static_cast<int64_t>(values));
}

void ReadBlocks(benchmark::State& state, const ZData::IDataRead& reader)
{
    QVector<ZDataValue> block;
    // Reserved before the first count is taken, so the buffer's own allocation is not charged to
    // the reader.
    block.reserve(BlockSize);
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        double sum = 0.0;
        for (unsigned first = 0; first < ValueCount; first += BlockSize) {
            // The reader takes the count by reference and may lower it, so each block starts again
            // from the full size.
            unsigned count = BlockSize;
            reader.GetDependentValues(first, count, block);
            for (const ZDataValue& value : block)
                sum += value.GetStoredValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerValue(state, before);
}

void ReadOneByOne(benchmark::State& state, const ZData::IDataRead& reader)
{
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        double sum = 0.0;
        // One value object serves the whole pass, so what is measured is a call per value and not
        // the making of a result object for each.
        ZDataValue value;
        for (unsigned i = 0; i < ValueCount; ++i) {
            reader.GetDependentValue(i, value);
            sum += value.GetStoredValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerValue(state, before);
}

void BM_DataSetBlocks(benchmark::State& state)
{
    ReadBlocks(state, DataSet().Reader());
}

void BM_ChainBlocks(benchmark::State& state)
{
    Chain chain;
    // The offset is the last adapter, so reading it pulls each block through the converter from
    // the data set. The chain is built before ReadBlocks starts counting, which leaves its set-up
    // out of the result.
    ReadBlocks(state, chain.offset);
}

// The chain's own cost: the converter passes values of equal units unchanged.
void BM_ChainBlocksSameUnits(benchmark::State& state)
{
    Chain chain(Metre);
    ReadBlocks(state, chain.offset);
}

void BM_DataSetOneByOne(benchmark::State& state)
{
    ReadOneByOne(state, DataSet().Reader());
}

void BM_ChainOneByOne(benchmark::State& state)
{
    Chain chain;
    ReadOneByOne(state, chain.offset);
}

// Shared by the adapter and the plain filter, so both smooth over the same number of points.
constexpr unsigned SmoothPoints = 11;

void BM_SmoothAdapterBlocks(benchmark::State& state)
{
    ZDataSetAdapter source(&DataSet().Set());
    ZSmoothAdapter smooth(49);
    smooth.SetSmoothPoints(SmoothPoints);
    smooth.SetUpstream(&source);
    ReadBlocks(state, smooth);
    // Unlinks the adapter while its source still exists.
    smooth.RemoveFromChain();
}

// The same weights over plain doubles, without windows, checks or value kinds.
void BM_PlainConvolution(benchmark::State& state)
{
    SmoothingFilter filter;
    filter.Configure(SmoothPoints, SmoothingFilter::SavitzkyGolay);
    const int half = filter.GetHalfWidth();
    std::vector<double> weights;
    // Moves offsets from -half..half to slots from 0: with a half width of 5, offset -5 goes to
    // slot 0 and offset 0 to slot 5. The inner loop below undoes this with k + half.
    for (int offset = -half; offset <= half; ++offset)
        weights.push_back(filter.GetCentreWeight(offset));
    std::vector<double> input;
    for (const ZDataValue& value : DataSet().Values())
        input.push_back(value.GetStoredValue());
    std::vector<double> output(input.size());
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        // Visits only rows with a full window, so the first and last half rows keep their zero
        // output. Adding half on the left avoids an unsigned subtraction that would wrap for an
        // input shorter than half.
        for (std::size_t i = half; i + half < input.size(); ++i) {
            double sum = 0.0;
            for (int k = -half; k <= half; ++k)
                sum += input[i + k] * weights[k + half];
            output[i] = sum;
        }
        benchmark::DoNotOptimize(output.data());
    }
    ReportPerValue(state, before);
}

BENCHMARK(BM_DataSetBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainBlocksSameUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothAdapterBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainConvolution)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace AdapterChainBenchmarks
