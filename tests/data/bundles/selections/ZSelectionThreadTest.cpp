/*
 * Drives the selection worker with fake sources whose values are set row by row. A box is a pair
 * of value ranges, one for X and one for Y; the worker reads both sources block by block, joins
 * neighbouring rows inside the box into runs and hands a summary to its completion. Here the
 * completion only collects results, so a test that wants one applied to the sets must pass it to
 * OnUpdateComplete itself. Further tests cover boxes that must not be scanned, reads that fail or
 * give nothing, stale results and the manager's ownership of workers.
 */
#include "data/bundles/selections/SelectionTestSupport.h"
#include "data/bundles/selections/SelectionWorkerSupport.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionThread.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <initializer_list>
#include <set>

namespace ZSelectionThreadTests {

namespace {

using namespace SelectionTests;
using AdapterTests::FakeSourceAdapter;
using AdapterTests::Number;

// The value equals the row number, so box bounds can be read directly as rows.
QVector<double> Rows(int count)
{
    QVector<double> values;
    for (int row = 0; row < count; ++row)
        values.append(row);
    return values;
}

// 1 at the given rows, 0 elsewhere.
QVector<double> OnesAt(int count, std::initializer_list<int> rows)
{
    QVector<double> values(count, 0.0);
    for (int row : rows)
        values[row] = 1.0;
    return values;
}

// Replaces the values only. The log of block reads is kept, and attributes set on single points
// are lost, so those must be set after the fill.
void Fill(FakeSourceAdapter& source, const QVector<double>& values)
{
    source.dependent.clear();
    for (double value : values)
        source.dependent.append(Number(value));
}

class SelectionThreadTest : public ::testing::Test {
protected:
    SelectionThreadTest()
    {
        manager.AddScope(scope);
        xId = manager.CreateSelection(xToken, scope);
        yId = manager.CreateSelection(yToken, scope);
        worker.SetCompletion(collector.Clone());
    }

    ZSelection Box(const QUuid& id, double low, double high)
    {
        ZSelection selection = manager.GetSelection(id);
        selection.SetValueRange(ZDataValue(low), ZDataValue(high));
        return selection;
    }
    // Scans the box and answers its result.
    ResultCollector::Args Scan(double xLow, double xHigh, double yLow, double yHigh)
    {
        // Counting first lets the wait look for one result more than before, so a result left from
        // an earlier scan is not taken for this one.
        const std::size_t before = collector.Results().size();
        worker.StartUpdate(Box(xId, xLow, xHigh), Box(yId, yLow, yHigh), &xSource, &ySource);
        EXPECT_TRUE(collector.WaitFor(before + 1));
        return collector.Results().back();
    }
    std::vector<std::pair<quint32, quint32>> Runs() const
    {
        std::vector<std::pair<quint32, quint32>> runs;
        for (const ZSelection& run : worker.GetResults())
            runs.emplace_back(run.GetLowIndex(), run.GetHighIndex());
        return runs;
    }

    ZSelectionManager manager;
    QUuid scope = QUuid::createUuid();
    ZDataToken xToken = SomeToken();
    ZDataToken yToken = SomeToken();
    QUuid xId;
    QUuid yId;
    FakeSourceAdapter xSource;
    FakeSourceAdapter ySource;
    ResultCollector collector;
    // Declared last so that it is destroyed first, while the manager, sources and collector it
    // works with still exist.
    ZSelectionThread worker{manager};
};

// Rows are read 10000 at a time and a run ends with its block. The box 9990 to 10020 therefore
// gives two runs, 10 and 21 points long, although the rows are contiguous; the summary joins them
// again to 31 points.
TEST_F(SelectionThreadTest, RunsNeverCrossABlock)
{
    Fill(xSource, Rows(20005));
    // Y is 0 in every row and the Y box is -1 to 1, so X alone decides.
    Fill(ySource, QVector<double>(20005, 0.0));
    const ResultCollector::Args result = Scan(9990, 10020, -1, 1);
    EXPECT_EQ(Runs(), (std::vector<std::pair<quint32, quint32>>{{9990, 9999}, {10000, 10020}}));
    // Each pair is a first row and a count; the last block asks only for the 5 rows that remain.
    EXPECT_EQ(xSource.blockReads,
              (QVector<QPair<unsigned, unsigned>>{{0, 10000}, {10000, 10000}, {20000, 5}}));
    EXPECT_EQ(result.summary.pointCount, 31);
    EXPECT_EQ(result.summary.startIndex, 9990);
    EXPECT_EQ(result.summary.endIndex, 10020);
    EXPECT_EQ(result.summary.startX.ToDouble(), 9990.0);
    EXPECT_EQ(result.summary.endX.ToDouble(), 10020.0);
    // Half of 31 points is the 16th: the sixth of the second run.
    EXPECT_EQ(result.summary.anchorIndex, 10005);
    EXPECT_EQ(result.summary.anchorX.ToDouble(), 10005.0);
    // The two selections carry the span over all runs, unlike the entries of GetResults.
    EXPECT_EQ(result.ySelection.GetLowIndex(), 9990u);
    EXPECT_EQ(result.xSelection.GetHighIndex(), 10020u);
    for (const ZSelection& run : worker.GetResults()) {
        EXPECT_TRUE(run.IsInternal());
        EXPECT_TRUE(run.IsIndexMapped());
        EXPECT_TRUE(run.IsActive());
        EXPECT_EQ(run.GetParentId(), yId);
        EXPECT_EQ(run.GetType(), ZSelection::IndexRange);
    }
}

// The rows in inside must ascend, since the first and last are taken as the expected start and
// end.
struct AnchorCase {
    std::initializer_list<int> inside;
    qint32 count;
    qint32 anchor;
};

// Half the point count, rounded down, is the number of points to step over from the start. In the
// last case 5 points give 2: row 1 uses up the first run, row 6 is the second point, and the
// anchor is row 7.
TEST_F(SelectionThreadTest, TheAnchorIsTheMiddlePointOfTheRuns)
{
    const AnchorCase cases[] = {
        {{4, 5, 9}, 3, 5},     // half 1: the second point of the first run
        {{4, 9}, 2, 9},        // two points: the end point
        {{7}, 1, 7},           // one point: the end point
        {{2, 3, 4, 5}, 4, 4},  // half 2 in one run
        {{1, 6, 7, 8, 12}, 5, 7},
    };
    // All X values lie within 0 to 20, so the ones in Y pick the rows.
    Fill(xSource, Rows(15));
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.anchor);
        Fill(ySource, OnesAt(15, c.inside));
        const ResultCollector::Args result = Scan(0, 20, 0.5, 1.5);
        EXPECT_EQ(result.summary.pointCount, c.count);
        EXPECT_EQ(result.summary.anchorIndex, c.anchor);
        EXPECT_EQ(result.summary.anchorX.ToDouble(), c.anchor);
        EXPECT_EQ(result.summary.startIndex, *c.inside.begin());
        EXPECT_EQ(result.summary.endIndex, *(c.inside.end() - 1));
    }
}

