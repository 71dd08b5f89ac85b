#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "hardware/wired/usb/ByteRingBuffer.h"

namespace {

std::vector<std::uint8_t> Sequence(int count, std::uint8_t first)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

}  // namespace

TEST(ByteRingBufferTest, GetDeliversWholeGranulesOfWhatIsHeld)
{
    ByteRingBuffer ring;
    ASSERT_TRUE(ring.Init(16));
    const std::vector<std::uint8_t> bytes = Sequence(10, 1);
    ASSERT_TRUE(ring.Put(bytes.data(), 10));

    std::vector<std::uint8_t> out(16, 0);
    int got = -1;
    EXPECT_TRUE(ring.Get(out.data(), 16, &got, 4));
    EXPECT_EQ(got, 8);
    EXPECT_EQ(ring.Count(), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 8), Sequence(8, 1));

    EXPECT_TRUE(ring.Get(out.data(), 16, &got, 4));
    EXPECT_EQ(got, 0);
    EXPECT_EQ(ring.Count(), 2);
    EXPECT_TRUE(ring.Get(out.data(), 16, &got));
    EXPECT_EQ(got, 2);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 10);
    EXPECT_TRUE(ring.Get(out.data(), 16, &got));
    EXPECT_EQ(got, 0);
}

TEST(ByteRingBufferTest, PutKeepsWhatFitsAndReportsTheRest)
{
    ByteRingBuffer ring;
    ASSERT_TRUE(ring.Init(8));
    const std::vector<std::uint8_t> bytes = Sequence(5, 1);
    ASSERT_TRUE(ring.Put(bytes.data(), 5));

    int put = -1;
    EXPECT_FALSE(ring.Put(bytes.data(), 5, &put));
    EXPECT_EQ(put, 3);
    EXPECT_EQ(ring.Count(), 8);
    EXPECT_FALSE(ring.PutByte(0xFF));

    std::vector<std::uint8_t> out(8);
    ASSERT_TRUE(ring.Get(out.data(), 8));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 1, 2, 3}));
}

TEST(ByteRingBufferTest, PutOfNoBytesOrANegativeCountPutsNothing)
{
    ByteRingBuffer ring;
    ASSERT_TRUE(ring.Init(8));
    const std::vector<std::uint8_t> bytes = Sequence(3, 1);
    ASSERT_TRUE(ring.Put(bytes.data(), 3));
    struct Case {
        int n;
        bool result;
    };
    for (const Case c : {Case{0, true}, Case{-1, false}}) {
        int put = -1;
        EXPECT_EQ(ring.Put(bytes.data(), c.n, &put), c.result) << c.n;
        EXPECT_EQ(put, 0) << c.n;
        EXPECT_EQ(ring.Count(), 3) << c.n;
    }
    // The place did not move: the next bytes follow the first three.
    ASSERT_TRUE(ring.Put(bytes.data(), 2));
    std::vector<std::uint8_t> out(5);
    ASSERT_TRUE(ring.Get(out.data(), 5));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 1, 2}));
}

TEST(ByteRingBufferTest, PositionsWrapAtTheEndOfTheStorage)
{
    ByteRingBuffer ring;
    ASSERT_TRUE(ring.Init(8));
    std::vector<std::uint8_t> out(8);
    std::uint8_t next = 0;
    // Runs of 5 in and out walk both positions round the storage many
    // times, splitting runs at every offset.
    for (int round = 0; round < 20; ++round) {
        const std::vector<std::uint8_t> bytes = Sequence(5, next);
        ASSERT_TRUE(ring.Put(bytes.data(), 5));
        int got = 0;
        ASSERT_TRUE(ring.Get(out.data(), 5, &got));
        ASSERT_EQ(got, 5);
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 5), bytes) << round;
        next = std::uint8_t(next + 5);
    }
    EXPECT_TRUE(ring.PutByte(42));
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0);
}

TEST(ByteRingBufferTest, WithoutStorageNothingFitsAndNothingIsHeld)
{
    ByteRingBuffer ring;
    EXPECT_FALSE(ring.Init(0));
    const std::uint8_t byte = 1;
    int put = -1;
    EXPECT_FALSE(ring.Put(&byte, 1, &put));
    EXPECT_EQ(put, 0);
    std::uint8_t out = 0;
    int got = -1;
    EXPECT_TRUE(ring.Get(&out, 1, &got));
    EXPECT_EQ(got, 0);
    ASSERT_TRUE(ring.Init(4));
    EXPECT_TRUE(ring.PutByte(byte));
    ring.Free();
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_FALSE(ring.PutByte(byte));
}
