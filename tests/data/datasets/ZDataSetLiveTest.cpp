/*
 * Drives a ZDataSet through a fake stream provider and compares its points and its notices with
 * expected ones. A test raises provider events with flat time and value pairs, the data set stores
 * them as samples, and a NoticeRecorder collects the ranges it announces. Derived fixtures add
 * frame refilling with a spare segment and the trimming of pending values around a trigger. The
 * last fixture moves the data set to an owning thread while samples arrive on the test thread, so
 * its checks first wait for that thread to catch up. Recorder, data set, provider and owner refer
 * to each other, which fixes their order of creation and destruction.
 */
#include "core/events/ZDelegate.h"
#include "data/datasets/DataSetPoints.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/OwnerThread.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/repository/StorageMakingRepository.h"
#include "data/storage/ZDataCache.h"
#include "data/values/DataCodeNames.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/api/FakeStreamProvider.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace TestSupport;

const QString Changed = QStringLiteral("DataSetChanged");
const QString Read = QStringLiteral("DataChanged");

// One change is announced twice with the same range, first as Changed and then as Read. A recorder
// therefore counts two notices per change, and index 2n in its list is the Changed notice of
// change n, counted from zero.
std::vector<NoticeRange> Both(int first, int last, int kind)
{
    return {{Changed, first, last, kind}, {Read, first, last, kind}};
}

// Counts the fill events of a data set.
struct FillListener : ZEventHandlerHost {
    // The delegates hold this object's address, so it must stay where it is while the data set can
    // still raise its fill events. It keeps counting for the data set given here, even if a
    // fixture attaches another one later.
    explicit FillListener(ZDataSet& dataSet)
    {
        using Delegate = ZOneArgDelegate<FillListener, FillListener, ZDataSet&>;
        dataSet.DataSetFillStarted.AddHandler(Delegate(this, &FillListener::OnStarted));
        dataSet.DataSetFillCompleted.AddHandler(Delegate(this, &FillListener::OnCompleted));
    }
    void OnStarted(ZDataSet&) { ++started; }
    void OnCompleted(ZDataSet&) { ++completed; }

    int started = 0;
    int completed = 0;
};

// A time data set attached to a provider, owned by a measurement.
class LiveDataSet : public ::testing::Test {
protected:
    void SetUp() override { Attach(MakeDataSet({{}}, &m_owner)); }

    // Swaps in another data set in mid-test. The provider is attached before the recorder is made,
    // so the recorded notices start with what the test itself does.
    void Attach(std::unique_ptr<ZDataSet> dataSet)
    {
        // The recorder was made on the old data set, so it has to go before the next line destroys
        // that data set.
        m_recorder.reset();
        m_dataSet = std::move(dataSet);
        m_dataSet->AttachStreamProvider(&m_provider);
        m_recorder = std::make_unique<NoticeRecorder>(*m_dataSet);
    }

    // Fresh storages of an interval time column, as a sensor's recording has.
    std::unique_ptr<ZDataSet> IntervalDataSet(double interval)
    {
        // The second argument of IntervalStorage is zero, so no samples are stored yet. Times in
        // this column come from the sample's index and the interval, not from the times delivered.
        return std::make_unique<ZDataSet>(QUuid::createUuid(), 1, 4095, false, 1, IntervalStorage(interval, 0),
                                          NumberStorage({}), &m_owner);
    }

    // Ranges carry event, first, last and kind. Tests that need the rebuild flag, the collection
    // flag or the thread read the recorder directly.
    std::vector<NoticeRange> Notices() const { return Ranges(m_recorder->Notices()); }

    // Members are destroyed in reverse order: the recorder goes before the data set it listens to,
    // and the data set before the provider and the owner whose addresses it was given. Keep that
    // order when adding members.
    StagingFolder m_staging;
    FakeDataSetContainer m_owner;
    FakeStreamProvider m_provider;
    std::unique_ptr<ZDataSet> m_dataSet;
    std::unique_ptr<NoticeRecorder> m_recorder;
};

TEST_F(LiveDataSet, AppendsEachBlockWithOneNotice)
{
    // The list is flat pairs of time and value, so six numbers are three samples, with indices 0
    // to 2. The next block continues at index 3.
    Deliver(m_provider, {0.0, 10.0, 0.5, 11.0, 1.0, 12.0});
    Deliver(m_provider, {1.5, 13.0});
    EXPECT_EQ(Points(*m_dataSet), (std::vector<Point>{{0.0, 10.0, false}, {0.5, 11.0, false}, {1.0, 12.0, false},
                                                     {1.5, 13.0, false}}));
    std::vector<NoticeRange> expected = Both(0, 2, ZDataChangeKind::Appended);
    for (const NoticeRange& range : Both(3, 3, ZDataChangeKind::Appended))
        expected.push_back(range);
    EXPECT_EQ(Notices(), expected);
    for (const RecordedNotice& notice : m_recorder->Notices())
        EXPECT_TRUE(notice.fromCollection);
}

