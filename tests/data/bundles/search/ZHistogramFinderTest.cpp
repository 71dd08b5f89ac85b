/*
 * Tests a nearest-bar search that runs on a worker in chunks and reports through an event.
 * FinderTest drives a ZHistogramFinder alone: a callback hands it the fixture's bars, so these are
 * set before each request, and the chunk pause stretches a search long enough for a test to
 * cancel, replace or destroy it halfway. The histogram tests go through a ZDataBundleHistogram
 * instead, and the thread test makes and asks a finder on an engine thread. Recorders take a mutex
 * because a handler may run on another thread than the one that waits.
 */
#include "data/bundles/search/ZHistogramFinder.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/search/NearestPointTestSupport.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/kinds/ZDataBundleHistogram.h"
#include "data/bundles/search/ZNearestPointRecords.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/OwnerThread.h"
#include "data/values/ZDataToken.h"
#include "support/EventLoop.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ZHistogramFinderTests {

namespace {

using namespace std::chrono_literals;

// Collects the nearest-point reports a bundle face raises, with their sender.
class FaceReportRecorder final : public ZEventHandlerHost {
public:
    explicit FaceReportRecorder(ZData::IDataBundle& face)
    {
        face.NearestPointFound.AddHandler(
            ZTwoArgDelegate<FaceReportRecorder, FaceReportRecorder, ZData::IDataBundle&,
                            ZData::ZFindNearestPointEventArgs&>(this, &FaceReportRecorder::OnReport));
    }
    void OnReport(ZData::IDataBundle& sender, ZData::ZFindNearestPointEventArgs& args)
    {
        std::scoped_lock lock(mutex);
        // Both vectors grow under one lock, so whoever sees a report counted also finds its
        // sender.
        senders.push_back(&sender);
        reports.push_back(args);
    }
    std::size_t Count()
    {
        std::scoped_lock lock(mutex);
        return reports.size();
    }

    std::mutex mutex;
    std::vector<ZData::IDataBundle*> senders;
    std::vector<ZData::ZFindNearestPointEventArgs> reports;
};

// Collects the finder's results from whichever thread they come.
class ResultRecorder final : public ZEventHandlerHost {
public:
    void Watch(ZHistogramFinder& finder)
    {
        finder.NearestPointResult.AddHandler(
            ZTwoArgDelegate<ResultRecorder, ResultRecorder, ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs&>(
                this, &ResultRecorder::OnResult));
    }
    void OnResult(ZData::IDataBundle& sender, ZData::ZFindNearestPointEventArgs& args)
    {
        std::scoped_lock lock(mutex);
        results.push_back(args);
        senders.push_back(&sender);
        threads.push_back(QThread::currentThread());
    }
    bool WaitFor(std::size_t count)
    {
        // The lock is taken afresh for each check and released in between, which lets OnResult in
        // while the test waits.
        return TestSupport::WaitUntil([&] {
            std::scoped_lock lock(mutex);
            return results.size() >= count;
        });
    }
    std::vector<ZData::ZFindNearestPointEventArgs> Results()
    {
        std::scoped_lock lock(mutex);
        return results;
    }

