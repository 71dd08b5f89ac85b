// What the repository adds to a recording's start and stop over 200
// run-tracking columns, against the columns' own start and stop calls; and
// the sensor-column name and symbol passes over 50 and 500 sensor columns.
#include <benchmark/benchmark.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <cfloat>

#include "support/BenchMeasurementColumn.h"
#include "support/BenchWorld.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/DataSourceTypes.h"

namespace RepositoryRunsBenchmarks {

namespace {

// Adds a settable channel name to the bench column, so that the sensor passes can be given columns
// that share a name but sit on different channels. The inherited constructor takes the data source
// type. The channel is empty until SetChannel is called.
class BenchRunColumn final : public BenchData::BenchMeasurementColumn {
public:
    using BenchMeasurementColumn::BenchMeasurementColumn;

    QString GetChannelIDName() const override { return m_channel; }
    void SetChannel(const QString& channel) { m_channel = channel; }

private:
    QString m_channel;
};

// Fills the process's repository with count columns of one type and destroys it at the end of the
// scope. Only one may live at a time, since both would work on the repository from Instance() and
// the first destructor would take it from the other. The pointers in columns are for calling the
// columns directly; nothing here deletes through them.
class Registry {
public:
    Registry(int count, int type)
    {
        BenchData::LetTheWorldGo();
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        for (int i = 0; i < count; ++i) {
            auto* column = new BenchRunColumn(type);
            // Ten kinds of sensor share names in pairs of channels.
            column->SetLongName(QStringLiteral("Measurement %1").arg(i % 10));
            column->SetSymbolName(QStringLiteral("s%1").arg(i % 10));
            // The channel differs for every column while name and symbol repeat every ten: columns
            // 3 and 13 are both "Measurement 3" with symbol "s3", but on "CH 3" and "CH 13".
            column->SetChannel(QStringLiteral("CH %1").arg(i));
            repository->AddDataSource(column);
            columns.append(column);
        }
    }
    ~Registry() { ZDataRepository::Destroy(); }

    ZDataRepository* repository = nullptr;
    QList<BenchRunColumn*> columns;
};

void StartAndStopRecording(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)), ZDataSourceType::Calculation);
    for (auto _ : state) {
        // Each iteration is a full start and stop, so the reported time covers both and the next
        // start finds no recording open.
        registry.repository->StartRecording(1, 1, QStringLiteral("Run"), 1, 0.0, false, DBL_MAX);
        registry.repository->StopRecording();
    }
}

// Makes the start and stop calls on the columns directly; the repository only holds them. The
// difference from StartAndStopRecording at the same count is the repository's share.
void ColumnsOwnStartAndStop(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)), ZDataSourceType::Calculation);
    const QUuid run = QUuid::createUuid();
    for (auto _ : state) {
        // All columns change state before the first one is flushed, which is why the flush has its
        // own loop. Each BeginDeferredEvents needs its FlushDeferredEvents before the stop below
        // opens the next pair.
        for (BenchRunColumn* column : registry.columns) {
            column->BeginDeferredEvents();
            column->SetRecordingState(run, 1, 1, 1, 0.0, false, DBL_MAX, true);
        }
        for (BenchRunColumn* column : registry.columns)
            column->FlushDeferredEvents();
        for (BenchRunColumn* column : registry.columns) {
            column->BeginDeferredEvents();
            column->StopRecordingAt(DBL_MAX);
        }
        for (BenchRunColumn* column : registry.columns)
            column->FlushDeferredEvents();
    }
}

void SensorChannelNamePass(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)), ZDataSourceType::SensorMeasurement);
    // Nothing resets the names between iterations, so passes after the first run over columns as
    // the previous pass left them.
    for (auto _ : state)
        registry.repository->UpdateSensorChannelNames();
    state.SetComplexityN(state.range(0));
}

void SensorChannelSymbolPass(benchmark::State& state)
{
    Registry registry(static_cast<int>(state.range(0)), ZDataSourceType::SensorMeasurement);
    for (auto _ : state)
        registry.repository->UpdateSensorChannelSymbols();
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(StartAndStopRecording)->Arg(200);
BENCHMARK(ColumnsOwnStartAndStop)->Arg(200);
// Complexity() fits a growth curve through the times at the two sizes, using the count each run
// gives to SetComplexityN.
BENCHMARK(SensorChannelNamePass)->Arg(50)->Arg(500)->Complexity();
BENCHMARK(SensorChannelSymbolPass)->Arg(50)->Arg(500)->Complexity();

}  // namespace RepositoryRunsBenchmarks
