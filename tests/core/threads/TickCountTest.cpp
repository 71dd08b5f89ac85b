/*
 * Checks a millisecond tick count against a simulated clock and a sleep against a steady one.
 */
#include <gtest/gtest.h>

#include "core/threads/TickCount.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/clock/SteadyClock.h"

namespace {

TEST(TickCount, FollowsTheMonotonicClockPast32Bits)
{
    const std::int64_t beyond32Bits = (std::int64_t{1} << 32) + 5;  // 49.7 days and 5 ms
    // One nanosecond short of the next millisecond: the count has to round down, not to the
    // nearest.
    Platform::SimulatedClock clock(beyond32Bits * 1'000'000 + 999'999);
    EXPECT_EQ(GetTickCountMs(), beyond32Bits);
    clock.AdvanceMilliseconds(1);
    EXPECT_EQ(GetTickCountMs(), beyond32Bits + 1);
}

TEST(SleepMs, BlocksAtLeastTheGivenTime)
{
    const Platform::SteadyClock clock;
    const std::int64_t start = clock.Nanoseconds();
    SleepMs(20);
    EXPECT_GE(clock.Nanoseconds() - start, 20'000'000);
}

}  // namespace
