// Measurement data transports: the outgoing block of 512 values and of a
// 10^6-value run (stored times, so both storages travel), and the incoming
// write of the same text, against QByteArray's base64 of the same bytes,
// which is the floor; the goal is at most 1.5 times the floor.
#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtCore/QVector>

#include <cmath>

#include "support/BenchData.h"
#include "support/BenchWorld.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/transports/ZMultiMeasurementDataTransport.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataValue.h"

namespace {

constexpr int kSmall = 512;
constexpr int kRun = 1000000;

// A sensor column with a writable run of stored times and values.
struct Recording {
    // Neither pointer is owned here: the column is handed to the repository, and the run is looked
    // up in the column.
    ZSensorMeasurement* column = nullptr;
    ZDataSet* run = nullptr;
};

// The repository the recordings live in: the world of these benchmarks.
struct TransportRepository {
    TransportRepository() { ZDataRepository::Create(); }
    ~TransportRepository() { ZDataRepository::Destroy(); }
    // A copy would destroy the repository a second time from its own destructor.
    TransportRepository(const TransportRepository&) = delete;
    TransportRepository& operator=(const TransportRepository&) = delete;
};

// Each call adds a new column under a fresh id, so repeated calls do not write into each other's
// runs.
Recording MakeRecording(int count)
{
    BenchData::Staging();
    // The repository has to exist before Instance() is used below.
    BenchData::TheWorld<TransportRepository>();
    auto* column = new ZSensorMeasurement(QUuid::createUuid());
    ZDataRepository::Instance()->AddDataSource(column);
    IDataStorage* independent = nullptr;
    IDataStorage* dependent = nullptr;
    // Fills in both pointers, which the next call then passes on as the storages of the new data
    // set.
    column->CreateStorages(1, 1, independent, dependent, 0.0, false);
    QUuid made;
    // made receives the id of the new data set, and the run is found again by it.
    column->CreateDataSetWithStorages(made, 1, 1, QUuid::createUuid(), QString(), 1, false, independent, dependent,
                                      QString());
    ZDataSet* run = column->GetDataSetByID(made);
    QVector<ZDataValue> times;
    QVector<ZDataValue> values;
    for (int i = 0; i < count; ++i) {
        // The small offset makes the spacing uneven: rows 1, 2 and 3 get 0.001001, 0.002002 and
        // 0.003. Times like these do not follow from a start and a fixed interval.
        times.append(ZDataValue(i * 0.001 + (i % 3) * 1e-6));
        values.append(ZDataValue(std::sin(i * 0.01)));
    }
    run->AppendPoints(times, values, true);
    return {column, run};
}

// Two raw values per row, a time and a value: 512 rows give the bytes of 1,024 values. The content
// can be constant because base64 does the same work per byte whatever the byte is.
QByteArray RawBytes(int count)
{
    return QByteArray(2 * count * ZDataValue::RawSize, '\x5a');
}

void Encode(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Recording recording = MakeRecording(count);
    for (auto _ : state) {
        // A new transport in each iteration, so that the timing includes building the block and
        // not just fetching finished text.
        ZMultiMeasurementDataTransport transport(true);
        transport.AddMeasurement(recording.column, recording.run, 0, 0);
        benchmark::DoNotOptimize(transport.GetTransport(0)->GetData().constData());
    }
    // Items are rows, not single values. The floor counts the same way, so the two rates can be
    // divided directly.
    state.SetItemsProcessed(state.iterations() * count);
}

void EncodeFloor(benchmark::State& state)
{
    const QByteArray raw = RawBytes(int(state.range(0)));
    for (auto _ : state) {
        QByteArray text = raw.toBase64();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Decode(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Recording recording = MakeRecording(count);
    // The text is made once before the loop, which keeps the cost of encoding out of the decode
    // timing.
    ZMultiMeasurementDataTransport outgoing(true);
    outgoing.AddMeasurement(recording.column, recording.run, 0, 0);
    const QByteArray text = outgoing.GetTransport(0)->GetData();
    for (auto _ : state) {
        // The target is named by the ids of the column and the run, not by pointers. Each
        // iteration writes the same text to the same run.
        ZMultiMeasurementDataTransport incoming(true);
        incoming.AddIncomingTransport(recording.column->GetEUID(), recording.run->GetDataSetID(), 0, count, 2, text,
                                      0.0);
        benchmark::DoNotOptimize(incoming.GetTransport(0)->WriteToDataSet());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void DecodeFloor(benchmark::State& state)
{
    // Encoded ahead of the loop, so the floor times decoding alone, as Decode does.
    const QByteArray text = RawBytes(int(state.range(0))).toBase64();
    for (auto _ : state) {
        QByteArray raw = QByteArray::fromBase64(text);
        benchmark::DoNotOptimize(raw.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Each benchmark and its floor must keep the same sizes, since the goal is a ratio taken size by
// size.
BENCHMARK(Encode)->Arg(kSmall)->Arg(kRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(EncodeFloor)->Arg(kSmall)->Arg(kRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(Decode)->Arg(kSmall)->Arg(kRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeFloor)->Arg(kSmall)->Arg(kRun)->Unit(benchmark::kMicrosecond);
