/*
 * Exercises a file-backed sequence of numbers, checked both through its reads and through the raw
 * bytes of its file. A record is a 4-byte attribute word followed by an 8-byte double; the data
 * offset is added on reading and stays out of the records. Tests fill a cache, edit it, then
 * compare its numbers, attributes and two counts: GetCount covers all records, GetCommittedCount
 * leaves out the pending ones. An edit has to keep these counts, the known ascending order and the
 * trimming of trailing empty values in step. Block writes go in a fixed order: Reserve, take the
 * write pointer, copy the records, then have them counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "data/storage/CacheTestSupport.h"
#include "data/storage/StagingFolder.h"
#include "data/storage/ZDataCache.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "support/TestLocale.h"

namespace ZDataCacheTests {

namespace {

using TestSupport::NumberRecord;
using TestSupport::Saved;
using TestSupport::StagingFolder;

// The answer of a search without a match, and of CommitPending and RemovePending when nothing was
// pending.
constexpr unsigned kNone = IDataStorage::NoIndex;
constexpr quint32 kPending = ZDataValue::Pending;
constexpr quint32 kExcluded = ZDataValue::Excluded;

// Passes the pending bit without a kind bit. The record still ends up with kind bit 1, as the
// stored bytes 01040000 (0x401) in the first test show.
ZDataValue Pending(double number)
{
    return ZDataValue(kPending, number);
}

// gtest builds a new fixture for each test, so files made in one test's staging folder are not
// shared with another.
class DataCacheTest : public testing::Test {
protected:
    // A cache with the given numbers and epsilon 1e-9.
    void Fill(ZDataCache& cache, std::initializer_list<ZDataValue> values)
    {
        cache.SetEpsilon(1e-9);
        // A failed ASSERT returns from Fill only, not from the calling test, and it needs a void
        // function to compile.
        ASSERT_EQ(cache.AppendValues(QVector<ZDataValue>(values)), ZDataResultCode::NoError);
    }

    static QVector<double> Numbers(const ZDataCache& cache)
    {
        QVector<double> numbers;
        for (unsigned i = 0; i < cache.GetCount(); ++i) {
            ZDataValue value;
            cache.GetValue(i, value);
            // An absent value becomes NaN, since its stored number alone would not tell it from a
            // real one. NaN is unequal to itself, so a list that contains one cannot be compared
            // with a plain EXPECT_EQ.
            numbers.append(value.IsPresent() ? value.GetStoredValue() : std::numeric_limits<double>::quiet_NaN());
        }
        return numbers;
    }

    static QVector<quint32> Attributes(const ZDataCache& cache)
    {
        QVector<quint32> attributes;
        for (unsigned i = 0; i < cache.GetCount(); ++i) {
            ZDataValue value;
            cache.GetValue(i, value);
            attributes.append(value.GetAttributes());
        }
        return attributes;
    }

    // Learns the file name from the element the cache saves, then reads that file from the staging
    // folder, so the result shows the raw records without the offset.
    QByteArray FileBytes(const ZDataCache& cache) const
    {
        return StagingFolder::Bytes(m_staging.PathOf(Saved(cache).element.attribute("FileName")));
    }

    // The caches are locals of the test bodies, so they are destroyed before this folder is.
    StagingFolder m_staging;
};

TEST_F(DataCacheTest, FileHoldsTwelveByteRecordsAsStored)
{
    ZDataCache cache(0);
    // The offset is set before the appends to show that they do not subtract it: 1.5 is stored as
    // 1.5, not as -98.5.
    cache.SetDataOffset(100.0);
    ASSERT_EQ(cache.AppendValue(ZDataValue(1.5)), ZDataResultCode::NoError);
    ASSERT_EQ(cache.AppendValue(Pending(-2.0)), ZDataResultCode::NoError);
    ASSERT_EQ(cache.AppendValue(ZDataValue()), ZDataResultCode::NoError);
    // Both fields are little-endian. 01040000 is 0x401, the pending bit 0x400 plus kind bit 1, and
    // 00000000000000c0 is -2.0. An absent value takes a full record of zeros, so record i starts
    // at byte 12 * i.
    const QByteArray expected = QByteArray::fromHex("01000000"
                                                    "000000000000f83f"
                                                    "01040000"
                                                    "00000000000000c0"
                                                    "00000000"
                                                    "0000000000000000");
    // Only the first 3 * 12 = 36 bytes are compared, because the file may be longer than the
    // records in use.
    EXPECT_EQ(FileBytes(cache).left(36), expected);
    EXPECT_EQ(Saved(cache).element.attribute("DataCacheDataSize"), "3");
    EXPECT_EQ(Saved(cache).element.attribute("DataOffsetValue"), "100");
}

TEST_F(DataCacheTest, ReadsAddTheOffsetButTheFileKeepsTheNumber)
{
    ZDataCache cache(0);
    Fill(cache, {ZDataValue(1.0), ZDataValue(), ZDataValue(3.0)});
    cache.SetDataOffset(10.0);
    ZDataValue value;
    ASSERT_EQ(cache.GetValue(0, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 11.0);
    ASSERT_EQ(cache.GetValue(1, value), ZDataResultCode::NoError);
    EXPECT_FALSE(value.IsPresent());
    // The offset is added even to an absent value, 0 + 10 = 10, so callers must test IsPresent
    // before they use the number.
    EXPECT_EQ(value.GetStoredValue(), 10.0);
    // Searches compare with the offset applied: the stored 1.0 is found as 11.0 and no longer as
    // 1.0.
    EXPECT_EQ(cache.FindValue(ZDataValue(11.0)), 0u);
    EXPECT_EQ(cache.FindValue(ZDataValue(1.0)), kNone);
    EXPECT_EQ(FileBytes(cache).left(12), NumberRecord(1, 1.0));

    // The count goes in as the most values wanted and comes out as the number delivered: 10 asked
    // from index 1 of 3 values gives 2.
    unsigned count = 10;
    QVector<ZDataValue> values;
    ASSERT_EQ(cache.GetValues(1, count, values), ZDataResultCode::NoError);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[1].GetStoredValue(), 13.0);
    // An index equal to the count is already invalid; it does not give an empty block.
    EXPECT_EQ(cache.GetValues(3, count, values), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(cache.GetValue(3, value), ZDataResultCode::InvalidIndex);
    EXPECT_FALSE(value.IsPresent());
}

TEST_F(DataCacheTest, BlockReadsMatchSingleReadsWithAndWithoutOffset)
{
    for (const double offset : {0.0, 2.5}) {
        SCOPED_TRACE(offset);
        ZDataCache cache(0);
        // Mixes a plain, a pending, an absent and an excluded value, so that the block read is
        // checked on attributes as well as numbers. Reading starts at index 1, which also catches
        // a block that ignores its start.
        Fill(cache, {ZDataValue(1.0), Pending(2.0), ZDataValue(), ZDataValue(kExcluded | ZDataValue::KindReal, 4.0)});
        cache.SetDataOffset(offset);
        unsigned count = 10;
        QVector<ZDataValue> block;
        ASSERT_EQ(cache.GetValues(1, count, block), ZDataResultCode::NoError);
        ASSERT_EQ(count, 3u);
        ASSERT_EQ(block.size(), 3);
        for (unsigned i = 0; i < count; ++i) {
            ZDataValue single;
            ASSERT_EQ(cache.GetValue(1 + i, single), ZDataResultCode::NoError);
            EXPECT_EQ(block[int(i)].GetAttributes(), single.GetAttributes()) << i;
            EXPECT_EQ(block[int(i)].GetStoredValue(), single.GetStoredValue()) << i;
        }
    }
}

TEST_F(DataCacheTest, SearchesOnAscendingValues)
{
    ZDataCache cache(0);
    Fill(cache, {ZDataValue(1.0), ZDataValue(2.0), ZDataValue(3.0)});
    bool found = true;
    // Without a match the answer is the place where the value would be inserted: 2.5 belongs
    // between index 1 and index 2, so 2. Only the found flag tells this from a hit.
    EXPECT_EQ(cache.BinarySearch(ZDataValue(2.5), found), 2u);
    EXPECT_FALSE(found);
    // The difference of 1e-10 is below the epsilon of 1e-9 set by Fill, so this counts as a match
    // at index 1.
    EXPECT_EQ(cache.BinarySearch(ZDataValue(2.0 + 1e-10), found), 1u);
    EXPECT_TRUE(found);
    EXPECT_EQ(cache.BinarySearch(ZDataValue(0.0), found), 0u);
    EXPECT_FALSE(found);

    // With roundUp the nearest index is the first value not below the wanted one, otherwise the
    // last value not above it. mustBeInside matters above the end: rounding 4.0 up gives 3, one
    // past the last index, when it is false and kNone when it is true.
    struct Case {
        double value;
        bool roundUp;
        bool mustBeInside;
        unsigned index;
    };
    // The values are 1, 2, 3. Rounding 0.5 down gives kNone even with mustBeInside false, because
    // there is no index before 0, while an exact 3.0 gives its own index 2.
    for (const Case& c : {Case{2.5, true, false, 2}, Case{2.5, false, false, 1}, Case{4.0, true, true, kNone},
                          Case{4.0, true, false, 3}, Case{4.0, false, true, 2}, Case{0.5, false, false, kNone},
                          Case{0.5, true, true, 0}, Case{3.0, true, true, 2}}) {
        EXPECT_EQ(cache.FindNearestIndex(ZDataValue(c.value), c.roundUp, c.mustBeInside), c.index)
            << c.value << " " << c.roundUp << " " << c.mustBeInside;
    }
    EXPECT_TRUE(cache.IsAscending());
}

TEST_F(DataCacheTest, SearchesRefuseValuesThatAreNotAscending)
{
    struct Case {
        std::initializer_list<ZDataValue> values;
        bool ascending;
    };
    ZDataValue imaginary(2.0);
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    // Ascending means strictly ascending: two equal neighbours, a falling pair or an absent value
    // in between are each enough to refuse the search.
    for (const Case& c : {Case{{ZDataValue(1.0), ZDataValue(1.0), ZDataValue(2.0)}, false},
                          Case{{ZDataValue(3.0), ZDataValue(2.0), ZDataValue(1.0)}, false},
                          Case{{ZDataValue(1.0), ZDataValue(), ZDataValue(2.0)}, false},
                          Case{{ZDataValue(1.0), ZDataValue(2.0), ZDataValue(1.5)}, false}}) {
        ZDataCache cache(0);
        Fill(cache, c.values);
        bool found = true;
        EXPECT_EQ(cache.BinarySearch(ZDataValue(1.5), found), kNone);
        // A refused search does not write found, which still holds true from before. Callers must
        // therefore compare the index with kNone before they look at found.
        EXPECT_TRUE(found) << "found is left alone";
        EXPECT_EQ(cache.FindNearestIndex(ZDataValue(1.5), true, false), kNone);
        EXPECT_EQ(cache.IsAscending(), c.ascending);
    }
    ZDataCache cache(0);
    Fill(cache, {ZDataValue(1.0), ZDataValue(2.0)});
    EXPECT_TRUE(cache.IsAscending());
    // A change forgets the order.
    ASSERT_EQ(cache.AppendValue(ZDataValue(0.5)), ZDataResultCode::NoError);
    EXPECT_FALSE(cache.IsAscending());
    EXPECT_FALSE(cache.IsAscending()) << "the answer is kept";
    bool found = true;
    EXPECT_EQ(cache.BinarySearch(ZDataValue(1.0), found), kNone);
    // Imaginary numbers never match.
    ASSERT_EQ(cache.SetValue(2, imaginary), ZDataResultCode::NoError);
    EXPECT_EQ(cache.FindValue(ZDataValue(2.0)), 1u);
    // Index 2 already holds an imaginary 2.0. With index 1 turned imaginary too, the number 2.0 is
    // stored twice and still not found, as the kind is part of the match.
    ASSERT_EQ(cache.SetValue(1, imaginary), ZDataResultCode::NoError);
    EXPECT_EQ(cache.FindValue(ZDataValue(2.0)), kNone);

    ZDataCache empty(0);
    // Empty is not the same as unordered: the search answers insertion index 0 and does write
    // found, which was true until here. IsAscending is nevertheless false, and there is no nearest
    // index.
    EXPECT_EQ(empty.BinarySearch(ZDataValue(1.0), found), 0u);
    EXPECT_FALSE(found);
    EXPECT_FALSE(empty.IsAscending());
    EXPECT_EQ(empty.FindNearestIndex(ZDataValue(1.0), true, false), kNone);
}

// The order found by the first search is remembered; an edit that unsorts
// the values after it is seen by the next search, and one that sorts them
// again too.
TEST_F(DataCacheTest, AnEditThatUnsortsTheValuesAfterTheFirstSearchIsSeen)
{
    ZDataCache cache(0);
    Fill(cache, {ZDataValue(1.0), ZDataValue(2.0), ZDataValue(3.0), ZDataValue(4.0)});
    bool found = false;
    ASSERT_EQ(cache.BinarySearch(ZDataValue(3.0), found), 2u);
    ASSERT_TRUE(found);
    // The values become 1, 3.5, 3, 4. The wanted 3.0 is still at index 2, yet the searches that
    // need order must refuse, while FindValue goes on to find it.
    ASSERT_EQ(cache.SetValue(1, ZDataValue(3.5)), ZDataResultCode::NoError);
    EXPECT_FALSE(cache.IsAscending());
    EXPECT_EQ(cache.BinarySearch(ZDataValue(3.0), found), kNone);
    EXPECT_EQ(cache.FindNearestIndex(ZDataValue(3.0), true, false), kNone);
    EXPECT_EQ(cache.FindValue(ZDataValue(3.5)), 1u) << "found by a walk";
    EXPECT_EQ(cache.FindValue(ZDataValue(3.0)), 2u);
    ASSERT_EQ(cache.SetValue(1, ZDataValue(2.0)), ZDataResultCode::NoError);
    EXPECT_TRUE(cache.IsAscending());
    EXPECT_EQ(cache.BinarySearch(ZDataValue(3.0), found), 2u);
}

// A growing run keeps its order known, so finding a value stays a search;
// whatever the path, FindValue answers the first value within epsilon.
TEST_F(DataCacheTest, FindValueAnswersTheFirstMatchWhileARunGrows)
{
    // The numbers in first are appended before the order is classified and those in appended
    // afterwards, so a case tests how a known order is carried on or dropped. NaN stands for an
    // absent value.
    struct Case {
        const char* name;
        QVector<double> first;
        QVector<double> appended;
        double epsilon;
        double wanted;
        unsigned index;
    };
    // In the epsilon case both 1 and 1.3 lie 0.15 from the wanted 1.15, within 0.2, and the lower
    // index 1 must win. In the case 0, 1, 2, 3, 1.5 the match at index 4 is out of order, so a
    // search by halves could miss it.
    const Case cases[] = {
        {"ascending blocks", {0, 1, 2}, {3, 4, 5}, 1e-9, 4.0, 4},
        {"ascending, absent value", {0, 1, 2}, {3, 4, 5}, 1e-9, 4.5, kNone},
        {"an appended value breaks the order", {0, 1, 2}, {3, 1.5}, 1e-9, 1.5, 4},
        {"descending stays a scan", {5, 4, 3}, {2, 1}, 1e-9, 1.0, 4},
        {"two neighbours within epsilon", {0, 1, 1.3}, {2, 3}, 0.2, 1.15, 1},
        {"an empty value breaks the order", {0, 1, 2}, {std::numeric_limits<double>::quiet_NaN(), 0.5}, 1e-9, 0.5, 4},
    };
    for (const Case& c : cases) {
        ZDataCache cache(0);
        cache.SetEpsilon(c.epsilon);
        // ASSERT_EQ works in this lambda because it returns void; a failure ends the lambda, not
        // the test.
        auto append = [&cache](const QVector<double>& numbers) {
            for (double number : numbers)
                ASSERT_EQ(cache.AppendValue(std::isnan(number) ? ZDataValue() : ZDataValue(number)),
                          ZDataResultCode::NoError);
        };
        append(c.first);
        bool found = false;
        cache.BinarySearch(ZDataValue(0.0), found); // classifies the order before the run grows
        append(c.appended);
        EXPECT_EQ(cache.FindValue(ZDataValue(c.wanted)), c.index) << c.name;
    }
}

// Records written straight into the mapping extend the known order too.
TEST_F(DataCacheTest, BlockWritesKeepFindValueRight)
{
    ZDataCache cache(0);
    ASSERT_TRUE(cache.Reserve(0));
    uchar* start = cache.GetWritePointer();
    const QByteArray first = NumberRecord(1, 1.0) + NumberRecord(1, 2.0);
    // The bytes have to be in the mapping before CountWrittenRange is called, since the committed
    // count and the order depend on the records themselves.
    std::memcpy(start, first.constData(), static_cast<size_t>(first.size()));
    cache.CountWrittenRange(start, start + first.size());
    ASSERT_TRUE(cache.IsAscending());
    // The 3.0 extends the run 1, 2 and the 0.5 then breaks it, so the order must be checked inside
    // the block as well as where the block joins the older records.
    const QByteArray second = NumberRecord(1, 3.0) + NumberRecord(1, 0.5);
    uchar* end = cache.GetWritePointer();
    std::memcpy(end, second.constData(), static_cast<size_t>(second.size()));
    cache.CountWrittenRange(end, end + second.size());
    EXPECT_FALSE(cache.IsAscending());
    EXPECT_EQ(cache.FindValue(ZDataValue(0.5)), 3u);
    EXPECT_EQ(cache.FindValue(ZDataValue(3.0)), 2u);
}

TEST_F(DataCacheTest, PendingValuesAreCommittedOrRemoved)
{
    for (const bool commit : {true, false}) {
        ZDataCache cache(0);
        // The pending run covers indexes 2 to 4. Both ways of ending it must report that same
        // range, with the last index inclusive.
        Fill(cache, {ZDataValue(1.0), ZDataValue(2.0), Pending(3.0), Pending(4.0), Pending(5.0)});
        EXPECT_EQ(cache.GetCount(), 5u);
        EXPECT_EQ(cache.GetCommittedCount(), 2u);
        unsigned first = 0;
        unsigned last = 0;
        if (commit) {
            cache.CommitPending(first, last);
            EXPECT_EQ(cache.GetCount(), 5u);
            EXPECT_EQ(cache.GetCommittedCount(), 5u);
            // Committing clears only the pending bit and leaves kind bit 1; the numbers stay where
            // they are.
            EXPECT_EQ(Attributes(cache), (QVector<quint32>(5, 1)));
        } else {
            cache.RemovePending(first, last);
            EXPECT_EQ(cache.GetCount(), 2u);
            EXPECT_EQ(cache.GetCommittedCount(), 2u);
        }
        EXPECT_EQ(first, 2u);
        EXPECT_EQ(last, 4u);
        // Nothing is pending any more in either branch, so both outputs are overwritten with kNone
        // and do not keep 2 and 4.
        cache.CommitPending(first, last);
        EXPECT_EQ(first, kNone);
        EXPECT_EQ(last, kNone);
    }
}

TEST_F(DataCacheTest, RemovePendingTakesOnlyTheFirstRun)
{
    ZDataCache cache(0);
    // The value 2.0 ends the first run at index 0. The pending 3.0 and 4.0 survive and move down
    // by one, which leaves three values with one committed.
    Fill(cache, {Pending(1.0), ZDataValue(2.0), Pending(3.0), Pending(4.0)});
    unsigned first = 0;
    unsigned last = 0;
    cache.RemovePending(first, last);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(Numbers(cache), (QVector<double>{2.0, 3.0, 4.0}));
    EXPECT_EQ(cache.GetCommittedCount(), 1u);
    ZDataCache none(0);
    Fill(none, {ZDataValue(1.0)});
    none.RemovePending(first, last);
    EXPECT_EQ(first, kNone);
    EXPECT_EQ(none.GetCount(), 1u);
}

// Stopping skips the scan when nothing is pending, so every way a pending
// value can arrive must leave it to be found and removed.
TEST_F(DataCacheTest, PendingValuesArriveByEveryWriteAndAreRemoved)
{
    // Here first is the index of the pending run that RemovePending must report, and left holds
    // the numbers that remain after it.
    struct Case {
        const char* name;
        std::function<void(ZDataCache&)> write;
        unsigned first;
        QVector<double> left;
    };
    const std::vector<Case> cases = {
        {"AppendValue", [](ZDataCache& c) { c.AppendValue(Pending(3.0)); }, 2, {1.0, 2.0}},
        {"AppendValues", [](ZDataCache& c) { c.AppendValues({Pending(3.0), Pending(4.0)}); }, 2, {1.0, 2.0}},
        {"AppendDoubles",
         [](ZDataCache& c) {
             // The end pointer is one past the last sample. The attributes passed in apply to both
             // appended values, so both are pending.
             const double samples[] = {3.0, 4.0};
             c.AppendDoubles(samples, samples + 2, 2, 1, kPending | ZDataValue::KindReal);
         },
         2, {1.0, 2.0}},
        {"InsertValue", [](ZDataCache& c) { c.InsertValue(1, Pending(1.5)); }, 1, {1.0, 2.0}},
        {"SetValue", [](ZDataCache& c) { c.SetValue(0, Pending(1.0)); }, 0, {2.0}},
        {"SetValues past the end", [](ZDataCache& c) { c.SetValues(1, {ZDataValue(2.0), Pending(3.0)}); }, 2,
         {1.0, 2.0}},
        {"block write at the end",
         [](ZDataCache& c) {
             const QByteArray block = NumberRecord(1 | kPending, 3.0);
             uchar* end = c.GetWritePointer();
             std::memcpy(end, block.constData(), static_cast<size_t>(block.size()));
             c.CountWrittenRange(end, end + block.size());
         },
         2, {1.0, 2.0}},
        {"block write over the values",
         [](ZDataCache& c) {
             // Steps back one record from the write pointer and replaces the last value in place.
             // CountWrittenRange counts only what starts at the end, so ResetCountsToPrefix has to
             // recount the two records instead.
             const QByteArray block = NumberRecord(1 | kPending, 2.0);
             uchar* end = c.GetWritePointer();
             std::memcpy(end - block.size(), block.constData(), static_cast<size_t>(block.size()));
             c.ResetCountsToPrefix(2);
         },
         1, {1.0}},
        {"committed, then pending again",
         [](ZDataCache& c) {
             // The commit brings the number of pending values back to zero; the next append must
             // raise it again, or 4.0 at index 3 would be passed over.
             c.AppendValue(Pending(3.0));
             unsigned f, l;
             c.CommitPending(f, l);
             c.AppendValue(Pending(4.0));
         },
         3, {1.0, 2.0, 3.0}},
    };
    for (const Case& c : cases) {
        ZDataCache cache(0);
        ASSERT_TRUE(cache.Reserve(0));
        Fill(cache, {ZDataValue(1.0), ZDataValue(2.0)});
        c.write(cache);
        // No case expects kNone, so an output that RemovePending failed to write would show up.
        unsigned first = kNone;
        unsigned last = kNone;
        cache.RemovePending(first, last);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(Numbers(cache), c.left) << c.name;
        EXPECT_EQ(cache.GetCommittedCount(), cache.GetCount()) << c.name;
    }
}

TEST_F(DataCacheTest, TrailingEmptyValuesGoUnlessKept)
{
    // The flag given to the constructor decides whether empty values at the end are kept (1) or
    // trimmed after an edit (0).
    for (const int keep : {0, 1}) {
        ZDataCache cache(keep);
        Fill(cache, {ZDataValue(5.0), ZDataValue(6.0), ZDataValue(7.0)});
        ASSERT_EQ(cache.SetValue(2, ZDataValue()), ZDataResultCode::NoError);
        EXPECT_EQ(cache.GetCount(), keep ? 3u : 2u);
        ASSERT_EQ(cache.SetValue(1, ZDataValue()), ZDataResultCode::NoError);
        EXPECT_EQ(cache.GetCount(), keep ? 3u : 1u);
        // A removal that leaves an empty value at the end trims it as well.
        ASSERT_EQ(cache.InsertValue(1, ZDataValue()), ZDataResultCode::NoError);
        // With trimming on, the 8.0 shields the empty value at index 1 from the end. Removing it
        // exposes that empty value, which must go too, leaving only 5.0. With the flag set, the
        // five values merely become four.
        ASSERT_EQ(cache.InsertValue(2, ZDataValue(8.0)), ZDataResultCode::NoError);
        ASSERT_EQ(cache.RemoveValue(2), ZDataResultCode::NoError);
        EXPECT_EQ(cache.GetCount(), keep ? 4u : 1u);
        EXPECT_EQ(cache.GetCommittedCount(), cache.GetCount());
    }
}

TEST_F(DataCacheTest, InsertsMoveTheTailAndPadBeyondTheEnd)
{
    ZDataCache cache(0);
    Fill(cache, {ZDataValue(1.0), ZDataValue(2.0), ZDataValue(3.0)});
    // Index 5 lies beyond the three values, so indexes 3 and 4 are filled with empty values first.
    // The padding counts as committed, which makes both counts 6.
    ASSERT_EQ(cache.InsertValue(5, ZDataValue(6.0)), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 6u);
    EXPECT_EQ(cache.GetCommittedCount(), 6u);
    ASSERT_EQ(cache.InsertValue(0, Pending(0.5)), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCommittedCount(), 6u);
    ASSERT_EQ(cache.InsertValues(2, {ZDataValue(1.25), Pending(1.5)}), ZDataResultCode::NoError);
    // Nine values exist by now, so index 9 is padded and the block lands on 10 and 11. That gives
    // 12 in all, of which the pending 0.5 and 1.5 are not committed, hence 10.
    ASSERT_EQ(cache.InsertValues(10, {ZDataValue(9.0), ZDataValue(10.0)}), ZDataResultCode::NoError);
    ASSERT_EQ(cache.InsertValues(0, {}), ZDataResultCode::NoError);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVector<double> numbers = Numbers(cache);
    const QVector<double> expected{0.5, 1.0, 1.25, 1.5, 2.0, 3.0, nan, nan, 6.0, nan, 9.0, 10.0};
    ASSERT_EQ(numbers.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(numbers[i])) << i;
        else
            EXPECT_EQ(numbers[i], expected[i]) << i;
    }
    EXPECT_EQ(cache.GetCount(), 12u);
    EXPECT_EQ(cache.GetCommittedCount(), 10u);
}

TEST_F(DataCacheTest, SetValuesOverwritesAppendsAndPads)
{
    ZDataCache cache(0);
    Fill(cache, {ZDataValue(1.0), Pending(2.0), ZDataValue(3.0)});
    // Overwrites indexes 1 and 2 and appends the rest at 3. The pending 2.0 gives way to a
    // committed value and the committed 3.0 to a pending one, so three of the four values are
    // committed.
    ASSERT_EQ(cache.SetValues(1, {ZDataValue(20.0), Pending(30.0), ZDataValue(40.0)}), ZDataResultCode::NoError);
    EXPECT_EQ(Numbers(cache), (QVector<double>{1.0, 20.0, 30.0, 40.0}));
    EXPECT_EQ(cache.GetCommittedCount(), 3u);
    // Indexes 4 and 5 are padded with empty values. The later overwrite of 5 and 6 leaves 4 to 6
    // all empty, and trimming removes the three together, including the padding at 4.
    ASSERT_EQ(cache.SetValues(6, {ZDataValue(7.0)}), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 7u);
    EXPECT_EQ(cache.GetCommittedCount(), 6u);
    // Emptying the last values by overwriting trims them.
    ASSERT_EQ(cache.SetValues(5, {ZDataValue(), ZDataValue()}), ZDataResultCode::NoError);
    EXPECT_EQ(Numbers(cache), (QVector<double>{1.0, 20.0, 30.0, 40.0}));
    // Unlike SetValues, SetValue does not extend the cache: an index equal to the count is
    // refused.
    EXPECT_EQ(cache.SetValue(4, ZDataValue(1.0)), ZDataResultCode::InvalidIndex);
    ASSERT_EQ(cache.SetValue(2, ZDataValue(3.0)), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCommittedCount(), 4u);
    ASSERT_EQ(cache.SetValue(0, Pending(3.0)), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCommittedCount(), 3u);
}

TEST_F(DataCacheTest, RemovingRanges)
{
    ZDataCache cache(0);
    Fill(cache, {ZDataValue(0.0), Pending(1.0), ZDataValue(2.0), ZDataValue(3.0), ZDataValue(4.0)});
    EXPECT_EQ(cache.RemoveRange(3, 2), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(cache.RemoveRange(5, 9), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(cache.RemoveValue(5), ZDataResultCode::InvalidIndex);
    // The range is inclusive and takes the pending 1.0 with the committed 2.0, so the count drops
    // by two but the committed count only from 4 to 3.
    ASSERT_EQ(cache.RemoveRange(1, 2), ZDataResultCode::NoError);
    EXPECT_EQ(Numbers(cache), (QVector<double>{0.0, 3.0, 4.0}));
    EXPECT_EQ(cache.GetCommittedCount(), 3u);
    // A last index beyond the end is cut to the end; only a first index beyond it, or one above
    // the last, is an error.
    ASSERT_EQ(cache.RemoveRange(1, 1000), ZDataResultCode::NoError);
    EXPECT_EQ(Numbers(cache), (QVector<double>{0.0}));
    ASSERT_EQ(cache.RemoveValue(0), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetCommittedCount(), 0u);
}

TEST_F(DataCacheTest, ExclusionReportsTheRunsItChanged)
{
    ZDataCache cache(0);
    Fill(cache, {ZDataValue(0.0), ZDataValue(kExcluded, 1.0), ZDataValue(2.0), ZDataValue(3.0)});
    EXPECT_TRUE(cache.IsAscending());
    QVector<ZExclusionRecord> changes;
    // Index 1 is excluded already, so the reported run is 2 to 3 and not the 1 to 3 asked for. The
    // record holds what changed, so reversing it would not touch index 1.
    ASSERT_EQ(cache.ExcludeRange(1, 3, changes), ZDataResultCode::NoError);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].action, ZExclusionRecord::Excluded);
    EXPECT_EQ(changes[0].firstIndex, 2);
    EXPECT_EQ(changes[0].lastIndex, 3);
    changes.clear();
    ASSERT_EQ(cache.IncludeRange(0, 4, changes), ZDataResultCode::NoError);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].action, ZExclusionRecord::Included);
    EXPECT_EQ(changes[0].firstIndex, 1);
    EXPECT_EQ(changes[0].lastIndex, 3);
    EXPECT_FALSE(cache.HasExcludedValues());

    changes.clear();
    ASSERT_EQ(cache.ExcludeRange(0, 1, changes), ZDataResultCode::NoError);
    // New runs are added behind the ones already in changes, so a caller who wants only the latest
    // must clear the list first. The last index 100 is reported as 3.
    ASSERT_EQ(cache.ExcludeRange(2, 100, changes), ZDataResultCode::NoError);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1].firstIndex, 2);
    EXPECT_EQ(changes[1].lastIndex, 3);
    EXPECT_EQ(cache.ExcludeRange(4, 1, changes), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(cache.IncludeRange(4, 1, changes), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(Attributes(cache), (QVector<quint32>{1 | kExcluded, 1, 1 | kExcluded, 1 | kExcluded}));
    EXPECT_TRUE(cache.IsAscending()) << "exclusion keeps the order";

    EXPECT_TRUE(cache.HasExcludedValues());
    EXPECT_TRUE(cache.HasExcludedInRange(1, 2));
    EXPECT_FALSE(cache.HasExcludedInRange(1, 1));
    EXPECT_TRUE(cache.HasIncludedInRange(0, 1));
    EXPECT_FALSE(cache.HasIncludedInRange(2, 100));
    EXPECT_FALSE(cache.HasExcludedInRange(2, 1));
    // Index 0 is excluded, yet the answer is false: kNone as last index is not taken to mean the
    // end of the values.
    EXPECT_FALSE(cache.HasExcludedInRange(0, kNone));
}

TEST_F(DataCacheTest, AppendDoublesFollowsTheStride)
{
    const double samples[] = {1.0, -1.0, 2.0, -2.0, 3.0, -3.0, 4.0};
    ZDataCache cache(0);
    // A stride of 2 takes samples 0, 2, 4 and 6 and skips the negative ones. The low bits 0x7 do
    // not survive: the stored kind is 1, with the pending bit kept.
    ASSERT_EQ(cache.AppendDoubles(samples, samples + 7, 4, 2, kPending | 0x7), ZDataResultCode::NoError);
    EXPECT_EQ(Numbers(cache), (QVector<double>{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(Attributes(cache), (QVector<quint32>(4, kPending | 1)));
    EXPECT_EQ(cache.GetCommittedCount(), 0u);
    // The pointers decide, whatever the count says.
    ASSERT_EQ(cache.AppendDoubles(samples, samples + 6, 1, 3, 0), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 6u);
    EXPECT_EQ(cache.GetCommittedCount(), 2u);
    EXPECT_EQ(cache.AppendDoubles(samples, samples + 6, 6, 0, 0), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(cache.AppendDoubles(samples, samples + 6, 6, -1, 0), ZDataResultCode::InvalidOperation);
    // An empty range succeeds even with stride 0, which is refused as soon as there are samples to
    // step over.
    EXPECT_EQ(cache.AppendDoubles(samples, samples, 0, 0, 0), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 6u);
}

TEST_F(DataCacheTest, TextGoesInAsNumbers)
{
    TestSupport::TestLocale texts;
    ZDataCache cache(0);
    ASSERT_EQ(cache.AppendString(ZStringDataValue(QStringLiteral("2.5"))), ZDataResultCode::NoError);
    // Text that is not a number is accepted and stored as an empty value. After the insert at 0
    // the cache holds 1, 2.5 and that empty value.
    ASSERT_EQ(cache.AppendString(ZStringDataValue(QStringLiteral("abc"))), ZDataResultCode::NoError);
    ASSERT_EQ(cache.InsertString(0, ZStringDataValue(QStringLiteral("1"))), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 3u) << "the empty value at the end is not trimmed by appending";
    ZStringDataValue text;
    ASSERT_EQ(cache.GetStringValue(1, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText().toDouble(), 2.5);
    // A failed read also empties the output, which held 2.5 until now.
    EXPECT_EQ(cache.GetStringValue(3, text), ZDataResultCode::InvalidIndex);
    EXPECT_FALSE(text.IsPresent());
    // The number 1 is at index 0, but a search by text finds nothing here. The calls that take
    // lists of strings are refused outright, even though single strings are converted.
    EXPECT_EQ(cache.FindString(ZStringDataValue(QStringLiteral("1"))), kNone);
    const QVector<ZStringDataValue> one{ZStringDataValue(QStringLiteral("1"))};
    EXPECT_EQ(cache.AppendStrings(one), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(cache.InsertStrings(0, one), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(cache.SetStrings(0, one), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(cache.ExtendToValue(ZDataValue(1.0), false), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(cache.Reserved(), ZDataResultCode::InvalidOperation);
}

TEST_F(DataCacheTest, CloneCopiesRecordsIntoAFileOfItsOwn)
{
    ZDataCache cache(1);
    Fill(cache, {ZDataValue(1.0), Pending(2.0), ZDataValue()});
    cache.SetDataOffset(5.0);
    std::unique_ptr<IDataStorage> clone = cache.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetStorageType(), IDataStorage::DataCacheType);
    EXPECT_EQ(clone->GetCount(), 3u);
    EXPECT_EQ(clone->GetCommittedCount(), 2u);
    // The offset of 5.0 is not carried over, so the clone reads the same records as 1.0 and 2.0
    // until its own offset is set.
    EXPECT_EQ(clone->GetDataOffset(), 0.0);
    auto& copy = static_cast<ZDataCache&>(*clone);
    EXPECT_EQ(copy.GetKeepTrailingEmptyFlag(), 1);
    EXPECT_NE(Saved(copy).element.attribute("FileName"), Saved(cache).element.attribute("FileName"));
    EXPECT_EQ(FileBytes(copy).left(36), FileBytes(cache).left(36));
    // Changes the clone and then reads the original's file, to show that the two do not share
    // storage.
    ASSERT_EQ(copy.SetValue(0, ZDataValue(9.0)), ZDataResultCode::NoError);
    EXPECT_EQ(FileBytes(cache).left(12), NumberRecord(1, 1.0));
}

TEST_F(DataCacheTest, BlockWritesIntoTheMappingAreCounted)
{
    ZDataCache cache(0);
    ASSERT_TRUE(cache.Reserve(0));
    uchar* start = cache.GetWritePointer();
    const QByteArray block = NumberRecord(1, 1.0) + NumberRecord(1 | kPending, 2.0) + NumberRecord(1, 3.0);
    std::memcpy(start, block.constData(), static_cast<size_t>(block.size()));
    cache.CountWrittenRange(start, start + block.size());
    EXPECT_EQ(cache.GetCount(), 3u);
    EXPECT_EQ(cache.GetCommittedCount(), 2u);
    EXPECT_EQ(cache.GetWritePointer(), start + 36);
    // Not starting at the end, nothing is counted.
    cache.CountWrittenRange(start, start + 36);
    EXPECT_EQ(cache.GetCount(), 3u);
    // Never past the mapping.
    cache.CountWrittenRange(start + 36, start + 1000000);
    EXPECT_EQ(cache.GetCount(), 1000u);

    // Recounts from the records: of the first two, 1.0 is committed and 2.0 is pending. The prefix
    // may also be longer than the current count, but it is capped at the 1000 records of the
    // mapping.
    cache.ResetCountsToPrefix(2);
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(cache.GetCommittedCount(), 1u);
    EXPECT_EQ(cache.GetStoredElementCount(), 2u);
    cache.ResetCountsToPrefix(5000);
    EXPECT_EQ(cache.GetCount(), 1000u);
}

// A file may come with pending records (a recording saved before it was
// accepted): they are not committed, and no later step counts them twice.
TEST_F(DataCacheTest, LoadedPendingValuesAreNotCountedAsCommitted)
{
    // The starting point is one committed record followed by two pending ones; count and committed
    // are the totals expected after the step.
    struct Step {
        const char* name;
        std::function<void(ZDataCache&)> act;
        unsigned count;
        unsigned committed;
    };
    const std::vector<Step> steps = {
        {"load only", [](ZDataCache&) {}, 3, 1},
        {"RemovePending", [](ZDataCache& c) { unsigned f, l; c.RemovePending(f, l); }, 1, 1},
        {"CommitPending", [](ZDataCache& c) { unsigned f, l; c.CommitPending(f, l); }, 3, 3},
        {"overwrite pending with committed", [](ZDataCache& c) { c.SetValue(1, ZDataValue(7.0)); }, 3, 2},
        {"overwrite committed with pending",
         [](ZDataCache& c) { c.SetValue(0, ZDataValue(ZDataValue::KindReal | kPending, 7.0)); }, 3, 0},
        {"remove a pending value", [](ZDataCache& c) { c.RemoveValue(2); }, 2, 1},
        {"overwrite all, then RemovePending",
         [](ZDataCache& c) {
             // Replaces the mix by one pending and two committed values, then removes the pending
             // one. Both totals must be 2; pending records counted as committed on loading would
             // make the second one too high.
             c.SetValues(0, {ZDataValue(ZDataValue::KindReal | kPending, 1.0), ZDataValue(2.0), ZDataValue(3.0)});
             unsigned f, l;
             c.RemovePending(f, l);
         },
         2, 2},
    };
    const QString name = QStringLiteral("pending.tmp");
    for (const Step& step : steps) {
        ASSERT_TRUE(StagingFolder::Write(m_staging.DataPathOf(name), NumberRecord(1, 1.0) +
                                                                         NumberRecord(1 | kPending, 2.0) +
                                                                         NumberRecord(1 | kPending, 3.0)));
        // The default constructor makes a cache without a file, which LoadFromXml then attaches to
        // the one just written.
        ZDataCache cache;
        ASSERT_TRUE(cache.LoadFromXml(TestSupport::ElementWith({{"FileName", "data\\" + name},
                                                                {"DataCacheDataSize", "3"},
                                                                {"DataOffsetValue", "0.5"}})
                                          .element));
        // The numbers include the loaded offset of 0.5, so the stored 1.0 reads as 1.5.
        EXPECT_EQ(Numbers(cache), (QVector<double>{1.5, 2.5, 3.5})) << step.name;
        step.act(cache);
        EXPECT_EQ(cache.GetCount(), step.count) << step.name;
        EXPECT_EQ(cache.GetCommittedCount(), step.committed) << step.name;
        // The name was loaded with a backslash and is saved with a forward slash.
        EXPECT_EQ(Saved(cache).element.attribute("FileName"), "data/" + name);
    }
}

TEST_F(DataCacheTest, ClearAndCloseForgetTheValues)
{
    ZDataCache cache(0);
    Fill(cache, {ZDataValue(1.0), ZDataValue(2.0)});
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetCommittedCount(), 0u);
    EXPECT_EQ(cache.GetStoredElementCount(), 0u);
    // A cleared cache can be filled again, and the new value starts at index 0.
    Fill(cache, {ZDataValue(3.0)});
    EXPECT_EQ(Numbers(cache), (QVector<double>{3.0}));
    EXPECT_TRUE(cache.CloseFile(false));
    EXPECT_EQ(cache.GetCommittedCount(), 0u);
    ZDataValue value;
    EXPECT_EQ(cache.GetValue(0, value), ZDataResultCode::InvalidIndex);
}

TEST_F(DataCacheTest, ACacheMadeForLoadingTakesNoValuesBeforeItIsLoaded)
{
    ZDataCache cache;
    // Without a file the write fails as a whole: an error comes back and the count stays 0.
    EXPECT_EQ(cache.AppendValue(ZDataValue(1.0)), ZDataResultCode::FileSystemError);
    EXPECT_EQ(cache.InsertValues(0, {ZDataValue(1.0)}), ZDataResultCode::FileSystemError);
    EXPECT_EQ(cache.GetCount(), 0u);
}

TEST_F(DataCacheTest, AnswersWhatItIs)
{
    ZDataCache cache(0);
    EXPECT_EQ(cache.GetStorageType(), 0);
    EXPECT_FALSE(cache.IsImplicit());
    EXPECT_FALSE(cache.IsTextStorage());
    EXPECT_FALSE(cache.HasFixedInterval());
    EXPECT_EQ(cache.GetInterval(), 0.0);
    EXPECT_TRUE(cache.SupportsDataOffset());
    EXPECT_TRUE(cache.HasFixedElementSize());
    // Setting a count does not create values; the number of records alone decides what GetCount
    // answers.
    cache.SetCount(10);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.CreateEmpty()->GetStorageType(), 0);
}

}  // namespace

}  // namespace ZDataCacheTests
