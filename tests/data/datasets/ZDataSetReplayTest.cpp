/*
 * Checks what a data set shows while a replay clock limits it to the values whose time the clock
 * has reached. The tests attach a fake clock, move it, and compare counts, reads, searches and
 * change notices with the visible part. The same calls through GetFullReplayAccess reach past the
 * limit, which shows that hidden values are still stored. Detaching the clock lifts the limit
 * again.
 */
#include "data/datasets/DataSetTestSupport.h"
#include "data/measurements/base/FakeReplayControl.h"
#include "data/values/DataCodeNames.h"

#include <gtest/gtest.h>

namespace ZDataSetReplayTests {

namespace {

using namespace TestSupport;

constexpr unsigned NoIndex = ZData::IDataRead::NoIndex;

// A time data set of ten values (times 0 to 9, values ten times the time)
// replayed up to time 3.5, so four values are visible.
class ReplayOfTenValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dataSet->AttachTimer(&m_clock);
        m_clock.MoveTo(3.5);
        // Times 0, 1, 2 and 3 have been reached at 3.5, so indices 0 to 3 are visible. A failure
        // here keeps the test body from running, so the tests can rely on this state.
        ASSERT_EQ(m_dataSet->GetSampleCount(), 4u);
    }

    StagingFolder m_staging;
    std::unique_ptr<ZDataSet> m_dataSet = MakeDataSet(CountingSegments({10}));
    FakeReplayControl m_clock;
};

TEST_F(ReplayOfTenValues, CountsAreTheVisibleOnesExceptOnTheFullReplayFace)
{
    EXPECT_TRUE(m_dataSet->IsReplayLimited());
    EXPECT_TRUE(m_dataSet->IsMonitoring());
    EXPECT_EQ(m_dataSet->GetCommittedSampleCount(), 4u);
    EXPECT_EQ(m_dataSet->GetFullReplayAccess()->GetSampleCount(), 10u);
    // The end index is one past the last visible index 3, not one past the stored index 9.
    EXPECT_EQ(m_dataSet->GetEndIndex(), 4u);
}

