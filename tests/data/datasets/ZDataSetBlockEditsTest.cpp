/*
 * Checks edits that touch whole blocks of a data set: writes, clears, offsets, storage
 * replacement, copies, and the fills of a time base. Most tests build a small data set, attach a
 * NoticeRecorder after the setup so that only the edit is recorded, run the edit and compare
 * values, segment layout and notices. Each change shows up as two recorded notices, DataSetChanged
 * and then DataChanged. Transactions are undone from the newest back, which the tests on rebuilds
 * use to prove that the order of the records was kept.
 */
#include "data/datasets/EditTestSupport.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/repository/StorageMakingRepository.h"
#include "data/storage/StorageReads.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/storage/ZModelRangeCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/DataCodeNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace TestSupport;
// Counts the NaN entries, which is how Dependents and Independents report empty values.
int EmptyCount(const std::vector<double>& numbers)
{
    return static_cast<int>(std::count_if(numbers.begin(), numbers.end(), [](double n) { return std::isnan(n); }));
}

// A numeric cache that keeps trailing empty values and records the size of
// every block written into it.
class SliceRecordingCache : public ZDataCache {
public:
    // The 1 keeps trailing empty values, so clearing up to the end writes empties and does not
    // shorten the storage.
    SliceRecordingCache() : ZDataCache(1) { SetDeleteFileOnClose(true); }
    ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& values) override
    {
        // Noted before the base class writes, so a block counts even if the write fails.
        slices.push_back(values.size());
        return ZDataCache::SetValues(index, values);
    }
    std::vector<int> slices;
};

// Two interval storages, as a time base lays out its own column.
std::unique_ptr<ZDataSet> TimeBase(IDataSetContainer* owner = nullptr)
{
    // Both columns start empty with an interval of 1.0, so a fill from 0.0 gives values equal to
    // their indexes.
    return MakeDataSetOf(new ZIntervalCache(1.0), new ZIntervalCache(1.0), owner);
}

// The members belong to the fixture and so outlive the data sets, which are locals of the test
// bodies. That matters for a data set that is handed &m_owner.
class DataSetBlockEdits : public ::testing::Test {
protected:
    StagingFolder m_staging;
    FakeDataSetContainer m_owner;
};

TEST_F(DataSetBlockEdits, BlockWritesCrossSegmentsAndGrowTheLastOne)
{
    // CountingSegments({3, 3}) gives the independent values 0 to 5 and the dependent values 0, 10,
    // .. 50 in two segments of three.
    auto dataSet = MakeEditDataSet(CountingSegments({3, 3}));
    NoticeRecorder recorder(*dataSet);
    // The block covers indexes 1 to 4: 1 and 2 lie in the first segment, 3 and 4 in the second.
    // The points 0 and 5 around it must stay as they were.
    ASSERT_EQ(dataSet->SetPoints(1, Values({1, 2, 3, 4}), Values({11, 12, 13, 14})), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 11, 12, 13, 14, 50}));
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 3}, {3, 3}}));
    // Index 6 equals the point count, so this write changes no existing point and is announced as
    // an append.
    ASSERT_EQ(dataSet->SetPoints(6, Values({6, 7}), Values({16, 17})), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->SetDependentValues(0, Values({100, 101})), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{100, 101, 12, 13, 14, 50, 16, 17}));
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    const std::vector<RecordedNotice> notices = recorder.Notices();
    // Three writes with two events each give six notices; the even entries are the DataSetChanged
    // ones.
    ASSERT_EQ(notices.size(), 6u);
    EXPECT_EQ(Ranges({notices[0]}), (std::vector<NoticeRange>{{"DataSetChanged", 1, 4, ZDataChangeKind::Modified}}));
    EXPECT_EQ(Ranges({notices[2]}), (std::vector<NoticeRange>{{"DataSetChanged", 6, 7, ZDataChangeKind::Appended}}));
    EXPECT_EQ(Ranges({notices[4]}), (std::vector<NoticeRange>{{"DataSetChanged", 0, 1, ZDataChangeKind::Modified}}));
    EXPECT_FALSE(notices[0].dependentOnly);
    EXPECT_TRUE(notices[4].dependentOnly);
}