    std::mutex mutex;
    std::vector<ZData::ZFindNearestPointEventArgs> results;
    // senders and threads have no locked getter: read them only after WaitFor has seen the
    // matching result and while no other is due.
    std::vector<ZData::IDataBundle*> senders;
    std::vector<QThread*> threads;
};

QVector<ZDataValue> Values(std::initializer_list<double> numbers)
{
    QVector<ZDataValue> values;
    for (double v : numbers)
        values.append(ZDataValue(v));
    return values;
}

ZHistogramBars PlainBars()
{
    // Middles stand at (0, 1), (1, 2), (2, 0) and (3, 1). These bars are not stacked, so row 2
    // with its count of 0 is still a candidate.
    ZHistogramBars bars;
    bars.xs = Values({0.0, 1.0, 2.0, 3.0});
    bars.ys = Values({1.0, 2.0, 0.0, 1.0});
    bars.counts = {1, 2, 0, 1};
    return bars;
}

// Bars 0, 1, ... of height 1: long enough for three chunks.
ZHistogramBars ManyBars()
{
    ZHistogramBars bars;
    for (int i = 0; i < 25000; ++i) {
        bars.xs.append(ZDataValue(static_cast<double>(i)));
        bars.ys.append(ZDataValue(1.0));
        bars.counts.push_back(1);
    }
    return bars;
}

// A finder over the fixture's bars, reporting on behalf of the fixture's
// bundle.
class FinderTest : public BundleTests::BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        // The callback copies the member each time it is called, so a test can change the bars
        // between searches without making a new finder.
        finder = std::make_unique<ZHistogramFinder>([this] { return bars; });
        finder->SetBundle(bundle.get());
        finder->SetChunkPause(0ms);
        recorder.Watch(*finder);
    }
    void TearDown() override
    {
        // The finder unsubscribes from the bundle, which goes next.
        finder.reset();
        BundleTest::TearDown();
    }
    void Find(double x, double y, ZHistogramBars searched)
    {
        bars = std::move(searched);
        finder->FindNearestPoint(x, y, 1.0, 1.0, false);
    }
    ZData::ZFindNearestPointEventArgs FindOne(double x, double y, double wx, double wy, ZHistogramBars searched)
    {
        // The recorder keeps the results of earlier searches, so the wait is for one more than
        // before. This holds only while no older search still owes a report. The wait uses EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        const std::size_t before = recorder.Results().size();
        bars = std::move(searched);
        finder->FindNearestPoint(x, y, wx, wy, false);
        EXPECT_TRUE(recorder.WaitFor(before + 1));
        return recorder.Results().back();
    }

    ZHistogramBars bars;
    ResultRecorder recorder;
    std::unique_ptr<ZHistogramFinder> finder;
};

struct FindCase {
    const char* name;
    double x;
    double y;
    double weightY;
    int index;
};

TEST_F(FinderTest, TheNearestBarMiddleIsFound)
{
    // At (1.6, 0), row 2 is 0.4 off in x alone, while row 1 is 0.6 off in x and 2 in y. The tie at
    // (0.5, 1.5) is 0.5 off in both x and y from (0, 1) and from (1, 2).
    const FindCase cases[] = {
        {"exact", 1.0, 2.0, 1.0, 1},
        {"between, nearer the second", 1.6, 0.0, 1.0, 2},
        // Equal distances to rows 0 and 1 keep the lower row.
        {"tie", 0.5, 1.5, 1.0, 0},
        // Weight y 0: the nearest x, whatever its height.
        {"x only", 2.9, 100.0, 0.0, 3},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ZData::ZFindNearestPointEventArgs result = FindOne(c.x, c.y, 1.0, c.weightY, PlainBars());
        EXPECT_EQ(recorder.senders.back(), bundle.get());
        EXPECT_TRUE(result.found);
        EXPECT_EQ(result.index, c.index);
        EXPECT_FALSE(result.hasSmallerIndependentValue);
        EXPECT_FALSE(result.hasLargerIndependentValue);
    }
}

TEST_F(FinderTest, EmptyBarsReportNothingFoundWithThePreviousPoint)
{
    FindOne(3.0, 1.0, 1.0, 1.0, PlainBars());
    const ZData::ZFindNearestPointEventArgs result = FindOne(0.0, 0.0, 1.0, 1.0, ZHistogramBars());
    EXPECT_FALSE(result.found);
    // A not-found report still carries the index and x of the last hit, here row 3, so a receiver
    // must look at found first.
    EXPECT_EQ(result.index, 3);
    EXPECT_EQ(result.x, 3.0);
}

TEST_F(FinderTest, ADisabledSearchReportsNothing)
{
    bars = PlainBars();
    // Passing true last turns the search off without any report, not even one with found false.
    finder->FindNearestPoint(1.0, 1.0, 1.0, 1.0, true);
    // A later search is served and is the only report.
    FindOne(1.0, 2.0, 1.0, 1.0, PlainBars());
    EXPECT_EQ(recorder.Results().size(), 1u);
}

