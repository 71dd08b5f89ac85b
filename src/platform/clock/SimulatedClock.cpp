#include "platform/clock/SimulatedClock.h"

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

}  // namespace Platform
