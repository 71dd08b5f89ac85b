/*
 * Checks the adapters that show a preview of a column: some leading upstream values followed by a
 * fixed value, a fixed text or the newest values, or a column cut to a length and shifted. A table
 * of cases runs the same reads, by index and by block, over a fake source of five values. The
 * tests after it cover each adapter's own rules: pending marks, searches, settings, and which
 * upstream changes are passed on and with what range. A ChangeRecorder below the preview collects
 * those notices. Each preview is unlinked from its source before either is destroyed.
 */
#include "data/adapters/ChangeRecorder.h"
#include "data/adapters/FakeSourceAdapter.h"
#include "data/adapters/ZPreviewDataFixedStringValueAdapter.h"
#include "data/adapters/ZPreviewDataFixedValueAdapter.h"
#include "data/adapters/ZPreviewDataSlidingWindowAdapter.h"
#include "data/adapters/ZPreviewFixedLengthAdapter.h"

#include "support/TestLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace ZPreviewAdaptersTests {

namespace {

using namespace AdapterTests;
using Code = ZDataResultCode;

// An empty value shows as NaN, so that a table can name it.
constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

// Tests the one bit, since a value may carry other attributes as well.
bool IsPending(const ZDataValue& value)
{
    return (value.GetAttributes() & ZDataValue::Pending) != 0;
}

// Turns a block into plain numbers with NaN for an empty value, the same form the expected lists
// use.
std::vector<double> Numbers(const QVector<ZDataValue>& values)
{
    std::vector<double> numbers;
    for (const ZDataValue& value : values)
        numbers.push_back(value.IsPresent() ? value.ToDouble() : Empty);
    return numbers;
}

// NaN never equals itself, so expected empties need their own branch. The size check returns
// early, which keeps the loop from indexing past a shorter list; it ends only this function, and
// the calling test goes on.
void ExpectNumbers(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << i;
        else
            EXPECT_EQ(actual[i], expected[i]) << i;
    }
}

// A preview adapter over an upstream of 10, 11, ... 14 (row 2 pending when asked).
struct PreviewCase {
    // Becomes the last part of the test's name, so it has to be unique within the suite and hold
    // only letters, digits or underscores.
    const char* name;
    // A factory and not an adapter, so that each run gets a fresh, unlinked one, which the test
    // then owns.
    std::function<ZDataAdapter*()> make;
    // The committed count the source reports. Only the sliding window cases set a real number; the
    // others pass ~0u.
    unsigned committed;
    unsigned expectedCount;
    std::vector<double> perIndex;      // the values of indices 0..count, the last one past the end
    // The block read starts at blockFirst and asks for blockCount values; the table gives more
    // than remain in most cases, so that the cut is tested too.
    unsigned blockFirst;
    unsigned blockCount;
    Code blockCode;
    std::vector<double> block;
};

class PreviewCountsTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewCountsTest, CountsAndReadsLikeThePreviewItShows)
{
    const PreviewCase& test = GetParam();
    FakeSourceAdapter source({10, 11, 12, 13, 14});
    source.committed = test.committed;
    // Declared after the source, so the preview is destroyed first; it is also unlinked explicitly
    // at the end of the test.
    std::unique_ptr<ZDataAdapter> preview(test.make());
    preview->SetUpstream(&source);
    EXPECT_EQ(preview->GetSampleCount(), test.expectedCount);

    std::vector<double> perIndex;
    for (unsigned i = 0; i < test.perIndex.size(); ++i) {
        ZDataValue value;
        const Code code = preview->GetDependentValue(i, value);
        // A failed read and an empty value both show as Empty here. The code is therefore checked
        // separately at the first index past the end, where the read must fail and not merely come
        // back empty.
        perIndex.push_back(code == Code::NoError && value.IsPresent() ? value.ToDouble() : Empty);
        if (i == test.expectedCount) {
            EXPECT_NE(code, Code::NoError) << i;
        }
    }
    ExpectNumbers(perIndex, test.perIndex);

    QVector<ZDataValue> values;
    unsigned count = test.blockCount;
    EXPECT_EQ(preview->GetDependentValues(test.blockFirst, count, values), test.blockCode);
    // The count is changed by the call, so it has to match the block's real length, 0 when the
    // read fails.
    EXPECT_EQ(count, test.block.size());
    ExpectNumbers(Numbers(values), test.block);
    preview->RemoveFromChain();
}