TEST_F(LiveDataSet, NoticesCarryTheOwnersBulkUpdateFlag)
{
    m_owner.changingRecording = true;
    Deliver(m_provider, {0.0, 1.0});
    // Two notices are one change, because it is announced under both event names.
    ASSERT_EQ(m_recorder->Count(), 2u);
    EXPECT_TRUE(m_recorder->Notices().front().rebuild);
}

TEST_F(LiveDataSet, EmptyBlocksAndDetachedProvidersAppendNothing)
{
    Deliver(m_provider, {});
    // From here on the provider still raises its event, but the data set has stopped listening, so
    // the sample after it leaves neither a point nor a notice.
    m_dataSet->DetachStreamProvider();
    Deliver(m_provider, {0.0, 1.0});
    EXPECT_TRUE(Points(*m_dataSet).empty());
    EXPECT_EQ(m_recorder->Count(), 0u);
}

TEST_F(LiveDataSet, TheCurrentValueIsTheFirstRecordsValueOrZero)
{
    // Asserts inside the lambda, so a failing GetDataExtent is reported at the call instead of
    // showing up as a wrong number.
    const auto extent = [this] {
        ZDataValue value;
        EXPECT_EQ(m_dataSet->GetDataExtent(value), ZDataResultCode::NoError);
        return value.ToDouble();
    };
    // Raises the provider's CurrentValue event in place of the default one. The first record is
    // the pair 2.0 and 7.5, so 7.5 is read and the second record is ignored; an empty block sets
    // the value back to zero.
    Deliver(m_provider, {2.0, 7.5, 3.0, 8.0}, &Drosk::IDataStreamProvider::CurrentValue);
    EXPECT_EQ(extent(), 7.5);
    Deliver(m_provider, {}, &Drosk::IDataStreamProvider::CurrentValue);
    EXPECT_EQ(extent(), 0.0);

    Deliver(m_provider, {4.0, 3.25}, &Drosk::IDataStreamProvider::CurrentValue);
    m_dataSet->DetachStreamProvider();
    Deliver(m_provider, {5.0, 9.0}, &Drosk::IDataStreamProvider::CurrentValue);
    EXPECT_EQ(extent(), 3.25) << "a detached provider is not heard";
    EXPECT_TRUE(Points(*m_dataSet).empty()) << "a current value is not a sample";
}

TEST_F(LiveDataSet, KeepsSamplesUpToTheEndLimitAndTellsTheOwnerOnce)
{
    // The limit is inclusive: of 9, 10 and 11 the first two are stored. The sample at 11 crosses
    // the limit and tells the owner; the later block at 12 is dropped without a second call or a
    // notice.
    m_dataSet->SetEndLimit(10.0);
    Deliver(m_provider, {9.0, 1.0, 10.0, 2.0, 11.0, 3.0});
    Deliver(m_provider, {12.0, 4.0});
    EXPECT_EQ(Points(*m_dataSet), (std::vector<Point>{{9.0, 1.0, false}, {10.0, 2.0, false}}));
    EXPECT_EQ(m_owner.endLimitNotices, 1);
    EXPECT_EQ(Notices(), Both(0, 1, ZDataChangeKind::Appended));
}

// The segments hold ten values with times counting up from 0 across the segment boundary. Limit
// 5.0 keeps 0 to 5, which is six values; 2.5 keeps 0, 1 and 2; 7.0 keeps 0 to 7, cutting inside
// the second segment. An independent variable type of 2 is not time, so the limit removes nothing.
TEST_F(LiveDataSet, AnEndLimitDropsTheStoredTimesBeyondIt)
{
    struct Case {
        const char* name;
        std::vector<int> segments;
        int independentVariableType;
        double limit;
        unsigned kept;
    };
    const Case cases[] = {
        {"a value at the limit stays", {10}, 1, 5.0, 6},
        {"between two values", {5, 5}, 1, 2.5, 3},
        {"in a later segment", {5, 5}, 1, 7.0, 8},
        {"past the values", {5, 5}, 1, 20.0, 10},
        {"not a time data set", {10}, 2, 5.0, 10},
    };
    for (const Case& c : cases) {
        Attach(MakeDataSet(CountingSegments(c.segments), &m_owner, 4095, 1, c.independentVariableType));
        m_dataSet->SetEndLimit(c.limit);
        EXPECT_EQ(Points(*m_dataSet).size(), c.kept) << c.name;
        // What is dropped is announced as one range from the first removed index to 9. When
        // nothing is dropped there must be no notice, not an empty one.
        if (c.kept < 10)
            EXPECT_EQ(Notices(), Both(static_cast<int>(c.kept), 9, ZDataChangeKind::Deleted)) << c.name;
        else
            EXPECT_EQ(m_recorder->Count(), 0u) << c.name;
    }
}

