// The nearest-point finder on 10^4, 10^5 and 10^6 aligned rows of a pair
// bundle, with its pause between chunks and without, against a brute-force
// loop over the same points in vectors.

#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/kinds/ZDataBundle2D.h"
#include "data/bundles/search/ZNearestDataPoint.h"
#include "data/bundles/search/ZNearestDataPointThread.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataToken.h"
#include "support/BenchApplication.h"
#include "support/BenchRecordedColumn.h"
#include "support/BenchWorld.h"
#include "support/BenchQuick.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace NearestPointBenchmarks {

namespace {

// Times a search that runs on a worker thread and answers through an event, so each measured step
// is a full round trip: request, scan, report, and the main thread's event loop delivering it.
// ReportSignal turns the reports into a running count that the benchmark waits on. Pairs keeps one
// aligned bundle per row count, so the runs with different pauses and the brute-force loop all
// search the same points.
class QuietOwner final : public ZData::IDataBundleOwner {
public:
    QString GetOwnerName() override { return QStringLiteral("QuietOwner"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return false; }
};

// Counts the finder's reports, which the worker hands to the main thread's
// queue.
class ReportSignal : public ZEventHandlerHost {
public:
    void OnReport(ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs& args)
    {
        ++count;
        lastIndex = args.index;
    }
    // The wanted number is a total since the signal was made, not a number of new reports. The
    // count is never reset, so a caller raises it by one for each request.
    bool WaitFor(int wanted)
    {
        return BenchData::RunEventsUntil([&] { return count >= wanted; });
    }
    std::atomic<int> count{0};
    // Stays at -1 until a report arrives, which lets the final check tell a search without a
    // result from one that found row 0.
    std::atomic<int> lastIndex{-1};
};

// One aligned pair per row count, in one repository: the world of these
// benchmarks. The alignment hands its results to the main thread's queue.
class Pairs {
public:
    Pairs()
    {
        BenchData::MainThreadQueue();
        ZDataRepository::Create();
    }
    ~Pairs()
    {
        // The pairs read columns registered in the repository, so they are cleared before it is
        // destroyed.
        m_pairs.clear();
        ZDataRepository::Destroy();
    }
    ZDataBundle2D& Pair(unsigned rows)
    {
        // A reference into the map: a new row count inserts an empty pointer, which is filled
        // below, and a later call with the same count returns the bundle already aligned.
        std::unique_ptr<ZDataBundle2D>& pair = m_pairs[rows];
        if (pair == nullptr) {
            pair = std::make_unique<ZDataBundle2D>(&m_owner);
            for (int i = 0; i < 2; ++i) {
                auto* column = new BenchData::RecordedColumn(rows);
                ZDataRepository::Instance()->AddDataSource(column);
                pair->SetInputSource(i, ZDataToken(column->GetEUID(), column->DataSetId(), 1000, -1));
            }
            pair->UpdateData(-1, false);
            // The aligned count may reach its value only once queued results are handled, so
            // events run until it does. BM_FinderSearch compares the count again after its loop.
            BenchData::RunEventsUntil([&] { return pair->GetAlignedCount() == static_cast<int>(rows); });
        }
        return *pair;
    }

private:
    QuietOwner m_owner;
    std::map<unsigned, std::unique_ptr<ZDataBundle2D>> m_pairs;
};

Pairs& AllPairs()
{
    return BenchData::TheWorld<Pairs>();
}

void BM_FinderSearch(benchmark::State& state)
{
    const auto rows = static_cast<unsigned>(state.range(0));
    ZDataBundle2D& pair = AllPairs().Pair(rows);
    ZNearestDataPoint finder;
    ReportSignal signal;
    finder.NearestPointResult.AddHandler(
        ZTwoArgDelegate<ReportSignal, ReportSignal, ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs&>(
            &signal, &ReportSignal::OnReport));
    finder.SetBundle(&pair);
    // The first request makes the worker, whose pause is then set.
    finder.FindNearestPoint(0.3, 0.3, 1.0, 1.0, false);
    finder.GetWorker()->SetChunkPauseMs(static_cast<int>(state.range(1)));
    // Stands for the request above, which is waited for here so that starting the worker isn't
    // timed. The first wait inside the loop is therefore for report 2.
    int wanted = 1;
    if (!signal.WaitFor(wanted)) {
        state.SkipWithError("the finder did not report");
        return;
    }
    for (auto _ : state) {
        finder.FindNearestPoint(0.3, 0.3, 1.0, 1.0, false);
        signal.WaitFor(++wanted);
    }
    if (pair.GetAlignedCount() != static_cast<int>(rows) || signal.lastIndex < 0)
        state.SkipWithError("the pair did not align every row");
}

void BM_BruteForce(benchmark::State& state)
{
    const auto rows = static_cast<unsigned>(state.range(0));
    ZDataBundle2D& pair = AllPairs().Pair(rows);
    std::vector<double> xs;
    std::vector<double> ys;
    QVector<ZDataValue> x;
    QVector<ZDataValue> y;
    unsigned count = rows;
    pair.GetPoints(0, count, x, y);
    // Converted to plain doubles ahead of the timing, so the loop below measures arithmetic and
    // memory reads without the bundle or ZDataValue.
    for (unsigned i = 0; i < count; ++i) {
        xs.push_back(x[i].ToDouble());
        ys.push_back(y[i].ToDouble());
    }
    for (auto _ : state) {
        double best = std::numeric_limits<double>::max();
        std::size_t index = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double dx = 0.3 - xs[i];
            const double dy = 0.3 - ys[i];
            // The squared distance orders points as the distance does, so no root is needed: the
            // point (0.5, 0.1) gives 0.04 + 0.04 = 0.08.
            const double d = dx * dx + dy * dy;
            // The strict comparison keeps the first of several equally near points, and a NaN
            // distance never wins.
            if (best > d) {
                best = d;
                index = i;
            }
        }
        benchmark::DoNotOptimize(index);
    }
}

}  // namespace

// Three row counts times two pauses make six runs, with the rows in range(0) and the pause in
// range(1). Real time is needed because the scan runs on the worker, whose work and pauses the
// main thread's CPU time would miss.
BENCHMARK(BM_FinderSearch)
    ->ArgsProduct({{BenchData::Sized(10000), BenchData::Sized(100000), BenchData::Sized(1000000)}, {0, ZNearestDataPointThread::DefaultChunkPauseMs}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BruteForce)->Arg(BenchData::Sized(10000))->Arg(BenchData::Sized(100000))->Arg(BenchData::Sized(1000000))->Unit(benchmark::kMillisecond);

}  // namespace NearestPointBenchmarks
