/*
 * Checks how a statistics record moves through a chain of adapters. A source raises the record,
 * each linked adapter hears it from the one above and raises it again under its own name, and
 * recorders attached to the adapters note the sender and the record's address. The second test
 * checks that unlinking ends this.
 */
#include <gtest/gtest.h>

#include <QtCore/QList>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/adapters/FakeSourceAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/bundles/base/ZDataStatsResult.h"

namespace {

using AdapterTests::FakeSourceAdapter;
using ZData::IDataRead;
using ZData::ZDataStatsEventArgs;

// Who raised which statistics record.
class StatsRecorder : public ZEventHandlerHost {
public:
    explicit StatsRecorder(IDataRead& reader)
    {
        reader.DataStats.AddHandler(ZTwoArgDelegate<StatsRecorder, StatsRecorder, IDataRead&, ZDataStatsEventArgs&>(
            this, &StatsRecorder::OnStats));
    }

    struct Notice {
        IDataRead* sender;
        // The address is kept, not a copy, so a test can prove that one record travelled the whole
        // chain. It is valid only while the test's own args object lives.
        ZDataStatsEventArgs* args;
    };
    QList<Notice> notices;

private:
    void OnStats(IDataRead& sender, ZDataStatsEventArgs& args) { notices.append({&sender, &args}); }
};

// An adapter that changes what it passes on, as a bundle input completes the
// record before handing it on.
class CompletingAdapter : public ZUnitConverterAdapter {
public:
    void RaiseDataStats(IDataRead& reader, ZDataStatsEventArgs& args) override
    {
        heardFrom = &reader;
        // Set before the base call, because that call passes the record on; listeners further down
        // then find the 4 already there.
        args.inputIndex = 4;
        ZUnitConverterAdapter::RaiseDataStats(reader, args);
    }

    IDataRead* heardFrom = nullptr;
};

TEST(DataStatsNoticeTest, TravelsDownTheChainWithEachAdapterAsTheReader)
{
    FakeSourceAdapter source;
    CompletingAdapter middle;
    ZUnitConverterAdapter bottom;
    source.AddDownstreamAdapter(&middle);
    middle.AddDownstreamAdapter(&bottom);
    StatsRecorder atMiddle(middle);
    StatsRecorder atBottom(bottom);

    ZDataStatsEventArgs args;
    args.result.State = 1;
    source.DataStats.Raise(source, args);

    // The middle adapter hears the source as reader, while its own listeners hear the middle
    // adapter: the sender is replaced at each step, the record is not.
    EXPECT_EQ(middle.heardFrom, &source);
    ASSERT_EQ(atMiddle.notices.size(), 1);
    EXPECT_EQ(atMiddle.notices[0].sender, &middle);
    ASSERT_EQ(atBottom.notices.size(), 1);
    EXPECT_EQ(atBottom.notices[0].sender, &bottom);
    // The same record all the way, with what the adapters added.
    EXPECT_EQ(atBottom.notices[0].args, &args);
    EXPECT_EQ(args.inputIndex, 4);

    // Unlinked from the bottom up while all three adapters still exist.
    bottom.RemoveFromChain();
    middle.RemoveFromChain();
}

TEST(DataStatsNoticeTest, AnUnlinkedAdapterNoLongerHearsItsFormerUpstream)
{
    FakeSourceAdapter source;
    ZUnitConverterAdapter adapter;
    source.AddDownstreamAdapter(&adapter);
    StatsRecorder recorder(adapter);
    adapter.RemoveFromChain();

    ZDataStatsEventArgs args;
    source.DataStats.Raise(source, args);
    EXPECT_TRUE(recorder.notices.isEmpty());
    // A count of zero shows that the subscription itself is gone, not merely that the adapter
    // ignores the notice.
    EXPECT_EQ(source.DataStats.HandlerCount(), 0);
}

}  // namespace
