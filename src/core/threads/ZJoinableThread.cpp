#include "core/threads/ZJoinableThread.h"

bool ZJoinableThread::Join(unsigned long milliseconds)
{
    if (!wait(milliseconds))
        return false;
    static_cast<void>(m_endedRuns.load(std::memory_order_acquire));
    return true;
}

void ZJoinableThread::run()
{
    Work();
    m_endedRuns.fetch_add(1, std::memory_order_release);
}
