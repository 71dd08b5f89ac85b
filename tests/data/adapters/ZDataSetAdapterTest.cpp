/*
 * Checks the adapter that heads an adapter chain and reads straight from a ZDataSet. The fixture
 * puts one adapter over a small data set; the tests switch its access mode and compare counts,
 * values and result codes. Mode 0 reads as the data set does, mode 1 reads only the last completed
 * segment, and mode 2 reads past a replay limit. Other tests link a ZUnitConverterAdapter below to
 * see notices travel down the chain and edits travel up to the data set. The rest cover a data set
 * that is deleted or was never given, where reads and edits must answer with a code.
 */
#include "data/adapters/ChangeRecorder.h"
#include "data/adapters/ZDataSetAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/measurements/base/FakeReplayControl.h"
#include "data/values/UnitTestUnits.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ZDataSetAdapterTests {

namespace {

using namespace TestSupport;
using AdapterTests::ChangeRecorder;
using Code = ZDataResultCode;

constexpr unsigned NoIndex = ZData::IDataRead::NoIndex;

// Two segments of 2 and 3 points: times 0 to 4, values ten times the time.
class DataSetAdapterTest : public ::testing::Test {
protected:
    // Declaration order matters: the adapter takes the raw pointer of dataSet, so dataSet must be
    // built first. Destruction runs in reverse, so the adapter goes before the data set and the
    // data set before the staging folder.
    StagingFolder staging;
    std::unique_ptr<ZDataSet> dataSet = MakeDataSet(CountingSegments({2, 3}));
    ZDataSetAdapter adapter{dataSet.get()};
};

TEST_F(DataSetAdapterTest, ReadsAsTheDataSetsOwnReader)
{
    EXPECT_EQ(adapter.GetAdapterType(), 1000);
    const ZAdapterSettings settings = adapter.GetAdapterSettings();
    EXPECT_EQ(settings.adapterType, 1000);
    EXPECT_EQ(settings.rank, 0);
    EXPECT_EQ(adapter.Clone(), nullptr);
    EXPECT_EQ(adapter.GetAccessMode(), 0);

    EXPECT_EQ(adapter.GetSampleCount(), 5u);
    EXPECT_EQ(adapter.GetDataInfo(), static_cast<ZData::IDataRead&>(*dataSet).GetDataInfo());
    QVector<ZDataValue> values;
    // The count goes in as the number wanted and comes back as the number read: from index 1 of 5
    // points only 4 remain, so 10 becomes 4.
    unsigned count = 10;
    ASSERT_EQ(adapter.GetDependentValues(1, count, values), Code::NoError);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(values[0].ToDouble(), 10.0);
    ZDataValue value;
    ASSERT_EQ(adapter.GetIndependentValue(4, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 4.0);
    // Compared with the data set's own answer, not with a fixed index, so the rounding rule of the
    // search can change without touching this test.
    EXPECT_EQ(adapter.FindNearestIndex(ZDataValue(2.2), false, false), dataSet->FindNearestIndex(ZDataValue(2.2), false, false));
    bool allEmpty = true;
    count = 3;
    ASSERT_EQ(adapter.IsBlockEmpty(0, count, allEmpty), Code::NoError);
    EXPECT_FALSE(allEmpty);
    // The extent is not served even with a live data set, so NoDataConnection from this call does
    // not mean that the data set is gone.
    EXPECT_EQ(adapter.GetDataExtent(value), Code::NoDataConnection);
}

TEST_F(DataSetAdapterTest, TheCompletedBufferReadsOnlyTheLastSegment)
{
    // The last segment holds indices 2 to 4. Indices keep their place in the whole column, so
    // index 1 is refused while index 3 still reads 30, and the count stays 5.
    adapter.SetAccessMode(1);
    EXPECT_EQ(adapter.GetAccessMode(), 1);
    EXPECT_EQ(adapter.GetSampleCount(), 5u);
    ZDataValue value;
    EXPECT_EQ(adapter.GetDependentValue(1, value), Code::InvalidIndex);
    ASSERT_EQ(adapter.GetDependentValue(3, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 30.0);
    ASSERT_EQ(adapter.GetLastDependentValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 40.0);
    QVector<ZDataValue> values{ZDataValue(1.0)};
    // Asking for no values succeeds and must also empty the vector passed in, which holds one
    // value here.
    unsigned count = 0;
    ASSERT_EQ(adapter.GetDependentValues(2, count, values), Code::NoError);
    EXPECT_TRUE(values.isEmpty());
    count = 10;
    ASSERT_EQ(adapter.GetIndependentValues(3, count, values), Code::NoError);
    EXPECT_EQ(count, 2u);
    unsigned index = 0;
    // Time 1.0 exists at index 1, but that is in the first segment, so the search in this mode
    // must miss it.
    EXPECT_EQ(adapter.FindIndexForValue(ZDataValue(1.0), index, value), Code::ValueNotFound);

    adapter.SetAccessMode(0);
    ASSERT_EQ(adapter.GetDependentValue(1, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 10.0);
}

TEST(ZDataSetAdapter, WithoutACompletedSegmentTheBufferIsEmpty)
{
    ZDataSet loading(nullptr);
    ZDataSetAdapter adapter(&loading);
    adapter.SetAccessMode(1);
    EXPECT_EQ(adapter.GetSampleCount(), 0u);
    ZDataValue value;
    // With nothing completed the two reads fail differently: a read by index has no valid index,
    // while the read of the last value reports the storage itself.
    EXPECT_EQ(adapter.GetDependentValue(0, value), Code::InvalidIndex);
    EXPECT_EQ(adapter.GetLastDependentValue(value), Code::UnitializedStorage);
}

TEST_F(DataSetAdapterTest, TheFullReplaySeesPastTheReplayLimit)
{
    FakeReplayControl clock;
    dataSet->AttachTimer(&clock);
    // At 1.5 the replay has passed the points at times 0 and 1, so mode 0 counts 2 and refuses
    // index 4, while mode 2 reads all 5.
    clock.MoveTo(1.5);
    EXPECT_EQ(adapter.GetSampleCount(), 2u);
    adapter.SetAccessMode(2);
    EXPECT_EQ(adapter.GetSampleCount(), 5u);
    ZDataValue value;
    ASSERT_EQ(adapter.GetDependentValue(4, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 40.0);
    ASSERT_EQ(adapter.GetLastDependentValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 40.0);
    adapter.SetAccessMode(0);
    EXPECT_EQ(adapter.GetDependentValue(4, value), Code::InvalidIndex);
    // The clock is local and dies before the fixture's data set, so it has to be detached first.
    dataSet->DetachTimer();
}

TEST_F(DataSetAdapterTest, AnUnknownAccessLeavesNoConnection)
{
    // An unknown mode is neither kept nor ignored: it becomes -1 and cuts off reading until a
    // known mode is set, as the last lines show.
    adapter.SetAccessMode(5);
    EXPECT_EQ(adapter.GetAccessMode(), -1);
    ZDataValue value;
    EXPECT_EQ(adapter.GetDependentValue(0, value), Code::NoDataConnection);
    EXPECT_EQ(adapter.GetDataInfo(), nullptr);
    EXPECT_EQ(adapter.GetSampleCount(), 0u);
    EXPECT_EQ(adapter.FindValue(ZDataValue(1.0)), NoIndex);
    // The 7 is a marker: without a connection GetSampleCounts leaves the visible count as the
    // caller set it, so callers need to initialise it.
    unsigned visible = 7;
    unsigned committed = 7;
    adapter.GetSampleCounts(visible, committed);
    EXPECT_EQ(visible, 7u);
    adapter.SetAccessMode(0);
    EXPECT_EQ(adapter.GetDependentValue(0, value), Code::NoError);
}

TEST_F(DataSetAdapterTest, PassesTheDataSetsNoticesDownTheChain)
{
    ZUnitConverterAdapter below;
    below.SetUpstream(&adapter);
    ChangeRecorder heard(below);
    FakeReplayControl clock;
    dataSet->AttachTimer(&clock);
    clock.MoveTo(1.5);
    // The values hidden by the replay, as the data set announces them.
    ASSERT_EQ(heard.changes.size(), 1);
    // Two points stay visible at 1.5, so the announced range runs from row 2 to row 4.
    EXPECT_EQ(heard.changes[0].first, static_cast<qint32>(dataSet->GetSampleCount()));
    EXPECT_EQ(heard.changes[0].last, 4);
    EXPECT_EQ(heard.changes[0].kind, 4);
    dataSet->DetachTimer();

    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    dataSet->SetStartTime(start);
    EXPECT_EQ(heard.startTimes, QList<QDateTime>{start});

    // Counted afresh here, so that only the notice raised by DeleteAll is measured, whatever came
    // before it.
    const int before = heard.changes.size();
    dataSet->DeleteAll();
    EXPECT_EQ(heard.changes.size(), before + 1);
    // The converter is destroyed at the end of this body, before the fixture's adapter, so the
    // link between them is cut first.
    below.RemoveFromChain();
}

TEST_F(DataSetAdapterTest, EditsThroughAChainReachTheDataSet)
{
    ZUnitConverterAdapter below;
    below.SetUpstream(&adapter);
    // The new point lands at index 5 and makes the count 6; SetPoint then replaces the 10 at index
    // 1 with 11. The converter has been given no unit, so the numbers arrive unchanged.
    EXPECT_EQ(below.AppendPoint(ZDataValue(5.0), ZDataValue(50.0)), Code::NoError);
    EXPECT_EQ(below.SetPoint(1, ZDataValue(1.0), ZDataValue(11.0)), Code::NoError);
    EXPECT_EQ(dataSet->GetSampleCount(), 6u);
    ZDataValue value;
    ASSERT_EQ(dataSet->GetDependentValue(5, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 50.0);
    ASSERT_EQ(dataSet->GetDependentValue(1, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 11.0);
    below.RemoveFromChain();
}

TEST_F(DataSetAdapterTest, AfterTheDataSetIsDeletedReadsAndEditsHaveNoConnection)
{
    ZUnitConverterAdapter below;
    below.SetUpstream(&adapter);
    // The adapter was given only a raw pointer, yet it must notice the deletion and answer with a
    // code while it is still linked to the converter.
    dataSet.reset();
    ZDataValue value;
    EXPECT_EQ(adapter.GetDependentValue(0, value), Code::NoDataConnection);
    EXPECT_EQ(below.GetDependentValue(0, value), Code::NoDataConnection);
    EXPECT_EQ(adapter.AppendPoint(ZDataValue(1.0), ZDataValue(2.0)), Code::NoDataConnection);
    EXPECT_EQ(adapter.GetSampleCount(), 0u);
    EXPECT_EQ(adapter.GetDataInfo(), nullptr);
    EXPECT_EQ(adapter.FindNearestIndex(ZDataValue(1.0), true, false), NoIndex);
    // Changing the mode after the deletion must not bring a reader back.
    adapter.SetAccessMode(2);
    EXPECT_EQ(adapter.GetSampleCount(), 0u);
    EXPECT_EQ(adapter.GetDependentValue(0, value), Code::NoDataConnection);
    bool allEmpty = false;
    unsigned count = 1;
    EXPECT_EQ(adapter.IsBlockEmpty(0, count, allEmpty), Code::NoDataConnection);
    below.RemoveFromChain();
}

TEST_F(DataSetAdapterTest, TakesNoUpstreamAndLeavesTheChainByUnlinkingItsDownstream)
{
    ZUnitConverterAdapter other;
    LogCapture log;
    // The adapter is the head of its chain, so the call links neither side, and it does so without
    // logging.
    adapter.AddUpstreamAdapter(&other);
    EXPECT_EQ(adapter.GetUpstream(), nullptr);
    EXPECT_EQ(other.GetDownstream(), nullptr);
    EXPECT_TRUE(log.Messages().isEmpty());

    ZUnitConverterAdapter below;
    below.SetUpstream(&adapter);
    // With no upstream to join to, leaving the chain clears the link on both sides, so the
    // converter needs no unlinking of its own afterwards.
    adapter.RemoveFromChain();
    EXPECT_EQ(below.GetUpstream(), nullptr);
    EXPECT_EQ(adapter.GetDownstream(), nullptr);
}

TEST(ZDataSetAdapter, WithoutADataSetEverythingAnswersNoConnection)
{
    ZDataSetAdapter adapter(nullptr);
    ZDataValue value;
    EXPECT_EQ(adapter.GetDependentValue(0, value), Code::NoDataConnection);
    EXPECT_EQ(adapter.SetPoint(0, value, value), Code::NoDataConnection);
    EXPECT_EQ(adapter.GetSampleCount(), 0u);
    EXPECT_EQ(adapter.GetDataInfo(), nullptr);
}

}  // namespace

}  // namespace ZDataSetAdapterTests
