/*
 * Tests the point edits of a data set: what they store, which result code they return and which
 * change notices they raise. The usual path is to build a set from counting segments or hand-made
 * storages, attach a NoticeRecorder, apply one or more edits, then compare the values, the segment
 * layout and the recorded ranges. Counting segments hold dependents 0, 10, 20 and so on at
 * independents 0, 1, 2, running on across segments, so a shifted or lost point shows in the
 * numbers. A second fixture adds a replay clock and checks how edits change the number of visible
 * points.
 */
#include "data/datasets/EditTestSupport.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/measurements/base/FakeReplayControl.h"
#include "data/storage/FailingFileMappingCalls.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/values/DataCodeNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ZDataSetPointEditsTests {

namespace {

using namespace TestSupport;
using ZData::IDataEdit;

// NaN never equals itself, so expected lists that contain it must go through DependentsAre; a
// plain vector comparison would fail even on a correct result.
const double Empty = std::nan("");

// Dependent numbers compared with NaN standing for an empty value.
MATCHER_P(DependentsAre, expected, "")
{
    const std::vector<double>& actual = arg;
    if (actual.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Both sides must agree on being empty before the numbers are compared, and numbers must
        // match exactly. For example, NaN against NaN passes, NaN against 0 fails.
        if (std::isnan(actual[i]) != std::isnan(expected[i]) || (!std::isnan(actual[i]) && actual[i] != expected[i]))
            return false;
    }
    return true;
}

class DataSetPointEdits : public ::testing::Test {
protected:
    // Lives in the fixture, so it outlasts the data sets that the test bodies create and destroy.
    StagingFolder m_staging;
};

// Every edit of the face that writes values refuses a read-only data set
// and leaves it as it was.
TEST_F(DataSetPointEdits, ReadOnlyDataSetRefusesEveryWritingEditOfTheFace)
{
    using Edit = std::function<ZDataResultCode(IDataEdit&)>;
    // None of the values used for writing occurs in the set under test (0, 1, 2 and 0, 10, 20), so
    // a write that slipped through would change the dependents or raise a notice.
    const ZDataValue x(7.0);
    const ZDataValue y(70.0);
    const QVector<ZDataValue> xs{ZDataValue(8.0)};
    const QVector<ZDataValue> ys{ZDataValue(80.0)};
    const ZStringDataValue text(QStringLiteral("seventy"));
    // The lambdas take the interface, not ZDataSet, so the refusal is checked through the face
    // that callers edit by. A new writing method there needs its own entry here.
    const std::vector<std::pair<const char*, Edit>> edits{
        {"WriteStringPoint", [&](IDataEdit& e) { return e.WriteStringPoint(1, x, text); }},
        {"WritePoint", [&](IDataEdit& e) { return e.WritePoint(1, x, y); }},
        {"WritePointAtValue", [&](IDataEdit& e) { return e.WritePointAtValue(x, y); }},
        {"AppendStringPoint", [&](IDataEdit& e) { return e.AppendStringPoint(x, text); }},
        {"AppendPoint", [&](IDataEdit& e) { return e.AppendPoint(x, y); }},
        {"AppendPoints", [&](IDataEdit& e) { return e.AppendPoints(xs, ys); }},
        {"InsertStringPoint", [&](IDataEdit& e) { return e.InsertStringPoint(1, x, text); }},
        {"InsertPoint", [&](IDataEdit& e) { return e.InsertPoint(1, x, y); }},
        {"InsertPoints", [&](IDataEdit& e) { return e.InsertPoints(1, xs, ys); }},
        {"SetStringPoint", [&](IDataEdit& e) { return e.SetStringPoint(1, x, text); }},
        {"SetPoint", [&](IDataEdit& e) { return e.SetPoint(1, x, y); }},
        {"SetPoints", [&](IDataEdit& e) { return e.SetPoints(1, xs, ys); }},
        {"SetDependentValues", [&](IDataEdit& e) { return e.SetDependentValues(1, ys); }},
        {"ClearPoint", [&](IDataEdit& e) { return e.ClearPoint(1); }},
        {"ClearRange", [&](IDataEdit& e) { return e.ClearRange(0, 2); }},
        {"RemovePoint", [&](IDataEdit& e) { return e.RemovePoint(1); }},
    };
    for (const auto& [name, edit] : edits) {
        // A fresh set for each edit keeps one failure from spoiling the checks of the edits after
        // it.
        auto dataSet = MakeEditDataSet(CountingSegments({3}), 0, true);
        NoticeRecorder recorder(*dataSet);
        EXPECT_EQ(edit(*dataSet), ZDataResultCode::DataIsReadOnly) << name;
        EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 20})) << name;
        EXPECT_EQ(recorder.Count(), 0u) << name;
    }
}