TEST_F(LiveDataSet, PlacesSamplesByTheZeroOffsetWithoutChangingTheProvidersBlock)
{
    // The offset is subtracted from the incoming time: 7 - 5 gives 2 and 8 - 5 gives 3.
    m_dataSet->SetZeroOffset(5.0);
    const std::vector<double> block{7.0, 1.0, 8.0, 2.0};
    // The count is in records, so 2 stands for the four doubles. The event is raised by hand here
    // because the test must keep hold of the buffer, to see that the shift was not written back
    // into it.
    Drosk::ZNewDataEventArgs args(block.data(), 2, nullptr);
    m_provider.NewData.Raise(m_provider, args);
    EXPECT_EQ(Points(*m_dataSet), (std::vector<Point>{{2.0, 1.0, false}, {3.0, 2.0, false}}));
    EXPECT_EQ(block, (std::vector<double>{7.0, 1.0, 8.0, 2.0}));
}

TEST_F(LiveDataSet, ZeroOffsetAppliesToTimeDataSetsOnly)
{
    // The last argument is the independent variable type; with 2 the delivered 7.0 is stored
    // unshifted although an offset is set.
    Attach(MakeDataSet({{}}, &m_owner, 4095, 1, 2));
    m_dataSet->SetZeroOffset(5.0);
    Deliver(m_provider, {7.0, 1.0});
    EXPECT_EQ(Points(*m_dataSet), (std::vector<Point>{{7.0, 1.0, false}}));
}

TEST_F(LiveDataSet, FailedAppendsLeaveTheStoragesAndAreLoggedOnce)
{
    // A cache that never got its file cannot grow.
    Attach(std::make_unique<ZDataSet>(QUuid::createUuid(), 1, 4095, false, 1, NumberStorage({}), new ZDataCache(),
                                      &m_owner));
    // The capture has to exist before the first delivery. Two deliveries fail but one warning is
    // expected, so a stream that keeps failing does not fill the log.
    LogCapture log;
    Deliver(m_provider, {0.0, 1.0});
    Deliver(m_provider, {1.0, 2.0});
    EXPECT_TRUE(Points(*m_dataSet).empty());
    EXPECT_EQ(m_recorder->Count(), 0u);
    EXPECT_EQ(log.Messages(QtWarningMsg).size(), 1);
}

TEST_F(LiveDataSet, PendingValuesAreCommittedOrRemoved)
{
    // While pending mode is on, new samples are stored at once but marked pending. Committing
    // clears the mark and keeps them; removing deletes the pending ones and leaves the committed
    // ones alone.
    m_dataSet->SetPendingMode(true);
    Deliver(m_provider, {0.0, 1.0, 1.0, 2.0});
    EXPECT_EQ(Points(*m_dataSet), (std::vector<Point>{{0.0, 1.0, true}, {1.0, 2.0, true}}));
    m_dataSet->CommitPendingValues();
    EXPECT_EQ(Points(*m_dataSet), (std::vector<Point>{{0.0, 1.0, false}, {1.0, 2.0, false}}));
    Deliver(m_provider, {2.0, 3.0});
    m_dataSet->RemovePendingValues();
    EXPECT_EQ(Points(*m_dataSet).size(), 2u);

    const std::vector<NoticeRange> notices = Notices();
    // Four changes with two notices each: append, commit, append, remove. Index 2 is therefore the
    // Changed notice of the commit, over samples 0 to 1, and index 6 that of the removal, over
    // sample 2.
    ASSERT_EQ(notices.size(), 8u);
    EXPECT_EQ(notices[2], (NoticeRange{Changed, 0, 1, ZDataChangeKind::Attribute_Preview}));
    EXPECT_EQ(notices[6], (NoticeRange{Changed, 2, 2, ZDataChangeKind::Deleted}));
}

TEST_F(LiveDataSet, PendingRangesOfALaterSegmentAreDataSetIndices)
{
    // The first segment holds three values and the second is empty, so the new samples are numbers
    // 0 and 1 within their segment but 3 and 4 in the data set. Notices must use the latter.
    Attach(MakeDataSet(CountingSegments({3, 0}), &m_owner));
    m_dataSet->SetPendingMode(true);
    Deliver(m_provider, {3.0, 30.0, 4.0, 40.0});
    m_dataSet->CommitPendingValues();
    EXPECT_EQ(Notices().back(), (NoticeRange{Read, 3, 4, ZDataChangeKind::Attribute_Preview}));
}

// The range -1 to -1 stands for no samples. With nothing pending, a commit is silent unless the
// owner's changingRecording flag is set; then it is announced with that range.
TEST_F(LiveDataSet, CommittingNothingIsAnnouncedOnlyWhileTheOwnerRebuilds)
{
    m_dataSet->CommitPendingValues();
    EXPECT_EQ(m_recorder->Count(), 0u);
    m_owner.changingRecording = true;
    m_dataSet->CommitPendingValues();
    EXPECT_EQ(Notices(), Both(-1, -1, ZDataChangeKind::Attribute_Preview));
}

