/*
 * Deletes, excludes and recovers points of small data sets and compares the values, segment
 * layout, notices and records with expected ones. A deletion that keeps its block, like an
 * exclusion not told to skip its record, puts a record with a new id on top of the data set's
 * transactions. Recovery and undo act on the newest record only, so the tests undo in reverse
 * order. Most data sets hold dependent values of ten times the index, so that a misplaced point
 * shows at once.
 */
#include "data/datasets/EditTestSupport.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/storage/ZModelRangeCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/DataCodeNames.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ZDataSetDeletionTests {

namespace {

using namespace TestSupport;
// Joins the parts in order, to state what is left around a gap: Numbers(0, 2) and Numbers(6, 9)
// give 0, 10, 20, 60, 70, 80, 90.
std::vector<double> Joined(std::initializer_list<std::vector<double>> parts)
{
    std::vector<double> joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// One flag per point, taken from the dependent value alone. The mask leaves other attribute bits
// out of the comparison.
std::vector<bool> ExcludedMarks(ZDataSet& dataSet)
{
    std::vector<bool> marks;
    for (const PointRead& point : ReadPoints(dataSet))
        marks.push_back((point.dependent.GetAttributes() & ZDataValue::Excluded) != 0);
    return marks;
}

// Both ends of a pair are inclusive: MarksOf(10, {{4, 5}}) sets marks 4 and 5. The index is not
// checked, so every last must be below count. No pairs at all means nothing is excluded.
std::vector<bool> MarksOf(unsigned count, std::initializer_list<std::pair<unsigned, unsigned>> excluded)
{
    std::vector<bool> marks(count, false);
    for (const auto& [first, last] : excluded) {
        for (unsigned i = first; i <= last; ++i)
            marks[i] = true;
    }
    return marks;
}

// A numeric cache that refuses inserts while told to, as a full disk would.
class RefusingCache : public ZDataCache {
public:
    RefusingCache() : ZDataCache(0) { SetDeleteFileOnClose(true); }
    ZDataResultCode InsertValues(unsigned index, const QVector<ZDataValue>& values) override
    {
        // A refusal returns before the base class is reached, so the stored values stay as they
        // were.
        return refuse ? ZDataResultCode::FileSystemError : ZDataCache::InsertValues(index, values);
    }
    bool refuse = false;
};

// A storage of the reference kind, whose values cannot be kept.
class ReferenceKindCache : public ZDataCache {
public:
    ReferenceKindCache() : ZDataCache(0) { SetDeleteFileOnClose(true); }
    // Only the reported kind differs; values are still stored and read as in the base cache.
    int GetStorageType() const override { return ReferenceCacheType; }
};

// The fixture outlives the test body, so a data set made there may keep a pointer to m_owner until
// it is destroyed.
class DataSetDeletion : public ::testing::Test {
protected:
    StagingFolder m_staging;
    FakeDataSetContainer m_owner;
};

TEST_F(DataSetDeletion, KeptBlockComesBackInPlace)
{
    m_owner.changingRecording = true;
    auto dataSet = MakeEditDataSet(CountingSegments({10}), 0, false, &m_owner);
    NoticeRecorder recorder(*dataSet);
    QUuid id;
    // Both ends are deleted: 3 to 5 takes 30, 40 and 50 and leaves seven points.
    ASSERT_EQ(dataSet->DeleteBlock(id, 3, 5, true), ZDataResultCode::NoError);
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(Dependents(*dataSet), Joined({Numbers(0, 2), Numbers(6, 9)}));
    EXPECT_TRUE(dataSet->HasDeletedBlocks());
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(3, 5, ZDataChangeKind::Deleted));
    EXPECT_TRUE(recorder.Notices().front().rebuild);

    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 9));
    EXPECT_EQ(Independents(*dataSet), Numbers(0, 9, 1.0));
    // The deletion accounts for the first two notices, so reading from 2 on leaves those of the
    // recovery.
    EXPECT_EQ(RangesSince(recorder, 2), Raised(3, 5, ZDataChangeKind::Inserted));
    EXPECT_FALSE(dataSet->HasTransactions());
    // A successful recovery uses up its record, so the same id is unknown the second time.
    EXPECT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::TransactionIDNotFound);
}

