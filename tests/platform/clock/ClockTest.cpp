/*
 * Checks that the steady clock never steps backwards and that a simulated clock replaces the
 * current one for the length of its scope.
 */
#include <gtest/gtest.h>

#include "platform/clock/SimulatedClock.h"
#include "platform/clock/SteadyClock.h"

namespace {

TEST(Clock, SteadyClockNeverGoesBack)
{
    Platform::SteadyClock clock;
    std::int64_t previous = clock.Nanoseconds();
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t now = clock.Nanoseconds();
        EXPECT_GE(now, previous);
        previous = now;
    }
}

TEST(Clock, SimulatedClockIsCurrentWhileItLives)
{
    const std::int64_t before = Platform::CurrentClock().Nanoseconds();
    {
        Platform::SimulatedClock simulated(5'000'000);
        EXPECT_EQ(Platform::CurrentClock().Nanoseconds(), 5'000'000);
        // Fractions of a millisecond count: 1.5 ms adds 1'500'000 ns to the 5'000'000 at the
        // start.
        simulated.AdvanceMilliseconds(1.5);
        EXPECT_EQ(Platform::CurrentClock().Nanoseconds(), 6'500'000);
    }
    EXPECT_GE(Platform::CurrentClock().Nanoseconds(), before);
}

}  // namespace