TEST_F(LiveDataSet, KeptReadingsBecomePointsAndLaterSamplesFollowThem)
{
    // With no reading delivered yet there is nothing to keep, so even index 0 is refused.
    ZDataValue none(1.0);
    EXPECT_EQ(m_dataSet->KeepPendingValue(0, none), ZDataResultCode::InvalidIndex);

    m_dataSet->SetPendingMode(true);
    // The reading 42.0 arrives at time 0.2. Keeping it at index 0 with the value 1.0 replaces its
    // time, so the point becomes 1.0 and 42.0 and is no longer pending.
    Deliver(m_provider, {0.2, 42.0});
    ZDataValue first(ZDataValue::Pending, 1.0);
    EXPECT_EQ(m_dataSet->KeepPendingValue(0, first), ZDataResultCode::NoError);
    EXPECT_EQ(Notices().back(), (NoticeRange{Read, 0, 0, ZDataChangeKind::Modified}));
    // The provider's samples at or before the kept point are old readings.
    Deliver(m_provider, {0.9, 1.0, 1.0, 2.0});
    // This time lies after the kept point at 1.0, so 43.0 becomes the new pending reading at index
    // 1 and is then kept at 2.0.
    Deliver(m_provider, {1.5, 43.0});
    ZDataValue second(2.0);
    EXPECT_EQ(m_dataSet->KeepPendingValue(1, second), ZDataResultCode::NoError);
    // Without a new reading the reading kept before is kept again.
    ZDataValue third(3.0);
    // Index 2 is one past the last point. No reading came since the last keep, so 43.0 is repeated
    // at 3.0.
    EXPECT_EQ(m_dataSet->KeepPendingValue(2, third), ZDataResultCode::NoError);
    EXPECT_EQ(Points(*m_dataSet),
              (std::vector<Point>{{1.0, 42.0, false}, {2.0, 43.0, false}, {3.0, 43.0, false}}));
}

// Frames double-buffered through a spare segment the repository makes.
class FramedDataSet : public LiveDataSet {
protected:
    // The base SetUp must run first, because it makes the data set the listener attaches to.
    void SetUp() override
    {
        LiveDataSet::SetUp();
        m_fills = std::make_unique<FillListener>(*m_dataSet);
    }

    // One whole frame. The samples must arrive between the two calls; after EndRefill they are
    // what readers of the completed segment get.
    void Frame(const std::vector<double>& pairs)
    {
        m_dataSet->BeginRefill();
        Deliver(m_provider, pairs);
        m_dataSet->EndRefill();
    }

    // Reads the completed segment, while Points reads the live one being filled. An empty result
    // means either no completed samples or a failed read, and both fail a comparison with expected
    // numbers.
    std::vector<double> Completed() const
    {
        QVector<ZDataValue> values;
        unsigned count = m_dataSet->GetEndIndex();
        std::vector<double> numbers;
        if (count > 0 && m_dataSet->GetCompletedDependentValues(0, count, values) == ZDataResultCode::NoError) {
            for (const ZDataValue& value : values)
                numbers.push_back(value.ToDouble());
        }
        return numbers;
    }

    // Its existence is enough for BeginRefill to obtain a spare segment; nothing hands it to the
    // data set. A fixture without this member gets the in-place fallback.
    StorageMakingRepository m_repository;
    std::unique_ptr<FillListener> m_fills;
};

