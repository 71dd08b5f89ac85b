#include "hardware/wired/universal/Nx630Pause.h"

#include "core/threads/TickCount.h"

void Nx630Pause::Pause(int milliseconds)
{
    SleepMs(milliseconds);
}

Nx630Pause& Nx630Pause::Real()
{
    static Nx630Pause pause;
    return pause;
}
