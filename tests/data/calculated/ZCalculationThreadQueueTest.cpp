/*
 * Checks how ZCalculationThread queues orders and what a finished order leaves in the data set.
 * The merge cases use a thread that is never started, so the queue can be read back as it stands.
 * The later cases use a synchronous thread: Start hands it the formula and the data set, and
 * QueueOrder has carried out the order by the time it returns, so rows and owner notices can be
 * checked on the next line. The last group runs an order through the plain formula and through one
 * that answers in short blocks, and expects the same rows from both.
 */
#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/ZCalculationThread.h"
#include "data/calculated/ZCalculationWorkOrder.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZCalculationThreadQueueTests {

namespace {

using CalculationTests::RecordingThreadOwner;
using CalculationTests::ScaleFormula;
using Range = ZCalculationThread::QueuedRange;

// The exact size is part of the check, so a new member that enlarges the record fails here even if
// the flags still start out false.
TEST(WorkOrder, IsAThirtyTwoByteRecordMadeEmpty)
{
    const ZCalculationWorkOrder order;
    EXPECT_EQ(sizeof(order), 32u);
    EXPECT_FALSE(order.live);
    EXPECT_FALSE(order.rowIndexed);
    EXPECT_FALSE(order.replaceFromStart);
    EXPECT_TRUE(order.dependentValues.isEmpty());
}

// One queue history and the ranges it must leave. A range reads kind, first row, last row, live,
// and both row numbers are included. The name becomes the suffix of the test name, so it must be
// unique and made of letters, digits or underscores.
struct MergeCase {
    std::string name;
    QVector<Range> queued;
    QVector<Range> expected;
};

class QueueMerging : public ::testing::TestWithParam<MergeCase> {};

TEST_P(QueueMerging, MergesTouchingRangesOfOneKind)
{
    // Never started, so every order stays queued.
    ZCalculationThread thread(false, nullptr);
    // The orders go in one at a time and are merged on arrival, so the sequence within the list is
    // part of the case.
    for (const Range& r : GetParam().queued)
        thread.QueueOrder(r.kind, r.start, r.end, r.live, false);
    EXPECT_EQ(thread.GetQueuedRanges(), GetParam().expected);
}

// Ranges 10..19 and 20..29 touch and become 10..29, while 21..25 leaves row 20 uncovered and stays
// apart. An overlap merges when the new range reaches past an end: 15..25 stretches 10..19 to
// 10..25, but 15..18 adds no row and stays an order of its own. The limit counts rows with both
// ends included: 0..499999 is 500000 rows and merges, 0..500010 would be 500011 and does not.
// 10..500009 is already full, so 0..9 cannot join it.
INSTANTIATE_TEST_SUITE_P(
    Orders, QueueMerging,
    ::testing::Values(
        MergeCase{"AppendsThatContinueMerge", {{1, 10, 19, false}, {1, 20, 29, false}}, {{1, 10, 29, false}}},
        MergeCase{"ARangeInsideStaysApart",
                  {{1, 10, 19, false}, {1, 20, 29, false}, {1, 15, 18, false}},
                  {{1, 10, 29, false}, {1, 15, 18, false}}},
        MergeCase{"AnOverlapReachingPastMerges", {{1, 10, 19, false}, {1, 15, 25, false}}, {{1, 10, 25, false}}},
        MergeCase{"ARangeJustBeforeJoins", {{1, 10, 19, false}, {1, 5, 9, false}}, {{1, 5, 19, false}}},
        MergeCase{"AnOverlapFromBeforeTakesTheLargerEnd", {{1, 10, 19, false}, {1, 5, 25, false}},
                  {{1, 5, 25, false}}},
        MergeCase{"AGapBeforeStaysApart", {{1, 10, 19, false}, {1, 3, 7, false}},
                  {{1, 10, 19, false}, {1, 3, 7, false}}},
        MergeCase{"AGapAfterStaysApart", {{1, 10, 19, false}, {1, 21, 25, false}},
                  {{1, 10, 19, false}, {1, 21, 25, false}}},
        MergeCase{"DeletionsNeverMerge", {{4, 10, 10, false}, {4, 11, 11, false}},
                  {{4, 10, 10, false}, {4, 11, 11, false}}},
        MergeCase{"OtherKindsStayApart", {{1, 10, 19, false}, {3, 20, 29, false}},
                  {{1, 10, 19, false}, {3, 20, 29, false}}},
        MergeCase{"OnlyTheLastOrderTakesMore", {{1, 10, 19, false}, {3, 0, 5, false}, {1, 20, 29, false}},
                  {{1, 10, 19, false}, {3, 0, 5, false}, {1, 20, 29, false}}},
        MergeCase{"ALiveRangeMakesTheMergedOrderLive", {{1, 10, 19, false}, {1, 20, 29, true}},
                  {{1, 10, 29, true}}},
        MergeCase{"NoOrderGrowsPastHalfAMillionRows", {{1, 0, 499990, false}, {1, 499991, 500010, false}},
                  {{1, 0, 499990, false}, {1, 499991, 500010, false}}},
        MergeCase{"NorWhenJoiningFromBefore", {{1, 10, 500009, false}, {1, 0, 9, false}},
                  {{1, 10, 500009, false}, {1, 0, 9, false}}},
        MergeCase{"HalfAMillionRowsExactlyStillMerge", {{1, 0, 499990, false}, {1, 499991, 499999, false}},
                  {{1, 0, 499999, false}}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// A synchronous thread over a data set of ten counting rows (independent
// value the row, value ten times the row).
class SynchronousThread : public ::testing::Test {
protected:
    SynchronousThread() : dataSet(TestSupport::MakeDataSet(TestSupport::CountingSegments({10}))) {}

    // Copies each row as a pair of independent and dependent value, so a test can tell which row a
    // value belongs to after others were dropped and positions shifted.
    std::vector<std::pair<double, double>> Rows() const
    {
        std::vector<std::pair<double, double>> rows;
        for (unsigned i = 0; i < dataSet->GetSampleCount(); ++i) {
            ZDataValue x;
            ZDataValue y;
            dataSet->GetIndependentValue(i, x);
            dataSet->GetDependentValue(i, y);
            rows.emplace_back(x.GetStoredValue(), y.GetStoredValue());
        }
        return rows;
    }

    // The end row is included. A failed Start returns from this helper alone, not from the test:
    // no order is queued, and the test goes on to check unchanged rows.
    void Run(int kind, unsigned start, unsigned end)
    {
        ASSERT_TRUE(thread.Start(&formula, nullptr, {}, dataSet.get()));
        thread.QueueOrder(kind, start, end, false, false);
    }

    // Declaration order matters. The staging folder exists before the data set is made, and the
    // thread, declared last, is destroyed first, while the formula, owner and data set it was
    // given still exist.
    TestSupport::StagingFolder staging;
    std::unique_ptr<ZDataSet> dataSet;
    ScaleFormula formula{3.0};
    RecordingThreadOwner owner;
    ZCalculationThread thread{true, &owner};
};

TEST_F(SynchronousThread, RecomputesRowsAtOnceAndTellsTheOwner)
{
    // Kind 3 rewrites rows that exist. With a scale of 3, row 2 goes from 20 to 6 and row 4 from
    // 40 to 12; rows 1 and 5 lie just outside the range and keep ten times their row.
    Run(3, 2, 4);
    EXPECT_EQ(Rows()[1], std::make_pair(1.0, 10.0));
    EXPECT_EQ(Rows()[2], std::make_pair(2.0, 6.0));
    EXPECT_EQ(Rows()[4], std::make_pair(4.0, 12.0));
    EXPECT_EQ(Rows()[5], std::make_pair(5.0, 50.0));
    EXPECT_EQ(owner.completions, (QVector<RecordingThreadOwner::Completion>{{2, 4}}));
    EXPECT_FALSE(thread.IsRunning());
}

TEST_F(SynchronousThread, AppendsPastTheEnd)
{
    // Kind 1 computes rows 10 and 11 behind the ten present, which makes 12 rows, the last holding
    // 3 * 11 = 33.
    Run(1, 10, 11);
    ASSERT_EQ(Rows().size(), 12u);
    EXPECT_EQ(Rows()[11], std::make_pair(11.0, 33.0));
}

TEST_F(SynchronousThread, RowsWithoutValueAreLeftOut)
{
    // An answer of 1 stores nothing for row 11, and the rows behind it close up: row 12 lands at
    // position 11 but keeps 12 as its independent value.
    formula.answers = {{11, 1}};
    Run(1, 10, 12);
    ASSERT_EQ(Rows().size(), 12u);
    EXPECT_EQ(Rows()[10], std::make_pair(10.0, 30.0));
    EXPECT_EQ(Rows()[11], std::make_pair(12.0, 36.0));
}

TEST_F(SynchronousThread, AnAnswerAboveTwoEndsTheOrderWithWhatItHas)
{
    // The answer of 3 ends the order at row 12. Rows 10 and 11 are kept, row 12 was asked for but
    // is not stored, rows 13 and 14 are not asked for, and the owner is still told once.
    formula.answers = {{12, 3}};
    Run(1, 10, 14);
    ASSERT_EQ(Rows().size(), 12u);
    EXPECT_EQ(formula.EvaluatedRows(), (QVector<int>{10, 11, 12}));
    EXPECT_EQ(owner.completions.size(), 1);
}

TEST_F(SynchronousThread, ASingleValueLeavesExactlyOneValueAtRowZero)
{
    // With an answer of 2 for each of the ten rows, the last one wins: the old rows are gone and
    // row 9 with 3 * 9 = 27 is what remains.
    for (int row = 0; row < 10; ++row)
        formula.answers[row] = 2;
    Run(3, 0, 9);
    EXPECT_EQ(Rows(), (std::vector<std::pair<double, double>>{{9.0, 27.0}}));
}

TEST_F(SynchronousThread, DeletionRemovesTheRows)
{
    // Kind 4 takes out rows 2 to 8 without asking the formula. Row 9 moves to position 2 with its
    // pair unchanged.
    Run(4, 2, 8);
    EXPECT_EQ(Rows(), (std::vector<std::pair<double, double>>{{0.0, 0.0}, {1.0, 10.0}, {9.0, 90.0}}));
    EXPECT_TRUE(formula.EvaluatedRows().isEmpty());
}

TEST_F(SynchronousThread, AnUnknownKindDoesNothing)
{
    Run(5, 0, 3);
    EXPECT_EQ(Rows().size(), 10u);
    EXPECT_TRUE(owner.completions.isEmpty());
}

TEST_F(SynchronousThread, AnOwnerThatDeclinesHearsNoMore)
{
    // The owner declines after the first notice. The second order goes in without another Start
    // and must still be computed, so row 1 becomes 3 although nobody is told.
    owner.declineFurtherNotices = true;
    Run(3, 0, 0);
    thread.QueueOrder(3, 1, 1, false, false);
    EXPECT_EQ(owner.completions.size(), 1);
    EXPECT_EQ(Rows()[1], std::make_pair(1.0, 3.0));
}

TEST_F(SynchronousThread, WritesIntoAReadOnlyDataSet)
{
    // The row starts at 5 and the formula gives 3 * 0 = 0, so a write that was skipped would show
    // as 5.
    auto readOnly = std::make_unique<ZDataSet>(QUuid::createUuid(), 1, 1, true, 1,
                                               TestSupport::NumberStorage({0.0}), TestSupport::NumberStorage({5.0}),
                                               nullptr);
    ASSERT_TRUE(thread.Start(&formula, nullptr, {}, readOnly.get()));
    thread.QueueOrder(3, 0, 0, false, false);
    ZDataValue y;
    readOnly->GetDependentValue(0, y);
    EXPECT_EQ(y.GetStoredValue(), 0.0);
}

// The scale formula answering at most three rows of each block it is asked
// for, as a formula does that ends a block early; it notes the largest block.
class ShortBlockFormula final : public ScaleFormula {
public:
    using ScaleFormula::ScaleFormula;

    // The size asked for is noted before it is cut to three. The qualified call goes straight to
    // the base class's version and not back through this override.
    int EvaluateRows(const QUuid& dataSet, int firstRow, int count, ZData::IAlignedRowSource* bundle,
                     const QVector<ZDataValue>* fixed, bool rowIndexed, EvaluationResult* results,
                     const std::atomic<bool>* stopRequested) override
    {
        largestBlock = std::max(largestBlock, count);
        return ICalculationExpression::EvaluateRows(dataSet, firstRow, std::min(count, 3), bundle, fixed, rowIndexed,
                                                    results, stopRequested);
    }

    int largestBlock = 0;
};

struct BlockCase {
    const char* name;
    unsigned start;
    unsigned end;
    QMap<int, int> answers;
};

class BlocksAgainstRows : public SynchronousThread, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlocksAgainstRows, WriteWhatRowByRowWrites)
{
    formula.answers = GetParam().answers;
    Run(1, GetParam().start, GetParam().end);

    // The second run has its own data set, formula and owner, so the two runs share no state. All
    // three are declared before the thread and so outlive it.
    std::unique_ptr<ZDataSet> blockDataSet = TestSupport::MakeDataSet(TestSupport::CountingSegments({10}));
    ShortBlockFormula blocks{3.0};
    blocks.answers = GetParam().answers;
    RecordingThreadOwner blockOwner;
    ZCalculationThread blockThread{true, &blockOwner};
    ASSERT_TRUE(blockThread.Start(&blocks, nullptr, {}, blockDataSet.get()));
    blockThread.QueueOrder(1, GetParam().start, GetParam().end, false, false);
    // Rows() reads the fixture's data set, so the two are swapped for one call and swapped back
    // before the fixture's own rows are compared.
    std::swap(dataSet, blockDataSet);
    const std::vector<std::pair<double, double>> byBlocks = Rows();
    std::swap(dataSet, blockDataSet);

    EXPECT_EQ(byBlocks, Rows());
    EXPECT_EQ(blockOwner.completions, owner.completions);
    EXPECT_EQ(blocks.EvaluatedRows(), formula.EvaluatedRows()) << "the same rows, each once, in order";
    // Both ends count, so 10..700 is 691 rows. The largest request is that number or BlockRows,
    // whichever is smaller. An early ending does not change it, because the first block is asked
    // for before any answer is known.
    const unsigned rows = GetParam().end - GetParam().start + 1;
    EXPECT_EQ(blocks.largestBlock, static_cast<int>(std::min<unsigned>(rows, ZCalculationThread::BlockRows)));
}

// At three rows per answer, 10..700 takes at least 231 calls, so results have to be joined over
// many calls. The special answers sit both near the start and far in: rows 20 and 300 each replace
// what came before, and row 300 also ends an order late.
INSTANTIATE_TEST_SUITE_P(
    Orders, BlocksAgainstRows,
    ::testing::Values(BlockCase{"OneRow", 10, 10, {}}, BlockCase{"ManyBlocks", 10, 700, {}},
                      BlockCase{"RowsWithoutValueAcrossABlockEdge", 10, 600, {{11, 1}, {265, 1}, {266, 1}}},
                      BlockCase{"SingleValuesReplaceFromTheStart", 10, 600, {{20, 2}, {300, 2}}},
                      BlockCase{"AnEndingAnswerInTheSecondBlock", 10, 600, {{11, 1}, {300, 5}}},
                      BlockCase{"AnEndingAnswerOnTheFirstRow", 10, 600, {{10, 3}}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

}  // namespace

}  // namespace ZCalculationThreadQueueTests