// Dependent values alone past the end would pair with no independent value.
TEST_F(DataSetBlockEdits, DependentValuesAloneStayInsideThePoints)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3}));
    // Index 2 is the last point, so the second value would land on index 3. The whole write is
    // refused, and the value at 2 stays 20.
    EXPECT_EQ(dataSet->SetDependentValues(2, Values({1, 2})), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(dataSet->WriteValues(0, {}, Values({1}), true, false), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 20}));
    // An empty block is no error, even though there is nothing to write.
    EXPECT_EQ(dataSet->SetDependentValues(1, {}), ZDataResultCode::NoError);
}

TEST_F(DataSetBlockEdits, TruncatingWriteDropsThePointsAfterTheBlock)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3, 3}));
    NoticeRecorder recorder(*dataSet);
    // Points 1 and 2 are written and 3 to 5 dropped, which removes the whole second segment. A
    // single Modified range reaches from the first written point to the old end, 5.
    ASSERT_EQ(dataSet->WriteValues(1, Values({1, 2}), Values({11, 12}), true, false), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 11, 12}));
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 3}}));
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(1, 5, ZDataChangeKind::Modified));
}

TEST_F(DataSetBlockEdits, ClearingAQuarterMillionPointsTakesThreeSlicesAndOneNotice)
{
    constexpr int Count = 250000;
    // The raw pointer is kept to read the slice sizes later; it stays valid as long as the data
    // set holds this storage.
    auto* dependent = new SliceRecordingCache();
    QVector<ZDataValue> numbers;
    for (int i = 0; i < Count; ++i)
        numbers.append(ZDataValue(double(i)));
    // The fill goes through AppendValues and leaves no entry in slices, so the list checked below
    // holds the blocks of the clear alone.
    dependent->AppendValues(numbers);
    auto dataSet = MakeDataSetOf(NumberCache(Numbers(0, Count - 1, 1.0), 1), dependent);
    NoticeRecorder recorder(*dataSet);
    ASSERT_EQ(dataSet->ClearRange(0, Count - 1), ZDataResultCode::NoError);
    // 250000 points are cleared in blocks of at most 100000, which leaves 50000 for the third.
    EXPECT_EQ(dependent->slices, (std::vector<int>{100000, 100000, 50000}));
    EXPECT_EQ(EmptyCount(Dependents(*dataSet)), Count);
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(0, Count - 1, ZDataChangeKind::Modified));
}

TEST_F(DataSetBlockEdits, ClearingTheEndOfATrimmingStorageIsADeletion)
{
    // By default the storages drop trailing empty values, so clearing the tail shortens the data
    // set.
    auto dataSet = MakeEditDataSet(CountingSegments({6}));
    NoticeRecorder recorder(*dataSet);
    // The end may lie past the last point as long as the start is inside: of 3 to 20, only 3 to 5
    // exist.
    ASSERT_EQ(dataSet->ClearRange(3, 20), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 20}));
    // The notice names the range asked for.
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(3, 20, ZDataChangeKind::Deleted));
    EXPECT_FALSE(recorder.Notices().front().rebuild);
}

TEST_F(DataSetBlockEdits, ClearingAcrossSegmentsEmptiesEachOfThem)
{
    // With trailing empties kept, the second segment keeps its length too and the count stays 10.
    auto dataSet = MakeEditDataSet(CountingSegments({5, 5}), 1);
    ASSERT_EQ(dataSet->ClearRange(3, 7), ZDataResultCode::NoError);
    const std::vector<double> values = Dependents(*dataSet);
    ASSERT_EQ(values.size(), 10u);
    // The range 3 to 7 takes the last two points of the first segment and the first three of the
    // second.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(std::isnan(values[i]), i >= 3 && i <= 7) << i;
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 5}, {5, 5}}));
}

