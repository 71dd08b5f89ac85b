// The frame adapter over a time column sampled every 0.5 s from 0 (the
// dependent value of each sample is its time): placing the frame, reading
// through it, and passing and closing on the column's changes.
#include "experiment/IFrameRange.h"
#include "experiment/ScriptedValuesAdapter.h"
#include "experiment/triggers/AdapterNoticeRecorder.h"
#include "experiment/triggers/ZFrameAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/values/DataCodeNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

namespace {

using ExperimentTestSupport::AdapterNoticeRecorder;
using ExperimentTestSupport::ScriptedValuesAdapter;

class FrameAdapterTest : public ::testing::Test {
protected:
    // A relative frame or not, pre 1.0 s and post 2.0 s, below the column.
    void Build(bool relative)
    {
        frame = std::make_unique<ZFrameAdapter>(relative);
        frame->SetUpstream(&column);
        frame->SetFrameLengths(1.0, 2.0);
        // Attached after the lengths are set, so whatever that first setting raises is not in the
        // counts.
        recorder = std::make_unique<AdapterNoticeRecorder>(*frame);
    }
    void TearDown() override
    {
        // The recorder listens to the frame and goes first; the frame then leaves the chain while
        // the column still exists. The frame is null in tests that build none or have already
        // reset it.
        recorder.reset();
        if (frame != nullptr)
            frame->RemoveFromChain();
    }
    // Appends the time samples up to the index as one change.
    void AppendThrough(int last)
    {
        QVector<ZDataValue> added;
        // Starts at the first index the column lacks, so a second call adds just the difference:
        // through 19 and then through 22 gives one change covering 20 to 22.
        for (int i = column.values.size(); i <= last; ++i)
            added.append(ZDataValue(ScriptedValuesAdapter::Interval * i));
        column.Append(added);
    }
    // The frame's first and last index in the column, both inclusive. They are not cut to the
    // samples received: the last index can lie ahead of the column's end.
    std::pair<int, int> Range() const
    {
        int first = 0;
        int last = 0;
        frame->GetFrameRange(first, last);
        return {first, last};
    }
    double DependentAt(unsigned index) const
    {
        ZDataValue value;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(frame->GetDependentValue(index, value), ZDataResultCode::NoError);
        return value.ToDouble();
    }