TEST_F(FinderTest, StackedBarsOfferTopsAndSkipEmptyMiddles)
{
    ZHistogramBars bars;
    bars.stacked = true;
    bars.xs = Values({0.0, 1.0, 2.0});
    bars.ys = Values({5.0, 1.0, 3.0});
    bars.topXs = Values({0.0, 1.0, 2.0});
    bars.topYs = Values({10.0, 2.0, 6.0});
    bars.counts = {10, 0, 6};
    // The middle of the empty bin 1 is no candidate: its top is.
    ZData::ZFindNearestPointEventArgs result = FindOne(1.0, 1.0, 1.0, 1.0, bars);
    // The middle at (1, 1) would be an exact hit, but its count of 0 rules it out. The top at (1,
    // 2) is 1 away, and the next candidate, the middle at (2, 3), is 1 off in x and 2 in y.
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.index, 1);
    EXPECT_EQ(result.y, 2.0);
    // A top is reported with its own height.
    result = FindOne(0.0, 9.0, 1.0, 1.0, bars);
    // Target (0, 9) is 1 from the top at 10 and 4 from the middle at 5. A top carries the index of
    // its bin rather than a number of its own.
    EXPECT_EQ(result.index, 0);
    EXPECT_EQ(result.y, 10.0);
}

TEST_F(FinderTest, ACancelEndsTheRunningSearchAndLaterRequestsAreServed)
{
    finder->SetChunkPause(200ms);
    Find(24000.0, 1.0, ManyBars());
    // The 50 ms let the worker start, and the 200 ms pause between chunks keeps it from finishing
    // before the cancel. The cancelled search is still answered, with found false.
    QThread::msleep(50);
    finder->CancelSearch();
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_FALSE(recorder.Results()[0].found);
    finder->SetChunkPause(0ms);
    const ZData::ZFindNearestPointEventArgs result = FindOne(2.0, 0.0, 1.0, 1.0, PlainBars());
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.index, 2);
}

TEST_F(FinderTest, DroppedOrBurstAlignedRowsOfTheBundleEndASearchWithANotFoundReport)
{
    struct Case {
        int reason;
        bool found;
    };
    // Reasons 4 and 8 cut the search short; reason 1 has to leave it running until it finds row
    // 24999.
    const Case cases[] = {{4, false}, {8, false}, {1, true}};
    std::size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        finder->SetChunkPause(20ms);
        Find(24999.0, 1.0, ManyBars());
        ZData::ZBundleDataChangedEventArgs change(0, 0, 0, c.reason, 1, 0, false);
        bundle->DataChanged.Raise(*bundle, change);
        ASSERT_TRUE(recorder.WaitFor(++reports));
        EXPECT_EQ(recorder.Results().back().found, c.found);
    }
}

TEST_F(FinderTest, ANewerRequestReplacesTheRunningOne)
{
    finder->SetChunkPause(200ms);
    Find(24000.0, 1.0, ManyBars());
    QThread::msleep(50);
    finder->SetChunkPause(0ms);
    Find(3.0, 1.0, PlainBars());
    ASSERT_TRUE(recorder.WaitFor(1));
    QThread::msleep(100);
    const auto results = recorder.Results();
    // Unlike a cancelled search, a replaced one gives no report of its own. Index 3 belongs to the
    // newer request; the older one aimed at row 24000.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].index, 3);
}

TEST_F(FinderTest, DestroyingTheFinderMidSearchDeliversNothing)
{
    finder->SetChunkPause(200ms);
    Find(1.0, 1.0, ManyBars());
    QThread::msleep(20);
    finder.reset();
    QThread::msleep(50);
    // Destroying the finder is silent, where CancelSearch would have brought a not-found report.
    EXPECT_TRUE(recorder.Results().empty());
}

class HistogramFinderTest : public BundleTests::BundleTest {
protected:
    // A column of four values, 0.2, 0.7, 1.4 and 2.6.
    InputTests::FakeMeasurement* AddValues()
    {
        auto* column = new InputTests::FakeMeasurement();
        column->currentDataSet =
            column->AdoptDataSet(TestSupport::MakeDataSet({{{0, 1, 2, 3}, {0.2, 0.7, 1.4, 2.6}}}));
        repository->AddDataSource(column);
        return column;
    }
};

