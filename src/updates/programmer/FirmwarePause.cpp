#include "updates/programmer/FirmwarePause.h"

#include "core/threads/TickCount.h"

void FirmwarePause::Pause(int milliseconds)
{
    SleepMs(milliseconds);
}

FirmwarePause& FirmwarePause::Real()
{
    static FirmwarePause pause;
    return pause;
}
