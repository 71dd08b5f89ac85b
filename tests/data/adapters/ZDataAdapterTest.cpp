/*
 * Tests the chain that data adapters form, with a fake source of rank 0 at the top and plain links
 * below it. Reads and edits climb the upstream links to the source, and change notices come down
 * from link to link. Adding an adapter places it by rank, removing one joins its neighbours, and
 * destroying one cuts off what lies below. The chain holds plain pointers and does not own the
 * adapters here, so the tests declare the source first and take links out before they are
 * destroyed.
 */
#include "data/adapters/ChangeRecorder.h"
#include "data/adapters/FakeSourceAdapter.h"
#include "data/adapters/ZDataAdapter.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <memory>
#include <vector>

namespace ZDataAdapterTests {

namespace {

using AdapterTests::ChangeRecorder;
using AdapterTests::FakeSourceAdapter;
using AdapterTests::Number;
using Code = ZDataResultCode;

// A link that only forwards, of a rank and type a test chooses.
class PlainAdapter : public ZDataAdapter {
public:
    explicit PlainAdapter(qint32 rank, qint32 type = 9999) : ZDataAdapter(rank), m_type(type) {}
    // The only override, so the rest of what the tests see from this adapter is the base class at
    // work.
    qint32 GetAdapterType() const override { return m_type; }

private:
    qint32 m_type;
};

// The ranks from the top of the chain down, checking both links of each pair.
std::vector<quint32> RanksFromTop(ZDataAdapter& any)
{
    std::vector<quint32> ranks;
    ZDataAdapter* adapter = any.GetChainEnd(true);
    EXPECT_EQ(adapter->GetUpstream(), nullptr);
    for (; adapter != nullptr; adapter = adapter->GetDownstream()) {
        ranks.push_back(adapter->GetRank());
        if (adapter->GetDownstream() != nullptr) {
            EXPECT_EQ(adapter->GetDownstream()->GetUpstream(), adapter);
        }
    }
    return ranks;
}

// Builds the exact text of the log line. QString replaces %1 and %2 but leaves the letter d after
// each, so ranks 1000 and 2000 read as "my pri = 1000d, added pri = 2000d".
QString RefusalLine(quint32 mine, quint32 added)
{
    return QStringLiteral("ERROR: ZDataAdapter::AddUpstreamAdapter: my pri = %1d, added pri = %2d")
        .arg(mine)
        .arg(added);
}

struct InsertionCase {
    const char* name;
    std::vector<qint32> added;       // given to the bottom adapter's AddUpstreamAdapter, in order
    std::vector<quint32> expected;   // the chain's ranks from the top afterwards
    std::vector<QString> refusals;   // the debug lines, in order
};

class RankInsertionTest : public ::testing::TestWithParam<InsertionCase> {};

// Each new adapter is offered to the bottom one, which passes it up until its place is found. A
// refused adapter must leave the chain as it was and log one line.
TEST_P(RankInsertionTest, PlacesEachAdapterByItsRank)
{
    const InsertionCase& test = GetParam();
    FakeSourceAdapter source;
    PlainAdapter bottom(1000);
    bottom.SetUpstream(&source);
    // Held by pointer because the chain keeps the adapters' addresses, which must not move when
    // the vector grows.
    std::vector<std::unique_ptr<PlainAdapter>> added;
    TestSupport::LogCapture log;
    for (qint32 rank : test.added) {
        added.push_back(std::make_unique<PlainAdapter>(rank));
        bottom.AddUpstreamAdapter(added.back().get());
    }
    EXPECT_EQ(RanksFromTop(bottom), test.expected);
    QStringList expectedLog;
    for (const QString& line : test.refusals)
        expectedLog << line;
    EXPECT_EQ(log.Messages(QtDebugMsg), expectedLog);
    // Runs for refused adapters too, so removing one that was never linked must do no harm.
    for (auto& adapter : added)
        adapter->RemoveFromChain();
}

// In the first case 300 goes in above 1000, 10 climbs past 300 and stops under the source, and 50
// lands between them, giving 0, 10, 50, 300, 1000. The next two cases show that the order of
// adding does not matter.
INSTANTIATE_TEST_SUITE_P(
    Chains, RankInsertionTest,
    ::testing::Values(
        InsertionCase{"ThreeInAnyOrder", {300, 10, 50}, {0, 10, 50, 300, 1000}, {}},
        InsertionCase{"AscendingOrder", {10, 50, 300}, {0, 10, 50, 300, 1000}, {}},
        InsertionCase{"DescendingOrder", {300, 50, 10}, {0, 10, 50, 300, 1000}, {}},
        InsertionCase{"EqualToTheBottomIsRefused", {1000}, {0, 1000}, {RefusalLine(1000, 1000)}},
        InsertionCase{"AboveTheBottomIsRefused", {2000}, {0, 1000}, {RefusalLine(1000, 2000)}},
        // Ranks compare unsigned: -1 is the largest rank of all.
        InsertionCase{"NegativeRankIsTheLargest", {-1}, {0, 1000}, {RefusalLine(1000, 4294967295u)}},
        // Only the adapter asked compares for equality: a second 50 goes below the first.
        InsertionCase{"EqualToAnUpstreamGoesBelowIt", {50, 50}, {0, 50, 50, 1000}, {}},
        // No adapter ranks above a source of rank 0.
        InsertionCase{"RankOfTheSourceStopsAtTheTop", {0}, {0, 0, 1000}, {}}),
    [](const ::testing::TestParamInfo<InsertionCase>& info) { return std::string(info.param.name); });

// Rank 0 offered to rank 0 is refused as equal, and neither side may keep a link.
TEST(ZDataAdapterChain, AddUpstreamOnTheSourceLogsAndLinksNothing)
{
    FakeSourceAdapter source;
    PlainAdapter above(0);
    TestSupport::LogCapture log;
    source.AddUpstreamAdapter(&above);
    EXPECT_EQ(source.GetUpstream(), nullptr);
    EXPECT_EQ(above.GetDownstream(), nullptr);
    EXPECT_EQ(log.Messages(QtDebugMsg), QStringList{RefusalLine(0, 0)});
    // A null adapter is ignored without a message, so the count stays at 1.
    source.AddUpstreamAdapter(nullptr);
    EXPECT_EQ(log.Messages().size(), 1);
}

// Below the last link there is nothing to compare with, so rank 5 ends up under 1000. The chain is
// therefore not always sorted by rank.
TEST(ZDataAdapterChain, AddDownstreamAppendsBelowTheBottomWhateverItsRank)
{
    FakeSourceAdapter source;
    PlainAdapter bottom(1000);
    bottom.SetUpstream(&source);
    PlainAdapter low(5);
    bottom.AddDownstreamAdapter(&low);
    EXPECT_EQ(RanksFromTop(source), (std::vector<quint32>{0, 1000, 5}));
    low.RemoveFromChain();
}

// Both are given to the source but travel down to their places: 50 stops above 1000, and 2000
// passes it and becomes the new bottom.
TEST(ZDataAdapterChain, AddDownstreamInsideTheChainFollowsTheRanks)
{
    FakeSourceAdapter source;
    PlainAdapter bottom(1000);
    bottom.SetUpstream(&source);
    PlainAdapter middle(50);
    PlainAdapter below(2000);
    source.AddDownstreamAdapter(&middle);
    source.AddDownstreamAdapter(&below);
    EXPECT_EQ(RanksFromTop(source), (std::vector<quint32>{0, 50, 1000, 2000}));
    below.RemoveFromChain();
    middle.RemoveFromChain();
}

// A source, a middle link of type 1003 and a bottom link of type 1004.
class ThreeLinks : public ::testing::Test {
protected:
    ThreeLinks() : top({1.5, 2.5, 3.5})
    {
        middle.SetUpstream(&top);
        bottom.SetUpstream(&middle);
    }
    // Runs after each test, including the one that has already removed the middle link, so a
    // second removal must be harmless.
    ~ThreeLinks() override
    {
        bottom.RemoveFromChain();
        middle.RemoveFromChain();
    }