    // Declared first and so destroyed last: the frame above it and the recorder never outlive the
    // column they depend on.
    ScriptedValuesAdapter column;
    std::unique_ptr<ZFrameAdapter> frame;
    std::unique_ptr<AdapterNoticeRecorder> recorder;
};

TEST_F(FrameAdapterTest, ATriggerPlacesTheFrameAndItFillsAsSamplesArrive)
{
    Build(false);
    AppendThrough(20);
    frame->SetTriggerValue(10.0);
    EXPECT_EQ(Range(), std::make_pair(18, 24));
    EXPECT_EQ(recorder->resets, 1);
    EXPECT_TRUE(frame->IsOpen());
    // The column ends at index 20, so the frame from 18 to 24 holds 18, 19 and 20 so far. With
    // samples through 30 it is full at 24 - 18 + 1 = 7.
    EXPECT_EQ(frame->GetSampleCount(), 3u);
    AppendThrough(30);
    EXPECT_EQ(frame->GetSampleCount(), 7u);
    EXPECT_EQ(DependentAt(0), 9.0);
    ZDataValue time;
    ASSERT_EQ(frame->GetIndependentValue(0, time), ZDataResultCode::NoError);
    EXPECT_EQ(time.ToDouble(), 9.0);
    ZDataValue last;
    ASSERT_EQ(frame->GetLastDependentValue(last), ZDataResultCode::NoError);
    EXPECT_EQ(last.ToDouble(), 12.0);

    // What the bundle input reads of it, through the face it casts to.
    const auto* range = dynamic_cast<const IFrameRange*>(static_cast<const ZDataAdapter*>(frame.get()));
    ASSERT_NE(range, nullptr);
    // The trigger less the pre length: 10.0 - 1.0.
    EXPECT_EQ(range->GetFrameStartValue(), 9.0);
}

TEST_F(FrameAdapterTest, ARelativeFrameShiftsDependentValuesButNotTimes)
{
    Build(true);
    AppendThrough(30);
    frame->SetTriggerValue(10.0);
    // A relative frame subtracts the trigger from dependent values: the first sample reads 9.0 -
    // 10.0 = -1.0 and the last 12.0 - 10.0 = 2.0. The times read further down stay absolute.
    EXPECT_EQ(DependentAt(0), -1.0);
    EXPECT_EQ(DependentAt(6), 2.0);
    unsigned count = 7;
    QVector<ZDataValue> values;
    ASSERT_EQ(frame->GetDependentValues(0, count, values), ZDataResultCode::NoError);
    ASSERT_EQ(count, 7u);
    EXPECT_EQ(values[0].ToDouble(), -1.0);
    EXPECT_EQ(values[6].ToDouble(), 2.0);
    // The count is both the number asked for and the number delivered, so it is set again before
    // each block read.
    count = 7;
    ASSERT_EQ(frame->GetIndependentValues(0, count, values), ZDataResultCode::NoError);
    EXPECT_EQ(values[0].ToDouble(), 9.0);
    ZDataValue last;
    ASSERT_EQ(frame->GetLastDependentValue(last), ZDataResultCode::NoError);
    EXPECT_EQ(last.ToDouble(), 2.0);
}

// Only real values have a number to shift; their flags stay, and empty and
// imaginary values come through as they are, in block and single reads.
TEST_F(FrameAdapterTest, ARelativeFrameShiftsOnlyRealValuesAndKeepsEveryFlag)
{
    Build(true);
    AppendThrough(30);
    ZDataValue imaginary(4.0);
    imaginary.SetAttributes(ZDataValue::KindImaginary | ZDataValue::Selected);
    ZDataValue empty;
    empty.SetAttributes(ZDataValue::KindEmpty | ZDataValue::Pending);
    // Column indices 19 to 21 are frame indices 1 to 3; index 18 stays an ordinary real value for
    // comparison. The values are replaced in the column without a notice, so the reads must fetch
    // them from there.
    column.values[19] = ZDataValue(ZDataValue::Excluded, 9.5);
    column.values[20] = imaginary;
    column.values[21] = empty;
    frame->SetTriggerValue(10.0);
    unsigned count = 4;
    QVector<ZDataValue> block;
    ASSERT_EQ(frame->GetDependentValues(0, count, block), ZDataResultCode::NoError);
    ASSERT_EQ(count, 4u);
    for (unsigned i = 0; i < count; ++i) {
        ZDataValue single;
        ASSERT_EQ(frame->GetDependentValue(i, single), ZDataResultCode::NoError);
        const ZDataValue& upstream = column.values[18 + static_cast<int>(i)];
        const bool real = upstream.GetKind() == ZDataValue::KindReal;
        for (const ZDataValue& read : {block[static_cast<int>(i)], single}) {
            EXPECT_EQ(read.GetAttributes(), upstream.GetAttributes()) << i;
            // The stored number is compared, not a converted one, so that imaginary and empty
            // values can be checked too. The excluded 9.5 is still real and becomes -0.5, while
            // the imaginary 4.0 stays 4.0.
            EXPECT_EQ(read.GetStoredValue(), upstream.GetStoredValue() - (real ? 10.0 : 0.0)) << i;
        }
    }
}

TEST_F(FrameAdapterTest, ReadsAreCutAtTheFramesEnd)
{
    Build(false);
    AppendThrough(30);
    frame->SetTriggerValue(10.0);
    unsigned count = 10;
    QVector<ZDataValue> values;
    ASSERT_EQ(frame->GetDependentValues(5, count, values), ZDataResultCode::NoError);
    // Ten values are asked for from frame index 5, but the frame ends at 6, so two come back:
    // column indices 23 and 24, at 11.5 and 12.0. The column goes on to 30, so it is the frame
    // that cuts the read.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(values[0].ToDouble(), 11.5);
    EXPECT_EQ(values[1].ToDouble(), 12.0);
    count = 10;
    ASSERT_EQ(frame->GetIndependentValues(5, count, values), ZDataResultCode::NoError);
    EXPECT_EQ(count, 2u);
    count = 1;
    EXPECT_EQ(frame->GetDependentValues(7, count, values), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(frame->GetIndependentValues(7, count, values), ZDataResultCode::InvalidIndex);
    ZDataValue value;
    EXPECT_EQ(frame->GetDependentValue(7, value), ZDataResultCode::InvalidIndex);
    // Adding the frame's first index, 18, to the largest unsigned value wraps round to 17, which
    // is an index the column has. The index must therefore be checked against the frame before it
    // is shifted.
    EXPECT_EQ(frame->GetIndependentValue(std::numeric_limits<unsigned>::max(), value), ZDataResultCode::InvalidIndex);
}

TEST_F(FrameAdapterTest, SearchesLookOnlyWithinTheFrame)
{
    Build(true);
    AppendThrough(30);
    frame->SetTriggerValue(10.0);
    struct SearchCase {
        double time;
        ZDataResultCode result;
        unsigned index;
        double dependent;
    };
    // Ordered comparisons with NaN are false, so a test for "before the start or after the end"
    // would let it through. It needs to be turned away as well.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The times 8.9 and 12.1 are within the column's span but just outside the frame. A hit
    // reports the index within the frame and the shifted value: 9.5 is column index 19, frame
    // index 1, and reads -0.5.
    const SearchCase cases[] = {
        {9.5, ZDataResultCode::NoError, 1, -0.5},
        {9.0, ZDataResultCode::NoError, 0, -1.0},
        {12.0, ZDataResultCode::NoError, 6, 2.0},
        {8.9, ZDataResultCode::InvalidValue, 0, 0.0},
        {12.1, ZDataResultCode::InvalidValue, 0, 0.0},
        {nan, ZDataResultCode::InvalidValue, 0, 0.0},
    };
    for (const SearchCase& c : cases) {
        unsigned index = 0;
        ZDataValue dependent;
        EXPECT_EQ(frame->FindIndexForValue(ZDataValue(c.time), index, dependent), c.result) << c.time;
        // A failed search is held to its result code alone; the index and value it leaves are not
        // looked at.
        if (c.result != ZDataResultCode::NoError)
            continue;
        EXPECT_EQ(index, c.index) << c.time;
        EXPECT_EQ(dependent.ToDouble(), c.dependent) << c.time;
    }
}

TEST_F(FrameAdapterTest, BeforeAnyTriggerItShowsNothingAndPassesNoChange)
{
    Build(false);
    AppendThrough(30);
    EXPECT_EQ(frame->GetSampleCount(), 0u);
    ZDataValue value;
    EXPECT_EQ(frame->GetDependentValue(0, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(frame->GetIndependentValue(0, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(frame->GetLastDependentValue(value), ZDataResultCode::InvalidIndex);
    unsigned index = 0;
    EXPECT_EQ(frame->FindIndexForValue(ZDataValue(0.0), index, value), ZDataResultCode::InvalidValue);
    // The column grows while no frame is placed. The frame must neither pass this on nor report
    // itself complete.
    AppendThrough(40);
    EXPECT_TRUE(recorder->changes.isEmpty());
    EXPECT_EQ(recorder->completions, 0);
}

// Each text read is refused with InvalidOperation, even for index 0 and time 9.0, which a numeric
// read would find.
TEST_F(FrameAdapterTest, TextReadsAreNotSupported)
{
    Build(false);
    AppendThrough(30);
    frame->SetTriggerValue(10.0);
    ZStringDataValue text;
    QVector<ZStringDataValue> texts;
    unsigned count = 1;
    unsigned index = 0;
    EXPECT_EQ(frame->GetDependentValueText(0, text), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(frame->GetDependentValueTexts(0, count, texts), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(frame->FindIndexForValueText(ZDataValue(9.0), index, text), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(frame->GetLastDependentValueText(text), ZDataResultCode::InvalidOperation);
}

TEST_F(FrameAdapterTest, AChangeReachingTheLastIndexPassesReIndexedAndClosesTheFrame)
{
    Build(false);
    AppendThrough(19);
    frame->SetTriggerValue(10.0);
    AppendThrough(22);
    ASSERT_EQ(recorder->changes.size(), 1);
    // The change covers column indices 20 to 22; less the frame's first index, 18, that is 2 to 4.
    // Index 24 is not reached, so the frame stays open.
    EXPECT_EQ(recorder->changes[0].firstIndex, 2);
    EXPECT_EQ(recorder->changes[0].lastIndex, 4);
    EXPECT_TRUE(frame->IsOpen());
    EXPECT_EQ(recorder->completions, 0);

    // Runs past the frame's last index, 24. The change passed on is cut there, 24 - 18 = 6, and
    // its kind and collection flag are carried over. Reaching the last index also closes the frame
    // and raises the completion.
    column.Announce(20, 26, ZDataChangeKind::Modified);
    ASSERT_EQ(recorder->changes.size(), 2);
    EXPECT_EQ(recorder->changes[1].firstIndex, 2);
    EXPECT_EQ(recorder->changes[1].lastIndex, 6);
    EXPECT_EQ(recorder->changes[1].changeKind, ZDataChangeKind::Modified);
    EXPECT_TRUE(recorder->changes[1].fromCollection);
    EXPECT_FALSE(frame->IsOpen());
    EXPECT_EQ(recorder->completions, 1);

    // A filled frame passes nothing until the next trigger.
    AppendThrough(40);
    EXPECT_EQ(recorder->changes.size(), 2);
    EXPECT_EQ(recorder->completions, 1);
    // Closing stops the notices, not the reads: the seven samples can still be counted.
    EXPECT_EQ(frame->GetSampleCount(), 7u);
}

// The second trigger moves the frame from 18 to 24 onto 22 to 28, that is 11.0 to 14.0 s. The
// column ends at 21, so the new frame starts out empty.
TEST_F(FrameAdapterTest, ANewTriggerReplacesAnOpenFrame)
{
    Build(false);
    AppendThrough(21);
    frame->SetTriggerValue(10.0);
    frame->SetTriggerValue(12.0);
    EXPECT_EQ(recorder->resets, 2);
    EXPECT_EQ(Range(), std::make_pair(22, 28));
    EXPECT_EQ(frame->GetFrameStartValue(), 11.0);
    EXPECT_EQ(frame->GetSampleCount(), 0u);
    AppendThrough(24);
    ASSERT_EQ(recorder->changes.size(), 1);
    // Indices 22 to 24 are now frame indices 0 to 2. In the replaced frame they would have been 4
    // to 6 and would have filled it.
    EXPECT_EQ(recorder->changes[0].firstIndex, 0);
    EXPECT_EQ(recorder->changes[0].lastIndex, 2);
    EXPECT_TRUE(frame->IsOpen());
}

// A statistics worker reads through the frame while the owner's thread moves
// it: each read shows one frame whole. Every frame here starts 1.0 s before
// its trigger, so a relative read of its first sample gives -1.0; a read
// mixing the indices of one frame with the trigger of the other does not.
TEST_F(FrameAdapterTest, AReadOnAnotherThreadSeesOneFrameWhileItMoves)
{
    Build(true);
    // Enough samples to cover both frames, 18 to 24 and 38 to 44, so each is complete wherever the
    // frame stands and the column need not change while the worker reads.
    AppendThrough(60);
    frame->SetTriggerValue(10.0);
    std::atomic<bool> moving{true};
    std::atomic<int> reads{0};
    std::atomic<int> mixed{0};
    std::thread worker([&] {
        QVector<ZDataValue> values;
        while (moving.load()) {
            unsigned count = 7;
            // A mixed read shows in the numbers: the indices of the frame at 10.0 with the trigger
            // 20.0 would give 9.0 - 20.0 = -11.0 for the first value instead of -1.0.
            if (frame->GetDependentValues(0, count, values) == ZDataResultCode::NoError &&
                (count != 7 || values[0].ToDouble() != -1.0 || values[6].ToDouble() != 2.0))
                ++mixed;
            ZDataValue last;
            if (frame->GetLastDependentValue(last) != ZDataResultCode::NoError || last.ToDouble() != 2.0)
                ++mixed;
            ++reads;
        }
    });
    // The loop ends after 2000 reads, or after five seconds on a slow machine, so the test cannot
    // hang on the count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int turn = 0; reads.load() < 2000 && std::chrono::steady_clock::now() < deadline; ++turn)
        frame->SetTriggerValue(turn % 2 == 0 ? 20.0 : 10.0);
    // Must come before the join, since the worker reads until this flag falls.
    moving = false;
    worker.join();
    // Without a single read the count of mixed ones would be zero too, and the check below would
    // mean nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
}

TEST_F(FrameAdapterTest, NewLengthsReachedByTheSamplesReceivedCloseTheFrame)
{
    Build(false);
    AppendThrough(21);
    frame->SetTriggerValue(10.0);
    // Shortens the open frame to 9.5 to 10.5 s, indices 19 to 21. Sample 21 has already arrived,
    // so the setter itself passes the whole frame as modified and closes it; no further sample is
    // needed.
    frame->SetFrameLengths(0.5, 0.5);
    EXPECT_EQ(Range(), std::make_pair(19, 21));
    ASSERT_EQ(recorder->changes.size(), 1);
    EXPECT_EQ(recorder->changes[0].firstIndex, 0);
    EXPECT_EQ(recorder->changes[0].lastIndex, 2);
    EXPECT_EQ(recorder->changes[0].changeKind, ZDataChangeKind::Modified);
    EXPECT_FALSE(frame->IsOpen());
    EXPECT_EQ(recorder->completions, 1);
}

TEST_F(FrameAdapterTest, NewLengthsBeyondTheSamplesLeaveTheFrameOpen)
{
    Build(false);
    AppendThrough(21);
    frame->SetTriggerValue(10.0);
    frame->SetFrameLengths(1.0, 3.0);
    EXPECT_EQ(Range(), std::make_pair(18, 26));
    ASSERT_EQ(recorder->changes.size(), 1);
    // The frame now ends at 26, but the samples stop at 21, so the change reaches only to 21 - 18
    // = 3 and the frame waits for the rest.
    EXPECT_EQ(recorder->changes[0].lastIndex, 3);
    EXPECT_TRUE(frame->IsOpen());
}

// Frames that hold no sample: every read answers InvalidIndex and no read
// reaches the column at an index outside the frame.
TEST_F(FrameAdapterTest, AFrameWithoutSamplesCountsNoneAndReadsNothing)
{
    struct EmptyCase {
        const char* name;
        double trigger;
        double pre;
        double post;
        int received;
    };
    // With a pre length of -0.1 the second frame begins after its trigger: it runs from 10.2 to
    // 10.3 s and falls between the samples at 10.0 and 10.5. The first lies wholly below time 0,
    // and the third starts at 9.0 while the samples end at 4.5.
    const EmptyCase cases[] = {
        {"ends before the first sample", -5.0, 1.0, 1.0, 10},
        {"between two samples", 10.1, -0.1, 0.2, 30},
        {"not yet reached", 10.0, 1.0, 2.0, 10},
    };
    for (const EmptyCase& c : cases) {
        column.values.clear();
        column.times.clear();
        Build(false);
        AppendThrough(c.received - 1);
        frame->SetFrameLengths(c.pre, c.post);
        frame->SetTriggerValue(c.trigger);
        EXPECT_EQ(frame->GetSampleCount(), 0u) << c.name;
        ZDataValue value;
        EXPECT_EQ(frame->GetLastDependentValue(value), ZDataResultCode::InvalidIndex) << c.name;
        const auto [first, last] = Range();
        // Limits these reads to frames whose indices hold nothing, because the first is negative
        // or the last lies below it. A frame that is merely ahead of the samples has its indices
        // in order.
        if (first < 0 || last < first) {
            EXPECT_EQ(frame->GetDependentValue(0, value), ZDataResultCode::InvalidIndex) << c.name;
            unsigned count = 5;
            QVector<ZDataValue> values;
            EXPECT_EQ(frame->GetIndependentValues(0, count, values), ZDataResultCode::InvalidIndex) << c.name;
            unsigned index = 0;
            EXPECT_EQ(frame->FindIndexForValue(ZDataValue(c.trigger), index, value), ZDataResultCode::InvalidValue)
                << c.name;
        }
        // Build replaces the frame before the recorder, so the old recorder has to go first here.
        // The frame leaves the chain before the next pass empties the column, and TearDown then
        // finds it null.
        recorder.reset();
        frame->RemoveFromChain();
        frame.reset();
    }
}

TEST_F(FrameAdapterTest, AFrameEndingBeforeTheColumnClosesOnTheNextChangeWithoutPassingIt)
{
    Build(false);
    AppendThrough(9);
    frame->SetTriggerValue(-5.0);
    // The frame covers -6.0 to -3.0 s, before the first sample, which gives -1 as its last index.
    // Any new sample lies past that, so the next change closes the frame with nothing to pass on.
    EXPECT_EQ(Range().second, -1);
    AppendThrough(12);
    EXPECT_TRUE(recorder->changes.isEmpty());
    EXPECT_FALSE(frame->IsOpen());
    EXPECT_EQ(recorder->completions, 1);
}

TEST_F(FrameAdapterTest, WithoutAColumnTheFrameKeepsItsIndicesAndCountsNothing)
{
    // Never joined to a chain, so there is no sampling to turn times into indices. Both stay at -1
    // although lengths and trigger are set, and nothing has to be removed at the end.
    ZFrameAdapter loose(false);
    loose.SetFrameLengths(1.0, 2.0);
    loose.SetTriggerValue(10.0);
    int first = 0;
    int last = 0;
    loose.GetFrameRange(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(loose.GetSampleCount(), 0u);
}

TEST(FrameAdapterFaceTest, DescribesItselfAndTellsWhenDestroyed)
{
    // Declared outside the inner block so that it outlives the adapter, whose event is raised when
    // that block ends.
    struct Watcher : ZEventHandlerHost {
        int destroyed = 0;
        void On(ZFrameAdapter&) { ++destroyed; }
    } watcher;
    {
        ZFrameAdapter adapter(true);
        const ZAdapterSettings settings = adapter.GetAdapterSettings();
        EXPECT_EQ(settings.action, 0);
        EXPECT_EQ(settings.adapterType, ZDataAdapterType::Frame);
        EXPECT_EQ(settings.rank, ZFrameAdapter::Rank);
        EXPECT_EQ(settings.first.toDouble(), 0.0);
        EXPECT_EQ(settings.second.toDouble(), 0.0);
        EXPECT_FALSE(settings.third.isValid());
        adapter.Destroyed.AddHandler(ZOneArgDelegate<Watcher, Watcher, ZFrameAdapter&>(&watcher, &Watcher::On));
    }
    EXPECT_EQ(watcher.destroyed, 1);
}

}  // namespace
