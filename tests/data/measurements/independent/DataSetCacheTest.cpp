/*
 * Checks a DataSetCache against the data set beneath it, by comparing what the cache reports with
 * what the set holds before and after a write. The cache keeps one window of values and moves it
 * when a read, an insertion or a search needs another place. New values stay in the window until
 * Flush, or an append beyond the threshold, writes them to the set, so a direct read of the set
 * shows the old state until then. The cache works on a plain pointer, so in each test the set
 * outlives it.
 */
#include "data/measurements/independent/DataSetCache.h"

#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/storage/StagingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Two and a half windows of 100,000 values, so that a window can lie at the start, in the middle
// or against the end of the set.
constexpr unsigned SetSize = 250000;

// A data set of 250,000 points: independent values 0, 1, 2, ..., dependent
// values ten times those.
class DataSetCacheTest : public ::testing::Test {
protected:
    DataSetCacheTest()
        : dataSet(TestSupport::MakeDataSet(TestSupport::CountingSegments({int(SetSize)})))
    {
    }

    // Reads past the cache, straight from the set. An empty value comes back as -1.0, which cannot
    // be mistaken for a stored one because the dependent values written by the tests that call
    // this are not negative.
    double DependentAt(unsigned index) const
    {
        ZDataValue value;
        unsigned count = 1;
        QVector<ZDataValue> values;
        EXPECT_EQ(dataSet->GetDependentValues(index, count, values), ZDataResultCode::NoError);
        // QVector::value gives a default value when the vector is empty, where operator[] would
        // read out of range after a failed read.
        value = values.value(0);
        return value.IsPresent() ? value.ToDouble() : -1.0;
    }

    // Declared before the data set, so the folder exists when the constructor makes the set and is
    // still there when the set is destroyed.
    TestSupport::StagingFolder staging;
    std::unique_ptr<ZDataSet> dataSet;
};

TEST_F(DataSetCacheTest, WindowStartsHalfAWindowBelowTheIndexWithinTheSet)
{
    struct Case {
        unsigned index;
        unsigned start;
    };
    // The start is the index less 50,000, held between 0 and 150,000, the last start that still
    // leaves a full window. So 120000 gives 70000, while 249999 would give 199999 and is pulled
    // back to 150000. An index beyond the set is accepted too and loads the last window.
    const Case cases[] = {{0, 0}, {10000, 0}, {49999, 0}, {50000, 0}, {120000, 70000}, {200000, 150000},
                          {249999, 150000}, {SetSize + 5, 150000}};
    DataSetCache cache(dataSet.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_EQ(cache.LoadWindow(c.index), ZDataResultCode::NoError);
        EXPECT_EQ(cache.GetWindowStart(), c.start);
        EXPECT_EQ(cache.GetWindowLength(), DataSetCache::WindowSize);
        ZDataValue value;
        ASSERT_EQ(cache.GetDataAtIndex(c.start + 7, value), ZDataResultCode::NoError);
        EXPECT_DOUBLE_EQ(value.ToDouble(), 10.0 * (c.start + 7));
    }
}

