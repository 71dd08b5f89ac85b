#include "core/threads/TickCount.h"

#include <QtCore/QThread>

#include "platform/clock/IMonotonicClock.h"

std::int64_t GetTickCountMs()
{
    return Platform::CurrentClock().Nanoseconds() / 1'000'000;
}

void SleepMs(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
