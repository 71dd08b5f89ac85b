/*
 * Tests the reading side of a data set: counts, single and block reads, searches, and values
 * written as texts. The parameterized tests lay the source segments end to end in a plain model
 * and demand the same answers from the data set, so segment borders must not show to a reader. The
 * later tests build special sets by hand, with pending values, text storages or awkward numbers.
 * For texts, the single read serves as the reference against which the block read is compared row
 * by row.
 */
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDependentTextBlock.h"
#include "data/storage/ZDataCache.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/storage/ZStringCache.h"
#include "support/TestLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace ZDataSetReadsTests {

namespace {

using namespace TestSupport;

constexpr unsigned NoIndex = ZData::IDataRead::NoIndex;

// The data set's values laid end to end, as a reader should see them.
struct Model {
    std::vector<double> independent;
    std::vector<double> dependent;

    // Joins the segments in order, so a model index is the index a reader uses. With sizes 5 and
    // 5, index 7 is the third point of the second segment; an empty segment adds nothing.
    explicit Model(const std::vector<SegmentPoints>& segments)
    {
        for (const SegmentPoints& points : segments) {
            independent.insert(independent.end(), points.independent.begin(), points.independent.end());
            dependent.insert(dependent.end(), points.dependent.begin(), points.dependent.end());
        }
    }
    unsigned Size() const { return static_cast<unsigned>(dependent.size()); }
};

std::vector<double> Numbers(const QVector<ZDataValue>& values)
{
    std::vector<double> numbers;
    for (const ZDataValue& value : values)
        numbers.push_back(value.ToDouble());
    return numbers;
}

// Segment layouts: one segment, resumed recordings, and a resumed recording
// whose new segment has not received values yet.
class DataSetAgainstModel : public ::testing::TestWithParam<std::vector<int>> {
protected:
    DataSetAgainstModel() : m_segments(CountingSegments(GetParam())), m_model(m_segments)
    {
        m_dataSet = MakeDataSet(m_segments);
    }

