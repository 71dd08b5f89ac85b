/*
 * Writes base64 blocks of raw value records into data sets and checks the points, the segment
 * layout and the notices that result. Encoded builds the text, WriteEncodedBlock takes it with a
 * first index, a count and a flag for leading independent values, and Dependents, Independents and
 * Ranges turn the outcome into comparable lists. Tests of refused writes also check that points
 * stay as they were. One test feeds the output of EncodeBlock back in, so both directions must
 * agree on the format.
 */
#include "core/support/Base64.h"
#include "data/datasets/EditTestSupport.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/storage/CacheTestSupport.h"
#include "data/storage/FailingFileMappingCalls.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/values/DataCodeNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

namespace {

using namespace TestSupport;

// The base64 text of the raw records of the numbers, as the transport sends it.
QByteArray Encoded(const std::vector<double>& numbers)
{
    QByteArray bytes;
    for (double number : numbers)
        bytes += NumberRecord(ZDataValue::KindReal, number);
    // Base64 needs four characters for each three bytes begun, plus one byte of room that chop
    // removes again. Two records of 12 bytes give 4 * (26 / 3) + 1 = 33, so 32 characters remain.
    QByteArray text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    Base64Encode(reinterpret_cast<const quint8*>(bytes.constData()), bytes.size(), text.data());
    text.chop(1);
    return text;
}

int Count(const std::vector<double>& numbers, bool empty)
{
    // Empty values read back as NaN, so one test serves both questions: of {1, NaN, 3}, empty =
    // true counts 1 and empty = false counts 2.
    return static_cast<int>(
        std::count_if(numbers.begin(), numbers.end(), [empty](double n) { return std::isnan(n) == empty; }));
}

// Reaches the data set's lock, as a reader on a worker thread holds it.
class LockableDataSet : public ZDataSet {
public:
    using ZDataSet::ZDataSet;
    using ZDataSet::GetLock;
};

class DataSetEncodedBlock : public ::testing::Test {
protected:
    StagingFolder m_staging;
};

TEST_F(DataSetEncodedBlock, BlockOverThePointsRewritesThemAndIsAnnouncedFromCollection)
{
    auto dataSet = MakeEditDataSet(CountingSegments({5}));
    NoticeRecorder recorder(*dataSet);
    // The count must match the records in the text: two records for the points at indices 1 and 2.
    // With the flag false the text holds dependent values alone, and the times stay.
    ASSERT_EQ(dataSet->WriteEncodedBlock(1, 2, false, Encoded({7, 8})), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 7, 8, 30, 40}));
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(1, 2, ZDataChangeKind::Modified));
    EXPECT_TRUE(recorder.Notices().front().fromCollection);
    EXPECT_FALSE(recorder.Notices().front().rebuild);
}

TEST_F(DataSetEncodedBlock, BothBlocksTravelTogetherPastTheEnd)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3}));
    NoticeRecorder recorder(*dataSet);
    // The two blocks are encoded apart and joined. That works because a record is 12 bytes, a
    // multiple of three, so the first text ends without padding. Index 2 is the last existing
    // point, so the block overwrites one point and appends two.
    ASSERT_EQ(dataSet->WriteEncodedBlock(2, 3, true, Encoded({2.5, 3.5, 4.5}) + Encoded({25, 35, 45})),
              ZDataResultCode::NoError);
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{0, 1, 2.5, 3.5, 4.5}));
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 25, 35, 45}));
    // Overwritten and appended points are announced as one Modified range from 2 to 4, not split
    // at the old end.
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(2, 4, ZDataChangeKind::Modified));
    EXPECT_EQ(dataSet->GetCommittedSampleCount(), 5u);
}

TEST_F(DataSetEncodedBlock, BlockTwoPointsPastTheEndFollowsTwoEmptyPairs)
{
    auto dataSet = MakeEditDataSet(CountingSegments({3}), 1);
    NoticeRecorder recorder(*dataSet);
    // The set ends at index 2 and the block starts at 5, so positions 3 and 4 have to be filled
    // before it can be stored.
    ASSERT_EQ(dataSet->WriteEncodedBlock(5, 2, true, Encoded({5, 6}) + Encoded({50, 60})), ZDataResultCode::NoError);
    const std::vector<double> dependents = Dependents(*dataSet);
    ASSERT_EQ(dependents.size(), 7u);
    // NaN is unequal to itself, so comparing whole vectors would fail here; the filler values are
    // tested one by one.
    EXPECT_TRUE(std::isnan(dependents[3]) && std::isnan(dependents[4]));
    EXPECT_EQ(dependents[5], 50);
    EXPECT_EQ(dependents[6], 60);
    // The notice covers just the points that were sent. The filler pairs at 3 and 4 are not part
    // of the announced range.
    EXPECT_EQ(Ranges(recorder.Notices()), Raised(5, 6, ZDataChangeKind::Appended));
}

