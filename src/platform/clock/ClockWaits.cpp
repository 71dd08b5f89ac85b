#include "platform/clock/ClockWaits.h"

#include "platform/clock/IMonotonicClock.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

namespace Platform {

namespace {
constexpr std::int64_t NanosecondsPerMillisecond = 1000000;
}  // namespace

void IMonotonicClock::Sleep(std::int64_t nanoseconds) const
{
    if (nanoseconds > 0)
        QThread::usleep(static_cast<unsigned long>(nanoseconds / 1000));
}

bool IMonotonicClock::Wait(QWaitCondition& condition, QMutex& mutex, std::int64_t timeoutNanoseconds,
                           const std::function<bool()>& done) const
{
    const std::int64_t deadline = Nanoseconds() + timeoutNanoseconds;
    // Spurious wake-ups and wakes for another waiter go back to waiting.
    while (!done()) {
        const std::int64_t left = deadline - Nanoseconds();
        if (left <= 0)
            break;
        condition.wait(&mutex, static_cast<unsigned long>((left + NanosecondsPerMillisecond - 1) /
                                                          NanosecondsPerMillisecond));
    }
    return done();
}

void SleepMilliseconds(int milliseconds)
{
    CurrentClock().Sleep(std::int64_t(milliseconds) * NanosecondsPerMillisecond);
}

bool WaitOnCondition(QWaitCondition& condition, QMutex& mutex, int timeoutMilliseconds,
                     const std::function<bool()>& done)
{
    return CurrentClock().Wait(condition, mutex, std::int64_t(timeoutMilliseconds) * NanosecondsPerMillisecond,
                               done);
}

}  // namespace Platform
