// Graphs read a two-dimensional bundle in blocks of points and tables read an
// n-dimensional bundle's inputs: here 10^6 aligned rows read through each
// bundle, against the same blocks read from the data sets directly. And the
// calculator's reads of the table: each row alone, and runs of rows.

#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/kinds/ZDataBundle2D.h"
#include "data/bundles/kinds/ZDataBundlenD.h"
#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "support/BenchRecordedColumn.h"
#include "support/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <QtCore/QVector>

#include <memory>

namespace BundleReadBenchmarks {

namespace {

// Each benchmark fetches the shared AlignedBundles through Bundles() before its timed loop starts,
// so making the columns and aligning them stays out of the figures. The block benchmarks hand a
// lambda to ReadBlocks and the row benchmarks hand one to ReadTableRows. These two templates own
// the loop, the row total and the error check, while the lambda does the reading. A total that
// falls short is reported as an error, so a read that gave up early can't pass for a fast one.
// Both templates count a row of two values as one item, which keeps their items per second
// comparable.
constexpr unsigned RowCount = 1000000;
// RowCount has to stay a multiple of this: ReadBlocks asks for a full block each time, here 100 of
// them, and a remainder would make the last request run past the final row.
constexpr unsigned Block = 10000;
// Rows the calculator reads of an input at a time.
constexpr int RunRows = 64;

class QuietOwner final : public ZData::IDataBundleOwner {
public:
    QString GetOwnerName() override { return QStringLiteral("QuietOwner"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return false; }
};

// Two recorded columns in a repository, aligned once by a pair and by a
// table of two inputs.
class AlignedBundles {
public:
    AlignedBundles()
    {
        ZDataRepository::Create();
        ZDataRepository* repository = ZDataRepository::Instance();
        // The reference to the pointer is needed to fill the array itself; with a plain copy the
        // entries would stay null and the token loop below would dereference them.
        for (auto*& column : columns) {
            column = new BenchData::RecordedColumn(RowCount);
            repository->AddDataSource(column);
        }
        pair = std::make_unique<ZDataBundle2D>(&owner);
        table = std::make_unique<ZDataBundlenD>(&owner);
        for (int i = 0; i < 2; ++i) {
            const ZDataToken token(columns[i]->GetEUID(), columns[i]->DataSetId(), 1000, -1);
            pair->SetInputSource(i, token);
            table->AddInput(token);
        }
        // Both updates come after the loop has bound the two inputs, so each alignment covers both
        // columns.
        pair->UpdateData(-1, false);
        table->UpdateData(-1, false);
    }
    // The bundles are reset by hand because member destructors run only after this body, when the
    // repository their inputs come from would already be destroyed.
    ~AlignedBundles()
    {
        pair.reset();
        table.reset();
        ZDataRepository::Destroy();
    }

    QuietOwner owner;
    BenchData::RecordedColumn* columns[2] = {};
    std::unique_ptr<ZDataBundle2D> pair;
    std::unique_ptr<ZDataBundlenD> table;
};

AlignedBundles& Bundles()
{
    return BenchData::TheWorld<AlignedBundles>();
}

template <class ReadBlock>
void ReadBlocks(benchmark::State& state, ReadBlock read)
{
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    xs.reserve(Block);
    ys.reserve(Block);
    for (auto _ : state) {
        unsigned rows = 0;
        for (unsigned first = 0; first < RowCount; first += Block) {
            // Set afresh for each block, since the reader takes it by reference and leaves in it
            // the number of rows it gave.
            unsigned count = Block;
            read(first, count, xs, ys);
            rows += count;
        }
        benchmark::DoNotOptimize(rows);
        if (rows != RowCount)
            state.SkipWithError("the bundle did not align every row");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * RowCount);
}

void BM_PairPointBlocks(benchmark::State& state)
{
    ZDataBundle2D& pair = *Bundles().pair;
    ReadBlocks(state, [&](unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys) {
        pair.GetPoints(first, count, xs, ys);
    });
}

void BM_TableInputBlocks(benchmark::State& state)
{
    ZDataBundlenD& table = *Bundles().table;
    ReadBlocks(state, [&](unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys) {
        // The count is passed by reference, so the second input gets its own copy, taken before
        // the first read can change it.
        unsigned other = count;
        table.GetInput(0)->GetDependentValues(first, count, xs);
        table.GetInput(1)->GetDependentValues(first, other, ys);
    });
}

void BM_DataSetBlocks(benchmark::State& state)
{
    BenchData::RecordedColumn** columns = Bundles().columns;
    // Both read interfaces are looked up once, ahead of the loop, so the timing holds the block
    // reads alone.
    const ZData::IDataRead& x = *columns[0]->GetDataRead(columns[0]->DataSetId());
    const ZData::IDataRead& y = *columns[1]->GetDataRead(columns[1]->DataSetId());
    ReadBlocks(state, [&](unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys) {
        unsigned other = count;
        x.GetDependentValues(first, count, xs);
        y.GetDependentValues(first, other, ys);
    });
}

// Both inputs of every row of the table, by how the calculator's blocks ask.
template <class ReadRows>
void ReadTableRows(benchmark::State& state, ReadRows read)
{
    ZDataBundlenD& table = *Bundles().table;
    ZDataValue values[RunRows];
    for (auto _ : state) {
        long long rows = 0;
        // 1000000 / 64 is exactly 15625, so the last run starts at row 999936 and ends on the
        // final row. Another RowCount or RunRows must keep this division even, or the last run
        // reaches beyond the table.
        for (int first = 0; first < static_cast<int>(RowCount); first += RunRows) {
            for (int i = 0; i < 2; ++i)
                rows += read(table, i, first, values);
        }
        benchmark::DoNotOptimize(values);
        if (rows != 2LL * RowCount)
            state.SkipWithError("a read failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * RowCount);
}

void BM_TableRowsAlone(benchmark::State& state)
{
    ReadTableRows(state, [](ZDataBundlenD& table, int i, int first, ZDataValue* values) {
        int read = 0;
        // Zero means the value was read. The first failure ends the run and the rows before it are
        // returned: a failure on the third row gives 2, and the total misses 2000000.
        while (read < RunRows && table.GetInputValue(i, first + read, values[read]) == 0)
            ++read;
        return read;
    });
}

void BM_TableRowRuns(benchmark::State& state)
{
    ReadTableRows(state, [](ZDataBundlenD& table, int i, int first, ZDataValue* values) {
        // The returned number is added to the total as it stands. One pass makes 31250 such calls,
        // against 2000000 single reads in BM_TableRowsAlone.
        return table.GetInputValueRun(i, first, RunRows, values);
    });
}

}  // namespace

BENCHMARK(BM_TableRowsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRowRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairPointBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableInputBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetBlocks)->Unit(benchmark::kMillisecond);

}  // namespace BundleReadBenchmarks