TEST_F(DataSetDeletion, EveryDeletionWithKeepHasItsOwnId)
{
    auto dataSet = MakeEditDataSet(CountingSegments({10}));
    QUuid first;
    QUuid second;
    ASSERT_EQ(dataSet->DeleteBlock(first, 0, 0, true), ZDataResultCode::NoError);
    // The first deletion moved the points down, so this one takes the value 10 from the same index
    // 0.
    ASSERT_EQ(dataSet->DeleteBlock(second, 0, 0, true), ZDataResultCode::NoError);
    EXPECT_NE(first, second);
    // Both blocks belong at index 0, so their order matters: 10 has to go back before 0 does.
    // Asking for the older one first is refused and leaves both records usable.
    EXPECT_EQ(dataSet->RecoverDeletedBlock(first), ZDataResultCode::TransactionIDNotFound);
    EXPECT_EQ(dataSet->RecoverDeletedBlock(second), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->RecoverDeletedBlock(first), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 9));
}

// The kept numbers are the stored ones: put back, they read with the offset
// once, not twice.
TEST_F(DataSetDeletion, KeptValuesOfAnOffsetColumnReadBackUnchanged)
{
    auto dataSet = MakeEditDataSet(CountingSegments({6}));
    ASSERT_EQ(dataSet->SetDependentDataOffset(0.125, true), ZDataResultCode::NoError);
    // Read after the offset is set, so these readings include it. Were it added again on recovery,
    // points 1 to 4 would differ while 0 and 5 still matched.
    const std::vector<double> before = Dependents(*dataSet);
    QUuid id;
    ASSERT_EQ(dataSet->DeleteBlock(id, 1, 4, true), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), before);
}

TEST_F(DataSetDeletion, RecoveryOfANotNewestDeletionChangesNothing)
{
    auto dataSet = MakeEditDataSet(CountingSegments({10}));
    QUuid deletion;
    QUuid exclusion;
    ASSERT_EQ(dataSet->DeleteBlock(deletion, 3, 5, true), ZDataResultCode::NoError);
    // This record now lies on top of the deletion and blocks its recovery until it is undone.
    ASSERT_EQ(dataSet->ExcludeRange(exclusion, 0, 1), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->RecoverDeletedBlock(deletion), ZDataResultCode::TransactionIDNotFound);
    // The id is the newest one, but it belongs to an exclusion, and recovery accepts deletions
    // only.
    EXPECT_EQ(dataSet->RecoverDeletedBlock(exclusion), ZDataResultCode::TransactionIDNotFound);
    EXPECT_EQ(dataSet->GetSampleCount(), 7u);
    ASSERT_EQ(dataSet->UndoExclusion(exclusion), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->RecoverDeletedBlock(deletion), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 9));
}

TEST_F(DataSetDeletion, DeletionWithoutKeepLeavesTheIdAndAddsNoRecord)
{
    auto dataSet = MakeEditDataSet(CountingSegments({4, 4}));
    // Starting from a real id shows that DeleteBlock neither replaces nor clears it when nothing
    // is kept.
    const QUuid untouched = QUuid::createUuid();
    QUuid id = untouched;
    NoticeRecorder recorder(*dataSet);
    ASSERT_EQ(dataSet->DeleteBlock(id, 2, 5, false), ZDataResultCode::NoError);
    EXPECT_EQ(id, untouched);
    EXPECT_FALSE(dataSet->HasTransactions());
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 60, 70}));
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(2, 5, ZDataChangeKind::Deleted));
}

