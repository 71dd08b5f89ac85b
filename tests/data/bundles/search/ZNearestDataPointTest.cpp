/*
 * Exercises the nearest point search of ZNearestDataPoint from request to report. Find hands the
 * fixture's pair of columns and the target to the finder, which reads the rows in chunks on a
 * worker, and the recorder gathers the reports the tests wait for. A pause between chunks keeps a
 * search running long enough to be cancelled, disturbed or destroyed part of the way.
 */
#include "data/bundles/search/NearestPointTestSupport.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/search/ZNearestDataPointThread.h"
#include "data/datasets/ZDataSet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using NearestPointTests::NearestPointTest;
using NearestPointTests::ReportRecorder;

namespace {

// A missing report cannot be waited for, so tests that expect none give it this long to turn up.
void Settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

class NearestDataPointTest : public NearestPointTest {
protected:
    void SetUp() override
    {
        NearestPointTest::SetUp();
        finder = std::make_unique<ZNearestDataPoint>();
        recorder.Watch(*finder);
    }
    void TearDown() override
    {
        finder.reset();
        NearestPointTest::TearDown();
    }
    // Starts a search on the pair; the pause between chunks is off unless asked.
    void Find(double x, double y, double weightX, double weightY, bool disabled = false, int pauseMs = 0)
    {
        finder->SetBundle(pair.get());
        finder->FindNearestPoint(x, y, weightX, weightY, disabled);
        finder->GetWorker()->SetChunkPauseMs(pauseMs);
    }
    ZData::ZFindNearestPointEventArgs FindOne(double x, double y, double weightX, double weightY)
    {
        // The count is taken before the search starts, so that the wait asks for one report more
        // than the earlier searches left.
        const std::size_t before = recorder.Reports().size();
        Find(x, y, weightX, weightY);
        EXPECT_TRUE(recorder.WaitFor(before + 1));
        return recorder.Reports().back();
    }
    static std::vector<double> Rows(unsigned count, double scale)
    {
        std::vector<double> values;
        for (unsigned row = 0; row < count; ++row)
            values.push_back(scale * row);
        return values;
    }

