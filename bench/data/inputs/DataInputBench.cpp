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
#include "support/BenchMeasurementColumn.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QUuid>

#include <cmath>
#include <memory>

namespace {

constexpr unsigned RowCount = 1000000;

// A recorded column of RowCount rows with one data set.
class RecordedColumn final : public BenchData::BenchMeasurementColumn {
public:
    RecordedColumn()
        : BenchMeasurementColumn(ZDataSourceType::SensorMeasurement), m_dataSetId(QUuid::createUuid())
    {
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        times.reserve(RowCount);
        values.reserve(RowCount);
        for (unsigned i = 0; i < RowCount; ++i) {
            times.append(ZDataValue(i * 0.01));
            values.append(ZDataValue(std::sin(i * 0.001)));
        }
        m_dataSet = BenchData::MakeRecordedDataSet(times, values, m_dataSetId);
    }

    const QUuid& DataSetId() const { return m_dataSetId; }

    int GetIndependentVariableTypes() const override { return 1; }
    bool TracksRuns() const override { return false; }
    bool PermitsDataSetRenaming() const override { return false; }

    ZData::IDataRead* GetDataRead(const QUuid& id) override { return id == m_dataSetId ? m_dataSet.get() : nullptr; }
    QUuid GetCurrentDataSetID() const override { return m_dataSetId; }
    ZData::IDataInfo* GetDataSet(const QUuid& id) override { return id == m_dataSetId ? m_dataSet.get() : nullptr; }
    ZDataSetAdapter* CreateDataSetAdapter(const QUuid& id) override
    {
        return id == m_dataSetId ? new ZDataSetAdapter(m_dataSet.get()) : nullptr;
    }
    qint32 GetIndependentVariableType() const override { return 1; }
    qint32 GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return 1; }
    qint32 GetIndependentVariable(QUuid&) const override { return 1; }
    ZDataResultCode GetTypicalRange(ZDataValue&, ZDataValue&) const override
    {
        return ZDataResultCode::UndefinedResult;
    }

private:
    QUuid m_dataSetId;
    std::unique_ptr<ZDataSet> m_dataSet;
};

RecordedColumn& Column()
{
    static RecordedColumn column;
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