// An empty box still publishes a result, so a listener learns that nothing is selected. Its row
// fields read 0 just as for a hit in row 0; the point count tells the two apart.
TEST_F(SelectionThreadTest, AnEmptyBoxPublishesNoPoints)
{
    Fill(xSource, Rows(50));
    Fill(ySource, Rows(50));
    const ResultCollector::Args result = Scan(100, 200, 0, 100);
    EXPECT_EQ(result.summary.pointCount, 0);
    EXPECT_EQ(result.summary.startIndex, 0);
    EXPECT_EQ(result.summary.endIndex, 0);
    EXPECT_EQ(result.summary.anchorIndex, 0);
    EXPECT_FALSE(result.summary.startX.IsPresent());
    EXPECT_FALSE(result.summary.anchorY.IsPresent());
    // The empty span is lopsided: low is the unset row but high is 0, so emptiness must be read
    // from low.
    EXPECT_EQ(result.ySelection.GetLowIndex(), ZSelection::NoIndex);
    EXPECT_EQ(result.ySelection.GetHighIndex(), 0u);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(SelectionThreadTest, ARunHoldingAnExcludedPointIsMarked)
{
    Fill(xSource, Rows(12));
    Fill(ySource, OnesAt(12, {2, 3, 4, 8, 9}));
    // Row 3 keeps its value and stays in the run 2 to 4. An excluded point marks its run but does
    // not split it.
    ySource.dependent[3] = Number(1.0, ZDataValue::Excluded);
    Scan(0, 20, 0.5, 1.5);
    const std::vector<ZSelection> runs = worker.GetResults();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].ContainsExcluded());
    EXPECT_FALSE(runs[1].ContainsExcluded());
}

// Each pair breaks one condition: the Y box is inactive, the X id belongs to no set, or X has no
// value range.
TEST_F(SelectionThreadTest, NothingIsScannedWithoutABoxOrItsSets)
{
    Fill(xSource, Rows(10));
    Fill(ySource, Rows(10));
    ZSelection inactive = Box(yId, 0, 10);
    inactive.SetActive(false);
    ZSelection unknown = Box(xId, 0, 10);
    unknown.SetId(QUuid::createUuid());
    const std::pair<ZSelection, ZSelection> boxes[] = {
        {Box(xId, 0, 10), inactive},
        {unknown, Box(yId, 0, 10)},
        {manager.GetSelection(xId), Box(yId, 0, 10)},  // X is no value range
    };
    for (const auto& [x, y] : boxes) {
        worker.StartUpdate(x, y, &xSource, &ySource);
        // Gives a scan that started in spite of this time to reach the source, where it would
        // leave a block read.
        QThread::msleep(20);
    }
    EXPECT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(collector.Results().empty());
    EXPECT_TRUE(xSource.blockReads.empty());
}

