#pragma once

#include <atomic>

#include "platform/clock/IMonotonicClock.h"

namespace Platform {

// A clock that moves only when a test advances it. Installs itself for its
// lifetime.
class SimulatedClock final : public IMonotonicClock {
public:
    explicit SimulatedClock(std::int64_t startNanoseconds = 0);
    ~SimulatedClock() override;
    SimulatedClock(const SimulatedClock&) = delete;
    SimulatedClock& operator=(const SimulatedClock&) = delete;

    std::int64_t Nanoseconds() const override;
    void AdvanceNanoseconds(std::int64_t nanoseconds);
    void AdvanceMilliseconds(double milliseconds);

private:
    std::atomic<std::int64_t> m_now;
};

}  // namespace Platform
