#pragma once

#include <cstdint>
#include <functional>

class QMutex;
class QWaitCondition;

namespace Platform {

// A clock that never goes back, counted in nanoseconds from an arbitrary
// origin. Stands in for the performance counter and the tick count.
class IMonotonicClock {
public:
    virtual ~IMonotonicClock() = default;
    virtual std::int64_t Nanoseconds() const = 0;

    // Lets the time pass (ClockWaits.h); the base sleeps for real.
    virtual void Sleep(std::int64_t nanoseconds) const;
    // Waits on condition (its mutex held) until done() or the time-out; the
    // base waits for real.
    virtual bool Wait(QWaitCondition& condition, QMutex& mutex, std::int64_t timeoutNanoseconds,
                      const std::function<bool()>& done) const;
};

// The clock the process reads: the steady clock unless a test installed another.
const IMonotonicClock& CurrentClock();

// Installs a clock (null restores the steady clock). The clock must outlive
// its installation.
void InstallClock(const IMonotonicClock* clock);

}  // namespace Platform