    // The order of these members matters: the model is built from the segments, so it must come
    // after them, and the staging folder comes first so that it is destroyed last, after the data
    // set.
    StagingFolder m_staging;
    std::vector<SegmentPoints> m_segments;
    Model m_model;
    std::unique_ptr<ZDataSet> m_dataSet;
};

TEST_P(DataSetAgainstModel, CountsAreThoseOfTheModel)
{
    unsigned visible = 0;
    unsigned committed = 0;
    m_dataSet->GetSampleCounts(visible, committed);
    EXPECT_EQ(m_dataSet->GetSampleCount(), m_model.Size());
    // No clock is attached here, so nothing is hidden and the visible, committed and full replay
    // counts all agree.
    EXPECT_EQ(visible, m_model.Size());
    EXPECT_EQ(committed, m_model.Size());
    EXPECT_EQ(m_dataSet->GetFullReplayAccess()->GetSampleCount(), m_model.Size());
    EXPECT_EQ(m_dataSet->HasData(), m_model.Size() > 0);
}

TEST_P(DataSetAgainstModel, SingleReadsGiveTheModelsValuesAndFailPastTheEnd)
{
    // Runs one step beyond the last point on purpose, to cover the first invalid index.
    for (unsigned i = 0; i <= m_model.Size(); ++i) {
        ZDataValue dependent;
        ZDataValue independent;
        const ZDataResultCode expected = i < m_model.Size() ? ZDataResultCode::NoError : ZDataResultCode::InvalidIndex;
        ASSERT_EQ(m_dataSet->GetDependentValue(i, dependent), expected) << i;
        ASSERT_EQ(m_dataSet->GetIndependentValue(i, independent), expected) << i;
        if (i < m_model.Size()) {
            EXPECT_EQ(dependent.ToDouble(), m_model.dependent[i]) << i;
            EXPECT_EQ(independent.ToDouble(), m_model.independent[i]) << i;
        } else {
            // The value was freshly made for this round, so this shows that a failed read does not
            // put anything into it.
            EXPECT_FALSE(dependent.IsPresent());
        }
    }
}

TEST_P(DataSetAgainstModel, BlockReadsGiveTheModelsRangeCutAtTheEnd)
{
    const unsigned size = m_model.Size();
    QVector<ZDataValue> dependent;
    QVector<ZDataValue> independent;
    // Starts and lengths go past the end, so the ranges cover those inside one segment, those
    // across a border, those cut short and those starting outside.
    for (unsigned first = 0; first < size + 2; ++first) {
        for (unsigned wanted = 1; wanted <= size + 2; ++wanted) {
            // The count goes in as the wish and comes back as the number delivered, so it must be
            // set anew for each call.
            unsigned dependentCount = wanted;
            unsigned independentCount = wanted;
            const ZDataResultCode dependentResult = m_dataSet->GetDependentValues(first, dependentCount, dependent);
            const ZDataResultCode independentResult =
                m_dataSet->GetIndependentValues(first, independentCount, independent);
            if (first >= size) {
                EXPECT_EQ(dependentResult, ZDataResultCode::InvalidIndex);
                EXPECT_EQ(independentResult, ZDataResultCode::InvalidIndex);
                continue;
            }
            // With ten points, a start of 8 and a wish for 4 gives an end of 10, so two values are
            // delivered and the call still succeeds.
            const unsigned end = std::min(size, first + wanted);
            ASSERT_EQ(dependentResult, ZDataResultCode::NoError) << first << " " << wanted;
            ASSERT_EQ(independentResult, ZDataResultCode::NoError) << first << " " << wanted;
            EXPECT_EQ(dependentCount, end - first);
            EXPECT_EQ(independentCount, end - first);
            // The output vectors are reused from round to round, so equality also proves that a
            // longer earlier result leaves nothing behind.
            EXPECT_EQ(Numbers(dependent), std::vector<double>(m_model.dependent.begin() + first,
                                                              m_model.dependent.begin() + end));
            EXPECT_EQ(Numbers(independent), std::vector<double>(m_model.independent.begin() + first,
                                                                m_model.independent.begin() + end));
        }
    }
}

TEST_P(DataSetAgainstModel, BlockOfNoValuesSucceedsAndEmptiesTheOutput)
{
    // Filled beforehand, so that an empty vector afterwards shows that the call cleared it.
    QVector<ZDataValue> values(3);
    unsigned count = 0;
    // The start lies well past the end, yet asking for zero values succeeds: the empty wish takes
    // precedence over the invalid index.
    EXPECT_EQ(m_dataSet->GetDependentValues(m_model.Size() + 5, count, values), ZDataResultCode::NoError);
    EXPECT_TRUE(values.isEmpty());
}

TEST_P(DataSetAgainstModel, BlocksOfValuesAreNotEmpty)
{
    for (unsigned first = 0; first < m_model.Size(); ++first) {
        // For starts after 0 this count reaches past the end, which the call has to accept. The
        // flag starts as true, so the call must actually set it to false.
        unsigned count = m_model.Size();
        bool allEmpty = true;
        ASSERT_EQ(m_dataSet->IsBlockEmpty(first, count, allEmpty), ZDataResultCode::NoError);
        EXPECT_FALSE(allEmpty);
    }
}

TEST_P(DataSetAgainstModel, SearchesFindEachStoredTimeAndNothingElse)
{
    for (unsigned i = 0; i < m_model.Size(); ++i) {
        const ZDataValue time(m_model.independent[i]);
        unsigned index = 0;
        ZDataValue dependent;
        EXPECT_EQ(m_dataSet->FindValue(time), i);
        ASSERT_EQ(m_dataSet->FindIndexForValue(time, index, dependent), ZDataResultCode::NoError);
        EXPECT_EQ(index, i);
        EXPECT_EQ(dependent.ToDouble(), m_model.dependent[i]);
    }
    unsigned index = 0;
    ZDataValue dependent;
    // No layout stores a negative time, so this search must miss.
    EXPECT_EQ(m_dataSet->FindValue(ZDataValue(-3.5)), NoIndex);
    EXPECT_EQ(m_dataSet->FindIndexForValue(ZDataValue(-3.5), index, dependent), ZDataResultCode::ValueNotFound);
    // The index was 0 before the call, a valid position; a miss has to overwrite it so that it
    // can't be taken for a hit.
    EXPECT_EQ(index, NoIndex);
}

TEST_P(DataSetAgainstModel, NearestIndexSearchesTheFirstSegment)
{
    const unsigned firstSize = static_cast<unsigned>(m_segments.front().independent.size());
    // Written as i + 1 < firstSize so that the unsigned size is never reduced below zero. A first
    // segment of one point has no gap to search, and the loop is skipped.
    for (unsigned i = 0; i + 1 < firstSize; ++i) {
        const ZDataValue between(m_model.independent[i] + 0.5);
        // The second argument chooses the side: for 2.5, false gives index 2 and true gives index
        // 3.
        EXPECT_EQ(m_dataSet->FindNearestIndex(between, false, true), i);
        EXPECT_EQ(m_dataSet->FindNearestIndex(between, true, true), i + 1);
    }
}

TEST_P(DataSetAgainstModel, LastValueIsTheModelsLast)
{
    ZDataValue last;
    ASSERT_EQ(m_dataSet->GetLastDependentValue(last), ZDataResultCode::NoError);
    // In the layout 4, 6, 0 the last segment is empty, so the answer has to come from the one
    // before it, here 90.
    EXPECT_EQ(last.ToDouble(), m_model.dependent.back());
}

// Each layout needs at least one point, since the last-value test calls back() on the model and
// expects a successful read.
INSTANTIATE_TEST_SUITE_P(Layouts, DataSetAgainstModel,
                         ::testing::Values(std::vector<int>{7}, std::vector<int>{5, 5}, std::vector<int>{1, 3, 2},
                                           std::vector<int>{4, 6, 0}));

class TwoSegmentsOfFive : public ::testing::Test {
protected:
    // Must stay ahead of the data set, so that the set is destroyed before the folder.
    StagingFolder m_staging;
    std::unique_ptr<ZDataSet> m_dataSet = MakeDataSet(CountingSegments({5, 5}));
};

TEST_F(TwoSegmentsOfFive, CollectsTheSegmentsCoveringARange)
{
    struct Case {
        unsigned first;
        unsigned last;
        std::vector<unsigned> startsOfSegments;
    };
    // Expected are the start indices of the segments found. A range that merely ends too far, 3 to
    // 20, still gets both segments; one that starts past the ten points, runs backwards or has
    // NoIndex as its end gets none. NoIndex is thus not a way to say "up to the end".
    const Case cases[] = {
        {3, 6, {0, 5}}, {5, 5, {5}}, {3, 20, {0, 5}}, {12, 14, {}}, {6, 3, {}}, {0, NoIndex, {}},
    };
    for (const Case& c : cases) {
        QList<ZDataSegment*> segments;
        m_dataSet->CollectSegments(c.first, c.last, segments);
        std::vector<unsigned> starts;
        for (const ZDataSegment* segment : segments)
            starts.push_back(segment->GetStartIndex());
        EXPECT_EQ(starts, c.startsOfSegments) << c.first << ".." << c.last;
    }
}

TEST_F(TwoSegmentsOfFive, OffsetTimeIsOnlyForTimeDataSets)
{
    ZDataValue time;
    EXPECT_EQ(m_dataSet->GetOffsetTimeValue(2, time), ZDataResultCode::NoError);
    EXPECT_EQ(time.ToDouble(), 2.0);

    auto rows = MakeDataSet(CountingSegments({3}), nullptr, 4095, 1, 2);
    EXPECT_EQ(rows->GetOffsetTimeValue(1, time), ZDataResultCode::InvalidOperation);
}

TEST_F(TwoSegmentsOfFive, LookUpIsNotSupportedAndTransformChangesNothing)
{
    // Serves both calls: the refused lookup must leave the 4 alone just as the transform does, or
    // the last check fails.
    ZDataValue value(4.0);
    EXPECT_EQ(m_dataSet->LookUpValue(ZDataValue(1.0), value), ZDataResultCode::InvalidOperation);
    m_dataSet->TransformValue(value);
    EXPECT_EQ(value.ToDouble(), 4.0);
}

TEST(DataSetLastStoredValue, IsThePendingLastValueOrTheKeptOne)
{
    StagingFolder staging;
    auto committed = MakeDataSet(CountingSegments({3}));
    ZDataValue value;
    // The set has three values but none of them is pending, so there is no last stored value to
    // give, unlike GetLastDependentValue, which would succeed.
    EXPECT_EQ(committed->GetLastStoredValue(value), ZDataResultCode::ValueNotFound);

    auto dataSet = std::make_unique<ZDataSet>(QUuid::createUuid(), 1, 4095, false, 1, NumberStorage({0, 1}),
                                              NumberStorage({5, 6}, ZDataValue::Pending), nullptr);
    ASSERT_EQ(dataSet->GetLastStoredValue(value), ZDataResultCode::NoError);
    EXPECT_EQ(value.ToDouble(), 6.0);
    // The value is handed out still marked as pending, so a caller can tell it from a committed
    // one.
    EXPECT_NE(value.GetAttributes() & ZDataValue::Pending, 0u);

    ZStringDataValue text;
    ASSERT_EQ(dataSet->GetLastStoredValueText(text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), ZStringDataValue(value).GetText());
    // Guards the comparison above, which two empty texts would also satisfy.
    EXPECT_FALSE(text.GetText().isEmpty());
}

TEST(DataSetTexts, NumbersAreWrittenInTheOwnersNumberFormat)
{
    StagingFolder staging;
    TestLocale neutral;
    // The formatter read for the texts belongs to this owner, which therefore is declared before
    // the set and outlives it.
    FakeDataSetContainer owner;
    owner.formatter.SetOutputFormatMode(1);
    owner.formatter.SetFixedDecimals(3);
    auto dataSet = MakeDataSet(CountingSegments({2, 2}), &owner);

    ZStringDataValue text;
    // Index 3 is the second point of the second segment, so the format must hold beyond the first
    // segment too.
    ASSERT_EQ(dataSet->GetDependentValueText(3, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("30.000"));
    EXPECT_EQ(text.GetAttributes(), ZDataValue::KindText);
    unsigned index = 0;
    ASSERT_EQ(dataSet->FindIndexForValueText(ZDataValue(2.0), index, text), ZDataResultCode::NoError);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(text.GetText(), QStringLiteral("20.000"));
    EXPECT_EQ(dataSet->GetDependentValueText(4, text), ZDataResultCode::InvalidIndex);

    auto ownerless = MakeDataSet(CountingSegments({2}));
    ASSERT_EQ(ownerless->GetDependentValueText(1, text), ZDataResultCode::NoError);
    EXPECT_FALSE(text.IsPresent());
}

TEST(DataSetTexts, TextStoragesAnswerTheirOwnTexts)
{
    StagingFolder staging;
    auto* texts = new ZStringCache(0);
    texts->SetDeleteFileOnClose(true);
    for (const char* entry : {"red", "green", "blue"})
        texts->AppendString(ZStringDataValue(QString::fromLatin1(entry)));
    FakeDataSetContainer owner;
    ZDataSet dataSet(QUuid::createUuid(), 1, 4095, false, 2, NumberStorage({0, 1, 2}), texts, &owner);

    ZStringDataValue text;
    ASSERT_EQ(dataSet.GetDependentValueText(1, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("green"));
    QVector<ZStringDataValue> block;
    // Five are wanted from row 1 of three, so the count comes back as 2, for "green" and "blue".
    unsigned count = 5;
    ASSERT_EQ(dataSet.GetDependentValueTexts(1, count, block), ZDataResultCode::NoError);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(block[1].GetText(), QStringLiteral("blue"));
    ASSERT_EQ(dataSet.GetLastDependentValueText(text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("blue"));
    EXPECT_EQ(dataSet.GetDependentValueKind(), -1);
}

// A number cache of the values as given, empty ones included.
IDataStorage* ValueStorage(const std::vector<ZDataValue>& values)
{
    // Each entry takes a row, the empty ones too, so the storage stays as long as the list of
    // times it is paired with.
    auto* storage = new ZDataCache(0);
    storage->SetDeleteFileOnClose(true);
    for (const ZDataValue& value : values)
        storage->AppendValue(value);
    return storage;
}

// Every row's text from a block read, beside the single read's.
void ExpectBlockTextsEqualSingleReads(const ZDataSet& dataSet, const char* label)
{
    // Kept across rows, so that most reads are answered from a block read earlier. The ASSERT
    // macros below leave only this helper on failure; the calling test carries on.
    ZDependentTextBlock block;
    for (unsigned row = 0; row < dataSet.GetSampleCount(); ++row) {
        ZStringDataValue single;
        ASSERT_EQ(dataSet.GetDependentValueText(row, single), ZDataResultCode::NoError) << label << row;
        // A new block is read only when the row lies outside the one held, which also exercises
        // Holds at the block's ends.
        if (!block.Holds(row)) {
            ASSERT_TRUE(block.Read(dataSet, row)) << label << row;
        }
        // The bar stands for text already in the buffer: AppendText must add behind it and not
        // replace it, and an absent text must leave just the bar.
        QString text = QStringLiteral("|");
        block.AppendText(row, text);
        EXPECT_EQ(text, QLatin1Char('|') + single.GetText()) << label << " row " << row;
    }
}

TEST(DataSetTexts, BlockReadsWriteEveryNumberAsTheSingleReadDoes)
{
    StagingFolder staging;
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, infinities, the largest and smallest doubles, signed zeros and
    // the halves where rounding goes either way.
    const std::vector<ZDataValue> awkward = {
        ZDataValue(std::numeric_limits<double>::quiet_NaN()), ZDataValue(), ZDataValue(inf), ZDataValue(-inf),
        ZDataValue(std::numeric_limits<double>::max()), ZDataValue(-1e300), ZDataValue(1e-300),
        ZDataValue(std::numeric_limits<double>::denorm_min()), ZDataValue(-0.0), ZDataValue(0.0), ZDataValue(0.005),
        ZDataValue(0.015), ZDataValue(2.5), ZDataValue(-2.675), ZDataValue(9.995), ZDataValue(99999.995),
        ZDataValue(0.1 + 0.2), ZDataValue(123456789012345.5), ZDataValue(ZDataValue::Pending, 4.0)};
    struct FormatCase {
        const char* label;
        int mode;
        int digits;
        bool zeroWindow;
    };
    // A mode of -1 leaves the owner's formatter as it was constructed, so the default format is
    // covered too.
    const FormatCase formats[] = {{"default", -1, 0, false},
                                  {"fixed 2", ZNumberFormatter::kFixedDecimals, 2, false},
                                  {"fixed 0 zero window", ZNumberFormatter::kFixedDecimals, 0, true},
                                  {"scientific 15", ZNumberFormatter::kScientific, 15, false},
                                  {"significant 1", ZNumberFormatter::kSignificantFigures, 1, false},
                                  {"engineering 3", ZNumberFormatter::kEngineering, 3, false}};
    for (LocaleKind locale : {LocaleKind::Neutral, LocaleKind::German, LocaleKind::Arabic}) {
        TestLocale settings(locale);
        for (const FormatCase& format : formats) {
            FakeDataSetContainer owner;
            if (format.mode >= 0) {
                owner.formatter.SetOutputFormatMode(format.mode);
                owner.formatter.SetDigitsForMode(format.digits);
            }
            if (format.zeroWindow) {
                // The window from -0.5 to 0.5 takes in the signed zeros and small entries such as
                // 0.005 and 1e-300, so the two ways of reading must also agree on numbers inside
                // it.
                owner.formatter.SetZLThresholdAllowed(true);
                owner.formatter.SetZLWindow(-0.5, 0.5);
            }
            // One time per awkward value, 0, 1, 2 and so on, because the two storages of a segment
            // need the same length.
            std::vector<double> times(awkward.size());
            for (std::size_t i = 0; i < times.size(); ++i)
                times[i] = static_cast<double>(i);
            // Two segments, so a block stops where the first one ends.
            ZDataSet dataSet(QUuid::createUuid(), 1, 4095, false, 1, NumberStorage(times), ValueStorage(awkward),
                             &owner);
            // AddSegment takes the dependent storage first, the reverse of the constructor above.
            // Swapped arguments would put the times where the awkward values belong, and the
            // second segment would test nothing of interest.
            dataSet.AddSegment(ValueStorage(awkward), NumberStorage(times));
            ExpectBlockTextsEqualSingleReads(dataSet, format.label);
        }
    }
}

TEST(DataSetTexts, BlockReadsOfTextsAndOwnerlessNumbersAnswerAsSingleReads)
{
    StagingFolder staging;
    auto* texts = new ZStringCache(0);
    texts->SetDeleteFileOnClose(true);
    // The comma and the line break further down must come through untouched, since the block hands
    // out the bare text without quoting.
    texts->AppendString(ZStringDataValue(QStringLiteral("a,b")));
    texts->AppendString(ZStringDataValue());
    texts->AppendString(ZStringDataValue(QStringLiteral("line1\nline2")));
    // A value made from a null string, next to the default-made one above: both kinds of missing
    // text have to read alike in block and single reads.
    texts->AppendString(ZStringDataValue(QString()));
    FakeDataSetContainer owner;
    ZDataSet textSet(QUuid::createUuid(), 1, 4095, false, 2, NumberStorage({0, 1, 2, 3}), texts, &owner);
    ExpectBlockTextsEqualSingleReads(textSet, "texts");

    auto ownerless = MakeDataSet(CountingSegments({3, 2}));
    ExpectBlockTextsEqualSingleReads(*ownerless, "ownerless");
    ZDependentTextBlock block;
    // The set has 3 + 2 points, so row 5 is the first one past the end and no block can be read
    // there.
    EXPECT_FALSE(block.Read(*ownerless, 5));
}

TEST(DataSetReads, EmptyDataSetAnswersNothing)
{
    StagingFolder staging;
    // One segment without points, so the set is empty although it was built with storages.
    auto dataSet = MakeDataSet({SegmentPoints()});
    ZDataValue value;
    // Must not be zero, because a block of no values succeeds even outside the points.
    unsigned count = 4;
    QVector<ZDataValue> values;
    EXPECT_EQ(dataSet->GetSampleCount(), 0u);
    EXPECT_FALSE(dataSet->HasData());
    EXPECT_EQ(dataSet->GetDependentValue(0, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(dataSet->GetDependentValues(0, count, values), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(dataSet->GetLastDependentValue(value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(dataSet->FindValue(ZDataValue(0.0)), NoIndex);
}

}  // namespace

}  // namespace ZDataSetReadsTests