TEST_F(DataSetBlockEdits, ClearingTextsLeavesEmptyTexts)
{
    // The texts sit on the dependent side, so the clear has to write empty texts there, not empty
    // numbers.
    auto dataSet = MakeDataSetOf(NumberCache({0, 1, 2}, 1), TextCache({"a", "b", "c"}));
    ASSERT_EQ(dataSet->ClearRange(0, 1), ZDataResultCode::NoError);
    ZStringDataValue text;
    ASSERT_EQ(dataSet->GetDependentValueText(0, text), ZDataResultCode::NoError);
    EXPECT_FALSE(text.IsPresent());
    ASSERT_EQ(dataSet->GetDependentValueText(2, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("c"));
}

TEST_F(DataSetBlockEdits, ClearRangeRefusesRangesOutsideThePoints)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3}));
    // The end lies before the start.
    EXPECT_EQ(dataSet->ClearRange(2, 1), ZDataResultCode::InvalidIndex);
    // The start equals the point count, one past the last index.
    EXPECT_EQ(dataSet->ClearRange(3, 5), ZDataResultCode::InvalidIndex);
    // NoIndex is a marker and no index, so it is refused as an end, unlike an ordinary end past
    // the last point.
    EXPECT_EQ(dataSet->ClearRange(0, IDataStorage::NoIndex), ZDataResultCode::InvalidIndex);
    auto empty = MakeEditDataSet({});
    // Without points, even the range 0 to 0 has no valid start.
    EXPECT_EQ(empty->ClearRange(0, 0), ZDataResultCode::InvalidIndex);
}

TEST_F(DataSetBlockEdits, ANewOffsetIsRecordedAndAnnouncedAndAnUnchangedOneIsNot)
{
    auto dataSet = MakeEditDataSet(CountingSegments({2, 2}));
    NoticeRecorder recorder(*dataSet);
    // The offset is already 0.0, so the call succeeds without a record or a notice.
    ASSERT_EQ(dataSet->SetDependentDataOffset(0.0, false), ZDataResultCode::NoError);
    EXPECT_FALSE(dataSet->HasTransactions());
    EXPECT_EQ(recorder.Count(), 0u);

    ASSERT_EQ(dataSet->SetDependentDataOffset(5.0, false), ZDataResultCode::NoError);
    EXPECT_TRUE(dataSet->HasOffsetTransactions());
    // The stored 0, 10, 20, 30 read back with 5 added to each.
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{5, 15, 25, 35}));
    ASSERT_EQ(dataSet->SetIndependentDataOffset(-1.0, false), ZDataResultCode::NoError);
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{-1, 0, 1, 2}));
    const std::vector<RecordedNotice> notices = recorder.Notices();
    // Two offsets were changed with two events each, so entry 0 belongs to the dependent side and
    // entry 2 to the independent one.
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(Ranges({notices[0]}), (std::vector<NoticeRange>{{"DataSetChanged", 0, 3, ZDataChangeKind::Modified}}));
    EXPECT_TRUE(notices[0].dependentOnly);
    EXPECT_FALSE(notices[2].dependentOnly);
    EXPECT_FALSE(notices[0].rebuild || notices[0].fromCollection);

    auto texts = MakeDataSetOf(NumberCache({0}, 0), TextCache({"a"}));
    // A text has no number to shift, so the offset is refused.
    EXPECT_EQ(texts->SetDependentDataOffset(1.0, false), ZDataResultCode::InvalidOperation);
}

TEST_F(DataSetBlockEdits, TransactionsSurviveARebuildAndAreAppliedAgain)
{
    auto dataSet = MakeEditDataSet(CountingSegments({20}));
    QUuid deletion;
    QUuid exclusion;
    // The deletion removes indexes 10 to 14 and leaves 15 points; the exclusion and the offset are
    // then recorded on top of it, in this order.
    ASSERT_EQ(dataSet->DeleteBlock(deletion, 10, 14, true), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->ExcludeRange(exclusion, 2, 3), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->SetDependentDataOffset(1.0, false), ZDataResultCode::NoError);
    ZDataSetTransactions holder;
    // Taking moves the records into the holder, so the data set has none while its storages are
    // replaced.
    ASSERT_TRUE(dataSet->TakeTransactions(holder));
    EXPECT_FALSE(dataSet->HasTransactions());
    EXPECT_EQ(holder.GetTransactions().size(), 3u);

    // The owner recomputes the column from scratch.
    dataSet->ReplaceStorages(std::unique_ptr<IDataStorage>(NumberCache(Numbers(0, 19), 0)),
                             std::unique_ptr<IDataStorage>(NumberCache(Numbers(0, 19, 1.0), 0)));
    // Applying hands the records back and empties the holder.
    ASSERT_TRUE(dataSet->ApplyTransactions(holder));
    EXPECT_TRUE(holder.GetTransactions().empty());
    // The new column has 20 points. Without 10 to 14 it reads 0 to 90 and 150 to 190, and the
    // offset turns that into 1 to 91 and 151 to 191.
    std::vector<double> expected = Numbers(0, 9, 10.0);
    for (double n : Numbers(15, 19))
        expected.push_back(n);
    for (double& n : expected)
        n += 1.0;
    EXPECT_EQ(Dependents(*dataSet), expected);
    EXPECT_TRUE(dataSet->HasExcludedInRange(2, 3));
    // The points after the excluded pair, up to the new end, must not have picked up an exclusion.
    EXPECT_FALSE(dataSet->HasExcludedInRange(4, 14));

    // The list is what it was: the offset is newest, the deletion oldest.
    EXPECT_EQ(dataSet->UndoExclusion(exclusion), ZDataResultCode::TransactionIDNotFound);
    ZDataSetTransactions check;
    // Taking the records once more shows their order, oldest first.
    dataSet->TakeTransactions(check);
    ASSERT_EQ(check.GetTransactions().size(), 3u);
    EXPECT_EQ(check.GetTransactions()[0]->GetID(), deletion);
    EXPECT_EQ(check.GetTransactions()[1]->GetID(), exclusion);
    EXPECT_EQ(check.GetTransactions()[2]->GetType(), ZDataSetTransaction::Offset);
}

