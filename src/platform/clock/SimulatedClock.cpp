/*
 * Keeps time as an atomic number that moves only when told to: by the Advance methods, or by a
 * Sleep, which adds its length and returns at once. Wait registers its deadline in a shared set,
 * so another thread can use AdvanceToEarliestDeadline to step time towards the point where the
 * next waiter gives up. Constructing the object installs it as the process's clock, and destroying
 * it restores the steady clock.
 */
#include "platform/clock/SimulatedClock.h"

#include <chrono>
#include <cmath>

namespace Platform {

SimulatedClock::SimulatedClock(std::int64_t startNanoseconds) : m_now(startNanoseconds)
{
    InstallClock(this);
}

SimulatedClock::~SimulatedClock()
{
    InstallClock(nullptr);
}

std::int64_t SimulatedClock::Nanoseconds() const
{
    return m_now.load();
}

void SimulatedClock::AdvanceNanoseconds(std::int64_t nanoseconds)
{
    m_now.fetch_add(nanoseconds);
}

void SimulatedClock::AdvanceMilliseconds(double milliseconds)
{
    AdvanceNanoseconds(std::llround(milliseconds * 1e6));
}

void SimulatedClock::Sleep(std::int64_t nanoseconds) const
{
    if (nanoseconds > 0)
        m_now.fetch_add(nanoseconds);
}

bool SimulatedClock::Wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                          std::int64_t timeoutNanoseconds, const std::function<bool()>& done) const
{
    // Real time between looks at the simulated time.
    constexpr auto CheckInterval = std::chrono::milliseconds(2);
    const std::int64_t deadline = m_now.load() + timeoutNanoseconds;
    std::multiset<std::int64_t>::iterator registered;
    {
        std::lock_guard<std::mutex> guard(m_deadlinesMutex);
        registered = m_deadlines.insert(deadline);
    }
    // Advancing the clock notifies nobody, so the waiter wakes every 2 ms of real time to look
    // again.
    while (!done() && m_now.load() < deadline)
        condition.wait_for(lock, CheckInterval);
    {
        std::lock_guard<std::mutex> guard(m_deadlinesMutex);
        // Erased by iterator, so an equal deadline of another waiter stays.
        m_deadlines.erase(registered);
    }
    return done();
}

bool SimulatedClock::AdvanceToEarliestDeadline(std::int64_t mostNanoseconds)
{
    std::int64_t earliest = 0;
    {
        std::lock_guard<std::mutex> guard(m_deadlinesMutex);
        if (m_deadlines.empty())
            return false;
        earliest = *m_deadlines.begin();
    }
    std::int64_t now = m_now.load();
    while (now < earliest) {
        // Moves by at most mostNanoseconds: from 100 with a deadline at 900, a limit of 500 stops
        // at 600. A failed exchange reloads now and the step is worked out afresh.
        const std::int64_t target = earliest - now > mostNanoseconds ? now + mostNanoseconds : earliest;
        if (m_now.compare_exchange_weak(now, target))
            break;
    }
    return true;
}

std::optional<std::int64_t> SimulatedClock::EarliestDeadline() const
{
    std::lock_guard<std::mutex> guard(m_deadlinesMutex);
    if (m_deadlines.empty())
        return std::nullopt;
    return *m_deadlines.begin();
}

}  // namespace Platform