TEST_F(DataSetPointEdits, ForcedEditsWriteIntoAReadOnlyDataSet)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3}), 0, true);
    // The trailing true forces the edit. The three build on each other: the append makes four
    // points, so index 4 is then the end and WritePoint adds the fifth point there.
    EXPECT_EQ(dataSet->AppendPoint(ZDataValue(3.0), ZDataValue(30.0), true), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->SetPoint(0, ZDataValue(0.0), ZDataValue(5.0), true), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->WritePoint(4, ZDataValue(4.0), ZDataValue(40.0), true), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{5, 10, 20, 30, 40}));
}

// One edit with the dependents and notices it should leave behind. The name is more than a label:
// the test loop expects InvalidIndex when it contains the word "outside".
struct NoticeCase {
    const char* name;
    std::function<ZDataResultCode(ZDataSet&)> edit;
    std::vector<double> dependents;
    std::vector<NoticeRange> notices;
};

// Five points 0, 10, .. 40 at independent values 0 .. 4, in two segments
// of 3 and 2.
TEST_F(DataSetPointEdits, EachPointEditRaisesItsKindOfNoticeOverItsRange)
{
    const ZDataValue x(9.0);
    const QVector<ZDataValue> xs{ZDataValue(8.0), ZDataValue(9.0)};
    const QVector<ZDataValue> ys{ZDataValue(81.0), ZDataValue(82.0)};
    // With five points, index 5 is the end, so inserting there counts as an append. Inserting at 7
    // pads 5 and 6 with empty points, yet the notice names 7 alone. WritePointAtValue at 1.5 falls
    // between the values at indices 1 and 2 and so inserts at 2. A set that repeats the stored
    // pair raises nothing, while changing only the independent value does raise a notice.
    const std::vector<NoticeCase> cases{
        {"AppendPoint", [&](ZDataSet& d) { return d.AppendPoint(x, ZDataValue(99.0)); }, {0, 10, 20, 30, 40, 99},
         Raised(5, 5, ZDataChangeKind::Appended)},
        {"AppendPoints", [&](ZDataSet& d) { return d.AppendPoints(xs, ys); }, {0, 10, 20, 30, 40, 81, 82},
         Raised(5, 6, ZDataChangeKind::Appended)},
        {"InsertPoint inside", [&](ZDataSet& d) { return d.InsertPoint(1, x, ZDataValue(99.0)); },
         {0, 99, 10, 20, 30, 40}, Raised(1, 1, ZDataChangeKind::Inserted)},
        {"InsertPoint at the end", [&](ZDataSet& d) { return d.InsertPoint(5, x, ZDataValue(99.0)); },
         {0, 10, 20, 30, 40, 99}, Raised(5, 5, ZDataChangeKind::Appended)},
        {"InsertPoint past the end pads", [&](ZDataSet& d) { return d.InsertPoint(7, x, ZDataValue(99.0)); },
         {0, 10, 20, 30, 40, Empty, Empty, 99}, Raised(7, 7, ZDataChangeKind::Appended)},
        {"InsertPoints below the count", [&](ZDataSet& d) { return d.InsertPoints(4, xs, ys); },
         {0, 10, 20, 30, 81, 82, 40}, Raised(4, 5, ZDataChangeKind::Modified)},
        {"InsertPoints at the count", [&](ZDataSet& d) { return d.InsertPoints(5, xs, ys); },
         {0, 10, 20, 30, 40, 81, 82}, Raised(5, 6, ZDataChangeKind::Appended)},
        {"InsertPoints of nothing", [&](ZDataSet& d) { return d.InsertPoints(1, {}, {}); }, {0, 10, 20, 30, 40}, {}},
        {"SetPoint", [&](ZDataSet& d) { return d.SetPoint(3, ZDataValue(3.0), ZDataValue(33.0)); },
         {0, 10, 20, 33, 40}, Raised(3, 3, ZDataChangeKind::Modified)},
        {"SetPoint of another independent value",
         [&](ZDataSet& d) { return d.SetPoint(3, ZDataValue(3.5), ZDataValue(30.0)); }, {0, 10, 20, 30, 40},
         Raised(3, 3, ZDataChangeKind::Modified)},
        {"SetPoint of the values there", [&](ZDataSet& d) { return d.SetPoint(3, ZDataValue(3.0), ZDataValue(30.0)); },
         {0, 10, 20, 30, 40}, {}},
        {"WritePoint over a point", [&](ZDataSet& d) { return d.WritePoint(2, ZDataValue(2.0), ZDataValue(22.0)); },
         {0, 10, 22, 30, 40}, Raised(2, 2, ZDataChangeKind::Modified)},
        {"WritePoint past the points", [&](ZDataSet& d) { return d.WritePoint(5, x, ZDataValue(99.0)); },
         {0, 10, 20, 30, 40, 99}, Raised(5, 5, ZDataChangeKind::Appended)},
        {"WritePointAtValue on a value",
         [&](ZDataSet& d) { return d.WritePointAtValue(ZDataValue(1.0), ZDataValue(11.0)); }, {0, 11, 20, 30, 40},
         Raised(1, 1, ZDataChangeKind::Modified)},
        {"WritePointAtValue between values",
         [&](ZDataSet& d) { return d.WritePointAtValue(ZDataValue(1.5), ZDataValue(15.0)); },
         {0, 10, 15, 20, 30, 40}, Raised(2, 2, ZDataChangeKind::Inserted)},
        {"ClearPoint", [&](ZDataSet& d) { return d.ClearPoint(1); }, {0, Empty, 20, 30, 40},
         Raised(1, 1, ZDataChangeKind::Modified)},
        {"RemovePoint", [&](ZDataSet& d) { return d.RemovePoint(3); }, {0, 10, 20, 40},
         Raised(3, 3, ZDataChangeKind::Deleted)},
        {"SetPoint outside", [&](ZDataSet& d) { return d.SetPoint(5, x, x); }, {0, 10, 20, 30, 40}, {}},
        {"ClearPoint outside", [&](ZDataSet& d) { return d.ClearPoint(5); }, {0, 10, 20, 30, 40}, {}},
        {"RemovePoint outside", [&](ZDataSet& d) { return d.RemovePoint(5); }, {0, 10, 20, 30, 40}, {}},
    };
    for (const NoticeCase& c : cases) {
        // Declared before the data set that is given its address, so it is destroyed after it.
        FakeDataSetContainer owner;
        // Switched on so that the rebuild check below can tell that the owner's flag reached the
        // notices.
        owner.changingRecording = true;
        auto dataSet = MakeEditDataSet(CountingSegments({3, 2}), 0, false, &owner);
        NoticeRecorder recorder(*dataSet);
        const ZDataResultCode result = c.edit(*dataSet);
        const bool outside = std::string(c.name).find("outside") != std::string::npos;
        EXPECT_EQ(result, outside ? ZDataResultCode::InvalidIndex : ZDataResultCode::NoError) << c.name;
        EXPECT_THAT(Dependents(*dataSet), DependentsAre(c.dependents)) << c.name;
        // Order, range and kind must all match. For the edits that change nothing the list is
        // empty, and the flag loop below then has nothing to check.
        EXPECT_EQ(Ranges(recorder.Notices()), c.notices) << c.name;
        // Edits carry the owner's bulk-update flag and nothing else.
        for (const RecordedNotice& notice : recorder.Notices()) {
            EXPECT_TRUE(notice.rebuild) << c.name;
            EXPECT_FALSE(notice.fromCollection || notice.dependentOnly || notice.visibilityOnly) << c.name;
        }
        EXPECT_EQ(owner.storageFullNotices, 0) << c.name;
    }
}

