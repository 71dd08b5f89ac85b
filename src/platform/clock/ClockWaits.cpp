/*
 * Turns sleeps and timed waits in milliseconds into nanosecond calls on the current clock, and
 * supplies the real-time behaviour a clock has unless it overrides Sleep and Wait. The free
 * functions look up CurrentClock() on each call, so an installed clock decides how time passes.
 */
#include "platform/clock/ClockWaits.h"

#include "platform/clock/IMonotonicClock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace Platform {

namespace {
constexpr std::int64_t NanosecondsPerMillisecond = 1000000;
}  // namespace

void IMonotonicClock::Sleep(std::int64_t nanoseconds) const
{
    if (nanoseconds > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}

bool IMonotonicClock::Wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                           std::int64_t timeoutNanoseconds, const std::function<bool()>& done) const
{
    // A fixed end point, so wake-ups don't restart the time-out: with 100 ms asked for and a wake
    // after 30, the next wait gets 70.
    const std::int64_t deadline = Nanoseconds() + timeoutNanoseconds;
    // Spurious wake-ups and wakes for another waiter go back to waiting.
    while (!done()) {
        const std::int64_t left = deadline - Nanoseconds();
        if (left <= 0)
            break;
        condition.wait_for(lock, std::chrono::nanoseconds(left));
    }
    // Asked once more, so a condition that came true just at the deadline still counts.
    return done();
}

void SleepMilliseconds(int milliseconds)
{
    CurrentClock().Sleep(std::int64_t(milliseconds) * NanosecondsPerMillisecond);
}

bool WaitOnCondition(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, int timeoutMilliseconds,
                     const std::function<bool()>& done)
{
    return CurrentClock().Wait(condition, lock, std::int64_t(timeoutMilliseconds) * NanosecondsPerMillisecond, done);
}

std::int64_t NowMilliseconds()
{
    return CurrentClock().Nanoseconds() / NanosecondsPerMillisecond;
}

bool WaitUntilMilliseconds(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                           std::int64_t deadlineMilliseconds, const std::function<bool()>& done)
{
    // In milliseconds first: a deadline far in the past ("never sent") must
    // not overflow when scaled.
    constexpr std::int64_t LongestWaitMilliseconds = INT64_MAX / NanosecondsPerMillisecond;
    // Deadline 1500 at time 1200 leaves 300 ms; deadline 1000 is clamped to 0, and the wait then
    // only asks done().
    const std::int64_t leftMilliseconds =
        std::clamp<std::int64_t>(deadlineMilliseconds - NowMilliseconds(), 0, LongestWaitMilliseconds);
    return CurrentClock().Wait(condition, lock, leftMilliseconds * NanosecondsPerMillisecond, done);
}

}  // namespace Platform
