#pragma once

#include <cstdint>

namespace Platform {

// A clock that never goes back, counted in nanoseconds from an arbitrary
// origin. Stands in for the performance counter and the tick count.
class IMonotonicClock {
public:
    virtual ~IMonotonicClock() = default;
    virtual std::int64_t Nanoseconds() const = 0;
};

// The clock the process reads: the steady clock unless a test installed another.
const IMonotonicClock& CurrentClock();

// Installs a clock (null restores the steady clock). The clock must outlive
// its installation.
void InstallClock(const IMonotonicClock* clock);

}  // namespace Platform