TEST_F(DataSetPointEdits, AppendsShiftTheIndependentValueByTheSampleTimeOffset)
{
    auto dataSet = MakeEditDataSet(CountingSegments({1}));
    // With an offset of 5, an appended 12 is stored as 7 and a 20 as 15.
    dataSet->SetZeroOffset(5.0);
    ZDataValue imaginary(3.0);
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    ASSERT_EQ(dataSet->AppendPoint(ZDataValue(12.0), ZDataValue(1.0)), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->AppendPoint(ZDataValue(), ZDataValue(2.0)), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->AppendPoint(imaginary, ZDataValue(3.0)), ZDataResultCode::NoError);
    // Same three kinds of input as the single appends, now as a vector: a number, an empty value
    // and an imaginary one. They land at indices 4 to 6, behind the first point and the three
    // single appends.
    ASSERT_EQ(dataSet->AppendPoints({ZDataValue(20.0), ZDataValue(), imaginary}, Values({4, 5, 6})),
              ZDataResultCode::NoError);
    const std::vector<PointRead> points = ReadPoints(*dataSet);
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points[1].independent.ToDouble(), 7.0);
    // A single value goes through the value addition, which empties an
    // imaginary one; in a vector only numbers move.
    EXPECT_FALSE(points[2].independent.IsPresent());
    EXPECT_FALSE(points[3].independent.IsPresent());
    EXPECT_EQ(points[4].independent.ToDouble(), 15.0);
    EXPECT_FALSE(points[5].independent.IsPresent());
    EXPECT_TRUE(points[6].independent.IsImaginary());
    // The imaginary value keeps its 3; had the offset been applied it would read -2.
    EXPECT_EQ(points[6].independent.GetStoredValue(), 3.0);
}

