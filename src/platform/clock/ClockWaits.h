#pragma once

#include <functional>

class QMutex;
class QWaitCondition;

namespace Platform {

// Sleeps and timed waits on the current clock (IMonotonicClock.h), so that a
// test's simulated clock makes long time-outs cost no real time.

// Lets milliseconds pass: sleeps on the steady clock, moves a simulated
// clock on at once.
void SleepMilliseconds(int milliseconds);

// Waits on condition, whose mutex the caller holds, until done() answers
// true or timeoutMilliseconds have passed on the current clock. Answers
// done() at the end.
bool WaitOnCondition(QWaitCondition& condition, QMutex& mutex, int timeoutMilliseconds,
                     const std::function<bool()>& done);

}  // namespace Platform