TEST_F(DataSetBlockEdits, RecordsMadeDuringARebuildStayNewest)
{
    auto dataSet = MakeEditDataSet(CountingSegments({10}));
    QUuid deletion;
    ASSERT_EQ(dataSet->DeleteBlock(deletion, 8, 9, true), ZDataResultCode::NoError);
    ZDataSetTransactions holder;
    dataSet->TakeTransactions(holder);
    QUuid exclusion;
    // This exclusion is made while the deletion sits in the holder, and so is recorded in the data
    // set itself.
    ASSERT_EQ(dataSet->ExcludeRange(exclusion, 0, 1), ZDataResultCode::NoError);
    dataSet->ReplaceStorages(std::unique_ptr<IDataStorage>(NumberCache(Numbers(0, 9), 0)),
                             std::unique_ptr<IDataStorage>(NumberCache(Numbers(0, 9, 1.0), 0)));
    // The deletion must go back below the exclusion, though it is applied later.
    dataSet->ApplyTransactions(holder);
    // Deleting 8 and 9 again from the ten new points leaves 8.
    EXPECT_EQ(dataSet->GetSampleCount(), 8u);
    // The newest record has to be undone first. The deletion can be recovered afterwards only if
    // the exclusion was on top of it.
    EXPECT_EQ(dataSet->UndoExclusion(exclusion), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->RecoverDeletedBlock(deletion), ZDataResultCode::NoError);
}

TEST_F(DataSetBlockEdits, AffectedEndCountsDeletedPointsAndIsKept)
{
    ZDataSetTransactions holder;
    auto deletion = std::make_unique<ZDataSetDeletionRecord>();
    deletion->restoreIndex = 10;
    deletion->restoreCount = 5;
    // Moving the unique_ptr leaves the record where it is, so this pointer can still change it
    // after the holder owns it.
    ZDataSetDeletionRecord* record = deletion.get();
    holder.GetTransactions().push_back(ZDataSetTransaction::Make(std::move(deletion)));
    // The end is 10 + 5 + 1 = 16, with the five deleted points counted in.
    EXPECT_EQ(holder.GetAffectedEnd(), 16u);
    record->restoreIndex = 100;
    // The record now starts at 100, but the holder returns the end it worked out the first time.
    EXPECT_EQ(holder.GetAffectedEnd(), 16u);

    ZDataSetTransactions mixed;
    auto first = std::make_unique<ZDataSetDeletionRecord>();
    first->restoreIndex = 10;
    first->restoreCount = 5;
    auto exclusion = std::make_unique<ZDataSetExclusionRecord>();
    exclusion->runs = {{ZExclusionRecord::Excluded, 20, 25}, {ZExclusionRecord::Excluded, 2, 3}};
    mixed.GetTransactions().push_back(ZDataSetTransaction::Make(std::move(first)));
    mixed.GetTransactions().push_back(ZDataSetTransaction::Make(std::move(exclusion)));
    mixed.GetTransactions().push_back(ZDataSetTransaction::Make(std::make_unique<ZDataSetOffsetRecord>(true, 1000.0)));
    // The highest excluded index is 25, and the five deleted points push the end to 25 + 5 + 1 =
    // 31. The 1000.0 is an offset value, not an index, and has no effect.
    EXPECT_EQ(mixed.GetAffectedEnd(), 31u);
}