TEST_F(DataSetDeletion, RangesOutsideTheValuesAreRefused)
{
    auto dataSet = MakeEditDataSet(CountingSegments({4}));
    QUuid id;
    // With four points, index 4 is already one past the last. A reversed range and NoIndex at
    // either end are refused as well.
    EXPECT_EQ(dataSet->DeleteBlock(id, 4, 6, true), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(dataSet->DeleteBlock(id, 2, 1, true), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(dataSet->DeleteBlock(id, IDataStorage::NoIndex, 1, true), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(dataSet->DeleteBlock(id, 0, IDataStorage::NoIndex, true), ZDataResultCode::InvalidIndex);
    // A range reaching past the end is cut to the values.
    NoticeRecorder recorder(*dataSet);
    // Only points 2 and 3 exist in this range, and the notice names the cut range, not the one
    // asked for.
    ASSERT_EQ(dataSet->DeleteBlock(id, 2, 100, true), ZDataResultCode::NoError);
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(2, 3, ZDataChangeKind::Deleted));
    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 3));
}

// Over several segments each segment keeps its share, and every block goes
// back into the segment it came from: the tail of the first, the whole
// second (which was dropped when it emptied) and the head of the third.
TEST_F(DataSetDeletion, DeletionOverSeveralSegmentsIsKeptAndRecoveredSegmentBySegment)
{
    auto dataSet = MakeEditDataSet(CountingSegments({4, 3, 5}));
    const Layouts before{{0, 4}, {4, 3}, {7, 5}};
    ASSERT_EQ(Layout(*dataSet), before);
    QUuid id;
    // The segments start at 0, 4 and 7. Deleting 2 to 9 takes two points of the first, all three
    // of the second and three of the third, which leaves two segments of two.
    ASSERT_EQ(dataSet->DeleteBlock(id, 2, 9, true), ZDataResultCode::NoError);
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 100, 110}));
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 2}, {2, 2}}));
    NoticeRecorder recorder(*dataSet);
    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 11));
    EXPECT_EQ(Independents(*dataSet), Numbers(0, 11, 1.0));
    EXPECT_EQ(Layout(*dataSet), before);
    // Blocks go back into three segments, yet the notices name the one range 2 to 9.
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(2, 9, ZDataChangeKind::Inserted));
}

TEST_F(DataSetDeletion, EndOfASegmentGoesBackToThatSegment)
{
    struct Case {
        unsigned first;
        unsigned last;
    };
    // The tail of the first segment, the head of the second, the whole
    // first and the whole last.
    for (const Case c : {Case{2, 3}, Case{4, 5}, Case{0, 3}, Case{4, 7}}) {
        auto dataSet = MakeEditDataSet(CountingSegments({4, 4}));
        QUuid id;
        ASSERT_EQ(dataSet->DeleteBlock(id, c.first, c.last, true), ZDataResultCode::NoError) << c.first;
        ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError) << c.first;
        EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 4}, {4, 4}})) << c.first;
        EXPECT_EQ(Dependents(*dataSet), Numbers(0, 7)) << c.first;
    }
}

TEST_F(DataSetDeletion, DeletingEverythingAndRecoveringRefillsTheKeptSegment)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3, 2}));
    QUuid id;
    ASSERT_EQ(dataSet->DeleteBlock(id, 0, 4, true), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->GetSampleCount(), 0u);
    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 4));
    // With no points left, only the kept blocks can tell that the five values were split into
    // three and two.
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 3}, {3, 2}}));
}