TEST_F(HistogramFinderTest, TheHistogramReportsTheBarAndTheBinCountInStackedMode)
{
    InputTests::FakeMeasurement* column = AddValues();
    // Declared first, so the finder's worker, which raises the results, has
    // ended before the recorders go.
    ResultRecorder recorder;
    // Held by pointer because it needs the face to be constructed, yet has to be declared ahead of
    // the histogram to outlive it.
    std::unique_ptr<FaceReportRecorder> faceReports;
    ZDataBundleHistogram histogram(&owner);
    ZData::IDataBundle& face = static_cast<ZData::IDataBundleHistogram&>(histogram);
    faceReports = std::make_unique<FaceReportRecorder>(face);
    histogram.SetInputSource(0, ZDataToken(column->GetEUID(), column->currentDataSet, 1000, -1));
    histogram.SetBinMode(2);
    histogram.SetBaseCounts({ZDataValue(4.0), ZDataValue(4.0), ZDataValue(4.0), ZDataValue(4.0)});
    histogram.Rebin();
    histogram.GetNearestPointFinder().SetChunkPause(0ms);
    recorder.Watch(histogram.GetNearestPointFinder());
    // The middle of bin 1 stands at 4 + 2 / 2 = 5.
    histogram.FindNearestPoint(1.0, 5.0, 1.0, 1.0, false);
    ASSERT_TRUE(recorder.WaitFor(1));
    const ZData::ZFindNearestPointEventArgs result = recorder.Results()[0];
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.index, 1);
    // A middle point in stacked mode reports the bin's count.
    EXPECT_EQ(result.y, 2.0);
    // The histogram raises it as every kind does, with its face as sender.
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return faceReports->Count() >= 1; }));
    // The lock is the last local, so it is released before the histogram goes and cannot hold up a
    // report during destruction.
    std::scoped_lock lock(faceReports->mutex);
    EXPECT_EQ(faceReports->senders[0], &face);
    EXPECT_EQ(faceReports->reports[0].index, 1);
    EXPECT_EQ(faceReports->reports[0].y, 2.0);
}

// Adds nothing to the base fixture: the finder has to be made inside the engine thread, not in
// SetUp.
class HistogramFinderThreadTest : public BundleTests::BundleTest {};

TEST_F(HistogramFinderTest, TheReportIsRaisedOnTheAskingThreadAndNotAfterTheHistogramWent)
{
    InputTests::FakeMeasurement* column = AddValues();
    auto histogram = std::make_unique<ZDataBundleHistogram>(&owner);
    histogram->SetInputSource(0, ZDataToken(column->GetEUID(), column->currentDataSet, 1000, -1));
    histogram->Rebin();
    histogram->GetNearestPointFinder().SetChunkPause(0ms);
    NearestPointTests::RaiseWitness witness;
    witness.Watch(static_cast<ZData::IDataBundleHistogram&>(*histogram));
    histogram->FindNearestPoint(1.0, 1.0, 1.0, 1.0, false);
    ASSERT_TRUE(witness.WaitForReports(1));
    EXPECT_EQ(witness.RaisedOn(), QThread::currentThread());

    histogram->FindNearestPoint(2.0, 2.0, 1.0, 1.0, false);
    // The histogram goes before this thread processes events again, so the second report is never
    // raised and the count stays 1.
    histogram.reset();
    TestSupport::ProcessEventsFor(50);
    EXPECT_EQ(witness.Reports(), 1);
}

TEST_F(HistogramFinderThreadTest, ResultsArriveOnTheAskingThread)
{
    TestSupport::OwnerThread engine;
    std::unique_ptr<ZHistogramFinder> finder;
    ResultRecorder recorder;
    // The asking happens inside this task, which makes the engine's thread the one the result has
    // to arrive on.
    ASSERT_TRUE(engine.Run([&] {
        finder = std::make_unique<ZHistogramFinder>([] { return PlainBars(); });
        finder->SetBundle(bundle.get());
        finder->SetChunkPause(0ms);
        recorder.Watch(*finder);
        finder->FindNearestPoint(1.0, 2.0, 1.0, 1.0, false);
    }));
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(recorder.threads[0], engine.Thread());
    // The finder goes on the thread it was made on, and before the recorder, which is declared
    // later and would otherwise be destroyed first.
    ASSERT_TRUE(engine.Run([&] { finder.reset(); }));
}

}  // namespace

}  // namespace ZHistogramFinderTests
