#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Platform {

// Sleeps and timed waits on the current clock (IMonotonicClock.h), so that a
// test's simulated clock makes long time-outs cost no real time.

// Lets milliseconds pass: sleeps on the steady clock, moves a simulated
// clock on at once.
void SleepMilliseconds(int milliseconds);

// Waits on condition, with lock held, until done() answers true or
// timeoutMilliseconds have passed on the current clock. Answers done() at
// the end. Standard mutexes, so ThreadSanitizer sees the ordering they give.
bool WaitOnCondition(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, int timeoutMilliseconds,
                     const std::function<bool()>& done);

// Milliseconds of the current clock, for deadlines kept across waits.
std::int64_t NowMilliseconds();

// WaitOnCondition up to a deadline of NowMilliseconds(); one already passed
// only asks done().
bool WaitUntilMilliseconds(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                           std::int64_t deadlineMilliseconds, const std::function<bool()>& done);

}  // namespace Platform