TEST_F(DataSetEncodedBlock, WithoutIndependentValuesAnIntervalColumnIsExtended)
{
    // The column starts at 10 with a step of 0.5, so a point at index i gets 10 + i * 0.5. Three
    // more values therefore bring the times 11, 11.5 and 12 without any being sent.
    auto dataSet = MakeDataSetOf(IntervalStorage(0.5, 2, 10.0), NumberCache({1, 2}, 0));
    ASSERT_EQ(dataSet->WriteEncodedBlock(2, 3, false, Encoded({3, 4, 5})), ZDataResultCode::NoError);
    EXPECT_EQ(Independents(*dataSet), (std::vector<double>{10, 10.5, 11, 11.5, 12}));
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{1, 2, 3, 4, 5}));
    // Stored independent values cannot follow without being sent.
    auto stored = MakeEditDataSet(CountingSegments({2}));
    EXPECT_EQ(stored->WriteEncodedBlock(2, 1, false, Encoded({3})), ZDataResultCode::StorageBufferError);
    // The refused write must not leave a value without its time, so the count is still 2.
    EXPECT_EQ(stored->GetSampleCount(), 2u);
}

// A uniform block opens a new recording: the empty interval column lays its
// grid from its own start, also behind filler pairs.
TEST_F(DataSetEncodedBlock, UniformBlockOpensAnEmptyRecordingWithIntervalTimes)
{
    struct Case {
        const char* name;
        unsigned first;
        std::vector<double> independents;
        std::vector<double> dependents;
    };
    // Marks the filler positions in the expected lists.
    const double empty = std::nan("");
    const std::vector<Case> cases{
        {"at the start", 0, {0, 0.5, 1}, {3, 4, 5}},
        {"behind two filler pairs", 2, {0, 0.5, 1, 1.5, 2}, {empty, empty, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        // The interval column has a step but no points yet. In the second case the block starts at
        // index 2, so its first value gets the time 2 * 0.5 = 1 and the filler pairs take 0 and
        // 0.5.
        auto dataSet = MakeDataSetOf(new ZIntervalCache(0.5), NumberCache({}, 1));
        NoticeRecorder recorder(*dataSet);
        ASSERT_EQ(dataSet->WriteEncodedBlock(c.first, 3, false, Encoded({3, 4, 5})), ZDataResultCode::NoError)
            << c.name;
        EXPECT_EQ(Independents(*dataSet), c.independents) << c.name;
        const std::vector<double> dependents = Dependents(*dataSet);
        ASSERT_EQ(dependents.size(), c.dependents.size()) << c.name;
        // Two NaN count as a match here, which operator== on the vectors would deny.
        for (std::size_t i = 0; i < dependents.size(); ++i)
            EXPECT_TRUE(dependents[i] == c.dependents[i] || (std::isnan(dependents[i]) && std::isnan(c.dependents[i])))
                << c.name << " at " << i;
        EXPECT_EQ(Ranges(recorder.Notices()), Raised(int(c.first), int(c.first) + 2, ZDataChangeKind::Appended))
            << c.name;
    }
}

// A step that fails after the filler pairs went in takes them back: count,
// values and listeners see nothing.
TEST_F(DataSetEncodedBlock, FailedBlockPastTheEndLeavesTheDataSetAsItWas)
{
    struct Case {
        const char* name;
        IDataStorage* independent;
        ZDataResultCode result;
    };
    const std::vector<Case> cases{
        {"stored times are not extended", NumberCache({0, 1}, 1), ZDataResultCode::StorageBufferError},
        {"times without a usable interval", IntervalStorage(0.0, 2, 7.0), ZDataResultCode::InvalidValue},
    };
    for (const Case& c : cases) {
        auto dataSet = MakeDataSetOf(c.independent, NumberCache({10, 20}, 1));
        // The two cases start from different times, so the expected ones are read from the set
        // itself before the write.
        const std::vector<double> independentsBefore = Independents(*dataSet);
        NoticeRecorder recorder(*dataSet);
        // With two points present and first = 5, three filler pairs are needed ahead of the block.
        // The values come without times, and extending the independent column is the step that
        // fails in both cases.
        EXPECT_EQ(dataSet->WriteEncodedBlock(5, 1, false, Encoded({3})), c.result) << c.name;
        EXPECT_EQ(dataSet->GetSampleCount(), 2u) << c.name;
        EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{10, 20})) << c.name;
        EXPECT_EQ(Independents(*dataSet), independentsBefore) << c.name;
        EXPECT_EQ(recorder.Count(), 0u) << c.name;
    }
}

