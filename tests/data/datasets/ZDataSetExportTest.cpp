/*
 * Covers how data sets are read out: finding an index by time, encoding blocks of records as
 * base64, reading the last segment through the GetCompleted calls, and keeping a filter. The sets
 * are built from short lists whose values make a wrong position visible, and the encoded texts are
 * compared with ones that RecordsText builds from the same values. Several tests pass indices of
 * the whole set and expect them to be mapped to the right segment, or refused when they belong to
 * another one.
 */
#include "core/support/Base64.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/measurements/base/FakeReplayControl.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <cstring>
#include <limits>
#include <memory>

namespace {

using namespace TestSupport;

// Owns the text EncodeBlock hands out.
struct EncodedText {
    // Null until EncodeBlock fills it. The destructor frees just the last pointer stored here, so
    // one object should receive one text.
    char* text = nullptr;
    ~EncodedText() { delete[] text; }
    // Copies up to the terminating zero, so the result stays valid after the text is freed.
    QByteArray Bytes() const { return text != nullptr ? QByteArray(text) : QByteArray(); }
};

// The base64 text of the raw records of these values.
QByteArray RecordsText(const std::vector<ZDataValue>& values)
{
    QByteArray records(static_cast<int>(values.size()) * ZDataValue::RawSize, '\0');
    // Copies the values as one run of bytes, which presumes that a ZDataValue in memory is exactly
    // RawSize bytes, without padding between elements.
    std::memcpy(records.data(), values.data(), records.size());
    return records.toBase64();
}

std::vector<ZDataValue> Reals(const std::vector<double>& numbers, quint32 attributes = 0)
{
    std::vector<ZDataValue> values;
    for (double number : numbers)
        values.emplace_back(attributes, number);
    return values;
}

class FindIndexAtOrBeforeTest : public ::testing::Test {
protected:
    StagingFolder m_staging;
};

TEST_F(FindIndexAtOrBeforeTest, StoredTimesGiveTheLastIndexAtOrBefore)
{
    auto dataSet = MakeDataSet({{{0, 1, 2, 3}, {5, 6, 7, 8}}});
    struct Case {
        double time;
        qint32 index;
    };
    // Times count as equal within a small tolerance: 2.9999999999 already answers 3, not 2. A time
    // after the last point answers the last index, and one before the first answers -1.
    const Case cases[] = {{2.5, 2}, {3, 3}, {5, 3}, {0, 0}, {-1, -1}, {0.5, 0}, {1.0000000001, 1}, {2.9999999999, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(dataSet->FindIndexAtOrBefore(ZDataValue(c.time)), c.index) << c.time;
}

TEST_F(FindIndexAtOrBeforeTest, EvenlySpacedTimesRoundTheQuotient)
{
    ZDataSet dataSet(QUuid::createUuid(), 1, 4095, false, 1, IntervalStorage(0.5, 4), NumberStorage({1, 2, 3, 4}),
                     nullptr);
    // The index is the rounded quotient of time and step, not the last point at or before: 1.2 /
    // 0.5 = 2.4 gives 2, but 1.3 / 0.5 = 2.6 gives 3, whose time is 1.5. Rounding would turn -0.1
    // / 0.5 into 0, so negative times need their own answer of -1.
    struct Case {
        double time;
        qint32 index;
    };
    // The answer is not bounded by the count; times beyond any index give -1.
    const Case cases[] = {{1.2, 2}, {1.3, 3}, {0, 0}, {-0.1, -1}, {10, 20}, {1e300, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(dataSet.FindIndexAtOrBefore(ZDataValue(c.time)), c.index) << c.time;
}

TEST_F(FindIndexAtOrBeforeTest, OnlyTimeDataSetsWithValuesAnswer)
{
    // The last argument is the kind of independent variable. With 2 instead of 1 the search gives
    // -1, although the value 1.0 is stored.
    auto rows = MakeDataSet({{{0, 1, 2}, {5, 6, 7}}}, nullptr, 4095, 1, 2);
    EXPECT_EQ(rows->FindIndexAtOrBefore(ZDataValue(1.0)), -1);
    // One segment without points, which is not the same as a set without segments.
    auto empty = MakeDataSet({SegmentPoints()});
    EXPECT_EQ(empty->FindIndexAtOrBefore(ZDataValue(1.0)), -1);
}

TEST_F(FindIndexAtOrBeforeTest, ReplayKeepsTheSearchWithinTheVisibleTimes)
{
    auto dataSet = MakeDataSet(CountingSegments({10}));
    FakeReplayControl clock;
    dataSet->AttachTimer(&clock);
    // At 3.5 the points 0 to 3 are visible, so a search for 8.0 stops at index 3 although a point
    // at 8 is stored. A search inside the visible part is not affected.
    clock.MoveTo(3.5);
    EXPECT_EQ(dataSet->FindIndexAtOrBefore(ZDataValue(8.0)), 3);
    EXPECT_EQ(dataSet->FindIndexAtOrBefore(ZDataValue(2.0)), 2);
}

class EncodeBlockTest : public ::testing::Test {
protected:
    StagingFolder m_staging;
};

TEST_F(EncodeBlockTest, ThreeValuesGiveTheirRecordsInBase64)
{
    auto dataSet = MakeDataSet({{{0, 1, 2}, {5, 6, 7}}});
    EncodedText encoded;
    ASSERT_EQ(dataSet->EncodeBlock(0, 3, 0, false, &encoded.text), ZDataResultCode::NoError);
    // Three records of 12 bytes are 36 bytes, hence 48 characters and no padding.
    EXPECT_EQ(encoded.Bytes().size(), 48);
    EXPECT_EQ(encoded.Bytes(), RecordsText(Reals({5, 6, 7})));
}

TEST_F(EncodeBlockTest, IndependentPartComesFirst)
{
    auto dataSet = MakeDataSet({{{0, 1, 2}, {5, 6, 7}}});
    EncodedText encoded;
    ASSERT_EQ(dataSet->EncodeBlock(0, 3, 0, true, &encoded.text), ZDataResultCode::NoError);
    // Each part is encoded by itself and the texts are joined, independent values first.
    EXPECT_EQ(encoded.Bytes(), RecordsText(Reals({0, 1, 2})) + RecordsText(Reals({5, 6, 7})));
}

TEST_F(EncodeBlockTest, IndependentValuesFromARuleAreEncodedAsRecords)
{
    ZDataSet dataSet(QUuid::createUuid(), 1, 4095, false, 1, IntervalStorage(0.5, 3), NumberStorage({5, 6, 7}),
                     nullptr);
    EncodedText encoded;
    // Starts at index 1, so the times computed from the step must be 0.5 and 1, not 0 and 0.5.
    ASSERT_EQ(dataSet.EncodeBlock(1, 2, 0, true, &encoded.text), ZDataResultCode::NoError);
    EXPECT_EQ(encoded.Bytes(), RecordsText(Reals({0.5, 1})) + RecordsText(Reals({6, 7})));
}

TEST_F(EncodeBlockTest, ALaterSegmentIsReadFromItsOwnPositions)
{
    auto single = MakeDataSet({{{0, 1, 2}, {5, 6, 7}}});
    SegmentPoints earlier;
    for (int i = 0; i < 100; ++i) {
        // The earlier times run from -100 to -1, so they still rise into the 0 of the next
        // segment.
        earlier.independent.push_back(i - 100);
        earlier.dependent.push_back(-i);
    }
    auto resumed = MakeDataSet({earlier, {{0, 1, 2}, {5, 6, 7}}});
    EncodedText fromSingle;
    EncodedText fromResumed;
    ASSERT_EQ(single->EncodeBlock(0, 3, 0, false, &fromSingle.text), ZDataResultCode::NoError);
    // Index 100 is the first position of the second segment. Using it unmapped, or reading the
    // first segment, would give a different text from the single-segment set.
    ASSERT_EQ(resumed->EncodeBlock(100, 3, 0, false, &fromResumed.text), ZDataResultCode::NoError);
    EXPECT_EQ(fromResumed.Bytes(), fromSingle.Bytes());
}

TEST_F(EncodeBlockTest, PendingValuesAtTheEndFollowTheBlock)
{
    // Five times but three values: the two values still to come are added below with the Pending
    // attribute.
    ZDataSet dataSet(QUuid::createUuid(), 1, 4095, false, 1, NumberStorage({0, 1, 2, 3, 4}), NumberStorage({5, 6, 7}),
                     nullptr);
    IDataStorage* dependent = dataSet.FindSegment(0)->GetDependentStorage();
    dependent->AppendValue(ZDataValue(ZDataValue::Pending, 8));
    dependent->AppendValue(ZDataValue(ZDataValue::Pending, 9));
    // Pending values are stored but do not count as committed.
    ASSERT_EQ(dataSet.GetCommittedSampleCount(), 3u);

    // The pending records must carry their attribute in the encoded text, so the expected values
    // are built with it as well.
    std::vector<ZDataValue> expected = Reals({5, 6, 7});
    for (const ZDataValue& pending : Reals({8, 9}, ZDataValue::Pending))
        expected.push_back(pending);
    EncodedText all;
    ASSERT_EQ(dataSet.EncodeBlock(0, 3, 5, false, &all.text), ZDataResultCode::NoError);
    EXPECT_EQ(all.Bytes(), RecordsText(expected));

    EncodedText lastPending;
    // The third argument counts pending values from the end: with 1, the block 6 and 7 is followed
    // by 9, and 8 is left out.
    ASSERT_EQ(dataSet.EncodeBlock(1, 2, 1, false, &lastPending.text), ZDataResultCode::NoError);
    EXPECT_EQ(lastPending.Bytes(), RecordsText({expected[1], expected[2], expected[4]}));
}

TEST_F(EncodeBlockTest, BlocksOutsideOneNumericSegmentAreRefused)
{
    auto dataSet = MakeDataSet(CountingSegments({3, 3}));
    EncodedText encoded;
    // Points 1 to 4 would cross from the first segment, which ends at 2, into the second.
    EXPECT_EQ(dataSet->EncodeBlock(1, 4, 0, false, &encoded.text), ZDataResultCode::InvalidOperation);

    // A marker on the stack, which shows whether a refused call writes to the pointer. It must not
    // be freed.
    char untouched = 'x';
    char* text = &untouched;
    EXPECT_EQ(dataSet->EncodeBlock(6, 1, 0, false, &text), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(text, &untouched);
    // Zero points at the end index are a valid request. Unlike the refusal above, it does write
    // the pointer, setting it to null.
    EXPECT_EQ(dataSet->EncodeBlock(6, 0, 0, false, &text), ZDataResultCode::NoError);
    EXPECT_EQ(text, nullptr);

    // Values that follow from a rule are encoded as the independent part but refused as the
    // dependent part.
    ZDataSet ruled(QUuid::createUuid(), 1, 4095, false, 1, NumberStorage({0, 1}), IntervalStorage(1.0, 2), nullptr);
    EXPECT_EQ(ruled.EncodeBlock(0, 2, 0, false, &encoded.text), ZDataResultCode::InvalidIndex);
}

TEST_F(EncodeBlockTest, ABlockPastTheValuesIsCutToThem)
{
    auto dataSet = MakeDataSet({{{0, 1, 2}, {5, 6, 7}}});
    EncodedText encoded;
    // First plus count would wrap round to 0 in unsigned arithmetic, so the limit has to be
    // applied without forming that sum. There are no pending values, so the huge pending count
    // adds nothing.
    ASSERT_EQ(dataSet->EncodeBlock(1, std::numeric_limits<unsigned>::max(), std::numeric_limits<unsigned>::max(),
                                   true, &encoded.text),
              ZDataResultCode::NoError);
    EXPECT_EQ(encoded.Bytes(), RecordsText(Reals({1, 2})) + RecordsText(Reals({6, 7})));
}

class CompletedSegmentTest : public ::testing::Test {
protected:
    StagingFolder m_staging;
};

TEST_F(CompletedSegmentTest, ReadsTheLiveSegmentOutsideFrameMode)
{
    // The second segment holds the indices 2 to 4 with the values 20, 30 and 40. Indices stay
    // those of the whole set, so 3 reads 30, while 1 belongs to the earlier segment and is
    // refused.
    auto dataSet = MakeDataSet(CountingSegments({2, 3}));
    EXPECT_EQ(dataSet->GetEndIndex(), 5u);
    ZDataValue value;
    ASSERT_EQ(dataSet->GetCompletedDependentValue(3, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.ToDouble(), 30.0);
    EXPECT_EQ(dataSet->GetCompletedDependentValue(1, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(dataSet->GetCompletedDependentValue(5, value), ZDataResultCode::InvalidIndex);
    ASSERT_EQ(dataSet->GetCompletedLastValue(value), ZDataResultCode::NoError);
    EXPECT_EQ(value.ToDouble(), 40.0);

    QVector<ZDataValue> values;
    // The count goes in as a limit and comes back as the number read: 10 asked for, 3 found from
    // index 2 on.
    unsigned count = 10;
    ASSERT_EQ(dataSet->GetCompletedDependentValues(2, count, values), ZDataResultCode::NoError);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(dataSet->GetCompletedIndependentValues(3, 10, values), ZDataResultCode::NoError);
    EXPECT_EQ(values.size(), 2);
    ASSERT_EQ(dataSet->GetCompletedIndependentValue(4, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.ToDouble(), 4.0);

    unsigned index = 0;
    ASSERT_EQ(dataSet->FindCompletedIndexForValue(ZDataValue(3.0), index, value), ZDataResultCode::NoError);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(value.ToDouble(), 30.0);
    // The time 1.0 exists, but in the first segment, so it is not found and the index is reset to
    // NoIndex instead of keeping the 3 from before.
    EXPECT_EQ(dataSet->FindCompletedIndexForValue(ZDataValue(1.0), index, value), ZDataResultCode::ValueNotFound);
    EXPECT_EQ(index, ZData::IDataRead::NoIndex);
}

TEST_F(CompletedSegmentTest, EndsAtTheReplayLimit)
{
    auto dataSet = MakeDataSet(CountingSegments({6}));
    FakeReplayControl clock;
    dataSet->AttachTimer(&clock);
    clock.MoveTo(2.0);
    // The points at 0, 1 and 2 are visible at time 2.0. The end index is one past the last of
    // them.
    EXPECT_EQ(dataSet->GetEndIndex(), 3u);
}

TEST_F(CompletedSegmentTest, WithoutACompletedSegmentAnswersOne)
{
    // A set built from a null owner alone has no segment yet. Calls that look for a value report
    // the storage, while a call that names an index reports the index.
    ZDataSet loading(nullptr);
    ZDataValue value;
    unsigned index = 0;
    EXPECT_EQ(loading.GetEndIndex(), 0u);
    EXPECT_EQ(loading.GetCompletedLastValue(value), ZDataResultCode::UnitializedStorage);
    EXPECT_EQ(loading.FindCompletedIndexForValue(ZDataValue(0.0), index, value), ZDataResultCode::UnitializedStorage);
    EXPECT_EQ(loading.GetCompletedDependentValue(0, value), ZDataResultCode::InvalidIndex);
}

TEST(DataSetFilter, IsKeptAndGivenBackAndTellsTheOwner)
{
    StagingFolder staging;
    FakeDataSetContainer owner;
    auto dataSet = MakeDataSet(CountingSegments({6}), &owner);
    EXPECT_FALSE(dataSet->IsFilterActive());

    dataSet->SetFilter(3, QList<int>{1, 5});
    QList<int> list;
    QVector<int> vector;
    EXPECT_TRUE(dataSet->IsFilterActive());
    EXPECT_EQ(dataSet->GetFilterMode(), 3);
    // Returns the mode and fills the list, replacing what it held.
    EXPECT_EQ(dataSet->GetFilterIndices(list), 3);
    EXPECT_EQ(list, (QList<int>{1, 5}));
    EXPECT_EQ(dataSet->GetFilterIndices(vector), 3);
    EXPECT_EQ(vector, (QVector<int>{1, 5}));
    // The filter is merely kept by the set; the sample count still includes every point.
    EXPECT_EQ(dataSet->GetSampleCount(), 6u);

    dataSet->SetFilter(2, QVector<int>{4});
    EXPECT_EQ(dataSet->GetFilterIndices(list), 2);
    EXPECT_EQ(list, QList<int>{4});

    dataSet->ClearFilter();
    EXPECT_FALSE(dataSet->IsFilterActive());
    EXPECT_EQ(dataSet->GetFilterIndices(list), 0);
    EXPECT_TRUE(list.isEmpty());
    // Two SetFilter calls and one ClearFilter tell the owner once each. The getters in between add
    // nothing.
    EXPECT_EQ(owner.refreshed, (QList<QUuid>{dataSet->GetDataSetID(), dataSet->GetDataSetID(),
                                             dataSet->GetDataSetID()}));

    // Without an owner there is nobody to tell, and the filter must still be stored.
    ZDataSet ownerless(nullptr);
    ownerless.SetFilter(1, QList<int>{2});
    EXPECT_EQ(ownerless.GetFilterMode(), 1);
}

}  // namespace
