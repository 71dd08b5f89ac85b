/*
 * For runs the installed pause or, without one, sleeps until the platform clock reaches the end
 * time; a mutex guards the installed pause.
 */
#include "hardware/wired/older/LinkPause.h"

#include <QtCore/QThread>

#include <mutex>

#include "platform/clock/IMonotonicClock.h"

namespace {

std::mutex& PauseMutex()
{
    // Built on first use, so callers do not depend on the order of static initialisation.
    static std::mutex mutex;
    return mutex;
}

LinkPause::Pause& InstalledPause()
{
    static LinkPause::Pause pause;
    return pause;
}

void PauseOnPlatformClock(int milliseconds)
{
    const Platform::IMonotonicClock& clock = Platform::CurrentClock();
    const std::int64_t end = clock.Nanoseconds() + std::int64_t(milliseconds) * 1'000'000;
    // The remainder is measured again after each sleep, so an early return only leads to another
    // one. Rounding up turns 1 ns into 1 µs instead of a sleep of zero.
    for (std::int64_t left = end - clock.Nanoseconds(); left > 0; left = end - clock.Nanoseconds())
        QThread::usleep(static_cast<unsigned long>((left + 999) / 1000));
}

}  // namespace

void LinkPause::For(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    Pause pause;
    {
        const std::lock_guard<std::mutex> lock(PauseMutex());
        // The copy lets the pause run outside the lock, so it may block or call Install itself
        // without a deadlock.
        pause = InstalledPause();
    }
    if (pause)
        pause(milliseconds);
    else
        PauseOnPlatformClock(milliseconds);
}

LinkPause::Pause LinkPause::Install(Pause pause)
{
    const std::lock_guard<std::mutex> lock(PauseMutex());
    Pause previous = std::move(InstalledPause());
    InstalledPause() = std::move(pause);
    return previous;
}