TEST_F(FramedDataSet, ReadersOfTheCompletedSegmentSeeTheLastCompleteFrame)
{
    // The first frame goes to one segment, then the segments trade places: readers see 1, 2, 3 and
    // the live segment is the empty spare. After the second frame the live segment is the first
    // frame again, with its three points, until the next BeginRefill clears it.
    Frame({0.0, 1.0, 1.0, 2.0, 2.0, 3.0});
    EXPECT_EQ(Completed(), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(Points(*m_dataSet).empty());

    Frame({0.0, 4.0, 1.0, 5.0});
    EXPECT_EQ(Completed(), (std::vector<double>{4.0, 5.0}));
    EXPECT_EQ(Points(*m_dataSet).size(), 3u) << "the frame before waits to be filled next";

    m_dataSet->BeginRefill();
    EXPECT_TRUE(Points(*m_dataSet).empty());
    EXPECT_EQ(Completed(), (std::vector<double>{4.0, 5.0}));
    EXPECT_EQ(m_repository.made, 2) << "one spare segment serves every frame";
    EXPECT_EQ(m_fills->started, 3);
    EXPECT_EQ(m_fills->completed, 2);
    // The fill count goes up when a refill begins, not when it ends: three were begun and two
    // completed.
    EXPECT_EQ(m_dataSet->GetFillCount(), 3u);
}

TEST_F(FramedDataSet, AResetFillCountStartsTheFramesFromOneAgainAndKeepsTheValues)
{
    Frame({0.0, 1.0, 1.0, 2.0});
    Frame({0.0, 4.0, 1.0, 5.0});
    ASSERT_EQ(m_dataSet->GetFillCount(), 2u);

    // Resetting the counter leaves the segments as they are, so readers still get the last frame.
    // The next frame is number 1 again.
    m_dataSet->ResetFillCount();
    EXPECT_EQ(m_dataSet->GetFillCount(), 0u);
    EXPECT_EQ(Completed(), (std::vector<double>{4.0, 5.0})) << "only the counter goes back";

    Frame({0.0, 7.0});
    EXPECT_EQ(m_dataSet->GetFillCount(), 1u);
    EXPECT_EQ(Completed(), (std::vector<double>{7.0}));
}

TEST_F(FramedDataSet, CancellingDropsTheFrameBeingFilled)
{
    Frame({0.0, 1.0, 1.0, 2.0});
    m_dataSet->BeginRefill();
    Deliver(m_provider, {0.0, 9.0});
    // The sample with value 9.0 is discarded and the live segment goes back to the completed one.
    // That is why the next sample appears in Completed without another EndRefill.
    m_dataSet->CancelRefill();
    EXPECT_EQ(Completed(), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(Points(*m_dataSet), (std::vector<Point>{{0.0, 1.0, false}, {1.0, 2.0, false}}));
    Deliver(m_provider, {2.0, 3.0});
    EXPECT_EQ(Completed(), (std::vector<double>{1.0, 2.0, 3.0})) << "live and completed are one segment again";
}

TEST_F(FramedDataSet, TheProvidersFrameEventsRefillIt)
{
    FakeDrosk hardware;
    Drosk::MeasurementEventArgs frame(nullptr);
    // Same order as Frame, but the refill is begun and ended by the provider's events and not by
    // direct calls.
    const auto providerFrame = [&](const std::vector<double>& pairs) {
        m_provider.FrameStarted.Raise(hardware, frame);
        Deliver(m_provider, pairs);
        m_provider.FrameCompleted.Raise(hardware, frame);
    };
    providerFrame({0.0, 1.0, 1.0, 2.0});
    providerFrame({0.0, 4.0});
    EXPECT_EQ(Completed(), (std::vector<double>{4.0}));
    EXPECT_EQ(m_fills->started, 2);
    EXPECT_EQ(m_fills->completed, 2);

    // Detaching drops the frame events together with the samples: neither the completed values nor
    // the fill count move.
    m_dataSet->DetachStreamProvider();
    providerFrame({0.0, 9.0});
    EXPECT_EQ(Completed(), (std::vector<double>{4.0}));
    EXPECT_EQ(m_dataSet->GetFillCount(), 2u);
}

TEST_F(FramedDataSet, IntervalsFollowTheOwnersSamplePeriod)
{
    struct Case {
        double period;
        double interval;
    };
    // A period of 0.25 from the owner replaces the 0.5 the column was made with; a period of zero
    // leaves 0.5 in place. Sample 1 reads one interval, not the delivered time 1.0.
    for (const Case& c : {Case{0.25, 0.25}, Case{0.0, 0.5}}) {
        m_owner.samplePeriod = c.period;
        Attach(IntervalDataSet(0.5));
        Frame({0.0, 1.0, 1.0, 2.0});
        QVector<ZDataValue> times;
        unsigned count = 2;
        ASSERT_EQ(m_dataSet->GetCompletedIndependentValues(0, count, times), ZDataResultCode::NoError);
        EXPECT_DOUBLE_EQ(times[1].ToDouble(), c.interval) << c.period;
    }
}

TEST_F(LiveDataSet, FramesAreFilledInPlaceWithoutASpareSegment)
{
    // This fixture has no repository, so BeginRefill logs a warning and reuses the live segment.
    // The sample must then be visible both as the end index and through Points.
    LogCapture log;
    m_dataSet->BeginRefill();
    Deliver(m_provider, {0.0, 1.0});
    m_dataSet->EndRefill();
    EXPECT_TRUE(log.Contains(QStringLiteral("ZDataSet::BeginRefill: no spare segment could be made")));
    EXPECT_EQ(m_dataSet->GetEndIndex(), 1u);
    EXPECT_EQ(Points(*m_dataSet).size(), 1u);
}

// Monitored pending values trimmed when a trigger fires.
class TriggeredDataSet : public LiveDataSet {
protected:
    // Leaves out the base SetUp, since Attach alone builds the data set, connects the provider and
    // starts the recorder.
    void SetUp() override
    {
        Attach(IntervalDataSet(1.0));
        m_dataSet->SetPendingMode(true);
    }

    // Both ends are included, one sample per time unit. The value is 100 plus the delivered time,
    // so a point still shows which sample it was after its time has been shifted.
    void DeliverTimes(int first, int last)
    {
        std::vector<double> pairs;
        for (int t = first; t <= last; ++t) {
            pairs.push_back(t);
            pairs.push_back(100.0 + t);
        }
        Deliver(m_provider, pairs);
    }
};

TEST_F(TriggeredDataSet, KeepsThePreTriggerSpanPlacedRelativeToTheTrigger)
{
    DeliverTimes(0, 20);
    // Trigger at 12.34 with a span of 2.0 before it: samples from 10.34 on stay, so 11 to 20 are
    // left, ten in all. Times become relative to the trigger, 11 - 12.34 = -1.34 up to 20 - 12.34
    // = 7.66, and the pending marks are cleared.
    m_dataSet->StartTimedFill(12.34, 2.0);
    const std::vector<Point> points = Points(*m_dataSet);
    ASSERT_EQ(points.size(), 10u);
    EXPECT_NEAR(points.front().independent, -1.34, 1e-9);
    EXPECT_NEAR(points.back().independent, 7.66, 1e-9);
    EXPECT_EQ(points.front().dependent, 111.0);
    EXPECT_FALSE(points.front().pending);
    EXPECT_EQ(Notices().back(), (NoticeRange{Read, 0, 9, ZDataChangeKind::Modified}));
    EXPECT_TRUE(m_recorder->Notices().back().rebuild);

    m_recorder = std::make_unique<NoticeRecorder>(*m_dataSet);
    DeliverTimes(21, 21);
    EXPECT_FALSE(Points(*m_dataSet).back().pending) << "collection goes on without pending values";
}

TEST_F(TriggeredDataSet, SamplesAfterTheTrimReadRelativeToTheTriggerInEitherTimeColumn)
{
    // An interval column derives later times from the first one, -1.34 + 10 = 8.66, while a stored
    // column has to shift the incoming time, 21 - 12.34 = 8.66. Both must read the same.
    for (const bool storedTimes : {false, true}) {
        SCOPED_TRACE(storedTimes ? "stored times" : "interval times");
        Attach(storedTimes ? MakeDataSet({{}}, &m_owner) : IntervalDataSet(1.0));
        m_dataSet->SetPendingMode(true);
        DeliverTimes(0, 20);
        m_dataSet->StartTimedFill(12.34, 2.0);
        DeliverTimes(21, 22);
        const std::vector<Point> points = Points(*m_dataSet);
        ASSERT_EQ(points.size(), 12u);
        EXPECT_NEAR(points.front().independent, -1.34, 1e-9);
        EXPECT_NEAR(points[10].independent, 8.66, 1e-9);
        EXPECT_NEAR(points.back().independent, 9.66, 1e-9);
        EXPECT_EQ(points.back().dependent, 122.0);
    }
}

TEST_F(TriggeredDataSet, WaitsUntilTheTargetTimeIsStored)
{
    m_dataSet->StartTimedFill(5.0, 1.0);
    // No sample has reached the trigger time yet, so nothing is trimmed; the start is announced
    // with the empty range -1 to -1.
    EXPECT_EQ(Notices(), Both(-1, -1, ZDataChangeKind::Attribute_Preview));
    DeliverTimes(0, 6);
    // The trim runs from the event loop, not inside the delivery, so events must be processed
    // until it shows. Trigger 5 with span 1 keeps 4, 5 and 6, placed at -1, 0 and 1.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Points(*m_dataSet).size() == 3; }));
    EXPECT_DOUBLE_EQ(Points(*m_dataSet).front().independent, -1.0);
}

TEST_F(TriggeredDataSet, ATriggerAtZeroKeepsTheSampleTimes)
{
    Attach(MakeDataSet({{}}, &m_owner));
    m_dataSet->SetPendingMode(true);
    DeliverTimes(0, 2);
    // A trigger time of 2.5e-11 counts as zero. Times are not shifted, and the sample delivered
    // afterwards at 3 still reads 3.
    m_dataSet->StartTimedFill(1e-10 / 4, 0.0);
    DeliverTimes(3, 3);
    EXPECT_EQ(Points(*m_dataSet).back(), (Point{3.0, 103.0, false}));
}

TEST_F(TriggeredDataSet, RemovingPendingValuesEndsAWaitingTrim)
{
    m_dataSet->StartTimedFill(5.0, 1.0);
    // There is nothing to delete yet, but the call also ends the waiting trim. Pending mode stays
    // on, so the seven samples that follow are stored as pending.
    m_dataSet->RemovePendingValues();
    DeliverTimes(0, 6);
    // Gives a trim that was still scheduled the time to run; without this wait the check below
    // would pass too early.
    ProcessEventsFor(50);
    EXPECT_EQ(Points(*m_dataSet).size(), 7u);
    EXPECT_TRUE(Points(*m_dataSet).front().pending);
}

TEST_F(TriggeredDataSet, AnEndLimitSetWhileTheTrimWaitsAppliesToThePlacedTimes)
{
    m_dataSet->StartTimedFill(5.0, 1.0);
    m_dataSet->SetEndLimit(0.5);
    DeliverTimes(0, 6);
    EXPECT_EQ(Points(*m_dataSet).size(), 7u) << "the limit waits for the trim";
    // Placed at -1, 0 and 1; the last lies beyond the limit.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Points(*m_dataSet).size() == 2; }));
    EXPECT_EQ(Points(*m_dataSet).back(), (Point{0.0, 105.0, false}));
    // Time 6 is placed at 1, beyond the limit of 0.5, so it is dropped. The owner was told already
    // and must not hear a second time.
    DeliverTimes(6, 6);
    EXPECT_EQ(Points(*m_dataSet).size(), 2u);
    EXPECT_EQ(m_owner.endLimitNotices, 1);
}

}  // namespace

namespace {

using namespace TestSupport;

// The data set lives on the owning thread; samples arrive on this one, as on
// the hardware's polling thread, while a worker reads blocks.
class LiveDataSetAcrossThreads : public ::testing::Test {
protected:
    // The data set, its provider connection and the recorder are made on the owning thread,
    // because that is the thread on which their notices must arrive.
    void SetUp() override
    {
        ASSERT_TRUE(m_ownerThread.Run([this] {
            m_dataSet = MakeDataSet({{}}, &m_owner);
            m_dataSet->AttachStreamProvider(&m_provider);
            m_recorder = std::make_unique<NoticeRecorder>(*m_dataSet);
        }));
    }
    // Both objects are destroyed on the thread that made them, recorder first. This has to happen
    // here, while the owning thread still runs; the fixture's destructor would do it on the test
    // thread.
    void TearDown() override
    {
        m_ownerThread.Run([this] {
            m_recorder.reset();
            m_dataSet.reset();
        });
    }

    StagingFolder m_staging;
    OwnerThread m_ownerThread;
    FakeDataSetContainer m_owner;
    FakeStreamProvider m_provider;
    std::unique_ptr<ZDataSet> m_dataSet;
    std::unique_ptr<NoticeRecorder> m_recorder;
};

TEST_F(LiveDataSetAcrossThreads, ReadersSeeWholeSamplesAndNoticesArriveOnTheOwningThread)
{
    constexpr int Blocks = 400;
    constexpr int BlockSize = 50;
    std::atomic<bool> stop{false};
    std::atomic<int> inconsistent{0};
    // Sample n has time n and value 10 n, so a reader can check a sample against its index alone.
    // A half-written sample, or one read from the wrong place, breaks one of the two equations.
    std::thread reader([&] {
        QVector<ZDataValue> dependent;
        QVector<ZDataValue> independent;
        while (!stop) {
            const unsigned available = m_dataSet->GetSampleCount();
            const unsigned first = available > 100 ? available - 100 : 0;
            unsigned dependentCount = 100;
            unsigned independentCount = 100;
            if (m_dataSet->GetDependentValues(first, dependentCount, dependent) != ZDataResultCode::NoError ||
                m_dataSet->GetIndependentValues(first, independentCount, independent) != ZDataResultCode::NoError)
                continue;
            // The columns are read by two separate calls, and samples may arrive between them. The
            // results can differ in length, so the comparison stops at the shorter one.
            const int both = std::min(dependent.size(), independent.size());
            for (int i = 0; i < both; ++i) {
                if (dependent[i].ToDouble() != 10.0 * independent[i].ToDouble() ||
                    independent[i].ToDouble() != first + i)
                    ++inconsistent;
            }
        }
    });
    std::vector<double> block(2 * BlockSize);
    for (int b = 0; b < Blocks; ++b) {
        for (int i = 0; i < BlockSize; ++i) {
            block[2 * i] = b * BlockSize + i;
            block[2 * i + 1] = 10.0 * (b * BlockSize + i);
        }
        Deliver(m_provider, block);
    }
    // The reader loops until this flag is set, so setting it has to come before the join.
    stop = true;
    reader.join();
    EXPECT_EQ(inconsistent, 0);
    EXPECT_EQ(m_dataSet->GetSampleCount(), unsigned(Blocks * BlockSize));

    // Blocks delivered while a notice waits join it: the notices cover every
    // sample once, in order, in at most one notice per block. The last
    // notice raises the data set's event before the reader's: wait for the
    // reader's.
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<RecordedNotice> notices = m_recorder->Notices();
        return !notices.empty() && notices.back().event == Read && notices.back().last == Blocks * BlockSize - 1;
    }));
    EXPECT_LE(m_recorder->Count(), 2u * Blocks);
    int next = 0;
    for (const RecordedNotice& notice : m_recorder->Notices()) {
        EXPECT_EQ(notice.thread, m_ownerThread.Thread());
        // Counts along the Read notices, since the Changed ones repeat the same ranges. A gap, an
        // overlap or a wrong order makes first differ from next.
        if (notice.event == Read) {
            EXPECT_EQ(notice.first, next);
            next = notice.last + 1;
        }
    }
    EXPECT_EQ(next, Blocks * BlockSize);
}