// A recovery that fails part-way takes back what it restored and keeps the
// record, so that it can be tried again.
TEST_F(DataSetDeletion, FailedRecoveryRestoresNothingAndKeepsItsRecord)
{
    // The pointer is held on to so that the refusal can be switched on once the storage is part of
    // the data set.
    auto* refusing = new RefusingCache();
    for (double value : {40.0, 50.0, 60.0, 70.0})
        refusing->AppendValue(ZDataValue(value));
    auto dataSet = MakeEditDataSet(CountingSegments({4}), 0, false, &m_owner);
    // AddSegment takes the dependent storage first, the other way round from MakeDataSetOf, which
    // is given the independent one first.
    dataSet->AddSegment(refusing, NumberCache({4, 5, 6, 7}, 0));
    QUuid id;
    // Takes two points from each segment. Only the second segment's dependent storage can refuse,
    // so the first block is able to go back before the failure.
    ASSERT_EQ(dataSet->DeleteBlock(id, 2, 5, true), ZDataResultCode::NoError);
    const std::vector<double> deleted = Dependents(*dataSet);
    const Layouts deletedLayout = Layout(*dataSet);

    // Set after the deletion, so that only the recovery meets the refusal.
    refusing->refuse = true;
    NoticeRecorder recorder(*dataSet);
    LogCapture log;
    EXPECT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::FileSystemError);
    EXPECT_EQ(log.Count(QStringLiteral("ZDataSet: Error recovering deleted data block, error = FileSystemError(9)")), 1);
    EXPECT_EQ(Dependents(*dataSet), deleted);
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{0, 1, 6, 7}));
    EXPECT_EQ(Layout(*dataSet), deletedLayout);
    // Nothing changed in the end, so listeners hear nothing; the owner alone is told, once, that
    // the storage is full.
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(m_owner.storageFullNotices, 1);
    EXPECT_TRUE(dataSet->HasDeletedBlocks());

    refusing->refuse = false;
    // The same id works once inserts are accepted again, which shows that the record survived
    // whole.
    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 7));
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 4}, {4, 4}}));
}

TEST_F(DataSetDeletion, RecoveryPastTheValuesIsRefusedAndKeepsItsRecord)
{
    auto dataSet = MakeEditDataSet(CountingSegments({10}));
    QUuid id;
    ASSERT_EQ(dataSet->DeleteBlock(id, 8, 9, true), ZDataResultCode::NoError);
    QUuid other;
    // Adds no record, so the first deletion stays the newest. Two points remain, and its block
    // belongs at index 8, so the recovery fails on the index and not on the id.
    ASSERT_EQ(dataSet->DeleteBlock(other, 0, 5, false), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::InvalidIndex);
    EXPECT_TRUE(dataSet->HasDeletedBlocks());
}

TEST_F(DataSetDeletion, RecordThatKeptNoBlockIsNotRecovered)
{
    auto dataSet = MakeEditDataSet(CountingSegments({4}));
    // Built by hand to get a record without blocks. Its index 1 lies inside the four values, so
    // the index cannot be the cause of the refusal.
    auto deletion = std::make_unique<ZDataSetDeletionRecord>();
    deletion->restoreIndex = 1;
    deletion->restoreCount = 0;
    ZDataSetTransactions holder;
    holder.GetTransactions().push_back(ZDataSetTransaction::Make(std::move(deletion)));
    // The id is read from the finished transaction, as the deletion record itself has been moved
    // away.
    const QUuid id = holder.GetTransactions().back()->GetID();
    dataSet->ApplyTransactions(holder);
    NoticeRecorder recorder(*dataSet);
    EXPECT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::StorageBufferError);
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 3));
}

TEST_F(DataSetDeletion, InnerDeletionOfIntervalValuesStoresThemAndRecoveryPutsTheIntervalBack)
{
    auto dataSet = MakeDataSetOf(IntervalStorage(0.25, 8, 1.0), NumberCache(Numbers(0, 7), 0));
    QUuid id;
    // Takes out 1.5, 1.75 and 2.0. The rest jumps from 1.25 to 2.25, which one start and one step
    // cannot describe, so the values have to be stored one by one.
    ASSERT_EQ(dataSet->DeleteBlock(id, 2, 4, true), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->FindSegment(0)->GetIndependentStorage()->GetStorageType(), IDataStorage::DataCacheType);
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{1.0, 1.25, 2.25, 2.5, 2.75}));
    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    // The readings alone would not show this, since stored numbers would read the same.
    EXPECT_EQ(dataSet->FindSegment(0)->GetIndependentStorage()->GetStorageType(), IDataStorage::IntervalCacheType);
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75}));
    EXPECT_EQ(Dependents(*dataSet), Numbers(0, 7));

    // Losing only its last points keeps the interval storage.
    ASSERT_EQ(dataSet->DeleteBlock(id, 6, 7, false), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->FindSegment(0)->GetIndependentStorage()->GetStorageType(), IDataStorage::IntervalCacheType);
}