// In a later segment the block lands at the segment's own positions.
TEST_F(DataSetEncodedBlock, BlockInALaterSegmentWritesThatSegmentsPoints)
{
    auto dataSet = MakeEditDataSet(CountingSegments({5, 5}));
    // The second segment starts at 5, so index 6 is its position 1. The values 50 and 80 on either
    // side of the block must survive.
    ASSERT_EQ(dataSet->WriteEncodedBlock(6, 2, true, Encoded({6.5, 7.5}) + Encoded({65, 75})),
              ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 20, 30, 40, 50, 65, 75, 80, 90}));
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 5}, {5, 5}}));
    // Index 10 is the end of the set. The point joins the last segment, which grows from 5 to 6
    // points, and no new segment is opened.
    ASSERT_EQ(dataSet->WriteEncodedBlock(10, 1, true, Encoded({10}) + Encoded({100})), ZDataResultCode::NoError);
    EXPECT_EQ(Layout(*dataSet), (Layouts{{0, 5}, {5, 6}}));
    // Points 4 and 5 both exist but lie in different segments, and one block may not cross that
    // border.
    EXPECT_EQ(dataSet->WriteEncodedBlock(4, 2, false, Encoded({1, 2})), ZDataResultCode::InvalidOperation);
}

TEST_F(DataSetEncodedBlock, HostileTextsAreRefusedBeforeAnythingIsWritten)
{
    // Two records make 24 bytes and so 32 characters. The altered copies below keep that length
    // where the character itself is to be the reason for the refusal.
    const QByteArray good = Encoded({7, 8});
    struct Case {
        const char* name;
        unsigned first;
        unsigned count;
        bool withIndependent;
        QByteArray text;
        ZDataResultCode result;
    };
    QByteArray withPadding = good;
    withPadding[withPadding.size() - 1] = '=';
    QByteArray withNul = good;
    withNul[3] = '\0';
    QByteArray urlAlphabet = good;
    // The minus sign belongs to the URL-safe variant of base64, not to the standard alphabet.
    urlAlphabet[0] = '-';
    // The line break replaces the character at position 16 and is not inserted, so the length
    // check alone would let the text through.
    QByteArray withNewline = good.left(16) + "\n" + good.mid(17);
    // A count of 3 would need 48 characters, and two records with their times would need 64, so
    // the 32 of the good text are refused in both cases. The index rules come before the length
    // rule: the oversized count does not fit its text either, yet the answer is InvalidIndex. An
    // index of 5 + 1000001 leaves a gap one point wider than the limit.
    const std::vector<Case> cases{
        {"one character short", 1, 2, false, good.left(good.size() - 1), ZDataResultCode::StorageBufferError},
        {"one group long", 1, 2, false, good + "AAAA", ZDataResultCode::StorageBufferError},
        {"empty text", 1, 2, false, QByteArray(), ZDataResultCode::StorageBufferError},
        {"fewer records than counted", 1, 3, false, good, ZDataResultCode::StorageBufferError},
        {"padding", 1, 2, false, withPadding, ZDataResultCode::StorageBufferError},
        {"zero byte", 1, 2, false, withNul, ZDataResultCode::StorageBufferError},
        {"other alphabet", 1, 2, false, urlAlphabet, ZDataResultCode::StorageBufferError},
        {"line break", 1, 2, false, withNewline, ZDataResultCode::StorageBufferError},
        {"independent block missing", 1, 2, true, good, ZDataResultCode::StorageBufferError},
        {"index past every storage", IDataStorage::NoIndex - 1, 2, false, good, ZDataResultCode::InvalidIndex},
        {"count past every storage", 1, IDataStorage::NoIndex, false, good, ZDataResultCode::InvalidIndex},
        {"far past the end", 5 + 1000001, 2, false, good, ZDataResultCode::InvalidIndex},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, so that a write that slipped through could not colour the
        // cases after it.
        auto dataSet = MakeEditDataSet(CountingSegments({5}));
        NoticeRecorder recorder(*dataSet);
        EXPECT_EQ(dataSet->WriteEncodedBlock(c.first, c.count, c.withIndependent, c.text), c.result) << c.name;
        EXPECT_EQ(Dependents(*dataSet), (std::vector<double>{0, 10, 20, 30, 40})) << c.name;
        EXPECT_EQ(Independents(*dataSet), (std::vector<double>{0, 1, 2, 3, 4})) << c.name;
        EXPECT_EQ(recorder.Count(), 0u) << c.name;
    }
    auto dataSet = MakeEditDataSet(CountingSegments({5}));
    // A count of zero succeeds without the text being judged, even though this one could not be
    // decoded.
    EXPECT_EQ(dataSet->WriteEncodedBlock(1, 0, false, QByteArray("not base64")), ZDataResultCode::NoError);
    // A gap up to the bound is filled.
    EXPECT_EQ(dataSet->WriteEncodedBlock(5 + 1000000, 1, true, Encoded({1}) + Encoded({2})), ZDataResultCode::NoError);
    // Five old points, a million filler pairs and the one point sent.
    EXPECT_EQ(dataSet->GetSampleCount(), 1000006u);
}