// A stream faster than the owning thread takes notices: every block
// delivered while the notice waits joins it, so the owner hears once.
TEST_F(LiveDataSetAcrossThreads, BlocksDeliveredWhileTheOwnerIsBusyArriveAsOneNotice)
{
    std::promise<void> release;
    // A shared future can be copied into the posted task, which a plain future does not allow; the
    // copy also keeps the state alive for the task.
    std::shared_future<void> released = release.get_future().share();
    // Holds up the owning thread until the release. Deliveries must not wait for that thread, or
    // the test would hang before it gets to set the value.
    m_ownerThread.Post([released] { released.wait(); });
    for (int b = 0; b < 500; ++b) {
        const double t = 4.0 * b;
        Deliver(m_provider, {t, 1.0, t + 1.0, 2.0, t + 2.0, 3.0, t + 3.0, 4.0});
    }
    release.set_value();
    // An empty task used as a barrier: when Run returns, the notice queued before it has been
    // raised.
    ASSERT_TRUE(m_ownerThread.Run([] {}));
    EXPECT_EQ(m_dataSet->GetSampleCount(), 2000u);
    const std::vector<RecordedNotice> notices = m_recorder->Notices();
    // The 500 blocks of four samples make one range from 0 to 1999, announced under the two event
    // names.
    ASSERT_EQ(notices.size(), 2u);
    for (const RecordedNotice& notice : notices) {
        EXPECT_EQ(notice.first, 0);
        EXPECT_EQ(notice.last, 1999);
        EXPECT_EQ(notice.kind, ZDataChangeKind::Appended);
        EXPECT_TRUE(notice.fromCollection);
        EXPECT_EQ(notice.thread, m_ownerThread.Thread());
    }
}