TEST_F(DataSetCacheTest, ReadsLoadTheWindowAroundAndRefuseTheNoneIndex)
{
    DataSetCache cache(dataSet.get());
    ZDataValue value(3.0);
    // A refused index must not load anything: the window start is still NoIndex afterwards.
    EXPECT_EQ(cache.GetDataAtIndex(DataSetCache::NoIndex, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(cache.GetWindowStart(), DataSetCache::NoIndex);
    // The read itself loads the window: 175000 - 50000 = 125000, and a window from there ends at
    // 225000, inside the set, so nothing is clamped.
    ASSERT_EQ(cache.GetDataAtIndex(175000, value), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 1750000.0);
    EXPECT_EQ(cache.GetWindowStart(), 125000u);
    // Reading is stricter than LoadWindow, which takes an index past the end: the first index
    // after the last value is refused here.
    EXPECT_EQ(cache.GetDataAtIndex(SetSize, value), ZDataResultCode::InvalidIndex);
}

TEST_F(DataSetCacheTest, InsertionInsideKeepsEveryFollowingValue)
{
    {
        DataSetCache cache(dataSet.get());
        // The new value 99995 belongs between 99990 at index 9999 and 100000 at index 10000. The
        // old value at 10000 and all those after it have to move up by one, also those far outside
        // the window.
        ASSERT_EQ(cache.InsertAt(10000, ZDataValue(9999.5), ZDataValue(99995.0)), ZDataResultCode::NoError);
        EXPECT_EQ(cache.GetCount(), SetSize + 1);
        ASSERT_EQ(cache.Flush(), ZDataResultCode::NoError);
        EXPECT_EQ(cache.GetCount(), SetSize + 1);
    }
    ASSERT_EQ(dataSet->GetSampleCount(), SetSize + 1);
    EXPECT_DOUBLE_EQ(DependentAt(9999), 99990.0);
    EXPECT_DOUBLE_EQ(DependentAt(10000), 99995.0);
    // The values from 10001 to the new end at 250000 are the 240,000 old ones that started at
    // index 10000.
    unsigned count = SetSize - 10000;
    QVector<ZDataValue> after;
    ASSERT_EQ(dataSet->GetDependentValues(10001, count, after), ZDataResultCode::NoError);
    ASSERT_EQ(count, SetSize - 10000);
    for (unsigned i = 0; i < count; ++i)
        ASSERT_DOUBLE_EQ(after[int(i)].ToDouble(), 10.0 * (10000 + i)) << i;
}

TEST(DataSetCacheLongSetTest, InsertionsNearTheStartOfALongSetHoldAboutTwoWindows)
{
    constexpr unsigned LongSize = 1000000;
    TestSupport::StagingFolder staging;
    std::unique_ptr<ZDataSet> dataSet = TestSupport::MakeDataSet(TestSupport::CountingSegments({int(LongSize)}));
    {
        DataSetCache cache(dataSet.get());
        ASSERT_EQ(cache.InsertAt(10, ZDataValue(9.5), ZDataValue(95.0)), ZDataResultCode::NoError);
        // The first insertion has already shifted the set, so index 20 now holds the old value 190
        // and index 19 holds 180; 185 keeps the order.
        ASSERT_EQ(cache.InsertAt(20, ZDataValue(18.5), ZDataValue(185.0)), ZDataResultCode::NoError);
        ASSERT_EQ(cache.Flush(), ZDataResultCode::NoError);
        EXPECT_EQ(cache.GetCount(), LongSize + 2);
        // The window and one move block, never the run's tail at once.
        EXPECT_LE(cache.GetPeakHeldValues(), DataSetCache::WindowSize + DataSetCache::MoveBlockSize + 2);
    }
    ASSERT_EQ(dataSet->GetSampleCount(), LongSize + 2);
    // Old values shifted by the insertions before them: 0 up to index 10,
    // 1 up to index 20, 2 after.
    const auto oldIndex = [](unsigned index) { return index < 10 ? index : index < 20 ? index - 1 : index - 2; };
    for (unsigned first = 0; first < LongSize + 2; first += DataSetCache::MoveBlockSize) {
        unsigned count = std::min(DataSetCache::MoveBlockSize, LongSize + 2 - first);
        // Each read takes its count by name and may change it, so the independent read gets its
        // own variable instead of the one the dependent read has used.
        unsigned independentCount = count;
        QVector<ZDataValue> dependent;
        QVector<ZDataValue> independent;
        ASSERT_EQ(dataSet->GetDependentValues(first, count, dependent), ZDataResultCode::NoError);
        ASSERT_EQ(dataSet->GetIndependentValues(first, independentCount, independent), ZDataResultCode::NoError);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned index = first + i;
            if (index == 10 || index == 20) {
                ASSERT_DOUBLE_EQ(dependent[int(i)].ToDouble(), index == 10 ? 95.0 : 185.0);
                continue;
            }
            ASSERT_DOUBLE_EQ(dependent[int(i)].ToDouble(), 10.0 * oldIndex(index)) << index;
            ASSERT_DOUBLE_EQ(independent[int(i)].ToDouble(), 1.0 * oldIndex(index)) << index;
        }
    }
}

TEST_F(DataSetCacheTest, InsertionPastTheEndPadsWithEmptyValues)
{
    DataSetCache cache(dataSet.get());
    // Index 250005 leaves a gap of five rows, 250000 to 250004, which count as rows although they
    // hold no value. With the new row that makes 250,006.
    ASSERT_EQ(cache.InsertAt(SetSize + 5, ZDataValue(1.0), ZDataValue(2.0)), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetWindowStart(), SetSize - DataSetCache::WindowSize);
    EXPECT_EQ(cache.GetCount(), SetSize + 6);
    ASSERT_EQ(cache.Flush(), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->GetSampleCount(), SetSize + 6);
    EXPECT_DOUBLE_EQ(DependentAt(SetSize - 1), 10.0 * (SetSize - 1));
    EXPECT_EQ(DependentAt(SetSize + 2), -1.0);
    EXPECT_DOUBLE_EQ(DependentAt(SetSize + 5), 2.0);
}

TEST_F(DataSetCacheTest, InsertionAtTheWindowEndAppendsWithoutLoading)
{
    DataSetCache cache(dataSet.get());
    ASSERT_EQ(cache.LoadWindow(0), ZDataResultCode::NoError);
    // The window covers 0 to 99999, so index 100000 directly follows it. The value is added to the
    // window, which grows by one beyond its normal size instead of moving.
    ASSERT_EQ(cache.InsertAt(DataSetCache::WindowSize, ZDataValue(0.5), ZDataValue(5.0)), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetWindowStart(), 0u);
    EXPECT_EQ(cache.GetWindowLength(), DataSetCache::WindowSize + 1);
    EXPECT_EQ(cache.GetFirstUnwrittenIndex(), DataSetCache::WindowSize);
    ASSERT_EQ(cache.Flush(), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->GetSampleCount(), SetSize + 1);
    // The flush has put the value in the middle of the set, so the old last value 2499990 now sits
    // one index higher.
    EXPECT_DOUBLE_EQ(DependentAt(SetSize), 10.0 * (SetSize - 1));
}

TEST_F(DataSetCacheTest, AppendsAreWrittenOnceTheWindowPassesTheThreshold)
{
    DataSetCache cache(dataSet.get());
    // Exactly the threshold number of appends stays in the cache; the set must not have grown yet.
    for (int i = 0; i < DataSetCache::FlushThreshold; ++i)
        ASSERT_EQ(cache.Append(ZDataValue(1.0 * (SetSize + i)), ZDataValue(10.0 * (SetSize + i))),
                  ZDataResultCode::NoError);
    EXPECT_TRUE(cache.HasUnwrittenValues());
    EXPECT_EQ(dataSet->GetSampleCount(), SetSize);
    // This append takes the window over the threshold, and the cache writes the held values
    // together with this one.
    ASSERT_EQ(cache.Append(ZDataValue(-1.0), ZDataValue(-1.0)), ZDataResultCode::NoError);
    EXPECT_FALSE(cache.HasUnwrittenValues());
    EXPECT_EQ(dataSet->GetSampleCount(), SetSize + DataSetCache::FlushThreshold + 1);
    EXPECT_EQ(cache.GetCount(), dataSet->GetSampleCount());
}

TEST_F(DataSetCacheTest, FindsValuesAndInsertionPoints)
{
    struct Case {
        double value;
        int index;
        bool found;
        bool pastEnd;
    };
    // A value that is missing gives the index where it would be inserted: 1234565 lies between
    // 1234560 at 123456 and 1234570 at 123457, so the answer is 123457. A value above the last one
    // gives the count and sets pastEnd.
    const Case cases[] = {
        {10.0 * (SetSize - 1), int(SetSize - 1), true, false},
        {10.0 * SetSize, int(SetSize), false, true},
        {500000.0, 50000, true, false},
        {1234565.0, 123457, false, false},
        {-3.0, 0, false, false},
        {500000.0 + 1e-12, 50000, true, false},
    };
    DataSetCache cache(dataSet.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Both flags start as true, so a search that left them untouched would fail the cases that
        // expect false.
        bool found = true;
        bool pastEnd = true;
        EXPECT_EQ(FindIndexInCache(cache, ZDataValue(c.value), 0, found, pastEnd), c.index);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(pastEnd, c.pastEnd);
    }
}

TEST_F(DataSetCacheTest, SearchesLinearlyNearTheLastPosition)
{
    DataSetCache cache(dataSet.get());
    bool found = false;
    bool pastEnd = false;
    // The value 1000 is at index 100, five steps from the starting position 95.
    ASSERT_EQ(FindIndexInCache(cache, ZDataValue(1000.0), 95, found, pastEnd), 100);
    EXPECT_EQ(cache.GetSearchDistance(), 5);
    // 1015 falls between 1010 at 101 and 1020 at 102, so the search stops at 102, two steps on,
    // without a match.
    EXPECT_EQ(FindIndexInCache(cache, ZDataValue(1015.0), 100, found, pastEnd), 102);
    EXPECT_FALSE(found);
    EXPECT_EQ(cache.GetSearchDistance(), 2);
}

TEST(DataSetCacheEmptyTest, AnEmptyCacheFindsNothing)
{
    TestSupport::StagingFolder staging;
    auto dataSet = TestSupport::MakeDataSet(TestSupport::CountingSegments({0}));
    DataSetCache cache(dataSet.get());
    bool found = true;
    bool pastEnd = true;
    // An empty set has no insertion point to offer: the result is -1, not 0, and pastEnd is false
    // as well.
    EXPECT_EQ(FindIndexInCache(cache, ZDataValue(1.0), 0, found, pastEnd), -1);
    EXPECT_FALSE(found);
    EXPECT_FALSE(pastEnd);
}

TEST(DataSetCachePendingTest, OnlyAPendingValueReplacesACommittedOne)
{
    struct Case {
        quint32 stored;
        quint32 given;
        quint32 after;
    };
    // A pending value given to the search marks a committed one as pending, but a committed value
    // given to the search does not clear the mark of a pending one.
    const Case cases[] = {{0, ZDataValue::Pending, ZDataValue::Pending},
                          {ZDataValue::Pending, 0, ZDataValue::Pending},
                          {0, 0, 0}};
    TestSupport::StagingFolder staging;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        auto dataSet = TestSupport::MakeDataSet({{{0.0, 1.0, 2.0, 3.0}, {0.0, 1.0, 2.0, 3.0}}});
        ASSERT_EQ(dataSet->WriteValues(1, {ZDataValue(c.stored, 1.0)}, {ZDataValue(c.stored, 1.0)}, false, true),
                  ZDataResultCode::NoError);
        DataSetCache cache(dataSet.get());
        bool found = false;
        bool pastEnd = false;
        // The search is also the write under test: on a match it can put the given value into the
        // cache, and the flush below carries it to the set.
        ASSERT_EQ(FindIndexInCache(cache, ZDataValue(c.given, 1.0), 0, found, pastEnd), 1);
        EXPECT_TRUE(found);
        ASSERT_EQ(cache.Flush(), ZDataResultCode::NoError);
        QVector<ZDataValue> values;
        unsigned count = 1;
        ASSERT_EQ(dataSet->GetDependentValues(1, count, values), ZDataResultCode::NoError);
        EXPECT_EQ(values[0].GetFlags() & ZDataValue::Pending, c.after);
    }
}

}  // namespace