TEST_F(ReplayOfTenValues, SingleReadsStopAtTheLimitUnlessFull)
{
    ZDataValue value;
    // Index 5 is stored, with the value 50, yet it is refused like an index that does not exist.
    EXPECT_EQ(m_dataSet->GetDependentValue(5, value), ZDataResultCode::InvalidIndex);
    ASSERT_EQ(m_dataSet->GetFullReplayAccess()->GetDependentValue(5, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.ToDouble(), 50.0);
    // Index 4 is the first hidden one, so this checks the exact edge of the limit.
    EXPECT_EQ(m_dataSet->GetIndependentValue(4, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(m_dataSet->GetFullReplayAccess()->GetIndependentValue(4, value), ZDataResultCode::NoError);
    ZStringDataValue text;
    EXPECT_EQ(m_dataSet->GetFullReplayAccess()->GetDependentValueText(0, text), ZDataResultCode::TextReadNotSupported);
}

TEST_F(ReplayOfTenValues, EveryBlockReadStopsAtTheLimit)
{
    QVector<ZDataValue> values;
    // The count goes in as the number wanted and comes back as the number delivered. From index 2
    // with four values visible, a request for 10 delivers indices 2 and 3. It must be set again
    // before the next read.
    unsigned count = 10;
    ASSERT_EQ(m_dataSet->GetIndependentValues(2, count, values), ZDataResultCode::NoError);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[1].ToDouble(), 3.0);

    // Dependent blocks are cut at the same index, so paired blocks match.
    count = 10;
    ASSERT_EQ(m_dataSet->GetDependentValues(2, count, values), ZDataResultCode::NoError);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(values.size(), 2);
    QVector<ZStringDataValue> texts;
    count = 10;
    ASSERT_EQ(m_dataSet->GetDependentValueTexts(2, count, texts), ZDataResultCode::NoError);
    EXPECT_EQ(count, 2u);
    bool allEmpty = true;
    count = 10;
    // The cut count is what matters here; the answer about emptiness is not checked.
    ASSERT_EQ(m_dataSet->IsBlockEmpty(2, count, allEmpty), ZDataResultCode::NoError);
    EXPECT_EQ(count, 2u);

    count = 10;
    ASSERT_EQ(m_dataSet->GetFullReplayAccess()->GetDependentValues(2, count, values), ZDataResultCode::NoError);
    // Ten stored values less the two before the start index leave eight.
    EXPECT_EQ(count, 8u);
}

TEST_F(ReplayOfTenValues, SearchesStayWithinTheVisibleValues)
{
    // Time 6.0 is stored at the hidden index 6. With false as the second argument the search
    // settles for the last visible index, 3; with true it finds nothing.
    EXPECT_EQ(m_dataSet->FindNearestIndex(ZDataValue(6.0), false, true), 3u);
    EXPECT_EQ(m_dataSet->FindNearestIndex(ZDataValue(6.0), true, true), NoIndex);
    EXPECT_EQ(m_dataSet->FindValue(ZDataValue(6.0)), NoIndex);
    unsigned index = 0;
    ZDataValue dependent;
    EXPECT_EQ(m_dataSet->FindIndexForValue(ZDataValue(6.0), index, dependent), ZDataResultCode::ValueNotFound);
    EXPECT_EQ(m_dataSet->GetFullReplayAccess()->FindIndexForValue(ZDataValue(6.0), index, dependent),
              ZDataResultCode::NoError);
    EXPECT_EQ(index, 6u);
    ZDataValue last;
    ASSERT_EQ(m_dataSet->GetLastDependentValue(last), ZDataResultCode::NoError);
    EXPECT_EQ(last.ToDouble(), 30.0);
}

TEST_F(ReplayOfTenValues, DetachingShowsEveryValueAgain)
{
    m_dataSet->DetachTimer();
    EXPECT_FALSE(m_dataSet->IsReplayLimited());
    EXPECT_FALSE(m_dataSet->IsMonitoring());
    EXPECT_EQ(m_dataSet->GetSampleCount(), 10u);
    // A clock still connected would cut the data set to two values here, so the unchanged count
    // shows that detaching ended the link.
    m_clock.MoveTo(1.0);
    EXPECT_EQ(m_dataSet->GetSampleCount(), 10u);
}

TEST(ReplayNotices, AnnounceEachVisibilityChangeOnBothEvents)
{
    StagingFolder staging;
    auto dataSet = MakeDataSet(CountingSegments({4}));
    // The recorder listens before the clock is attached, so the zero count below also covers the
    // attaching itself.
    NoticeRecorder recorder(*dataSet);
    FakeReplayControl clock;
    dataSet->AttachTimer(&clock);
    EXPECT_EQ(dataSet->GetSampleCount(), 4u);
    EXPECT_EQ(recorder.Count(), 0u);

    // One clock move, the visible count after it, and the notices that this move alone must cause.
    // Ranges give the first and last index, both included.
    struct Step {
        double time;
        unsigned visible;
        std::vector<NoticeRange> announced;
    };
    const QString changed = QStringLiteral("DataSetChanged");
    const QString read = QStringLiteral("DataChanged");
    // The steps build on each other, so their order matters. The move to 1.5 goes from four
    // visible values to two and reports indices 2 to 3 as deleted. Moves that leave the count
    // alone, such as 2.0 to 2.5, announce nothing, and 0.0 shows the value at time 0 because the
    // limit is inclusive.
    const Step steps[] = {
        {1.5, 2, {{changed, 2, 3, ZDataChangeKind::Deleted}, {read, 2, 3, ZDataChangeKind::Deleted}}},
        {-1.0, 0, {{changed, 0, 1, ZDataChangeKind::Deleted}, {read, 0, 1, ZDataChangeKind::Deleted}}},
        {-2.0, 0, {}},
        {0.0, 1, {{changed, 0, 0, ZDataChangeKind::Appended}, {read, 0, 0, ZDataChangeKind::Appended}}},
        {2.0, 3, {{changed, 1, 2, ZDataChangeKind::Appended}, {read, 1, 2, ZDataChangeKind::Appended}}},
        {2.5, 3, {}},
        {9.0, 4, {{changed, 3, 3, ZDataChangeKind::Appended}, {read, 3, 3, ZDataChangeKind::Appended}}},
        {1.0, 2, {{changed, 2, 3, ZDataChangeKind::Deleted}, {read, 2, 3, ZDataChangeKind::Deleted}}},
    };
    std::size_t seen = 0;
    for (const Step& step : steps) {
        clock.MoveTo(step.time);
        EXPECT_EQ(dataSet->GetSampleCount(), step.visible) << step.time;
        const std::vector<RecordedNotice> notices = recorder.Notices();
        // The recorder keeps everything since its start, so the notices of earlier steps are cut
        // off first.
        const std::vector<RecordedNotice> fresh(notices.begin() + seen, notices.end());
        EXPECT_EQ(Ranges(fresh), step.announced) << step.time;
        for (const RecordedNotice& notice : fresh) {
            EXPECT_TRUE(notice.visibilityOnly);
            EXPECT_FALSE(notice.fromCollection || notice.rebuild || notice.dependentOnly);
        }
        seen = notices.size();
    }

    // The last step left two values visible, so detaching brings back indices 2 and 3.
    dataSet->DetachTimer();
    const std::vector<RecordedNotice> notices = recorder.Notices();
    EXPECT_EQ(Ranges({notices.begin() + seen, notices.end()}),
              (std::vector<NoticeRange>{{changed, 2, 3, ZDataChangeKind::Appended},
                                        {read, 2, 3, ZDataChangeKind::Appended}}));
}

TEST(ReplayNotices, DetachingAnEmptiedReplayShowsAllValues)
{
    StagingFolder staging;
    auto dataSet = MakeDataSet(CountingSegments({4}));
    FakeReplayControl clock;
    dataSet->AttachTimer(&clock);
    clock.MoveTo(-1.0);
    // Made after the move, so that the hiding of the four values is not among the recorded
    // notices.
    NoticeRecorder recorder(*dataSet);
    dataSet->DetachTimer();
    ASSERT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(Ranges(recorder.Notices()).front(),
              (NoticeRange{QStringLiteral("DataSetChanged"), 0, 3, ZDataChangeKind::Appended}));
}

TEST(ReplayAttach, OnlyOneClockOnATimeDataSet)
{
    StagingFolder staging;
    // The last argument gives this data set another independent variable than time, so it takes no
    // clock.
    auto rows = MakeDataSet(CountingSegments({4}), nullptr, 4095, 1, 2);
    FakeReplayControl clock;
    rows->AttachTimer(&clock);
    EXPECT_FALSE(rows->IsReplayLimited());

    auto times = MakeDataSet(CountingSegments({4}));
    // A null clock is ignored and does not stand in the way of the real one attached next.
    times->AttachTimer(nullptr);
    EXPECT_FALSE(times->IsReplayLimited());
    times->AttachTimer(&clock);
    FakeReplayControl second;
    times->AttachTimer(&second);
    // The first clock stays in charge: the second one's move to 0.5 changes nothing, while the
    // same move of the first leaves just the value at time 0.
    second.MoveTo(0.5);
    EXPECT_EQ(times->GetSampleCount(), 4u);
    clock.MoveTo(0.5);
    EXPECT_EQ(times->GetSampleCount(), 1u);

    // Detaching without a clock does nothing.
    rows->DetachTimer();
    EXPECT_EQ(rows->GetSampleCount(), 4u);
}

}  // namespace

}  // namespace ZDataSetReplayTests