TEST_F(DataSetPointEdits, TextEditsWriteTextsAndCompareThemAsTexts)
{
    auto dataSet = MakeDataSetOf(NumberCache({0, 1}, 0), TextCache({QStringLiteral("a"), QStringLiteral("b")}));
    NoticeRecorder recorder(*dataSet);
    // Both the independent value 1 and the text "b" are already stored at index 1, so this set
    // counts as no change and must stay silent.
    EXPECT_EQ(dataSet->SetStringPoint(1, ZDataValue(1.0), ZStringDataValue(QStringLiteral("b"))),
              ZDataResultCode::NoError);
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(dataSet->WriteStringPoint(1, ZDataValue(1.0), ZStringDataValue(QStringLiteral("c"))),
              ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->AppendStringPoint(ZDataValue(2.0), ZStringDataValue(QStringLiteral("d"))),
              ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->InsertStringPoint(0, ZDataValue(-1.0), ZStringDataValue(QStringLiteral("z"))),
              ZDataResultCode::NoError);
    EXPECT_EQ(DependentTexts(*dataSet), (QStringList{"z", "a", "c", "d"}));
    // The first edit left nothing in the recorder, so these six entries stem from the write, the
    // append and the insert.
    EXPECT_EQ(Ranges(recorder.Notices()).size(), 6u);
}

TEST_F(DataSetPointEdits, ClearingTheLastPointsOfATrimmingStorageNamesTheDroppedTailAsDeleted)
{
    auto dataSet = MakeEditDataSet(CountingSegments({5}));
    NoticeRecorder recorder(*dataSet);
    // Point 4 still holds a value, so the emptied point 3 is not at the tail yet: it stays as an
    // empty point and is reported as modified.
    ASSERT_EQ(dataSet->ClearPoint(3), ZDataResultCode::NoError);
    // Clearing an empty point changes nothing that shows.
    ASSERT_EQ(dataSet->ClearPoint(3), ZDataResultCode::NoError);
    // Now 3 and 4 are both empty at the end, so the storage drops them together and the notice
    // covers 3 to 4. Clearing 2, by then the last point, drops just that one.
    ASSERT_EQ(dataSet->ClearPoint(4), ZDataResultCode::NoError);
    ASSERT_EQ(dataSet->ClearPoint(2), ZDataResultCode::NoError);
    // Built up in the order the edits ran, because the comparison below is sensitive to order.
    std::vector<NoticeRange> expected = Raised(3, 3, ZDataChangeKind::Modified);
    for (const auto& notice : Raised(3, 4, ZDataChangeKind::Deleted))
        expected.push_back(notice);
    for (const auto& notice : Raised(2, 2, ZDataChangeKind::Deleted))
        expected.push_back(notice);
    EXPECT_EQ(Ranges(recorder.Notices()), expected);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10}));
}

