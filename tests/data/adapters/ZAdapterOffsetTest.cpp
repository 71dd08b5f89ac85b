/*
 * Places an offset adapter below an in-memory source and checks both directions of its arithmetic.
 * Values read from upstream gain the offset, values searched for lose it before they go up, and
 * edits and single-value texts pass unshifted. Further tests cover the start-time notice that
 * replaces the offset, an adapter without upstream, cloning, settings, XML and the debug text.
 * Expected numbers follow from the fixture's rows 5, absent and 7 and its offset of 10.
 */
#include "data/adapters/ChangeRecorder.h"
#include "data/adapters/FakeSourceAdapter.h"
#include "data/adapters/ZAdapterOffset.h"

#include "support/TestLocale.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <memory>

namespace ZAdapterOffsetTests {

namespace {

using namespace AdapterTests;
using Code = ZDataResultCode;

class OffsetTest : public ::testing::Test {
protected:
    OffsetTest() : source({5.0, 0.0, 7.0}), offset(ZDataAdapterType::UserOffset, 10.0)
    {
        // Replaces the 0.0 of row 1 with an absent value. Had the offset been added to a gap, the
        // row would show up as a present 10.
        source.dependent[1] = ZDataValue();
        offset.SetUpstream(&source);
    }
    // Unlinks the adapter while the source still exists.
    ~OffsetTest() override { offset.RemoveFromChain(); }

    FakeSourceAdapter source;
    ZAdapterOffset offset;
};

TEST_F(OffsetTest, AddsTheOffsetToPresentValues)
{
    ZDataValue value;
    ASSERT_EQ(offset.GetDependentValue(0, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 15.0);
    // A gap is not an error: the read succeeds and the value stays absent.
    ASSERT_EQ(offset.GetDependentValue(1, value), Code::NoError);
    EXPECT_FALSE(value.IsPresent());

    QVector<ZDataValue> values;
    unsigned count = 3;
    ASSERT_EQ(offset.GetDependentValues(0, count, values), Code::NoError);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].ToDouble(), 15.0);
    EXPECT_FALSE(values[1].IsPresent());
    EXPECT_EQ(values[2].ToDouble(), 17.0);

    ASSERT_EQ(offset.GetLastDependentValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 17.0);
    ASSERT_EQ(offset.GetLastStoredValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 17.0);
    ZStringDataValue text;
    ASSERT_EQ(offset.GetLastStoredValueText(text), Code::NoError);
    // This text is made from the shifted value, 7 + 10 = 17, unlike GetDependentValueText, which
    // is expected to pass the source's text through.
    EXPECT_EQ(text.GetText(), ZStringDataValue(ZDataValue(17.0)).GetText());