TEST_F(SelectionThreadTest, AReadThatGivesNothingEndsTheScan)
{
    EmptyReadingSource empty(Rows(30));
    Fill(ySource, Rows(30));
    worker.StartUpdate(Box(xId, 0, 50), Box(yId, 0, 50), &empty, &ySource);
    // Waits up to five seconds for the first read. The pause after it leaves time for a second
    // one, which would show the worker retrying the same block endlessly.
    for (int wait = 0; wait < 500 && empty.reads.load() == 0; ++wait)
        QThread::msleep(10);
    QThread::msleep(50);
    worker.Stop();
    EXPECT_EQ(empty.reads.load(), 1) << "the scan did not spin on the empty block";
    EXPECT_TRUE(collector.Results().empty());
}

TEST_F(SelectionThreadTest, AFailedReadPublishesNothing)
{
    Fill(xSource, Rows(30));
    Fill(ySource, Rows(30));
    // Only Y fails. X reads normally, so one failing source is enough to suppress the result.
    ySource.failWith = ZDataResultCode::InvalidIndex;
    worker.StartUpdate(Box(xId, 0, 50), Box(yId, 0, 50), &xSource, &ySource);
    QThread::msleep(50);
    worker.Stop();
    EXPECT_TRUE(collector.Results().empty());
}

// A result counts only while its box is the current one. Applying the result for rows 0 to 9 after
// the box moved to 20 to 29 notifies nobody and starts a new scan, which arrives as the third
// result.
TEST_F(SelectionThreadTest, AStaleResultIsDroppedAndTheCurrentBoxScannedAgain)
{
    Fill(xSource, Rows(40));
    Fill(ySource, Rows(40));
    SelectionEventLog<ZSelectionSet> yLog(*manager.FindSelectionSet(yId));
    SelectionEventLog<ZSelectionScope> scopeLog(*manager.FindScope(scope));
    const ResultCollector::Args first = Scan(0, 9, 0, 40);
    const ResultCollector::Args second = Scan(20, 29, 0, 40);

    worker.OnUpdateComplete(const_cast<ResultCollector::Args&>(first));
    EXPECT_TRUE(yLog.events.empty());
    EXPECT_TRUE(scopeLog.events.empty());
    ASSERT_TRUE(collector.WaitFor(3)) << "the current box is scanned again";
    EXPECT_EQ(collector.Results().back().summary.startIndex, 20);

    ResultCollector::Args current = collector.Results().back();
    // Now the box matches: the Y set reports once, the scope twice, and the manager's selection
    // receives the rows 20 to 29.
    worker.OnUpdateComplete(current);
    ASSERT_EQ(yLog.Kinds(), QStringList({"updated"}));
    EXPECT_EQ(yLog.events[0].summary.pointCount, 10);
    EXPECT_EQ(yLog.events[0].selection.GetLowIndex(), 20u);
    EXPECT_EQ(scopeLog.Kinds(), QStringList({"updated", "updated"})) << "the Y and the X selection";
    EXPECT_EQ(manager.GetSelection(yId).GetHighIndex(), 29u);
    EXPECT_EQ(second.summary.pointCount, 10);
}

// The result fits the current box, so only the stop can be the reason it is dropped. Stopping also
// empties the list of runs.
TEST_F(SelectionThreadTest, ResultsOfAStoppedWorkerAreDropped)
{
    Fill(xSource, Rows(10));
    Fill(ySource, Rows(10));
    ResultCollector::Args result = Scan(0, 4, 0, 10);
    SelectionEventLog<ZSelectionSet> yLog(*manager.FindSelectionSet(yId));
    worker.Stop();
    EXPECT_TRUE(worker.GetResults().empty());
    worker.OnUpdateComplete(result);
    EXPECT_TRUE(yLog.events.empty());
}

// The worker is made on the first update, kept in the Y set and reused for later boxes; the X set
// gets none.
TEST_F(SelectionThreadTest, TheManagerGivesTheYSetOneWorker)
{
    Fill(xSource, Rows(10));
    Fill(ySource, Rows(10));
    ZSelectionSet& ySet = *manager.FindSelectionSet(yId);
    manager.StartSelectionUpdate(Box(xId, 0, 4), Box(yId, 0, 10), &xSource, &ySource);
    ZSelectionThread* made = ySet.GetWorker();
    ASSERT_NE(made, nullptr);
    manager.StartSelectionUpdate(Box(xId, 0, 5), Box(yId, 0, 10), &xSource, &ySource);
    EXPECT_EQ(ySet.GetWorker(), made);
    EXPECT_EQ(manager.FindSelectionSet(xId)->GetWorker(), nullptr);
    // This worker lives in the manager, which the fixture destroys after the sources. It has to be
    // stopped here, before the sources go. The worker object itself remains, so made can still be
    // asked.
    EXPECT_TRUE(ySet.StopThread());
    EXPECT_FALSE(made->IsRunning());
    // Neither id has a set, so there is nowhere to keep a worker; the call just has to return.
    manager.StartSelectionUpdate(Box(QUuid::createUuid(), 0, 4), Box(QUuid::createUuid(), 0, 10), &xSource,
                                 &ySource);
}

}  // namespace

}  // namespace ZSelectionThreadTests