    FakeSourceAdapter top;
    PlainAdapter middle{10, 1003};
    PlainAdapter bottom{20, 1004};
};

// The recorder listens to the bottom link from before the removal, which shows that the bottom's
// own listeners are kept when its upstream changes.
TEST_F(ThreeLinks, RemovingTheMiddleJoinsItsNeighbours)
{
    ChangeRecorder heard(bottom);

    middle.RemoveFromChain();
    EXPECT_EQ(bottom.GetUpstream(), &top);
    EXPECT_EQ(top.GetDownstream(), &bottom);
    EXPECT_EQ(middle.GetUpstream(), nullptr);
    EXPECT_EQ(middle.GetDownstream(), nullptr);
    // The joined chain still carries notices, and the removed link no longer hears them.
    ChangeRecorder removed(middle);
    top.RaiseChange(1, 2);
    // Exactly one: the bottom now hears the top directly and not a second time through the old
    // link.
    EXPECT_EQ(heard.changes.size(), 1);
    EXPECT_TRUE(removed.changes.isEmpty());
}

TEST(ZDataAdapterChain, RemovingTheBottomOnlyDetachesIt)
{
    FakeSourceAdapter top;
    PlainAdapter bottom(20);
    bottom.SetUpstream(&top);
    bottom.RemoveFromChain();
    EXPECT_EQ(bottom.GetUpstream(), nullptr);
    // The top no longer names the removed adapter, which its owner may now delete.
    EXPECT_EQ(top.GetChainEnd(false), &top);
}

// Destruction differs from RemoveFromChain: the bottom is left with no upstream and is not joined
// to the top. Its reads must then report the missing connection and not follow a pointer to the
// dead link.
TEST(ZDataAdapterChain, DestroyingALinkedAdapterUnlinksItsDownstream)
{
    FakeSourceAdapter top;
    PlainAdapter bottom(20);
    {
        PlainAdapter middle(10);
        middle.SetUpstream(&top);
        bottom.SetUpstream(&middle);
    }
    EXPECT_EQ(bottom.GetUpstream(), nullptr);
    ZDataValue value;
    EXPECT_EQ(bottom.GetDependentValue(0, value), Code::NoDataConnection);
}

// The flag picks the direction, true for up and false for down, and the search includes the
// adapter it starts from. That is why the middle link, searching up, does not find type 1004,
// which lies below it.
TEST_F(ThreeLinks, FindsAdaptersByTypeAndTheEndsOfTheChain)
{
    EXPECT_EQ(bottom.FindAdapterOfType(1004, true), &bottom);
    EXPECT_EQ(bottom.FindAdapterOfType(1003, true), &middle);
    EXPECT_EQ(bottom.FindAdapterOfType(1000, true), &top);
    EXPECT_EQ(top.FindAdapterOfType(1004, false), &bottom);
    EXPECT_EQ(middle.FindAdapterOfType(1004, true), nullptr);
    EXPECT_EQ(bottom.FindAdapterOfType(1017, true), nullptr);
    EXPECT_EQ(middle.GetChainEnd(true), &top);
    EXPECT_EQ(middle.GetChainEnd(false), &bottom);
    EXPECT_EQ(top.GetChainEnd(true), &top);
}

// Places are chosen by rank when an adapter is added, so a later change would leave the order
// wrong. Either link is enough to block it: the adapter has only an upstream, the top only a
// downstream, and both keep their ranks without an error.
TEST(ZDataAdapterChain, RankChangesOnlyWhileUnlinked)
{
    FakeSourceAdapter top;
    PlainAdapter adapter(10);
    adapter.SetRank(40);
    EXPECT_EQ(adapter.GetRank(), 40u);
    adapter.SetUpstream(&top);
    adapter.SetRank(60);
    top.SetRank(5);
    EXPECT_EQ(adapter.GetRank(), 40u);
    EXPECT_EQ(top.GetRank(), 0u);
    adapter.RemoveFromChain();
}

// With nothing above it, an adapter must give an answer to every call here: null, 0, NoIndex or
// NoDataConnection, depending on what the call returns.
TEST(ZDataAdapterUnlinked, AnswersWithoutAConnection)
{
    PlainAdapter adapter(10);
    ZDataValue value = Number(4.0);
    ZStringDataValue text;
    QVector<ZDataValue> values;
    unsigned count = 3;
    unsigned index = 0;
    bool empty = false;
    EXPECT_EQ(adapter.GetDataInfo(), nullptr);
    EXPECT_EQ(adapter.GetSampleCount(), 0u);
    EXPECT_EQ(adapter.GetCommittedSampleCount(), 0u);
    unsigned visible = 7;
    unsigned committed = 7;
    adapter.GetSampleCounts(visible, committed);
    EXPECT_EQ(visible, 0u);
    EXPECT_EQ(committed, 0u);
    EXPECT_EQ(adapter.FindNearestIndex(value, true, true), ZData::IDataRead::NoIndex);
    EXPECT_EQ(adapter.FindValue(value), ZData::IDataRead::NoIndex);
    // With no upstream to apply a transformation, the value must come back as the 4.0 it went in
    // with.
    adapter.TransformValue(value);
    EXPECT_EQ(value.ToDouble(), 4.0);

    const Code reads[] = {
        adapter.GetDependentValue(0, value),
        adapter.GetDependentValueText(0, text),
        adapter.GetDependentValues(0, count, values),
        adapter.IsBlockEmpty(0, count, empty),
        adapter.FindIndexForValue(value, index, value),
        adapter.GetLastDependentValue(value),
        adapter.GetLastStoredValue(value),
        adapter.GetDataExtent(value),
        adapter.LookUpValue(value, value),
        adapter.GetIndependentValue(0, value),
        adapter.GetIndependentValues(0, count, values),
        adapter.GetOffsetTimeValue(0, value),
    };
    for (Code code : reads)
        EXPECT_EQ(code, Code::NoDataConnection);

    QUuid id;
    // Excluding and undoing also answer NoDataConnection here, because the base class passes them
    // upstream; the constant adapter refuses them itself with InvalidOperation.
    const Code edits[] = {
        adapter.AppendPoint(value, value),
        adapter.AppendPoints(values, values),
        adapter.InsertPoints(0, values, values),
        adapter.SetDependentValues(0, values),
        adapter.WriteStringPoint(0, value, text),
        adapter.ClearRange(0, 1),
        adapter.DeleteAll(),
        adapter.DeleteBlock(id, 0, 1, true),
        adapter.RecoverDeletedBlock(id),
        adapter.ExcludeRange(id, 0, 1),
        adapter.UndoExclusion(id),
    };
    for (Code code : edits)
        EXPECT_EQ(code, Code::NoDataConnection);
}

// The bottom link holds no data, so the 3.5 at index 2 and the InvalidIndex at 3 must come from
// the source with its three points. Error codes have to come back down unchanged.
TEST_F(ThreeLinks, ReadsAndEditsReachTheTop)
{
    ZDataValue value;
    EXPECT_EQ(bottom.GetDependentValue(2, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 3.5);
    EXPECT_EQ(bottom.GetDependentValue(3, value), Code::InvalidIndex);
    EXPECT_EQ(bottom.GetSampleCount(), 3u);
    EXPECT_EQ(bottom.FindNearestIndex(Number(1.0), false, false), 1u);

    EXPECT_EQ(bottom.SetPoint(1, Number(1.0), Number(9.0)), Code::NoError);
    // The fake still records an edit that it fails, which is why two edits are expected below.
    top.failWith = Code::DataIsReadOnly;
    EXPECT_EQ(bottom.AppendPoint(Number(3.0), Number(4.0)), Code::DataIsReadOnly);
    ASSERT_EQ(top.edits.size(), 2);
    EXPECT_EQ(top.edits[0].operation, QStringLiteral("SetPoint"));
    EXPECT_EQ(top.edits[0].dependent[0].ToDouble(), 9.0);
    EXPECT_EQ(top.edits[1].operation, QStringLiteral("AppendPoint"));
}

TEST_F(ThreeLinks, NoticesTravelDownTheChain)
{    ChangeRecorder heard(bottom);

    // The range 4 to 9 lies outside the source's three points, so the links must pass a notice on
    // without fitting it to the data.
    top.RaiseChange(4, 9, 1, true);
    ZData::ZDataStartTimeChangedEventArgs start(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    top.RaiseDataStartTimeChanged(start);
    top.RaiseFillStarted();
    top.RaiseFillCompleted();

    ASSERT_EQ(heard.changes.size(), 1);
    EXPECT_EQ(heard.changes[0].first, 4);
    EXPECT_EQ(heard.changes[0].last, 9);
    EXPECT_EQ(heard.changes[0].kind, 1);
    EXPECT_TRUE(heard.changes[0].rebuild);
    EXPECT_EQ(heard.startTimes, QList<QDateTime>{start.startTime});
    EXPECT_EQ(heard.fillsStarted, 1);
    EXPECT_EQ(heard.fillsCompleted, 1);

    // Linking twice to the same upstream leaves one subscription.
    bottom.SetUpstream(&middle);
    top.RaiseChange(0, 0);
    // One notice for each raise makes 2; a doubled subscription would have made it 3.
    EXPECT_EQ(heard.changes.size(), 2);
}

// The rank is saved as decimal text. When the attribute is missing or is not a number, loading
// sets the rank to 0 and does not keep the earlier 7, and a missing attribute still counts as a
// successful load.
TEST(ZDataAdapterXml, KeepsTheRank)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataAdapter"));
    PlainAdapter saved(300);
    saved.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("DataAdapterRank")), QStringLiteral("300"));