TEST_F(DataSetDeletion, KeptTextsComeBack)
{
    const QStringList texts{"a", "b", "c", "d", "e"};
    auto dataSet = MakeDataSetOf(NumberCache({0, 1, 2, 3, 4}, 0), TextCache(texts));
    QUuid id;
    ASSERT_EQ(dataSet->DeleteBlock(id, 1, 3, true), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(DependentTexts(*dataSet), texts);
}

TEST_F(DataSetDeletion, MoreThanAMillionKeptPointsComeBackInOrder)
{
    constexpr int Count = 1100000;
    std::vector<double> numbers(Count);
    for (int i = 0; i < Count; ++i)
        numbers[i] = i * 0.5;
    auto dataSet = MakeDataSetOf(NumberCache(numbers, 0), NumberCache(numbers, 0));
    QUuid id;
    // Leaves the first 10 points and the last 4. Multiples of 0.5 are exact and all differ, so any
    // block put back out of order breaks the comparison.
    ASSERT_EQ(dataSet->DeleteBlock(id, 10, Count - 5, true), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->GetSampleCount(), 14u);
    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), numbers);
}

TEST_F(DataSetDeletion, ComputedDependentValuesAreKeptInPlace)
{
    auto dataSet = MakeDataSetOf(NumberCache({0, 1, 2}, 0), new ZModelRangeCache(0.0, 2.0, 2u));
    NoticeRecorder recorder(*dataSet);
    QUuid id;
    // The result is NoError although nothing was deleted. A caller can tell by the id, which stays
    // null.
    EXPECT_EQ(dataSet->DeleteBlock(id, 0, 1, true), ZDataResultCode::NoError);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(dataSet->GetSampleCount(), 3u);
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_FALSE(dataSet->HasTransactions());
}

TEST_F(DataSetDeletion, ReferenceValuesCannotBeKeptAndStayInPlace)
{
    auto* references = new ReferenceKindCache();
    for (double value : {0.0, 1.0, 2.0})
        references->AppendValue(ZDataValue(value));
    auto dataSet = MakeDataSetOf(NumberCache({0, 1, 2}, 0), references);
    LogCapture log;
    QUuid id;
    // The refusal comes before any point is removed, so all three values remain and no record is
    // added.
    EXPECT_EQ(dataSet->DeleteBlock(id, 0, 1, true), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(log.Count(QStringLiteral("ZDataSet: Error deleting data block, error = InvalidOperation(10).")), 1);
    EXPECT_EQ(dataSet->GetSampleCount(), 3u);
    EXPECT_FALSE(dataSet->HasTransactions());
    // Without keeping, they go.
    EXPECT_EQ(dataSet->DeleteBlock(id, 0, 1, false), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->GetSampleCount(), 1u);
}

// Gives the exclusion tests a suite name of their own with the same fixture.
class DataSetExclusion : public DataSetDeletion {};

TEST_F(DataSetExclusion, RunsRecordOnlyWhatChangedAndUndoTakesBackExactlyThat)
{
    auto dataSet = MakeEditDataSet(CountingSegments({10}));
    QUuid inner;
    ASSERT_EQ(dataSet->ExcludeRange(inner, 4, 5), ZDataResultCode::NoError);
    NoticeRecorder recorder(*dataSet);
    QUuid outer;
    // Points 4 and 5 are excluded already, so the record holds only the runs 0 to 3 and 6 to 9.
    // The notice still names the whole range asked for.
    ASSERT_EQ(dataSet->ExcludeRange(outer, 0, 9), ZDataResultCode::NoError);
    EXPECT_FALSE(outer.isNull());
    EXPECT_EQ(ExcludedMarks(*dataSet), MarksOf(10, {{0, 9}}));
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(0, 9, ZDataChangeKind::Attribute_Exclusion));
    ASSERT_EQ(dataSet->UndoExclusion(outer), ZDataResultCode::NoError);
    // One notice per run taken back: [0, 3] and [6, 9].
    std::vector<NoticeRange> expected = Raised(0, 9, ZDataChangeKind::Attribute_Exclusion);
    for (const auto& notice : Raised(0, 3, ZDataChangeKind::Attribute_Exclusion))
        expected.push_back(notice);
    for (const auto& notice : Raised(6, 9, ZDataChangeKind::Attribute_Exclusion))
        expected.push_back(notice);
    // The recorder started before the outer exclusion, so its notices come first in the list.
    EXPECT_EQ(Ranges(recorder.Notices()), expected);
    EXPECT_EQ(ExcludedMarks(*dataSet), MarksOf(10, {{4, 5}}));
    ASSERT_EQ(dataSet->UndoExclusion(inner), ZDataResultCode::NoError);
    EXPECT_EQ(ExcludedMarks(*dataSet), MarksOf(10, {}));
}