// A segment before others that drops its tail leaves the later points where
// they are in value, and the notice names the tail that went.
TEST_F(DataSetPointEdits, ClearingTheEndOfAnInnerSegmentNamesItsOwnDroppedTail)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3, 3}));
    NoticeRecorder recorder(*dataSet);
    // Index 2 is the last point of the first segment, which shrinks from three points to two.
    ASSERT_EQ(dataSet->ClearPoint(2), ZDataResultCode::NoError);
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(2, 2, ZDataChangeKind::Deleted));
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 30, 40, 50}));
    // Pairs of start index and point count: the second segment keeps its three points but must now
    // start at 2 instead of 3, or there would be a hole in the indices.
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 2}, {2, 3}}));
}

TEST_F(DataSetPointEdits, RemovingTheOnlyPointOfAnInnerSegmentKeepsTheLaterIndices)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3, 1, 3}));
    // Index 3 is the whole middle segment. Its removal takes the segment out of the layout, and
    // the third one moves its start from 4 to 3.
    ASSERT_EQ(dataSet->RemovePoint(3), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 20, 40, 50, 60}));
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 3}, {3, 3}}));
    ZDataValue value;
    // A read by index after the removal proves that lookups use the moved start: the last point,
    // formerly at 6, answers at 5.
    EXPECT_EQ(dataSet->GetDependentValue(5, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.ToDouble(), 60);
}

TEST_F(DataSetPointEdits, RemovingAnInnerPointOfIntervalValuesStoresThemFirst)
{
    auto dataSet = MakeDataSetOf(IntervalStorage(0.5, 6), NumberCache({0, 1, 2, 3, 4, 5}, 0));
    // Cutting off the last point leaves 0, 0.5, 1, 1.5, 2, which are still evenly spaced, so the
    // interval storage can stay.
    ASSERT_EQ(dataSet->RemovePoint(5), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->FindSegment(0)->GetIndependentStorage()->GetStorageType(), IDataStorage::IntervalCacheType);
    // Taking out 1.0 leaves a gap between 0.5 and 1.5 that no fixed interval can describe, so the
    // values must be written out into a data cache before the removal.
    ASSERT_EQ(dataSet->RemovePoint(2), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->FindSegment(0)->GetIndependentStorage()->GetStorageType(), IDataStorage::DataCacheType);
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{0, 0.5, 1.5, 2}));
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 1, 3, 4}));
}

TEST_F(DataSetPointEdits, WritePointAtValueNeedsAscendingIndependentValues)
{
    auto dataSet = MakeDataSetOf(NumberCache({3, 1, 2}, 0), NumberCache({30, 10, 20}, 0));
    // The value 2.0 is stored, at index 2, but the order 3, 1, 2 does not ascend, so the call is
    // refused as a whole rather than finding it.
    EXPECT_EQ(dataSet->WritePointAtValue(ZDataValue(2.0), ZDataValue(1.0)), ZDataResultCode::StorageBufferError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{30, 10, 20}));
}

// Mismatched vectors would pair every later point with the wrong value.
TEST_F(DataSetPointEdits, VectorsOfDifferentLengthsAreRefused)
{
    auto dataSet = MakeEditDataSet(CountingSegments({2}));
    const QVector<ZDataValue> one{ZDataValue(1.0)};
    const QVector<ZDataValue> two{ZDataValue(1.0), ZDataValue(2.0)};
    EXPECT_EQ(dataSet->AppendPoints(one, two), ZDataResultCode::InvalidOperation);
    // The mismatch is tried with the independent vector empty as well, not just one short, so an
    // insert without any independent values must not pass as an insert of nothing.
    EXPECT_EQ(dataSet->InsertPoints(0, {}, two), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(dataSet->SetPoints(0, one, two), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10}));
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{0, 1}));
}

