// Tables and the exporter read an n-dimensional bundle through its face,
// input by input in blocks: 10^6 aligned rows of two inputs read with
// GetInputValues, against the same blocks read from the data sets directly.

#include "data/bundles/kinds/ZDataBundlenD.h"
#include "data/datasets/IDataRead.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "support/BenchBundle.h"
#include "support/BenchRecordedColumn.h"
#include "support/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <QtCore/QVector>

#include <array>
#include <functional>
#include <memory>

namespace TableFaceReadBenchmarks {

namespace {

constexpr int Rows = 1000000;
constexpr int BlockRows = 10000;
constexpr int Inputs = 2;

// A table of two recorded columns, aligned once; nobody holds it. Each
// benchmark makes its own, so none outlives the repository: the kept world
// goes first, and the repository is made (and destroyed) here unless one
// is left.
struct Table {
    Table()
    {
        BenchData::EnsureBundleApplication();
        BenchData::LetTheWorldGo();
        if (ZDataRepository::Instance() == nullptr) {
            ZDataRepository::Create();
            ownsRepository = true;
        }
        table = std::make_unique<ZDataBundlenD>(nullptr);
        for (auto*& column : columns) {
            column = new BenchData::RecordedColumn(Rows);
            ZDataRepository::Instance()->AddDataSource(column);
            table->AddInput(ZDataToken(column->GetEUID(), column->DataSetId(), 1000, -1));
        }
        table->UpdateData(-1, false);
    }
    ~Table()
    {
        table.reset();
        if (ownsRepository)
            ZDataRepository::Destroy();
    }

    bool ownsRepository = false;
    std::array<BenchData::RecordedColumn*, Inputs> columns{};
    std::unique_ptr<ZDataBundlenD> table;
};

// Reads every input block by block; read answers the rows it gave.
void ReadAllRows(benchmark::State& state, const std::function<int(int, int, QVector<ZDataValue>&)>& read)
{
    QVector<ZDataValue> values;
    values.reserve(BlockRows);
    for (auto _ : state) {
        long long rows = 0;
        for (int i = 0; i < Inputs; ++i) {
            for (int first = 0; first < Rows; first += BlockRows)
                rows += read(i, first, values);
        }
        benchmark::DoNotOptimize(rows);
        if (rows != static_cast<long long>(Rows) * Inputs)
            state.SkipWithError("not every aligned row was read");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Rows);
}

void BM_TableFaceInputValues(benchmark::State& state)
{
    const Table made;
    ZData::IDataBundle& face = *made.table;
    ReadAllRows(state, [&](int i, int first, QVector<ZDataValue>& values) {
        return face.GetInputValues(i, first, BlockRows, values) == 0 ? values.size() : 0;
    });
}

void BM_TableDataSetValues(benchmark::State& state)
{
    const Table made;
    const std::array<BenchData::RecordedColumn*, Inputs>& columns = made.columns;
    ReadAllRows(state, [&](int i, int first, QVector<ZDataValue>& values) {
        unsigned count = BlockRows;
        const ZData::IDataRead& read = *columns[i]->GetDataRead(columns[i]->DataSetId());
        return read.GetDependentValues(static_cast<unsigned>(first), count, values) == ZDataResultCode::NoError
                   ? static_cast<int>(count)
                   : 0;
    });
}

}  // namespace

BENCHMARK(BM_TableFaceInputValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableDataSetValues)->Unit(benchmark::kMillisecond);

}  // namespace TableFaceReadBenchmarks
