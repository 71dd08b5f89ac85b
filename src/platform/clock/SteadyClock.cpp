#include "platform/clock/SteadyClock.h"

#include <atomic>
#include <chrono>

namespace Platform {

std::int64_t SteadyClock::Nanoseconds() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {
const SteadyClock g_steadyClock;
std::atomic<const IMonotonicClock*> g_installedClock{nullptr};
}  // namespace

const IMonotonicClock& CurrentClock()
{
    const IMonotonicClock* installed = g_installedClock.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : g_steadyClock;
}

void InstallClock(const IMonotonicClock* clock)
{
    g_installedClock.store(clock, std::memory_order_release);
}

}  // namespace Platform