TEST_F(DataSetBlockEdits, ReplacingStoragesAnnouncesWhatChanged)
{
    struct Case {
        const char* name;
        std::vector<double> before;
        std::vector<double> after;
        std::vector<NoticeRange> notices;
    };
    // The range covers the longer of the old and the new column: 2 points replaced by 3 give 0 to
    // 2, and so do 3 replaced by 1. Only a change from or to an empty column counts as appended or
    // deleted.
    const std::vector<Case> cases{
        {"both empty", {}, {}, {}},
        {"filled into empty", {}, {1, 2, 3}, Raised(0, 2, ZDataChangeKind::Appended)},
        {"longer over filled", {1, 2}, {1, 2, 3}, Raised(0, 2, ZDataChangeKind::Modified)},
        {"shorter over filled", {1, 2, 3}, {1}, Raised(0, 2, ZDataChangeKind::Modified)},
        {"empty over filled", {1, 2}, {}, Raised(0, 1, ZDataChangeKind::Deleted)},
    };
    for (const Case& c : cases) {
        // Both sides get the same numbers, since only the lengths matter here.
        auto dataSet = MakeDataSetOf(NumberCache(c.before, 0), NumberCache(c.before, 0));
        NoticeRecorder recorder(*dataSet);
        dataSet->ReplaceStorages(std::unique_ptr<IDataStorage>(NumberCache(c.after, 0)),
                                 std::unique_ptr<IDataStorage>(NumberCache(c.after, 0)));
        EXPECT_EQ(Ranges(recorder.Notices()), c.notices) << c.name;
        EXPECT_EQ(dataSet->GetSampleCount(), c.after.size()) << c.name;
    }
}

TEST_F(DataSetBlockEdits, ReplacedLastSegmentContinuesTheOneBeforeAndTakesTheAppends)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3, 2}));
    NoticeRecorder recorder(*dataSet);
    // Only the last segment is replaced. It began at 3 with two points; the new one begins there
    // with four, so the notice covers 3 to 6. The dependent storage is the first argument.
    dataSet->ReplaceStorages(std::unique_ptr<IDataStorage>(NumberCache({7, 8, 9, 10}, 0)),
                             std::unique_ptr<IDataStorage>(NumberCache({3, 4, 5, 6}, 0)));
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 3}, {3, 4}}));
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(3, 6, ZDataChangeKind::Modified));
    // The append must reach the new storages, so the last segment grows from 4 to 5 points.
    ASSERT_EQ(dataSet->AppendPoint(ZDataValue(7.0), ZDataValue(11.0)), ZDataResultCode::NoError);
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 3}, {3, 5}}));

    // With one storage missing nothing is replaced, and the count stays 3 + 5 = 8.
    dataSet->ReplaceStorages(nullptr, std::unique_ptr<IDataStorage>(NumberCache({1}, 0)));
    EXPECT_EQ(dataSet->GetSampleCount(), 8u);
}

TEST_F(DataSetBlockEdits, ReplacingAllValuesOfAReadOnlyDataSetKeepsThem)
{
    auto dataSet = MakeEditDataSet(CountingSegments({2, 2}));
    // Two segments with four points become one segment that holds just the two given points.
    ASSERT_EQ(dataSet->ReplaceAllValues(Values({5, 6}), Values({50, 60})), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{50, 60}));
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 2}}));

    // The storages are filled before the data set is built around them, so a read-only data set
    // can start with points.
    auto readOnly = MakeEditDataSet(CountingSegments({2}), 0, true);
    EXPECT_EQ(readOnly->ReplaceAllValues(Values({5}), Values({50})), ZDataResultCode::DataIsReadOnly);
    EXPECT_EQ(Dependents(*readOnly), (std::vector<double>{0, 10}));
}

class DataSetBlockCopies : public DataSetBlockEdits {
protected:
    StorageMakingRepository m_repository;
};