TEST_F(DataSetEncodedBlock, TextStorageTakesNoRawRecords)
{
    auto dataSet = MakeDataSetOf(NumberCache({0, 1}, 0), TextCache({"a", "b"}));
    EXPECT_EQ(dataSet->WriteEncodedBlock(0, 1, false, Encoded({5})), ZDataResultCode::StorageBufferError);
    ZStringDataValue text;
    // Read back as text to show that the refused record has not replaced the stored string.
    ASSERT_EQ(dataSet->GetDependentValueText(0, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("a"));
}

TEST_F(DataSetEncodedBlock, FileThatCannotGrowReachesTheOwner)
{
    FailingFileMappingCalls failing;
    failing.FailAbove(0);
    auto* dependent = new ZDataCache(0);
    // Set before the first write, so that the very first attempt to grow the storage already meets
    // the failure.
    dependent->SetFileMappingCalls(failing);
    FakeDataSetContainer owner;
    auto dataSet = MakeDataSetOf(NumberCache({}, 0), dependent, &owner);
    EXPECT_EQ(dataSet->WriteEncodedBlock(0, 2, true, Encoded({1, 2}) + Encoded({3, 4})),
              ZDataResultCode::FileSystemError);
    // One notice for the whole block, although two points failed to go in. It is checked straight
    // after the write, without waiting.
    EXPECT_EQ(owner.storageFullNotices, 1);
    // The independent column could have taken its values, so a count of zero also shows that the
    // pair of columns stayed in step.
    EXPECT_EQ(dataSet->GetSampleCount(), 0u);
}

TEST_F(DataSetEncodedBlock, BlockWaitsForReadersToFinish)
{
    // Built directly and not through a helper, because the test needs the derived type to get at
    // the lock.
    LockableDataSet dataSet(QUuid::createUuid(), 1, 4095, false, 1, NumberCache({0, 1}, 0), NumberCache({0, 10}, 0),
                            nullptr);
    std::promise<void> reading;
    std::promise<void> done;
    std::thread reader([&] {
        ZDataSetReadLocker locker(dataSet.GetLock());
        reading.set_value();
        done.get_future().wait();
    });
    // The write may start only once the reader holds the lock; otherwise it could finish first and
    // the timeout below would not occur.
    reading.get_future().wait();
    // The async policy is required: a deferred task would not run until get() and wait_for would
    // report deferred instead of timeout.
    auto write = std::async(std::launch::async, [&] { return dataSet.WriteEncodedBlock(0, 1, false, Encoded({5})); });
    // An EXPECT, so that a failure still goes on to release and join the reader. Leaving the test
    // here would destroy a joinable thread, which ends the program.
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    done.set_value();
    reader.join();
    ASSERT_EQ(write.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(write.get(), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(dataSet), (std::vector<double>{5, 10}));
}

TEST_F(DataSetEncodedBlock, WhatTheDataSetEncodesWritesBackUnchanged)
{
    auto source = MakeEditDataSet(CountingSegments({4}));
    QUuid id;
    // The exclusion is an attribute of the value and not part of the number, so it arrives in the
    // target only if the records carry attributes too.
    ASSERT_EQ(source->ExcludeRange(id, 1, 1), ZDataResultCode::NoError);
    char* text = nullptr;
    ASSERT_EQ(source->EncodeBlock(0, 4, 0, true, &text), ZDataResultCode::NoError);
    const QByteArray encoded(text);
    // EncodeBlock hands over an array that the caller must free; the QByteArray above has already
    // copied the text.
    delete[] text;
    auto target = MakeEditDataSet({});
    ASSERT_EQ(target->WriteEncodedBlock(0, 4, true, encoded), ZDataResultCode::NoError);
    EXPECT_EQ(Dependents(*target), Dependents(*source));
    EXPECT_EQ(Independents(*target), Independents(*source));
    EXPECT_TRUE(target->HasExcludedInRange(1, 1));
    EXPECT_FALSE(target->HasExcludedInRange(2, 3));
    // An excluded value keeps its number, so none of the four may have turned into NaN.
    EXPECT_EQ(Count(Dependents(*target), false), 4);
}

}  // namespace