    unsigned index = 0;
    ASSERT_EQ(offset.FindIndexForValue(Number(2.0), index, value), Code::NoError);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(value.ToDouble(), 17.0);
    // The independent value searched is not shifted.
    EXPECT_EQ(source.lastSearched.ToDouble(), 2.0);
}

TEST_F(OffsetTest, ShiftsSearchedValuesBack)
{
    // 15 - 10 = 5 goes up, and the source rounds that to index 5 without comparing it with its
    // three rows.
    EXPECT_EQ(offset.FindNearestIndex(Number(15.0), false, false), 5u);
    EXPECT_EQ(source.lastSearched.ToDouble(), 5.0);
    // Cleared so that the next check cannot pass on the 5.0 left by the search before.
    source.lastSearched = ZDataValue();
    offset.FindValue(Number(15.0));
    EXPECT_EQ(source.lastSearched.ToDouble(), 5.0);

    ZDataValue value;
    // Shifted both ways: key 12 goes up as 2, row 2 holds 7, and the answer comes back as 17.
    ASSERT_EQ(offset.LookUpValue(Number(12.0), value), Code::NoError);
    EXPECT_EQ(source.lastSearched.ToDouble(), 2.0);
    EXPECT_EQ(value.ToDouble(), 17.0);

    // An absent value must go up as absent; subtracting from it would turn it into a search for a
    // number.
    offset.FindNearestIndex(ZDataValue(), false, false);
    EXPECT_FALSE(source.lastSearched.IsPresent());
}

TEST_F(OffsetTest, PassesErrorsTextsAndEditsUnchanged)
{
    source.failWith = Code::InvalidIndex;
    // A starting value that shows interference: after the failed read it must still be 1, not 11.
    ZDataValue value(1.0);
    EXPECT_EQ(offset.GetDependentValue(0, value), Code::InvalidIndex);
    EXPECT_EQ(value.ToDouble(), 1.0);
    source.failWith = Code::NoError;

    ZStringDataValue text;
    ASSERT_EQ(offset.GetDependentValueText(0, text), Code::NoError);
    EXPECT_EQ(text.GetText(), ZStringDataValue(ZDataValue(5.0)).GetText());
    ASSERT_EQ(offset.AppendPoint(Number(3.0), Number(40.0)), Code::NoError);
    // The edit arrives as 40, not 30: writes are not shifted back, although reads are shifted.
    EXPECT_EQ(source.edits[0].dependent[0].ToDouble(), 40.0);
}

TEST_F(OffsetTest, TransformsAfterTheUpstream)
{
    source.transformAddend = 1.0;
    ZDataValue value(2.0);
    offset.TransformValue(value);
    // 2 + 1 from the source + 10 from the offset, so both steps must have run.
    EXPECT_EQ(value.ToDouble(), 13.0);
}

TEST_F(OffsetTest, TakesTheStartTimeOfAStartTimeNotice)
{
    TestSupport::TestLocale locale;
    ZAdapterOffset dates(ZDataAdapterType::DateTimeOffset, 0.0);
    dates.SetUpstream(&offset);
    ChangeRecorder heard(dates);
    ZData::ZDataStartTimeChangedEventArgs start(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
    source.RaiseDataStartTimeChanged(start);
    // Midnight UTC on 1 January 2020 in seconds since 1970: 18262 days of 86400 seconds. The
    // notice passed through the user offset adapter first, which took the same value.
    EXPECT_EQ(dates.GetOffset(), 1577836800.0);
    // Whatever its type, every offset adapter takes the start time.
    EXPECT_EQ(offset.GetOffset(), 1577836800.0);
    EXPECT_EQ(heard.startTimes.size(), 1);
    // This adapter is a local and goes away before the fixture's members, so it leaves the chain
    // here.
    dates.RemoveFromChain();
}

TEST(ZAdapterOffset, WithoutAnUpstreamSearchesFindNothing)
{
    ZAdapterOffset offset;
    EXPECT_EQ(offset.GetAdapterType(), 1007);
    EXPECT_EQ(offset.GetOffset(), 0.0);
    // Searches have no result code and report a missing upstream as NoIndex; value reads report
    // NoDataConnection.
    EXPECT_EQ(offset.FindNearestIndex(Number(1.0), true, true), ZData::IDataRead::NoIndex);
    EXPECT_EQ(offset.FindValue(Number(1.0)), ZData::IDataRead::NoIndex);
    ZDataValue value;
    EXPECT_EQ(offset.GetDependentValue(0, value), Code::NoDataConnection);
}

TEST(ZAdapterOffset, CloneKeepsTypeOffsetAndRank)
{
    ZAdapterOffset zero(ZDataAdapterType::ZeroOffset, -3.5);
    // Differs from the default of 300, so a clone that merely took the default rank would fail.
    zero.SetRank(310);
    std::unique_ptr<ZDataAdapter> clone(zero.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetAdapterType(), 1012);
    const ZAdapterSettings settings = clone->GetAdapterSettings();
    EXPECT_EQ(settings.adapterType, 1012);
    EXPECT_EQ(settings.rank, 310);
    EXPECT_EQ(settings.first, QVariant(-3.5));
    EXPECT_EQ(settings.second, QVariant(0.0));
    EXPECT_TRUE(settings.third.isNull());
}

TEST(ZAdapterOffset, OneSettingAndItsXml)
{
    ZAdapterOffset offset;
    EXPECT_EQ(offset.GetSettingCount(), 1);
    // A setting may arrive as text; it is converted to a number.
    offset.SetSettingValue1(QVariant(QStringLiteral("0.1")));
    EXPECT_EQ(offset.GetOffset(), 0.1);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataAdapter"));
    offset.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("Offset")), QStringLiteral("0.1"));
    EXPECT_EQ(element.attribute(QStringLiteral("DataAdapterRank")), QStringLiteral("300"));

    // Starts with another offset and type, so 0.1 can only come from the element, while the type
    // must survive the load.
    ZAdapterOffset loaded(ZDataAdapterType::DateTimeOffset, 4.0);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetOffset(), 0.1);
    EXPECT_EQ(loaded.GetAdapterType(), 1017);
    // An element without the attribute still loads, and resets the offset to 0 instead of keeping
    // 0.1.
    ASSERT_TRUE(loaded.LoadFromXml(document.createElement(QStringLiteral("DataAdapter"))));
    EXPECT_EQ(loaded.GetOffset(), 0.0);
}

TEST(ZAdapterOffset, DebugTextShowsAddressAndOffset)
{
    ZAdapterOffset offset(ZDataAdapterType::UserOffset, 2.5);
    // The address is expected in hexadecimal without padding.
    EXPECT_EQ(offset.GetDebugText(),
              QStringLiteral("ZAdapterOffset (0x%1)\nData Set Offset=\nmOffset=2.5")
                  .arg(reinterpret_cast<quintptr>(&offset), 0, 16));
}

}  // namespace

}  // namespace ZAdapterOffsetTests
