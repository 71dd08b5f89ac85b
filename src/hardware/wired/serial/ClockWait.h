#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Waits measured on the platform clock, so a test that advances a simulated
// clock ends them without waiting for real. Against the machine's own clock
// the wait is one condition wait; against another the clock is read again
// every few milliseconds.
namespace ClockWait {

// Milliseconds of the platform clock.
std::int64_t NowMs();

// Waits under lock until done() holds (checked first, and at each wake) or
// the platform clock reaches deadlineMs; answers done().
bool WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, std::int64_t deadlineMs,
               const std::function<bool()>& done);

}  // namespace ClockWait
