#pragma once

#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <set>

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

    // A sleep moves the clock on by its length at once.
    void Sleep(std::int64_t nanoseconds) const override;
    // Waits until done() or until the clock, moved on by another thread,
    // reaches the deadline; it checks every few real milliseconds.
    bool Wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, std::int64_t timeoutNanoseconds,
              const std::function<bool()>& done) const override;
    // Moves the clock to the earliest deadline a waiter is waiting for, as
    // a simulated peer does when it will not answer, or on by at most
    // `mostNanoseconds` towards it; never past it, so that a waiter that has
    // not yet seen its deadline pass finds the time it waited for. False
    // when nobody waits.
    bool AdvanceToEarliestDeadline(std::int64_t mostNanoseconds = std::numeric_limits<std::int64_t>::max());
    // The earliest deadline a waiter waits for; nothing when nobody waits.
    // A test moving the clock for a thread waits for this first, so that the
    // thread has read the time its wait starts from.
    std::optional<std::int64_t> EarliestDeadline() const;

private:
    mutable std::atomic<std::int64_t> m_now;
    mutable std::mutex m_deadlinesMutex;
    mutable std::multiset<std::int64_t> m_deadlines;
};

}  // namespace Platform
