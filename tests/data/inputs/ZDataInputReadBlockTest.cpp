/*
 * Checks the block of rows that can be read without taking a lock. A block is filled or emptied
 * while a Change on it is open, and reads are refused during that time. Each row has a dependent
 * and an independent value, and a read succeeds only for rows held at both kinds, which the tests
 * probe by filling the two kinds to different lengths.
 */
#include "data/inputs/ZDataInputReadBlock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ZDataInputReadBlockTests {

namespace {

// count values from start on: dependent 10·index with a flag, independent
// the index itself, so that a copy of the wrong row or kind shows.
void FillAt(ZDataInputReadBlock& block, unsigned start, int dependentCount, int independentCount)
{
    QVector<ZDataValue> dependent;
    QVector<ZDataValue> independent;
    for (int i = 0; i < dependentCount; ++i)
        dependent.append(ZDataValue(ZDataValue::Selected, 10.0 * (start + i)));
    for (int i = 0; i < independentCount; ++i)
        independent.append(ZDataValue(static_cast<double>(start + i)));
    // The change must be open before Fill and closes when the function returns, so the reads that
    // follow a call find the block settled.
    const ZDataInputReadBlock::Change change(block);
    block.Fill(start, dependent, independent);
}

// Compares the bytes of the whole record, so a copy with the right number but without its selected
// flag does not pass.
bool SameRecord(const ZDataValue& a, const ZDataValue& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ReadBlockTest, HeldRowsAreCopiedWithoutTheLockAsTheyWereFilled)
{
    ZDataInputReadBlock block;
    ZDataValue value;
    EXPECT_FALSE(block.TryRead(0, true, value)) << "an empty block";
    // Dependent values cover rows 200 to 249 and independent ones 200 to 239, so 239 is the last
    // row held at both.
    FillAt(block, 200, 50, 40);
    EXPECT_EQ(block.Start(), 200);
    EXPECT_EQ(block.Count(true), 50);
    EXPECT_EQ(block.Count(false), 40);
    ASSERT_TRUE(block.TryRead(239, true, value));
    EXPECT_TRUE(SameRecord(value, ZDataValue(ZDataValue::Selected, 2390.0)));
    ASSERT_TRUE(block.TryRead(200, false, value));
    EXPECT_TRUE(SameRecord(value, ZDataValue(200.0)));
    // At takes a position in the block, not a row: 45 is row 245, held at the dependent kind only
    // and refused by TryRead.
    EXPECT_TRUE(SameRecord(block.At(45, true), ZDataValue(ZDataValue::Selected, 2450.0)));
    // Rows outside, or held at one kind only, are left to the locked read.
    for (const unsigned index : {199u, 240u, 249u, 250u}) {
        // Reset before each refused read, to show that a refusal leaves the caller's value
        // untouched.
        value = ZDataValue(-1.0);
        EXPECT_FALSE(block.TryRead(index, true, value)) << index;
        EXPECT_TRUE(SameRecord(value, ZDataValue(-1.0))) << "written at " << index;
    }
}

TEST(ReadBlockTest, ARunIsCopiedUpToTheLastRowHeldAtBothKinds)
{
    ZDataInputReadBlock block;
    FillAt(block, 100, 30, 20);
    ZDataValue run[16];
    // Rows 100 to 119 are held at both kinds. From 110 that leaves ten rows and from 119 one. A
    // run starting at 99 copies nothing although 100 onwards is held, because its first row is
    // missing.
    const struct {
        unsigned first;
        unsigned count;
        unsigned copied;
    } cases[] = {{100, 16, 16}, {110, 16, 10}, {119, 5, 1}, {120, 5, 0}, {99, 5, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(block.TryReadRun(c.first, c.count, run), c.copied) << c.first << " " << c.count;
        for (unsigned i = 0; i < c.copied; ++i)
            EXPECT_TRUE(SameRecord(run[i], ZDataValue(ZDataValue::Selected, 10.0 * (c.first + i))))
                << c.first << " + " << i;
    }
}

TEST(ReadBlockTest, NothingIsCopiedWhileAChangeIsOpenNorAfterTheBlockIsEmptied)
{
    ZDataInputReadBlock block;
    FillAt(block, 0, 100, 100);
    ZDataValue value;
    ZDataValue run[4];
    {
        const ZDataInputReadBlock::Change change(block);
        // The block still holds row 5 here, so the refusal is due to the open change; the one
        // after the scope is due to the emptying.
        EXPECT_FALSE(block.TryRead(5, true, value));
        EXPECT_EQ(block.TryReadRun(5, 4, run), 0u);
        block.Empty();
    }
    EXPECT_FALSE(block.TryRead(5, true, value));
    EXPECT_EQ(block.TryReadRun(5, 4, run), 0u);
    EXPECT_EQ(block.Start(), -1);
    FillAt(block, 0, 100, 100);
    EXPECT_TRUE(block.TryRead(5, true, value));
}

TEST(ReadBlockTest, AFillKeepsNoMoreThanTheCapacity)
{
    ZDataInputReadBlock block;
    // Three rows more than fit are offered; the surplus at the end is dropped, so Capacity - 1 is
    // the last row that reads.
    FillAt(block, 0, ZDataInputReadBlock::Capacity + 3, ZDataInputReadBlock::Capacity + 3);
    EXPECT_EQ(block.Count(true), ZDataInputReadBlock::Capacity);
    ZDataValue value;
    EXPECT_TRUE(block.TryRead(ZDataInputReadBlock::Capacity - 1, true, value));
    EXPECT_FALSE(block.TryRead(ZDataInputReadBlock::Capacity, true, value));
}

}  // namespace

}  // namespace ZDataInputReadBlockTests