TEST_F(DataSetBlockCopies, ABlockOfTheLiveSegmentIsCopiedIntoLikeStorages)
{
    auto dataSet = MakeDataSetOf(new ZIntervalCache(0.5), TextCache({}));
    // The independent values follow the storage's interval of 0.5, giving 0.0 to 2.5.
    for (int i = 0; i < 6; ++i)
        dataSet->AppendStringPoint(ZDataValue(0.5 * i), ZStringDataValue(QStringLiteral("t%1").arg(i)));
    std::unique_ptr<IDataStorage> independent;
    std::unique_ptr<IDataStorage> dependent;
    // Ten points are asked for from index 2, but the segment ends at 5, so four are copied.
    ASSERT_EQ(dataSet->CopyBlockToNewStorages(2, 10, &independent, &dependent, false), ZDataResultCode::NoError);
    ASSERT_EQ(independent->GetStorageType(), IDataStorage::IntervalCacheType);
    ASSERT_EQ(dependent->GetStorageType(), IDataStorage::StringCacheType);
    // Cut to what the segment holds, on both sides alike.
    EXPECT_EQ(independent->GetCount(), 4u);
    EXPECT_EQ(dependent->GetCount(), 4u);
    ZDataValue value;
    // Index 3 of the copy is point 5 of the source, and 0.5 * 5 = 2.5.
    ASSERT_EQ(independent->GetValue(3, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.ToDouble(), 2.5);
    ZStringDataValue text;
    ASSERT_EQ(dependent->GetStringValue(0, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("t2"));
}

TEST_F(DataSetBlockCopies, CopiesNeedOutputsAPointAndAKindThatCopies)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3}));
    std::unique_ptr<IDataStorage> independent;
    std::unique_ptr<IDataStorage> dependent;
    // Both outputs are required; one null pointer refuses the copy.
    EXPECT_EQ(dataSet->CopyBlockToNewStorages(0, 1, nullptr, &dependent, false), ZDataResultCode::InvalidOperation);
    // A start at the point count has no point to copy.
    EXPECT_EQ(dataSet->CopyBlockToNewStorages(3, 1, &independent, &dependent, false), ZDataResultCode::InvalidIndex);
    // The block itself is valid here; the kind of the dependent storage is what refuses the copy.
    auto references = MakeDataSetOf(NumberCache({0}, 0), new ZModelRangeCache(0.0, 1.0, 1u));
    EXPECT_EQ(references->CopyBlockToNewStorages(0, 1, &independent, &dependent, false),
              ZDataResultCode::InvalidOperation);
    // The refused copies must leave the caller's pointers null, with no half-made pair.
    EXPECT_FALSE(independent);
    EXPECT_FALSE(dependent);
    ASSERT_EQ(dataSet->CopyBlockToNewStorages(1, 2, &independent, &dependent, true), ZDataResultCode::NoError);
    // The copy starts at point 1, so its entries are 10 and 20.
    EXPECT_EQ(ValueAt(*dependent, 1), 20);
}

class DataSetTimeBaseFills : public DataSetBlockEdits {};

TEST_F(DataSetTimeBaseFills, FillRangeLaysOutOneSegmentAndKeepsTheTransactions)
{
    auto dataSet = TimeBase();
    dataSet->AddSegment(IntervalStorage(1.0, 3, 10.0), IntervalStorage(1.0, 3, 10.0));
    dataSet->AddSegment(IntervalStorage(1.0, 2, 20.0), IntervalStorage(1.0, 2, 20.0));
    // The fill replaces the added segments by one with the points 0 and 1, which gives the two
    // exclusions below a point each.
    ASSERT_EQ(dataSet->FillRange(0.0, 1.0, false, false), ZDataResultCode::NoError);
    QUuid first;
    QUuid second;
    ASSERT_EQ(dataSet->ExcludeRange(first, 0, 0), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->ExcludeRange(second, 1, 1), ZDataResultCode::NoError);
    dataSet->AddSegment(IntervalStorage(1.0, 3, 10.0), IntervalStorage(1.0, 3, 10.0));
    dataSet->AddSegment(IntervalStorage(1.0, 2, 20.0), IntervalStorage(1.0, 2, 20.0));
    // The filled segment and the two added ones make three, so the next fill has several to merge.
    ASSERT_EQ(Layout(*dataSet).size(), 3u);

    NoticeRecorder recorder(*dataSet);
    // From 2.0 to 6.0 in steps of 1.0 makes five points, counted from index 0 again.
    ASSERT_EQ(dataSet->FillRange(2.0, 6.0, false, false), ZDataResultCode::NoError);
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 5}}));
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{2, 3, 4, 5, 6}));
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{2, 3, 4, 5, 6}));
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(0, 4, ZDataChangeKind::Modified));
    // The check is only that the records are still known; it accepts any other result code. The
    // second exclusion is the newer one and so goes first.
    EXPECT_NE(dataSet->UndoExclusion(second), ZDataResultCode::TransactionIDNotFound);
    EXPECT_NE(dataSet->UndoExclusion(first), ZDataResultCode::TransactionIDNotFound);
}