// A storage that cannot grow tells the owner, and nothing is announced.
TEST_F(DataSetPointEdits, StorageThatCannotGrowReachesTheOwner)
{
    // Holds factories rather than storages, so a case's storages are made only when its turn
    // comes.
    struct FullCase {
        const char* name;
        ZDataResultCode code;
        std::function<IDataStorage*()> independent;
        std::function<IDataStorage*()> dependent;
    };
    // The first case's lambda captures this by reference, so it has to stay alive until the loop
    // over the cases is done.
    FailingFileMappingCalls failing;
    failing.FailAbove(0);
    const std::vector<FullCase> cases{
        {"file cannot grow", ZDataResultCode::FileSystemError, [] { return NumberCache({}, 0); },
         [&] {
             auto* cache = new ZDataCache(0);
             cache->SetFileMappingCalls(failing);
             return cache;
         }},
        {"storage bound reached", ZDataResultCode::StorageBufferOverflow,
         [] {
             auto* rows = new ZIndexCache();
             // The row storage is already at the largest allowed count, so one more point
             // overflows it although the dependent storage is empty.
             rows->SetCount(IDataStorage::MaxElementCount);
             return rows;
         },
         [] { return NumberCache({}, 0); }},
    };
    for (const FullCase& c : cases) {
        FakeDataSetContainer owner;
        auto dataSet = MakeDataSetOf(c.independent(), c.dependent(), &owner);
        NoticeRecorder recorder(*dataSet);
        EXPECT_EQ(dataSet->AppendPoint(ZDataValue(1.0), ZDataValue(2.0)), c.code) << c.name;
        EXPECT_EQ(dataSet->InsertPoint(0, ZDataValue(1.0), ZDataValue(2.0)), c.code) << c.name;
        // The append and the insert fail independently, and each one has to tell the owner, hence
        // two.
        EXPECT_EQ(owner.storageFullNotices, 2) << c.name;
        EXPECT_EQ(recorder.Count(), 0u) << c.name;
        // No segment covers index 0, so the failed edits left no point behind. This matters most
        // in the first case, where only the dependent storage was given the failing calls.
        EXPECT_EQ(dataSet->FindSegment(0), nullptr) << c.name;
    }
}

class DataSetReplayRefresh : public DataSetPointEdits {
protected:
    // A fixture member, so the clock outlives the data sets attached to it; the tests that attach
    // it detach before they end.
    FakeReplayControl m_clock;
};

TEST_F(DataSetReplayRefresh, EditsRecountTheVisiblePointsFromTheReplayTime)
{
    auto dataSet = MakeEditDataSet(CountingSegments({10}));
    dataSet->AttachTimer(&m_clock);
    m_clock.MoveTo(4.5);
    // Independent values run from 0 to 9, and those up to 4.5 are 0 to 4, so five points show. The
    // point inserted at -1 also lies before the replay time and makes it six, without the clock
    // moving.
    ASSERT_EQ(dataSet->GetSampleCount(), 5u);
    ASSERT_EQ(dataSet->InsertPoint(0, ZDataValue(-1.0), ZDataValue(-10.0)), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet->GetSampleCount(), 6u);
    // Values that no longer ascend hide everything.
    ASSERT_EQ(dataSet->SetPoint(3, ZDataValue(100.0), ZDataValue(0.0)), ZDataResultCode::NoError);
    // After the insert index 3 held 2; with 100 there the values run -1, 0, 1, 100, 3 and no
    // longer ascend.
    EXPECT_EQ(dataSet->GetSampleCount(), 0u);
    dataSet->DetachTimer();
}

TEST_F(DataSetReplayRefresh, ResetTakesTheTimeFromTheClock)
{
    auto dataSet = MakeEditDataSet(CountingSegments({10}));
    dataSet->AttachTimer(&m_clock);
    m_clock.MoveTo(2.0);
    // A point exactly at the replay time is visible: 0, 1 and 2 give three.
    ASSERT_EQ(dataSet->GetSampleCount(), 3u);
    // Assigned directly instead of through MoveTo, so it is up to ResetReplayLimit to fetch the
    // new time; 0 to 6 then makes seven points.
    m_clock.replayTime = 6.0;
    dataSet->ResetReplayLimit();
    EXPECT_EQ(dataSet->GetSampleCount(), 7u);
    dataSet->DetachTimer();
}

TEST_F(DataSetReplayRefresh, WithoutAClockTheRefreshChangesNothing)
{
    auto dataSet = MakeEditDataSet(CountingSegments({4}));
    dataSet->ResetReplayLimit();
    EXPECT_EQ(dataSet->GetSampleCount(), 4u);
}

}  // namespace

}  // namespace ZDataSetPointEditsTests
