/*
 * Exercises ZReferenceCache, a row storage in which a row holds either its own number or a
 * reference to an index in a column, looked up when the row is read. Tests fill a cache through
 * Fill, read it back and compare the results as raw records. In most columns sample i is 100 + i,
 * so a resolved number tells which index it came from. The fake column logs its range reads in
 * blockReads and fails on request through failWith. Larger groups consist of a case struct, one
 * TEST_P body and a list of named cases; the look-up groups run without a column, since they need
 * the stored rows alone.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "data/adapters/FakeSourceAdapter.h"
#include "data/datasets/FakeDataInfo.h"
#include "data/storage/FailingFileMappingCalls.h"
#include "data/storage/StagingFolder.h"
#include "data/storage/ZReferenceCache.h"

namespace ZReferenceCacheTests {

namespace {

using AdapterTests::FakeDataInfo;
using AdapterTests::FakeSourceAdapter;
using Code = ZDataResultCode;
using TestSupport::StagingFolder;

// Row notation: a value of its own, a reference to a column index, an empty row.
ZDataValue Value(double number, quint32 flags = 0)
{
    return ZDataValue(flags, number);
}

ZDataValue Ref(double columnIndex)
{
    return ZDataValue(ZDataValue::Reference, columnIndex);
}

// A reference row of the imaginary kind, which refers to column index 0.
ZDataValue ImaginaryRef(double number)
{
    // The number is kept in the row but does not count as an index: ImaginaryRef(5) is expected to
    // read column index 0, hence 100.
    ZDataValue row(number);
    row.SetAttributes(ZDataValue::Reference | ZDataValue::KindImaginary);
    return row;
}

ZDataValue Empty()
{
    // Its raw record is {0, 0.0}, which is also what a reference that could not be resolved inside
    // a block turns into.
    return ZDataValue();
}

// A value as its raw record, so that kinds and flags are compared exactly.
struct Raw {
    quint32 attributes;
    double number;

    // Compares both fields without tolerance, so a number that is right but still carries the
    // Reference flag counts as a mismatch.
    bool operator==(const Raw& other) const = default;
    // GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The
    // attributes print in hex so that single flags can be read, and std::dec restores the base for
    // what follows.
    friend void PrintTo(const Raw& raw, std::ostream* os)
    {
        *os << "{0x" << std::hex << raw.attributes << std::dec << ", " << raw.number << "}";
    }
};

std::vector<Raw> RawOf(const QVector<ZDataValue>& values)
{
    std::vector<Raw> raws;
    for (const ZDataValue& value : values)
        raws.push_back({value.GetAttributes(), value.GetStoredValue()});
    return raws;
}

// Lets expected rows be written with the row helpers in a brace list, passing through the same
// conversion as the rows actually read.
std::vector<Raw> RawOf(std::initializer_list<ZDataValue> values)
{
    return RawOf(QVector<ZDataValue>(values));
}

// A column of count values whose value at index i is 100 + i.
QVector<double> Column(int count)
{
    QVector<double> values;
    // Column(13) has indexes 0 to 12 and ends with 112, so Ref(12) resolves while Ref(13) lies
    // past the end.
    for (int i = 0; i < count; ++i)
        values.append(100.0 + i);
    return values;
}

// A column whose reader names a data set, so that its live state shows.
class ColumnOfDataSet : public FakeSourceAdapter {
public:
    using FakeSourceAdapter::FakeSourceAdapter;

    // Hands out the address of a member, so the pointer is valid only as long as this column
    // exists.
    ZData::IDataInfo* GetDataInfo() override { return &dataSet; }

    // Public so that a test can switch live after the cache has been connected, and see the next
    // committed count follow.
    FakeDataInfo dataSet;
};

class ReferenceCacheTest : public testing::Test {
protected:
    // Returns void because the ASSERT macros need it. A failed assertion leaves only this helper,
    // not the calling test. The cache must be empty beforehand, as its count is compared with the
    // number of rows passed in.
    static void Fill(ZReferenceCache& cache, const QVector<ZDataValue>& rows)
    {
        ASSERT_EQ(cache.AppendValues(rows), Code::NoError);
        ASSERT_EQ(cache.GetCount(), static_cast<unsigned>(rows.size()));
    }

    // Every row as GetValues resolves it.
    static std::vector<Raw> AllRows(const ZReferenceCache& cache)
    {
        // GetValues takes the count by reference and writes back how many rows it delivered, so it
        // needs a variable.
        unsigned count = cache.GetCount();
        QVector<ZDataValue> rows;
        // Row 0 of an empty cache is already outside and would answer InvalidIndex, so an empty
        // cache gives an empty list without a read.
        if (count > 0) {
            EXPECT_EQ(cache.GetValues(0, count, rows), Code::NoError);
        }
        return RawOf(rows);
    }

    // A member rather than a local, so it exists before the test body runs and outlasts the caches
    // created there.
    StagingFolder m_staging;
};

// ---- Block reads ----

struct BlockCase {
    const char* name;
    QVector<ZDataValue> rows;
    // References to this index or above have lost their sample.
    int columnCount;
    unsigned first;
    // May reach past the last row; the read then cuts it.
    unsigned asked;
    // Its size is also the count that GetValues must write back.
    std::vector<Raw> expected;
};

class ReferenceCacheBlockTest : public ReferenceCacheTest, public testing::WithParamInterface<BlockCase> {};

// The limit is at most one column read, not exactly one, because a block without references need
// not touch the column.
TEST_P(ReferenceCacheBlockTest, ResolvesTheReferencesOfABlockInOneColumnRead)
{
    const BlockCase& test = GetParam();
    FakeSourceAdapter column(Column(test.columnCount));
    ZReferenceCache cache(&column);
    Fill(cache, test.rows);

    unsigned count = test.asked;
    QVector<ZDataValue> rows;
    ASSERT_EQ(cache.GetValues(test.first, count, rows), Code::NoError);
    EXPECT_EQ(RawOf(rows), test.expected);
    EXPECT_EQ(count, test.expected.size());
    EXPECT_LE(column.blockReads.size(), 1);
}

const quint32 kReal = ZDataValue::KindReal;
const quint32 kRef = ZDataValue::Reference | kReal;

// Lost references depend on position. At the end they are dropped and the count shrinks; before
// another row they become empty, so later rows keep their places. In Ref(10), Ref(15), Ref(11)
// over 13 samples, 15 is not covered and Ref(11) comes out empty too, although index 11 exists. An
// imaginary reference after Ref(1) does the same, as index 0 lies before the start of the read.
// Descending references, 12 then 10, come back with their Reference flag although the code is
// NoError, so a caller can still meet unresolved rows. Fractions truncate: 2.5 reads index 2,
// giving 102.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ReferenceCacheBlockTest,
    testing::Values(
        BlockCase{"ValueAndReferences", {Value(1.5), Ref(10), Ref(12)}, 13, 0, 3, {{kReal, 1.5}, {kReal, 110}, {kReal, 112}}},
        BlockCase{"TrailingReferenceTheColumnLostIsDropped", {Value(1.5), Ref(10), Ref(12)}, 11, 0, 3,
                  {{kReal, 1.5}, {kReal, 110}}},
        BlockCase{"LostReferenceInsideIsEmptied", {Ref(10), Ref(12), Value(7.0)}, 11, 0, 3,
                  {{kReal, 110}, {0, 0.0}, {kReal, 7.0}}},
        BlockCase{"ReferencesAfterOneOutsideTheReadStayUnresolved", {Ref(10), Ref(15), Ref(11), Value(7.0)}, 13, 0, 4,
                  RawOf({Value(110), Empty(), Empty(), Value(7.0)})},
        BlockCase{"ValuesAsStored", {Value(1.0, ZDataValue::Pending), Empty(), Value(3.0)}, 0, 1, 5,
                  {{0, 0.0}, {kReal, 3.0}}},
        BlockCase{"ReferencesOutOfOrderStayAsStored", {Ref(12), Ref(10)}, 13, 0, 2, {{kRef, 12}, {kRef, 10}}},
        BlockCase{"CountIsCutAndOnlyTheBlockIsResolved", {Ref(0), Ref(1), Ref(2), Ref(3)}, 4, 1, 2,
                  {{kReal, 101}, {kReal, 102}}},
        BlockCase{"ImaginaryReferenceRefersToIndexZero", {ImaginaryRef(5), Ref(1)}, 2, 0, 2,
                  {{kReal, 100}, {kReal, 101}}},
        BlockCase{"ReferenceNoIndexCanHoldStaysUnresolved", {Ref(1), Ref(-7), Value(2.0)}, 3, 0, 3,
                  {{kReal, 101}, {0, 0.0}, {kReal, 2.0}}},
        BlockCase{"OneRunReadsAsTheColumnRange", {Ref(1), Ref(2), Ref(3)}, 5, 0, 3,
                  {{kReal, 101}, {kReal, 102}, {kReal, 103}}},
        BlockCase{"OneRunPastTheColumnEndIsCut", {Ref(3), Ref(4), Ref(5), Ref(6)}, 5, 0, 4,
                  {{kReal, 103}, {kReal, 104}}},
        BlockCase{"FractionInsideARunTruncates", {Ref(1), Ref(2.5), Ref(3)}, 5, 0, 3,
                  {{kReal, 101}, {kReal, 102}, {kReal, 103}}},
        BlockCase{"ImaginaryReferenceInsideARunRefersToIndexZero", {Ref(1), ImaginaryRef(2), Ref(3), Value(7.0)}, 5,
                  0, 4, RawOf({Value(101), Empty(), Empty(), Value(7.0)})},
        BlockCase{"OwnRowInsideARunStaysItsOwn", {Ref(1), Value(7.0), Ref(3)}, 5, 0, 3,
                  {{kReal, 101}, {kReal, 7.0}, {kReal, 103}}}),
    [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST_F(ReferenceCacheTest, ReadsTheSmallestColumnRangeCoveringTheReferences)
{
    FakeSourceAdapter column(Column(50));
    ZReferenceCache cache(&column);
    Fill(cache, {Value(1.0), Ref(20), Value(2.0), Ref(24), Ref(30)});
    unsigned count = 5;
    QVector<ZDataValue> rows;
    ASSERT_EQ(cache.GetValues(0, count, rows), Code::NoError);
    ASSERT_EQ(column.blockReads.size(), 1);
    // The lowest index is 20 and the highest 30, which makes 30 - 20 + 1 = 11 samples. The value
    // rows in between do not split the read.
    EXPECT_EQ(column.blockReads[0], qMakePair(20u, 11u));
}

TEST_F(ReferenceCacheTest, ReadsOutsideTheRowsAnswerInvalidIndex)
{
    FakeSourceAdapter column(Column(3));
    ZReferenceCache cache(&column);
    unsigned count = 1;
    QVector<ZDataValue> rows;
    EXPECT_EQ(cache.GetValues(0, count, rows), Code::InvalidIndex);
    Fill(cache, {Ref(0)});
    EXPECT_EQ(cache.GetValues(1, count, rows), Code::InvalidIndex);
    // Starts with a number, so the last check shows that a failing GetValue empties its output
    // instead of leaving the old content.
    ZDataValue value(5.0);
    EXPECT_EQ(cache.GetValue(1, value), Code::InvalidIndex);
    EXPECT_FALSE(value.IsPresent());
}

TEST_F(ReferenceCacheTest, AFailingColumnReadIsAnsweredWithTheRowsAsStored)
{
    // NoError in failWith means that no failure is forced. With 5 samples and references starting
    // at 10, the column itself then refuses the range, which must surface as InvalidIndex.
    struct {
        QVector<ZDataValue> rows;
        int columnCount;
        Code failWith;
        Code expected;
    } const cases[] = {
        {{Value(1.5), Ref(10), Ref(12)}, 13, Code::NoDataConnection, Code::NoDataConnection},
        // Every reference lies past the column's end: the column refuses the read.
        {{Value(1.5), Ref(10), Ref(12)}, 5, Code::NoError, Code::InvalidIndex},
        // One run of references, read as the column's range.
        {{Ref(10), Ref(11), Ref(12)}, 13, Code::NoDataConnection, Code::NoDataConnection},
        {{Ref(10), Ref(11), Ref(12)}, 5, Code::NoError, Code::InvalidIndex},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(RawOf(test.rows)) + " over " + std::to_string(test.columnCount));
        FakeSourceAdapter column(Column(test.columnCount));
        column.failWith = test.failWith;
        ZReferenceCache cache(&column);
        Fill(cache, test.rows);
        // More than the three rows present, to show that the count is cut even when the column
        // read fails. The rows delivered then still carry their references.
        unsigned count = 7;
        QVector<ZDataValue> rows;
        EXPECT_EQ(cache.GetValues(0, count, rows), test.expected);
        EXPECT_EQ(count, 3u);
        EXPECT_EQ(RawOf(rows), RawOf(test.rows));
    }
}

// The first rows found to be one run of references are read again as the
// column's range without a check; every change of the rows must end what is
// known of them where it changed them.
struct KnownRunCase {
    const char* name;
    // Changes the rows after they were read as Ref(0) .. Ref(3).
    void (*change)(ZReferenceCache&);
    std::vector<Raw> expected;
};

class ReferenceCacheKnownRunTest : public ReferenceCacheTest, public testing::WithParamInterface<KnownRunCase> {};

TEST_P(ReferenceCacheKnownRunTest, ReadsTheRowsAsTheyAreAfterAChange)
{
    FakeSourceAdapter column(Column(20));
    ZReferenceCache cache(&column);
    Fill(cache, {Ref(0), Ref(1), Ref(2), Ref(3)});
    // Reads rows 0 and 1, then 2 and 3, then 1 to 3, so the last range overlaps both earlier ones.
    // These reads give the cache the chance to learn the run before the rows change.
    for (const auto& [first, asked] : {std::pair{0u, 2u}, {2u, 2u}, {1u, 3u}}) {
        unsigned count = asked;
        QVector<ZDataValue> rows;
        ASSERT_EQ(cache.GetValues(first, count, rows), Code::NoError);
        EXPECT_EQ(rows.size(), static_cast<int>(asked));
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].GetStoredValue(), 100.0 + first + i) << "row " << first + i;
        // Row i refers to index i here, so the row range and the column range are the same pair.
        EXPECT_EQ(column.blockReads.last(), qMakePair(first, asked));
    }
    // An ASSERT that fails inside the change ends only that function; the comparison below still
    // runs.
    GetParam().change(cache);
    EXPECT_EQ(AllRows(cache), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReferenceCacheKnownRunTest,
    testing::Values(
        KnownRunCase{"Appended",
                     [](ZReferenceCache& cache) { ASSERT_EQ(cache.AppendValues({Ref(4), Value(9.0)}), Code::NoError); },
                     RawOf({Value(100), Value(101), Value(102), Value(103), Value(104), Value(9.0)})},
        KnownRunCase{"RemovedAndAppended",
                     [](ZReferenceCache& cache) {
                         // Both ends are included, so rows 2 and 3 go. If the run were still taken
                         // to be four rows long, the new rows would read as 102 and 103 instead of
                         // 109 and 110.
                         ASSERT_EQ(cache.RemoveRange(2, 3), Code::NoError);
                         ASSERT_EQ(cache.AppendValues({Ref(9), Ref(10)}), Code::NoError);
                     },
                     RawOf({Value(100), Value(101), Value(109), Value(110)})},
        KnownRunCase{"ClearedAndRefilled",
                     [](ZReferenceCache& cache) {
                         // Row 0 is Ref(0) again afterwards, so only row 1 gives a stale run away:
                         // it would show 101 instead of its own 7.0.
                         cache.Clear();
                         ASSERT_EQ(cache.AppendValues({Ref(0), Value(7.0), Ref(2), Ref(3)}), Code::NoError);
                     },
                     RawOf({Value(100), Value(7.0), Value(102), Value(103)})},
        KnownRunCase{"ClosedAndRefilled",
                     [](ZReferenceCache& cache) {
                         // The cache takes rows again after closing, starting at row 0. Here the
                         // own value sits in row 2, where a remembered run would give 102.
                         cache.CloseFile(false);
                         ASSERT_EQ(cache.AppendValues({Ref(0), Ref(1), Value(7.0), Ref(3)}), Code::NoError);
                     },
                     RawOf({Value(100), Value(101), Value(7.0), Value(103)})},
        // Rows 2 and 3 form a run of their own, from another column index:
        // it must not be taken to continue the first one.
        KnownRunCase{"AnotherRunAfterIt",
                     [](ZReferenceCache& cache) {
                         ASSERT_EQ(cache.RemoveRange(2, 3), Code::NoError);
                         ASSERT_EQ(cache.AppendValues({Ref(5), Ref(6)}), Code::NoError);
                         // Reading rows 2 and 3 alone shows the cache a run that starts at index
                         // 5. Joined to the first run, these rows would later read as 102 and 103
                         // rather than 105 and 106.
                         unsigned count = 2;
                         QVector<ZDataValue> rows;
                         ASSERT_EQ(cache.GetValues(2, count, rows), Code::NoError);
                     },
                     RawOf({Value(100), Value(101), Value(105), Value(106)})}),
    [](const testing::TestParamInfo<KnownRunCase>& info) { return info.param.name; });

TEST_F(ReferenceCacheTest, WithoutAReferenceSourceOnlyValueRowsRead)
{
    ZReferenceCache cache(nullptr);
    Fill(cache, {Value(2.5), Ref(1)});
    ZDataValue value;
    EXPECT_EQ(cache.GetValue(0, value), Code::NoError);
    EXPECT_EQ(RawOf({value}), RawOf({Value(2.5)}));
    // The previous read left 2.5 in value; the failing one must clear it.
    EXPECT_EQ(cache.GetValue(1, value), Code::UnitializedStorage);
    EXPECT_FALSE(value.IsPresent());

    unsigned count = 2;
    QVector<ZDataValue> rows;
    EXPECT_EQ(cache.GetValues(0, count, rows), Code::UnitializedStorage);
    // Without the reference row in the block no source is needed, so the same call now succeeds.
    count = 1;
    EXPECT_EQ(cache.GetValues(0, count, rows), Code::NoError);
    EXPECT_EQ(RawOf(rows), RawOf({Value(2.5)}));
}

TEST_F(ReferenceCacheTest, ASingleReferenceReadsThroughTheColumnAndFollowsIt)
{
    FakeSourceAdapter column(Column(3));
    ZReferenceCache cache(&column);
    Fill(cache, {Ref(2), Ref(3)});
    ZDataValue value;
    ASSERT_EQ(cache.GetValue(0, value), Code::NoError);
    EXPECT_EQ(value.GetStoredValue(), 102.0);
    // A changed sample shows at once: nothing is copied.
    column.dependent[2] = Value(-4.0);
    ASSERT_EQ(cache.GetValue(0, value), Code::NoError);
    EXPECT_EQ(value.GetStoredValue(), -4.0);
    // Index 3 is past the end of a column of three samples. The row itself stays intact and
    // becomes readable once a longer column is set.
    EXPECT_EQ(cache.GetValue(1, value), Code::InvalidIndex);

    FakeSourceAdapter other(Column(5));
    cache.SetReferenceSource(&other);
    ASSERT_EQ(cache.GetValue(1, value), Code::NoError);
    EXPECT_EQ(value.GetStoredValue(), 103.0);
}

// ---- Empty blocks ----

struct EmptyBlockCase {
    const char* name;
    QVector<ZDataValue> rows;
    unsigned first;
    unsigned asked;
    Code code;
    // Rows really covered: asking for 5 of 2 rows must write back 2.
    unsigned count;
    bool allEmpty;
};

class ReferenceCacheEmptyBlockTest : public ReferenceCacheTest, public testing::WithParamInterface<EmptyBlockCase> {};

TEST_P(ReferenceCacheEmptyBlockTest, TellsWhetherTheResolvedBlockHoldsAValue)
{
    const EmptyBlockCase& test = GetParam();
    FakeSourceAdapter column(Column(4));
    // Makes Ref(3) a reference that resolves properly, but to a sample without a value.
    column.dependent[3] = Empty();
    ZReferenceCache cache(&column);
    Fill(cache, test.rows);
    unsigned count = test.asked;
    // Starts as the opposite of the expected answer, so a call that never writes it fails the
    // test.
    bool allEmpty = !test.allEmpty;
    EXPECT_EQ(cache.IsBlockEmpty(test.first, count, allEmpty), test.code);
    EXPECT_EQ(count, test.count);
    EXPECT_EQ(allEmpty, test.allEmpty);
}

// Emptiness is judged after resolving. With four samples, Ref(9) is lost inside its block and
// counts as an empty row, so that block still has three rows and is empty throughout.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ReferenceCacheEmptyBlockTest,
    testing::Values(EmptyBlockCase{"EmptyThenValue", {Empty(), Value(2.0)}, 0, 2, Code::NoError, 2, false},
                    EmptyBlockCase{"AllEmpty", {Empty(), Empty()}, 0, 2, Code::NoError, 2, true},
                    EmptyBlockCase{"ReferenceToAnEmptySample", {Empty(), Ref(3)}, 0, 5, Code::NoError, 2, true},
                    EmptyBlockCase{"ReferenceToAValue", {Empty(), Ref(1)}, 0, 2, Code::NoError, 2, false},
                    EmptyBlockCase{"OnlyTheBlockCounts", {Value(1.0), Empty(), Empty()}, 1, 2, Code::NoError, 2, true},
                    EmptyBlockCase{"LostReferenceInsideIsEmpty", {Ref(3), Ref(9), Empty()}, 0, 3, Code::NoError, 3, true}),
    [](const testing::TestParamInfo<EmptyBlockCase>& info) { return info.param.name; });

TEST_F(ReferenceCacheTest, EmptyBlockFailuresLeaveTheAnswerUnwritten)
{
    ZReferenceCache cache(nullptr);
    Fill(cache, {Empty(), Ref(0)});
    // Row 1 is a reference without a source and row 2 is past the end. In both cases allEmpty
    // keeps its earlier value, so the code must be checked before the answer is used.
    for (const unsigned first : {1u, 2u}) {
        SCOPED_TRACE(first);
        unsigned count = 1;
        bool allEmpty = true;
        EXPECT_EQ(cache.IsBlockEmpty(first, count, allEmpty),
                  first == 1 ? Code::UnitializedStorage : Code::InvalidIndex);
        EXPECT_TRUE(allEmpty);
    }
}

// ---- Reference look-ups ----

struct LastReferenceCase {
    const char* name;
    QVector<ZDataValue> rows;
    ZDataValue columnIndex;
    // A row number, or -1 when no row refers to the index.
    int expected;
};

class ReferenceCacheLastReferenceTest : public ReferenceCacheTest,
                                        public testing::WithParamInterface<LastReferenceCase> {};

TEST_P(ReferenceCacheLastReferenceTest, FindsTheHighestRowReferringToTheIndex)
{
    const LastReferenceCase& test = GetParam();
    ZReferenceCache cache(nullptr);
    if (!test.rows.isEmpty())
        Fill(cache, test.rows);
    EXPECT_EQ(cache.FindLastReferenceTo(test.columnIndex), test.expected);
}

// Matching is stricter than resolving. A reference off by 1e-12 is already outside the tolerance,
// so row 0 wins over row 1. An imaginary row reads index 0 but does not match a search for it.
INSTANTIATE_TEST_SUITE_P(
    LookUps, ReferenceCacheLastReferenceTest,
    testing::Values(
        LastReferenceCase{"Repeated", {Ref(12), Ref(13), Ref(12)}, Value(12), 2},
        LastReferenceCase{"Missing", {Ref(12), Ref(13), Ref(12)}, Value(14), -1},
        LastReferenceCase{"EmptyStorage", {}, Value(0), -1},
        LastReferenceCase{"ValueRowsAreNotReferences", {Ref(3), Value(12), Value(12)}, Value(12), -1},
        LastReferenceCase{"WithinTheEpsilonOnly", {Ref(12), Ref(12 + 1e-12)}, Value(12), 0},
        LastReferenceCase{"ImaginaryRowsNeverMatch", {Ref(0), ImaginaryRef(0)}, Value(0), 0}),
    [](const testing::TestParamInfo<LastReferenceCase>& info) { return info.param.name; });

struct NearestCase {
    const char* name;
    QVector<ZDataValue> rows;
    unsigned row;
    bool forward;
    // The column index found, not the row that holds it; -1 if the search runs out of rows.
    int expected;
};

class ReferenceCacheNearestTest : public ReferenceCacheTest, public testing::WithParamInterface<NearestCase> {};

TEST_P(ReferenceCacheNearestTest, AnswersTheColumnIndexOfTheNearestReference)
{
    const NearestCase& test = GetParam();
    ZReferenceCache cache(nullptr);
    if (!test.rows.isEmpty())
        Fill(cache, test.rows);
    EXPECT_EQ(cache.GetNearestReference(test.row, test.forward), test.expected);
}

// References sit in rows 0 and 3 but name indexes 4 and 9, so an answer that gave the row number
// by mistake would show.
const QVector<ZDataValue> kTwoReferences{Ref(4), Value(1), Value(2), Ref(9)};

// The starting row itself takes part: forward from row 0 gives 4. Past the end the directions
// differ: backward from 10 starts at row 3 and gives 9, while forward from 4 has nothing left and
// gives -1. A stored 6.9 answers 6.
INSTANTIATE_TEST_SUITE_P(
    LookUps, ReferenceCacheNearestTest,
    testing::Values(NearestCase{"Forward", kTwoReferences, 1, true, 9},
                    NearestCase{"Backward", kTwoReferences, 1, false, 4},
                    NearestCase{"ForwardFromAReference", kTwoReferences, 0, true, 4},
                    NearestCase{"BackwardFromAReference", kTwoReferences, 3, false, 9},
                    NearestCase{"BackwardFromPastTheEndStartsAtTheLastRow", kTwoReferences, 10, false, 9},
                    NearestCase{"ForwardFromPastTheEnd", kTwoReferences, 4, true, -1},
                    NearestCase{"ForwardEndsOnAValue", {Ref(4), Value(1), Value(2)}, 2, true, -1},
                    NearestCase{"BackwardEndsOnAValue", {Value(1), Ref(4)}, 0, false, -1},
                    NearestCase{"EmptyStorage", {}, 0, false, -1},
                    NearestCase{"ImaginaryReferenceIsIndexZero", {Value(1), ImaginaryRef(7)}, 0, true, 0},
                    NearestCase{"FractionIsTruncated", {Ref(6.9)}, 0, true, 6}),
    [](const testing::TestParamInfo<NearestCase>& info) { return info.param.name; });

// ---- Removal ----

struct RemovalCase {
    const char* name;
    unsigned first;
    // Included in the removal; a value past the end is cut to the last row.
    unsigned last;
    Code code;
    std::vector<double> remaining;  // column values the rows still show
};

class ReferenceCacheRemovalTest : public ReferenceCacheTest, public testing::WithParamInterface<RemovalCase> {};

TEST_P(ReferenceCacheRemovalTest, MovesTheLaterRowsDown)
{
    const RemovalCase& test = GetParam();
    FakeSourceAdapter column(Column(10));
    ZReferenceCache cache(&column);
    QVector<ZDataValue> rows;
    // Row i shows 100 + i, so the remaining numbers tell which original rows survived.
    for (int i = 0; i < 10; ++i)
        rows.append(Ref(i));
    Fill(cache, rows);

    EXPECT_EQ(cache.RemoveRange(test.first, test.last), test.code);
    std::vector<Raw> expected;
    for (double number : test.remaining)
        expected.push_back({kReal, number});
    EXPECT_EQ(AllRows(cache), expected);

    // The write position follows: the next row lands right after the kept ones.
    ASSERT_EQ(cache.AppendValue(Value(-1.0)), Code::NoError);
    // Holds after refused removals too: with ten rows kept, the new row makes eleven.
    EXPECT_EQ(cache.GetCount(), test.remaining.size() + 1);
    expected.push_back({kReal, -1.0});
    EXPECT_EQ(AllRows(cache), expected);
}

// An inverted range or a first row outside answers InvalidIndex and leaves all ten rows. Removing
// 3 to 5 puts 106 directly after 102.
INSTANTIATE_TEST_SUITE_P(
    Removal, ReferenceCacheRemovalTest,
    testing::Values(
        RemovalCase{"LastBelowFirst", 5, 2, Code::InvalidIndex, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
        RemovalCase{"FirstOutside", 10, 12, Code::InvalidIndex, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
        RemovalCase{"LastCutToTheEnd", 2, 100, Code::NoError, {100, 101}},
        RemovalCase{"Middle", 3, 5, Code::NoError, {100, 101, 102, 106, 107, 108, 109}},
        RemovalCase{"OneRow", 0, 0, Code::NoError, {101, 102, 103, 104, 105, 106, 107, 108, 109}},
        RemovalCase{"Everything", 0, 9, Code::NoError, {}}),
    [](const testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

TEST_F(ReferenceCacheTest, LookUpsSeeTheShiftedReferences)
{
    ZReferenceCache cache(nullptr);
    Fill(cache, {Ref(0), Value(1), Ref(2), Value(3), Ref(4)});
    // Leaves Ref(0), Value(3), Ref(4): the reference to 4 moves from row 4 to row 2, and the one
    // to 2 is gone.
    ASSERT_EQ(cache.RemoveRange(1, 2), Code::NoError);
    EXPECT_EQ(cache.FindLastReferenceTo(Value(4)), 2);
    EXPECT_EQ(cache.FindLastReferenceTo(Value(2)), -1);
    EXPECT_EQ(cache.GetNearestReference(1, true), 4);
    EXPECT_EQ(cache.GetNearestReference(1, false), 0);
}

// ---- Appends ----

TEST_F(ReferenceCacheTest, AppendsThatCannotGrowWriteNothing)
{
    // Declared before the cache that is given it, so it is destroyed after that cache.
    TestSupport::FailingFileMappingCalls calls;
    ZReferenceCache cache(nullptr);
    cache.SetFileMappingCalls(calls);
    ASSERT_TRUE(cache.Reserve(ZStorageCacheBase::MinReserveCount));
    Fill(cache, {Value(1.0)});
    // Sets the limit at the bytes of exactly MinReserveCount rows. The cast comes first so that
    // the product is formed in 64 bits.
    calls.FailAbove(static_cast<qint64>(ZStorageCacheBase::MinReserveCount) * ZStorageCacheBase::ValueElementSize);

    // With one row present this is one row too many. The block is refused whole rather than filled
    // up to the limit.
    EXPECT_EQ(cache.AppendValues(QVector<ZDataValue>(ZStorageCacheBase::MinReserveCount, Value(2.0))),
              Code::FileSystemError);
    EXPECT_EQ(cache.GetCount(), 1u);
    // What still fits is taken.
    EXPECT_EQ(cache.AppendValues(QVector<ZDataValue>(ZStorageCacheBase::MinReserveCount - 1, Value(2.0))),
              Code::NoError);
    EXPECT_EQ(cache.GetCount(), ZStorageCacheBase::MinReserveCount);
    EXPECT_EQ(cache.AppendValue(Value(3.0)), Code::FileSystemError);
    EXPECT_EQ(cache.GetCount(), ZStorageCacheBase::MinReserveCount);
}

TEST_F(ReferenceCacheTest, ClearEmptiesAndANewOutputKeepsTheReferenceSource)
{
    FakeSourceAdapter column(Column(2));
    ZReferenceCache cache(&column);
    Fill(cache, {Ref(1), Value(4.0)});
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0u);

    std::unique_ptr<ZStorageCacheBase> fresh = cache.CreateEmpty();
    // A cast to a reference throws std::bad_cast on a wrong type, which fails the test. The result
    // refers into fresh and is valid only as long as that owner.
    auto& output = dynamic_cast<ZReferenceCache&>(*fresh);
    EXPECT_EQ(output.GetReferenceSource(), &column);
    EXPECT_EQ(output.GetCount(), 0u);
    EXPECT_EQ(cache.Clone(), nullptr);
    EXPECT_EQ(cache.GetStorageType(), IDataStorage::ReferenceCacheType);
}

// ---- Committed count ----

TEST_F(ReferenceCacheTest, CommittedCountNeedsALiveDataSetBehindTheSource)
{
    ZReferenceCache cache(nullptr);
    Fill(cache, {Value(1.0), Value(2.0, ZDataValue::Pending)});
    EXPECT_EQ(cache.GetCommittedCount(), 0u);

    FakeSourceAdapter withoutDataSet(Column(1));
    cache.SetReferenceSource(&withoutDataSet);
    EXPECT_EQ(cache.GetCommittedCount(), 0u);

    ColumnOfDataSet column(Column(1));
    cache.SetReferenceSource(&column);
    // While the data set is not live, pending rows count as well. Once live is set, counting stops
    // before the pending row 1, leaving 1.
    EXPECT_EQ(cache.GetCommittedCount(), 2u);
    column.dataSet.live = true;
    EXPECT_EQ(cache.GetCommittedCount(), 1u);
}

TEST_F(ReferenceCacheTest, LiveCommittedCountStopsAtTheFirstPendingResolvedRow)
{
    // More rows than one block read takes, the first pending sample in the
    // second block.
    constexpr int kRows = 150000;
    // Falls 20000 rows into the second block, so the count must add the whole first block to a
    // part of the second.
    constexpr int kFirstPending = 120000;
    ColumnOfDataSet column(Column(kRows));
    column.dataSet.live = true;
    for (int i = kFirstPending; i < kRows; ++i)
        column.dependent[i] = Value(i, ZDataValue::Pending);
    ZReferenceCache cache(&column);
    QVector<ZDataValue> rows;
    for (int i = 0; i < kRows; ++i)
        rows.append(Ref(i));
    Fill(cache, rows);

    EXPECT_EQ(cache.GetCommittedCount(), static_cast<unsigned>(kFirstPending));
    // The second request asks only for the 50000 rows left. Row i refers to index i, so these
    // column ranges also show how the rows were split.
    const QVector<QPair<unsigned, unsigned>> blocks{{0u, 100000u}, {100000u, 50000u}};
    EXPECT_EQ(column.blockReads, blocks);
}

TEST_F(ReferenceCacheTest, LiveCommittedCountEndsWhereRowsCannotBeRead)
{
    ColumnOfDataSet column(Column(3));
    column.dataSet.live = true;
    ZReferenceCache cache(&column);
    Fill(cache, {Ref(0), Ref(1), Ref(7), Value(1.0)});
    // Ref(7) is lost but lies before another row, so it becomes an empty row that is not pending
    // and counts along with the rest.
    EXPECT_EQ(cache.GetCommittedCount(), 4u);

    column.failWith = Code::NoDataConnection;
    // When the block read fails nothing counts, not even the row with its own value.
    EXPECT_EQ(cache.GetCommittedCount(), 0u);
    column.failWith = Code::NoError;
    // Takes away the last row, which makes the lost Ref(7) the trailing one.
    cache.RemoveRange(3, 3);
    // The lost reference at the end is dropped: the rows before it count.
    EXPECT_EQ(cache.GetCommittedCount(), 2u);
}

}  // namespace

}  // namespace ZReferenceCacheTests