TEST_F(DataSetTimeBaseFills, FillRangeOfAnEmptyDataSetAppendsAndRefusesAnEndBeforeTheStart)
{
    auto dataSet = TimeBase();
    NoticeRecorder recorder(*dataSet);
    // This refusal must raise no notice, as the list compared at the end holds the append alone.
    EXPECT_EQ(dataSet->FillRange(3.0, 2.0, false, false), ZDataResultCode::InvalidOperation);
    // An end short of the start by 1e-12 passes as equal to it, so rounding does not refuse the
    // fill, and one point is made.
    ASSERT_EQ(dataSet->FillRange(3.0, 3.0 - 1e-12, false, false), ZDataResultCode::NoError);
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(0, 0, ZDataChangeKind::Appended));
}

TEST_F(DataSetTimeBaseFills, ExtendToValueGrowsAndShrinksTheColumn)
{
    auto dataSet = TimeBase();
    ASSERT_EQ(dataSet->FillRange(0.0, 4.0, false, false), ZDataResultCode::NoError);
    NoticeRecorder recorder(*dataSet);
    ASSERT_EQ(dataSet->ExtendToValue(7.0, false, false), ZDataResultCode::NoError);
    // The column already ends at 7.0, so the repeated call must add nothing to the notices.
    ASSERT_EQ(dataSet->ExtendToValue(7.0, false, false), ZDataResultCode::NoError);
    // Values equal indexes here, so ending at 2.0 deletes the points 3 to 7.
    ASSERT_EQ(dataSet->ExtendToValue(2.0, false, false), ZDataResultCode::NoError);
    std::vector<NoticeRange> expected = Raised(5, 7, ZDataChangeKind::Appended);
    for (const auto& notice : Raised(3, 7, ZDataChangeKind::Deleted))
        expected.push_back(notice);
    EXPECT_EQ(Ranges(recorder.Notices()), expected);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 1, 2}));
}

TEST_F(DataSetTimeBaseFills, FillsStopAtTheEndLimitAndTellTheOwnerOnce)
{
    auto dataSet = TimeBase(&m_owner);
    dataSet->SetEndLimit(5.0);
    // The limit cuts the fill at 5.0, which leaves the six points 0 to 5 and still counts as
    // success.
    ASSERT_EQ(dataSet->FillRange(0.0, 10.0, false, false), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 5, 1.0));
    EXPECT_EQ(m_owner.endLimitNotices, 1);
    NoticeRecorder recorder(*dataSet);
    // The column already stands at its limit, so nothing grows, no notice is raised and the owner
    // is not told again.
    ASSERT_EQ(dataSet->ExtendToValue(8.0, false, false), ZDataResultCode::NoError);
    EXPECT_EQ(recorder.Count(), 0u);
    // The limit only holds back growth; shrinking below it works as usual.
    ASSERT_EQ(dataSet->ExtendToValue(3.0, false, false), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 3, 1.0));
    EXPECT_EQ(m_owner.endLimitNotices, 1);
}

TEST_F(DataSetTimeBaseFills, ExtendToValueNeedsAColumnThatExtends)
{
    auto empty = TimeBase();
    // An empty column has no last point to extend from.
    EXPECT_EQ(empty->ExtendToValue(3.0, false, false), ZDataResultCode::InvalidIndex);
    auto stored = MakeEditDataSet(CountingSegments({2}));
    // A column of stored numbers does not extend; the refusal must leave its two points alone.
    EXPECT_EQ(stored->ExtendToValue(30.0, false, false), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(stored->GetSampleCount(), 2u);
    auto readOnly = MakeEditDataSet(CountingSegments({2}), 0, true);
    // The same kind of column now answers DataIsReadOnly, so the read-only check comes before the
    // one on the storage kind.
    EXPECT_EQ(readOnly->ExtendToValue(30.0, false, false), ZDataResultCode::DataIsReadOnly);
    EXPECT_EQ(readOnly->FillRange(0.0, 30.0, false, false), ZDataResultCode::DataIsReadOnly);
}

}  // namespace
