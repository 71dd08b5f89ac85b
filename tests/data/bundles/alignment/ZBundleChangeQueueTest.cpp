/*
 * Checks how the change queue combines records as they are queued: which ones merge, which stay
 * separate and which move to the front. A table of cases queues its records in order and compares
 * the whole resulting queue, while a separate test covers the limit and progress of cut-back
 * records.
 */
#include "data/bundles/alignment/ZBundleChangeQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace ZBundleChangeQueueTests {

namespace {

constexpr unsigned Open = ZBundleChangeRecord::Open;

// Takes flags before limit, the reverse of Make, so that most cases can leave out the limit, which
// is then Open.
ZBundleChangeRecord Change(unsigned first, unsigned last, int kind, int subKind, unsigned flags = 0,
                           unsigned limit = Open)
{
    return ZBundleChangeRecord::Make(first, last, kind, subKind, limit, flags);
}

struct MergeCase {
    const char* name;
    std::vector<ZBundleChangeRecord> queued;
    // The queue afterwards: {first, last, kind, subKind} per record.
    std::vector<std::vector<unsigned>> expected;
};

class ChangeQueueMerging : public ::testing::TestWithParam<MergeCase> {};

TEST_P(ChangeQueueMerging, GivesTheRecordsInOrder)
{
    ZBundleChangeQueue queue;
    for (const ZBundleChangeRecord& change : GetParam().queued)
        queue.Queue(change);
    // Stops on a wrong size, so the loop never indexes past the expected records.
    ASSERT_EQ(queue.Size(), static_cast<int>(GetParam().expected.size()));
    for (int i = 0; i < queue.Size(); ++i) {
        const auto& want = GetParam().expected[static_cast<std::size_t>(i)];
        const ZBundleChangeRecord& got = queue.At(i);
        EXPECT_EQ(got.first, want[0]) << "record " << i;
        EXPECT_EQ(got.last, want[1]) << "record " << i;
        EXPECT_EQ(static_cast<unsigned>(got.kind), want[2]) << "record " << i;
        EXPECT_EQ(static_cast<unsigned>(got.subKind), want[3]) << "record " << i;
    }
}

// Order matters in these cases. Subkind 1 over 0..4 followed by subkind 3 over 2..6 becomes one
// record 0..6 of subkind 3, but a 3 followed by a 1 stays as two. A merged range also covers the
// gap between its parts: removals 7..8 and 2..3 become 2..8, ahead of the 0..9 record queued
// before them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeQueueMerging,
    ::testing::Values(
        MergeCase{"TwoAppendsMerge", {Change(0, 4, 1, 1), Change(5, 9, 1, 1)}, {{0, 9, 1, 1}}},
        MergeCase{"RemovalGoesFirst", {Change(0, 4, 1, 1), Change(3, 3, 1, 4)}, {{3, 3, 1, 4}, {0, 4, 1, 1}}},
        MergeCase{"RemovalsMergeAtTheFront",
                  {Change(0, 9, 5, 0), Change(7, 8, 1, 4), Change(2, 3, 1, 4)},
                  {{2, 8, 1, 4}, {0, 9, 5, 0}}},
        MergeCase{"RemovalsWithOtherIgnoreFlagStaySeparate",
                  {Change(7, 8, 1, 4), Change(2, 3, 1, 4, ZBundleChangeRecord::IgnoreForCalculation)},
                  {{2, 3, 1, 4}, {7, 8, 1, 4}}},
        MergeCase{"OpenEndsStayOpen", {Change(0, Open, 5, 0), Change(3, 4, 5, 0)}, {{0, Open, 5, 0}}},
        MergeCase{"OtherKindAppends", {Change(0, 4, 1, 1), Change(0, Open, 5, 0)}, {{0, 4, 1, 1}, {0, Open, 5, 0}}},
        MergeCase{"HigherSubKindDoesNotMergeIntoLower",
                  {Change(0, 4, 1, 3), Change(5, 6, 1, 1)},
                  {{0, 4, 1, 3}, {5, 6, 1, 1}}},
        MergeCase{"LowerSubKindMergesAndTakesTheNew", {Change(0, 4, 1, 1), Change(2, 6, 1, 3)}, {{0, 6, 1, 3}}},
        MergeCase{"OtherIgnoreFlagAppends",
                  {Change(0, 4, 1, 1), Change(5, 6, 1, 1, ZBundleChangeRecord::IgnoreForCalculation)},
                  {{0, 4, 1, 1}, {5, 6, 1, 1}}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(ChangeQueue, ACutBackMergedInRestartsTheRecordWithTheSmallerLimit)
{
    ZBundleChangeQueue queue;
    queue.Queue(Change(0, 4, 1, 3, ZBundleChangeRecord::CutBack, 8));
    // A nonzero value makes the restart visible, since the merge below must set it back to 0.
    queue.Front().done = 1;
    queue.Queue(Change(0, 4, 1, 3, ZBundleChangeRecord::CutBack, 5));
    ASSERT_EQ(queue.Size(), 1);
    EXPECT_EQ(queue.At(0).done, 0);
    EXPECT_EQ(queue.At(0).limit, 5u);
    // A larger limit must not raise the smaller one already kept: after 8 and then 5, queuing 7
    // leaves 5.
    queue.Queue(Change(0, 4, 1, 3, ZBundleChangeRecord::CutBack, 7));
    EXPECT_EQ(queue.At(0).limit, 5u);
}

}  // namespace

}  // namespace ZBundleChangeQueueTests
