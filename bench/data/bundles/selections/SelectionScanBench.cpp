// The selection worker's box scan over 10^6 points against a plain loop over
// the same block reads doing the same box test (per-row cost ratio), and the
// time a new box takes to abort a running scan and publish its own result.

#include "core/threads/ICallbackWithOutput.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionThread.h"
#include "data/datasets/ZDataSet.h"
#include "support/BenchData.h"

#include <benchmark/benchmark.h>

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace SelectionScanBenchmarks {

namespace {

constexpr int PointCount = 1000000;

// X rises with the row, Y is a saw tooth: a box covers many short runs.
struct ScanData {
    ScanData()
    {
        QVector<ZDataValue> times, xs, ys;
        for (int row = 0; row < PointCount; ++row) {
            times.append(ZDataValue(static_cast<double>(row)));
            xs.append(ZDataValue(static_cast<double>(row)));
            ys.append(ZDataValue(static_cast<double>(row % 100)));
        }
        x = BenchData::MakeRecordedDataSet(times, xs);
        y = BenchData::MakeRecordedDataSet(times, ys);
    }
    std::unique_ptr<ZDataSet> x;
    std::unique_ptr<ZDataSet> y;
};

ScanData& Data()
{
    static ScanData data;
    return data;
}

// Counts the results the worker publishes and lets the benchmark wait.
class ResultSignal final : public ZSelectionThread::Completion {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable arrived;
        int count = 0;
        int lastPointCount = 0;
    };
    explicit ResultSignal(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    void Invoke(ZSelectionThread::ZUpdateSelectionArgs& args) override
    {
        std::scoped_lock lock(m_shared->mutex);
        ++m_shared->count;
        m_shared->lastPointCount = args.summary.pointCount;
        m_shared->arrived.notify_all();
    }
    std::unique_ptr<ZSelectionThread::Completion> Clone() const override
    {
        return std::make_unique<ResultSignal>(m_shared);
    }

private:
    std::shared_ptr<Shared> m_shared;
};

struct Worker {
    Worker()
    {
        const QUuid scope = QUuid::createUuid();
        xId = manager.CreateSelection(ZDataToken(), scope);
        yId = manager.CreateSelection(ZDataToken(), scope);
        thread.SetCompletion(std::make_unique<ResultSignal>(shared));
    }
    ZSelection Box(const QUuid& id, double low, double high)
    {
        ZSelection selection = manager.GetSelection(id);
        selection.SetValueRange(ZDataValue(low), ZDataValue(high));
        return selection;
    }
    void Start(double xLow, double xHigh)
    {
        thread.StartUpdate(Box(xId, xLow, xHigh), Box(yId, 10, 60), Data().x.get(), Data().y.get());
    }
    int WaitFor(int count)
    {
        std::unique_lock lock(shared->mutex);
        shared->arrived.wait(lock, [&] { return shared->count >= count; });
        return shared->lastPointCount;
    }

    ZSelectionManager manager;
    QUuid xId, yId;
    std::shared_ptr<ResultSignal::Shared> shared = std::make_shared<ResultSignal::Shared>();
    ZSelectionThread thread{manager};
};

void BM_SelectionWorkerBoxScan(benchmark::State& state)
{
    Data();
    Worker worker;
    int published = 0;
    for (auto _ : state) {
        worker.Start(1000, 900000);
        benchmark::DoNotOptimize(worker.WaitFor(++published));
    }
    state.SetItemsProcessed(state.iterations() * PointCount);
}
BENCHMARK(BM_SelectionWorkerBoxScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reads and box test without the worker: the floor of the scan.
void BM_PlainBlockLoopBoxScan(benchmark::State& state)
{
    ZDataSet& x = *Data().x;
    ZDataSet& y = *Data().y;
    ZSelection xBox(QUuid::createUuid(), ZDataToken());
    ZSelection yBox(QUuid::createUuid(), ZDataToken());
    xBox.SetValueRange(ZDataValue(1000.0), ZDataValue(900000.0));
    yBox.SetValueRange(ZDataValue(10.0), ZDataValue(60.0));
    QVector<ZDataValue> xs, ys;
    for (auto _ : state) {
        int inside = 0;
        for (unsigned offset = 0; offset < static_cast<unsigned>(PointCount);) {
            unsigned xCount = std::min(ZSelectionThread::BlockSize, PointCount - offset);
            unsigned yCount = xCount;
            x.GetDependentValues(offset, xCount, xs);
            y.GetDependentValues(offset, yCount, ys);
            const unsigned m = std::min(xCount, yCount);
            for (unsigned i = 0; i < m; ++i)
                inside += xBox.ContainsValue(xs[static_cast<int>(i)]) && yBox.ContainsValue(ys[static_cast<int>(i)]);
            offset += m;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * PointCount);
}
BENCHMARK(BM_PlainBlockLoopBoxScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new box while a scan runs: the time from the new box to its own result.
// The scan reads every row whatever the box, so this less the same scan
// alone (below) is the time the new box needs to abort the running one.
void BM_NewBoxAbortsRunningScan(benchmark::State& state)
{
    Data();
    Worker worker;
    int published = 0;
    for (auto _ : state) {
        state.PauseTiming();
        worker.Start(0, PointCount);
        state.ResumeTiming();
        worker.Start(0, 100);
        worker.WaitFor(++published);
    }
}
BENCHMARK(BM_NewBoxAbortsRunningScan)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SecondBoxScanAlone(benchmark::State& state)
{
    Data();
    Worker worker;
    int published = 0;
    for (auto _ : state) {
        worker.Start(0, 100);
        worker.WaitFor(++published);
    }
}
BENCHMARK(BM_SecondBoxScanAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

}  // namespace SelectionScanBenchmarks
