/*
 * Feeds in-memory sources to an IndependentValueMerge and checks the sorted, duplicate-free values
 * it passes on. AddInput reads the first block of a source, Run reads the later ones as they are
 * needed, and finished blocks go to a sink function whose result can end the merge. The outcome
 * tells a failed read of a source from a block refused by the sink.
 */
#include "data/measurements/independent/IndependentValueMerge.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Ascending values in memory; reads from failAt on fail.
class VectorSource final : public IndependentBlockSource {
public:
    // The default failAt is the largest unsigned number, which no block in these tests reaches, so
    // such a source does not fail.
    explicit VectorSource(std::vector<double> values, unsigned failAt = ~0u)
        : m_values(std::move(values)), m_failAt(failAt)
    {
    }
    unsigned GetCount() const override { return static_cast<unsigned>(m_values.size()); }
    ZDataResultCode ReadBlock(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override
    {
        // Only the start of the block is compared. With failAt 2 and blocks of two, the block at 0
        // is delivered and the block at 2 fails. The outputs are left untouched on failure.
        if (first >= m_failAt)
            return ZDataResultCode::StorageBufferError;
        values.clear();
        for (unsigned i = first; i < first + count && i < GetCount(); ++i)
            values.append(ZDataValue(m_values[i]));
        // The count goes in as the number wanted and comes back as the number delivered, which is
        // smaller at the end of the values.
        count = static_cast<unsigned>(values.size());
        return ZDataResultCode::NoError;
    }

private:
    std::vector<double> m_values;
    unsigned m_failAt;
};

struct MergeRun {
    std::vector<double> merged;
    std::vector<int> blockSizes;
    IndependentValueMerge::Outcome outcome;
};

// Runs one merge and keeps both the values and the size of each block, so a test can check the
// result apart from how it was cut up.
MergeRun Merge(const std::vector<const VectorSource*>& sources, unsigned blockSize, double tolerance = 1e-9)
{
    MergeRun run;
    IndependentValueMerge merge(tolerance, blockSize);
    for (const VectorSource* source : sources)
        EXPECT_EQ(merge.AddInput(*source, 0), ZDataResultCode::NoError);
    run.outcome = merge.Run([&](const QVector<ZDataValue>& block) {
        run.blockSizes.push_back(block.size());
        for (const ZDataValue& value : block)
            run.merged.push_back(value.ToDouble());
        return ZDataResultCode::NoError;
    });
    return run;
}

TEST(IndependentValueMergeTest, TwoRunsBecomeTheirSortedUnionWhateverTheBlockSize)
{
    const VectorSource slow({0.0, 0.1, 0.2});
    const VectorSource fast({0.0, 0.05, 0.1});
    // Small blocks make the sources read again in the middle of the merge, while 100000 takes each
    // source in a single read. The shared values 0.0 and 0.1 must appear once in both situations.
    for (unsigned blockSize : {1u, 2u, 3u, 100000u}) {
        const MergeRun run = Merge({&slow, &fast}, blockSize);
        EXPECT_EQ(run.merged, (std::vector<double>{0.0, 0.05, 0.1, 0.2})) << "block size " << blockSize;
        EXPECT_EQ(run.outcome.result, ZDataResultCode::NoError);
        for (int size : run.blockSizes)
            EXPECT_LE(size, static_cast<int>(blockSize));
    }
}

TEST(IndependentValueMergeTest, ValuesCloserThanTheToleranceBecomeOneRowOfTheEarliestInput)
{
    const VectorSource first({1.0, 2.0});
    // 2.0 - 4e-10 sorts before 2.0, yet 2.0 is the value kept, since the order in which inputs
    // were added decides and not the smaller number.
    const VectorSource second({1.0 + 4e-10, 2.0 - 4e-10, 3.0});
    const MergeRun run = Merge({&first, &second}, 2);
    EXPECT_EQ(run.merged, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST(IndependentValueMergeTest, AFailedLaterReadStopsTheMergeButKeepsWhatWasMerged)
{
    const VectorSource good({0.0, 1.0, 2.0, 3.0});
    // After 1.5 this source needs its second block, which fails. The merge cannot go on with 2.0
    // and 3.0 from the other source, as it no longer knows what belongs between them.
    const VectorSource failing({0.5, 1.5, 2.5}, 2);
    const MergeRun run = Merge({&good, &failing}, 2);
    EXPECT_EQ(run.outcome.result, ZDataResultCode::StorageBufferError);
    EXPECT_TRUE(run.outcome.readFailed);
    EXPECT_EQ(run.merged, (std::vector<double>{0.0, 0.5, 1.0, 1.5}));
}

TEST(IndependentValueMergeTest, AnInputWhoseFirstBlockFailsIsLeftOut)
{
    const VectorSource good({0.0, 1.0});
    const VectorSource failing({0.5}, 0);
    IndependentValueMerge merge(1e-9, 10);
    EXPECT_EQ(merge.AddInput(good, 0), ZDataResultCode::NoError);
    // The failure shows up here, before Run, and the merge remains usable with the input that was
    // accepted.
    EXPECT_EQ(merge.AddInput(failing, 0), ZDataResultCode::StorageBufferError);
    std::vector<double> merged;
    merge.Run([&](const QVector<ZDataValue>& block) {
        for (const ZDataValue& value : block)
            merged.push_back(value.ToDouble());
        return ZDataResultCode::NoError;
    });
    EXPECT_EQ(merged, (std::vector<double>{0.0, 1.0}));
}

TEST(IndependentValueMergeTest, ARefusedBlockEndsTheMergeWithTheSinksResult)
{
    const VectorSource source({0.0, 1.0, 2.0, 3.0, 4.0});
    IndependentValueMerge merge(1e-9, 2);
    ASSERT_EQ(merge.AddInput(source, 0), ZDataResultCode::NoError);
    int blocks = 0;
    // Five values in blocks of two would need three calls; the refusal of the first block must
    // prevent the other two.
    const IndependentValueMerge::Outcome outcome = merge.Run([&](const QVector<ZDataValue>&) {
        ++blocks;
        return ZDataResultCode::FileSystemError;
    });
    EXPECT_EQ(outcome.result, ZDataResultCode::FileSystemError);
    EXPECT_FALSE(outcome.readFailed);
    EXPECT_EQ(blocks, 1);
}

}  // namespace