// A notice of another kind between two appends keeps them apart and in
// their order: the second append comes after it.
TEST_F(LiveDataSetAcrossThreads, AnotherNoticeBetweenAppendsKeepsThemApart)
{
    // Notes how many notices were recorded when the fill completed. The start value of -1 tells a
    // handler that did not run from one that ran before the first notice.
    struct FillOrder : ZEventHandlerHost {
        NoticeRecorder* recorder = nullptr;
        std::atomic<int> noticesBefore{-1};
        void OnCompleted(ZDataSet&) { noticesBefore = static_cast<int>(recorder->Count()); }
    } fill;
    fill.recorder = m_recorder.get();
    ASSERT_TRUE(m_ownerThread.Run([&] {
        m_dataSet->DataSetFillCompleted.AddHandler(
            ZOneArgDelegate<FillOrder, FillOrder, ZDataSet&>(&fill, &FillOrder::OnCompleted));
    }));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    m_ownerThread.Post([released] { released.wait(); });
    Deliver(m_provider, {0.0, 1.0, 1.0, 2.0});
    FakeDrosk hardware;
    Drosk::MeasurementEventArgs frame(nullptr);
    // Raised between the two deliveries while the owning thread is held up, so the three are
    // queued in this order: append, fill completed, append.
    m_provider.FrameCompleted.Raise(hardware, frame);
    Deliver(m_provider, {2.0, 3.0, 3.0, 4.0});
    release.set_value();
    ASSERT_TRUE(m_ownerThread.Run([] {}));
    // The handler points to a local object, so it is removed before the test returns; TearDown
    // destroys the data set after that.
    ASSERT_TRUE(m_ownerThread.Run([&] {
        m_dataSet->DataSetFillCompleted.RemoveHandler(
            ZOneArgDelegate<FillOrder, FillOrder, ZDataSet&>(&fill, &FillOrder::OnCompleted));
    }));
    std::vector<NoticeRange> ranges;
    for (const RecordedNotice& notice : m_recorder->Notices())
        ranges.push_back({notice.event, notice.first, notice.last, notice.kind});
    std::vector<NoticeRange> expected = Both(0, 1, ZDataChangeKind::Appended);
    const std::vector<NoticeRange> second = Both(2, 3, ZDataChangeKind::Appended);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(ranges, expected);
    // Two means the first append had been announced under both names and the second not at all.
    EXPECT_EQ(fill.noticesBefore.load(), 2);
}

