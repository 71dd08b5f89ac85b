/*
 * Reads the platform clock in milliseconds and builds a condition wait with a deadline on top of
 * it.
 */
#include "hardware/wired/serial/ClockWait.h"

#include <algorithm>
#include <chrono>

#include "platform/clock/IMonotonicClock.h"
#include "platform/clock/SteadyClock.h"

namespace ClockWait {

namespace {

// How often a wait on a clock other than the machine's looks at it again.
constexpr std::int64_t kSimulatedClockSliceMs = 2;

}  // namespace

std::int64_t NowMs()
{
    return Platform::CurrentClock().Nanoseconds() / 1'000'000;
}

bool WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, std::int64_t deadlineMs,
               const std::function<bool()>& done)
{
    const bool machineClock = dynamic_cast<const Platform::SteadyClock*>(&Platform::CurrentClock()) != nullptr;
    while (!done()) {
        // After each wait done() is asked again before the time left, so a condition met right at
        // the deadline still answers true. With 10 ms left, the machine's clock gives one 10 ms
        // wait, another clock gives 2 ms slices.
        const std::int64_t left = deadlineMs - NowMs();
        if (left <= 0)
            return false;
        const std::int64_t slice = machineClock ? left : std::min(left, kSimulatedClockSliceMs);
        condition.wait_for(lock, std::chrono::milliseconds(slice));
    }
    return true;
}

}  // namespace ClockWait
