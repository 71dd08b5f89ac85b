/*
 * Checks sleeps and waits that run on the current clock, simulated or real. A simulated wait lasts
 * until its condition holds or the clock is moved to its deadline, so the timed tests run a second
 * thread that advances the clock while the test thread waits. An atomic flag ends that thread, and
 * it is joined before the final time is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/clock/ClockWaits.h"
#include "platform/clock/SimulatedClock.h"

namespace {

TEST(ClockWaits, ASimulatedSleepMovesTheClockAtOnce)
{
    Platform::SimulatedClock clock(0);
    Platform::SleepMilliseconds(2000);
    EXPECT_EQ(clock.Nanoseconds(), 2'000'000'000);
    // A negative sleep counts as none; the clock must not run backwards.
    Platform::SleepMilliseconds(-5);
    EXPECT_EQ(clock.Nanoseconds(), 2'000'000'000);
}

TEST(ClockWaits, ASimulatedWaitEndsWhenDoneOrWhenTheClockReachesItsDeadline)
{
    Platform::SimulatedClock clock(0);
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    EXPECT_FALSE(clock.AdvanceToEarliestDeadline()) << "nobody waits";

    // May run before or after the wait begins. Since done is set under the mutex, the waiter sees
    // it either way.
    std::thread signaller([&] {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        condition.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(Platform::WaitOnCondition(condition, lock, 5000, [&] { return done; }));
    }
    signaller.join();

    std::atomic<bool> waiting{true};
    std::thread timer([&] {
        // Keeps trying, because there is no deadline to advance to until the test thread has begun
        // to wait.
        while (waiting.load())
            clock.AdvanceToEarliestDeadline();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_FALSE(Platform::WaitOnCondition(condition, lock, 10000, [] { return false; }));
    }
    waiting = false;
    timer.join();
    EXPECT_EQ(clock.Nanoseconds(), 10'000'000'000) << "the clock went to the deadline, not past it";
}

TEST(ClockWaits, ADeadlineWaitEndsAtItsDeadlineAndOnePassedLongAgoAsksOnlyDone)
{
    Platform::SimulatedClock clock(3'000'000'000);
    EXPECT_EQ(Platform::NowMilliseconds(), 3000);
    std::mutex mutex;
    std::condition_variable condition;
    std::unique_lock<std::mutex> lock(mutex);
    // "Never happened" kept as a far-past time must not wrap into a wait.
    EXPECT_FALSE(Platform::WaitUntilMilliseconds(condition, lock, INT64_MIN / 2, [] { return false; }));
    // With the deadline long past, the predicate alone decides the result and the clock stays at 3
    // s. Turning INT64_MIN / 2 milliseconds into nanoseconds would not fit in 64 bits.
    EXPECT_TRUE(Platform::WaitUntilMilliseconds(condition, lock, INT64_MIN / 2, [] { return true; }));
    EXPECT_EQ(clock.Nanoseconds(), 3'000'000'000);

    std::atomic<bool> waiting{true};
    std::thread timer([&] {
        while (waiting.load())
            clock.AdvanceToEarliestDeadline();
    });
    // The deadline is a point in time, not a duration: from 3000 ms this waits 1500 ms.
    EXPECT_FALSE(Platform::WaitUntilMilliseconds(condition, lock, 4500, [] { return false; }));
    waiting = false;
    timer.join();
    EXPECT_EQ(Platform::NowMilliseconds(), 4500);
}

TEST(ClockWaits, AStepTowardsTheEarliestDeadlineStopsThere)
{
    Platform::SimulatedClock clock(0);
    std::mutex mutex;
    std::condition_variable condition;
    std::atomic<bool> waiting{true};
    std::atomic<std::int64_t> largestStep{0};
    std::thread timer([&] {
        while (waiting.load()) {
            const std::int64_t before = clock.Nanoseconds();
            // Steps of at most 300 ms towards a deadline at 1000 ms: 300, 600, 900, then only 100.
            clock.AdvanceToEarliestDeadline(300'000'000);
            // Only this thread moves the clock or writes the maximum, so the difference is exactly
            // one step and no update is lost.
            largestStep = std::max(largestStep.load(), clock.Nanoseconds() - before);
        }
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_FALSE(Platform::WaitOnCondition(condition, lock, 1000, [] { return false; }));
    }
    waiting = false;
    timer.join();
    EXPECT_EQ(clock.Nanoseconds(), 1'000'000'000) << "the last step ended at the deadline, not 200 ms past it";
    EXPECT_EQ(largestStep.load(), 300'000'000);
}

TEST(ClockWaits, TheSteadyClockWaitsForReal)
{
    std::mutex mutex;
    std::condition_variable condition;
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_FALSE(Platform::WaitOnCondition(condition, lock, 1, [] { return false; }));
    EXPECT_TRUE(Platform::WaitOnCondition(condition, lock, 1000, [] { return true; }));
}

}  // namespace
