#include <benchmark/benchmark.h>

#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/measurements/independent/ZDataAssociationContainer.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "support/BenchData.h"
#include "support/BenchWorld.h"

// The tests' hardware fakes are header-only over the hardware faces; the
// road is measured over the same ones.
#include "../../../../tests/hardware/api/FakeHardwareMeasurement.h"

#include <QtCore/QUuid>

#include <memory>
#include <vector>

namespace SampleRoadBenchmarks {

namespace {

constexpr unsigned SampleCount = 10'000'000;
constexpr int BlockSize = 500;
constexpr unsigned BlockCount = SampleCount / BlockSize;
constexpr double SamplePeriod = 0.001;
// A recording of the samples above ends here, and says so when it starts.
constexpr double RunEndLimit = SampleCount * SamplePeriod;

// One block of (time, value) records as a sensor delivers it, the same
// block the bare append of the live-collection benchmark takes.
std::vector<double> SampleBlock()
{
    std::vector<double> pairs;
    for (int i = 0; i < BlockSize; ++i) {
        pairs.push_back(i * SamplePeriod);
        pairs.push_back(0.5 * i);
    }
    return pairs;
}

// A column that follows the sensor column and only counts what it hears.
class CountingFollower final : public ZDataAssociationContainer {
public:
    void OnAssociatedBaseUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZUnitChangedEventArgs&) override
    {
    }
    void OnAssociatedDefaultUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                        ZData::ZUnitChangedEventArgs&) override
    {
    }
    void OnAssociatedDataSetAdded(ZDataAssociation&, ZData::ZDataSetAddedEventArgs&) override {}
    void OnAssociatedDataSetDeleted(ZDataAssociation&, ZData::ZDataSetDeletedEventArgs&) override {}
    void OnAssociatedDataSetUndeleted(ZDataAssociation&, ZData::ZDataSetUndeletedEventArgs&) override {}
    void OnAssociatedDataSetReplaced(ZDataAssociation&, ZData::ZDataSetAddedEventArgs&) override {}
    void OnAssociatedDataSetsTrackRunsChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                              ZData::ZDataSetsTrackRunsChangedEventArgs&) override
    {
    }
    void OnAssociatedSingletonValueChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                           ZData::ZDataSetSingletonValueChangedEventArgs&) override
    {
    }
    void OnAssociatedTrialAdded(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    void OnAssociatedTrialDeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    void OnAssociatedTrialUndeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override
    {
    }
    void OnAssociationReleased(ZDataAssociation&, ZData::IDataMeasurement&,
                               ZData::ZDataSourceDeletedEventArgs&) override
    {
    }
    void OnAssociatedSourceUndeleted(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZDataSourceUndeletedEventArgs&) override
    {
    }
    void OnAssociatedDataChanged(ZDataAssociation&, ZDataSet&, ZData::ZDataChangedEventArgs&) override { ++notices; }
    void OnAssociatedDataResync(ZDataAssociation&, ZDataSet&, ZData::ZDataChangedEventArgs&) override {}
    void OnAssociatedRefillBegun(ZDataAssociation&, ZDataSet&) override {}
    void OnAssociatedRefillEnded(ZDataAssociation&, ZDataSet&) override {}

    long notices = 0;
};

// Ten million samples from the hardware's stream, in blocks of 500, into the
// sensor column's run data set, with one association following the run and,
// when asked, the master time column following the sensor column. The run
// ends at endLimit (0: no end limit). Compare with BM_LiveAppendIntervalTimes:
// the same append without the columns.
void SampleRoad(benchmark::State& state, bool withTimeColumn, double endLimit)
{
    BenchData::Staging();
    BenchData::LetTheWorldGo();
    ZDataRepository::Create();
    ZDataRepository* repository = ZDataRepository::Instance();
    const std::vector<double> block = SampleBlock();
    TestSupport::FakeSensor sensor;
    TestSupport::FakeHardwareMeasurement hardware(&sensor);
    hardware.samplePeriod = SamplePeriod;
    for (auto _ : state) {
        state.PauseTiming();
        // The registry owns the sensor column; the time column finds it there.
        auto* column = new ZSensorMeasurement(hardware.uuid);
        column->AttachHardwareMeasurement(&hardware);
        repository->AddDataSource(column);
        std::unique_ptr<ZTimeMeasurement> time;
        const QUuid runId = QUuid::createUuid();
        CountingFollower follower;
        auto association = std::make_unique<ZDataAssociation>(&follower);
        association->AttachDataSource(column);
        // As a recording starts: events held back, masters first, then
        // delivered, masters first.
        if (withTimeColumn) {
            time = std::make_unique<ZTimeMeasurement>(QUuid::createUuid(), false);
            time->AddAssociation(column->GetDataToken());
            time->BeginDeferredEvents();
            time->SetRecordingState(runId, ZDataMeasurement::RunGroupType, 1, 1, 0.0, false, endLimit, true);
        }
        column->BeginDeferredEvents();
        column->SetRecordingState(runId, ZDataMeasurement::RunGroupType, 1, 1, 0.0, false, endLimit, true);
        if (time)
            time->FlushDeferredEvents();
        column->FlushDeferredEvents();
        state.ResumeTiming();

        for (unsigned b = 0; b < BlockCount; ++b)
            hardware.Deliver(block.data(), BlockSize);

        state.PauseTiming();
        benchmark::DoNotOptimize(follower.notices);
        if (column->GetDataSetByID(runId)->GetSampleCount() != SampleCount)
            state.SkipWithError("samples were lost");
        if (time && time->GetDataSetByID(runId)->GetSampleCount() != SampleCount)
            state.SkipWithError("the time column lost rows");
        column->StopRecording();
        if (time)
            time->StopRecording();
        time.reset();
        association.reset();
        repository->MarkDataSourceDeleted(hardware.uuid, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(SampleCount));
    ZDataRepository::Destroy();
}

void BM_SampleRoadSensorRunAndAssociation(benchmark::State& state)
{
    SampleRoad(state, false, RunEndLimit);
}
BENCHMARK(BM_SampleRoadSensorRunAndAssociation)->Unit(benchmark::kMillisecond);

// The whole road: the time column as well.
void BM_SampleRoadWithTimeColumn(benchmark::State& state)
{
    SampleRoad(state, true, RunEndLimit);
}
BENCHMARK(BM_SampleRoadWithTimeColumn)->Unit(benchmark::kMillisecond);

// The whole road of a recording without an end limit: the run's storages
// start at the initial capacity and grow as they fill.
void BM_SampleRoadWithoutEndLimit(benchmark::State& state)
{
    SampleRoad(state, true, 0.0);
}
BENCHMARK(BM_SampleRoadWithoutEndLimit)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace SampleRoadBenchmarks