    // Declared before the finder and therefore destroyed after it, so the finder does not outlive
    // the recorder watching it.
    ReportRecorder recorder;
    std::unique_ptr<ZNearestDataPoint> finder;
};

TEST_F(NearestDataPointTest, TheNearestPointByWeightedSquaredDistanceIsReported)
{
    BindPoints(*pair, {0, 1, 2, 3, 4}, {0, 10, 20, 30, 40});
    struct Case {
        const char* name;
        double x, y, weightX, weightY;
        int row;
        bool smaller, larger;
    };
    // In the tie, rows 1 and 2 are both 0.5 away in x and 5 in y, so only the order of rows
    // decides. The flags are about the reported point, not the target: with weight x 0 and x =
    // 100, row 3 wins by y = 30, and row 4 still counts as larger.
    const Case cases[] = {
        {"plain", 2.2, 21, 1, 1, 2, true, true},
        {"a tie keeps the lower row", 1.5, 15, 1, 0.1, 1, true, true},
        {"weight y 0 picks the nearest x", 3.1, -100, 1, 0, 3, true, true},
        {"the smallest x has nothing smaller", -5, 0, 1, 1, 0, false, true},
        {"the largest x has nothing larger", 10, 40, 1, 1, 4, true, false},
        {"weight x 0 picks the nearest y", 100, 29, 0, 1, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZData::ZFindNearestPointEventArgs report = FindOne(c.x, c.y, c.weightX, c.weightY);
        EXPECT_TRUE(report.found);
        EXPECT_EQ(report.index, c.row);
        EXPECT_DOUBLE_EQ(report.x, c.row);
        EXPECT_DOUBLE_EQ(report.y, 10.0 * c.row);
        EXPECT_EQ(report.hasSmallerIndependentValue, c.smaller);
        EXPECT_EQ(report.hasLargerIndependentValue, c.larger);
    }
}

TEST_F(NearestDataPointTest, ExcludedPointsAreNeverReportedButCountForTheFlags)
{
    BindPoints(*pair, {0, 1, 2, 3, 4}, {0, 10, 20, 30, 40});
    QUuid transaction;
    ZDataSet& ys = *Column(1)->DataSet(Column(1)->currentDataSet);
    // An exclusion in one column is enough to drop the whole point: row 0 goes through its y, row
    // 4 through its x.
    ASSERT_EQ(ys.ExcludeRange(transaction, 0, 0), ZDataResultCode::NoError);
    QUuid other;
    ZDataSet& xs = *Column(0)->DataSet(Column(0)->currentDataSet);
    ASSERT_EQ(xs.ExcludeRange(other, 4, 4), ZDataResultCode::NoError);
    pair->ProcessPendingChanges();

    // Row 0 would be nearest; row 1 is reported instead, and smaller is true only because the
    // excluded row 0 still counts.
    const ZData::ZFindNearestPointEventArgs low = FindOne(-5, 0, 1, 1);
    EXPECT_EQ(low.index, 1);
    EXPECT_TRUE(low.hasSmallerIndependentValue);
    const ZData::ZFindNearestPointEventArgs high = FindOne(10, 40, 1, 1);
    EXPECT_EQ(high.index, 3);
    EXPECT_TRUE(high.hasLargerIndependentValue);
}

TEST_F(NearestDataPointTest, RowsAreReadInChunksWithAPauseAndReportedAbsolute)
{
    BindPoints(*pair, Rows(25000, 1), Rows(25000, 1));
    const auto started = std::chrono::steady_clock::now();
    Find(23456.2, 23456, 1, 1, false, ZNearestDataPointThread::DefaultChunkPauseMs);
    ASSERT_TRUE(recorder.WaitFor(1));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // 25000 rows make two full chunks and a rest, with two pauses between them. The hit is at
    // offset 3456 of the third chunk and must be reported as 20000 + 3456.
    const std::vector<std::pair<unsigned, unsigned>> expected = {{0, 10000}, {10000, 10000}, {20000, 5000}};
    EXPECT_EQ(pair->Chunks(), expected);
    EXPECT_EQ(recorder.Reports()[0].index, 23456);
    EXPECT_GE(elapsed, std::chrono::milliseconds(2 * ZNearestDataPointThread::DefaultChunkPauseMs));
}

TEST_F(NearestDataPointTest, ADisabledSearchMakesNoSearchAndNoReport)
{
    BindPoints(*pair, {0, 1}, {0, 10});
    Find(0, 0, 1, 1, true);
    Settle();
    EXPECT_TRUE(recorder.Reports().empty());
    EXPECT_TRUE(pair->Chunks().empty());
}

TEST_F(NearestDataPointTest, AnEmptyBundleReportsNotFoundWithThePreviousPoint)
{
    BindPoints(*pair, {0, 1, 2}, {0, 10, 20});
    ASSERT_EQ(FindOne(2, 20, 1, 1).index, 2);
    ZDataBundle2D empty(&owner);
    finder->SetBundle(&empty);
    finder->FindNearestPoint(0, 0, 1, 1, false);
    ASSERT_TRUE(recorder.WaitFor(2));
    const ZData::ZFindNearestPointEventArgs report = recorder.Reports()[1];
    // Only this flag tells that there is no hit: index and y still hold the point of the search
    // before.
    EXPECT_FALSE(report.found);
    EXPECT_EQ(report.index, 2);
    EXPECT_DOUBLE_EQ(report.y, 20.0);
    EXPECT_FALSE(report.hasSmallerIndependentValue);
    EXPECT_FALSE(report.hasLargerIndependentValue);
    // The empty bundle is a local and ends before TearDown runs, so the finder that was given it
    // has to go first.
    finder.reset();
}

TEST_F(NearestDataPointTest, DroppedOrBurstAlignedRowsEndASearchWithANotFoundReport)
{
    BindPoints(*pair, Rows(100000, 1), Rows(100000, 1));
    struct Case {
        int reason;
        bool found;
    };
    const Case cases[] = {{4, false}, {8, false}, {1, true}};
    std::size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Ten chunks of 10000 rows with nine pauses of 20 ms leave time to raise the change
        // mid-search. The target is the last row, so reason 1 must let the search read to the end,
        // while 4 and 8 cut it short but still produce a report.
        Find(99999, 99999, 1, 1, false, 20);
        ZData::ZBundleDataChangedEventArgs change(0, 0, 0, c.reason, 1, 0, false);
        ZData::IDataBundle& face = *pair;
        face.DataChanged.Raise(face, change);
        ASSERT_TRUE(recorder.WaitFor(++reports));
        EXPECT_EQ(recorder.Reports().back().found, c.found);
    }
}

TEST_F(NearestDataPointTest, CancelStopsTheCurrentSearchOnlyAndLaterRequestsAreServed)
{
    BindPoints(*pair, Rows(100000, 1), Rows(100000, 1));
    Find(5, 5, 1, 1, false, 20);
    finder->CancelSearch();
    Settle();
    EXPECT_TRUE(recorder.Reports().empty());
    // Index 7 and not 5 shows that the cancelled request did not answer in its place.
    const ZData::ZFindNearestPointEventArgs report = FindOne(7, 7, 1, 1);
    EXPECT_TRUE(report.found);
    EXPECT_EQ(report.index, 7);
}

TEST_F(NearestDataPointTest, NothingIsReportedAfterTheFinderIsDestroyedMidSearch)
{
    BindPoints(*pair, Rows(100000, 1), Rows(100000, 1));
    Find(5, 5, 1, 1, false, 20);
    finder.reset();
    Settle();
    EXPECT_TRUE(recorder.Reports().empty());
}

}  // namespace
