#pragma once

#include <condition_variable>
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

}  // namespace Platform