TEST_F(DataSetExclusion, IncludingWhatIsNotExcludedRecordsNoRunAndItsUndoFinds14)
{
    auto dataSet = MakeEditDataSet(CountingSegments({5}));
    QUuid id;
    ASSERT_EQ(dataSet->IncludeRange(id, 0, 4), ZDataResultCode::NoError);
    EXPECT_TRUE(dataSet->HasTransactions());
    // The record holds no run, so undo answers as for an unknown id but removes the record all the
    // same. The next call gives the same answer because nothing is left to find.
    EXPECT_EQ(dataSet->UndoExclusion(id), ZDataResultCode::TransactionIDNotFound);
    EXPECT_FALSE(dataSet->HasTransactions());
    EXPECT_EQ(dataSet->UndoExclusion(id), ZDataResultCode::TransactionIDNotFound);
}

TEST_F(DataSetExclusion, NoRecordLeavesTheNullIdAndStillAnnounces)
{
    auto dataSet = MakeEditDataSet(CountingSegments({5}));
    NoticeRecorder recorder(*dataSet);
    // Unlike a deletion without keep, an exclusion without a record sets the id to null; a real id
    // at the start makes that visible.
    QUuid id = QUuid::createUuid();
    ASSERT_EQ(dataSet->ExcludeRange(id, 1, 2, true), ZDataResultCode::NoError);
    EXPECT_TRUE(id.isNull());
    EXPECT_FALSE(dataSet->HasTransactions());
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(1, 2, ZDataChangeKind::Attribute_Exclusion));
    EXPECT_EQ(dataSet->ExcludeRange(id, 5, 6), ZDataResultCode::InvalidIndex);
}

// In a later segment the storage's positions start at the segment's start.
TEST_F(DataSetExclusion, LaterSegmentsMarkTheirOwnPoints)
{
    auto dataSet = MakeEditDataSet(CountingSegments({5, 5}));
    QUuid id;
    // Covers positions 3 and 4 of the first segment and 0 to 2 of the second. Using data set
    // indices inside the second storage would mark the wrong points.
    ASSERT_EQ(dataSet->ExcludeRange(id, 3, 7), ZDataResultCode::NoError);
    EXPECT_EQ(ExcludedMarks(*dataSet), MarksOf(10, {{3, 7}}));
    EXPECT_TRUE(dataSet->HasExcludedInRange(6, 6));
    ASSERT_EQ(dataSet->UndoExclusion(id), ZDataResultCode::NoError);
    EXPECT_EQ(ExcludedMarks(*dataSet), MarksOf(10, {}));
}

TEST_F(DataSetExclusion, ExcludedMarksTravelWithDeletedPoints)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3, 3}));
    QUuid id;
    // The marks lie on both sides of the border at 3, so the deletion of 1 to 4 has to carry one
    // in each kept block.
    ASSERT_EQ(dataSet->ExcludeRange(id, 2, 3, true), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->DeleteBlock(id, 1, 4, true), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(ExcludedMarks(*dataSet), MarksOf(6, {{2, 3}}));
}

}  // namespace

}  // namespace ZDataSetDeletionTests