// The first fixed value case shows upstream rows 0 to 2 and then 7.5 twice, so a block from row 2
// gives 12, 7.5, 7.5. An empty fixed value adds no tail, and the count is 3, not 5. A head of 7
// over 5 upstream values still counts 7 + 1 = 8, with rows 5 and 6 empty and the fixed value in
// row 7. The fixed length cases add their offset to each value: 10 + 1 = 11, and 10 - 10 = 0.
INSTANTIATE_TEST_SUITE_P(
    Previews, PreviewCountsTest,
    ::testing::Values(
        PreviewCase{"FixedValue", [] { return new ZPreviewDataFixedValueAdapter(3, 2, ZDataValue(7.5)); }, ~0u, 5,
                    {10, 11, 12, 7.5, 7.5, Empty}, 2, 10, Code::NoError, {12, 7.5, 7.5}},
        PreviewCase{"FixedValueFromTheTail",
                    [] { return new ZPreviewDataFixedValueAdapter(3, 2, ZDataValue(7.5)); }, ~0u, 5,
                    {10, 11, 12, 7.5, 7.5, Empty}, 4, 1, Code::NoError, {7.5}},
        PreviewCase{"FixedValuePastTheEnd",
                    [] { return new ZPreviewDataFixedValueAdapter(3, 2, ZDataValue(7.5)); }, ~0u, 5,
                    {10, 11, 12, 7.5, 7.5, Empty}, 5, 1, Code::InvalidIndex, {}},
        PreviewCase{"EmptyFixedValue", [] { return new ZPreviewDataFixedValueAdapter(3, 2, ZDataValue()); }, ~0u, 3,
                    {10, 11, 12, Empty}, 0, 10, Code::NoError, {10, 11, 12}},
        PreviewCase{"HeadLongerThanTheUpstream",
                    [] { return new ZPreviewDataFixedValueAdapter(7, 1, ZDataValue(2.0)); }, ~0u, 8,
                    {10, 11, 12, 13, 14, Empty, Empty, 2, Empty}, 3, 10, Code::NoError, {13, 14, Empty, Empty, 2}},
        // Size 2 after the 3 committed values: end 5, nothing to skip.
        // The head is the committed values, the window the two pending ones: nothing to skip.
        PreviewCase{"SlidingWindowAllShown",
                    [] { return new ZPreviewDataSlidingWindowAdapter(3, 2); }, 3, 5, {10, 11, 12, 13, 14, Empty}, 1, 9,
                    Code::NoError, {11, 12, 13, 14}},
        // Size 1 after 2 committed values: end 3, skip 2.
        PreviewCase{"SlidingWindowSkipping",
                    [] { return new ZPreviewDataSlidingWindowAdapter(2, 1); }, 2, 3, {10, 11, 14, Empty}, 0, 5,
                    Code::NoError, {10, 11, 14}},
        PreviewCase{"FixedLength", [] { return new ZPreviewFixedLengthAdapter(4, 1.0); }, ~0u, 4,
                    {11, 12, 13, 14, Empty}, 2, 10, Code::NoError, {13, 14}},
        PreviewCase{"FixedLengthLongerThanTheUpstream", [] { return new ZPreviewFixedLengthAdapter(9, -10.0); }, ~0u, 5,
                    {0, 1, 2, 3, 4, Empty}, 3, 10, Code::NoError, {3, 4}}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

// Links a preview with a head of 3 and a tail of 2 over five source values, so rows 0 to 2 come
// from the source and rows 3 and 4 are fixed.
class FixedValueTest : public ::testing::Test {
protected:
    FixedValueTest() : source({10, 11, 12, 13, 14}), preview(3, 2, ZDataValue(7.5)) { preview.SetUpstream(&source); }
    // Unlinks while both objects are still alive; the members are destroyed only after this body.
    ~FixedValueTest() override { preview.RemoveFromChain(); }

    FakeSourceAdapter source;
    ZPreviewDataFixedValueAdapter preview;
};

TEST_F(FixedValueTest, TheTailCarriesThePendingMark)
{
    ZDataValue value;
    ASSERT_EQ(preview.GetDependentValue(3, value), Code::NoError);
    // The fixed value was given without attributes, so the mark comes from the preview.
    EXPECT_TRUE(IsPending(value));
    ASSERT_EQ(preview.GetLastStoredValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 7.5);
    EXPECT_TRUE(IsPending(value));
}

// The same pending row reads two ways: alone it keeps its number and its mark, in a block it turns
// empty. Code that swaps one kind of read for the other changes what is shown.
TEST_F(FixedValueTest, APendingHeadValueReadsEmptyInABlockOnly)
{
    source.dependent[1] = Number(11.0, ZDataValue::Pending);
    ZDataValue value;
    ASSERT_EQ(preview.GetDependentValue(1, value), Code::NoError);
    EXPECT_TRUE(IsPending(value));
    EXPECT_EQ(value.ToDouble(), 11.0);
    QVector<ZDataValue> values;
    unsigned count = 3;
    ASSERT_EQ(preview.GetDependentValues(0, count, values), Code::NoError);
    ExpectNumbers(Numbers(values), {10, Empty, 12});
}

TEST_F(FixedValueTest, ANewFixedValueRaisesAChangeOverTheTail)
{
    ChangeRecorder heard(preview);
    preview.SetFixedValue(ZDataValue(8.0));
    ASSERT_EQ(heard.changes.size(), 1);
    EXPECT_EQ(heard.changes[0].first, 3);
    EXPECT_EQ(heard.changes[0].last, 4);
    EXPECT_EQ(heard.changes[0].kind, 3);
    // The setting takes the same path as SetFixedValue: 8.0 is already held, so no second notice
    // goes out.
    preview.SetSettingValue3(QVariant(8.0));
    EXPECT_EQ(heard.changes.size(), 1);
    // The change is limited by the upstream count.
    source.dependent.resize(4);
    // The tail covers rows 3 and 4, but the source now has only 4 rows, so the notice ends at row
    // 3.
    preview.SetFixedValue(ZDataValue(9.0));
    ASSERT_EQ(heard.changes.size(), 2);
    EXPECT_EQ(heard.changes[1].last, 3);
}

TEST_F(FixedValueTest, UpstreamChangesUnderTheTailAreNotPassedOn)
{
    ChangeRecorder heard(preview);
    // Rows 4 to 6 begin under the tail, whose shown values do not depend on the source, so nothing
    // is raised.
    source.RaiseChange(4, 6);
    EXPECT_TRUE(heard.changes.isEmpty());
    // With the rebuild flag set the same range is passed on, its end cut from 6 to 4, the last row
    // of the preview.
    source.RaiseChange(4, 6, 1, true);
    ASSERT_EQ(heard.changes.size(), 1);
    EXPECT_EQ(heard.changes[0].last, 4);
    // This range lies wholly in the head and passes unchanged.
    source.RaiseChange(1, 2);
    ASSERT_EQ(heard.changes.size(), 2);
    EXPECT_EQ(heard.changes[1].first, 1);
    EXPECT_EQ(heard.changes[1].last, 2);
}

TEST_F(FixedValueTest, ANewHeadRaisesAChangeUnlessQuiet)
{
    ChangeRecorder heard(preview);
    // The quiet form still takes effect at once: the count becomes 4 + 2 = 6, only the notice is
    // left out. A caller using it has to refresh its readers itself.
    preview.SetHead(4, true);
    EXPECT_TRUE(heard.changes.isEmpty());
    EXPECT_EQ(preview.GetSampleCount(), 6u);
    // The tail length set this way is quiet too, with a count of 4 + 5 = 9.
    preview.SetSettingValue2(QVariant(5u));
    EXPECT_EQ(preview.GetSampleCount(), 9u);
    EXPECT_TRUE(heard.changes.isEmpty());
    // The head goes from 4 to 2 with a tail of 5, which makes 7 rows. The notice runs from row 4,
    // the former head, to row 6, the new last row.
    preview.SetHead(2, false);
    ASSERT_EQ(heard.changes.size(), 1);
    EXPECT_EQ(heard.changes[0].first, 4);
    EXPECT_EQ(heard.changes[0].last, 6);
    EXPECT_EQ(heard.changes[0].kind, 3);
    // Setting the head it already has raises nothing.
    preview.SetHead(2, false);
    EXPECT_EQ(heard.changes.size(), 1);
}

TEST_F(FixedValueTest, DescribesItself)
{
    const ZAdapterSettings settings = preview.GetAdapterSettings();
    EXPECT_EQ(settings.adapterType, 1013);
    EXPECT_EQ(settings.rank, 1);
    EXPECT_EQ(settings.first, QVariant(3u));
    EXPECT_EQ(settings.second, QVariant(2u));
    EXPECT_EQ(settings.third, QVariant(7.5));
    EXPECT_EQ(preview.GetSettingCount(), 3);
    // The size in the text is head plus tail, 3 + 2.
    EXPECT_EQ(preview.GetDebugText(), QStringLiteral("PreviewFixedValue\nValue=7.5,size=5"));
    unsigned index = 0;
    ZDataValue value;
    // The fixed rows extend dependent values only, so a search and a read of the independent value
    // are refused as operations, not as bad indices.
    EXPECT_EQ(preview.FindIndexForValue(Number(1.0), index, value), Code::InvalidOperation);
    EXPECT_EQ(preview.GetIndependentValue(0, value), Code::InvalidOperation);
    std::unique_ptr<ZDataAdapter> clone(preview.Clone());
    // The clone is not linked to a source by this test, yet it counts 5: the count comes from head
    // and tail alone.
    EXPECT_EQ(clone->GetSampleCount(), 5u);
    EXPECT_EQ(clone->GetAdapterSettings().third, QVariant(7.5));
}

TEST(ZPreviewDataFixedStringValueAdapter, ShowsTheFixedTextInTheTail)
{
    TestSupport::TestLocale locale;
    FakeSourceAdapter source({10, 11, 12});
    // A head of 2 and a tail of 1 put the text in row 2. Only text reads see it there; the number
    // read from the same row is still the source's 12.
    ZPreviewDataFixedStringValueAdapter preview(2, 1, ZStringDataValue(QStringLiteral("next")));
    preview.SetUpstream(&source);
    EXPECT_EQ(preview.GetSampleCount(), 3u);
    ZStringDataValue text;
    ASSERT_EQ(preview.GetDependentValueText(2, text), Code::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("next"));
    EXPECT_TRUE(text.GetAttributes() & ZDataValue::Pending);
    EXPECT_EQ(preview.GetDependentValueText(3, text), Code::InvalidIndex);
    // Values come from upstream for every index.
    ZDataValue value;
    ASSERT_EQ(preview.GetDependentValue(2, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 12.0);

    QVector<ZStringDataValue> texts;
    // From row 1 of 3 rows only two remain, so the 5 asked for becomes 2: one source value as
    // text, then the fixed text.
    unsigned count = 5;
    ASSERT_EQ(preview.GetDependentValueTexts(1, count, texts), Code::NoError);
    ASSERT_EQ(count, 2u);
    // The expected text is made by ZStringDataValue itself, so the test does not depend on how a
    // number is formatted.
    EXPECT_EQ(texts[0].GetText(), ZStringDataValue(ZDataValue(11.0)).GetText());
    EXPECT_EQ(texts[1].GetText(), QStringLiteral("next"));

    ChangeRecorder heard(preview);
    // Equal text counts as no change and raises no notice.
    preview.SetSettingValue3(QVariant(QStringLiteral("next")));
    EXPECT_TRUE(heard.changes.isEmpty());
    // Had the text been put in by one QString::arg call and the size by a following one, the %2
    // inside it would be taken for a place marker. The debug text must show it as it is.
    preview.SetSettingValue3(QVariant(QStringLiteral("%2 after")));
    EXPECT_EQ(heard.changes.size(), 1);
    EXPECT_EQ(preview.GetDebugText(), QStringLiteral("PreviewFixedStringValue\nValue=%2 after,size=3"));
    const ZAdapterSettings settings = preview.GetAdapterSettings();
    EXPECT_EQ(settings.adapterType, 1016);
    EXPECT_EQ(settings.rank, 4);
    EXPECT_EQ(settings.third, QVariant(QStringLiteral("%2 after")));
    unsigned index = 0;
    EXPECT_EQ(preview.FindIndexForValueText(Number(0.0), index, text), Code::InvalidOperation);
    EXPECT_EQ(preview.GetIndependentValue(0, value), Code::InvalidOperation);
    preview.RemoveFromChain();
}

TEST(ZPreviewDataSlidingWindowAdapter, ShowsTheNewestValuesAfterTheCommittedOnes)
{
    FakeSourceAdapter source({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    source.committed = 2;
    ZPreviewDataSlidingWindowAdapter preview(2, 3);
    preview.SetUpstream(&source);
    // The end is 2 committed values plus a window of 3, and the skip is the 10 source rows less
    // that end. Rows 0 and 1 map to themselves; later rows add the skip, so row 2 reads source row
    // 7 and row 4 reads source row 9.
    EXPECT_EQ(preview.GetEnd(), 5u);
    EXPECT_EQ(preview.GetSkip(), 5u);
    EXPECT_EQ(preview.GetSampleCount(), 5u);
    ZDataValue value;
    ASSERT_EQ(preview.GetDependentValue(2, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 7.0);
    ASSERT_EQ(preview.GetIndependentValue(4, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 9.0);

    QVector<ZDataValue> values;
    unsigned count = 10;
    // This block crosses from the head into the window: source row 1, then rows 7 to 9.
    ASSERT_EQ(preview.GetIndependentValues(1, count, values), Code::NoError);
    ExpectNumbers(Numbers(values), {1, 7, 8, 9});
    count = 3;
    // A block starting at the end succeeds with no values, whereas the fixed value preview answers
    // InvalidIndex to such a dependent read.
    ASSERT_EQ(preview.GetIndependentValues(5, count, values), Code::NoError);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(values.isEmpty());

    unsigned index = 0;
    // The value 8 is found in source row 8, and taking off the skip of 5 gives row 3.
    ASSERT_EQ(preview.FindIndexForValue(Number(8.0), index, value), Code::NoError);
    EXPECT_EQ(index, 3u);
    // The value 3 exists upstream but falls in the skipped rows 2 to 6. The search must clear both
    // results, so that the 3 and the value from the search before do not remain.
    EXPECT_EQ(preview.FindIndexForValue(Number(3.0), index, value), Code::ValueNotFound);
    EXPECT_EQ(index, ZData::IDataRead::NoIndex);
    EXPECT_FALSE(value.IsPresent());

    // A pending head value reads empty.
    source.dependent[1] = Number(1.0, ZDataValue::Pending);
    // Here a single read already drops the number, unlike ZPreviewDataFixedValueAdapter, which
    // does so only in a block.
    ASSERT_EQ(preview.GetDependentValue(1, value), Code::NoError);
    EXPECT_FALSE(value.IsPresent());

    EXPECT_EQ(preview.GetDebugText(), QStringLiteral("PreviewSlidingWindow\nOffset=5,size=5"));
    const ZAdapterSettings settings = preview.GetAdapterSettings();
    EXPECT_EQ(settings.adapterType, 1015);
    EXPECT_EQ(settings.rank, 3);
    EXPECT_EQ(settings.first, QVariant(2u));
    EXPECT_EQ(settings.second, QVariant(3u));
    preview.RemoveFromChain();
}

TEST(ZPreviewDataSlidingWindowAdapter, RecountsOnEveryNoticeAndPassesItInTheWindow)
{
    FakeSourceAdapter source({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    source.committed = 2;
    ZPreviewDataSlidingWindowAdapter preview(2, 3);
    preview.SetUpstream(&source);
    ChangeRecorder heard(preview);
    // An eleventh source row moves the skip from 5 to 6, so every row of the window shows another
    // value. The change of source row 10 therefore goes out as the whole window, rows 2 to 4, with
    // kind 3 in place of 1.
    source.dependent.append(Number(10.0));
    source.RaiseChange(10, 10, 1);
    EXPECT_EQ(preview.GetSkip(), 6u);
    ASSERT_EQ(heard.changes.size(), 1);
    EXPECT_EQ(heard.changes[0].first, 2);
    EXPECT_EQ(heard.changes[0].last, 4);
    EXPECT_EQ(heard.changes[0].kind, 3);

    // Head rows are the same on both sides, so their range passes without mapping.
    source.RaiseChange(0, 1, 1);
    EXPECT_EQ(heard.changes[1].first, 0);
    EXPECT_EQ(heard.changes[1].last, 1);
    // With the rebuild flag the range and kind pass untouched, even though row 9 is past the
    // preview's 5 rows.
    source.RaiseChange(3, 9, 4, true);
    EXPECT_EQ(heard.changes[2].first, 3);
    EXPECT_EQ(heard.changes[2].last, 9);
    EXPECT_EQ(heard.changes[2].kind, 4);

    // The end, 2 + 20 = 22, is now past the 11 source rows. The skip has to stop at 0, since an
    // unsigned 11 - 22 would wrap to a huge offset.
    preview.SetSettingValue2(QVariant(20u));
    EXPECT_EQ(preview.GetEnd(), 22u);
    EXPECT_EQ(preview.GetSkip(), 0u);
    preview.RemoveFromChain();
}

TEST(ZPreviewFixedLengthAdapter, CutsAndShifts)
{
    TestSupport::TestLocale locale;
    FakeSourceAdapter source({1, 2, 3, 4, 5});
    ZPreviewFixedLengthAdapter preview(4, 1.0);
    preview.SetUpstream(&source);
    ZStringDataValue text;
    // The offset applies to text reads as well: 1 + 1 = 2.
    ASSERT_EQ(preview.GetDependentValueText(0, text), Code::NoError);
    EXPECT_EQ(text.GetText(), ZStringDataValue(ZDataValue(2.0)).GetText());
    ZDataValue value;
    // The last value is that of the cut column: row 3 holds 4, and the offset makes it 5. The
    // source's own last row would give 6.
    ASSERT_EQ(preview.GetLastDependentValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 5.0);
    ASSERT_EQ(preview.GetLastStoredValueText(text), Code::NoError);
    EXPECT_EQ(text.GetText(), ZStringDataValue(ZDataValue(5.0)).GetText());

    unsigned index = 0;
    ASSERT_EQ(preview.FindIndexForValue(Number(1.0), index, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 3.0);
    // Time 4 exists upstream in row 4, just past the 4 rows shown. The answer is InvalidIndex, not
    // ValueNotFound, and the value found upstream is cleared.
    EXPECT_EQ(preview.FindIndexForValue(Number(4.0), index, value), Code::InvalidIndex);
    EXPECT_FALSE(value.IsPresent());
    EXPECT_EQ(preview.GetIndependentValue(4, value), Code::InvalidIndex);
    QVector<ZDataValue> values;
    unsigned count = 9;
    // Independent values are cut to the length but not shifted, so rows 1 to 3 read 1, 2, 3.
    ASSERT_EQ(preview.GetIndependentValues(1, count, values), Code::NoError);
    ExpectNumbers(Numbers(values), {1, 2, 3});

    ChangeRecorder heard(preview);
    // The last row shown is 3. A change starting at row 4 is dropped, and one over rows 2 to 6 is
    // cut to end at 3.
    source.RaiseChange(4, 6);
    EXPECT_TRUE(heard.changes.isEmpty());
    source.RaiseChange(2, 6);
    ASSERT_EQ(heard.changes.size(), 1);
    EXPECT_EQ(heard.changes[0].last, 3);

    EXPECT_EQ(preview.GetDebugText(), QStringLiteral("PreviewFixedLength\nOffset=1,size=4"));
    EXPECT_EQ(preview.GetAdapterSettings().adapterType, 1014);
    EXPECT_EQ(preview.GetAdapterSettings().rank, 2);
    preview.RemoveFromChain();

    FakeSourceAdapter empty;
    preview.SetUpstream(&empty);
    // Over an empty source the call reports NoError and leaves the caller's value alone, so the
    // code does not tell whether a value was written.
    value = Number(-1.0);
    EXPECT_EQ(preview.GetLastDependentValue(value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), -1.0);
    // The empty source was declared after the preview and is destroyed before it, so the link must
    // be cut here.
    preview.RemoveFromChain();
}

}  // namespace

}  // namespace ZPreviewAdaptersTests