    PlainAdapter loaded(7);
    EXPECT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetRank(), 300u);

    PlainAdapter bare(7);
    EXPECT_TRUE(bare.LoadFromXml(document.createElement(QStringLiteral("DataAdapter"))));
    EXPECT_EQ(bare.GetRank(), 0u);

    QDomElement unreadable = document.createElement(QStringLiteral("DataAdapter"));
    unreadable.setAttribute(QStringLiteral("DataAdapterRank"), QStringLiteral("high"));
    PlainAdapter garbled(7);
    garbled.LoadFromXml(unreadable);
    EXPECT_EQ(garbled.GetRank(), 0u);
}

// The type and rank are unlike the defaults used elsewhere, so the record must take them from this
// adapter. The other fields are the base class's own answers, and Clone gives null unless a
// derived class provides a copy.
TEST(ZDataAdapterSettingsRecord, DescribesTheAdapter)
{
    PlainAdapter adapter(300, 1011);
    const ZAdapterSettings settings = adapter.GetAdapterSettings();
    EXPECT_EQ(settings.action, 0);
    EXPECT_EQ(settings.adapterType, 1011);
    EXPECT_EQ(settings.rank, 300);
    EXPECT_EQ(settings.first, QVariant(0.0));
    EXPECT_EQ(settings.second, QVariant(0.0));
    EXPECT_TRUE(settings.third.isNull());
    EXPECT_EQ(adapter.Clone(), nullptr);
    EXPECT_TRUE(adapter.IsOwnedByChain());
    EXPECT_TRUE(adapter.PassesLiveData());
    EXPECT_EQ(adapter.GetSettingCount(), 0);
}

}  // namespace

}  // namespace ZDataAdapterTests