TEST_F(LiveDataSetAcrossThreads, TheOwnerHearsOfTheEndLimitOnItsThread)
{
    std::atomic<QThread*> toldOn{nullptr};
    // Stores the thread it was called on in place of counting the call, so a null pointer in
    // toldOn means the owner has not been told.
    struct Owner : FakeDataSetContainer {
        std::atomic<QThread*>* thread;
        void NotifyEndLimitReached() override { *thread = QThread::currentThread(); }
    } owner;
    owner.thread = &toldOn;
    ASSERT_TRUE(m_ownerThread.Run([&] {
        m_dataSet = MakeDataSet({{}}, &owner);
        m_dataSet->AttachStreamProvider(&m_provider);
        m_dataSet->SetEndLimit(1.0);
    }));
    // The second sample, at time 2.0, lies beyond the limit of 1.0 and sets off the call. It
    // arrives later on the owning thread, hence the wait before the check.
    Deliver(m_provider, {0.0, 1.0, 2.0, 3.0});
    ASSERT_TRUE(WaitUntil([&] { return toldOn.load() != nullptr; }));
    EXPECT_EQ(toldOn.load(), m_ownerThread.Thread());
    // The data set refers to the local owner, so it must be gone before this scope ends, and it is
    // destroyed on its own thread.
    ASSERT_TRUE(m_ownerThread.Run([&] { m_dataSet.reset(); }));
}

}  // namespace
